/*
 * Tests the tray's menu and its reactions without a desktop. FakeHost stands in for the program:
 * it keeps the window's visibility as a flag and records images, menus, events and the quit
 * status. Most tests feed item ids straight to a TrayController and then inspect the host, while
 * the last one goes through the dispatcher to exercise `tray_update_lang` with and without a
 * registered tray.
 */
#include "shell_core/tray_menu.h"

#include "commands/dispatcher.h"

#include <gtest/gtest.h>

using namespace voltane;
using namespace voltane::shell;

namespace {

// Records what the tray asked of the program.
class FakeHost : public TrayHost {
  public:
    bool window_visible() override { return visible; }
    void show_window() override { visible = true; }
    void hide_window() override { visible = false; }
    void set_image(int image) override { images.push_back(image); }
    void set_menu(const std::vector<MenuEntry> &menu) override { menus.push_back(menu); }
    void emit_to_main(const std::string &event, const std::string &message) override {
        events.push_back(event + ":" + message);
    }
    void quit(int status) override { quit_status = status; }

    // Starts visible, so the first toggle hides the window.
    bool visible = true;
    std::vector<int> images;
    std::vector<std::vector<MenuEntry>> menus;
    std::vector<std::string> events;
    // Stays at -1 until `quit` is called, which keeps "not asked to quit" apart from a quit with
    // status 0.
    int quit_status = -1;
};

// Every entry as "id|text|accelerator", children after their parent.
void flatten(const std::vector<MenuEntry> &menu, std::vector<std::string> &out) {
    for (const auto &entry : menu) {
        // The kind is left out: a separator, having no id, text or accelerator, shows up as "||".
        out.push_back(entry.id + "|" + entry.text + "|" + entry.accelerator);
        flatten(entry.children, out);
    }
}

std::vector<std::string> flat(const std::vector<MenuEntry> &menu) {
    std::vector<std::string> out;
    flatten(menu, out);
    return out;
}

TEST(TrayMenu, HasTheFourEntriesAndTheSubMenu) {
    // The sub-menu has no id, so its row begins with a bar, and its three children follow before
    // "quit".
    EXPECT_EQ(
        flat(create_tray_menu("en")),
        (std::vector<std::string>{"toggle-visibility|Hide Window|Ctrl+Shift+T", "|Sub Menu!|",
                                  "bf-sep|Before Separator|", "||", "af-sep|After Separator|",
                                  "quit|Quit|Ctrl+Q", "toggle-tray-icon|Toggle the tray icon|"}));
}

TEST(TrayMenu, HideWindowTwiceHidesThenShows) {
    FakeHost host;
    TrayState state;
    TrayController tray(host, state);
    tray.on_menu_item("toggle-visibility");
    EXPECT_FALSE(host.visible);
    tray.on_menu_item("toggle-visibility");
    EXPECT_TRUE(host.visible);
    // Both choices send the same event; it does not say whether the window was shown or hidden.
    EXPECT_EQ(host.events, (std::vector<std::string>{"systemTray:toggle-visibility",
                                                     "systemTray:toggle-visibility"}));
    EXPECT_TRUE(host.menus.empty()); // the item keeps its text
}

TEST(TrayMenu, ToggleIconTwiceReturnsToTheApplicationIcon) {
    FakeHost host;
    TrayState state;
    TrayController tray(host, state);
    tray.on_menu_item("toggle-tray-icon");
    EXPECT_EQ(state.image, 2);
    tray.on_menu_item("toggle-tray-icon");
    EXPECT_EQ(state.image, 0);
    // The host must be told of each change, in order: first image 2, then image 0 again.
    EXPECT_EQ(host.images, (std::vector<int>{2, 0}));
}

TEST(TrayMenu, OtherItemsAreOnlyReportedAndQuitEndsWithZero) {
    FakeHost host;
    TrayState state;
    TrayController tray(host, state);
    tray.on_menu_item("bf-sep");
    tray.on_menu_item("af-sep");
    // The two plain items have been chosen by now, and neither may quit or touch the window.
    EXPECT_EQ(host.quit_status, -1);
    EXPECT_TRUE(host.visible);
    tray.on_menu_item("quit");
    EXPECT_EQ(host.quit_status, 0);
    EXPECT_EQ(host.events, (std::vector<std::string>{"systemTray:bf-sep", "systemTray:af-sep",
                                                     "systemTray:quit"}));
}

TEST(TrayMenu, UpdateLangRebuildsTheSameTexts) {
    commands::CommandTable table;
    register_tray_commands(table);
    commands::AppState state;
    commands::WorkerPool pool(1);
    commands::Dispatcher dispatcher(table, state, pool);
    // Sends `args` as the request's JSON body and returns the response; strlen leaves the
    // terminating zero out of the body.
    auto update = [&](const char *args) {
        commands::Request request;
        request.name = "tray_update_lang";
        request.body.assign(args, args + std::strlen(args));
        return dispatcher.call(std::move(request));
    };

    // No tray yet: the command still succeeds.
    EXPECT_TRUE(std::holds_alternative<commands::JsonAnswer>(update(R"({"lang": "de"})")));

    FakeHost host;
    TrayState tray_state;
    TrayController tray(host, tray_state);
    // The registry holds a plain pointer, so `tray` must stay alive for as long as `update` is
    // called.
    state.emplace<TrayRegistry>().main = &tray;
    for (const char *lang : {R"({"lang": "de"})", R"({"lang": "ja"})", R"({"lang": ""})"})
        EXPECT_TRUE(std::holds_alternative<commands::JsonAnswer>(update(lang)));
    // One menu for each of the three languages; the call made before the tray was registered adds
    // none.
    ASSERT_EQ(host.menus.size(), 3u);
    for (const auto &menu : host.menus)
        EXPECT_EQ(flat(menu), flat(create_tray_menu("en")));

    // The field is required even though its value does not change the texts: an empty string
    // passed above, an absent one is an error.
    auto missing = update("{}");
    ASSERT_TRUE(std::holds_alternative<commands::TextError>(missing));
    EXPECT_EQ(std::get<commands::TextError>(missing).message, "missing field `lang`");
}

} // namespace

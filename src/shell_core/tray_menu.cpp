/*
 * Builds the tray menu as plain data and carries out the choices made in it. A chosen id arrives
 * at the controller, which reports it to the main window and then acts through the TrayHost. The
 * `tray_update_lang` command reaches the same controller through the TrayRegistry in the
 * application state.
 */
#include "shell_core/tray_menu.h"

namespace voltane::shell {

using namespace commands;

std::vector<MenuEntry> create_tray_menu(std::string_view) {
    using Kind = MenuEntry::Kind;
    return {
        {Kind::item, "toggle-visibility", "Hide Window", "Ctrl+Shift+T", {}},
        {Kind::submenu,
         "",
         "Sub Menu!",
         "",
         {{Kind::item, "bf-sep", "Before Separator", "", {}},
          {Kind::separator, "", "", "", {}},
          {Kind::item, "af-sep", "After Separator", "", {}}}},
        {Kind::item, "quit", "Quit", "Ctrl+Q", {}},
        {Kind::item, "toggle-tray-icon", "Toggle the tray icon", "", {}},
    };
}

TrayController::TrayController(TrayHost &host, TrayState &state) : host_(host), state_(state) {}

void TrayController::on_menu_item(const std::string &id) {
    // Sent before the id is examined, so ids without an action are reported too, and "quit" is
    // reported before the program is told to end.
    host_.emit_to_main("systemTray", id);
    if (id == "toggle-visibility") {
        // The item keeps its text "Hide Window" either way.
        if (host_.window_visible())
            host_.hide_window();
        else
            host_.show_window();
    } else if (id == "toggle-tray-icon") {
        // Held across set_image so the stored number and the shown image change together; the host
        // must not lock this mutex inside that call.
        std::lock_guard lock(state_.mutex);
        state_.image = state_.image == 0 ? 2 : 0;
        host_.set_image(state_.image);
    } else if (id == "quit") {
        host_.quit(0);
    }
}

void TrayController::update_lang(std::string_view lang) {
    host_.set_menu(create_tray_menu(lang));
}

void register_tray_commands(CommandTable &table) {
    table.add("tray_update_lang", Runs::on_main_thread,
              [](const Request &request, AppState &state) -> Response {
                  auto lang = decode_field<std::string>(request.args, "lang");
                  if (!lang)
                      return TextError{lang.error()};
                  // A missing registry and a null `main` are treated alike: nothing is rebuilt and
                  // the command still answers null.
                  if (auto *tray = state.find<TrayRegistry>();
                      tray != nullptr && tray->main != nullptr)
                      tray->main->update_lang(*lang);
                  return JsonAnswer{nullptr};
              });
}

} // namespace voltane::shell

// The tray icon's menu and its behaviour, apart from any toolkit, so the rules can be tested
// without a desktop. The toolkit side (tray_icon.cpp) turns the menu into widgets and feeds
// the chosen item ids back in.
#pragma once

#include "commands/command_table.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::shell {

struct MenuEntry {
    enum class Kind { item, separator, submenu };
    Kind kind = Kind::item;
    std::string id; // empty for separators and the sub-menu
    std::string text;
    std::string accelerator; // "Ctrl+Q" style, empty when none
    std::vector<MenuEntry> children;
};

// The tray menu. Every text is fixed English whatever `lang` says; the argument is accepted so
// the interface can ask for a rebuild when its language changes.
std::vector<MenuEntry> create_tray_menu(std::string_view lang);

// Which tray image is shown: 0 the application icon, 2 the alternative image.
struct TrayState {
    std::mutex mutex;
    int image = 0;
};

// What the tray needs from the rest of the program.
class TrayHost {
  public:
    virtual ~TrayHost() = default;
    virtual bool window_visible() = 0;
    virtual void show_window() = 0; // shows and focuses the window "main"
    virtual void hide_window() = 0;
    virtual void set_image(int image) = 0;
    virtual void set_menu(const std::vector<MenuEntry> &menu) = 0;
    virtual void emit_to_main(const std::string &event, const std::string &message) = 0;
    virtual void quit(int status) = 0;
};

// The tray icon "main": reacts to menu choices and language changes.
class TrayController {
  public:
    TrayController(TrayHost &host, TrayState &state);

    // Handles a chosen menu item: reports it as "systemTray", then acts on its id.
    void on_menu_item(const std::string &id);
    // Rebuilds the menu for `lang` and sets it on the icon.
    void update_lang(std::string_view lang);

  private:
    TrayHost &host_;
    TrayState &state_;
};

// Where `tray_update_lang` finds the tray; `main` stays null when no tray could be built.
struct TrayRegistry {
    TrayController *main = nullptr;
};

// Registers `tray_update_lang` {lang}: rebuilds the menu of the tray "main"; succeeds and does
// nothing when there is no tray.
void register_tray_commands(commands::CommandTable &table);

} // namespace voltane::shell

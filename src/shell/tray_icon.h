// The tray icon "main" through the AppIndicator library, loaded at run time
// (libayatana-appindicator3, else libappindicator3) so the program also runs where neither is
// installed — then there is simply no tray.
#pragma once

#include "shell/shell_context.h"
#include "shell_core/tray_menu.h"

#include <filesystem>
#include <memory>

namespace voltane::shell {

class TrayIcon : public TrayHost {
  public:
    // Builds the icon with tooltip "App Tooltip", the application image and the menu in "en".
    // Null when no AppIndicator library can be loaded (logged). The two images are written
    // from the program's resources to `image_folder`, because AppIndicator takes file names.
    static std::unique_ptr<TrayIcon> create(ShellContext &shell, TrayState &state,
                                            const std::filesystem::path &image_folder);
    ~TrayIcon() override;

    TrayController &controller() { return controller_; }

    bool window_visible() override;
    void show_window() override;
    void hide_window() override;
    void set_image(int image) override;
    void set_menu(const std::vector<MenuEntry> &menu) override;
    void emit_to_main(const std::string &event, const std::string &message) override;
    void quit(int status) override;

  private:
    struct Library;
    TrayIcon(ShellContext &shell, TrayState &state, std::unique_ptr<Library> library,
             std::filesystem::path app_image, std::filesystem::path other_image);

    ShellContext &shell_;
    TrayController controller_;
    std::unique_ptr<Library> library_;
    std::filesystem::path images_[2];
    GObject *indicator_ = nullptr;
    GtkAccelGroup *accelerators_ = nullptr;
};

} // namespace voltane::shell

/*
 * Puts the application's icon in the desktop's tray through an AppIndicator library opened with
 * dlopen, so nothing links against it. TrayIcon::create first writes both images to disk, then
 * loads the library, and only then builds the icon. Menu clicks go to the TrayController, which
 * holds this object as its host and can act through the overrides for window, image, menu, event
 * and exit. Until the shell has a window, the window and event overrides do nothing.
 */
#include "shell/tray_icon.h"

#include "shell/main_window.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

namespace voltane::shell {

namespace {

// The AppIndicator calls used here, with their C signatures.
using IndicatorNew = GObject *(*)(const gchar *id, const gchar *icon_name, int category);
using IndicatorSetStatus = void (*)(GObject *, int status);
using IndicatorSetMenu = void (*)(GObject *, GtkMenu *menu);
using IndicatorSetIcon = void (*)(GObject *, const gchar *icon_name, const gchar *description);
using IndicatorSetTitle = void (*)(GObject *, const gchar *title);
// These two numbers are values of the AppIndicator enums, written out because the library's header
// is not included.
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

// The order matters: create writes entry 0 as the application image and entry 1 as the
// alternative, and set_image picks by the same index.
constexpr const char *kImageResources[2] = {"/app/voltane/Voltane/icons/tray.png",
                                            "/app/voltane/Voltane/icons/tray-alternative.png"};

// "Ctrl+Shift+T" → "<Control><Shift>T".
std::string gtk_accelerator(const std::string &text) {
    // Each modifier word is cut out of `rest` and its GTK form added to `out`, so modifiers come
    // out in the table's order. "Shift+Ctrl+T" first loses "Ctrl+", leaving "Shift+T", then
    // "Shift+", leaving "T", and also gives "<Control><Shift>T".
    std::string out, rest = text;
    for (auto [word, modifier] :
         {std::pair{"Ctrl+", "<Control>"}, {"Shift+", "<Shift>"}, {"Alt+", "<Alt>"}}) {
        if (auto at = rest.find(word); at != std::string::npos) {
            out += modifier;
            rest.erase(at, std::strlen(word));
        }
    }
    return out + rest;
}

// Decodes the embedded image (a failure means a broken build and stops start-up) and writes it
// where AppIndicator can read it.
std::filesystem::path write_image(const char *resource, const std::filesystem::path &file) {
    GError *error = nullptr;
    GdkPixbuf *image = gdk_pixbuf_new_from_resource(resource, &error);
    if (image == nullptr) {
        // The text is copied into `message` before the GError that owns it is freed.
        std::string message =
            std::string("the tray image ") + resource + " cannot be decoded: " + error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
    // An existing folder is fine here; a folder that cannot be created throws, like the other
    // failures of this function.
    std::filesystem::create_directories(file.parent_path());
    // The last null ends the variable list of PNG options, which is empty here.
    const gboolean saved = gdk_pixbuf_save(image, file.c_str(), "png", &error, nullptr);
    // Released before the result is checked, so the success and the failure path both free the
    // image.
    g_object_unref(image);
    if (!saved) {
        std::string message =
            "the tray image cannot be written to " + file.string() + ": " + error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
    return file;
}

// What a clicked item needs to report itself. The signal connection owns it and deletes it when
// the item goes away; the controller is only borrowed and must outlive the menu.
struct ItemData {
    TrayController *controller;
    std::string id;
};

// Fills `shell` in entry order and calls itself for the children of a submenu. A submenu's own
// item gets no "activate" handler, so only plain items reach the controller.
void build_menu(GtkMenuShell *shell, const std::vector<MenuEntry> &entries,
                TrayController &controller, GtkAccelGroup *accelerators) {
    for (const auto &entry : entries) {
        GtkWidget *item;
        if (entry.kind == MenuEntry::Kind::separator) {
            item = gtk_separator_menu_item_new();
        } else {
            item = gtk_menu_item_new_with_label(entry.text.c_str());
            if (entry.kind == MenuEntry::Kind::submenu) {
                GtkWidget *submenu = gtk_menu_new();
                build_menu(GTK_MENU_SHELL(submenu), entry.children, controller, accelerators);
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
            } else {
                // The unary plus turns the captureless lambda into a plain function pointer, which
                // G_CALLBACK can cast. The second lambda is the destroy notice that frees the
                // ItemData.
                g_signal_connect_data(
                    item, "activate", G_CALLBACK(+[](GtkMenuItem *, gpointer data) {
                        auto *item = static_cast<ItemData *>(data);
                        item->controller->on_menu_item(item->id);
                    }),
                    new ItemData{&controller, entry.id},
                    [](gpointer data, GClosure *) { delete static_cast<ItemData *>(data); },
                    GConnectFlags(0));
            }
            if (!entry.accelerator.empty()) {
                guint key = 0;
                GdkModifierType modifiers{};
                gtk_accelerator_parse(gtk_accelerator(entry.accelerator).c_str(), &key, &modifiers);
                // GTK sets the key to 0 when it cannot parse the text; the item then stays usable
                // without a shortcut.
                if (key != 0)
                    gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers,
                                               GTK_ACCEL_VISIBLE);
            }
        }
        gtk_menu_shell_append(shell, item);
    }
}

} // namespace

// An open library and the five functions taken from it. load hands one out only when all five were
// found, so callers need not check the pointers.
struct TrayIcon::Library {
    void *handle = nullptr;
    IndicatorNew create = nullptr;
    IndicatorSetStatus set_status = nullptr;
    IndicatorSetMenu set_menu = nullptr;
    IndicatorSetIcon set_icon = nullptr;
    IndicatorSetTitle set_title = nullptr;

    ~Library() {
        if (handle != nullptr)
            dlclose(handle);
    }

    static std::unique_ptr<Library> load() {
        for (const char *name : {"libayatana-appindicator3.so.1", "libappindicator3.so.1"}) {
            // RTLD_NOW makes unresolved symbols fail here, where the next name can still be tried,
            // rather than at a later call.
            void *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr)
                continue;
            auto library = std::make_unique<Library>();
            library->handle = handle;
            library->create = reinterpret_cast<IndicatorNew>(dlsym(handle, "app_indicator_new"));
            library->set_status =
                reinterpret_cast<IndicatorSetStatus>(dlsym(handle, "app_indicator_set_status"));
            library->set_menu =
                reinterpret_cast<IndicatorSetMenu>(dlsym(handle, "app_indicator_set_menu"));
            library->set_icon =
                reinterpret_cast<IndicatorSetIcon>(dlsym(handle, "app_indicator_set_icon_full"));
            library->set_title =
                reinterpret_cast<IndicatorSetTitle>(dlsym(handle, "app_indicator_set_title"));
            // When a function is missing, `library` goes out of scope, its destructor closes the
            // handle, and the loop tries the next name.
            if (library->create && library->set_status && library->set_menu && library->set_icon &&
                library->set_title)
                return library;
        }
        return nullptr;
    }
};

std::unique_ptr<TrayIcon> TrayIcon::create(ShellContext &shell, TrayState &state,
                                           const std::filesystem::path &image_folder) {
    // The images come before the library, so an image that cannot be decoded or written stops
    // start-up even on a desktop without AppIndicator.
    auto app_image = write_image(kImageResources[0], image_folder / "tray.png");
    auto other_image = write_image(kImageResources[1], image_folder / "tray-alternative.png");
    auto library = Library::load();
    if (!library) {
        shell.log->write(
            LogLevel::info, "tray",
            "no tray icon: neither libayatana-appindicator3 nor libappindicator3 could be loaded");
        return nullptr;
    }
    return std::unique_ptr<TrayIcon>(
        new TrayIcon(shell, state, std::move(library), app_image, other_image));
}

// Members are built in the order of the class declaration, so controller_ receives *this while
// library_ and images_ do not exist yet. Its constructor must not call back into this object.
TrayIcon::TrayIcon(ShellContext &shell, TrayState &state, std::unique_ptr<Library> library,
                   std::filesystem::path app_image, std::filesystem::path other_image)
    : shell_(shell), controller_(*this, state),
      library_(std::move(library)), images_{std::move(app_image), std::move(other_image)} {
    accelerators_ = gtk_accel_group_new();
    indicator_ = library_->create("voltane-main", images_[0].c_str(), kCategoryApplicationStatus);
    library_->set_title(indicator_, "App Tooltip");
    // A new indicator is passive and stays hidden until it is made active.
    library_->set_status(indicator_, kStatusActive);
    // Kept last, because a menu set through set_menu needs both accelerators_ and indicator_.
    controller_.update_lang("en");
}

// The body runs before the members are destroyed, so the indicator is released while library_
// still keeps its code loaded.
TrayIcon::~TrayIcon() {
    if (indicator_ != nullptr)
        g_object_unref(indicator_);
    g_object_unref(accelerators_);
}

bool TrayIcon::window_visible() {
    return shell_.window != nullptr && shell_.window->visible();
}

void TrayIcon::show_window() {
    if (shell_.window != nullptr)
        shell_.window->present();
}

void TrayIcon::hide_window() {
    if (shell_.window != nullptr)
        shell_.window->hide();
}

// 0 selects the application image and every other number the alternative one, so the index stays
// within the two paths.
void TrayIcon::set_image(int image) {
    library_->set_icon(indicator_, images_[image == 0 ? 0 : 1].c_str(), "App Tooltip");
}

// Builds a whole new menu on each call instead of changing the old one. GTK widgets start hidden,
// so show_all is needed before the menu is handed over.
void TrayIcon::set_menu(const std::vector<MenuEntry> &menu) {
    GtkWidget *widget = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(widget), accelerators_);
    build_menu(GTK_MENU_SHELL(widget), menu, controller_, accelerators_);
    gtk_widget_show_all(widget);
    library_->set_menu(indicator_, GTK_MENU(widget)); // the indicator keeps the menu
}

// The page receives an object of the form {"message": text}. Without a window the event is
// dropped, not queued.
void TrayIcon::emit_to_main(const std::string &event, const std::string &message) {
    if (shell_.window != nullptr)
        shell_.events->emit(event, {{"message", message}});
}

void TrayIcon::quit(int status) {
    shell_.quit(status);
}

} // namespace voltane::shell

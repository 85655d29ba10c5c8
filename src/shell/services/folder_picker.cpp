/*
 * Lets the library ask for a destination folder through a GTK chooser. A call to pick blocks its
 * thread while show runs on the main thread; the chooser's response handler passes a path or null
 * to `finish`, and pick turns that into an optional path. Calling pick on the main thread would
 * block the loop that the dialog needs.
 */
#include "shell/services/folder_picker.h"

#include "kestrel/plugin/library_state.hpp"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell/main_window.h"

#include <string>

namespace voltane::shell {

namespace {

using commands::JsonAnswer;
using commands::Response;

class GtkFolderPicker final : public kestrel::plugin::FolderPicker {
  public:
    explicit GtkFolderPicker(ShellContext &shell) : shell_(shell) {}

    std::optional<std::filesystem::path> pick(std::string_view title) override {
        // The title is copied into a std::string because GTK needs a null-terminated text, which a
        // string_view does not promise.
        Response chosen = await_main_thread(
            [this, title = std::string(title)](std::function<void(Response)> finish) {
                show(title, std::move(finish));
            });
        // The handler in show answers with a JsonAnswer in both cases: a string for a chosen
        // folder, null otherwise.
        const auto &path = std::get<JsonAnswer>(chosen).value;
        if (!path.is_string())
            return std::nullopt;
        return std::filesystem::path(path.get<std::string>());
    }

  private:
    // Shows the chooser; `finish` gets the chosen folder's path, or null when it was closed.
    void show(const std::string &title, std::function<void(Response)> finish) {
        // Without a main window the chooser is still shown, just with no parent.
        GtkWindow *parent = shell_.window ? shell_.window->window() : nullptr;
        GtkFileChooserNative *dialog = gtk_file_chooser_native_new(
            title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Save", "_Cancel");
        gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
        g_signal_connect_data(
            dialog, "response",
            G_CALLBACK(+[](GtkNativeDialog *dialog, gint response, gpointer data) {
                nlohmann::ordered_json answer = nullptr;
                if (response == GTK_RESPONSE_ACCEPT) {
                    // The filename is null when the choice has no local path; the answer then
                    // stays null, the same as a cancel.
                    GCharPtr folder(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
                    if (folder)
                        answer = folder.get();
                }
                (*static_cast<std::function<void(Response)> *>(data))(JsonAnswer{answer});
                g_object_unref(dialog); // the reference taken when the dialog was made
            }),
            new std::function<void(Response)>(std::move(finish)),
            [](gpointer data, GClosure *) {
                delete static_cast<std::function<void(Response)> *>(data);
            },
            GConnectFlags(0));
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    }

    // Held by reference, so the shell must outlive the picker that the library shares ownership
    // of.
    ShellContext &shell_;
};

} // namespace

// Does nothing when `state` holds no library.
void register_folder_picker(commands::AppState &state, ShellContext &shell) {
    if (auto *library = state.find<kestrel::plugin::LibraryState>())
        library->save_copy().set_folder_picker(std::make_shared<GtkFolderPicker>(shell));
}

} // namespace voltane::shell

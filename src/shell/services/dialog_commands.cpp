/*
 * Decodes dialog requests on a worker thread and shows the matching GTK dialogs on the main
 * thread. Bad arguments are answered with an error before any dialog is made. Otherwise the worker
 * passes a function to await_main_thread, which supplies a `finish` callback; the dialog's
 * "response" handler calls it, and that answer becomes the command's result. Showing a dialog does
 * not block, so the handler's state lives on the heap and is freed with the signal connection.
 */
#include "shell/services/dialog_commands.h"

#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell/main_window.h"

#include <optional>

namespace voltane::shell {

using namespace commands;
using nlohmann::ordered_json;

namespace {

struct Filter {
    std::string name;
    std::vector<std::string> extensions;
};

struct ChooserOptions {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    bool directory = false;
    bool multiple = false;
    std::vector<Filter> filters;
};

// Stops at the first field that fails to decode. An optional field has two layers: the outer
// Result is false on a decoding failure, and the optional inside is empty when no value was given,
// so `!title` means a failure, not a missing title.
Result<ChooserOptions> read_options(const Request &request) {
    ChooserOptions options;
    auto title = decode_optional_field<std::string>(request.args, "title");
    if (!title)
        return fail(title.error());
    auto path = decode_optional_field<std::string>(request.args, "defaultPath");
    if (!path)
        return fail(path.error());
    auto directory = decode_optional_field<bool>(request.args, "directory");
    if (!directory)
        return fail(directory.error());
    auto multiple = decode_optional_field<bool>(request.args, "multiple");
    if (!multiple)
        return fail(multiple.error());
    options.title = *title;
    options.default_path = *path;
    options.directory = directory->value_or(false);
    options.multiple = multiple->value_or(false);
    if (auto filters = request.args.find("filters");
        filters != request.args.end() && !filters->is_null()) {
        if (!filters->is_array())
            return fail(invalid_type(*filters, "a sequence", "filters"));
        for (const auto &item : *filters) {
            if (auto object = expect_object(item, "a filter {name, extensions}", "filters");
                !object)
                return fail(object.error());
            auto name = decode_field<std::string>(item, "name");
            if (!name)
                return fail(name.error());
            auto extensions = decode_field<std::vector<std::string>>(item, "extensions");
            if (!extensions)
                return fail(extensions.error());
            options.filters.push_back({*name, *extensions});
        }
    }
    return options;
}

// `multiple` sets the form of the answer, not the number of files: with it, one chosen file still
// gives an array of one; without it, the first path stands alone, or null if the list is empty.
ordered_json chosen_paths(GtkFileChooser *chooser, bool multiple) {
    GSList *files = gtk_file_chooser_get_filenames(chooser);
    ordered_json paths = ordered_json::array();
    for (GSList *item = files; item != nullptr; item = item->next) {
        // The JSON value copies the text, so GTK's string can be freed at once; the list nodes are
        // freed separately after the walk.
        paths.push_back(static_cast<const char *>(item->data));
        g_free(item->data);
    }
    g_slist_free(files);
    if (multiple)
        return paths;
    return paths.empty() ? ordered_json(nullptr) : paths[0];
}

// Shows a native chooser for `action`, and answers through `finish` once it closes.
void run_chooser(ShellContext &shell, GtkFileChooserAction action, const ChooserOptions &options,
                 std::function<void(Response)> finish) {
    const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    const char *title = options.title ? options.title->c_str() : (saving ? "Save" : "Open");
    GtkFileChooserNative *dialog = gtk_file_chooser_native_new(
        title, shell.window->window(), action, saving ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (options.default_path) {
        // A save splits the path: "/tmp/out/report.pdf" starts in the folder "/tmp/out" and
        // suggests the name "report.pdf". An open takes the whole path as the folder to start in.
        GFile *file = g_file_new_for_path(options.default_path->c_str());
        if (saving) {
            GFile *parent = g_file_get_parent(file);
            if (parent)
                gtk_file_chooser_set_current_folder_file(chooser, parent, nullptr);
            g_clear_object(&parent);
            GCharPtr name(g_file_get_basename(file));
            gtk_file_chooser_set_current_name(chooser, name.get());
        } else {
            gtk_file_chooser_set_current_folder_file(chooser, file, nullptr);
        }
        g_object_unref(file);
    }
    // An extension is given without its dot: "png" becomes the pattern "*.png".
    for (const auto &filter : options.filters) {
        GtkFileFilter *gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto &extension : filter.extensions)
            gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
        gtk_file_chooser_add_filter(chooser, gtk_filter); // the chooser takes the filter
    }

    struct Pending {
        std::function<void(Response)> finish;
        bool multiple;
    };
    // GObject needs a plain function pointer, so the handler captures nothing and gets its state
    // through `data`. The function after it deletes that state when the connection ends, even if
    // no response ever came.
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkNativeDialog *dialog, gint response, gpointer data) {
            auto *pending = static_cast<Pending *>(data);
            // Cancelling or closing the dialog gives null, even with `multiple`.
            ordered_json answer = response == GTK_RESPONSE_ACCEPT
                                      ? chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple)
                                      : ordered_json(nullptr);
            // The selection is read and the answer delivered before the unref below, which can end
            // both the dialog and `pending`.
            pending->finish(JsonAnswer{std::move(answer)});
            g_object_unref(dialog); // the reference taken when the dialog was made
        }),
        new Pending{std::move(finish), options.multiple},
        [](gpointer data, GClosure *) { delete static_cast<Pending *>(data); }, GConnectFlags(0));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Adds one chooser command, shared by "open" and "save". The command keeps a reference to `shell`,
// which must outlive it.
void add_chooser(CommandTable &table, ShellContext &shell, const char *name, bool saving) {
    table.add(std::string("plugin:dialog|") + name, Runs::on_worker,
              [&shell, saving](const Request &request, AppState &) -> Response {
                  auto options = read_options(request);
                  if (!options)
                      return TextError{options.error()};
                  // `saving` is tested first, so `directory` has no effect on a save; for an open
                  // it switches from files to folders.
                  const auto action = saving               ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                           : GTK_FILE_CHOOSER_ACTION_OPEN;
                  // A save has one destination, so its answer must not become an array.
                  if (saving)
                      options->multiple = false;
                  return await_main_thread(
                      [&shell, action, options = *options](std::function<void(Response)> finish) {
                          run_chooser(shell, action, options, std::move(finish));
                      });
              });
}

} // namespace

void register_dialog_commands(CommandTable &table, ShellContext &shell) {
    add_chooser(table, shell, "open", false);
    add_chooser(table, shell, "save", true);
    table.add(
        "plugin:dialog|message", Runs::on_worker,
        [&shell](const Request &request, AppState &) -> Response {
            auto message = decode_field<std::string>(request.args, "message");
            if (!message)
                return TextError{message.error()};
            auto title = decode_optional_field<std::string>(request.args, "title");
            if (!title)
                return TextError{title.error()};
            auto kind = decode_optional_field<std::string>(request.args, "kind");
            if (!kind)
                return TextError{kind.error()};
            // Any unlisted kind, such as "question", is shown as info.
            const std::string k = kind->value_or("info");
            const GtkMessageType type = k == "error"     ? GTK_MESSAGE_ERROR
                                        : k == "warning" ? GTK_MESSAGE_WARNING
                                                         : GTK_MESSAGE_INFO;
            return await_main_thread([&shell, text = *message, title = *title,
                                      type](std::function<void(Response)> finish) {
                // The text is passed as an argument to "%s" because GTK expects a printf format
                // here; a percent sign in the message would otherwise be interpreted.
                GtkWidget *dialog =
                    gtk_message_dialog_new(shell.window->window(), GTK_DIALOG_MODAL, type,
                                           GTK_BUTTONS_OK, "%s", text.c_str());
                if (title)
                    gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
                // Any response counts as dismissal, so its code is ignored. The answer goes out
                // before gtk_widget_destroy, which ends the connection and with it the callback
                // held in `data`.
                g_signal_connect_data(
                    dialog, "response", G_CALLBACK(+[](GtkDialog *dialog, gint, gpointer data) {
                        (*static_cast<std::function<void(Response)> *>(data))(JsonAnswer{nullptr});
                        gtk_widget_destroy(GTK_WIDGET(dialog));
                    }),
                    new std::function<void(Response)>(std::move(finish)),
                    [](gpointer data, GClosure *) {
                        delete static_cast<std::function<void(Response)> *>(data);
                    },
                    GConnectFlags(0));
                gtk_widget_show(dialog);
            });
        });
}

} // namespace voltane::shell

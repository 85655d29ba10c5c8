#include "shell/run.h"

#include "app/app_commands.h"
#include "commands/dispatcher.h"
#include "shell/dbus_state.h"
#include "shell/main_window.h"
#include "shell/shell_commands.h"
#include "shell/tray_icon.h"

#include <unistd.h>

#include <algorithm>
#include <exception>

namespace voltane::shell {

void ShellContext::quit(int status) {
    exit_status = status;
    g_application_quit(G_APPLICATION(app));
}

namespace {

// Everything the set-up step builds, kept until the event loop ends.
struct Startup {
    ShellContext &shell;
    commands::AppState &state;
    commands::Dispatcher &dispatcher;
    app::CodecVersion codec;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<MainWindow> window;
};

// GLib's and the toolkit's own messages go to the session log too: it is the only log there is.
GLogWriterOutput write_glib_message(GLogLevelFlags level, const GLogField *fields, gsize count,
                                    gpointer data) {
    const char *domain = "glib";
    const char *message = "";
    for (gsize i = 0; i < count; i++) {
        if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0)
            domain = static_cast<const char *>(fields[i].value);
        if (g_strcmp0(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
            message = static_cast<const char *>(fields[i].value);
    }
    LogLevel ours = (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) ? LogLevel::error
                    : (level & G_LOG_LEVEL_WARNING)                      ? LogLevel::warn
                    : (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) ? LogLevel::info
                                                                         : LogLevel::debug;
    static_cast<SessionLog *>(data)->write(ours, domain, message);
    return G_LOG_WRITER_HANDLED;
}

void report_codec_version(SessionLog &log, const app::CodecVersion &codec) {
    if (!codec.matches())
        log.write(LogLevel::error, "app_lib::po33",
                  "the PO-32/PO-33 codec library has interface version " +
                      std::to_string(codec.linked) + " but this program was built for version " +
                      std::to_string(codec.built_for));
}

// The set-up step, run once when the event loop starts (only in the first instance).
void on_startup(GApplication *, gpointer data) {
    auto &startup = *static_cast<Startup *>(data);
    ShellContext &shell = startup.shell;
    report_codec_version(*shell.log, startup.codec);
    // The library plug-in was registered with the command table, rooted at <data>/library.
    try {
        TrayState &tray_state = startup.state.emplace<TrayState>();
        startup.tray =
            TrayIcon::create(shell, tray_state,
                             std::filesystem::path(g_get_user_cache_dir()) / app::kAppId / "tray");
        startup.state.emplace<TrayRegistry>().main =
            startup.tray ? &startup.tray->controller() : nullptr;
    } catch (const std::exception &error) {
        shell.log->write(LogLevel::error, "app", std::string("start-up failed: ") + error.what());
        shell.quit(1);
        return;
    }
    startup.window = std::make_unique<MainWindow>(shell, startup.dispatcher);
    shell.window = startup.window.get();
    startup.window->present();
    startup.state.emplace<DbusState>().connect();
}

// A launch's command line. The first instance's own launch needs nothing more; a later launch
// is redirected here and ends, and the pages hear of it as "newInstance".
int on_command_line(GApplication *, GApplicationCommandLine *command_line, gpointer data) {
    auto &startup = *static_cast<Startup *>(data);
    if (!g_application_command_line_get_is_remote(command_line))
        return 0;
    int count = 0;
    gchar **arguments = g_application_command_line_get_arguments(command_line, &count);
    nlohmann::ordered_json args = nlohmann::ordered_json::array();
    for (int i = 0; i < count; i++)
        args.push_back(arguments[i]);
    g_strfreev(arguments);
    const char *cwd = g_application_command_line_get_cwd(command_line);
    startup.shell.log->write(LogLevel::info, "app",
                             "another launch was redirected to this instance: " + args.dump());
    startup.shell.events->emit("newInstance", {{"args", std::move(args)}, {"cwd", cwd ? cwd : ""}});
    return 0;
}

void on_shutdown(GApplication *, gpointer data) {
    auto &startup = *static_cast<Startup *>(data);
    if (startup.window)
        startup.window->save_geometry();
}

void create_folders(const AppFolders &folders) {
    std::error_code ignored;
    for (const auto &folder :
         {folders.data, folders.config, folders.data / "po33-backups", folders.data / "po33-kits"})
        std::filesystem::create_directories(folder, ignored);
}

} // namespace

int run(int argc, char **argv) {
    // WebKit's DMA-BUF renderer fails on many GPU and driver combinations; it must be off
    // before any web view exists.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);

    ShellContext shell;
    shell.arguments.assign(argv, argv + argc);
    shell.automation = std::find(shell.arguments.begin() + 1, shell.arguments.end(),
                                 "--automation") != shell.arguments.end();
    shell.folders = {app::data_dir(), app::config_dir(), app::log_dir()};
    create_folders(shell.folders);
    shell.log =
        std::make_shared<SessionLog>(shell.folders.log, log_rotation_bytes_from_environment());
    g_log_set_writer_func(&write_glib_message, shell.log.get(), nullptr);
    shell.log->write(LogLevel::info, "app",
                     std::string(app::kAppName) + " " + app::kAppVersion + " starting");

    // The state objects and commands of every area (the PO-33 upload table and take store, the
    // library plug-in rooted at <data>/library), then the shell's own.
    commands::CommandTable table;
    commands::AppState state;
    const app::CodecVersion codec =
        app::register_app_commands(table, state, app::AppConfig{shell.folders.data / "library"});

    GtkApplication *app = gtk_application_new(app::kAppId, G_APPLICATION_HANDLES_COMMAND_LINE);
    shell.app = app;
    shell.events = std::make_unique<EventBus>(
        [&shell](const std::string &event, const nlohmann::ordered_json &payload) {
            if (shell.window != nullptr)
                shell.window->deliver(event, payload);
        });
    register_shell_commands(table, state, shell);

    // Workers may be left waiting on a dialog that will never answer when the program ends,
    // so the pool is not joined: the process is ending anyway.
    auto *pool = new commands::WorkerPool();
    commands::Dispatcher dispatcher(table, state, *pool);

    Startup startup{shell, state, dispatcher, codec, nullptr, nullptr};
    g_signal_connect(app, "startup", G_CALLBACK(&on_startup), &startup);
    g_signal_connect(app, "command-line", G_CALLBACK(&on_command_line), &startup);
    g_signal_connect(app, "shutdown", G_CALLBACK(&on_shutdown), &startup);
    const int loop_status = g_application_run(G_APPLICATION(app), argc, argv);
    if (loop_status != 0 && shell.window == nullptr && shell.exit_status == 0)
        shell.log->write(LogLevel::error, "app", "the event loop could not be started");

    shell.window = nullptr;
    if (startup.window)
        gtk_widget_destroy(GTK_WIDGET(startup.window->window()));
    startup.window.reset();
    startup.tray.reset();
    g_object_unref(app);

    if (shell.restart) {
        shell.log->write(LogLevel::info, "app", "restarting");
        execv("/proc/self/exe", argv);
        shell.log->write(LogLevel::error, "app", "the restart failed");
        return 1;
    }
    // The last line of a run: what follows in the log belongs to the next one.
    shell.log->write(LogLevel::info, "app", std::string(app::kAppName) + " stopped");
    return loop_status != 0 ? loop_status : shell.exit_status;
}

} // namespace voltane::shell

/*
 * Registers read-only answers about the application, the platform and paths, none of which needs
 * the AppState. Values that cannot change are computed at registration and stored in the handler,
 * while locale and host name are looked up on each request. Path commands share one wrapper that
 * turns a Result into a response; most of their bodies decode the arguments, build a path and pass
 * it through one normalising helper. That work is on the path text, except that "resolve" may also
 * consult the current directory.
 */
#include "shell_core/services/info_commands.h"

#include "app/app_commands.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace voltane::shell {

using namespace commands;
namespace fs = std::filesystem;

namespace {

// The value is moved into the handler once and copied into each answer, so whatever is passed here
// stays the same for the life of the table.
void add_fixed(CommandTable &table, std::string name, nlohmann::ordered_json value) {
    table.add(std::move(name), Runs::on_worker,
              [value = std::move(value)](const Request &, AppState &) -> Response {
                  return JsonAnswer{value};
              });
}

// Commands of the path service take strings and give a string.
void add_path(CommandTable &table, const char *name,
              std::function<Result<std::string>(const Request &)> body) {
    // The body is captured by value and lives as long as the handler. It reports failure through
    // its Result, which becomes a TextError here, so the bodies need not know about responses.
    table.add(std::string("plugin:path|") + name, Runs::on_worker,
              [body](const Request &request, AppState &) -> Response {
                  auto result = body(request);
                  if (!result)
                      return TextError{result.error()};
                  return JsonAnswer{*result};
              });
}

// Appending follows the rules of std::filesystem: an absolute part replaces what came before, so
// {"a", "/b", "c"} gives "/b/c". An empty list gives an empty path, which `normal` later turns
// into ".".
Result<fs::path> joined(const Request &request) {
    auto parts = decode_field<std::vector<std::string>>(request.args, "paths");
    if (!parts)
        return fail(parts.error());
    fs::path out;
    for (const auto &part : *parts)
        out /= part;
    return out;
}

Result<fs::path> path_argument(const Request &request) {
    auto path = decode_field<std::string>(request.args, "path");
    if (!path)
        return fail(path.error());
    return fs::path(*path);
}

// Resolves "." and ".." in the text alone, without following links, and drops the trailing
// separator that lexically_normal keeps: "a/b/../" becomes "a/" and then "a". The size test keeps
// the root "/" whole, and an empty result is given as ".".
std::string normal(const fs::path &path) {
    std::string text = path.lexically_normal().string();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text.empty() ? "." : text;
}

// "en_GB.UTF-8" → "en-GB"; the neutral C locale counts as none.
nlohmann::ordered_json locale_tag() {
    // The first variable that is set and not empty decides, even when it yields no tag: with
    // LC_ALL="C.UTF-8" the answer is null and LANG is not consulted.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        std::string tag(value);
        // Cuts the encoding or modifier, so "de_DE@euro" leaves "de_DE". Without either,
        // find_first_of gives npos and the whole text stays.
        tag = tag.substr(0, tag.find_first_of(".@"));
        if (tag == "C" || tag == "POSIX" || tag.empty())
            return nullptr;
        for (char &c : tag)
            if (c == '_')
                c = '-';
        return tag;
    }
    return nullptr;
}

// Folds two alternative spellings into one name per architecture, so callers need to compare with
// one spelling; other names pass unchanged.
std::string machine() {
    utsname names{};
    if (uname(&names) != 0)
        return "unknown";
    std::string arch = names.machine;
    if (arch == "amd64")
        return "x86_64";
    if (arch == "arm64")
        return "aarch64";
    return arch;
}

std::string hostname() {
    char name[256] = {};
    // The buffer starts zeroed and its last byte is kept out of the call, so the text is
    // terminated even if the name had to be cut.
    if (gethostname(name, sizeof name - 1) != 0)
        return "";
    return name;
}

} // namespace

void register_info_commands(CommandTable &table, const AppFolders &folders) {
    add_fixed(table, "plugin:app|name", app::kAppName);
    add_fixed(table, "plugin:app|version", app::kAppVersion);
    add_fixed(table, "plugin:app|identifier", app::kAppId);
    // A build from source is not one of the package formats the interface could name.
    add_fixed(table, "plugin:app|bundle_type", nullptr);

    add_fixed(table, "plugin:os|arch", machine());
    add_fixed(table, "plugin:os|family", "unix");
    add_fixed(table, "plugin:os|platform", "linux");
    add_fixed(table, "plugin:os|exe_extension", "");
    table.add("plugin:os|locale", Runs::on_worker,
              [](const Request &, AppState &) -> Response { return JsonAnswer{locale_tag()}; });
    table.add("plugin:os|hostname", Runs::on_worker,
              [](const Request &, AppState &) -> Response { return JsonAnswer{hostname()}; });

    add_path(table, "join", [](const Request &request) -> Result<std::string> {
        auto path = joined(request);
        if (!path)
            return fail(path.error());
        return normal(*path);
    });
    add_path(table, "resolve", [](const Request &request) -> Result<std::string> {
        auto path = joined(request);
        if (!path)
            return fail(path.error());
        std::error_code error;
        // A relative path is taken from the current directory of the process. The error_code
        // overload reports failure as a value, so it reaches the caller as text instead of an
        // exception.
        auto absolute = fs::absolute(*path, error);
        if (error)
            return fail("Failed to resolve '" + path->string() + "': " + error.message());
        return normal(absolute);
    });
    add_path(table, "normalize", [](const Request &request) -> Result<std::string> {
        auto path = path_argument(request);
        if (!path)
            return fail(path.error());
        return normal(*path);
    });
    add_path(table, "basename", [](const Request &request) -> Result<std::string> {
        auto path = path_argument(request);
        if (!path)
            return fail(path.error());
        auto ext = decode_optional_field<std::string>(request.args, "ext");
        if (!ext)
            return fail(ext.error());
        // Normalising first removes a trailing separator, which would otherwise make filename()
        // empty: "/a/b.txt/" gives "b.txt".
        std::string name = fs::path(normal(*path)).filename().string();
        // The suffix is cut only when the name is longer than it, so a name equal to `ext` is not
        // reduced to nothing. "b.txt" with ".txt" gives "b", while ".txt" with ".txt" stays.
        if (*ext && name.size() > (*ext)->size() &&
            name.compare(name.size() - (*ext)->size(), (*ext)->size(), **ext) == 0)
            name.resize(name.size() - (*ext)->size());
        return name;
    });
    add_path(table, "dirname", [](const Request &request) -> Result<std::string> {
        auto path = path_argument(request);
        if (!path)
            return fail(path.error());
        // Without normalising, the parent of "/a/b/" would be "/a/b" instead of "/a". A single
        // relative name such as "a" has no parent and gives an empty string.
        return fs::path(normal(*path)).parent_path().string();
    });
    add_path(table, "extname", [](const Request &request) -> Result<std::string> {
        auto path = path_argument(request);
        if (!path)
            return fail(path.error());
        // Only the last extension counts, so "a.tar.gz" gives "gz". A leading dot alone starts no
        // extension, so ".profile" is answered with the error.
        std::string extension = path->extension().string();
        if (extension.empty())
            return fail("the path '" + path->string() + "' has no extension");
        // extension() includes the dot, and the empty case has been handled above, so there is a
        // first character to skip.
        return extension.substr(1);
    });
    add_path(table, "resolve_directory", [folders](const Request &request) -> Result<std::string> {
        auto directory = decode_field<std::string>(request.args, "directory");
        if (!directory)
            return fail(directory.error());
        auto below = decode_optional_field<std::string>(request.args, "path");
        if (!below)
            return fail(below.error());
        // The decode above succeeded, so "directory" is present in the arguments; the indexed
        // access in the error branch relies on that.
        fs::path base;
        if (*directory == "appData")
            base = folders.data;
        else if (*directory == "appConfig")
            base = folders.config;
        else if (*directory == "appLog")
            base = folders.log;
        else
            return fail(invalid_value(request.args["directory"],
                                      "\"appData\", \"appConfig\" or \"appLog\"", "directory"));
        return normal(below->has_value() ? base / **below : base);
    });

    add_fixed(table, "plugin:kestrel-review|request_review",
              nlohmann::ordered_json{{"requested", false}});
}

// Searching backwards from position 0 can match only at the start, so an argument with the scheme
// further inside is not taken. The links keep their order.
std::vector<std::string> deep_links_in(const std::vector<std::string> &arguments) {
    std::vector<std::string> links;
    for (const auto &argument : arguments)
        if (argument.rfind("po-voltane://", 0) == 0)
            links.push_back(argument);
    return links;
}

void register_deep_link_commands(CommandTable &table, std::vector<std::string> start_links) {
    // No links are answered with null, not with an empty array, so the interface can tell a plain
    // start by one test.
    nlohmann::ordered_json current = nullptr;
    if (!start_links.empty())
        current = start_links;
    add_fixed(table, "plugin:deep-link|get_current", std::move(current));
}

} // namespace voltane::shell

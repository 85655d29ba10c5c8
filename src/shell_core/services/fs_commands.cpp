/*
 * Registers the "plugin:fs" commands, which let the page read and change files that the scope
 * permits. A handler first turns its path argument into a checked path, asking for read or write
 * access, and then works only with the path the check returned. Refusals and system errors come
 * back as TextError. Operations with nothing to report answer JSON null, and read_file alone
 * answers raw bytes. All handlers share one read-only context built at registration.
 */
#include "shell_core/services/fs_commands.h"

#include "shell_core/services/fs_scope.h"
#include "shell_core/text_util.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace voltane::shell {

using namespace commands;
namespace fs = std::filesystem;

namespace {

// The two folders serve twice: the scope is built from them, and they are the bases that a request
// can name in `baseDir`.
struct FsContext {
    FsScope scope;
    fs::path data_dir;
    fs::path log_dir;
};

// The path named by argument `field`, resolved against `baseDir` and checked against the scope.
Result<fs::path> scoped_path(const FsContext &context, const Request &request, const char *field,
                             FsAccess access) {
    auto path = decode_field<std::string>(request.args, field);
    if (!path)
        return fail(path.error());
    auto base = decode_optional_field<std::string>(request.args, "baseDir");
    if (!base)
        return fail(base.error());
    std::string full = *path;
    // `base` is a result holding an optional: the outer layer fails on a bad value, the inner one
    // is empty when the field is absent. Without a base the path goes to the scope as given. An
    // absolute path replaces the base when joined, so the check below has to see the joined path,
    // not just the base.
    if (*base) {
        if (**base == "appData")
            full = (context.data_dir / *path).string();
        else if (**base == "appLog")
            full = (context.log_dir / *path).string();
        else
            return fail(
                invalid_value(request.args["baseDir"], "\"appData\" or \"appLog\"", "baseDir"));
    }
    return context.scope.check(full, access);
}

// Reads errno, so call it straight after the failing operation, before anything else can overwrite
// the value.
std::string system_error_text(const std::string &what, const fs::path &path) {
    return "Failed to " + what + " '" + path.string() + "': " + std::strerror(errno);
}

// For the std::filesystem calls, which report through an error_code; errno need not match it.
std::string system_error_text(const std::string &what, const fs::path &path,
                              const std::error_code &error) {
    return "Failed to " + what + " '" + path.string() + "': " + error.message();
}

Result<std::string> read_all(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail(system_error_text("read file", path));
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return fail(system_error_text("read file", path));
    return bytes;
}

Result<std::string> read_text(const fs::path &path) {
    auto bytes = read_all(path);
    if (!bytes)
        return bytes;
    // The text ends up in a JSON string, which must be UTF-8; other files can still be fetched as
    // bytes with read_file.
    if (!is_valid_utf8(*bytes))
        return fail("Failed to read file '" + path.string() + "': it is not UTF-8 text");
    return bytes;
}

Response write_bytes(const fs::path &path, std::string_view bytes, bool append) {
    // Both modes create a missing file, but neither creates missing parent folders. Without
    // `append` the old content is gone as soon as the file opens, even if the write then fails.
    std::ofstream file(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!file)
        return TextError{system_error_text("write file", path)};
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Small writes may still sit in the stream's buffer. Flushing pushes them out while the
    // failure can still be reported; the destructor would drop the error silently.
    file.flush();
    if (!file)
        return TextError{system_error_text("write file", path)};
    return JsonAnswer{nullptr};
}

using Body = std::function<Response(const FsContext &, const Request &)>;

void add(CommandTable &table, const std::shared_ptr<const FsContext> &context,
         const char *operation, Body body) {
    // The lambda keeps its own reference to the context, which therefore outlives
    // register_fs_commands for as long as the table holds a handler.
    table.add(
        std::string("plugin:fs|") + operation, Runs::on_worker,
        [context, body](const Request &request, AppState &) { return body(*context, request); });
}

// Most operations take one path and a flag; this reads both or gives the refusal.
#define TRY_PATH(var, field, access)                                                               \
    auto var = scoped_path(context, request, field, access);                                       \
    if (!var)                                                                                      \
        return TextError {                                                                         \
            var.error()                                                                            \
        }

// Both macros declare `var` in the calling scope and may return from the handler, so they fit only
// where `request` (and `context` for paths) is in scope and the return type accepts a TextError.
// What remains in `var` is an optional inside a result, hence `var->value_or(false)` at the uses:
// a missing flag means false, a value of the wrong type is refused.
#define TRY_FLAG(var, field)                                                                       \
    auto var = decode_optional_field<bool>(request.args, field);                                   \
    if (!var)                                                                                      \
        return TextError {                                                                         \
            var.error()                                                                            \
        }

} // namespace

void register_fs_commands(CommandTable &table, const fs::path &data_dir, const fs::path &log_dir) {
    auto context =
        std::make_shared<const FsContext>(FsContext{FsScope(data_dir, log_dir), data_dir, log_dir});

    add(table, context, "read_file",
        [](const FsContext &context, const Request &request) -> Response {
            TRY_PATH(path, "path", FsAccess::read);
            auto bytes = read_all(*path);
            if (!bytes)
                return TextError{bytes.error()};
            return BytesAnswer{std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
        });
    add(table, context, "read_text_file",
        [](const FsContext &context, const Request &request) -> Response {
            TRY_PATH(path, "path", FsAccess::read);
            auto text = read_text(*path);
            if (!text)
                return TextError{text.error()};
            return JsonAnswer{*text};
        });
    add(table, context, "read_text_file_lines",
        [](const FsContext &context, const Request &request) -> Response {
            TRY_PATH(path, "path", FsAccess::read);
            auto text = read_text(*path);
            if (!text)
                return TextError{text.error()};
            nlohmann::ordered_json lines = nlohmann::ordered_json::array();
            std::size_t start = 0;
            // For "a\r\nb\n" the first round finds the newline at 2, steps back over the "\r" and
            // stores "a"; the second starts at 3 and stores "b". The start is then 5, the size, so
            // a final newline adds no empty line. An empty file gives an empty array.
            while (start < text->size()) {
                std::size_t end = text->find('\n', start);
                if (end == std::string::npos)
                    end = text->size();
                // On an empty line `end` equals `start`, and the first test keeps the code from
                // looking at a character before the line, which at the start of the text doesn't
                // exist.
                std::size_t stop = (end > start && (*text)[end - 1] == '\r') ? end - 1 : end;
                lines.push_back(text->substr(start, stop - start));
                start = end + 1;
            }
            return JsonAnswer{std::move(lines)};
        });
    add(table, context, "read_dir",
        [](const FsContext &context, const Request &request) -> Response {
            TRY_PATH(path, "path", FsAccess::read);
            std::error_code error;
            nlohmann::ordered_json entries = nlohmann::ordered_json::array();
            // Stepping with increment(error) reports failures through `error` where ++ would
            // throw. A failure midway ends the loop, and the partial list is dropped in favour of
            // the error.
            for (fs::directory_iterator it(*path, error), end; !error && it != end;
                 it.increment(error)) {
                std::error_code ignored;
                // The folder and file tests follow links while the symlink test doesn't, so a link
                // to a folder is both isDirectory and isSymlink, and a link that leads nowhere is
                // only isSymlink. An entry that can't be examined reports false instead of failing
                // the listing.
                entries.push_back({{"name", it->path().filename().string()},
                                   {"isDirectory", it->is_directory(ignored)},
                                   {"isFile", it->is_regular_file(ignored)},
                                   {"isSymlink", it->is_symlink(ignored)}});
            }
            if (error)
                return TextError{system_error_text("read directory", *path, error)};
            return JsonAnswer{std::move(entries)};
        });
    add(table, context, "write_file",
        [](const FsContext &context, const Request &request) -> Response {
            if (!request.body_is_raw)
                return TextError{"write_file takes the file's bytes as a raw body"};
            // The body is taken up by the file's bytes, so the path comes in a header. It skips
            // scoped_path and `baseDir` has no effect here, which is why this handler must call
            // the scope check itself.
            auto header = request.header("path");
            if (!header)
                return TextError{"missing header `path`"};
            auto decoded = percent_decode(*header);
            if (!decoded)
                return TextError{"the header `path` is not percent-encoded text"};
            auto path = context.scope.check(*decoded, FsAccess::write);
            if (!path)
                return TextError{path.error()};
            const bool append = request.header("append").value_or("false") == "true";
            std::string_view bytes(reinterpret_cast<const char *>(request.body.data()),
                                   request.body.size());
            return write_bytes(*path, bytes, append);
        });
    add(table, context, "write_text_file",
        [](const FsContext &context, const Request &request) -> Response {
            TRY_PATH(path, "path", FsAccess::write);
            auto contents = decode_field<std::string>(request.args, "contents");
            if (!contents)
                return TextError{contents.error()};
            TRY_FLAG(append, "append");
            return write_bytes(*path, *contents, append->value_or(false));
        });
    add(table, context, "create", [](const FsContext &context, const Request &request) -> Response {
        TRY_PATH(path, "path", FsAccess::write);
        // An existing file is emptied, not refused.
        return write_bytes(*path, "", false);
    });
    add(table, context, "truncate",
        [](const FsContext &context, const Request &request) -> Response {
            TRY_PATH(path, "path", FsAccess::write);
            auto length = decode_optional_field<std::uint64_t>(request.args, "len");
            if (!length)
                return TextError{length.error()};
            std::error_code error;
            // Without `len` the file is cut to nothing. A length beyond the current size extends
            // the file with zero bytes, and a missing file is an error.
            fs::resize_file(*path, length->value_or(0), error);
            if (error)
                return TextError{system_error_text("truncate", *path, error)};
            return JsonAnswer{nullptr};
        });
    add(table, context, "copy_file",
        [](const FsContext &context, const Request &request) -> Response {
            TRY_PATH(from, "fromPath", FsAccess::read);
            TRY_PATH(to, "toPath", FsAccess::write);
            std::error_code error;
            // An existing target file is overwritten; without this option the copy would fail on
            // it.
            fs::copy_file(*from, *to, fs::copy_options::overwrite_existing, error);
            if (error)
                return TextError{system_error_text("copy", *from, error)};
            return JsonAnswer{nullptr};
        });
    add(table, context, "rename", [](const FsContext &context, const Request &request) -> Response {
        // The old path needs write access too, because a rename takes the file away from there.
        TRY_PATH(from, "oldPath", FsAccess::write);
        TRY_PATH(to, "newPath", FsAccess::write);
        std::error_code error;
        fs::rename(*from, *to, error);
        if (error)
            return TextError{system_error_text("rename", *from, error)};
        return JsonAnswer{nullptr};
    });
    add(table, context, "remove", [](const FsContext &context, const Request &request) -> Response {
        TRY_PATH(path, "path", FsAccess::write);
        TRY_FLAG(recursive, "recursive");
        std::error_code error;
        // remove_all treats a missing path as success, so a recursive removal can be repeated.
        // Plain remove returns false without an error in that case, which is turned into "no such
        // file" here; it also refuses a folder that isn't empty.
        if (recursive->value_or(false))
            fs::remove_all(*path, error);
        else if (!fs::remove(*path, error) && !error)
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        if (error)
            return TextError{system_error_text("remove", *path, error)};
        return JsonAnswer{nullptr};
    });
    add(table, context, "mkdir", [](const FsContext &context, const Request &request) -> Response {
        TRY_PATH(path, "path", FsAccess::write);
        TRY_FLAG(recursive, "recursive");
        std::error_code error;
        // The recursive form creates missing parents and accepts a folder that already exists. The
        // plain form needs the parent to be there, and its quiet false for an existing folder
        // becomes a "file exists" error.
        if (recursive->value_or(false))
            fs::create_directories(*path, error);
        else if (!fs::create_directory(*path, error) && !error)
            error = std::make_error_code(std::errc::file_exists);
        if (error)
            return TextError{system_error_text("create folder", *path, error)};
        return JsonAnswer{nullptr};
    });
    add(table, context, "exists", [](const FsContext &context, const Request &request) -> Response {
        TRY_PATH(path, "path", FsAccess::read);
        std::error_code ignored;
        // A path outside the scope has already been answered with an error, so false means the
        // path was permitted but nothing was found or it couldn't be examined. Links are followed,
        // so one that leads nowhere gives false.
        return JsonAnswer{fs::exists(*path, ignored)};
    });
}

} // namespace voltane::shell

/*
 * Connects the two Downloads commands to one DownloadsFolder. A write travels as a raw body with
 * its settings in headers. The handler decodes those, lets the folder check the name and do the
 * work, then turns the result into an answer. A removal takes its name from the JSON arguments
 * instead.
 */
#include "shell_core/services/downloads_commands.h"

#include "shell_core/services/downloads_folder.h"
#include "shell_core/text_util.h"

#include <memory>

namespace voltane::shell {

using namespace commands;

namespace {

// How a write treats an existing file, from the "replace" and "append" headers.
Result<DownloadWrite> write_mode(const Request &request) {
    // Only the exact text "true" switches a mode on; a missing header, "TRUE" or "1" counts as
    // false. With neither set the write is create_new, which never touches an existing file.
    const bool replace = request.header("replace").value_or("false") == "true";
    const bool append = request.header("append").value_or("false") == "true";
    if (replace && append)
        return fail(std::string("a save may replace a file or add to it, not both"));
    return replace  ? DownloadWrite::replace
           : append ? DownloadWrite::append
                    : DownloadWrite::create_new;
}

} // namespace

void register_downloads_commands(CommandTable &table, const std::filesystem::path &downloads_dir) {
    // Both handlers hold this same object, so they share its mutex, and it lives as long as either
    // handler does.
    auto folder = std::make_shared<DownloadsFolder>(downloads_dir);

    table.add("plugin:downloads|write_file", Runs::on_worker,
              [folder](const Request &request, AppState &) -> Response {
                  if (!request.body_is_raw)
                      return TextError{"write_file takes the file's bytes as a raw body"};
                  auto header = request.header("name");
                  if (!header)
                      return TextError{"missing header `name`"};
                  // Decoding comes before the folder checks the name, so "a%2Fb.wav" is judged as
                  // "a/b.wav" and refused for its folder part.
                  auto name = percent_decode(*header);
                  if (!name)
                      return TextError{"the header `name` is not percent-encoded text"};
                  auto mode = write_mode(request);
                  if (!mode)
                      return TextError{mode.error()};
                  auto path = folder->write(*name, request.body, *mode);
                  // A taken name is an answer the page acts on (an export numbers its files),
                  // so it comes with a code rather than only a text.
                  if (!path && path.error().exists)
                      return JsonError{{{"code", "exists"}, {"message", path.error().message}}};
                  if (!path)
                      return TextError{path.error().message};
                  return JsonAnswer{path->string()};
              });
    table.add("plugin:downloads|remove", Runs::on_worker,
              [folder](const Request &request, AppState &) -> Response {
                  auto name = decode_field<std::string>(request.args, "name");
                  if (!name)
                      return TextError{name.error()};
                  auto removed = folder->remove(*name);
                  if (!removed)
                      return TextError{removed.error()};
                  return JsonAnswer{nullptr};
              });
}

} // namespace voltane::shell

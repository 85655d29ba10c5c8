/*
 * Lists and deletes rotated session logs in one folder. Both operations use the same test of name
 * and file type, so what the list leaves out cannot be removed either. Nothing is cached: each
 * request looks at the folder afresh.
 */
#include "shell_core/services/log_file_commands.h"

#include "shell_core/session_log.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace voltane::shell {

using namespace commands;
namespace fs = std::filesystem;

namespace {

// A rotated log is a regular file; a link or folder of that name is left alone.
bool is_rotated_log(const fs::directory_entry &entry) {
    // symlink_status looks at the link itself, where status would describe its target and let a
    // link to a regular file pass. If the query fails, the type is not regular and the entry is
    // skipped.
    std::error_code ignored;
    return is_rotated_log_name(entry.path().filename().string()) &&
           fs::is_regular_file(entry.symlink_status(ignored));
}

} // namespace

void register_log_file_commands(CommandTable &table, const fs::path &log_dir) {
    table.add("plugin:log-files|list", Runs::on_worker,
              [log_dir](const Request &, AppState &) -> Response {
                  std::vector<std::string> names;
                  std::error_code error;
                  // Construction and increment both report through `error`, and on failure the
                  // iterator becomes the end iterator. The loop then stops, and the test below
                  // tells a failure from a finished listing.
                  for (fs::directory_iterator it(log_dir, error), end; !error && it != end;
                       it.increment(error))
                      if (is_rotated_log(*it))
                          names.push_back(it->path().filename().string());
                  // A log folder that is not there yet holds no old logs.
                  if (error && error != std::errc::no_such_file_or_directory)
                      return TextError{"Failed to list the log folder '" + log_dir.string() +
                                       "': " + error.message()};
                  // Directory iteration has no defined order, so the promised order comes from
                  // this sort.
                  std::sort(names.begin(), names.end());
                  return JsonAnswer{names};
              });
    table.add("plugin:log-files|remove", Runs::on_worker,
              [log_dir](const Request &request, AppState &) -> Response {
                  auto name = decode_field<std::string>(request.args, "name");
                  if (!name)
                      return TextError{name.error()};
                  // This test comes before the path is built. It refuses any name with a '/', so
                  // "session_a/../x.log" is rejected and the joined path stays directly in the log
                  // folder.
                  if (!is_rotated_log_name(*name))
                      return TextError{"'" + *name +
                                       "' is not an old session log, so it is not removed"};
                  const fs::directory_entry entry(log_dir / *name);
                  std::error_code error;
                  // exists() follows links, so a link that leads nowhere is answered as missing; a
                  // link with an existing target gets as far as the next test and is refused
                  // there.
                  if (!entry.exists(error))
                      return TextError{"There is no session log named '" + *name + "'"};
                  if (!is_rotated_log(entry))
                      return TextError{"'" + *name + "' is not a plain file, so it is not removed"};
                  // remove also returns false when the file has vanished since the checks, so that
                  // case is answered as a failure too.
                  if (!fs::remove(entry.path(), error))
                      return TextError{"Failed to remove the session log '" + *name +
                                       "': " + error.message()};
                  return JsonAnswer{nullptr};
              });
}

} // namespace voltane::shell

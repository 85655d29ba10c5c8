/*
 * Turns paths handed to the program into a sorted list of audio files, and reads single files as
 * raw bytes. get_audio_files_from_paths checks each path: folders go through the recursive
 * AudioCollector, while files are added directly if their extension fits. The commands at the end
 * run on workers and wrap these functions; with_field decodes their one argument and answers a
 * refusal itself.
 */
#include "shell_core/file_intake.h"

#include "shell_core/text_util.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <utility>

namespace voltane::shell {

using namespace commands;

namespace {

// Lower case and without the dot, as has_audio_extension passes on only what follows the dot.
constexpr std::array<std::string_view, 8> kAudioExtensions = {"wav",  "flac", "mp3", "ogg",
                                                              "aiff", "aif",  "m4a", "opus"};

// Folds only A to Z, independent of the locale, so "WAV" equals "wav" while bytes outside that
// range must match exactly.
bool equals_ascii_caseless(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); i++) {
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The extension is what follows the last dot of the file name; no dot, no extension.
bool has_audio_extension(std::string_view path) {
    // The folder part is cut off first, so the dot in "/a.b/song" does not count. "mix.old.WAV" is
    // judged by "WAV", and "song." has an empty extension, which matches nothing.
    const auto slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    return is_valid_utf8(extension) && is_audio_extension(extension);
}

std::string join_path(const std::string &folder, const char *name) {
    // Avoids a double slash: "/" and "a.wav" give "/a.wav".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A folder's identity on disk, so a link back to a folder already entered is recognised.
using FolderId = std::pair<dev_t, ino_t>;

// Gathers files over several collect calls that share entered_, so a folder given twice, or given
// along with its parent, is read once. Files added through add_file are not checked for
// duplicates.
class AudioCollector {
  public:
    // Walks the folder depth first. `info` must be the stat result of `folder` itself, since its
    // device and inode numbers are the folder's identity.
    Status<> collect(const std::string &folder, const struct stat &info) {
        // A folder seen before counts as success with nothing to add, which also ends loops made
        // by links.
        if (!entered_.insert({info.st_dev, info.st_ino}).second)
            return Unit{};
        DIR *dir = opendir(folder.c_str());
        if (dir == nullptr)
            return fail("Failed to read directory '" + folder + "': " + std::strerror(errno));
        // Entries are taken in the order the system lists them; the caller sorts at the end.
        Status<> status = Unit{};
        for (;;) {
            // readdir returns null both at the end and on failure, and only errno tells them
            // apart. It is cleared on every round because the stat below may have set it.
            errno = 0;
            const dirent *entry = readdir(dir);
            if (entry == nullptr) {
                if (errno != 0)
                    status = fail(std::string("Failed to read entry: ") + std::strerror(errno));
                break;
            }
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            std::string path = join_path(folder, entry->d_name);
            struct stat child;
            // stat follows links, so linked files and folders are treated like real ones.
            if (stat(path.c_str(), &child) != 0)
                continue; // dangling link or vanished entry
            if (S_ISDIR(child.st_mode)) {
                // The first failure in a subfolder ends the walk at every level above it and
                // becomes the result.
                status = collect(path, child);
                if (!status)
                    break;
            } else if (S_ISREG(child.st_mode) && has_audio_extension(path) && is_valid_utf8(path)) {
                // The whole path has to be valid UTF-8, not just the extension, because the list
                // is answered as JSON text.
                files_.push_back(std::move(path));
            }
        }
        // Both breaks lead here, so the folder is closed after a failure as well.
        closedir(dir);
        return status;
    }

    void add_file(std::string path) { files_.push_back(std::move(path)); }
    // Moves the list out, so it is meant as the last call. The order is by byte value: "B.wav"
    // comes before "a.wav".
    std::vector<std::string> take_sorted() {
        std::stable_sort(files_.begin(), files_.end());
        return std::move(files_);
    }

  private:
    std::set<FolderId> entered_;
    std::vector<std::string> files_;
};

Response read_file_bytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return TextError{"Failed to read file '" + path + "': " + std::strerror(errno)};
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration. An empty file gives an empty answer, not an error.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    if (file.bad())
        return TextError{"Failed to read file '" + path + "': " + std::strerror(errno)};
    return BytesAnswer{std::move(bytes)};
}

// Makes a command handler from a function of one decoded argument. `body` is a plain function
// pointer, so a lambda passed here cannot capture anything.
template <class T> Handler with_field(const char *field, Response (*body)(const T &)) {
    return [field, body](const Request &request, AppState &) -> Response {
        auto value = decode_field<T>(request.args, field);
        if (!value)
            return TextError{value.error()};
        return body(*value);
    };
}

} // namespace

bool is_audio_extension(std::string_view extension) {
    return std::any_of(
        kAudioExtensions.begin(), kAudioExtensions.end(),
        [extension](std::string_view known) { return equals_ascii_caseless(known, extension); });
}

Result<std::vector<std::string>> get_audio_files_from_paths(const std::vector<std::string> &paths) {
    AudioCollector collector;
    for (const std::string &path : paths) {
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
            continue; // a missing path is silently ignored
        if (S_ISDIR(info.st_mode)) {
            // A folder that cannot be read fails the whole request and discards the files found so
            // far, unlike a missing path, which is skipped.
            if (auto status = collector.collect(path, info); !status)
                return fail(status.error());
        } else if (S_ISREG(info.st_mode) && has_audio_extension(path)) {
            collector.add_file(path);
        }
    }
    return collector.take_sorted();
}

void register_file_intake_commands(CommandTable &table) {
    table.add("get_audio_files_from_paths", Runs::on_worker,
              with_field<std::vector<std::string>>(
                  "paths", [](const std::vector<std::string> &paths) -> Response {
                      auto files = get_audio_files_from_paths(paths);
                      if (!files)
                          return TextError{files.error()};
                      return JsonAnswer{*files};
                  }));
    table.add("read_file_bytes", Runs::on_worker,
              with_field<std::string>("path", &read_file_bytes));
    table.add("process_file", Runs::on_worker,
              with_field<std::string>("filepath", [](const std::string &path) -> Response {
                  // Only the path is used, for this line of output; the file is not opened.
                  std::cout << "Processing file: " << path << std::endl;
                  return JsonAnswer{"Hello from Voltane! I got your file."};
              }));
    table.add(
        "open_microphone_settings", Runs::on_worker, [](const Request &, AppState &) -> Response {
            return TextError{"Opening microphone settings is currently supported on Windows only"};
        });
}

} // namespace voltane::shell

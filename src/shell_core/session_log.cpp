/*
 * Appends time-stamped lines to the current log file and renames that file away once it reaches
 * the size limit. A running byte count, started from the size found on opening, saves asking the
 * file system for each line. Writing, counting and rotating happen under one mutex, while the line
 * is put together before it is taken.
 */
#include "shell_core/session_log.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

namespace voltane::shell {

namespace {
std::string local_time(const char *format) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    // localtime_r fills the caller's own structure, which matters because `write` calls this
    // before taking the lock.
    localtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}
} // namespace

const char *log_level_name(LogLevel level) {
    switch (level) {
    case LogLevel::trace:
        return "TRACE";
    case LogLevel::debug:
        return "DEBUG";
    case LogLevel::info:
        return "INFO";
    case LogLevel::warn:
        return "WARN";
    case LogLevel::error:
        return "ERROR";
    }
    return "INFO";
}

SessionLog::SessionLog(std::filesystem::path folder, std::uint64_t rotation_bytes)
    : folder_(std::move(folder)), rotation_bytes_(rotation_bytes) {
    // A folder that cannot be created is no error here: the file then stays closed and `write`
    // drops its lines.
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    open();
}

void SessionLog::open() {
    file_.open(current_file(), std::ios::binary | std::ios::app);
    std::error_code error;
    // In append mode an existing file is continued, so bytes from an earlier run count towards the
    // limit.
    auto size = std::filesystem::file_size(current_file(), error);
    size_ = error ? 0 : size;
}

// Must run with the mutex held once writing has begun, since it replaces the stream and resets the
// count through `open`.
void SessionLog::rotate() {
    file_.close();
    const std::string stamp = local_time("%Y-%m-%d_%H-%M-%S");
    std::filesystem::path target = folder_ / ("session_" + stamp + ".log");
    // Several rotations within one second must not overwrite each other: every old file is kept.
    for (int n = 1; std::filesystem::exists(target); n++)
        target = folder_ / ("session_" + stamp + "_" + std::to_string(n) + ".log");
    std::error_code ignored;
    // If the rename fails, `open` continues the same file with its full size, so the next line
    // tries to rotate again.
    std::filesystem::rename(current_file(), target, ignored);
    open();
}

void SessionLog::write(LogLevel level, std::string_view source, std::string_view message) {
    if (level < LogLevel::info)
        return;
    std::string line = local_time("[%Y-%m-%d][%H:%M:%S]");
    line += "[";
    line += source;
    line += "][";
    line += log_level_name(level);
    line += "] ";
    line += message;
    line += '\n';

    std::lock_guard lock(mutex_);
    if (!file_.is_open())
        return;
    file_.write(line.data(), static_cast<std::streamsize>(line.size()));
    file_.flush();
    size_ += line.size();
    // The test follows the write, so a line is never split between files and a file may exceed the
    // limit by part of its last line: at a limit of 100, 90 bytes plus a line of 20 rotate at 110.
    if (size_ >= rotation_bytes_)
        rotate();
}

// "session_.log" is the shortest match of the first form, with 12 characters. The plain
// "session.log" matches neither form, as the second needs a further dot.
bool is_rotated_log_name(std::string_view name) {
    if (name.find('/') != std::string_view::npos)
        return false;
    return (name.starts_with("session_") && name.ends_with(".log") && name.size() >= 12) ||
           name.starts_with("session.log.");
}

std::uint64_t log_rotation_bytes_from_environment() {
    const char *value = std::getenv("VOLTANE_LOG_ROTATE_BYTES");
    if (value == nullptr || *value == '\0')
        return kLogRotationBytes;
    char *end = nullptr;
    unsigned long long bytes = std::strtoull(value, &end, 10);
    // `end` must have reached the end of the text, so "5000" is used while "10MB" falls back to
    // the default, as does zero.
    if (*end != '\0' || bytes == 0)
        return kLogRotationBytes;
    return bytes;
}

} // namespace voltane::shell

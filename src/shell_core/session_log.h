// The session log: "session.log" in the log folder, one line per message,
//   [2025-03-14][09:26:53][source][INFO] message
// stamped with the local date and time. Messages below Info are dropped. When the file reaches
// the rotation size it is renamed "session_<date>_<time>.log" (with "_<n>" added should that
// name exist) and a new "session.log" is started; rotated files are never deleted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace voltane::shell {

enum class LogLevel { trace = 1, debug = 2, info = 3, warn = 4, error = 5 };

const char *log_level_name(LogLevel level);

inline constexpr std::uint64_t kLogRotationBytes = 5'000'000;

class SessionLog {
  public:
    // Opens (appending) "session.log" in `folder`, creating the folder when needed. A log that
    // cannot be opened drops its lines rather than stopping the program.
    SessionLog(std::filesystem::path folder, std::uint64_t rotation_bytes = kLogRotationBytes);

    // Writes one line when `level` is Info or above. Line breaks inside `message` are kept;
    // the line ends with one '\n'. Safe to call from any thread.
    void write(LogLevel level, std::string_view source, std::string_view message);

    const std::filesystem::path &folder() const { return folder_; }
    std::filesystem::path current_file() const { return folder_ / "session.log"; }

  private:
    void open();
    void rotate();

    std::mutex mutex_;
    std::filesystem::path folder_;
    std::uint64_t rotation_bytes_;
    std::ofstream file_;
    std::uint64_t size_ = 0;
};

// True when `name` is a plain file name (no folder part) of the form a rotated session log may
// take: "session_*.log" or "session.log.*". The live "session.log" is not one of them.
bool is_rotated_log_name(std::string_view name);

// The rotation size for this run: the value of VOLTANE_LOG_ROTATE_BYTES when it is a positive
// integer (tests use a small one), otherwise 5,000,000 bytes.
std::uint64_t log_rotation_bytes_from_environment();

} // namespace voltane::shell

// A command table holding the library plug-in over a fresh library folder, called the way the
// IPC scheme and voltane-cli call it: by name, with JSON argument text or a raw body.
#pragma once

#include "kestrel/plugin/commands.hpp"

#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace kestrel::plugin::testing {

namespace fs = std::filesystem;
using voltane::commands::Response;

// A monotonic clock the test moves by hand.
struct FakeMonotonic {
    std::chrono::steady_clock::time_point now{};
    MonotonicClock clock() {
        return [this] { return now; };
    }
    void advance(std::chrono::milliseconds by) { now += by; }
};

// A fresh folder (its path free of links), removed with everything in it at the end.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    fs::path path;
};

class PluginTest : public ::testing::Test {
  protected:
    PluginTest() = default;

    // The configuration tests start from: the test's library root, the real clocks.
    LibraryConfig config() const;
    // Registers the plug-in with `config` (before any call; later calls keep the first).
    LibraryState &set_up(LibraryConfig config);
    LibraryState &set_up() { return set_up(config()); }

    // Calls "plugin:kestrel-library|{command}" with JSON arguments.
    Response call(const std::string &command,
                  const nlohmann::json &args = nlohmann::json::object());
    // Calls with a raw body.
    Response call_raw(const std::string &command, const std::string &body);

    // Registers the kind "test.sound" (keep-both, case-insensitive names, app items may go to
    // the library).
    void register_test_kind();
    // Stages `content` and imports it as a one-member asset "sound.wav" of "test.sound" named
    // `name`; returns the asset manifest.
    nlohmann::ordered_json import_bytes(const std::string &name, const std::string &content);

    // Creates a file (and its folders) below the test folder.
    fs::path write(const std::string &relative, const std::string &content) const;

  private:
    TempDir temp_;

  protected:
    fs::path dir = temp_.path; // removed at the end
    fs::path root = dir / "library";
    voltane::commands::CommandTable table;
    voltane::commands::AppState state;

  private:
    voltane::commands::WorkerPool pool_{2};
    voltane::commands::Dispatcher dispatcher_{table, state, pool_};
};

// The JSON answer; fails the test when the answer is something else.
nlohmann::ordered_json json_of(const Response &response);
// The library error object {"code", "message"}; fails the test when the answer is not one.
nlohmann::ordered_json error_of(const Response &response);
// The plain-text error; fails the test when the answer is not one.
std::string text_error_of(const Response &response);
// A description of any answer, for failure messages.
std::string describe(const Response &response);

} // namespace kestrel::plugin::testing

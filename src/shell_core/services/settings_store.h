// The settings store: named key-value files (JSON objects) in the configuration folder. Changes
// stay in memory until `save`; `reload` drops unsaved changes and reads the file again.
#pragma once

#include "commands/result.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace voltane::shell {

class SettingsStore {
  public:
    explicit SettingsStore(std::filesystem::path folder);

    // Runs `change` on the values of store `name` (loaded from its file on first use) under the
    // store's lock and returns what it returns. Fails when `name` is not a plain file name or the
    // file exists but does not hold a JSON object.
    template <class F>
    auto with_values(const std::string &name, F &&change)
        -> Result<decltype(change(std::declval<nlohmann::ordered_json &>()))> {
        std::lock_guard lock(mutex_);
        auto values = loaded(name);
        if (!values)
            return fail(values.error());
        return change(**values);
    }

    // Reads store `name` from its file again, dropping unsaved changes.
    Status<> reload(const std::string &name);
    // Writes store `name` to its file (through a temporary file renamed into place, so a crash
    // leaves either the old or the new file).
    Status<> save(const std::string &name);

  private:
    Result<nlohmann::ordered_json *> loaded(const std::string &name);
    Result<nlohmann::ordered_json> read_file(const std::string &name) const;

    std::mutex mutex_;
    std::filesystem::path folder_;
    std::map<std::string, nlohmann::ordered_json> stores_;
};

} // namespace voltane::shell

/*
 * Keeps each named store as a JSON object in memory, read from its file on first use and written
 * back only on request. One mutex guards all stores: the public operations take it, and the
 * private helpers rely on it being held.
 */
#include "shell_core/services/settings_store.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace voltane::shell {

namespace fs = std::filesystem;

namespace {
// Refusing a leading dot also keeps store names apart from the ".tmp-" files that `save` writes in
// the same folder.
Status<> check_name(const std::string &name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
        name[0] == '.')
        return fail("invalid store name '" + name +
                    "': use a plain file name such as \"settings.json\"");
    return Unit{};
}
} // namespace

SettingsStore::SettingsStore(fs::path folder) : folder_(std::move(folder)) {}

Result<nlohmann::ordered_json> SettingsStore::read_file(const std::string &name) const {
    std::ifstream file(folder_ / name, std::ios::binary);
    if (!file)
        return nlohmann::ordered_json::object(); // a store that was never saved is empty
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // With exceptions turned off, a syntax error gives a discarded value. An existing but empty
    // file counts as one, so it is an error and not an empty store.
    auto values = nlohmann::ordered_json::parse(text, nullptr, false);
    if (values.is_discarded() || !values.is_object())
        return fail("the store file '" + (folder_ / name).string() +
                    "' does not hold a JSON object");
    return values;
}

// The caller must hold the mutex and use the pointer only while holding it. Map elements do not
// move when others are added, so loading a second store leaves the pointer valid. A failed read
// stores nothing, so the next call tries the file again.
Result<nlohmann::ordered_json *> SettingsStore::loaded(const std::string &name) {
    if (auto valid = check_name(name); !valid)
        return fail(valid.error());
    auto found = stores_.find(name);
    if (found == stores_.end()) {
        auto values = read_file(name);
        if (!values)
            return fail(values.error());
        found = stores_.emplace(name, std::move(*values)).first;
    }
    return &found->second;
}

Status<> SettingsStore::reload(const std::string &name) {
    std::lock_guard lock(mutex_);
    if (auto valid = check_name(name); !valid)
        return valid;
    // The file is read before the map is touched, so a failed reload leaves the values in memory
    // as they were. A missing file reloads as an empty object.
    auto values = read_file(name);
    if (!values)
        return fail(values.error());
    stores_[name] = std::move(*values);
    return Unit{};
}

Status<> SettingsStore::save(const std::string &name) {
    std::lock_guard lock(mutex_);
    auto values = loaded(name);
    if (!values)
        return fail(values.error());
    std::error_code error;
    fs::create_directories(folder_, error);
    const fs::path target = folder_ / name;
    // The temporary file lies in the target's own folder, because a rename cannot cross file
    // systems.
    const fs::path temporary = folder_ / (".tmp-" + name);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << (*values)->dump(2);
        // Flushing before the test brings buffered write errors to light, so a failed write
        // returns before the old file is replaced. The block closes the stream before the rename.
        file.flush();
        if (!file)
            return fail("Failed to save the store '" + target.string() + "'");
    }
    fs::rename(temporary, target, error);
    if (error)
        return fail("Failed to save the store '" + target.string() + "': " + error.message());
    return Unit{};
}

} // namespace voltane::shell

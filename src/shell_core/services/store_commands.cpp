/*
 * Maps store requests onto one shared SettingsStore, so all handlers see the same values in
 * memory. Operations on values run as callbacks under the store's lock, whereas reload and save
 * are called directly because they take that lock themselves. Changes made by set, delete, clear
 * and reset reach the file only with a later save.
 */
#include "shell_core/services/store_commands.h"

#include "shell_core/services/settings_store.h"

#include <memory>

namespace voltane::shell {

using namespace commands;
using nlohmann::ordered_json;

namespace {

// An operation on the values of the store named by `path`.
using Operation = std::function<Result<ordered_json>(ordered_json &values, const Request &request)>;

Result<std::string> key_of(const Request &request) {
    return decode_field<std::string>(request.args, "key");
}

// The handler resolves the store and the operation sees only its values. Since the operation runs
// with the store's mutex held, it must not call back into the SettingsStore, which would lock the
// same mutex twice.
void add(CommandTable &table, const std::shared_ptr<SettingsStore> &store, const char *name,
         Operation operation) {
    table.add(std::string("plugin:store|") + name, Runs::on_worker,
              [store, operation](const Request &request, AppState &) -> Response {
                  auto path = decode_field<std::string>(request.args, "path");
                  if (!path)
                      return TextError{path.error()};
                  auto result = store->with_values(
                      *path, [&](ordered_json &values) { return operation(values, request); });
                  // There are two layers of result: the outer one fails when the store's name is
                  // refused or its file cannot be loaded, the inner one when the operation itself
                  // fails, for example on a missing key. Both must be tested before the value is
                  // taken out.
                  if (!result)
                      return TextError{result.error()};
                  if (!*result)
                      return TextError{result->error()};
                  return JsonAnswer{std::move(**result)};
              });
}

// Takes a member function pointer, so operations with the signature of `reload` and `save` share
// one handler. Going through with_values here would lock the mutex a second time.
void add_file_operation(CommandTable &table, const std::shared_ptr<SettingsStore> &store,
                        const char *name,
                        Status<> (SettingsStore::*operation)(const std::string &)) {
    table.add(std::string("plugin:store|") + name, Runs::on_worker,
              [store, operation](const Request &request, AppState &) -> Response {
                  auto path = decode_field<std::string>(request.args, "path");
                  if (!path)
                      return TextError{path.error()};
                  if (auto done = ((*store).*operation)(*path); !done)
                      return TextError{done.error()};
                  return JsonAnswer{nullptr};
              });
}

} // namespace

void register_store_commands(CommandTable &table, const std::filesystem::path &config_dir) {
    // The handlers share ownership of this store, which therefore outlives this function.
    auto store = std::make_shared<SettingsStore>(config_dir);

    add(table, store, "get",
        [](ordered_json &values, const Request &request) -> Result<ordered_json> {
            auto key = key_of(request);
            if (!key)
                return fail(key.error());
            auto found = values.find(*key);
            // A missing key and a key holding null give the same answer; "has" tells them apart.
            return found == values.end() ? ordered_json(nullptr) : *found;
        });
    add(table, store, "set",
        [](ordered_json &values, const Request &request) -> Result<ordered_json> {
            auto key = key_of(request);
            if (!key)
                return fail(key.error());
            // The value is looked up without decoding, so any JSON type is accepted. An explicit
            // null is stored, and only an absent field is an error.
            auto value = request.args.find("value");
            if (value == request.args.end())
                return fail(missing_field("value"));
            // Replacing an existing key keeps its position, while a new key goes to the end, since
            // ordered_json keeps insertion order.
            values[*key] = ordered_json(*value);
            return ordered_json(nullptr);
        });
    add(table, store, "has",
        [](ordered_json &values, const Request &request) -> Result<ordered_json> {
            auto key = key_of(request);
            if (!key)
                return fail(key.error());
            return ordered_json(values.contains(*key));
        });
    add(table, store, "delete",
        [](ordered_json &values, const Request &request) -> Result<ordered_json> {
            auto key = key_of(request);
            if (!key)
                return fail(key.error());
            // erase gives the number of removed entries, 0 or 1 for a key, which becomes the
            // boolean answer.
            return ordered_json(values.erase(*key) > 0);
        });
    const Operation empty_store = [](ordered_json &values,
                                     const Request &) -> Result<ordered_json> {
        // The store stays loaded as an empty object, so the next access does not bring the old
        // values back from the file; an explicit reload before saving does.
        values = ordered_json::object();
        return ordered_json(nullptr);
    };
    add(table, store, "clear", empty_store);
    add(table, store, "reset", empty_store);
    // Keys, values and entries walk the object in the same insertion order, so their positions
    // match as long as the store is not changed between the calls.
    add(table, store, "keys", [](ordered_json &values, const Request &) -> Result<ordered_json> {
        ordered_json keys = ordered_json::array();
        for (const auto &item : values.items())
            keys.push_back(item.key());
        return keys;
    });
    add(table, store, "values", [](ordered_json &values, const Request &) -> Result<ordered_json> {
        ordered_json list = ordered_json::array();
        for (const auto &item : values.items())
            list.push_back(item.value());
        return list;
    });
    add(table, store, "entries", [](ordered_json &values, const Request &) -> Result<ordered_json> {
        ordered_json list = ordered_json::array();
        // `list` is an array, so the braces append one two-element array instead of an object
        // member: {"a": 1, "b": 2} gives [["a", 1], ["b", 2]].
        for (const auto &item : values.items())
            list.push_back({item.key(), item.value()});
        return list;
    });
    add(table, store, "length", [](ordered_json &values, const Request &) -> Result<ordered_json> {
        return ordered_json(values.size());
    });
    add_file_operation(table, store, "reload", &SettingsStore::reload);
    add_file_operation(table, store, "save", &SettingsStore::save);
}

} // namespace voltane::shell

/*
 * Parses JSON with a callback that follows the nesting of objects and throws on a repeated key.
 * The throw ends the parse at once, and both it and the library's own exceptions become failed
 * results.
 */
#include "commands/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace voltane::commands {

namespace {
struct DuplicateKey {
    std::string key;
};
} // namespace

Result<nlohmann::json> parse_json_strict(std::string_view text) {
    using nlohmann::json;
    // One set of seen keys for each object still open, innermost last. Thus {"a": {"step": 1},
    // "step": 3} passes: the two step keys land in different sets.
    std::vector<std::set<std::string>> open_objects;
    auto watch = [&](int, json::parse_event_t event, json &parsed) {
        switch (event) {
        case json::parse_event_t::object_start: open_objects.emplace_back(); break;
        case json::parse_event_t::object_end: open_objects.pop_back(); break;
        case json::parse_event_t::key: {
            auto key = parsed.get<std::string>();
            if (!open_objects.back().insert(key).second) throw DuplicateKey{key};
            break;
        }
        default: break;
        }
        // Returning true keeps the value; false would make the parser discard it.
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), watch);
    } catch (const DuplicateKey &duplicate) {
        return fail("duplicate field `" + duplicate.key + "`");
    } catch (const json::exception &error) {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string message = error.what();
        // Adding 2 skips the bracket and the space after it.
        std::size_t bracket = message.find("] ");
        return fail(bracket == std::string::npos ? message : message.substr(bracket + 2));
    }
}

} // namespace voltane::commands

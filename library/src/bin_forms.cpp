/*
 * Turns the results of recycle-bin operations, and errors, into JSON objects under fixed camelCase
 * keys. Enum values go out as their text names, and nested values go through their own to_json
 * overload. An optional that holds nothing leaves its key out, so a reader has to test for
 * presence, not for null.
 */
#include "kestrel/bin_forms.hpp"

namespace kestrel {

namespace {

template <class T> void put_opt(Json &j, const char *key, const std::optional<T> &value) {
    if (value)
        j[key] = *value;
}

// The copy into std::string makes the Json own its text, whatever to_json_name returns.
template <class E> Json name_of(E value) {
    return std::string(to_json_name(value));
}

} // namespace

Json to_json(const RestorePlan &p) {
    Json j = Json::object();
    j["outcome"] = name_of(p.outcome);
    put_opt(j, "name", p.name);
    if (p.target)
        j["target"] = to_json(*p.target);
    put_opt(j, "fromReadOnly", p.from_read_only);
    if (p.reason)
        j["reason"] = name_of(*p.reason);
    put_opt(j, "nextFreeSlot", p.next_free_slot);
    return j;
}

Json to_json(const BinDeleteReport &r) {
    Json j = Json::object();
    j["deleted"] = r.deleted;
    j["held"] = r.held;
    j["pinned"] = r.pinned;
    j["notFound"] = r.not_found;
    j["objectsRemoved"] = r.objects_removed;
    j["bytesFreed"] = r.bytes_freed;
    return j;
}

Json to_json(const PurgeReport &r) {
    Json j = Json::object();
    j["purged"] = r.purged;
    j["held"] = r.held;
    return j;
}

Json to_json(const LegacyResult &r) {
    Json j = Json::object();
    j["legacyKey"] = r.legacy_key;
    j["outcome"] = name_of(r.outcome);
    put_opt(j, "entryId", r.entry_id);
    if (r.error)
        j["error"] = to_json(*r.error);
    return j;
}

// The message already has the detail filled in; the separate detail and the OS error number stay
// out of the JSON.
Json to_json(const Error &e) {
    Json j = Json::object();
    j["code"] = std::string(e.code_name());
    j["message"] = e.message;
    return j;
}

} // namespace kestrel

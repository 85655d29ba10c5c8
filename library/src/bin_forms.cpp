#include "kestrel/bin_forms.hpp"

namespace kestrel {

namespace {

template <class T> Json list_of(const std::vector<T> &items) {
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(to_json(item));
    return out;
}

template <class T> void put_opt(Json &j, const char *key, const std::optional<T> &value) {
    if (value)
        j[key] = *value;
}

template <class E> Json name_of(E value) {
    return std::string(to_json_name(value));
}

} // namespace

Json to_json(const MemberInput &m) {
    static constexpr const char *keys[] = {"file", "move", "staged"};
    Json source = Json::object();
    source[keys[static_cast<std::size_t>(m.source.type)]] = m.source.value;
    Json j = Json::object();
    j["path"] = m.path;
    j["role"] = m.role;
    j["source"] = std::move(source);
    return j;
}

Json to_json(const CaptureRequest &r) {
    Json j = Json::object();
    j["kind"] = r.kind;
    j["name"] = r.name;
    j["deviceInstanceId"] = r.device_instance_id;
    j["restoreTarget"] = to_json(r.restore_target);
    j["members"] = list_of(r.members);
    j["metadata"] = r.metadata;
    if (r.completeness)
        j["completeness"] = name_of(*r.completeness);
    return j;
}

Json to_json(const SlotBank &b) {
    Json j = Json::object();
    j["id"] = b.id;
    j["slots"] = b.slots;
    j["readOnly"] = b.read_only;
    return j;
}

Json to_json(const RestoreContext &c) {
    Json j = Json::object();
    j["occupiedLocators"] = c.occupied_locators;
    j["occupiedSlots"] = c.occupied_slots;
    put_opt(j, "connectedDeviceInstanceId", c.connected_device_instance_id);
    j["slotBanks"] = list_of(c.slot_banks);
    j["onSlotTaken"] = name_of(c.on_slot_taken);
    return j;
}

Json to_json(const LegacyEntry &e) {
    Json j = Json::object();
    j["legacyKey"] = e.legacy_key;
    j["kind"] = e.kind;
    j["name"] = e.name;
    j["deletedAt"] = e.deleted_at;
    put_opt(j, "expiresAt", e.expires_at);
    j["pinned"] = e.pinned;
    j["members"] = list_of(e.members);
    j["metadata"] = e.metadata;
    if (e.completeness)
        j["completeness"] = name_of(*e.completeness);
    if (const auto *origin = std::get_if<AppOrigin>(&e.body)) {
        j["type"] = "app-item";
        j["origin"] = to_json(*origin);
    } else {
        const auto &capture = std::get<LegacyCapture>(e.body);
        j["type"] = "device-capture";
        j["deviceInstanceId"] = capture.device_instance_id;
        j["restoreTarget"] = to_json(capture.restore_target);
    }
    return j;
}

Json to_json(const AppItemRequest &r) {
    Json j = Json::object();
    j["kind"] = r.kind;
    j["name"] = r.name;
    j["origin"] = to_json(r.origin);
    j["members"] = list_of(r.members);
    j["metadata"] = r.metadata;
    if (r.completeness)
        j["completeness"] = name_of(*r.completeness);
    return j;
}

Json to_json(const DeviceSighting &s) {
    Json j = Json::object();
    j["familyId"] = s.family_id;
    j["modelId"] = s.model_id;
    j["name"] = s.name;
    put_opt(j, "serial", s.serial);
    return j;
}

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

Json to_json(const Error &e) {
    Json j = Json::object();
    j["code"] = std::string(e.code_name());
    j["message"] = e.message;
    return j;
}

} // namespace kestrel

/*
 * Translates recycle-bin requests, contexts and reports between JSON and structs. Reading starts
 * at a from_json specialization, which goes through read_form to convert; convert picks a branch
 * by type and, for records, calls a read_object overload whose Object helper calls convert again
 * for each field. Failures travel up as FormError, gaining a key or index at each level, and leave
 * read_form as an ordinary Error. Writing is a set of plain to_json overloads that leave out unset
 * optionals. For types handled in both directions, the key strings in read_object and to_json have
 * to stay in step.
 */
#include "kestrel/recycle_forms.hpp"

#include <type_traits>

namespace kestrel {

namespace {

/* Raised while reading; caught at the `from_json` boundary and turned into a `json` error. */
struct FormError {
    // Grows from the inside out as the exception passes each level. A number as the first slot of
    // the second bank ends as "slotBanks: [1]: slots: [0]: expected a string".
    std::string what;
};

// These traits let convert recognise containers at compile time and reach their value_type.
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// Only enums with a JSON name table qualify, so convert never reads an enum from its number.
template <class E>
concept Enumeration = std::is_enum_v<E> && requires { EnumNames<E>::json; };

/* The records this file reads itself, beside the library's own (`from_json`); declared up
** front so that `convert` finds them. */
void read_object(const Json &v, SlotBank &out);
void read_object(const Json &v, AppOrigin &out);
void read_object(const Json &v, CaptureRequest &out);
void read_object(const Json &v, RestoreContext &out);
void read_object(const Json &v, LegacyEntry &out);
void read_object(const Json &v, AppItemRequest &out);
void read_object(const Json &v, DeviceSighting &out);

// True for types with a read_object overload declared above. A record whose from_json goes through
// read_form must have one: without it convert would fall to its last branch, call from_json, and
// come back to convert without end.
template <class T>
concept ReadHere = requires(const Json &v, T &out) { read_object(v, out); };

// Declared ahead because Object and convert need each other: Object reads its fields through
// convert, and convert reads records through Object.
template <class T> T convert(const Json &v);

/* Reads the members of one JSON object by key, naming the key in every failure. */
class Object {
  public:
    explicit Object(const Json &v) : v_(v) {
        if (!v.is_object())
            throw FormError{"expected an object"};
    }

    // Only an absent key counts as missing. A null is handed to convert, so for a string field it
    // fails with "expected a string".
    template <class T> T req(const char *key) const {
        auto it = v_.find(key);
        if (it == v_.end())
            throw FormError{std::string("missing field `") + key + "`"};
        return named<T>(key, *it);
    }

    /* An absent key (or null) gives `fallback`. */
    template <class T> T opt(const char *key, T fallback = T{}) const {
        // Leniency ends at absent or null: a value of the wrong type still fails and isn't
        // replaced by the fallback.
        auto it = v_.find(key);
        if (it == v_.end() || it->is_null())
            return fallback;
        return named<T>(key, *it);
    }

  private:
    // Puts the key in front of whatever went wrong below it. The missing-field error in req is
    // thrown outside this function, since it already names its key.
    template <class T> static T named(const char *key, const Json &v) {
        try {
            return convert<T>(v);
        } catch (const FormError &e) {
            throw FormError{std::string(key) + ": " + e.what};
        }
    }

    // Held by reference, so the JSON value must outlive the Object. The read_object functions use
    // it only within their own call.
    const Json &v_;
};

// Picks the reader for T at compile time, in the order written; a type matching no earlier branch
// must have a from_json of its own. Nothing is coerced: "1" isn't a number and 1 isn't true.
template <class T> T convert(const Json &v) {
    if constexpr (std::is_same_v<T, Json>) {
        return v;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string())
            throw FormError{"expected a string"};
        return v.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean())
            throw FormError{"expected true or false"};
        return v.get<bool>();
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        // Negative and fractional numbers are refused here, before get could convert them to some
        // other value.
        if (!v.is_number_unsigned())
            throw FormError{"expected an unsigned integer"};
        return v.get<std::uint64_t>();
    } else if constexpr (Enumeration<T>) {
        const std::string text = convert<std::string>(v);
        if (auto value = from_json_name<T>(text))
            return *value;
        throw FormError{"unknown variant " + in_quotes(text)};
    } else if constexpr (IsOptional<T>::value) {
        // Null means empty, the same result opt gives for an absent key, so both spellings read
        // alike.
        if (v.is_null())
            return T{};
        return T{convert<typename T::value_type>(v)};
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array())
            throw FormError{"expected an array"};
        T out;
        for (std::size_t i = 0; i < v.size(); ++i) {
            try {
                out.push_back(convert<typename T::value_type>(v[i]));
            } catch (const FormError &e) {
                throw FormError{"[" + std::to_string(i) + "]: " + e.what};
            }
        }
        return out;
    } else if constexpr (ReadHere<T>) {
        // Value-initialised, so a field that read_object leaves alone has its default and not an
        // indeterminate value.
        T out{};
        read_object(v, out);
        return out;
    } else {
        /* A record the library reads already (member inputs, restore targets). */
        Result<T> parsed = from_json<T>(v);
        // Only the detail text is carried on, so that outer keys can be put in front of it. The
        // original error code is dropped, and read_form reports the whole as a json error.
        if (!parsed)
            throw FormError{parsed.error().detail};
        return std::move(*parsed);
    }
}

void read_object(const Json &v, SlotBank &out) {
    Object o(v);
    out.id = o.req<std::string>("id");
    out.slots = o.req<std::vector<std::string>>("slots");
    out.read_only = o.opt<bool>("readOnly");
}

void read_object(const Json &v, AppOrigin &out) {
    Object o(v);
    out.app_store = o.req<std::string>("appStore");
    out.record_id = o.req<std::string>("recordId");
}

/* `convert` at the `from_json` boundary: a failure becomes a `json` error naming the key. */
template <class T> Result<T> read_form(const Json &value) {
    try {
        // Only FormError is turned into a result; other exceptions, such as std::bad_alloc, pass
        // through to the caller.
        return convert<T>(value);
    } catch (const FormError &e) {
        return Error::make(ErrorCode::Json, e.what);
    }
}

template <class T> Json list_of(const std::vector<T> &items) {
    // Starting from an explicit array makes an empty vector come out as [] and not null.
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(to_json(item));
    return out;
}

// An unset value leaves the key out altogether, which opt reads back as empty. This suits values
// Json can take directly; optional enums and records need name_of or to_json, so they have their
// own checks below.
template <class T> void put_opt(Json &j, const char *key, const std::optional<T> &value) {
    if (value)
        j[key] = *value;
}

template <Enumeration E> Json name_of(E value) { return std::string(to_json_name(value)); }

void read_object(const Json &v, CaptureRequest &out) {
    Object o(v);
    out.kind = o.req<std::string>("kind");
    out.name = o.req<std::string>("name");
    out.device_instance_id = o.req<std::string>("deviceInstanceId");
    out.restore_target = o.req<RestoreTarget>("restoreTarget");
    out.members = o.req<std::vector<MemberInput>>("members");
    // Without the key, metadata is a null Json. The writer always emits the key, so null goes out
    // and reads back as null.
    out.metadata = o.opt<Json>("metadata");
    out.completeness = o.opt<std::optional<Completeness>>("completeness");
}

void read_object(const Json &v, RestoreContext &out) {
    Object o(v);
    // Every key but onSlotTaken may be left out: absent lists read as empty, but the caller has to
    // say what happens when a slot is taken.
    out.occupied_locators = o.opt<std::vector<std::string>>("occupiedLocators");
    out.occupied_slots = o.opt<std::vector<std::string>>("occupiedSlots");
    out.connected_device_instance_id =
        o.opt<std::optional<std::string>>("connectedDeviceInstanceId");
    out.slot_banks = o.opt<std::vector<SlotBank>>("slotBanks");
    out.on_slot_taken = o.req<OnSlotTaken>("onSlotTaken");
}

void read_object(const Json &v, LegacyEntry &out) {
    Object o(v);
    out.legacy_key = o.req<std::string>("legacyKey");
    out.kind = o.req<std::string>("kind");
    out.name = o.req<std::string>("name");
    out.deleted_at = o.req<std::uint64_t>("deletedAt");
    out.expires_at = o.opt<std::optional<std::uint64_t>>("expiresAt");
    out.pinned = o.opt<bool>("pinned");
    out.members = o.req<std::vector<MemberInput>>("members");
    out.metadata = o.opt<Json>("metadata");
    out.completeness = o.opt<std::optional<Completeness>>("completeness");
    // The type string decides which further keys are required. With "app-item" only origin is
    // read, and a deviceInstanceId beside it is ignored; with "device-capture" it is the other way
    // round.
    const std::string type = o.req<std::string>("type");
    if (type == "app-item")
        out.body = o.req<AppOrigin>("origin");
    else if (type == "device-capture")
        out.body = LegacyCapture{o.req<std::string>("deviceInstanceId"),
                                 o.req<RestoreTarget>("restoreTarget")};
    else
        throw FormError{"type: unknown variant " + in_quotes(type)};
}

void read_object(const Json &v, AppItemRequest &out) {
    Object o(v);
    out.kind = o.req<std::string>("kind");
    out.name = o.req<std::string>("name");
    out.origin = o.req<AppOrigin>("origin");
    out.members = o.req<std::vector<MemberInput>>("members");
    out.metadata = o.opt<Json>("metadata");
    out.completeness = o.opt<std::optional<Completeness>>("completeness");
}

void read_object(const Json &v, DeviceSighting &out) {
    Object o(v);
    out.family_id = o.req<std::string>("familyId");
    out.model_id = o.req<std::string>("modelId");
    out.name = o.req<std::string>("name");
    out.serial = o.opt<std::optional<std::string>>("serial");
}

} // namespace

// Each specialization goes through read_form, so callers get a Result and never see FormError. A
// new form needs its read_object declared near the top as well as a line here.
template <> Result<AppOrigin> from_json<AppOrigin>(const Json &v) { return read_form<AppOrigin>(v); }
template <> Result<SlotBank> from_json<SlotBank>(const Json &v) { return read_form<SlotBank>(v); }
template <> Result<CaptureRequest> from_json<CaptureRequest>(const Json &v) {
    return read_form<CaptureRequest>(v);
}
template <> Result<RestoreContext> from_json<RestoreContext>(const Json &v) {
    return read_form<RestoreContext>(v);
}
template <> Result<LegacyEntry> from_json<LegacyEntry>(const Json &v) {
    return read_form<LegacyEntry>(v);
}
template <> Result<AppItemRequest> from_json<AppItemRequest>(const Json &v) {
    return read_form<AppItemRequest>(v);
}
template <> Result<DeviceSighting> from_json<DeviceSighting>(const Json &v) {
    return read_form<DeviceSighting>(v);
}

Json to_json(const MemberInput &m) {
    // Indexed by the numeric value of the source type, so the order must match the enum: Move has
    // to be 1 to come out as "move". A new enumerator needs its key here, or the lookup runs past
    // the array.
    static constexpr const char *keys[] = {"file", "move", "staged"};
    Json source = Json::object();
    // The source is an object with a single key, and that key itself says which type it is.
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
    // Both lists are written even when empty, although the reader would accept their absence.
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
    // Writes the same tag and keys that read_object expects for each body. The else branch takes
    // the body to be a LegacyCapture, and std::get throws for anything else, so a further
    // alternative needs its own branch here and in the reader.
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

// Written only, with no reader here. The outcome is always present; the other keys appear just
// when set, so a consumer must test for them.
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

// All four lists are always written. bin_delete fills only deleted; held, pinned and notFound get
// their ids from recycle_empty.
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
    // The error becomes a nested object, present only when this item has one.
    if (r.error)
        j["error"] = to_json(*r.error);
    return j;
}

// Only the code name and message go out; the os_error and detail fields are left behind.
Json to_json(const Error &e) {
    Json j = Json::object();
    j["code"] = std::string(e.code_name());
    j["message"] = e.message;
    return j;
}

} // namespace kestrel

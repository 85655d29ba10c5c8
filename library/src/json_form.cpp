/*
 * Translates the library's records between JSON and C++ structs, and JSON values to and from text.
 * On the way in, parse_json_strict makes a value from text and from_json picks the `read` overload
 * for the record, which fetches its keys through Fields and calls further overloads for nested
 * values. On the way out, to_json builds the value and dump_record prints it. Readers report
 * trouble by throwing FormError, which from_json turns into a Result. Keys and type tags are
 * spelled out in both directions, so a change to one side needs the same change on the other.
 */
#include "kestrel/json_form.hpp"

#include <set>

namespace kestrel {

namespace {

/* Raised while reading a record; caught at `from_json` and turned into a `json` error. */
struct FormError {
    // Grows on the way out: each enclosing field or array element puts its name or index in front.
    std::string what;
};

/* Declared up front so the container readers below find the record readers. */
void read(const Json &v, Member &m);
void read(const Json &v, Provenance &p);
void read(const Json &v, AssetManifest &a);
void read(const Json &v, RestoreTarget &t);
void read(const Json &v, DeviceCapture &c);
void read(const Json &v, AppOrigin &o);
void read(const Json &v, AppItem &i);
void read(const Json &v, MoveRecord &m);
void read(const Json &v, OpTransition &t);
// A record type newly used inside a vector, an optional or a field needs a declaration up here
// too. Argument-dependent lookup does not search the unnamed namespace for kestrel types, so the
// templates below find only overloads declared before them.
template <class T> void read(const Json &v, std::vector<T> &out);

// Limits the enum reader and writer to enums that have a JSON name table; one without it fails to
// compile rather than being read as a number.
template <class E>
concept Enumeration = std::is_enum_v<E> && requires { EnumNames<E>::json; };

// Like the other scalar readers, this converts nothing: the number 5 is not accepted where a
// string is expected, nor "5" where a number is.
void read(const Json &v, std::string &out) {
    if (!v.is_string())
        throw FormError{"expected a string"};
    out = v.get<std::string>();
}

void read(const Json &v, bool &out) {
    if (!v.is_boolean())
        throw FormError{"expected true or false"};
    out = v.get<bool>();
}

void read(const Json &v, std::uint64_t &out) {
    // The parser stores a non-negative integer literal as unsigned, so 5 passes while -1 and 5.0
    // fail. A Json value built in C++ from a signed int is refused even when it is positive.
    if (!v.is_number_unsigned())
        throw FormError{"expected an unsigned integer"};
    out = v.get<std::uint64_t>();
}

// Reads at full width first, so that 4294967296 is refused instead of being cut down to 0.
void read(const Json &v, std::uint32_t &out) {
    std::uint64_t wide = 0;
    read(v, wide);
    if (wide > UINT32_MAX)
        throw FormError{"number too large"};
    out = static_cast<std::uint32_t>(wide);
}

// Takes any value as it is, null included; free-form fields get no check of their shape.
void read(const Json &v, Json &out) { out = v; }

template <Enumeration E> void read(const Json &v, E &out) {
    std::string text;
    read(v, text);
    auto value = from_json_name<E>(text);
    if (!value)
        throw FormError{"unknown variant " + in_quotes(text)};
    out = *value;
}

// Null and a missing key both end as an empty optional: null here, the missing key in Fields::opt.
// The value is read into a local first, so `out` is untouched if reading fails.
template <class T> void read(const Json &v, std::optional<T> &out) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    T value{};
    read(v, value);
    out = std::move(value);
}

template <class T> void read(const Json &v, std::vector<T> &out) {
    if (!v.is_array())
        throw FormError{"expected an array"};
    out.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        T item{};
        try {
            read(v[i], item);
        } catch (const FormError &e) {
            // Adds the position, so an error deep in a list can be traced to its element.
            throw FormError{"[" + std::to_string(i) + "]: " + e.what};
        }
        out.push_back(std::move(item));
    }
}

/* Field access on one JSON object; every failure names the key it concerns. */
class Fields {
  public:
    // Keys that no reader asks for are not reported, so a record with extra fields is still
    // accepted.
    explicit Fields(const Json &v) : obj_(v) {
        if (!v.is_object())
            throw FormError{"expected an object"};
    }

    bool has(const char *key) const { return obj_.contains(key); }

    template <class T> void req(const char *key, T &out) const {
        auto it = obj_.find(key);
        if (it == obj_.end())
            throw FormError{std::string("missing field `") + key + "`"};
        read_named(key, *it, out);
    }

    /* Reads the key when present; otherwise `out` keeps its default (or stays absent). */
    template <class T> void opt(const char *key, T &out) const {
        // Only a missing key is forgiven. A key that is present must have the right type:
        // `"pinned": null` fails, because the bool reader does not take null.
        auto it = obj_.find(key);
        if (it != obj_.end())
            read_named(key, *it, out);
    }

  private:
    // Prefixes the key to any error from below. With the index from the vector reader, a bad size
    // in the third member reads "members: [2]: bytes: expected an unsigned integer".
    template <class T> static void read_named(const char *key, const Json &v, T &out) {
        try {
            read(v, out);
        } catch (const FormError &e) {
            throw FormError{std::string(key) + ": " + e.what};
        }
    }

    // A reference, not a copy: the JSON value must outlive the Fields object. The readers keep
    // theirs as a local for one call.
    const Json &obj_;
};

void read(const Json &v, Member &m) {
    Fields f(v);
    f.req("path", m.path);
    f.req("hash", m.hash);
    f.req("bytes", m.bytes);
    f.req("role", m.role);
}

void read(const Json &v, Provenance &p) {
    Fields f(v);
    f.req("method", p.method);
    f.req("at", p.at);
    f.req("appId", p.app_id);
    f.req("appVersion", p.app_version);
    f.opt("deviceInstanceId", p.device_instance_id);
    f.opt("sourceLocator", p.source_locator);
}

void read(const Json &v, AssetManifest &a) {
    Fields f(v);
    f.req("schemaVersion", a.schema_version);
    f.req("id", a.id);
    f.req("kind", a.kind);
    f.req("name", a.name);
    f.req("members", a.members);
    f.opt("metadata", a.metadata);
    f.opt("tags", a.tags);
    f.opt("completeness", a.completeness);
    f.req("provenance", a.provenance);
    f.req("createdAt", a.created_at);
    f.req("updatedAt", a.updated_at);
}

// Both parts may be missing and the record still reads; journal_attach_recovery is where a capture
// with neither is turned down.
void read(const Json &v, RestoreTarget &t) {
    Fields f(v);
    f.opt("locator", t.locator);
    f.opt("slot", t.slot);
}

void read(const Json &v, DeviceCapture &c) {
    Fields f(v);
    f.req("deviceInstanceId", c.device_instance_id);
    f.req("restoreTarget", c.restore_target);
    f.req("members", c.members);
    f.opt("metadata", c.metadata);
    f.opt("completeness", c.completeness);
}

void read(const Json &v, AppOrigin &o) {
    Fields f(v);
    f.req("appStore", o.app_store);
    f.req("recordId", o.record_id);
}

void read(const Json &v, AppItem &i) {
    Fields f(v);
    f.req("origin", i.origin);
    f.req("members", i.members);
    f.opt("metadata", i.metadata);
    f.opt("completeness", i.completeness);
}

void read(const Json &v, RecycleEntry &e) {
    Fields f(v);
    f.req("schemaVersion", e.schema_version);
    f.req("id", e.id);
    f.req("kind", e.kind);
    f.req("name", e.name);
    f.req("deletedAt", e.deleted_at);
    f.req("expiresAt", e.expires_at);
    f.opt("importExpiresAt", e.import_expires_at);
    f.opt("pinned", e.pinned);
    f.opt("useGeneration", e.use_generation);
    f.opt("legacyKey", e.legacy_key);
    // The type tag decides which key holds the body and which alternative of the variant is
    // filled. Body keys that belong to another type are ignored.
    std::string type;
    f.req("type", type);
    if (type == "library") {
        AssetManifest asset;
        f.req("asset", asset);
        e.body = std::move(asset);
    } else if (type == "device-capture") {
        DeviceCapture capture;
        f.req("capture", capture);
        e.body = std::move(capture);
    } else if (type == "app-item") {
        AppItem item;
        f.req("item", item);
        e.body = std::move(item);
    } else {
        // This error arises outside read_named, so the "type: " prefix is written by hand to match
        // the other messages.
        throw FormError{"type: unknown variant " + in_quotes(type)};
    }
}

void read(const Json &v, MoveRecord &m) {
    Fields f(v);
    f.req("index", m.index);
    f.req("from", m.from);
    f.req("hash", m.hash);
    f.req("bytes", m.bytes);
}

void read(const Json &v, OpTransition &t) {
    Fields f(v);
    f.req("state", t.state);
    f.req("at", t.at);
}

void read(const Json &v, Op &o) {
    Fields f(v);
    f.req("schemaVersion", o.schema_version);
    f.req("id", o.id);
    f.req("kind", o.kind);
    f.req("state", o.state);
    f.req("destructive", o.destructive);
    f.opt("assetId", o.asset_id);
    f.opt("entryId", o.entry_id);
    f.opt("entryGeneration", o.entry_generation);
    f.opt("recoveryEntryId", o.recovery_entry_id);
    f.opt("deviceInstanceId", o.device_instance_id);
    f.opt("target", o.target);
    f.opt("objects", o.objects);
    // Has to be optional, since the writer leaves `moves` out when there are none.
    f.opt("moves", o.moves);
    f.opt("detail", o.detail);
    f.opt("error", o.error);
    f.req("history", o.history);
    f.req("createdAt", o.created_at);
    f.req("updatedAt", o.updated_at);
}

void read(const Json &v, DeviceInstance &d) {
    Fields f(v);
    f.req("schemaVersion", d.schema_version);
    f.req("id", d.id);
    f.req("familyId", d.family_id);
    f.req("modelId", d.model_id);
    f.req("name", d.name);
    f.opt("serial", d.serial);
    f.req("identity", d.identity);
    f.req("createdAt", d.created_at);
    f.req("lastSeenAt", d.last_seen_at);
}

void read(const Json &v, LegacyMarker &m) {
    Fields f(v);
    f.req("schemaVersion", m.schema_version);
    f.req("id", m.id);
    f.req("legacyKey", m.legacy_key);
    f.req("entryId", m.entry_id);
    f.req("importedAt", m.imported_at);
}

/* `library.json` is also accepted as the three values in an array, in field order. */
void read(const Json &v, LibraryInfo &info) {
    // In this form the position alone tells the values apart, and an error does not say which
    // element was wrong. The writer uses only the object form.
    if (v.is_array()) {
        if (v.size() != 3)
            throw FormError{"expected an array of 3 elements"};
        read(v[0], info.schema_version);
        read(v[1], info.library_id);
        read(v[2], info.created_at);
        return;
    }
    Fields f(v);
    f.req("schemaVersion", info.schema_version);
    f.req("libraryId", info.library_id);
    f.req("createdAt", info.created_at);
}

template <Enumeration E> Json name_of(E value) { return std::string(to_json_name(value)); }

template <class T> Json list_of(const std::vector<T> &items) {
    // Starts as an array, not as a default Json, which would be null: an empty list must come out
    // as [] or the vector reader would refuse it.
    Json out = Json::array();
    for (const auto &item : items)
        out.push_back(to_json(item));
    return out;
}

Json strings_of(const std::vector<std::string> &items) {
    Json out = Json::array();
    for (const auto &item : items)
        out.push_back(item);
    return out;
}

// An absent value leaves the key out instead of writing null. It suits values that Json can take
// directly; nested records must go through their own to_json first.
template <class T> void put_opt(Json &j, const char *key, const std::optional<T> &value) {
    if (value)
        j[key] = *value;
}

} // namespace

Result<Json> parse_json_strict(std::string_view text) {
    // The parser by itself lets a repeated key overwrite the earlier one in silence, so the keys
    // are watched as they arrive. There is one set for each object still open, the innermost last.
    // That way {"a":{"a":1}} passes, while {"a":1,"a":2} is reported as a duplicate of "a".
    std::vector<std::set<std::string>> open_objects;
    std::optional<std::string> duplicate;
    auto watch_keys = [&](int, Json::parse_event_t event, Json &parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            open_objects.emplace_back();
            break;
        case Json::parse_event_t::key:
            // insert reports false for a key already in the set. Only the first duplicate is
            // remembered, for the message.
            if (!open_objects.back().insert(parsed.get<std::string>()).second && !duplicate)
                duplicate = parsed.get<std::string>();
            break;
        case Json::parse_event_t::object_end:
            open_objects.pop_back();
            break;
        default:
            break;
        }
        // True tells the parser to keep the value; false would drop it from the result.
        return true;
    };
    try {
        Json value = Json::parse(text.begin(), text.end(), watch_keys);
        // Looked at only after the whole text has parsed, so a syntax error takes precedence over
        // a duplicate key.
        if (duplicate)
            return Error::make(ErrorCode::Json, "duplicate field " + in_quotes(*duplicate));
        return value;
    } catch (const Json::exception &e) {
        return Error::make(ErrorCode::Json, e.what());
    }
}

// Printing can fail: dump throws on a string that is not valid UTF-8, and this becomes an error
// instead of an exception. Text passed through lossy_utf8 does not trigger it.
Result<std::string> dump_record(const Json &value) {
    try {
        return value.dump(2);
    } catch (const Json::exception &e) {
        return Error::make(ErrorCode::Json, e.what());
    }
}

template <class T> Result<T> from_json(const Json &value) {
    try {
        // Value-initialised, so a field read with opt keeps the default its struct gives it when
        // the key is missing.
        T out{};
        read(value, out);
        return out;
    } catch (const FormError &e) {
        // Two kinds of failure end here: FormError from the readers above, and the JSON library's
        // own exceptions from access to a value.
        return Error::make(ErrorCode::Json, e.what);
    } catch (const Json::exception &e) {
        return Error::make(ErrorCode::Json, e.what());
    }
}

// The template body is visible only in this source, so each record type that callers read needs
// its instance here; without it they fail to link.
template Result<AssetManifest> from_json<AssetManifest>(const Json &);
template Result<RecycleEntry> from_json<RecycleEntry>(const Json &);
template Result<Op> from_json<Op>(const Json &);
template Result<DeviceInstance> from_json<DeviceInstance>(const Json &);
template Result<LegacyMarker> from_json<LegacyMarker>(const Json &);
template Result<LibraryInfo> from_json<LibraryInfo>(const Json &);

Json to_json(const Member &m) {
    Json j = Json::object();
    j["path"] = m.path;
    j["hash"] = m.hash;
    j["bytes"] = m.bytes;
    j["role"] = m.role;
    return j;
}

Json to_json(const Provenance &p) {
    Json j = Json::object();
    j["method"] = name_of(p.method);
    j["at"] = p.at;
    j["appId"] = p.app_id;
    j["appVersion"] = p.app_version;
    put_opt(j, "deviceInstanceId", p.device_instance_id);
    put_opt(j, "sourceLocator", p.source_locator);
    return j;
}

Json to_json(const AssetManifest &a) {
    Json j = Json::object();
    j["schemaVersion"] = a.schema_version;
    j["id"] = a.id;
    j["kind"] = a.kind;
    j["name"] = a.name;
    j["members"] = list_of(a.members);
    // Written whatever it holds, even null, which the Json reader takes back unchanged.
    j["metadata"] = a.metadata;
    j["tags"] = strings_of(a.tags);
    j["completeness"] = name_of(a.completeness);
    j["provenance"] = to_json(a.provenance);
    j["createdAt"] = a.created_at;
    j["updatedAt"] = a.updated_at;
    return j;
}

Json to_json(const RestoreTarget &t) {
    Json j = Json::object();
    put_opt(j, "locator", t.locator);
    put_opt(j, "slot", t.slot);
    return j;
}

Json to_json(const DeviceCapture &c) {
    Json j = Json::object();
    j["deviceInstanceId"] = c.device_instance_id;
    j["restoreTarget"] = to_json(c.restore_target);
    j["members"] = list_of(c.members);
    j["metadata"] = c.metadata;
    j["completeness"] = name_of(c.completeness);
    return j;
}

Json to_json(const AppOrigin &o) {
    Json j = Json::object();
    j["appStore"] = o.app_store;
    j["recordId"] = o.record_id;
    return j;
}

Json to_json(const AppItem &i) {
    Json j = Json::object();
    j["origin"] = to_json(i.origin);
    j["members"] = list_of(i.members);
    j["metadata"] = i.metadata;
    j["completeness"] = name_of(i.completeness);
    return j;
}

Json to_json(const RecycleEntry &e) {
    Json j = Json::object();
    j["schemaVersion"] = e.schema_version;
    j["id"] = e.id;
    j["kind"] = e.kind;
    j["name"] = e.name;
    j["deletedAt"] = e.deleted_at;
    j["expiresAt"] = e.expires_at;
    put_opt(j, "importExpiresAt", e.import_expires_at);
    j["pinned"] = e.pinned;
    j["useGeneration"] = e.use_generation;
    put_opt(j, "legacyKey", e.legacy_key);
    // The tag and the body key are chosen together and must match the pairs in the reader. A
    // further body type needs a branch in both places: here it would otherwise reach std::get,
    // which throws for the wrong alternative.
    if (const auto *asset = std::get_if<AssetManifest>(&e.body)) {
        j["type"] = "library";
        j["asset"] = to_json(*asset);
    } else if (const auto *capture = std::get_if<DeviceCapture>(&e.body)) {
        j["type"] = "device-capture";
        j["capture"] = to_json(*capture);
    } else {
        j["type"] = "app-item";
        j["item"] = to_json(std::get<AppItem>(e.body));
    }
    return j;
}

Json to_json(const MoveRecord &m) {
    Json j = Json::object();
    j["index"] = m.index;
    j["from"] = m.from;
    j["hash"] = m.hash;
    j["bytes"] = m.bytes;
    return j;
}

Json to_json(const OpTransition &t) {
    Json j = Json::object();
    j["state"] = name_of(t.state);
    j["at"] = t.at;
    return j;
}

Json to_json(const Op &o) {
    Json j = Json::object();
    j["schemaVersion"] = o.schema_version;
    j["id"] = o.id;
    j["kind"] = name_of(o.kind);
    j["state"] = name_of(o.state);
    j["destructive"] = o.destructive;
    put_opt(j, "assetId", o.asset_id);
    put_opt(j, "entryId", o.entry_id);
    put_opt(j, "entryGeneration", o.entry_generation);
    put_opt(j, "recoveryEntryId", o.recovery_entry_id);
    put_opt(j, "deviceInstanceId", o.device_instance_id);
    // Done by hand because put_opt assigns the value directly, and a RestoreTarget has to be
    // converted first.
    if (o.target)
        j["target"] = to_json(*o.target);
    j["objects"] = strings_of(o.objects);
    // Unlike `objects`, which is written even when empty, `moves` appears only if there are some.
    if (!o.moves.empty())
        j["moves"] = list_of(o.moves);
    j["detail"] = o.detail;
    put_opt(j, "error", o.error);
    j["history"] = list_of(o.history);
    j["createdAt"] = o.created_at;
    j["updatedAt"] = o.updated_at;
    return j;
}

Json to_json(const DeviceInstance &d) {
    Json j = Json::object();
    j["schemaVersion"] = d.schema_version;
    j["id"] = d.id;
    j["familyId"] = d.family_id;
    j["modelId"] = d.model_id;
    j["name"] = d.name;
    put_opt(j, "serial", d.serial);
    j["identity"] = name_of(d.identity);
    j["createdAt"] = d.created_at;
    j["lastSeenAt"] = d.last_seen_at;
    return j;
}

Json to_json(const LegacyMarker &m) {
    Json j = Json::object();
    j["schemaVersion"] = m.schema_version;
    j["id"] = m.id;
    j["legacyKey"] = m.legacy_key;
    j["entryId"] = m.entry_id;
    j["importedAt"] = m.imported_at;
    return j;
}

Json to_json(const LibraryInfo &info) {
    Json j = Json::object();
    j["schemaVersion"] = info.schema_version;
    j["libraryId"] = info.library_id;
    j["createdAt"] = info.created_at;
    return j;
}

// Goes one way only: from_json has no instance for the reports. States and kinds are written by
// name, as in the op records.
Json to_json(const OpenReport &r) {
    Json recovered = Json::array();
    for (const auto &op : r.recovered) {
        Json one = Json::object();
        one["id"] = op.id;
        one["kind"] = name_of(op.kind);
        one["from"] = name_of(op.from);
        one["to"] = name_of(op.to);
        recovered.push_back(std::move(one));
    }
    Json j = Json::object();
    j["libraryId"] = r.library_id;
    j["recovered"] = std::move(recovered);
    j["recoveryRequired"] = strings_of(r.recovery_required);
    j["corrupt"] = strings_of(r.corrupt);
    j["pruned"] = r.pruned;
    return j;
}

Json to_json(const GcReport &r) {
    Json j = Json::object();
    j["objectsRemoved"] = r.objects_removed;
    j["bytesFreed"] = r.bytes_freed;
    j["stagingRemoved"] = r.staging_removed;
    // The key is present only when a reason was set, so its absence is what tells a reader that
    // nothing was skipped.
    put_opt(j, "skipped", r.skipped);
    return j;
}

// Gives the member list whichever body the entry has; every alternative must therefore have a
// `members` field of this type. The reference points into `entry`, so it must not be kept longer
// than the entry or taken from a temporary.
const std::vector<Member> &entry_members(const RecycleEntry &entry) {
    // The spelled-out return type matters: a deduced one would copy the vector, and the function
    // would return a reference to that dead copy.
    return std::visit([](const auto &body) -> const std::vector<Member> & { return body.members; },
                      entry.body);
}

} // namespace kestrel

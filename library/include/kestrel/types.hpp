/*
** The library's records and enumerations, as they are held in memory.
**
** Every stored record carries `schema_version` (1 today) and a canonical UUID `id` that names
** its file. `std::optional` marks the fields that may be absent: an absent field stays absent
** when the record is written back. Fields with a default (tags, pinned, objects, …) are always
** present in memory and always written. The JSON forms live in json_form.hpp.
*/
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrel {

using Json = nlohmann::ordered_json;
using Millis = std::uint64_t;

inline constexpr std::uint32_t current_schema = 1;
inline constexpr Millis thirty_days_ms = 2'592'000'000ULL;

/* a + b, or the largest u64 when the sum would overflow. */
constexpr Millis saturating_add(Millis a, Millis b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

enum class ProvenanceMethod : std::uint8_t { Imported, Pulled, Created, Restored };
enum class Completeness : std::uint8_t { Complete, Partial, Unknown };
enum class DeviceIdentity : std::uint8_t { Verified, UserBound, Unresolved };
enum class OpKind : std::uint8_t {
    Import,
    Capture,
    DeleteToBin,
    RestoreFromBin,
    BinDelete,
    BinAppItem,
    LegacyImport,
    AppRestore,
    DevicePull,
    DeviceSend,
    DeviceDelete,
    DeviceRename,
    DeviceRestore,
};
enum class OpState : std::uint8_t {
    Planned,
    RecoveryVerified,
    Writing,
    Verifying,
    Committed,
    Interrupted,
    RecoveryRequired,
};
enum class RefusalReason : std::uint8_t {
    SlotOccupied,
    NameTaken,
    NoTarget,
    UnknownKind,
    DeviceNotConnected,
    NoFreeSlot,
};
enum class OnNameClash : std::uint8_t { KindRule, Refuse };
enum class OnSlotTaken : std::uint8_t { Refuse, NextFreeSlot, Replace };
enum class Relocation : std::uint8_t { KeepBoth, None, InPlaceShorter };
enum class AssetSort : std::uint8_t { Name, Created, Updated };

/*
** Spellings of each enumeration: `json` in declaration order, and `ident` (the identifier
** name used inside human-readable messages) for the three enumerations that appear there.
*/
template <class E> struct EnumNames;
template <> struct EnumNames<ProvenanceMethod> {
    static constexpr std::array<std::string_view, 4> json{"imported", "pulled", "created",
                                                          "restored"};
};
template <> struct EnumNames<Completeness> {
    static constexpr std::array<std::string_view, 3> json{"complete", "partial", "unknown"};
};
template <> struct EnumNames<DeviceIdentity> {
    static constexpr std::array<std::string_view, 3> json{"verified", "user-bound", "unresolved"};
};
template <> struct EnumNames<OpKind> {
    static constexpr std::array<std::string_view, 13> json{
        "import",      "capture",       "delete-to-bin", "restore-from-bin", "bin-delete",
        "bin-app-item", "legacy-import", "app-restore",   "device-pull",      "device-send",
        "device-delete", "device-rename", "device-restore"};
    static constexpr std::array<std::string_view, 13> ident{
        "Import",     "Capture",      "DeleteToBin", "RestoreFromBin", "BinDelete",
        "BinAppItem", "LegacyImport", "AppRestore",  "DevicePull",     "DeviceSend",
        "DeviceDelete", "DeviceRename", "DeviceRestore"};
};
template <> struct EnumNames<OpState> {
    static constexpr std::array<std::string_view, 7> json{
        "planned",   "recovery-verified", "writing",          "verifying",
        "committed", "interrupted",       "recovery-required"};
    static constexpr std::array<std::string_view, 7> ident{
        "Planned",   "RecoveryVerified", "Writing",         "Verifying",
        "Committed", "Interrupted",      "RecoveryRequired"};
};
template <> struct EnumNames<RefusalReason> {
    static constexpr std::array<std::string_view, 6> json{
        "slot-occupied", "name-taken", "no-target", "unknown-kind", "device-not-connected",
        "no-free-slot"};
    static constexpr std::array<std::string_view, 6> ident{
        "SlotOccupied", "NameTaken", "NoTarget", "UnknownKind", "DeviceNotConnected",
        "NoFreeSlot"};
};
template <> struct EnumNames<OnNameClash> {
    static constexpr std::array<std::string_view, 2> json{"kind-rule", "refuse"};
};
template <> struct EnumNames<OnSlotTaken> {
    static constexpr std::array<std::string_view, 3> json{"refuse", "next-free-slot", "replace"};
};
template <> struct EnumNames<Relocation> {
    static constexpr std::array<std::string_view, 3> json{"keep-both", "none", "in-place-shorter"};
};
template <> struct EnumNames<AssetSort> {
    static constexpr std::array<std::string_view, 3> json{"name", "created", "updated"};
};

/* The JSON spelling of `value`, e.g. "recovery-required". */
template <class E> constexpr std::string_view to_json_name(E value) {
    return EnumNames<E>::json[static_cast<std::size_t>(value)];
}

/* The identifier name of `value` as printed in messages, e.g. "RecoveryRequired". */
template <class E> constexpr std::string_view ident_name(E value) {
    return EnumNames<E>::ident[static_cast<std::size_t>(value)];
}

/* The value whose JSON spelling is `text`, if any. */
template <class E> std::optional<E> from_json_name(std::string_view text) {
    const auto &names = EnumNames<E>::json;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
            return static_cast<E>(i);
    return std::nullopt;
}

/* Device kinds are performed by the application; the first eight kinds by the library. */
constexpr bool is_device_kind(OpKind kind) { return kind >= OpKind::DevicePull; }
constexpr bool is_settled(OpState state) {
    return state == OpState::Committed || state == OpState::Interrupted;
}

struct Member {
    std::string path;
    std::string hash; /* "sha256:" + 64 hex digits */
    std::uint64_t bytes = 0;
    std::string role;
    bool operator==(const Member &) const = default;
};

struct Provenance {
    ProvenanceMethod method = ProvenanceMethod::Imported;
    Millis at = 0;
    std::string app_id;
    std::string app_version;
    std::optional<std::string> device_instance_id;
    std::optional<std::string> source_locator;
    bool operator==(const Provenance &) const = default;
};

struct AssetManifest {
    std::uint32_t schema_version = current_schema;
    std::string id;
    std::string kind;
    std::string name;
    std::vector<Member> members;
    Json metadata; /* null by default */
    std::vector<std::string> tags;
    Completeness completeness = Completeness::Complete;
    Provenance provenance;
    Millis created_at = 0;
    Millis updated_at = 0;
    bool operator==(const AssetManifest &) const = default;
};

struct RestoreTarget {
    std::optional<std::string> locator;
    std::optional<std::string> slot;
    bool operator==(const RestoreTarget &) const = default;
};

/* The device id a capture carries until the user assigns a known device. */
inline constexpr std::string_view unassigned_device = "unassigned";

struct DeviceCapture {
    std::string device_instance_id;
    RestoreTarget restore_target;
    std::vector<Member> members;
    Json metadata;
    Completeness completeness = Completeness::Complete;
    bool operator==(const DeviceCapture &) const = default;
};

struct AppOrigin {
    std::string app_store;
    std::string record_id;
    bool operator==(const AppOrigin &) const = default;
};

struct AppItem {
    AppOrigin origin;
    std::vector<Member> members;
    Json metadata;
    Completeness completeness = Completeness::Complete;
    bool operator==(const AppItem &) const = default;
};

/* The body of a recycle entry, tagged in JSON by `type`: "library", "device-capture", "app-item". */
using EntryBody = std::variant<AssetManifest, DeviceCapture, AppItem>;

struct RecycleEntry {
    std::uint32_t schema_version = current_schema;
    std::string id;
    std::string kind;
    std::string name;
    Millis deleted_at = 0;
    Millis expires_at = 0;
    std::optional<Millis> import_expires_at;
    bool pinned = false;
    std::uint64_t use_generation = 0;
    std::optional<std::string> legacy_key;
    EntryBody body;
    bool operator==(const RecycleEntry &) const = default;
};

/* The members of whichever body the entry holds. */
const std::vector<Member> &entry_members(const RecycleEntry &entry);

struct MoveRecord {
    std::uint32_t index = 0;
    std::string from; /* absolute source path */
    std::string hash;
    std::uint64_t bytes = 0;
    bool operator==(const MoveRecord &) const = default;
};

struct OpTransition {
    OpState state = OpState::Planned;
    Millis at = 0;
    bool operator==(const OpTransition &) const = default;
};

struct Op {
    std::uint32_t schema_version = current_schema;
    std::string id;
    OpKind kind = OpKind::Import;
    OpState state = OpState::Planned;
    bool destructive = false;
    std::optional<std::string> asset_id;
    std::optional<std::string> entry_id;
    std::optional<std::uint64_t> entry_generation;
    std::optional<std::string> recovery_entry_id;
    std::optional<std::string> device_instance_id;
    std::optional<RestoreTarget> target;
    std::vector<std::string> objects;
    std::vector<MoveRecord> moves; /* left out of the file when empty */
    Json detail;
    std::optional<std::string> error;
    std::vector<OpTransition> history;
    Millis created_at = 0;
    Millis updated_at = 0;
    bool operator==(const Op &) const = default;
};

struct DeviceInstance {
    std::uint32_t schema_version = current_schema;
    std::string id;
    std::string family_id;
    std::string model_id;
    std::string name;
    std::optional<std::string> serial;
    DeviceIdentity identity = DeviceIdentity::Verified;
    Millis created_at = 0;
    Millis last_seen_at = 0;
    bool operator==(const DeviceInstance &) const = default;
};

struct LegacyMarker {
    std::uint32_t schema_version = current_schema;
    std::string id;
    std::string legacy_key;
    std::string entry_id;
    Millis imported_at = 0;
    bool operator==(const LegacyMarker &) const = default;
};

struct LibraryInfo {
    std::uint32_t schema_version = current_schema;
    std::string library_id;
    Millis created_at = 0;
    bool operator==(const LibraryInfo &) const = default;
};

/* A kind the application works with; registered at every start, never stored. */
struct KindRegistration {
    std::string id;
    std::string label;
    Relocation relocation = Relocation::KeepBoth;
    std::optional<std::uint32_t> max_name_bytes; /* absent: no length limit */
    bool case_insensitive_names = false;
    bool app_items_to_library = false;
    bool operator==(const KindRegistration &) const = default;
};

/* Where a member's bytes come from: copy a file, move a file, or a staged upload. */
struct MemberSource {
    enum class Type : std::uint8_t { File, Move, Staged };
    Type type = Type::File;
    std::string value; /* absolute path, or the upload id for Staged */
    bool operator==(const MemberSource &) const = default;
};

struct MemberInput {
    std::string path;
    std::string role;
    MemberSource source;
    bool operator==(const MemberInput &) const = default;
};

/* What `journal_begin` receives from the application for a device operation. */
struct OpBegin {
    OpKind kind = OpKind::DevicePull;
    bool destructive = false;
    std::optional<std::string> asset_id{};
    std::optional<std::string> entry_id{};
    std::optional<std::string> device_instance_id{};
    std::optional<RestoreTarget> target{};
    Json detail{};
};

struct RecoveredOp {
    std::string id;
    OpKind kind = OpKind::Import;
    OpState from = OpState::Planned;
    OpState to = OpState::Planned;
    bool operator==(const RecoveredOp &) const = default;
};

/* What opening found and settled; also the answer of the status command. */
struct OpenReport {
    std::string library_id;
    std::vector<RecoveredOp> recovered;
    std::vector<std::string> recovery_required;
    std::vector<std::string> corrupt; /* labels such as "assets/{id}.json" */
    std::uint64_t pruned = 0;
};

struct GcReport {
    std::uint64_t objects_removed = 0;
    std::uint64_t bytes_freed = 0;
    std::uint64_t staging_removed = 0;
    std::optional<std::string> skipped;
};

} // namespace kestrel

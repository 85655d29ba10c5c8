/*
** Requests and results of the recycle bin (recycle.hpp), of app items (app_items.hpp) and of
** the device register (devices.hpp), as the command surface names them. Requests are decoded
** from the command arguments by the library plug-in (plugin/src/arguments.cpp); results are
** written with the `to_json` overloads of bin_forms.hpp.
*/
#pragma once

#include "kestrel/error.hpp"
#include "kestrel/types.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrel {

/* The application restoring items; its id and version go into the provenance of an item that
** comes back from the bin as a new asset. */
struct AppIdentity {
    std::string app_id;
    std::string app_version;
};

/* Content pulled from a device before the device is overwritten. Moves are not allowed.
** JSON keys: kind, name, deviceInstanceId, restoreTarget, members, metadata?, completeness?. */
struct CaptureRequest {
    std::string kind;
    std::string name;
    std::string device_instance_id; /* a known device, or "unassigned" */
    RestoreTarget restore_target;
    std::vector<MemberInput> members;
    Json metadata;                            /* null when absent */
    std::optional<Completeness> completeness; /* "complete" when absent */
    bool operator==(const CaptureRequest &) const = default;
};

/* One bank of slots on a device, slots in the device's order. JSON keys: id, slots, readOnly
** (false when absent). */
struct SlotBank {
    std::string id;
    std::vector<std::string> slots;
    bool read_only = false;
    bool operator==(const SlotBank &) const = default;
};

/* What the application knows about the connected device when it plans a restore. JSON keys:
** occupiedLocators, occupiedSlots, slotBanks (each empty when absent),
** connectedDeviceInstanceId?, onSlotTaken. */
struct RestoreContext {
    std::vector<std::string> occupied_locators;
    std::vector<std::string> occupied_slots;
    std::optional<std::string> connected_device_instance_id;
    std::vector<SlotBank> slot_banks;
    OnSlotTaken on_slot_taken = OnSlotTaken::Refuse;
    bool operator==(const RestoreContext &) const = default;
};

enum class PlanOutcome : std::uint8_t { Original, KeepBoth, NextFreeSlot, Replace, Refused };
template <> struct EnumNames<PlanOutcome> {
    static constexpr std::array<std::string_view, 5> json{"original", "keep-both", "next-free-slot",
                                                          "replace", "refused"};
};

/*
** How a device capture would go back to its device. Which fields are present depends on the
** outcome:
**   original        name, target (the captured one)
**   keep-both       target {new locator, captured slot}
**   next-free-slot  name, target {captured locator, new slot}, fromReadOnly
**   replace         name, target (the captured one, although its slot is occupied)
**   refused         reason, and nextFreeSlot for a taken slot when a free one exists
** JSON keys in this order, absent ones left out: outcome, name, target, fromReadOnly, reason,
** nextFreeSlot.
*/
struct RestorePlan {
    PlanOutcome outcome = PlanOutcome::Refused;
    std::optional<std::string> name;
    std::optional<RestoreTarget> target;
    std::optional<bool> from_read_only;
    std::optional<RefusalReason> reason;
    std::optional<std::string> next_free_slot;
    bool operator==(const RestorePlan &) const = default;
};

/* What a permanent deletion did; `held`, `pinned` and `notFound` list ids it left alone.
** JSON keys: deleted, held, pinned, notFound, objectsRemoved, bytesFreed. */
struct BinDeleteReport {
    std::vector<std::string> deleted;
    std::vector<std::string> held;
    std::vector<std::string> pinned;
    std::vector<std::string> not_found;
    std::uint64_t objects_removed = 0;
    std::uint64_t bytes_freed = 0;
    bool operator==(const BinDeleteReport &) const = default;
};

/* Entries purged for expiry, and due entries skipped because an op still holds them. JSON
** keys: purged, held. */
struct PurgeReport {
    std::vector<std::string> purged;
    std::vector<std::string> held;
    bool operator==(const PurgeReport &) const = default;
};

/* The body of a legacy device capture: where on which device it came from. */
struct LegacyCapture {
    std::string device_instance_id;
    RestoreTarget restore_target;
    bool operator==(const LegacyCapture &) const = default;
};

/*
** One item of the application's older storage, to be imported into the bin once. A legacy
** item is an app item (its origin) or a device capture, never a library item. JSON keys:
** legacyKey, kind, name, deletedAt, expiresAt?, pinned?, members, metadata?, completeness?, and
** type "app-item" with origin, or type "device-capture" with deviceInstanceId and
** restoreTarget.
*/
struct LegacyEntry {
    std::string legacy_key;
    std::string kind;
    std::string name;
    Millis deleted_at = 0;
    std::optional<Millis> expires_at;
    bool pinned = false;
    std::vector<MemberInput> members; /* moves allowed */
    Json metadata;
    std::optional<Completeness> completeness;
    std::variant<AppOrigin, LegacyCapture> body;
    bool operator==(const LegacyEntry &) const = default;
};

enum class LegacyOutcome : std::uint8_t { Imported, AlreadyImported, Failed };
template <> struct EnumNames<LegacyOutcome> {
    static constexpr std::array<std::string_view, 3> json{"imported", "already-imported", "failed"};
};

/* The outcome of one legacy item. JSON keys: legacyKey, outcome, entryId?, error? ({code,
** message}). */
struct LegacyResult {
    std::string legacy_key;
    LegacyOutcome outcome = LegacyOutcome::Failed;
    std::optional<std::string> entry_id; /* imported or already imported */
    std::optional<Error> error;          /* failed */
};

/* What the application hands over when the user deletes one of its own items. JSON keys:
** kind, name, origin {appStore, recordId}, members, metadata?, completeness?. */
struct AppItemRequest {
    std::string kind;
    std::string name;
    AppOrigin origin;
    std::vector<MemberInput> members; /* files, staged uploads or moves */
    Json metadata;                    /* null when absent */
    std::optional<Completeness> completeness;
    bool operator==(const AppItemRequest &) const = default;
};

/* What the application reports of a connected device. JSON keys: familyId, modelId, name,
** serial?. */
struct DeviceSighting {
    std::string family_id;
    std::string model_id;
    std::string name;
    std::optional<std::string> serial;
    bool operator==(const DeviceSighting &) const = default;
};

} // namespace kestrel

/*
** The device register, and the check that a capture goes back only to its own device.
*/
#include "kestrel/devices.hpp"

#include "bin_rules.hpp"

#include "kestrel/ids.hpp"
#include "kestrel/names.hpp"

#include <algorithm>

namespace kestrel {

namespace {

/* True when `text` is UTF-8 without a control character. */
bool plain_text(std::string_view text) {
    // Text that can't be decoded gives no code points and so counts as not plain. none_of is true
    // for an empty range, which is why required tests for emptiness itself.
    auto points = names::code_points(text);
    return points && std::none_of(points->begin(), points->end(), names::is_control);
}

/* The stored device of `family` with `serial`, preferring one of the same `model`. */
const DeviceInstance *find_by_serial(const Library &library, const std::string &family,
                                     const std::string &model, const std::string &serial) {
    // The fallback when no model matches: the first hit in the map's order. With models A and B
    // stored under one serial, asking for B gives B, and asking for C gives whichever of the two
    // comes first.
    const DeviceInstance *same_family = nullptr;
    for (const auto &[id, device] : library.devices()) {
        // A device stored without a serial, such as one from device_bind, can't match here, since
        // an empty optional differs from every string.
        if (device.family_id != family || device.serial != serial)
            continue;
        if (device.model_id == model)
            return &device;
        if (!same_family)
            same_family = &device;
    }
    // Null when nothing matches. Otherwise this points into the library's own map, so callers copy
    // the device before they store a change.
    return same_family;
}

} // namespace

namespace devices {

// Trims before testing, so a value of nothing but blanks is refused, and callers must store the
// returned text, not the one they passed in.
Result<std::string> required(std::string_view field, std::string_view value) {
    std::string trimmed = names::trim(value);
    if (trimmed.empty() || !plain_text(trimmed))
        return Error::make(ErrorCode::Invalid,
                           std::string(field) + " is empty or has a control character");
    return trimmed;
}

} // namespace devices

// Only builds the record with a fresh id; storing it is left to the caller, and device_sighted
// doesn't do so for a device without a serial.
DeviceInstance new_device(const Library &library, std::string family_id, std::string model_id,
                          std::string name, std::optional<std::string> serial,
                          DeviceIdentity identity) {
    const Millis at = library.now();
    // The values go in by position, so they must follow the field order of DeviceInstance. Both
    // times start out equal.
    return DeviceInstance{current_schema,
                          new_uuid(),
                          std::move(family_id),
                          std::move(model_id),
                          std::move(name),
                          std::move(serial),
                          identity,
                          at,
                          at};
}

std::vector<DeviceInstance> devices_list(const Library &library) {
    std::vector<DeviceInstance> list;
    for (const auto &[id, device] : library.devices())
        list.push_back(device);
    // The id breaks ties between devices created in the same millisecond, so the order is the same
    // on each call.
    std::sort(list.begin(), list.end(), [](const DeviceInstance &a, const DeviceInstance &b) {
        return a.created_at != b.created_at ? a.created_at < b.created_at : a.id < b.id;
    });
    return list;
}

// Has three outcomes: without a serial, a passing record that isn't stored; with a known serial,
// the stored device brought up to date; with a new serial, a new verified device.
Result<DeviceInstance> device_sighted(Library &library, const DeviceSighting &sighting) {
    KESTREL_TRY_LET(std::string family, devices::required("familyId", sighting.family_id));
    KESTREL_TRY_LET(std::string model, devices::required("modelId", sighting.model_id));
    KESTREL_TRY_LET(std::string name, devices::required("name", sighting.name));
    // A serial of only blanks becomes empty and is treated like a missing one.
    const std::string serial = sighting.serial ? names::trim(*sighting.serial) : std::string();

    /* Without a serial there is no telling this device from another of its model. */
    if (serial.empty()) {
        DeviceInstance transient =
            new_device(library, std::move(family), std::move(model), std::move(name), std::nullopt,
                       DeviceIdentity::Unresolved);
        // Replaces the fresh uuid with the shared marker, which recycle_capture accepts without a
        // lookup in the register.
        transient.id = unassigned_device;
        return transient;
    }

    // A match in the family under another model is still the same device. If serial 77 is stored
    // as model A and sighted as model B, the id stays and the model becomes B, with no second
    // record.
    if (const DeviceInstance *known = find_by_serial(library, family, model, serial)) {
        /* The stored name may be the user's own; only what the device says of itself changes. */
        DeviceInstance device = *known;
        device.last_seen_at = library.now();
        device.model_id = std::move(model);
        KESTREL_TRY(library.put_device(device));
        return device;
    }
    DeviceInstance device = new_device(library, std::move(family), std::move(model),
                                       std::move(name), serial, DeviceIdentity::Verified);
    KESTREL_TRY(library.put_device(device));
    return device;
}

// Doesn't look for an existing device, so binding the same names twice gives two devices with
// different ids. Having no serial, they aren't found by later sightings either.
Result<DeviceInstance> device_bind(Library &library, std::string_view family_id,
                                   std::string_view model_id, std::string_view name) {
    KESTREL_TRY_LET(std::string family, devices::required("familyId", family_id));
    KESTREL_TRY_LET(std::string model, devices::required("modelId", model_id));
    KESTREL_TRY_LET(std::string trimmed, devices::required("name", name));
    DeviceInstance device = new_device(library, std::move(family), std::move(model),
                                       std::move(trimmed), std::nullopt, DeviceIdentity::UserBound);
    KESTREL_TRY(library.put_device(device));
    return device;
}

// The id is looked up before the name is checked, so an unknown id gives not-found even when the
// name is bad too. The last-seen time stays, as a rename is no sighting.
Result<DeviceInstance> device_rename(Library &library, std::string_view id, std::string_view name) {
    auto it = library.devices().find(std::string(id));
    if (it == library.devices().end())
        return Error::make(ErrorCode::NotFound, "device " + std::string(id));
    KESTREL_TRY_LET(std::string trimmed, devices::required("name", name));
    DeviceInstance device = it->second;
    device.name = std::move(trimmed);
    KESTREL_TRY(library.put_device(device));
    return device;
}

// Refuses in a fixed order: no such entry, not a capture, then the wrong device. An unassigned
// capture is refused even if the caller passes the unassigned marker as the device; it needs
// recycle_assign_device first.
Status Library::check_restore_device(std::string_view entry_id,
                                     const std::optional<std::string> &device_id) const {
    auto it = entries_.find(std::string(entry_id));
    if (it == entries_.end())
        return bin::entry_not_found(entry_id);
    const auto *capture = std::get_if<DeviceCapture>(&it->second.body);
    if (!capture)
        return Error::make(ErrorCode::Invalid,
                           "entry " + std::string(entry_id) + " is not a device capture");
    /* Only the very device the content came from may take it back; the target is checked
    ** by the restore plan, not here. */
    if (capture->device_instance_id == unassigned_device || !device_id ||
        *device_id != capture->device_instance_id)
        return Error::make(ErrorCode::RestoreRefused,
                           ident_name(RefusalReason::DeviceNotConnected));
    return {};
}

} // namespace kestrel

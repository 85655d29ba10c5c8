/*
** The device register: one `DeviceInstance` record for every physical device the application
** has met, so that captures in the bin, the provenance of assets and device operations in the
** journal can name a device by a stable id.
**
** The application reports what it sees of a connected device (a sighting); a device that tells
** its serial is found again by it, one that does not stays "unassigned" until the user binds a
** device by hand. Devices are renamed but never deleted. All functions run under the library
** mutex; a record is written durably before the in-memory register changes.
*/
#pragma once

#include "kestrel/bin_types.hpp"
#include "kestrel/library.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

namespace devices {

/*
** `value` without outer white space, if what remains is not empty and has no control character
** (below U+0020, or U+007F to U+009F); otherwise `invalid` "{field} is empty or has a control
** character".
*/
Result<std::string> required(std::string_view field, std::string_view value);

} // namespace devices

/* A fresh device in memory only: new id, `createdAt` = `lastSeenAt` = now. */
DeviceInstance new_device(const Library &library, std::string family_id, std::string model_id,
                          std::string name, std::optional<std::string> serial,
                          DeviceIdentity identity);

/* Every stored device, oldest first; devices created in the same millisecond by id. */
std::vector<DeviceInstance> devices_list(const Library &library);

/*
** Records a sighting. With a serial, the stored device of the same family, model and serial is
** found (else one of the same family and serial, whatever its model), its `lastSeenAt` and
** `modelId` refreshed and written; an unknown serial makes a new "verified" device. Without a
** usable serial the answer is the transient "unassigned" device ("unresolved"), never stored.
*/
Result<DeviceInstance> device_sighted(Library &library, const DeviceSighting &sighting);

/* Makes a new "user-bound" device without a serial; every bind makes a new record. */
Result<DeviceInstance> device_bind(Library &library, std::string_view family_id,
                                   std::string_view model_id, std::string_view name);

/* Gives a stored device a new name (trimmed); every other field stays. */
Result<DeviceInstance> device_rename(Library &library, std::string_view id, std::string_view name);

} // namespace kestrel

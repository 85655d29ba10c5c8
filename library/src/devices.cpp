/*
** Device checks shared by the journal and the recycle bin.
*/
#include "kestrel/library.hpp"

namespace kestrel {

Status Library::check_restore_device(std::string_view entry_id,
                                     const std::optional<std::string> &device_id) const {
    auto it = entries_.find(std::string(entry_id));
    if (it == entries_.end())
        return Error::make(ErrorCode::NotFound, "recycle entry " + std::string(entry_id));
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

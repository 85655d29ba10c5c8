/*
** Device captures: content pulled from a device before the device is overwritten, kept in the
** bin until it is written back to that very device.
*/
#include "bin_rules.hpp"
#include "kestrel/assets.hpp"
#include "kestrel/names.hpp"
#include "kestrel/recycle.hpp"

namespace kestrel {

// Stores the content first and the entry last: the files are published and checked, then put_entry
// makes them visible in the bin. An entry therefore isn't stored before its members have passed
// check_published.
Result<RecycleEntry> recycle_capture(Library &library, const CaptureRequest &request) {
    KESTREL_TRY_LET(KindRegistration kind, find_kind(library, request.kind));
    KESTREL_TRY_LET(std::string name, names::validate(request.name, kind.max_name_bytes));
    // An unassigned capture is let through without a lookup; recycle_assign_device can give it a
    // device later.
    if (request.device_instance_id != unassigned_device &&
        !library.devices().contains(request.device_instance_id))
        return Error::make(ErrorCode::NotFound, "device " + request.device_instance_id);
    KESTREL_TRY(check_member_inputs(library, request.members, false));

    // Built before any content is stored because the op needs the entry's id. The empty braces are
    // the members, filled in once they are published.
    RecycleEntry entry =
        library.new_entry(request.kind, std::move(name),
                          DeviceCapture{request.device_instance_id,
                                        request.restore_target,
                                        {},
                                        request.metadata,
                                        request.completeness.value_or(Completeness::Complete)});
    KESTREL_TRY_LET(Op op, library.op_create(OpKind::Capture, std::nullopt, entry.id));
    Status done = [&]() -> Status {
        KESTREL_TRY(library.op_move(op, OpState::Writing));
        KESTREL_TRY_LET(std::vector<Member> members,
                        library.stage_and_publish_moving(op.id, request.members, {}));
        KESTREL_TRY(library.op_move(op, OpState::Verifying));
        KESTREL_TRY(library.check_published(members));
        std::get<DeviceCapture>(entry.body).members = std::move(members);
        KESTREL_TRY(library.put_entry(entry));
        return library.op_move(op, OpState::Committed);
    }();
    // Runs after success and failure alike, and before a failure is handed to recovery.
    library.clean_staging(op.id, request.members);
    if (!done && !bin::recovered_committed(library, op.id, done.error()))
        return std::move(done).error();
    return library.entries().at(entry.id);
}

// Works once per capture: after a device is set, the test for unassigned_device fails and a second
// call is refused as invalid.
Result<RecycleEntry> recycle_assign_device(Library &library, std::string_view entry_id,
                                           std::string_view device_id) {
    KESTREL_TRY_LET(RecycleEntry entry, bin::find_entry(library, entry_id));
    auto *capture = std::get_if<DeviceCapture>(&entry.body);
    if (!capture || capture->device_instance_id != unassigned_device)
        return Error::make(ErrorCode::Invalid,
                           "entry " + entry.id + " is not an unassigned device capture");
    if (!library.devices().contains(std::string(device_id)))
        return Error::make(ErrorCode::NotFound, "device " + std::string(device_id));
    // This changes the copy that find_entry made; the library gets it through put_entry.
    capture->device_instance_id = device_id;
    KESTREL_TRY(library.put_entry(entry));
    return entry;
}

// Drops a capture once its content is back on the device. The op must be a committed device
// restore of this very entry, so neither another kind of op nor one for another entry can remove
// it.
Status recycle_finish_capture_restore(Library &library, std::string_view entry_id,
                                      std::string_view op_id) {
    KESTREL_TRY_LET(Op op, bin::find_op(library, op_id));
    if (op.kind != OpKind::DeviceRestore || op.state != OpState::Committed ||
        op.entry_id != entry_id)
        return Error::make(ErrorCode::Invalid, "op " + op.id +
                                                   " is not a committed device restore of entry " +
                                                   std::string(entry_id));
    // The device compared is the one recorded in the op, not one named by the caller.
    KESTREL_TRY(library.check_restore_device(entry_id, op.device_instance_id));
    if (library.held_entries().contains(std::string(entry_id)))
        return Error::make(ErrorCode::Held,
                           "entry " + std::string(entry_id) + " is still used by an unsettled op");
    // The op keeps the generation the entry had for it. With 3 in both, the entry is dropped; with
    // 3 in the op and 4 in the entry, it stays in the bin.
    KESTREL_TRY_LET(RecycleEntry entry, bin::find_entry(library, entry_id));
    /* Another restore took the entry up after this op began: it is theirs to finish now. */
    if (op.entry_generation != entry.use_generation)
        return bin::used_since(entry.id, op.id);
    return library.drop_entry(entry.id);
}

} // namespace kestrel

/*
 * Summarises a backup as JSON by asking the library for its counts and then walking its patterns
 * and sounds. Both kinds go through the same loop, and sounds get one extra field.
 */
#include "po33/inspection.h"

#include "po/po33_sound.h"
#include "po/po_core.h"

namespace voltane::po33 {

namespace {

using ojson = nlohmann::ordered_json;

// A sound of 9 bytes or fewer has no header to show.
ojson provisional_header(const po33_object_info &sound) {
    po33_sound_header header;
    // A sound that cannot be parsed stays in the list with a null header; it does not fail the
    // inspection.
    if (po33_sound_header_parse(sound.data, sound.size, &header) != PO_OK) return nullptr;
    return {{"start", header.start},
            {"end", header.end},
            {"byte8", header.byte8},
            {"boundsValid", header.bounds_valid != 0}};
}

ojson objects_of_kind(const po33_backup *backup, std::uint32_t kind) {
    ojson list = ojson::array();
    const std::uint64_t count = po33_backup_object_count(backup, kind);
    for (std::uint64_t n = 0; n < count; n++) {
        po33_object_info object;
        // The first object that cannot be read ends the list, and the entries gathered so far are
        // kept.
        if (po33_backup_object_at(backup, kind, n, &object) != PO_OK) break;
        ojson entry = {{"index", static_cast<std::uint8_t>(object.slot)},
                       {"bytes", object.size},
                       {"chunkCount", object.packet_count},
                       {"selectedAgain", object.selected_again != 0}};
        // Patterns lack this key altogether, whereas a sound without a readable header has it as
        // null.
        if (kind == PO33_KIND_SOUND) entry["provisionalHeader"] = provisional_header(object);
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace

nlohmann::ordered_json inspect(const po33_backup *backup) {
    std::size_t body_bytes = 0;
    // Only the length is wanted here, so the returned pointer is ignored.
    po33_backup_raw_body(backup, &body_bytes);
    return {{"packetCount", po33_backup_packet_count(backup)},
            {"bodyBytes", static_cast<std::uint64_t>(body_bytes)},
            {"objectsOk", po33_backup_objects_status(backup) == PO_OK},
            {"patterns", objects_of_kind(backup, PO33_KIND_PATTERN)},
            {"sounds", objects_of_kind(backup, PO33_KIND_SOUND)}};
}

} // namespace voltane::po33

/*
 * Answers commands that inspect a backup, take one object out of it, export a sound as audio, or
 * receive an upload in pieces. The backup commands share one path: check the library, fetch the
 * body, read any selector headers, parse the backup and find the object, with each step returning
 * its error at once. The upload commands take JSON arguments and work on the Uploads object in the
 * application state, which is also passed along when a backup body is fetched. Registration sets
 * up that state and wraps the functions so that errors and exceptions are answered alike.
 */
#include "po33/commands.h"

#include "po33/command_support.h"
#include "po33/decode.h"
#include "po33/inspection.h"
#include "po33/library.h"
#include "po33/request_input.h"
#include "po33/upload.h"
#include "po33/wav.h"

#include "po/po33_sound.h"
#include "po/po_core.h"

#include <string>
#include <vector>

namespace voltane::po33 {

namespace {

using commands::AppState;
using commands::Request;

// The rate the sound export is written at. The device's own rate for the codes is not known;
// this is the rate the interface plays them at.
constexpr std::uint32_t kSoundExportRate = 23438;

// The backup body of the request (refused before parsing when larger than any backup), once the
// library has been checked.
Result<InputBytes, Po33Error> backup_input(const Request &request, AppState &state) {
    // Checked before anything else, so no backup reaches a library that fails the check.
    if (auto abi = require_abi(state); !abi) return fail(abi.error());
    return raw_body(request, state.emplace<Uploads>());
}

// Keeps an absent object apart from a backup that can't be read: the first is "not-populated", any
// other failure is "body-invalid" with the library's own text.
Result<po33_object_info, Po33Error> find_object(const po33_backup *backup, std::uint32_t kind, std::uint8_t slot) {
    po33_object_info object;
    const std::int32_t status = po33_backup_object(backup, kind, slot, &object);
    if (status == PO_ERR_NOT_FOUND) return fail(make_error("not-populated", "that object is not in this backup"));
    if (status != PO_OK) return fail(make_error("body-invalid", po_status_string(status)));
    return object;
}

CommandResult inspect_command(const Request &request, AppState &state) {
    auto body = backup_input(request, state);
    if (!body) return fail(body.error());
    auto backup = backup_from_raw(body->bytes());
    if (!backup) return fail(backup.error());
    return answered(commands::JsonAnswer{inspect(backup->get())});
}

CommandResult object_bytes_command(const Request &request, AppState &state) {
    auto body = backup_input(request, state);
    if (!body) return fail(body.error());
    // Both headers are read before the backup is parsed, so a bad selector is answered without
    // that work.
    auto kind = header_u8(request, "po33-kind");
    if (!kind) return fail(kind.error());
    // The slot isn't checked against a range here; one the backup doesn't have comes back as an
    // error from the lookup.
    if (*kind > PO33_KIND_SOUND) return fail(make_error("internal", "bad po33-kind"));
    auto slot = header_u8(request, "po33-selector");
    if (!slot) return fail(slot.error());
    auto backup = backup_from_raw(body->bytes());
    if (!backup) return fail(backup.error());
    auto object = find_object(backup->get(), *kind, *slot);
    if (!object) return fail(object.error());
    // The bytes are copied while the body and the backup are still alive, so the answer doesn't
    // depend on either after this function returns.
    return answered(commands::BytesAnswer{std::vector<std::uint8_t>(object->data, object->data + object->size)});
}

CommandResult export_sound_command(const Request &request, AppState &state) {
    auto body = backup_input(request, state);
    if (!body) return fail(body.error());
    auto slot = header_u8(request, "po33-selector");
    if (!slot) return fail(slot.error());
    auto backup = backup_from_raw(body->bytes());
    if (!backup) return fail(backup.error());
    auto sound = find_object(backup->get(), PO33_KIND_SOUND, *slot);
    if (!sound) return fail(sound.error());
    // An object can be found and still hold no data; it gets the same error code as an absent one,
    // not a complaint about its header.
    if (sound->size == 0) return fail(make_error("not-populated", "that sound object is empty"));
    po33_sound_header header;
    if (po33_sound_header_parse(sound->data, sound->size, &header) != PO_OK)
        return fail(make_error("sound-header", "the sound object is too short"));
    // This has to come before the subtraction below, which would give a meaningless size if the
    // end lay before the start.
    if (!header.bounds_valid) return fail(make_error("sound-header", "the provisional start and end don't fit"));
    // Valid bounds keep end - start below the object's size, itself below any backup body.
    std::vector<std::int16_t> samples(header.end - header.start);
    std::size_t count = 0;
    const std::int32_t status =
        po33_sound_expand_experimental(sound->data, sound->size, samples.data(), samples.size(), &count);
    if (status != PO_OK) return fail(make_error("sound-header", po_status_string(status)));
    // The vector was sized from the header's bounds, but the expansion reports how many samples it
    // produced; cutting to that count keeps unused zeros out of the exported file.
    samples.resize(count);
    return answered(commands::BytesAnswer{write_mono_i16(samples, kSoundExportRate)});
}

CommandResult upload_begin_command(const Request &request, AppState &state) {
    auto total = argument(request, "total", commands::decode_u64);
    if (!total) return fail(total.error());
    // The id returned here is what later chunk and discard calls must send, so the state has to
    // hand all of them the same Uploads object.
    auto id = state.emplace<Uploads>().begin(*total);
    if (!id) return fail(id.error());
    return answered(commands::JsonAnswer{*id});
}

CommandResult upload_chunk_command(const Request &request, AppState &state) {
    auto id = argument(request, "id", commands::decode_u32);
    if (!id) return fail(id.error());
    auto offset = argument(request, "offset", commands::decode_u64);
    if (!offset) return fail(offset.error());
    auto data = argument(request, "data", commands::decode_string);
    if (!data) return fail(data.error());
    // The offset and the text go on as received; decoding the text and checking it against the
    // upload are left to Uploads. Success carries no data and is answered with null.
    if (auto appended = state.emplace<Uploads>().chunk(*id, *offset, *data); !appended) return fail(appended.error());
    return answered(commands::JsonAnswer{nullptr});
}

CommandResult upload_discard_command(const Request &request, AppState &state) {
    auto id = argument(request, "id", commands::decode_u32);
    if (!id) return fail(id.error());
    // The call gives no result to test, so the answer is null whichever id was sent.
    state.emplace<Uploads>().discard(*id);
    return answered(commands::JsonAnswer{nullptr});
}

} // namespace

void register_commands(commands::CommandTable &table, commands::AppState &state, LinkedLibrary library) {
    // The shared objects go into the state before any handler is added, because the handlers run
    // on workers and expect to find them there.
    state.emplace<LinkedLibrary>(library);
    state.emplace<Uploads>();
    using commands::Runs;
    // Each function is wrapped on its way into the table; added bare, it would return a
    // CommandResult, not the Response a handler gives, and its exceptions would escape.
    table.add("po33_inspect", Runs::on_worker, po33_handler(inspect_command));
    table.add("po33_object_bytes", Runs::on_worker, po33_handler(object_bytes_command));
    table.add("po33_export_sound", Runs::on_worker, po33_handler(export_sound_command));
    table.add("po33_upload_begin", Runs::on_worker, po33_handler(upload_begin_command));
    table.add("po33_upload_chunk", Runs::on_worker, po33_handler(upload_chunk_command));
    table.add("po33_upload_discard", Runs::on_worker, po33_handler(upload_discard_command));
    register_decode_commands(table, state);
}

} // namespace voltane::po33

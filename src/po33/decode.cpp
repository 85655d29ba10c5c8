/*
 * Turns the WAV of a request into a backup answer, or into a kept take when one recording is not
 * enough. Both decode commands follow the same path: check the library, convert the samples, check
 * them, run the decoder with progress attached, then frame the backup. The take command branches
 * on the capture's status, answering a whole take directly and passing a partial one to the shared
 * TakeStore, which also supplies the earlier takes for a merge. A third command removes takes from
 * that store by id.
 */
#include "po33/decode.h"

#include "po33/command_support.h"
#include "po33/decode_response.h"
#include "po33/library.h"
#include "po33/progress.h"
#include "po33/request_input.h"
#include "po33/takes.h"
#include "po33/upload.h"
#include "po33/wav.h"

#include "po/po_core.h"

namespace voltane::po33 {

namespace {

using commands::AppState;
using commands::Request;

// The recording of the request, converted. The WAV bytes of an upload are released before the
// decode starts, so they and the samples are not held at the same time for long.
Result<StereoPcm, Po33Error> request_recording(const Request &request, AppState &state) {
    // The version check comes first, so a mismatched library is refused before the upload is taken
    // or any decoder call is made.
    if (auto abi = require_abi(state); !abi) return fail(abi.error());
    auto input = request_bytes(request, state.emplace<Uploads>());
    if (!input) return fail(input.error());
    return wav_to_pcm(input->bytes());
}

// The stereo check and the decoder's own precondition on the sample buffer.
Status<Po33Error> ready_to_decode(const StereoPcm &pcm) {
    if (auto stereo = check_stereo(pcm); !stereo) return stereo;
    // Halving the sample count avoids the overflow that doubling `frames` could cause. Ten samples
    // hold five frames, so a claim of six is refused.
    if (pcm.interleaved.size() / 2 < pcm.frames) return fail(make_error("internal", "PCM span exceeds the buffer"));
    return Unit{};
}

// The defaults are filled in first, so that they cannot overwrite the length limit and the
// callback set after them. The options may hold a pointer to `progress`, which is why the reporter
// is taken by reference and not made here.
po33_decode_options decode_options(ProgressReporter &progress) {
    po33_decode_options options;
    po33_decode_options_init(&options);
    options.max_seconds = kMaxRecordingSeconds;
    progress.attach(options);
    return options;
}

// A merge after the decode takes a tenth of a take command's progress bar.
constexpr double kDecodeEndBeforeMerge = 0.9;

Recording recording_of(const StereoPcm &pcm) { return {pcm.sample_rate, pcm.frames}; }

CommandResult decode_wav_command(const Request &request, AppState &state) {
    ProgressReporter progress(request, state.find<ProgressEvents>());
    progress.report(Stage::reading, 0);
    auto pcm = request_recording(request, state);
    if (!pcm) return fail(pcm.error());
    if (auto ready = ready_to_decode(*pcm); !ready) return fail(ready.error());
    progress.report(Stage::reading, 1);

    const po33_decode_options options = decode_options(progress);
    po33_backup *decoded = nullptr;
    po33_decode_report report{};
    // Both channels are read from the one interleaved buffer: they start one float apart and each
    // advances by 2.
    const std::int32_t status = po33_decode_f32(pcm->interleaved.data(), pcm->interleaved.data() + 1, pcm->frames, 2,
                                                &options, &decoded, pcm->sample_rate, &report);
    // Ownership is taken before the status is looked at, so a backup handed out along with an
    // error is still freed.
    BackupPtr backup(decoded);
    if (status != PO_OK) return fail(from_status(status));
    if (!backup) return fail(make_error("internal", "decode succeeded without a backup"));
    return answered(respond(report_json(report, recording_of(*pcm)), backup.get()));
}

// A take that parsed by itself is answered at once and not kept.
CommandResult answer_whole_take(TakePtr take, const po33_decode_report &report, const Recording &recording) {
    // `coded` points into the take, so the take has to live until the backup has been built from
    // it. It is released before the answer is assembled, which therefore draws on the backup
    // alone.
    std::size_t length = 0;
    const std::uint8_t *coded = po33_take_coded(take.get(), &length);
    if (coded == nullptr || length == 0) return fail(make_error("internal", "a validated take with no stream"));
    auto backup = backup_from_coded({coded, length});
    if (!backup) return fail(backup.error());
    take.reset();
    return answered(respond(report_json(report, recording), backup->get()));
}

// Keeps a partial take and, when the request names earlier takes, merges them with it. Every
// error after the take is kept names it, so the interface can offer it to the next take.
CommandResult keep_and_merge(TakePtr take, const std::vector<std::uint32_t> &named, const po33_decode_report &report,
                             const Recording &recording, AppState &state, ProgressReporter &progress) {
    auto kept = std::make_shared<const Take>(Take{std::move(take), recording.frames, recording.sample_rate, report.channel_order == 1});
    // One call both stores the new take and fetches the named ones. If it fails there is no new id
    // to report, so the error goes out without one.
    auto admitted = state.emplace<TakeStore>().admit(named, kept);
    if (!admitted) return fail(admitted.error());
    const std::uint32_t id = admitted->new_id;
    // With no earlier takes there is nothing to merge. The answer is then the "not-found" error
    // carrying the new id, which the page can name in its next request.
    if (named.empty()) return fail(from_status(PO_ERR_NOT_FOUND).with_take(id));

    std::vector<std::shared_ptr<const Take>> takes = std::move(admitted->named);
    takes.push_back(std::move(kept));
    std::vector<std::uint32_t> ids = named;
    // The new id goes last, just as the new take does, because merge_json finds ids by position.
    // With takes 3 and 5 named and 8 as the new id, segment take 2 is reported as 8. This relies
    // on the store returning the named takes in the order they were asked for.
    ids.push_back(id);
    progress.report(Stage::merging, 0);
    auto merged = merge(takes);
    if (!merged) return fail(merged.error().with_take(id));

    // Only the packet count and body size are replaced by those of the merge. Timing, coherence
    // and active span still describe the recording just sent.
    po33_decode_report merged_report = report;
    merged_report.packet_count = po33_backup_packet_count(merged->backup.get());
    merged_report.body_bytes = raw_body_of(merged->backup.get()).size();
    return answered(respond(report_json(merged_report, recording), merged->backup.get(), merge_json(*merged, ids)));
}

CommandResult decode_take_command(const Request &request, AppState &state) {
    // This only scales the progress bar and is needed before any work starts; the ids themselves
    // are parsed and checked further down.
    const bool merges = !request.header("po33-takes").value_or("").empty();
    ProgressReporter progress(request, state.find<ProgressEvents>(), merges ? kDecodeEndBeforeMerge : 1.0);
    progress.report(Stage::reading, 0);
    auto pcm = request_recording(request, state);
    if (!pcm) return fail(pcm.error());
    // The list is parsed before the decoder runs, so a malformed one costs no decoding time.
    auto named = takes_header(request);
    if (!named) return fail(named.error());
    if (auto ready = ready_to_decode(*pcm); !ready) return fail(ready.error());
    progress.report(Stage::reading, 1);

    const po33_decode_options options = decode_options(progress);
    po33_take *captured = nullptr;
    po33_decode_report report{};
    const std::int32_t status = po33_capture_take_f32(pcm->interleaved.data(), pcm->interleaved.data() + 1,
                                                      pcm->frames, 2, &options, &captured, pcm->sample_rate, &report);
    TakePtr take(captured);
    const Recording recording = recording_of(*pcm);
    pcm->interleaved = {}; // the take holds what the merge needs; the samples can go
    // A missing take is handled first, because the branches below need one. "Not found" without a
    // take is therefore a plain error with no id.
    if (!take) {
        if (status == PO_OK) return fail(make_error("internal", "capture succeeded without a take"));
        return fail(from_status(status));
    }
    if (status == PO_OK) return answer_whole_take(std::move(take), report, recording);
    // "Not found" together with a take means a partial recording worth keeping. Under any other
    // failure the take is freed on return and never reaches the store.
    if (status != PO_ERR_NOT_FOUND) return fail(from_status(status));
    return keep_and_merge(std::move(take), *named, report, recording, state, progress);
}

// Fixes the element type, so that `argument` can use this as the decoder for a list of ids.
Result<std::vector<std::uint32_t>> decode_ids(const nlohmann::json &value, std::string_view path) {
    return commands::decode_array(value, path, commands::decode_u32);
}

CommandResult discard_takes_command(const Request &request, AppState &state) {
    auto ids = argument(request, "ids", decode_ids);
    if (!ids) return fail(ids.error());
    state.emplace<TakeStore>().remove(*ids);
    return answered(commands::JsonAnswer{nullptr});
}

} // namespace

void register_decode_commands(commands::CommandTable &table, commands::AppState &state) {
    // The state is registered along with the commands, so the progress events exist for the shell
    // to connect to before a command runs.
    state.emplace<TakeStore>();
    state.emplace<ProgressEvents>();
    using commands::Runs;
    table.add("po33_decode_wav", Runs::on_worker, po33_handler(decode_wav_command));
    table.add("po33_decode_take", Runs::on_worker, po33_handler(decode_take_command));
    table.add("po33_discard_takes", Runs::on_worker, po33_handler(discard_takes_command));
}

} // namespace voltane::po33

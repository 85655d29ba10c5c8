// Native capture for the pages, "plugin:audio-in|<op>":
//   list {} → {inputs: [{id, label, isDefault}]}
//   start {deviceId: string|null, channels: 1|2, maxFrames} → {takeId, sampleRate, channels, inputName}
//     (fails with "already recording" while a take runs; an input that fails answers {code, message})
//   stop {takeId} → {sampleRate, channels, frames}; the samples stay here, kept under the take's id
//     (fails with "not recording" for a take that is not running or kept)
//   read {takeId, start?, end?} → framed answer: header {sampleRate, channels, frames}, body the
//     kept take's frames [start, end) (default: all), interleaved float32 LE
//   measure {takeId, start, end, threshold} → {loudFirst, loudLast, peak}: the first and last
//     frame of [start, end) where a channel reaches `threshold` (null when none does) and the
//     largest magnitude there
//   abort {takeId} → null: drops the take, recording or kept
// The decode commands read kept takes too (commands/kept_takes.h): a take stays kept until it
// is aborted or later takes push it out (audio_io/kept_take_store.h).
// Events: "audio-in-level" {takeId, levels: [left, right], frames}, "audio-in-ended"
// {takeId, reason: "full" | "lost", message}, "audio-in-devices-changed" {}.
// Where capture cannot work every op fails with "Native capture isn't supported on this
// platform: <why>", which tells the pages to record through the web view instead.
#pragma once

#include "audio_io/input_backend.h"
#include "audio_io/post_event.h"
#include "commands/app_state.h"
#include "commands/command_table.h"

#include <memory>
#include <string>

namespace voltane::audio_io {

// `inputs` is null exactly when capture cannot work, and `missing` then says why. The kept
// takes are registered in `state` for the commands that read them.
void register_audio_in_commands(commands::CommandTable &table, commands::AppState &state,
                                std::shared_ptr<InputBackend> inputs, const std::string &missing, PostEvent post);

} // namespace voltane::audio_io

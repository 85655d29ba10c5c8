// Native capture for the pages, "plugin:audio-in|<op>":
//   list {} → {inputs: [{id, label, isDefault}]}
//   start {deviceId: string|null, channels: 1|2, maxFrames} → {takeId, sampleRate, channels, inputName}
//     (fails with "already recording" while a take runs; an input that fails answers {code, message})
//   stop {takeId} → framed answer: header {sampleRate, channels, frames}, body interleaved float32 LE
//     (fails with "not recording" for a take that is not running or kept)
//   abort {takeId} → null
// Events: "audio-in-level" {takeId, levels: [left, right], frames}, "audio-in-ended"
// {takeId, reason: "full" | "lost", message}, "audio-in-devices-changed" {}.
// Where capture cannot work every op fails with "Native capture isn't supported on this
// platform: <why>", which tells the pages to record through the web view instead.
#pragma once

#include "audio_io/input_backend.h"
#include "audio_io/post_event.h"
#include "commands/command_table.h"

#include <memory>
#include <string>

namespace voltane::audio_io {

// `inputs` is null exactly when capture cannot work, and `missing` then says why.
void register_audio_in_commands(commands::CommandTable &table, std::shared_ptr<InputBackend> inputs,
                                const std::string &missing, PostEvent post);

} // namespace voltane::audio_io

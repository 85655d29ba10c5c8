// Native playback for the pages, "plugin:audio-out|<op>":
//   play: raw float32 LE body (interleaved), headers "sample-rate" and "channels" (1 or 2)
//     → {playId, seconds} once the stream plays; a new play stops the one playing
//   position {playId} → {seconds, playing}
//   stop {playId} → null
// Event: "audio-out-ended" {playId, reason: "done" | "stopped" | "failed", message?}.
// Where playback cannot work every op fails with "Native playback isn't supported on this
// platform: <why>".
#pragma once

#include "audio_io/post_event.h"
#include "commands/command_table.h"

#include <gst/gst.h>

#include <functional>
#include <string>

namespace voltane::audio_io {

// Makes the sink one playback plays into (floating; the playback owns it).
using MakeSink = std::function<GstElement *()>;

// `make_sink` is empty exactly when playback cannot work, and `missing` then says why.
void register_audio_out_commands(commands::CommandTable &table, MakeSink make_sink,
                                 const std::string &missing, PostEvent post);

} // namespace voltane::audio_io

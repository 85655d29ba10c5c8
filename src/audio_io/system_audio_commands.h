// The capture and playback commands on this machine's own audio: the PulseAudio elements where
// installed, else GStreamer's automatic ones, or the "isn't supported" answers without either.
#pragma once

#include "audio_io/post_event.h"
#include "commands/command_table.h"

namespace voltane::audio_io {

// Capture registers the takes it keeps in `state` (commands/kept_takes.h).
void register_system_audio_commands(commands::CommandTable &table, commands::AppState &state, PostEvent post);

} // namespace voltane::audio_io

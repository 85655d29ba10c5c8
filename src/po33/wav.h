// WAV files in and out of the PO-33 commands: the intake of stereo backup recordings, the check
// that both channels carry a signal of their own, and the 16-bit mono export of a sound.
#pragma once

#include "commands/result.h"
#include "po33/error.h"

#include <cstdint>
#include <span>
#include <vector>

namespace voltane::po33 {

// Files of this size or more cannot hold a backup recording: the longest recording taken
// (360 s) at the highest rate (96 kHz), stereo, 32-bit, with its headers, stays below it.
inline constexpr std::uint64_t kMaxRecordingFileBytes = 276545537;
inline constexpr double kMaxRecordingSeconds = 360;

// A stereo recording as interleaved 32-bit floats, left first.
struct StereoPcm {
    std::uint32_t sample_rate = 0;
    std::uint64_t frames = 0;
    std::vector<float> interleaved; // 2 × frames samples
};

// Reads a stereo recording from WAV bytes. Accepts 16-, 24- and 32-bit integer PCM and 32-bit
// float, plain or in the extensible format, at 36001..96000 Hz and up to 360 s. A data chunk
// declared with size 0 or 0xFFFFFFFF (a recorder stopped before it could fix the header) runs to
// the end of the file; any data chunk is cut at the end of the file. Refuses a recording whose
// decode would need more than about 512 MB before any sample is converted. Every refusal is a
// Po33Error with code "too-long", "not-wav", "wav-format", "mono", "sample-rate" or "too-large".
Result<StereoPcm, Po33Error> wav_to_pcm(std::span<const std::uint8_t> file);

// Refuses recordings the demodulator cannot use because of how they were made: both channels
// silent ("no-signal"), one silent ("one-channel-silent"), or both the same ("same-channels",
// a mono source or a mono cable). A backup carries different data in each channel.
Status<Po33Error> check_stereo(const StereoPcm &pcm);

// A mono 16-bit PCM WAV at `sample_rate` holding `samples`.
std::vector<std::uint8_t> write_mono_i16(std::span<const std::int16_t> samples, std::uint32_t sample_rate);

} // namespace voltane::po33

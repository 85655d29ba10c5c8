// Commands that reach the local file system and desktop beyond what the web view allows by
// itself: expanding dropped files and folders into audio files, reading a file's bytes, a
// diagnostic echo and the microphone settings shortcut. None of them needs the window, so
// voltane-cli can register them as well.
#pragma once

#include "commands/command_table.h"
#include "commands/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace voltane::shell {

// True when `extension` is one of the audio extensions (wav, flac, mp3, ogg, aiff, aif, m4a,
// opus), compared without regard to ASCII letter case.
bool is_audio_extension(std::string_view extension);

// Expands `paths` into the audio files they name: a folder contributes every audio file below
// it (links to folders are followed, but a folder already entered during this call is not
// entered again, so link cycles end), a file counts when its extension is an audio extension,
// and anything else (other files, paths that do not exist) is ignored. The result is sorted
// byte-wise; duplicates are kept. Fails with "Failed to read directory '{path}': {reason}" or
// "Failed to read entry: {reason}", discarding the partial list.
Result<std::vector<std::string>> get_audio_files_from_paths(const std::vector<std::string> &paths);

// Registers get_audio_files_from_paths, read_file_bytes, process_file and
// open_microphone_settings.
void register_file_intake_commands(commands::CommandTable &table);

} // namespace voltane::shell

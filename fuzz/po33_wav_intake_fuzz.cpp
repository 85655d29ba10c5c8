// WAV intake of the PO-33 decode commands on arbitrary files: every input is refused with an
// error or converted, never read out of bounds; accepted recordings also go through the stereo
// check.
#include "po33/wav.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    auto pcm = voltane::po33::wav_to_pcm({data, size});
    if (!pcm) return 0;
    if (pcm->interleaved.size() != 2 * pcm->frames) std::abort();
    (void)voltane::po33::check_stereo(*pcm);
    return 0;
}

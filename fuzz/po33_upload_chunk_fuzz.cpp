// Staged uploads on arbitrary chunk text: the Base64 decoder and the upload table must refuse or
// store every chunk without reading or writing out of bounds, and what is handed over must be
// exactly what was declared.
#include "po33/upload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    voltane::po33::Uploads uploads;
    const std::uint64_t total = data[0] + 1u;
    auto id = uploads.begin(total);
    if (!id) std::abort();
    // The rest is split into chunks at '|'; each is sent at the offset reached so far.
    std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    std::uint64_t offset = 0;
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        const std::string_view text = rest.substr(0, bar);
        auto sent = uploads.chunk(*id, offset, text);
        if (!sent) return 0; // the upload was dropped
        offset += text.size() / 4 * 3 - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0);
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    auto bytes = uploads.take(*id);
    if (bytes && bytes->size() != total) std::abort();
    return 0;
}

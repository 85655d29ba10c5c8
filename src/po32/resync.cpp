#include "po32/resync.h"

#include "po32/bit_stream.h"
#include "po32/packet_bits.h"

#include <algorithm>
#include <vector>

namespace voltane::po32 {

namespace {

constexpr std::size_t kScanBits = 4000;

// For a register low byte l and a received second check byte c, the high bytes m (ascending)
// with whiten(step((m << 8) | l, l), m) == c. The register after l has the low byte of the CRC
// term for m ^ l, so the table is fixed; it is built once and only read afterwards.
class HighByteTable {
  public:
    HighByteTable() {
        std::vector<uint32_t> count(65536, 0);
        for (unsigned l = 0; l < 256; l++)
            for (unsigned m = 0; m < 256; m++) count[key(l, second(l, m))]++;
        offsets_[0] = 0;
        for (std::size_t k = 0; k < 65536; k++) offsets_[k + 1] = offsets_[k] + count[k];
        std::vector<uint32_t> fill(65536, 0);
        for (unsigned l = 0; l < 256; l++)
            for (unsigned m = 0; m < 256; m++) {
                const std::size_t k = key(l, second(l, m));
                highs_[offsets_[k] + fill[k]++] = static_cast<uint8_t>(m);
            }
    }

    std::span<const uint8_t> highs(uint8_t low, uint8_t second_byte) const {
        const std::size_t k = key(low, second_byte);
        return {highs_.data() + offsets_[k], offsets_[k + 1] - offsets_[k]};
    }

  private:
    static std::size_t key(unsigned low, unsigned second_byte) { return low << 8 | second_byte; }
    static uint8_t second(unsigned low, unsigned high) {
        const uint16_t after_low = crc_step(static_cast<uint16_t>(high << 8 | low), static_cast<uint8_t>(low));
        return static_cast<uint8_t>(high + after_low);
    }

    std::vector<uint32_t> offsets_ = std::vector<uint32_t>(65537, 0);
    std::vector<uint8_t> highs_ = std::vector<uint8_t>(65536, 0);
};

const HighByteTable &high_byte_table() {
    static const HighByteTable table;
    return table;
}

} // namespace

std::optional<Resync> find_resync(const BitSource &source, std::size_t position) {
    const HighByteTable &table = high_byte_table();
    const std::size_t end = std::min(position + kScanBits, source.size());
    for (std::size_t q = position + 40; q + 40 < end; q++) {
        const uint8_t first = source.byte_at(q);
        if (first & 1) continue; // twice a low byte is even
        const uint8_t second = source.byte_at(q + 8);
        for (const unsigned low : {first / 2u, first / 2u + 128u}) {
            for (uint8_t high : table.highs(static_cast<uint8_t>(low), second)) {
                const uint16_t after_low = crc_step(static_cast<uint16_t>(high << 8 | low), static_cast<uint8_t>(low));
                const uint16_t state = crc_step(after_low, high);
                if (try_parse(source, q + 16, state, LookAhead::strict) || try_tail(source, q + 16, state))
                    return Resync{q + 16, state};
            }
        }
    }
    return std::nullopt;
}

} // namespace voltane::po32

// Builds PO-33 bodies for tests without going through the library's writer: the check register
// is computed bit by bit here (CRC-16, polynomial 0x1021, MSB first), so a fault in the
// library's table-free byte step cannot hide behind a matching fault in the fixture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace po33test {

// CRC-16/0x1021 register step over one byte, computed one bit at a time.
uint16_t crc_step_bitwise(uint16_t state, uint8_t byte);

struct Body {
    std::vector<uint8_t> raw;
    std::vector<uint8_t> coded;
    std::vector<size_t> offsets; // of every packet
};

// Appends packets in order; build() produces the raw and the coded body.
class BodyBuilder {
  public:
    BodyBuilder &packet(uint16_t tag, std::vector<uint8_t> payload);
    BodyBuilder &start() { return packet(0x985B, {}); }
    BodyBuilder &finish() { return packet(0x826F, {}); }
    BodyBuilder &pattern_header(uint8_t slot) { return packet(0xA041, {slot}); }
    BodyBuilder &pattern_data(std::vector<uint8_t> data) { return packet(0xC498, std::move(data)); }
    BodyBuilder &sound_header(uint8_t slot) { return packet(0x68B5, {slot}); }
    BodyBuilder &sound_data(std::vector<uint8_t> data) { return packet(0xEF78, std::move(data)); }
    Body build() const;

  private:
    struct Packet {
        uint16_t tag;
        std::vector<uint8_t> payload;
    };
    std::vector<Packet> packets_;
};

// The rolling state a reader reaches after taking `coded[0..end)` as coded bytes, i.e. after
// unwhitening each byte with the state before it.
uint16_t state_after_coded(const std::vector<uint8_t> &coded, size_t end);

} // namespace po33test

/*
 * Builds PO-33 bodies and tracks their register with a plain bit-by-bit CRC, independently of the
 * library. Both directions advance the register over plain bytes, so decoding must unmask each
 * byte first.
 */
#include "support/po33_body.h"

namespace po33test {

uint16_t crc_step_bitwise(uint16_t state, uint8_t byte) {
    uint16_t crc = static_cast<uint16_t>(state ^ (byte << 8));
    for (int bit = 0; bit < 8; bit++)
        crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    return crc;
}

BodyBuilder &BodyBuilder::packet(uint16_t tag, std::vector<uint8_t> payload) {
    packets_.push_back({tag, std::move(payload)});
    return *this;
}

Body BodyBuilder::build() const {
    Body body;
    uint16_t state = 0x1D0F;
    // The mask is the register's low byte before this byte is absorbed: the first byte of a body
    // is coded as plain + 0x0F.
    auto put = [&](uint8_t plain) {
        body.raw.push_back(plain);
        body.coded.push_back(static_cast<uint8_t>(plain + (state & 0xFF)));
        state = crc_step_bitwise(state, plain);
    };
    for (const Packet &p : packets_) {
        body.offsets.push_back(body.raw.size());
        put(static_cast<uint8_t>(p.tag & 0xFF));
        put(static_cast<uint8_t>(p.tag >> 8));
        put(static_cast<uint8_t>(p.payload.size()));
        for (uint8_t b : p.payload) put(b);
        // Copied first, because writing the low trailer byte already changes the register.
        uint16_t trailer = state;
        put(static_cast<uint8_t>(trailer & 0xFF));
        put(static_cast<uint8_t>(trailer >> 8));
    }
    return body;
}

uint16_t state_after_coded(const std::vector<uint8_t> &coded, size_t end) {
    uint16_t state = 0x1D0F;
    for (size_t i = 0; i < end; i++)
        state = crc_step_bitwise(state, static_cast<uint8_t>(coded[i] - (state & 0xFF)));
    return state;
}

} // namespace po33test

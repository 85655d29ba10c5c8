// Reading packets and the tail straight from a stream of decisions, at any bit position and
// with any running register, as the recovery decoder needs. The frame layer's rules (tag table,
// whitening, check bytes, tail) are applied as they are; only the source differs.
#pragma once

#include "po32/bit_stream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace voltane::po32 {

// The register after feeding `byte`: the frame layer's CRC step, one table look-up per byte.
uint16_t crc_step(uint16_t state, uint8_t byte);

inline uint8_t unwhiten(uint16_t state, uint8_t byte) { return static_cast<uint8_t>(byte - (state & 0xFF)); }

// Whether `tag` is in the tag table, and whether `length` is in that tag's range (false for a
// tag the table does not hold).
bool tag_known(uint16_t tag);
bool tag_len_valid(uint16_t tag, unsigned length);

// Whether `payload` is one the device can send under `tag`: a patch side code of 0x10 or 0x20,
// a pattern number up to 15 and no trigger byte with bit 6 set, a state chain of at most 16
// entries that fits its payload, each up to 15, a knob kind of pitch or morph, a marker's 0x30
// code. A tag outside the table is never plausible: nothing about its payload can be vouched for.
bool payload_plausible(uint16_t tag, std::span<const uint8_t> payload);

// How a packet's successor is checked before the packet is believed.
enum class LookAhead : uint8_t {
    none = 0,    // re-demodulated spans: nothing follows them
    lenient = 1, // refuse only a known tag with a length outside its range; accept at the end
    strict = 2,  // the next bytes must be a valid header or a tail; refuse at the end
};

// How a recovered packet was obtained.
enum class Obtained : uint8_t { clean = 0, repaired = 1, redemodulated = 2 };

struct RecoveredPacket {
    std::vector<uint8_t> payload;
    uint64_t start = 0;       // bit index of its first bit in the recording's decisions
    uint16_t tag = 0;
    uint16_t state_after = 0; // the register after its check bytes
    Obtained how = Obtained::clean;

    std::size_t bit_count() const { return 40 + 8 * payload.size(); }
    bool operator==(const RecoveredPacket &) const = default;
};

// The most bytes a packet and the look-ahead after it can span: header, 255 payload bytes,
// check, and a tail's five bytes.
inline constexpr std::size_t kMaxWireBytes = 3 + 255 + 2 + 5;

// Whole bytes from a bit position: bytes[i] = byte_at(position + 8i), for as many bytes as a
// packet and its look-ahead can need and the stream holds; `remaining_bits` counts every bit
// from the position to the end of the stream.
struct Wire {
    std::array<uint8_t, kMaxWireBytes> bytes{};
    std::size_t count = 0;
    std::size_t remaining_bits = 0;
};
Wire gather_wire(const BitSource &source, std::size_t position, std::size_t max_bytes = kMaxWireBytes);

// A packet's three header bytes, unwhitened, with the register after them.
struct Header {
    uint16_t tag = 0;
    uint8_t length = 0;
    uint16_t state = 0;
};
Header read_header(const uint8_t *bytes, uint16_t state);

// Unwhitens payload bytes `from`.. of a packet of `length` into `payload` (whose earlier bytes
// the caller has filled), `state` being the register before payload byte `from`, then checks
// the two check bytes. Answers the register after them, or nothing on a mismatch. The wire must
// hold the whole packet.
std::optional<uint16_t> finish_packet(const Wire &wire, unsigned length, std::size_t from, uint16_t state,
                                      uint8_t *payload);

// The look-ahead after a packet that ends `packet_bits` into the wire, under the register that
// follows it.
bool look_ahead_accepts(const Wire &wire, std::size_t packet_bits, uint16_t state, LookAhead mode);

// The tail check on five wire bytes starting at byte `at`, under register `state`.
bool tail_at(const Wire &wire, std::size_t at, uint16_t state);

// Reads one packet at `position` with register `state`: its header, its payload and its check
// bytes (a tag outside the table is accepted with any length), then the look-ahead of `mode`.
// The packet's start is left at `position`; the caller maps it into the recording.
std::optional<RecoveredPacket> try_parse(const BitSource &source, std::size_t position, uint16_t state,
                                         LookAhead mode);
inline std::optional<RecoveredPacket> try_parse(std::span<const uint8_t> bits, std::size_t position, uint16_t state,
                                                LookAhead mode) {
    return try_parse(BitSource{bits}, position, state, mode);
}

// Whether the frame's tail starts at `position` under register `state`.
bool try_tail(const BitSource &source, std::size_t position, uint16_t state);
inline bool try_tail(std::span<const uint8_t> bits, std::size_t position, uint16_t state) {
    return try_tail(BitSource{bits}, position, state);
}

} // namespace voltane::po32

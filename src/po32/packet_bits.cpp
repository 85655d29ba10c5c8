/*
 * Reads packets from a stream of decisions under a running 16-bit register, which both unwhitens
 * the bytes and serves as their checksum. Bytes are gathered from any bit position, then the
 * header, the payload and the check bytes each carry the register on to the next stage. The
 * register after a packet is the one the following packet or tail must be read with, and the
 * look-ahead uses this to test a candidate. Plausibility of the payload is a separate test that
 * try_parse does not apply.
 */
#include "po32/packet_bits.h"

#include "po32/bit_stream.h"

#include "po/po32.h"

#include <algorithm>

namespace voltane::po32 {

namespace {

// The register step splits into a shift and a term that depends on one byte of the register
// xor the data; the table holds that term for all 256 values.
constexpr std::array<uint16_t, 256> make_crc_table() {
    // This is the table of the CRC-16 with polynomial 0x1021, high bit first. For v = 1, x is 1
    // and the entry is 0x1000 ^ 0x20 ^ 1 = 0x1021. For v = 0x10, x is 0x11 and the cast cuts
    // 0x11231 down to 0x1231.
    std::array<uint16_t, 256> table{};
    for (unsigned v = 0; v < 256; v++) {
        unsigned x = v ^ (v >> 4);
        table[v] = static_cast<uint16_t>((x << 12) ^ (x << 5) ^ x);
    }
    return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = make_crc_table();

// A tag travels low byte first, so this is the first unwhitened byte of a tail.
constexpr uint8_t kTailFirst = PO32_TAG_TAIL & 0xFF;

// After the leading number, each lane has a block of 48 bytes that starts with its step bytes:
// lane 2, step 3 is at 1 + 96 + 3 = 100. One step byte with bit 0x40 set refuses the payload. The
// size test comes first because it guards the reads after it.
bool pattern_plausible(std::span<const uint8_t> payload) {
    if (payload.size() < PO32_PATTERN_PAYLOAD_SIZE || payload[0] > 15) return false;
    for (int lane = 0; lane < PO32_LANE_COUNT; lane++)
        for (int step = 0; step < PO32_STEP_COUNT; step++)
            if (payload[1 + 48 * lane + step] & 0x40) return false;
    return true;
}

// Byte 34 holds the chain length and the entries start at byte 35, so a length of 3 checks bytes
// 35 to 37. The length is held against the payload size before the entries are read. An empty
// chain passes, and bytes after the chain are not looked at.
bool state_plausible(std::span<const uint8_t> payload) {
    if (payload.size() < PO32_STATE_PAYLOAD_MIN) return false;
    const std::size_t chain = payload[34];
    if (chain > PO32_CHAIN_MAX || PO32_STATE_PAYLOAD_MIN + chain > payload.size()) return false;
    return std::all_of(payload.begin() + 35, payload.begin() + 35 + static_cast<long>(chain),
                       [](uint8_t number) { return number <= 15; });
}

} // namespace

// Takes the plain byte, not the whitened one, so callers unwhiten first and step afterwards.
uint16_t crc_step(uint16_t state, uint8_t byte) {
    return static_cast<uint16_t>((state << 8) ^ kCrcTable[((state >> 8) ^ byte) & 0xFF]);
}

// Separates an unknown tag from a known tag with a wrong length: try_parse and the lenient
// look-ahead let the first pass and refuse the second.
bool tag_known(uint16_t tag) { return po32_tag_spec_find(tag) != nullptr; }

bool tag_len_valid(uint16_t tag, unsigned length) { return po32_tag_length_valid(tag, length) != 0; }

bool payload_plausible(uint16_t tag, std::span<const uint8_t> payload) {
    // Comes first because the cases below read payload[0] and rely on this test to refuse an empty
    // payload.
    if (!tag_len_valid(tag, static_cast<unsigned>(payload.size()))) return false;
    switch (tag) {
    // Only the high half of the first byte is judged: 0x1F and 0x20 pass, 0x30 does not.
    case PO32_TAG_PATCH: return (payload[0] & 0xF0) == 0x10 || (payload[0] & 0xF0) == 0x20;
    case PO32_TAG_PATTERN: return pattern_plausible(payload);
    case PO32_TAG_STATE: return state_plausible(payload);
    case PO32_TAG_KNOB: return (payload[0] >> 4) <= 1;
    case PO32_TAG_MARKER: return (payload[0] >> 4) == 3;
    default: return true; // the unnamed tag: its payload has no known rules
    }
}

Wire gather_wire(const BitSource &source, std::size_t position, std::size_t max_bytes) {
    Wire wire;
    // A position past the end gives zero instead of an unsigned wrap. remaining_bits describes the
    // whole rest of the stream, while count covers only the whole bytes copied: with 100 bits
    // left, count is at most 12 and the last 4 bits are not copied.
    wire.remaining_bits = position < source.size() ? source.size() - position : 0;
    wire.count = std::min({max_bytes, kMaxWireBytes, wire.remaining_bits / 8});
    for (std::size_t i = 0; i < wire.count; i++) wire.bytes[i] = source.byte_at(position + 8 * i);
    return wire;
}

// Needs three readable bytes. Each is unwhitened with the register before it is stepped, and the
// returned register continues at the first payload byte. Plain bytes 0x34, 0x12, 0x05 give tag
// 0x1234 and length 5.
Header read_header(const uint8_t *bytes, uint16_t state) {
    uint8_t data[3];
    for (int i = 0; i < 3; i++) {
        data[i] = unwhiten(state, bytes[i]);
        state = crc_step(state, data[i]);
    }
    return {static_cast<uint16_t>(data[0] | (data[1] << 8)), data[2], state};
}

// The state must be the register just before payload byte `from`; earlier payload bytes are left
// unwritten for the caller to fill. The caller also makes sure that the wire holds length + 5
// bytes. The result is the register after both check bytes.
std::optional<uint16_t> finish_packet(const Wire &wire, unsigned length, std::size_t from, uint16_t state,
                                      uint8_t *payload) {
    for (std::size_t i = from; i < length; i++) {
        payload[i] = unwhiten(state, wire.bytes[3 + i]);
        state = crc_step(state, payload[i]);
    }
    // Each check byte is whitened with the register it belongs to, so the first arrives as twice
    // the register's low byte.
    const uint8_t low = static_cast<uint8_t>(state & 0xFF), high = static_cast<uint8_t>(state >> 8);
    // The cast keeps the doubling within eight bits: a low byte of 0x90 arrives as 0x20.
    if (wire.bytes[3 + length] != static_cast<uint8_t>(2 * low)) return std::nullopt;
    // The expected high byte was taken before this step, since both halves belong to the register
    // as the payload left it. Only the unwhitening of the second check byte uses the stepped
    // register.
    const uint16_t after_low = crc_step(state, low);
    if (unwhiten(after_low, wire.bytes[4 + length]) != high) return std::nullopt;
    return crc_step(after_low, high);
}

bool tail_at(const Wire &wire, std::size_t at, uint16_t state) {
    po32_tail tail;
    return at + PO32_TAIL_SIZE <= wire.count &&
           po32_final_tail_decode(state, wire.bytes.data() + at, PO32_TAIL_SIZE, &tail) == PO32_OK;
}

bool look_ahead_accepts(const Wire &wire, std::size_t packet_bits, uint16_t state, LookAhead mode) {
    if (mode == LookAhead::none) return true;
    // The caller must know that the packet fits, or this unsigned subtraction wraps. 40 bits are
    // the smallest packet, three header bytes and two check bytes; with less left there is nothing
    // to judge, so lenient accepts and strict refuses.
    if (wire.remaining_bits - packet_bits < 40) return mode == LookAhead::lenient;
    const std::size_t next = packet_bits / 8;
    // In strict mode a byte that looks like the start of a tail must belong to a whole valid tail;
    // it is not tried as a packet header afterwards.
    if (unwhiten(state, wire.bytes[next]) == kTailFirst) return mode == LookAhead::lenient || tail_at(wire, next, state);
    const Header header = read_header(wire.bytes.data() + next, state);
    if (mode == LookAhead::lenient) return !tag_known(header.tag) || tag_len_valid(header.tag, header.length);
    return tag_len_valid(header.tag, header.length);
}

std::optional<RecoveredPacket> try_parse(const BitSource &source, std::size_t position, uint16_t state,
                                         LookAhead mode) {
    if (position >= source.size() || source.size() - position < 40) return std::nullopt;
    // The header decides how many bytes the packet and its look-ahead need; only those are read.
    const Wire head = gather_wire(source, position, 3);
    const Header header = read_header(head.bytes.data(), state);
    if (tag_known(header.tag) && !tag_len_valid(header.tag, header.length)) return std::nullopt;
    const std::size_t packet_bits = 40 + 8 * std::size_t{header.length};
    if (head.remaining_bits < packet_bits) return std::nullopt;
    // The extra bytes give the look-ahead room for a whole tail. A length of 10 makes 120 bits, so
    // 15 bytes plus the tail size are requested, and fewer arrive near the end of the stream.
    const Wire wire = gather_wire(source, position, packet_bits / 8 + PO32_TAIL_SIZE);
    RecoveredPacket packet;
    packet.payload.resize(header.length);
    const auto after = finish_packet(wire, header.length, 0, header.state, packet.payload.data());
    if (!after || !look_ahead_accepts(wire, packet_bits, *after, mode)) return std::nullopt;
    packet.tag = header.tag;
    packet.state_after = *after;
    packet.start = position;
    return packet;
}

// When the stream ends before a whole tail, fewer bytes are gathered and tail_at answers false.
bool try_tail(const BitSource &source, std::size_t position, uint16_t state) {
    if (position >= source.size() || source.size() - position < 40) return false;
    return tail_at(gather_wire(source, position, PO32_TAIL_SIZE), 0, state);
}

} // namespace voltane::po32

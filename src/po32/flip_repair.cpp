#include "po32/flip_repair.h"

#include <algorithm>
#include <array>

namespace voltane::po32 {

bool flips_fit_damage(const BitSource &source, std::size_t first, std::size_t end, std::span<const std::size_t> flips) {
    if (source.reliability.empty()) return true;
    end = std::min(end, source.size());
    bool damaged = false;
    for (std::size_t p = first; p < end && !damaged; p++) damaged = source.unreliable(p);
    if (!damaged) return true;
    const auto near_unreliable = [&](std::size_t p) {
        return source.unreliable(p) || (p > 0 && source.unreliable(p - 1)) ||
               (p + 1 < source.size() && source.unreliable(p + 1));
    };
    return std::all_of(flips.begin(), flips.end(), near_unreliable);
}

void PasserTally::offer(const RecoveredPacket &packet, std::vector<std::size_t> flips) {
    if (!flips_fit_damage(source_, packet.start, packet.start + packet.bit_count(), flips)) return;
    if (!first_) {
        first_ = FlipRepair{packet, std::move(flips)};
        return;
    }
    if (packet.tag != first_->packet.tag || packet.payload != first_->packet.payload) ambiguous_ = true;
}

FlipSearchResult PasserTally::result() const {
    if (ambiguous_) return {std::nullopt, true};
    return {first_, false};
}

namespace {

// The search works on whole bytes: a guess changes one or two bytes of the wire, and the
// packet is read again only from the first changed byte on, starting from the register the
// unchanged bytes before it produce (the prefix is computed once per search).
class FastSearch {
  public:
    FastSearch(const BitSource &source, std::size_t position, uint16_t state)
        : position_(position), state_(state), wire_(gather_wire(source, position)) {
        if (wire_.remaining_bits < 40) return;
        header_ = read_header(wire_.bytes.data(), state);
        header_usable_ = tag_len_valid(header_.tag, header_.length) &&
                         wire_.remaining_bits >= 40 + 8 * std::size_t{header_.length};
        if (!header_usable_) return;
        // The register before each payload byte of the unchanged wire, and its payload.
        uint16_t register_value = header_.state;
        for (std::size_t i = 0; i < header_.length; i++) {
            prefix_state_[i] = register_value;
            prefix_payload_[i] = unwhiten(register_value, wire_.bytes[3 + i]);
            register_value = crc_step(register_value, prefix_payload_[i]);
        }
        prefix_state_[header_.length] = register_value;
    }

    // Tries the guess that flips bits `a` (and `b` when given), relative to the position.
    void try_guess(std::size_t a, std::optional<std::size_t> b, PasserTally &tally) {
        const std::size_t first_byte = a / 8;
        if (first_byte >= wire_.count) return; // a bit no whole byte holds changes nothing read
        flip(a);
        if (b) flip(*b);
        auto packet = read_changed(first_byte);
        if (b) flip(*b);
        flip(a);
        if (!packet) return;
        std::vector<std::size_t> flips{position_ + a};
        if (b) flips.push_back(position_ + *b);
        tally.offer(*packet, std::move(flips));
    }

  private:
    void flip(std::size_t bit) {
        if (bit / 8 < wire_.count) wire_.bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }

    // Reads the packet of the changed wire whose first changed byte is `first_byte`.
    std::optional<RecoveredPacket> read_changed(std::size_t first_byte) {
        if (first_byte < 3) return read_new_header();
        if (!header_usable_) return std::nullopt; // the same header, already refused
        const std::size_t from = std::min<std::size_t>(first_byte - 3, header_.length);
        std::array<uint8_t, 256> payload;
        const auto after = finish_packet(wire_, header_.length, from, prefix_state_[from], payload.data());
        if (!after) return std::nullopt;
        return accept(header_.tag, header_.length, *after, payload, from);
    }

    // A changed header: refused at once unless it names a known tag with a valid length, which
    // a plausible payload needs anyway.
    std::optional<RecoveredPacket> read_new_header() {
        const Header header = read_header(wire_.bytes.data(), state_);
        if (!tag_len_valid(header.tag, header.length)) return std::nullopt;
        if (wire_.remaining_bits < 40 + 8 * std::size_t{header.length}) return std::nullopt;
        std::array<uint8_t, 256> payload;
        const auto after = finish_packet(wire_, header.length, 0, header.state, payload.data());
        if (!after) return std::nullopt;
        return accept(header.tag, header.length, *after, payload, 0);
    }

    // The check passed: the look-ahead and the payload's plausibility decide. Payload bytes
    // before `from` are the unchanged prefix.
    std::optional<RecoveredPacket> accept(uint16_t tag, std::size_t length, uint16_t after,
                                          std::array<uint8_t, 256> &payload, std::size_t from) {
        if (!look_ahead_accepts(wire_, 40 + 8 * length, after, LookAhead::strict)) return std::nullopt;
        std::copy_n(prefix_payload_.begin(), from, payload.begin());
        RecoveredPacket packet;
        packet.payload.assign(payload.begin(), payload.begin() + static_cast<long>(length));
        if (!payload_plausible(tag, packet.payload)) return std::nullopt;
        packet.tag = tag;
        packet.state_after = after;
        packet.start = position_;
        return packet;
    }

    std::size_t position_;
    uint16_t state_;
    Wire wire_;
    Header header_;
    bool header_usable_ = false;
    std::array<uint16_t, 256> prefix_state_{};
    std::array<uint8_t, 256> prefix_payload_{};
};

} // namespace

FlipSearchResult search_flip_repair(const BitSource &source, std::size_t position, uint16_t state) {
    PasserTally tally(source);
    if (position >= source.size()) return tally.result();
    const std::size_t window = std::min(source.size() - position, kRepairWindow);
    FastSearch search(source, position, state);
    for (std::size_t a = 0; a < window && !tally.ambiguous(); a++) search.try_guess(a, std::nullopt, tally);
    for (std::size_t a = 0; a + 1 < window && !tally.ambiguous(); a++) search.try_guess(a, a + 1, tally);
    return tally.result();
}

} // namespace voltane::po32

/*
 * Turns a damaged recording into the packets still readable in it and the gaps between them. The
 * walk carries a bit position and a running register, and the two must move together, because a
 * packet reads only under the register its predecessor left. Plain readings come first at each
 * position, and the remedies run only when those fail. Positions are relative to the body inside
 * the walk and become recording-wide indices in what it reports.
 */
#include "po32/recover.h"

#include "po32/bit_stream.h"
#include "po32/redemodulate.h"
#include "po32/resync.h"

#include "po/po32.h"

namespace voltane::po32 {

// A merge keeps the earlier start and takes the newer kind and end: a skip over 500..900 and then
// a rest over 900..2000, both after 3 packets, become one rest over 500..2000.
void push_gap(std::vector<Gap> &gaps, Gap gap) {
    if (!gaps.empty() && gaps.back().packets_before == gap.packets_before) {
        gaps.back().kind = gap.kind;
        gaps.back().end = gap.end;
        return;
    }
    gaps.push_back(gap);
}

namespace {

// One walk over the body (the decisions after the synchronisation word).
class Walk {
  public:
    Walk(std::span<const float> samples, double sample_rate, Bits body, Bits reliability, std::size_t body_offset,
         FlipSearch search)
        : place_{samples, sample_rate, body_offset}, body_(std::move(body), std::move(reliability)), search_(search) {}

    Recovery run() {
        // 40 bits are a packet with no payload (three header and two check bytes) or a tail's five
        // bytes. The subtraction is unsigned, so position_ must not pass the end of the body.
        while (body_.size() - position_ >= 40) {
            if (try_tail(body_.source(), position_, state_)) {
                recovery_.counters.found_tail = true;
                return std::move(recovery_);
            }
            if (auto packet = try_parse(body_.source(), position_, state_, LookAhead::lenient)) {
                if (!tag_known(packet->tag)) recovery_.counters.unknown_packets++;
                take(std::move(*packet), Obtained::clean);
                continue;
            }
            // A failed remedy leaves position_ and state_ as they were, so the next one starts
            // from the same place.
            if (repair() || demodulate_again()) continue;
            if (!resynchronise()) break;
        }
        // If a skip was just recorded but not followed, position_ has not moved, and push_gap
        // turns that skip into this rest.
        push_gap(recovery_.gaps, {GapKind::rest, stream_index(position_), stream_index(body_.size()),
                                  recovery_.packets.size()});
        return std::move(recovery_);
    }

  private:
    uint64_t stream_index(std::size_t body_position) const { return place_.body_offset + body_position; }
    std::size_t remaining() const { return body_.size() - position_; }

    // Expects a start relative to the body. A 2-byte payload moves the walk on by 40 + 16 = 56
    // bits.
    void take(RecoveredPacket packet, Obtained how) {
        position_ += packet.bit_count();
        state_ = packet.state_after;
        packet.start = stream_index(packet.start);
        packet.how = how;
        recovery_.packets.push_back(std::move(packet));
    }

    bool repair() {
        // An attempt costs budget whether or not it succeeds.
        if (repairs_left_ == 0) return false;
        repairs_left_--;
        FlipSearchResult found = search_(body_.source(), position_, state_);
        if (found.ambiguous) recovery_.counters.ambiguous_repairs++;
        if (!found.repair) return false;
        for (std::size_t bit : found.repair->flips) body_.flip(bit);
        recovery_.counters.repaired_bits += static_cast<uint32_t>(found.repair->flips.size());
        take(std::move(found.repair->packet), Obtained::repaired);
        return true;
    }

    bool demodulate_again() {
        // A span under 48 bits would not count in redemodulate, so it is refused before any budget
        // is spent.
        if (redemodulations_left_ == 0 || remaining() < 48) return false;
        redemodulations_left_--;
        auto found = redemodulate(place_, position_, remaining(), state_);
        if (!found) return false;
        // The decisions replaced keep their reliabilities: they belong to the packet just taken,
        // and the walk never searches behind its position.
        body_.replace(position_, found->bits);
        recovery_.counters.redemodulated++;
        take(std::move(found->packet), Obtained::redemodulated);
        return true;
    }

    // Skips to the next place packets read again. False ends the walk.
    bool resynchronise() {
        if (resyncs_left_ == 0) return false;
        resyncs_left_--;
        auto found = find_resync(body_.source(), position_);
        if (!found) return false;
        recovery_.counters.skipped_events++;
        // Recorded before position_ changes, since the old position is where the gap starts.
        push_gap(recovery_.gaps,
                 {GapKind::skip, stream_index(position_), stream_index(found->position), recovery_.packets.size()});
        // The check bytes sit 16 bits before the new position; 56 bits from them is the least a
        // packet or the tail can follow in.
        if (body_.size() - (found->position - 16) < 56) return false;
        // The search starts 40 bits ahead and answers a place 16 bits after its match, so each
        // skip advances at least 56 bits.
        position_ = found->position;
        state_ = found->state;
        return true;
    }

    BodyPlace place_;
    BitBytes body_;
    FlipSearch search_;
    std::size_t position_ = 0;
    uint16_t state_ = PO32_CRC_INIT;
    int repairs_left_ = kRepairBudget;
    int redemodulations_left_ = kRedemodulationBudget;
    int resyncs_left_ = kResyncBudget;
    Recovery recovery_;
};

} // namespace

std::optional<Recovery> recover(std::span<const float> samples, double sample_rate, FlipSearch search) {
    Demodulation demodulation = demodulate_bits(samples, sample_rate);
    const auto body_start = find_sync(demodulation.bits);
    if (!body_start) return std::nullopt;
    const auto start = static_cast<long>(*body_start);
    Bits body(demodulation.bits.begin() + start, demodulation.bits.end());
    // Graded over the body alone, so that the silence before the transfer enters no window.
    Bits reliability = grade_reliability(std::span(demodulation.strengths).subspan(*body_start));
    demodulation = {};
    Recovery recovery =
        Walk(samples, sample_rate, std::move(body), std::move(reliability), *body_start, search).run();
    if (recovery.packets.empty()) return std::nullopt;
    return recovery;
}

} // namespace voltane::po32

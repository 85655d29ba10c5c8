/*
 * Merges several recordings of one backup into a single body and plans how to cut those recordings
 * together. merge runs the library's merge over the takes, copies out its list of intact packets,
 * lets join_plan choose the stretches and then has align_phases set their carrier turns. A take is
 * known throughout by its index in the vector given to merge, so streams, frame counts, copies and
 * segments must all keep that order. No state survives a call.
 */
#include "po33/takes.h"

#include "po/po_core.h"

#include <cmath>

namespace voltane::po33 {

namespace {

// A take × packet table of optional frame positions or packet indices.
class Table {
  public:
    // Cells lie row by row, one row per take: with 5 packets per take, packet 2 of take 1 is cell
    // 7. They start empty, and at() checks no bounds, so both indices must be in range beforehand.
    Table(std::size_t takes, std::uint64_t packets) : packets_(packets), cells_(takes * packets) {}
    std::optional<std::uint64_t> &at(std::size_t take, std::uint64_t packet) { return cells_[take * packets_ + packet]; }

  private:
    std::uint64_t packets_;
    std::vector<std::optional<std::uint64_t>> cells_;
};

struct CopiesFree {
    void operator()(po33_merge_copy *copies) const { po33_merge_copies_free(copies, nullptr); }
};

// The carrier phase of each recording channel (left, right) of a take at a nibble of its stream,
// in quarter turns from the start packet: every nibble is the two channels' phase steps.
std::array<int, 2> phase_at(const Take &take, std::uint64_t nibble) {
    std::size_t length = 0;
    const std::uint8_t *coded = po33_take_coded(take.take.get(), &length);
    unsigned high = 0, low = 0;
    for (std::uint64_t i = 0; i < nibble && i / 2 < length; i++) {
        // The low half of a byte comes first. Byte 0x6D gives 13 (steps 3 and 1), then 6 (steps 1
        // and 2): the sums 4 and 3 are phases 0 and 3.
        const unsigned value = i % 2 == 0 ? coded[i / 2] & 0x0F : coded[i / 2] >> 4;
        high += value >> 2;
        low += value & 3;
    }
    const int h = static_cast<int>(high % 4), l = static_cast<int>(low % 4);
    return take.channels_swapped ? std::array<int, 2>{l, h} : std::array<int, 2>{h, l};
}

// The copy of take `take` that a stretch of the plan starts with: the packet starting at `frame`.
const PacketCopy *copy_starting_at(const std::vector<PacketCopy> &copies, std::size_t take, std::uint64_t frame) {
    for (const PacketCopy &copy : copies) {
        // Must round as join_plan does, halves away from zero, or a segment's start frame would no
        // longer find the packet it was taken from.
        if (copy.take == take && copy.start_frame >= 0 && std::llround(copy.start_frame) == static_cast<long long>(frame))
            return &copy;
    }
    return nullptr;
}

const PacketCopy *copy_of(const std::vector<PacketCopy> &copies, std::size_t take, std::uint64_t packet) {
    for (const PacketCopy &copy : copies) {
        if (copy.take == take && copy.packet == packet) return &copy;
    }
    return nullptr;
}

} // namespace

void align_phases(std::vector<JoinSegment> &segments, const std::vector<PacketCopy> &copies,
                  const std::vector<std::shared_ptr<const Take>> &takes) {
    // Goes front to back because each stretch adds to the finished turns of the one before it; the
    // first keeps its zeros.
    for (std::size_t i = 1; i < segments.size(); i++) {
        const JoinSegment &before = segments[i - 1];
        JoinSegment &after = segments[i];
        const PacketCopy *entering = copy_starting_at(copies, after.take, after.start_frame);
        const PacketCopy *leaving = entering ? copy_of(copies, before.take, entering->packet) : nullptr;
        if (!entering || !leaving) continue; // the plan only cuts at packets both takes carry
        const auto from = phase_at(*takes.at(before.take), leaving->nibble_position);
        const auto to = phase_at(*takes.at(after.take), entering->nibble_position);
        const po33_take *entering_take = takes.at(after.take)->take.get();
        const double symbol = po33_take_nibble_frame(entering_take, entering->nibble_position + 1) -
                              po33_take_nibble_frame(entering_take, entering->nibble_position);
        // Frames by which the entering take's symbols come late after the cut.
        const double late = (entering->start_frame - static_cast<double>(after.start_frame)) -
                            (leaving->start_frame - static_cast<double>(before.end_frame));
        // For example, packet starts 0.3 and 0.1 frames after their whole frames make the entry
        // 0.2 frames late; at 6 frames per symbol that is 1/30 of a turn. A symbol length that is
        // not positive drops this term instead of dividing by it.
        const double timing_turn = symbol > 0 ? late / symbol : 0;
        for (std::size_t channel = 0; channel < 2; channel++) {
            const double turns = before.carrier_turns[channel] + (from[channel] - to[channel]) / 4.0 + timing_turn;
            // Subtracting the floor also brings negative sums into range: -0.25 becomes 0.75.
            after.carrier_turns[channel] = turns - std::floor(turns);
        }
    }
}

std::optional<std::vector<JoinSegment>> join_plan(const std::vector<PacketCopy> &copies, std::uint64_t packet_count,
                                                  const std::vector<std::uint64_t> &frame_counts) {
    const std::uint64_t n = packet_count;
    const std::size_t k = frame_counts.size();
    if (n == 0 || k == 0) return std::nullopt;

    // start[take][packet]: the frame where the packet starts in that take, when it is intact there.
    Table start(k, n);
    for (const PacketCopy &copy : copies) {
        // Table does not check indices and the cast below needs a finite, non-negative value, so
        // other copies are dropped here.
        if (copy.take >= k || copy.packet >= n || !std::isfinite(copy.start_frame) || copy.start_frame < 0) continue;
        const double frame = std::round(copy.start_frame);
        if (frame < static_cast<double>(frame_counts[copy.take]))
            start.at(copy.take, copy.packet) = static_cast<std::uint64_t>(frame);
    }
    // run_end[take][packet]: the last packet of the run of intact packets starting there.
    Table run_end(k, n);
    for (std::size_t take = 0; take < k; take++) {
        // Runs backwards so that the next packet's run end is already known: with packets 0, 1 and
        // 3 of 4 intact, the ends are 1, 1, none, 3. The test comes before the decrement, so
        // packet 0 is still visited and the unsigned loop ends.
        for (std::uint64_t packet = n; packet-- > 0;) {
            if (!start.at(take, packet)) continue;
            const bool continues = packet + 1 < n && run_end.at(take, packet + 1);
            run_end.at(take, packet) = continues ? *run_end.at(take, packet + 1) : packet;
        }
    }

    std::optional<std::size_t> first;
    for (std::size_t take = 0; take < k; take++) {
        if (run_end.at(take, 0) && (!first || *run_end.at(take, 0) > *run_end.at(*first, 0))) first = take;
    }
    if (!first) return std::nullopt;

    std::vector<JoinSegment> segments;
    std::size_t current = *first;
    std::uint64_t reach = *run_end.at(current, 0); // last packet covered so far
    std::uint64_t from = 0;                         // start frame of the current segment
    std::uint64_t last_switch = 0;
    // Each switch must raise reach, so the loop ends.
    while (reach + 1 < n) {
        // Switch as late as possible, to the take that then reaches furthest.
        std::optional<std::uint64_t> best_packet;
        std::size_t best_take = 0;
        for (std::uint64_t m = reach; m > last_switch; m--) {
            for (std::size_t v = 0; v < k; v++) {
                // A candidate must hold packet m intact and run on past reach, so two takes whose
                // runs merely touch (0 to 5 and 6 to 9) cannot be joined; they need a shared
                // packet.
                if (v == current || !run_end.at(v, m) || *run_end.at(v, m) <= reach) continue;
                if (!best_packet || *run_end.at(v, m) > *run_end.at(best_take, *best_packet)) {
                    best_packet = m;
                    best_take = v;
                }
            }
        }
        if (!best_packet) return std::nullopt;
        // Present because the current take's run covers every packet from its entry to reach.
        const std::uint64_t switch_frame = *start.at(current, *best_packet);
        // An entry at or after the cut would make this stretch empty or reversed.
        if (from >= switch_frame) return std::nullopt;
        segments.push_back({current, from, switch_frame});
        from = *start.at(best_take, *best_packet);
        last_switch = *best_packet;
        reach = *run_end.at(best_take, *best_packet);
        current = best_take;
    }
    if (from >= frame_counts[current]) return std::nullopt;
    // The last stretch runs to the end of its recording, not to the end of its last packet.
    segments.push_back({current, from, frame_counts[current]});
    return segments;
}

Result<Merged, Po33Error> merge(const std::vector<std::shared_ptr<const Take>> &takes) {
    for (const auto &take : takes) {
        if (take->sample_rate != takes.front()->sample_rate)
            return fail(make_error("take-format", "the takes were recorded at different sample rates"));
    }
    std::vector<const po33_take *> streams;
    std::vector<std::uint64_t> frame_counts;
    for (const auto &take : takes) {
        streams.push_back(take->take.get());
        frame_counts.push_back(take->frames);
    }

    Merged merged;
    po33_backup *backup = nullptr;
    po33_merge_copy *copies = nullptr;
    std::size_t copy_count = 0;
    const std::int32_t status = po33_backup_merge_takes(streams.data(), streams.size(), nullptr, &backup,
                                                        &merged.report, &copies, &copy_count);
    // Both outputs get an owner before the status is looked at, so the error return releases
    // whatever was handed out.
    merged.backup.reset(backup);
    const std::unique_ptr<po33_merge_copy, CopiesFree> owned_copies(copies);
    if (status != PO_OK) {
        Po33Error error = from_status(status);
        error.detail += " (packet " + std::to_string(merged.report.failing_packet) + ", take " +
                        std::to_string(merged.report.failing_take) + ")";
        return fail(std::move(error));
    }
    merged.copies.reserve(copy_count);
    for (std::size_t i = 0; i < copy_count; i++)
        merged.copies.push_back(
            {copies[i].packet_index, copies[i].take_index, copies[i].start_frame, copies[i].nibble_position});

    auto plan = join_plan(merged.copies, merged.report.packets, frame_counts);
    if (!plan)
        return fail(make_error("takes-incomplete", "the takes merge, but no recording joined from them carries every packet"));
    align_phases(*plan, merged.copies, takes);
    merged.joined = std::move(*plan);
    return merged;
}

} // namespace voltane::po33

#include "po33/takes.h"

#include <cmath>

namespace voltane::po33 {

namespace {

// A take × packet table of optional frame positions or packet indices.
class Table {
  public:
    Table(std::size_t takes, std::uint64_t packets) : packets_(packets), cells_(takes * packets) {}
    std::optional<std::uint64_t> &at(std::size_t take, std::uint64_t packet) { return cells_[take * packets_ + packet]; }

  private:
    std::uint64_t packets_;
    std::vector<std::optional<std::uint64_t>> cells_;
};

} // namespace

std::optional<std::vector<JoinSegment>> join_plan(const std::vector<PacketCopy> &copies, std::uint64_t packet_count,
                                                  const std::vector<std::uint64_t> &frame_counts) {
    const std::uint64_t n = packet_count;
    const std::size_t k = frame_counts.size();
    if (n == 0 || k == 0) return std::nullopt;

    // start[take][packet]: the frame where the packet starts in that take, when it is intact there.
    Table start(k, n);
    for (const PacketCopy &copy : copies) {
        if (copy.take >= k || copy.packet >= n || !std::isfinite(copy.start_frame) || copy.start_frame < 0) continue;
        const double frame = std::round(copy.start_frame);
        if (frame < static_cast<double>(frame_counts[copy.take]))
            start.at(copy.take, copy.packet) = static_cast<std::uint64_t>(frame);
    }
    // run_end[take][packet]: the last packet of the run of intact packets starting there.
    Table run_end(k, n);
    for (std::size_t take = 0; take < k; take++) {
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
    while (reach + 1 < n) {
        // Switch as late as possible, to the take that then reaches furthest.
        std::optional<std::uint64_t> best_packet;
        std::size_t best_take = 0;
        for (std::uint64_t m = reach; m > last_switch; m--) {
            for (std::size_t v = 0; v < k; v++) {
                if (v == current || !run_end.at(v, m) || *run_end.at(v, m) <= reach) continue;
                if (!best_packet || *run_end.at(v, m) > *run_end.at(best_take, *best_packet)) {
                    best_packet = m;
                    best_take = v;
                }
            }
        }
        if (!best_packet) return std::nullopt;
        const std::uint64_t switch_frame = *start.at(current, *best_packet);
        if (from >= switch_frame) return std::nullopt;
        segments.push_back({current, from, switch_frame});
        from = *start.at(best_take, *best_packet);
        last_switch = *best_packet;
        reach = *run_end.at(best_take, *best_packet);
        current = best_take;
    }
    if (from >= frame_counts[current]) return std::nullopt;
    segments.push_back({current, from, frame_counts[current]});
    return segments;
}

} // namespace voltane::po33

// Kept takes and how they are joined. The store keeps recordings of a backup that did not decode
// by themselves, so that a later take can be merged with them. Takes are shared: a merge works on
// its own references outside the lock, and a take is released when its last reference goes. The
// join plan says which stretches of which takes, played end to end, carry every packet intact.
#pragma once

#include "commands/result.h"
#include "po33/error.h"
#include "po33/library.h"

#include "po/po33_merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace voltane::po33 {

// At most this many takes are kept before a new one is inserted; the new one makes one more.
inline constexpr std::size_t kKeptTakesBeforeInsert = 3;

// A kept take: the library's candidate stream with its symbol timing, and the recording it came
// from (its length in frames and its rate), which the join plan and the merge check need.
struct Take {
    TakePtr take;
    std::uint64_t frames = 0;
    std::uint32_t sample_rate = 0;
    bool channels_swapped = false; // the right channel carried each nibble's high two bits
};

template <class Item> class Store {
  public:
    struct Admitted {
        std::vector<std::shared_ptr<const Item>> named; // in the order named
        std::uint32_t new_id = 0;
    };

    // Resolves the named ids, makes room, and keeps `take` under a new id, all under one lock.
    // Errors (nothing is kept then): an id named twice ("internal"), an id no longer kept
    // ("take-missing"). Room is made by dropping, while more than three takes are kept, the
    // lowest id not named here, or the lowest id when every kept take is named.
    Result<Admitted, Po33Error> admit(const std::vector<std::uint32_t> &named, std::shared_ptr<const Item> take) {
        std::lock_guard lock(mutex_);
        Admitted admitted;
        for (std::size_t i = 0; i < named.size(); i++) {
            const std::uint32_t id = named[i];
            for (std::size_t j = 0; j < i; j++) {
                if (named[j] == id) return fail(make_error("internal", "take " + std::to_string(id) + " named twice"));
            }
            auto found = takes_.find(id);
            if (found == takes_.end())
                return fail(make_error("take-missing", "take " + std::to_string(id) + " is no longer kept"));
            admitted.named.push_back(found->second);
        }
        while (takes_.size() > kKeptTakesBeforeInsert) takes_.erase(eviction_victim(named));
        last_id_ = last_id_ == UINT32_MAX ? 1 : last_id_ + 1;
        takes_[last_id_] = std::move(take);
        admitted.new_id = last_id_;
        return admitted;
    }

    // Forgets the given ids; unknown ids are ignored.
    void remove(const std::vector<std::uint32_t> &ids) {
        std::lock_guard lock(mutex_);
        for (std::uint32_t id : ids) takes_.erase(id);
    }

    // The kept ids in increasing order.
    std::vector<std::uint32_t> ids() const {
        std::lock_guard lock(mutex_);
        std::vector<std::uint32_t> out;
        for (const auto &entry : takes_) out.push_back(entry.first);
        return out;
    }

  private:
    using Map = std::map<std::uint32_t, std::shared_ptr<const Item>>;

    typename Map::iterator eviction_victim(const std::vector<std::uint32_t> &named) {
        for (auto it = takes_.begin(); it != takes_.end(); ++it) {
            if (std::find(named.begin(), named.end(), it->first) == named.end()) return it;
        }
        return takes_.begin();
    }

    mutable std::mutex mutex_; // guards the map and the last id, never a merge
    Map takes_;
    std::uint32_t last_id_ = 0;
};

// The take store of the application, one per process.
using TakeStore = Store<Take>;

// Where one take carried one packet intact: the packet's index in the merged body, the take's
// index in merge order, and the sample position in that take's recording where the packet starts.
struct PacketCopy {
    std::uint64_t packet = 0;
    std::uint64_t take = 0;
    double start_frame = 0;
    std::uint64_t nibble_position = 0; // where the packet starts in the take's stream
};

// One stretch of a take's recording, [start_frame, end_frame).
struct JoinSegment {
    std::size_t take = 0;
    std::uint64_t start_frame = 0;
    std::uint64_t end_frame = 0;
    // How far the stretch's carrier (left, right channel) is turned, as a fraction 0..1 of a full
    // turn, so that it goes on from the stretch before it at the cut: the data rides on the phase
    // steps between symbols, a take that went through damage carries on at another phase than the
    // take before the cut, and a cut at whole frames leaves the two takes' symbols up to a frame
    // apart, which at about six frames per symbol is a large part of a turn.
    std::array<double, 2> carrier_turns{};

    bool operator==(const JoinSegment &) const = default;
};

// Chooses stretches of the takes that, laid end to end, carry each of `packet_count` packets
// intact: it starts with the take whose first run of intact packets is longest, and each time the
// current take's run ends it switches, at the latest packet start it can, to the take whose run
// from there reaches furthest. `frame_counts` holds each take's length in frames. Nothing when no
// such recording exists (a packet no take carries, or switch points that would overlap).
std::optional<std::vector<JoinSegment>> join_plan(const std::vector<PacketCopy> &copies, std::uint64_t packet_count,
                                                  const std::vector<std::uint64_t> &frame_counts);

// Sets each stretch's carrier turns so that every cut keeps the carrier's phase: the phase of a
// take at a packet start, in quarter turns from the start packet, is the sum of the phase steps
// its stream decided before that packet, per channel; to that comes the part of a symbol by which
// the entering take's packet start falls off the whole frame where the cut is made, compared with
// the leaving take's. The first stretch is not turned.
void align_phases(std::vector<JoinSegment> &segments, const std::vector<PacketCopy> &copies,
                  const std::vector<std::shared_ptr<const Take>> &takes);

struct Merged {
    BackupPtr backup;
    po33_merge_report report{};
    std::vector<PacketCopy> copies;
    std::vector<JoinSegment> joined;
};

// Merges the takes in the given order (the earlier takes first, the new take last) and plans how
// to join their recordings. The takes must share one sample rate ("take-format"). A merge failure
// is the error of its status, its detail naming the failing packet and take; a merge that no
// joined recording carries completely is "takes-incomplete". Runs without any lock: the takes
// are shared and immutable.
Result<Merged, Po33Error> merge(const std::vector<std::shared_ptr<const Take>> &takes);

} // namespace voltane::po33

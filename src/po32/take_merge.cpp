/*
 * Lines up the keyed packets of several takes and builds one ordered list of parts from them. Each
 * take becomes a sequence of key numbers with marks where a gap lies; from these sequences one
 * copy is chosen per key, the witnessed neighbours are gathered, a single order is computed and
 * that order is checked against the intact junctions. The steps share the key numbering, which
 * must be complete before the later steps size their tables by it. Any step that finds a
 * contradiction returns a refusal, and the merge stops there.
 */
#include "po32/take_merge.h"

#include "po/po32.h"

#include <algorithm>
#include <queue>
#include <tuple>
#include <unordered_map>

namespace voltane::po32 {

std::optional<PacketKey> packet_key(uint16_t tag, std::span<const uint8_t> payload) {
    if (payload.empty()) return std::nullopt;
    switch (tag) {
    case PO32_TAG_PATTERN: return PacketKey{KeyKind::pattern, payload[0], 0};
    case PO32_TAG_STATE: return PacketKey{KeyKind::state, payload[0], 0};
    case PO32_TAG_PATCH: {
        // The high four bits of the first byte give the side and the low four the instrument less
        // one: 0x13 is instrument 4, side 0, and 0x2F is instrument 16, side 1. A byte such as
        // 0x30 gets no key.
        const uint8_t side_code = payload[0] & 0xF0;
        if (side_code != 0x10 && side_code != 0x20) return std::nullopt;
        return PacketKey{KeyKind::patch, static_cast<uint8_t>((payload[0] & 0x0F) + 1),
                         static_cast<uint8_t>(side_code == 0x10 ? 0 : 1)};
    }
    default: return std::nullopt;
    }
}

namespace {

using Reason = Refusal::Reason;

Refusal disagree(std::optional<PacketKey> key) { return {Reason::takes_disagree, key, 0}; }

// One take's view for merging: its keys (as numbers) in recovered order, each once, the packet
// behind each, and whether a gap lies in each junction (before the first key, between
// neighbours, after the last).
struct Sequence {
    std::vector<std::size_t> keys;
    // Runs parallel to keys and points into the caller's recoveries, while breaks is one entry
    // longer than both.
    std::vector<const RecoveredPacket *> packets;
    std::vector<bool> breaks;
};

// Numbers keys in order of first appearance across the takes.
class KeyNumbers {
  public:
    std::size_t number(const PacketKey &key) {
        // A known key keeps its number and a new one gets the current count, so numbers run from 0
        // without holes. Later steps use them as vector indexes and to settle ties in the order.
        auto [found, added] = numbers_.try_emplace(key, keys_.size());
        if (added) keys_.push_back(key);
        return found->second;
    }
    const PacketKey &key(std::size_t number) const { return keys_[number]; }
    std::size_t size() const { return keys_.size(); }

  private:
    std::unordered_map<PacketKey, std::size_t, PacketKeyHash> numbers_;
    std::vector<PacketKey> keys_;
};

std::optional<Refusal> build_sequence(const Recovery &take, std::size_t take_index, KeyNumbers &numbers,
                                      Sequence &sequence) {
    std::unordered_map<std::size_t, const RecoveredPacket *> seen;
    std::vector<std::size_t> indices; // recovered-packet index behind each key
    for (std::size_t i = 0; i < take.packets.size(); i++) {
        const RecoveredPacket &packet = take.packets[i];
        const auto key = packet_key(packet.tag, packet.payload);
        // A packet without a key leaves no trace in the sequence, so the keyed packets on either
        // side of it count as neighbours unless a gap lies between them.
        if (!key) continue;
        const std::size_t number = numbers.number(*key);
        if (auto found = seen.find(number); found != seen.end()) {
            // A second copy with the same payload is dropped and the key stays at its first place;
            // a different payload makes the key ambiguous within this take.
            if (found->second->payload != packet.payload) return Refusal{Reason::repeated_in_take, key, take_index};
            continue;
        }
        seen.emplace(number, &packet);
        sequence.keys.push_back(number);
        sequence.packets.push_back(&packet);
        indices.push_back(i);
    }
    // A gap recovered after n packets lies in the junction before the first key whose packet
    // index is at least n.
    sequence.breaks.assign(sequence.keys.size() + 1, false);
    for (const Gap &gap : take.gaps) {
        // The search relies on indices ascending, which the loop above ensures. With keyed packets
        // at 0, 2 and 3, a gap after 1 packet marks junction 1, and a gap after 4 packets marks
        // junction 3, behind the last key.
        const auto junction = std::lower_bound(indices.begin(), indices.end(), gap.packets_before) - indices.begin();
        sequence.breaks[static_cast<std::size_t>(junction)] = true;
    }
    return std::nullopt;
}

// Sets a slot that may be given one value only; false when it already holds another.
bool set_once(std::optional<std::size_t> &slot, std::size_t value) {
    if (slot && *slot != value) return false;
    slot = value;
    return true;
}

struct Witnessed {
    std::vector<std::optional<std::size_t>> successor, predecessor;
    std::optional<std::size_t> start, end;
};

std::optional<Refusal> witness_order(std::span<const Sequence> sequences, const KeyNumbers &numbers,
                                     Witnessed &witnessed) {
    const std::size_t count = numbers.size();
    witnessed.successor.assign(count, std::nullopt);
    witnessed.predecessor.assign(count, std::nullopt);
    for (const Sequence &sequence : sequences) {
        const std::size_t n = sequence.keys.size();
        // A take without keyed packets says nothing about start, end or neighbours.
        if (n == 0) continue;
        if (!sequence.breaks[0] && !set_once(witnessed.start, sequence.keys[0]))
            return disagree(numbers.key(sequence.keys[0]));
        for (std::size_t j = 1; j < n; j++) {
            if (sequence.breaks[j]) continue;
            const std::size_t a = sequence.keys[j - 1], b = sequence.keys[j];
            // Both directions are recorded because each catches a different conflict: the
            // successor finds A followed by B in one take and by C in another, the predecessor
            // finds C preceded by A in one and by B in another.
            if (!set_once(witnessed.successor[a], b)) return disagree(numbers.key(a));
            if (!set_once(witnessed.predecessor[b], a)) return disagree(numbers.key(b));
        }
        if (!sequence.breaks[n] && !set_once(witnessed.end, sequence.keys[n - 1]))
            return disagree(numbers.key(sequence.keys[n - 1]));
    }
    const auto &start = witnessed.start, &end = witnessed.end;
    // Catches one take that starts intact at B while another read A directly before B; the next
    // check is its mirror image at the end.
    if (start && witnessed.predecessor[*start]) return disagree(numbers.key(*start));
    if (end && witnessed.successor[*end]) return disagree(numbers.key(*end));
    // A single part can be both first and last only when it is the sole key.
    if (start && end && *start == *end && count >= 2) return disagree(numbers.key(*start));
    return std::nullopt;
}

// Orders all keys so that every take's sequence is respected, preferring the start part, then
// the others in order of first appearance, then the end part. Nothing when no such order puts
// the start part first and the end part last.
std::optional<std::vector<std::size_t>> combined_order(std::span<const Sequence> sequences, std::size_t count,
                                                       const Witnessed &witnessed) {
    std::vector<std::vector<std::size_t>> followers(count);
    std::vector<std::size_t> waiting(count, 0); // predecessors not yet placed
    for (const Sequence &sequence : sequences)
        for (std::size_t j = 1; j < sequence.keys.size(); j++) {
            // Pairs with a gap between them count too, since a gap hides parts but does not change
            // the order of those around it. Two takes that both read A then B add the edge twice,
            // raising waiting[B] to 2, and placing A later takes both off again.
            followers[sequence.keys[j - 1]].push_back(sequence.keys[j]);
            waiting[sequence.keys[j]]++;
        }
    auto rank = [&](std::size_t key) {
        // Comparing a key with an empty optional yields false, so without a witnessed start or end
        // every key falls into the middle class.
        const int klass = key == witnessed.start ? 0 : key == witnessed.end ? 2 : 1;
        return std::make_tuple(klass, key);
    };
    // The queue puts its largest element on top, so the comparison is reversed to bring out the
    // lowest rank.
    auto later = [&](std::size_t x, std::size_t y) { return rank(x) > rank(y); };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> ready(later);
    for (std::size_t key = 0; key < count; key++)
        if (waiting[key] == 0) ready.push(key);
    std::vector<std::size_t> order;
    while (!ready.empty()) {
        const std::size_t key = ready.top();
        ready.pop();
        order.push_back(key);
        for (std::size_t next : followers[key])
            if (--waiting[next] == 0) ready.push(next);
    }
    // Keys on a cycle never get down to zero waiting, as when one take has A before B and another
    // B before A, so they are absent from the order.
    if (order.size() != count) return std::nullopt; // a cycle
    // The rank only chooses among keys that are ready. If a take has some key before the start
    // part, even across a gap, that key is placed first and the order is rejected here.
    if (witnessed.start && order.front() != *witnessed.start) return std::nullopt;
    if (witnessed.end && order.back() != *witnessed.end) return std::nullopt;
    return order;
}

// Chooses the copy of each key: the first clean one (every clean copy must agree), else the
// only payload all repaired copies agree on.
std::optional<Refusal> choose_copies(std::span<const Sequence> sequences, const KeyNumbers &numbers,
                                     std::vector<const RecoveredPacket *> &chosen, uint32_t &overruled) {
    std::vector<std::vector<const RecoveredPacket *>> copies(numbers.size());
    for (const Sequence &sequence : sequences)
        for (std::size_t j = 0; j < sequence.keys.size(); j++) copies[sequence.keys[j]].push_back(sequence.packets[j]);
    chosen.assign(numbers.size(), nullptr);
    for (std::size_t key = 0; key < numbers.size(); key++) {
        const RecoveredPacket *first_clean = nullptr;
        for (const RecoveredPacket *copy : copies[key]) {
            if (copy->how != Obtained::clean) continue;
            if (first_clean == nullptr) first_clean = copy;
            else if (copy->payload != first_clean->payload) return disagree(numbers.key(key));
        }
        if (first_clean != nullptr) {
            // Clean copies all agree by now, so only repaired ones can differ and be counted.
            for (const RecoveredPacket *copy : copies[key])
                if (copy->payload != first_clean->payload) overruled++;
            chosen[key] = first_clean;
            continue;
        }
        // There is no majority vote: repaired payloads X, X and Y are refused.
        for (const RecoveredPacket *copy : copies[key])
            if (copy->payload != copies[key].front()->payload)
                return Refusal{Reason::repairs_disagree, numbers.key(key), 0};
        chosen[key] = copies[key].front();
    }
    return std::nullopt;
}

// Every junction a take read intact must join neighbours of the combined order; it covers that
// place. The places no take covered are missing.
std::optional<Refusal> cover(std::span<const Sequence> sequences, std::span<const std::size_t> order,
                             const KeyNumbers &numbers, std::vector<MissingSpan> &missing) {
    const std::size_t count = order.size();
    std::vector<std::size_t> place(count);
    // Inverts the order: with order 2, 0, 1, key 2 has place 0, key 0 place 1 and key 1 place 2.
    for (std::size_t i = 0; i < count; i++) place[order[i]] = i;
    std::vector<bool> covered(count + 1, false);
    for (const Sequence &sequence : sequences) {
        const std::size_t n = sequence.keys.size();
        if (n == 0) continue;
        if (!sequence.breaks[0]) {
            if (place[sequence.keys[0]] != 0) return disagree(numbers.key(sequence.keys[0]));
            covered[0] = true;
        }
        for (std::size_t j = 1; j < n; j++) {
            if (sequence.breaks[j]) continue;
            const std::size_t a = sequence.keys[j - 1], b = sequence.keys[j];
            // If one take read A and B intact but another has C between them across gaps, the
            // order is A, C, B; B is then at place 2 instead of 1 and the merge is refused.
            if (place[b] != place[a] + 1) return disagree(numbers.key(a));
            covered[place[b]] = true;
        }
        if (!sequence.breaks[n]) {
            if (place[sequence.keys[n - 1]] != count - 1) return disagree(numbers.key(sequence.keys[n - 1]));
            covered[count] = true;
        }
    }
    // Entry i is the junction before place i, and entry count is the one after the last part. If
    // no take has a keyed packet, the single junction is reported with neither neighbour set.
    for (std::size_t i = 0; i <= count; i++) {
        if (covered[i]) continue;
        MissingSpan span;
        if (i > 0) span.after = numbers.key(order[i - 1]);
        if (i < count) span.before = numbers.key(order[i]);
        missing.push_back(span);
    }
    return std::nullopt;
}

} // namespace

MergeResult merge(std::span<const Recovery> takes) {
    MergeResult result;
    KeyNumbers numbers;
    std::vector<Sequence> sequences(takes.size());
    for (std::size_t t = 0; t < takes.size(); t++)
        if ((result.refusal = build_sequence(takes[t], t, numbers, sequences[t]))) return result;

    // Copies are chosen before the order is examined, so conflicting payloads are reported ahead
    // of conflicting neighbours.
    std::vector<const RecoveredPacket *> chosen;
    uint32_t overruled = 0;
    if ((result.refusal = choose_copies(sequences, numbers, chosen, overruled))) return result;

    Witnessed witnessed;
    if ((result.refusal = witness_order(sequences, numbers, witnessed))) return result;
    const auto order = combined_order(sequences, numbers.size(), witnessed);
    if (!order) {
        // No key is given, since the failure belongs to the order as a whole and not to one part.
        result.refusal = disagree(std::nullopt);
        return result;
    }
    if ((result.refusal = cover(sequences, *order, numbers, result.merged.missing))) return result;

    // The parts refer to packets inside takes, so the recoveries must outlive the result and stay
    // unmoved.
    for (std::size_t key : *order) result.merged.parts.push_back(std::cref(*chosen[key]));
    result.merged.overruled_repairs = overruled;
    return result;
}

} // namespace voltane::po32

// How often the recovery decoder answers a WRONG packet, by kind of audio damage and by the way
// the packet was obtained. A user sends what was decoded back to the device, so a wrong payload
// reported as read is worse than a gap; this program counts both.
//
// Every case renders a short transfer of every kind of packet (two sounds with their knobs, two
// patterns, a state), damages the audio once at a random sample inside a random packet, and
// runs recover() and the decode command over it. Each recovered packet is compared with the
// transfer's packet at its place: correct, WRONG (another tag or payload) or stray (at no packet
// boundary of the transfer); packets of the transfer without a recovered one are lost. The
// command's records (patches, patterns, knobs, state) are compared with the transfer's.
//
// Usage: po32_recovery_audit [cases per kind (300)] [first seed (1)] [kind name]
// Everything is seeded by case, so a case listed as wrong can be rebuilt from its kind and seed.
#include "po32/decode_output.h"
#include "po32/decode_transfer.h"
#include "po32/recover.h"

#include "support/damage.h"
#include "support/po32_frames.h"
#include "support/po32_signals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace voltane::po32;
using po32recovery::kRate;
using po32recovery::PacketPlace;
using po32recovery::samples_per_bit;

struct Transfer {
    std::vector<PacketPlace> places;
    std::vector<uint8_t> frame;
    std::vector<float> samples;
    nlohmann::ordered_json truth; // the decode result the undamaged transfer gives
};

Transfer make_transfer(std::mt19937 &rng) {
    std::vector<po32_packet> packets;
    for (int sound = 0; sound < 2; sound++) {
        po32_patch left = po32test::random_patch(rng), right = po32test::random_patch(rng);
        right.instrument = left.instrument;
        left.side = 0;
        right.side = 1;
        po32_knob knob = po32test::random_knob(rng);
        knob.instrument = left.instrument;
        packets.push_back(po32test::encode(PO32_TAG_PATCH, &left));
        packets.push_back(po32test::encode(PO32_TAG_PATCH, &right));
        packets.push_back(po32test::encode(PO32_TAG_KNOB, &knob));
    }
    for (int i = 0; i < 2; i++) {
        po32_pattern pattern = po32test::random_pattern(rng);
        packets.push_back(po32test::encode(PO32_TAG_PATTERN, &pattern));
    }
    po32_state state = po32test::random_state(rng);
    packets.push_back(po32test::encode(PO32_TAG_STATE, &state));
    const std::vector<uint8_t> frame = po32test::build_frame(packets);

    Transfer transfer;
    transfer.places = po32recovery::packet_places(frame);
    transfer.frame = frame;
    transfer.samples = po32test::render(frame, kRate);
    PacketCollector collector;
    for (const auto &place : transfer.places)
        collect_packet(place.tag, place.payload.data(), place.payload.size(), collector);
    transfer.truth = decode_output_json(static_cast<uint32_t>(transfer.places.size()), true, collector, std::nullopt);
    return transfer;
}

// The kinds of damage, each applied at sample `at`.
enum class Kind {
    dropout1,
    dropout3,
    dropout5,
    click,
    inverted_aligned,
    inverted_misaligned,
    noise_burst,
    half_symbol_removed,
    count
};

const char *kind_name(Kind kind) {
    switch (kind) {
    case Kind::dropout1: return "dropout-1ms";
    case Kind::dropout3: return "dropout-3ms";
    case Kind::dropout5: return "dropout-5ms";
    case Kind::click: return "click";
    case Kind::inverted_aligned: return "inverted-aligned";
    case Kind::inverted_misaligned: return "inverted-misaligned";
    case Kind::noise_burst: return "noise-burst-2ms";
    case Kind::half_symbol_removed: return "half-symbol-removed";
    case Kind::count: break;
    }
    return "";
}

double mean_square(const std::vector<float> &samples) {
    double sum = 0;
    for (float v : samples) sum += double{v} * v;
    return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

void negate(std::vector<float> &samples, std::size_t first, std::size_t count) {
    for (std::size_t n = first; n < first + count && n < samples.size(); n++) samples[n] = -samples[n];
}

// Damages the recording at a random sample of packet `place`.
void damage(std::vector<float> &samples, Kind kind, const PacketPlace &place, std::mt19937 &rng) {
    const double per_bit = samples_per_bit();
    std::uniform_real_distribution<double> within(0.0, 1.0);
    const double first = place.first_bit * per_bit, span = place.bit_count * per_bit;
    const auto at = static_cast<std::size_t>(first + within(rng) * span);
    auto zero = [&](double seconds) {
        const auto count = static_cast<std::size_t>(std::lround(seconds * kRate));
        std::fill(samples.begin() + static_cast<long>(at),
                  samples.begin() + static_cast<long>(std::min(samples.size(), at + count)), 0.0f);
    };
    const auto symbol = static_cast<std::size_t>(std::lround(per_bit));
    switch (kind) {
    case Kind::dropout1: zero(0.001); break;
    case Kind::dropout3: zero(0.003); break;
    case Kind::dropout5: zero(0.005); break;
    case Kind::click: {
        // Four samples driven to full scale, alternating, as a knock or a plug pulled gives.
        float value = (rng() & 1) ? 1.0f : -1.0f;
        for (std::size_t n = at; n < at + 4 && n < samples.size(); n++, value = -value) samples[n] = value;
        break;
    }
    case Kind::inverted_aligned: {
        const auto bit = static_cast<std::size_t>(at / per_bit);
        const auto begin = static_cast<std::size_t>(std::lround(bit * per_bit));
        negate(samples, begin, static_cast<std::size_t>(std::lround((bit + 1) * per_bit)) - begin);
        break;
    }
    case Kind::inverted_misaligned: negate(samples, at, symbol); break;
    case Kind::noise_burst: {
        std::normal_distribution<double> noise(0.0, std::sqrt(mean_square(samples) * std::pow(10.0, -6.0 / 10.0)));
        const auto count = static_cast<std::size_t>(std::lround(0.002 * kRate));
        for (std::size_t n = at; n < at + count && n < samples.size(); n++)
            samples[n] = static_cast<float>(samples[n] + noise(rng));
        break;
    }
    case Kind::half_symbol_removed: {
        const std::size_t count = std::min(symbol / 2, samples.size() - at);
        samples.erase(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + count));
        break;
    }
    case Kind::count: break;
    }
}

// Counts for one kind of damage.
struct Tally {
    int cases = 0;
    int correct[3] = {}, wrong[3] = {}; // by Obtained
    int stray = 0;                      // recovered packets at no packet boundary of the transfer
    int lost = 0;                       // transfer packets without a recovered packet
    int lost_undamaged = 0;             // ... of them, packets the damage did not touch
    int no_result = 0;                  // recover() answered nothing
    int ambiguous_repairs = 0;           // flip searches that found several repairs and took none
    int command_wrong = 0; // records of the command's answer the transfer does not hold
    int command_lost = 0;  // records of the transfer the command's answer lacks
    double seconds = 0;

    void add(const Tally &other) {
        cases += other.cases;
        for (int h = 0; h < 3; h++) {
            correct[h] += other.correct[h];
            wrong[h] += other.wrong[h];
        }
        stray += other.stray;
        lost += other.lost;
        lost_undamaged += other.lost_undamaged;
        no_result += other.no_result;
        ambiguous_repairs += other.ambiguous_repairs;
        command_wrong += other.command_wrong;
        command_lost += other.command_lost;
        seconds += other.seconds;
    }
};

// How many items of `items` are missing from `pool` (each pool item matches once).
int unmatched(const nlohmann::ordered_json &items, nlohmann::ordered_json pool) {
    int missing = 0;
    for (const auto &item : items) {
        auto found = std::find(pool.begin(), pool.end(), item);
        if (found == pool.end()) {
            missing++;
        } else {
            pool.erase(found);
        }
    }
    return missing;
}

nlohmann::ordered_json as_list(const nlohmann::ordered_json &state) {
    return state.is_null() ? nlohmann::ordered_json::array() : nlohmann::ordered_json::array({state});
}

// Compares the command's answer with the transfer, record by record.
void compare_command(const nlohmann::ordered_json &answer, const nlohmann::ordered_json &truth, Tally &tally,
                     std::string &note) {
    for (const char *key : {"patches", "patterns", "knobs"}) {
        const int wrong = unmatched(answer[key], truth[key]);
        tally.command_wrong += wrong;
        tally.command_lost += unmatched(truth[key], answer[key]);
        if (wrong) note += std::string(" command-wrong-") + key;
    }
    const int wrong = unmatched(as_list(answer["state"]), as_list(truth["state"]));
    tally.command_wrong += wrong;
    tally.command_lost += unmatched(as_list(truth["state"]), as_list(answer["state"]));
    if (wrong) note += " command-wrong-state";
}

// After a deletion the decisions behind it may sit one index earlier; a packet is at a place
// when its start lies within this many decisions of it.
constexpr long kPlaceTolerance = 2;

const char *how_name(Obtained how) {
    switch (how) {
    case Obtained::clean: return "clean";
    case Obtained::repaired: return "repaired";
    case Obtained::redemodulated: return "redemodulated";
    }
    return "";
}

// Runs one case; answers a note naming what went wrong (empty when nothing did).
// Lists, for a case run on its own, where the damage changed the decisions and every recovered
// packet with the payload bytes that differ from the transfer's (received/sent).
void show_decisions(const Transfer &transfer) {
    for (const auto &place : transfer.places)
        std::printf("  packet at bit %zu: tag %04x, %zu bytes\n", place.first_bit, place.tag, place.payload.size());
    const Bits sent = po32recovery::frame_bits(transfer.frame), got = demodulate_bits(transfer.samples, kRate);
    std::printf("  %zu decisions for %zu bits; differing at:", got.size(), sent.size());
    for (std::size_t i = 0; i < std::min(got.size(), sent.size()); i++)
        if (got[i] != sent[i]) std::printf(" %zu", i);
    std::printf("\n");
}

void show_packet(const RecoveredPacket &packet, const PacketPlace &place) {
    std::printf("  recovered %s at %llu: tag %04x, %zu bytes;", how_name(packet.how),
                static_cast<unsigned long long>(packet.start), packet.tag, packet.payload.size());
    for (std::size_t b = 0; b < std::min(packet.payload.size(), place.payload.size()); b++)
        if (packet.payload[b] != place.payload[b]) std::printf(" [%zu]%02x/%02x", b, packet.payload[b], place.payload[b]);
    std::printf("\n");
}

// Runs one case; answers a note naming what went wrong (empty when nothing did).
std::string run_case(Kind kind, uint32_t seed, bool detailed, Tally &tally) {
    std::mt19937 rng(seed);
    Transfer transfer = make_transfer(rng);
    const std::size_t target = rng() % transfer.places.size();
    damage(transfer.samples, kind, transfer.places[target], rng);
    if (detailed) show_decisions(transfer);
    tally.cases++;

    std::string note;
    const auto started = std::chrono::steady_clock::now();
    const auto recovery = recover(transfer.samples, kRate);
    const auto answer = decode_transfer(transfer.samples, kRate);
    tally.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<bool> found(transfer.places.size(), false);
    if (!recovery) {
        tally.no_result++;
    } else {
        tally.ambiguous_repairs += static_cast<int>(recovery->counters.ambiguous_repairs);
        for (const auto &packet : recovery->packets) {
            const auto how = static_cast<std::size_t>(packet.how);
            auto place = std::find_if(transfer.places.begin(), transfer.places.end(), [&](const PacketPlace &p) {
                return std::labs(static_cast<long>(p.first_bit) - static_cast<long>(packet.start)) <= kPlaceTolerance;
            });
            if (place == transfer.places.end()) {
                tally.stray++;
                note += std::string(" stray-") + how_name(packet.how);
                continue;
            }
            const auto index = static_cast<std::size_t>(place - transfer.places.begin());
            found[index] = true;
            if (detailed) show_packet(packet, *place);
            if (place->tag == packet.tag && place->payload == packet.payload) {
                tally.correct[how]++;
            } else {
                tally.wrong[how]++;
                note += std::string(" WRONG-") + how_name(packet.how) + "@packet" + std::to_string(index);
            }
        }
    }
    for (std::size_t i = 0; i < found.size(); i++) {
        if (found[i]) continue;
        tally.lost++;
        if (i != target) tally.lost_undamaged++;
    }

    const nlohmann::ordered_json nothing = {{"patches", nlohmann::ordered_json::array()},
                                            {"patterns", nlohmann::ordered_json::array()},
                                            {"knobs", nlohmann::ordered_json::array()},
                                            {"state", nullptr}};
    compare_command(answer ? *answer : nothing, transfer.truth, tally, note);
    if (!note.empty()) note = "damaged packet " + std::to_string(target) + ":" + note;
    return note;
}

void print_row(const char *name, const Tally &t) {
    std::printf("%-20s %5d | %5d %4d | %5d %4d | %5d %4d | %5d | %5d %5d | %4d | %4d | %5d %5d | %6.1f\n", name,
                t.cases, t.correct[0], t.wrong[0], t.correct[1], t.wrong[1], t.correct[2], t.wrong[2], t.stray, t.lost,
                t.lost_undamaged, t.no_result, t.ambiguous_repairs, t.command_wrong, t.command_lost,
                t.seconds * 1000.0 / std::max(1, t.cases));
}

} // namespace

int main(int argc, char **argv) {
    const int cases = argc > 1 ? std::atoi(argv[1]) : 300;
    const uint32_t first_seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
    const char *only = argc > 3 ? argv[3] : nullptr;
    const bool detailed = cases == 1; // one case: show what happened to it

    std::printf("%d cases per kind from seed %u; a case's seed is first seed + index\n", cases, first_seed);
    std::printf("%-20s %5s | %10s | %10s | %10s | %5s | %11s | %4s | %4s | %11s | %6s\n", "", "", "clean", "repaired",
                "redemod", "", "lost", "no", "flip", "command", "");
    std::printf("%-20s %5s | %5s %4s | %5s %4s | %5s %4s | %5s | %5s %5s | %4s | %4s | %5s %5s | %6s\n", "damage",
                "cases", "ok", "WRNG", "ok", "WRNG", "ok", "WRNG", "stray", "all", "other", "rslt", "ambg", "WRNG",
                "lost", "ms/cs");
    std::vector<std::string> notes;
    Tally total;
    for (int k = 0; k < static_cast<int>(Kind::count); k++) {
        const auto kind = static_cast<Kind>(k);
        if (only != nullptr && std::strcmp(only, kind_name(kind)) != 0) continue;
        Tally tally;
        for (int i = 0; i < cases; i++) {
            const uint32_t seed = first_seed + static_cast<uint32_t>(i);
            const std::string note = run_case(kind, seed, detailed, tally);
            if (!note.empty()) notes.push_back(std::string(kind_name(kind)) + " seed " + std::to_string(seed) + ": " + note);
        }
        print_row(kind_name(kind), tally);
        std::fflush(stdout);
        total.add(tally);
    }
    print_row("total", total);
    std::printf("\nlost other: packets the damage did not touch; flip ambg: flip searches that found several\n"
                "repairs (none taken); command: records of po32_decode_transfer's answer; ms/cs: milliseconds per\n"
                "case for recover() and the command together\n");
    std::printf("cases with a wrong or stray packet, or a wrong command record:\n");
    for (const auto &note : notes) std::printf("  %s\n", note.c_str());
    return 0;
}

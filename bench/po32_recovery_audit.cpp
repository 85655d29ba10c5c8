// How often the recovery decoder answers a WRONG packet, by kind of audio damage and by the way
// the packet was obtained. A user sends what was decoded back to the device, so a wrong payload
// reported as read is worse than a gap; this program counts both.
//
// Every case is a seeded damaged recording of the tests (support/audio_damage.h): a short
// transfer of every kind of packet, damaged once in its audio inside a random packet. The
// program runs recover() and the decode command over it. Each recovered packet is compared with the
// transfer's packet at its place: correct, WRONG (another tag or payload) or stray (at no packet
// boundary of the transfer); packets of the transfer without a recovered one are lost. The
// command's records (patches, patterns, knobs, state) are compared with the transfer's.
//
// Usage: po32_recovery_audit [cases per kind (300)] [first seed (1)] [damage name]
// Everything is seeded by case, so a case listed as wrong can be rebuilt from its damage and
// seed; asked for one case, the program also shows its decisions and recovered packets.
#include "po32/decode_output.h"
#include "po32/decode_transfer.h"
#include "po32/recover.h"

#include "support/audio_damage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace voltane::po32;
using namespace po32recovery;

// The decode result the undamaged transfer gives.
nlohmann::ordered_json truth_of(const DamagedRecording &recording) {
    PacketCollector collector;
    for (const auto &place : recording.places)
        collect_packet(place.tag, place.payload.data(), place.payload.size(), collector);
    return decode_output_json(static_cast<uint32_t>(recording.places.size()), true, collector, std::nullopt);
}

// Counts for one kind of damage.
struct Tally {
    int cases = 0;
    int correct[3] = {}, wrong[3] = {}; // by Obtained
    int stray = 0;                      // recovered packets at no packet boundary of the transfer
    int lost = 0;                       // transfer packets without a recovered packet
    int lost_undamaged = 0;             // ... of them, packets the damage did not touch
    int no_result = 0;                  // recover() answered nothing
    int ambiguous_repairs = 0;          // flip searches that found several repairs and took none
    int command_wrong = 0;              // records of the command's answer the transfer does not hold
    int command_lost = 0;               // records of the transfer the command's answer lacks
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

const char *how_name(Obtained how) {
    switch (how) {
    case Obtained::clean: return "clean";
    case Obtained::repaired: return "repaired";
    case Obtained::redemodulated: return "redemodulated";
    }
    return "";
}

// For a case run on its own: where the damage changed the decisions, and every recovered packet
// with the payload bytes that differ from the transfer's (recovered/sent).
void show_decisions(const DamagedRecording &recording) {
    for (const auto &place : recording.places)
        std::printf("  packet at bit %zu: tag %04x, %zu bytes\n", place.first_bit, place.tag, place.payload.size());
    const Bits sent = frame_bits(recording.frame), got = demodulate_bits(recording.samples, kRate).bits;
    std::printf("  %zu decisions for %zu bits; differing at:", got.size(), sent.size());
    for (std::size_t i = 0; i < std::min(got.size(), sent.size()); i++)
        if (got[i] != sent[i]) std::printf(" %zu", i);
    std::printf("\n");
}

void show_packet(const RecoveredPacket &packet, const PacketPlace &place) {
    std::printf("  recovered %s at %llu: tag %04x, %zu bytes;", how_name(packet.how),
                static_cast<unsigned long long>(packet.start), packet.tag, packet.payload.size());
    for (std::size_t b = 0; b < std::min(packet.payload.size(), place.payload.size()); b++) {
        if (packet.payload[b] != place.payload[b])
            std::printf(" [%zu]%02x/%02x", b, packet.payload[b], place.payload[b]);
    }
    std::printf("\n");
}

// Runs one case; answers a note naming what went wrong (empty when nothing did).
std::string run_case(AudioDamage damage, uint32_t seed, bool detailed, Tally &tally) {
    const DamagedRecording recording = damaged_recording(damage, seed);
    if (detailed) show_decisions(recording);
    tally.cases++;

    std::string note;
    const auto started = std::chrono::steady_clock::now();
    const auto recovery = recover(recording.samples, kRate);
    const auto answer = decode_transfer(recording.samples, kRate);
    tally.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<bool> found(recording.places.size(), false);
    if (!recovery) {
        tally.no_result++;
    } else {
        tally.ambiguous_repairs += static_cast<int>(recovery->counters.ambiguous_repairs);
        for (const auto &packet : recovery->packets) {
            const auto how = static_cast<std::size_t>(packet.how);
            const PacketPlace *place = place_at(recording.places, packet.start);
            if (place == nullptr) {
                tally.stray++;
                note += std::string(" stray-") + how_name(packet.how);
                continue;
            }
            const auto index = static_cast<std::size_t>(place - recording.places.data());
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
        if (i != recording.damaged) tally.lost_undamaged++;
    }

    const nlohmann::ordered_json nothing = {{"patches", nlohmann::ordered_json::array()},
                                            {"patterns", nlohmann::ordered_json::array()},
                                            {"knobs", nlohmann::ordered_json::array()},
                                            {"state", nullptr}};
    compare_command(answer ? *answer : nothing, truth_of(recording), tally, note);
    if (!note.empty()) note = "damaged packet " + std::to_string(recording.damaged) + ":" + note;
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
    for (int k = 0; k < static_cast<int>(AudioDamage::count); k++) {
        const auto damage = static_cast<AudioDamage>(k);
        const char *name = audio_damage_name(damage);
        if (only != nullptr && std::strcmp(only, name) != 0) continue;
        Tally tally;
        for (int i = 0; i < cases; i++) {
            const uint32_t seed = first_seed + static_cast<uint32_t>(i);
            const std::string note = run_case(damage, seed, detailed, tally);
            if (!note.empty()) notes.push_back(std::string(name) + " seed " + std::to_string(seed) + ": " + note);
        }
        print_row(name, tally);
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

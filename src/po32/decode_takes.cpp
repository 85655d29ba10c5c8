/*
 * Turns several recordings into one JSON report. Each take is recovered on its own, the recoveries
 * are merged, and the merged packets pass through a PacketCollector into the decode output. A take
 * that cannot be recovered or a refused merge ends the work early, with a null decode. Reports of
 * all outcomes are built by report_json, so a reader finds the same seven keys whichever way the
 * decode ended.
 */
#include "po32/decode_takes.h"

#include "po32/bit_stream.h"
#include "po32/decode_output.h"
#include "po32/take_merge.h"

#include <string>

namespace voltane::po32 {

using nlohmann::ordered_json;

namespace {

// An absent key becomes JSON null, so callers can pass an optional key on without testing it
// first.
ordered_json key_json(const std::optional<PacketKey> &key) {
    if (!key) return nullptr;
    switch (key->kind) {
    case KeyKind::patch: return {{"kind", "patch"}, {"instrument", key->a}, {"side", key->b}};
    case KeyKind::pattern: return {{"kind", "pattern"}, {"number", key->a}};
    case KeyKind::state: return {{"kind", "state"}};
    }
    return nullptr;
}

// Packets without a key count only as ignored, so "packets" plus "ignored" is the number of
// packets recovered from the take, and the counts by origin cover keyed packets alone.
ordered_json take_report_json(const Recovery &recovery) {
    uint32_t keyed = 0, clean = 0, repaired = 0, redemodulated = 0, ignored = 0;
    for (const auto &packet : recovery.packets) {
        if (!packet_key(packet.tag, packet.payload)) {
            ignored++;
            continue;
        }
        keyed++;
        switch (packet.how) {
        case Obtained::clean: clean++; break;
        case Obtained::repaired: repaired++; break;
        case Obtained::redemodulated: redemodulated++; break;
        }
    }
    ordered_json gaps = ordered_json::array();
    for (const Gap &gap : recovery.gaps) {
        // Gap positions are counted in symbols, and dividing by kSymbolRate gives seconds. The
        // cast makes the division floating-point, so parts of a second survive. Only a skip has an
        // end to report; for other kinds endSeconds is null.
        gaps.push_back({{"startSeconds", static_cast<double>(gap.start) / kSymbolRate},
                        {"endSeconds", gap.kind == GapKind::skip ? ordered_json(static_cast<double>(gap.end) / kSymbolRate)
                                                                 : ordered_json(nullptr)}});
    }
    return {{"packets", keyed},   {"clean", clean}, {"repaired", repaired}, {"redemodulated", redemodulated},
            {"ignored", ignored}, {"gaps", gaps},   {"reachedEnd", recovery.counters.found_tail}};
}

ordered_json refusal_json(const Refusal &refusal) {
    switch (refusal.reason) {
    case Refusal::Reason::takes_disagree: return {{"reason", "takesDisagree"}, {"key", key_json(refusal.key)}};
    case Refusal::Reason::repairs_disagree: return {{"reason", "repairsDisagree"}, {"key", key_json(refusal.key)}};
    case Refusal::Reason::repeated_in_take:
        return {{"reason", "repeatedInTake"}, {"take", refusal.take}, {"key", key_json(refusal.key)}};
    }
    return nullptr;
}

ordered_json take_reports_json(std::span<const Recovery> recoveries) {
    ordered_json reports = ordered_json::array();
    for (const Recovery &recovery : recoveries) reports.push_back(take_report_json(recovery));
    return reports;
}

// The JSON parts are taken by value and moved into place. Callers pass nullptr for a part that
// does not apply, which arrives here as JSON null, so the key stays present.
ordered_json report_json(const char *outcome, ordered_json decode, ordered_json missing, ordered_json refusal,
                         ordered_json no_transfer_take, ordered_json takes, uint32_t overruled) {
    return {{"outcome", outcome},
            {"decode", std::move(decode)},
            {"missing", std::move(missing)},
            {"refusal", std::move(refusal)},
            {"noTransferTake", std::move(no_transfer_take)},
            {"takes", std::move(takes)},
            {"overruledRepairs", overruled}};
}

} // namespace

Result<ordered_json> decode_takes(std::span<const TakeInput> takes) {
    if (takes.empty()) return fail(std::string("no takes to decode"));

    // The recoveries are kept until the end because they are needed twice: for the merge and then
    // for the per-take reports.
    std::vector<Recovery> recoveries;
    for (std::size_t t = 0; t < takes.size(); t++) {
        // The first failed recovery ends the decode, and t is its zero-based index. If the third
        // of four takes fails, noTransferTake is 2, "takes" holds the reports of the first two,
        // and the fourth is not tried.
        auto recovery = recover(takes[t].samples, takes[t].sample_rate);
        if (!recovery)
            return report_json("noTransfer", nullptr, ordered_json::array(), nullptr, t,
                               take_reports_json(recoveries), 0);
        recoveries.push_back(std::move(*recovery));
    }

    const MergeResult result = merge(recoveries);
    // A refusal is tested before merged is touched. The take reports are still complete here,
    // since all takes were recovered.
    if (result.refusal)
        return report_json("refused", nullptr, ordered_json::array(), refusal_json(*result.refusal), nullptr,
                           take_reports_json(recoveries), 0);

    const Merged &merged = result.merged;
    PacketCollector collector;
    for (const RecoveredPacket &part : merged.parts)
        collect_packet(part.tag, part.payload.data(), part.payload.size(), collector);
    ordered_json missing = ordered_json::array();
    for (const MissingSpan &span : merged.missing)
        missing.push_back({{"after", key_json(span.after)}, {"before", key_json(span.before)}});
    // Completeness depends on the merged result alone: a gap listed in one take's report does not
    // by itself make the outcome incomplete.
    const bool complete = merged.missing.empty();
    // The packet count is that of the merged parts, including parts from which the collector takes
    // nothing. No recovery counters are passed, as the figures for each take are already in
    // "takes".
    return report_json(complete ? "complete" : "incomplete",
                       decode_output_json(static_cast<uint32_t>(merged.parts.size()), complete, collector, std::nullopt),
                       std::move(missing), nullptr, nullptr, take_reports_json(recoveries), merged.overruled_repairs);
}

} // namespace voltane::po32

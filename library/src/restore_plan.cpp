/*
** Planning how a device capture goes back to its device: into its own slot or file, into
** another free slot, under a numbered file name, over what is there now, or not at all.
*/
#include "bin_rules.hpp"
#include "kestrel/names.hpp"
#include "kestrel/recycle.hpp"

#include <algorithm>

namespace kestrel {

namespace {

constexpr std::uint64_t last_number = 99'999;

RestorePlan refused(RefusalReason reason, std::optional<std::string> next_free_slot = {}) {
    RestorePlan plan;
    plan.outcome = PlanOutcome::Refused;
    plan.reason = reason;
    plan.next_free_slot = std::move(next_free_slot);
    return plan;
}

RestorePlan planned(PlanOutcome outcome, std::optional<std::string> name, RestoreTarget target) {
    RestorePlan plan;
    plan.outcome = outcome;
    plan.name = std::move(name);
    plan.target = std::move(target);
    return plan;
}

RestorePlan into_slot(const RecycleEntry &entry, const RestoreTarget &captured, std::string slot,
                      bool from_read_only) {
    RestorePlan plan =
        planned(PlanOutcome::NextFreeSlot, entry.name, RestoreTarget{captured.locator, slot});
    plan.from_read_only = from_read_only;
    return plan;
}

bool occupied(const RestoreContext &context, const std::string &slot) {
    return std::find(context.occupied_slots.begin(), context.occupied_slots.end(), slot) !=
           context.occupied_slots.end();
}

/* The first bank that lists `slot`, if any. */
const SlotBank *bank_of(const RestoreContext &context, const std::string &slot) {
    for (const SlotBank &bank : context.slot_banks)
        if (std::find(bank.slots.begin(), bank.slots.end(), slot) != bank.slots.end())
            return &bank;
    return nullptr;
}

/* The first free slot of a writable bank, banks and slots in the device's order. */
std::optional<std::string> first_writable_free(const RestoreContext &context) {
    for (const SlotBank &bank : context.slot_banks) {
        if (bank.read_only)
            continue;
        for (const std::string &slot : bank.slots)
            if (!occupied(context, slot))
                return slot;
    }
    return std::nullopt;
}

/* The next free slot after `slot` in its bank, wrapping round to the bank's start. */
std::optional<std::string> next_free_in_bank(const RestoreContext &context, const SlotBank &bank,
                                             const std::string &slot) {
    const auto at = std::find(bank.slots.begin(), bank.slots.end(), slot);
    const std::size_t start = static_cast<std::size_t>(at - bank.slots.begin());
    const std::size_t count = bank.slots.size();
    for (std::size_t step = 1; step < count; ++step) {
        const std::string &candidate = bank.slots[(start + step) % count];
        if (!occupied(context, candidate))
            return candidate;
    }
    return std::nullopt;
}

/* The plan for a captured slot, or none when the slot is free (then the locator decides). */
std::optional<RestorePlan> plan_slot(const RecycleEntry &entry, const RestoreTarget &captured,
                                     const RestoreContext &context) {
    const std::string &slot = *captured.slot;
    const SlotBank *bank = bank_of(context, slot);
    if (bank && bank->read_only) {
        /* Read-only slots (factory content) can't be written: any writable free slot will do. */
        if (auto free = first_writable_free(context))
            return into_slot(entry, captured, *free, true);
        return refused(RefusalReason::NoFreeSlot);
    }
    if (!occupied(context, slot))
        return std::nullopt;

    const std::optional<std::string> next =
        bank ? next_free_in_bank(context, *bank, slot) : std::nullopt;
    switch (context.on_slot_taken) {
    case OnSlotTaken::Refuse:
        return refused(RefusalReason::SlotOccupied, next);
    case OnSlotTaken::Replace:
        return planned(PlanOutcome::Replace, entry.name, captured);
    case OnSlotTaken::NextFreeSlot:
        if (!bank)
            return refused(RefusalReason::SlotOccupied);
        if (!next)
            return refused(RefusalReason::NoFreeSlot);
        return into_slot(entry, captured, *next, false);
    }
    return std::nullopt;
}

/* Splits `text` at its last full stop into base and extension; a leading full stop does not
** start an extension. */
std::pair<std::string_view, std::string_view> split_extension(std::string_view text) {
    const auto dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {text, {}};
    return {text.substr(0, dot), text.substr(dot)};
}

} // namespace

std::optional<std::string> keep_both_locator(std::string_view locator, const KindRegistration &kind,
                                             const std::set<std::string> &occupied_folded) {
    const auto cut = locator.find_last_of("/\\");
    const std::string_view folder =
        cut == std::string_view::npos ? std::string_view() : locator.substr(0, cut + 1);
    const std::string_view file = cut == std::string_view::npos ? locator : locator.substr(cut + 1);
    const auto [base, extension] = split_extension(file);

    for (std::uint64_t n = 2; n <= last_number; ++n) {
        const std::string name = names::numbered(base, extension, n, kind.max_name_bytes);
        /* The suffix alone no longer fits in the kind's limit: no later number will either. */
        if (name.empty() || name.front() == ' ')
            return std::nullopt;
        std::string candidate = std::string(folder) + name;
        if (!occupied_folded.contains(names::fold(candidate, kind.case_insensitive_names)))
            return candidate;
    }
    return std::nullopt;
}

Result<RestorePlan> recycle_plan_restore(Library &library, std::string_view entry_id,
                                         const RestoreContext &context) {
    KESTREL_TRY_LET(RecycleEntry entry, bin::find_entry(library, entry_id));
    const auto *capture = std::get_if<DeviceCapture>(&entry.body);
    if (!capture)
        return Error::make(ErrorCode::Invalid, "entry " + entry.id + " is not a device capture");
    auto kind = library.kinds().find(entry.kind);
    if (kind == library.kinds().end())
        return refused(RefusalReason::UnknownKind);
    const RestoreTarget &captured = capture->restore_target;
    if (!captured.locator && !captured.slot)
        return refused(RefusalReason::NoTarget);
    if (capture->device_instance_id == unassigned_device ||
        context.connected_device_instance_id != capture->device_instance_id)
        return refused(RefusalReason::DeviceNotConnected);

    if (captured.slot)
        if (auto plan = plan_slot(entry, captured, context))
            return *plan;

    if (captured.locator) {
        const bool fold_case = kind->second.case_insensitive_names;
        std::set<std::string> taken;
        for (const std::string &locator : context.occupied_locators)
            taken.insert(names::fold(locator, fold_case));
        if (taken.contains(names::fold(*captured.locator, fold_case))) {
            if (kind->second.relocation != Relocation::KeepBoth)
                return refused(RefusalReason::NameTaken);
            auto other = keep_both_locator(*captured.locator, kind->second, taken);
            if (!other)
                return refused(RefusalReason::NameTaken);
            return planned(PlanOutcome::KeepBoth, std::nullopt,
                           RestoreTarget{std::move(*other), captured.slot});
        }
    }
    return planned(PlanOutcome::Original, entry.name, captured);
}

} // namespace kestrel

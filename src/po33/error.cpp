/*
 * Builds the errors of the PO-33 commands, maps library statuses to their codes and turns an error
 * into its JSON answer.
 */
#include "po33/error.h"

#include "po/po_core.h"

namespace voltane::po33 {

Po33Error Po33Error::with_take(std::uint32_t id) const {
    Po33Error copy = *this;
    // The id is set on a copy, so the original error stays as it was.
    copy.take = id;
    return copy;
}

commands::JsonError Po33Error::to_answer() const {
    nlohmann::ordered_json value = {{"code", code}, {"detail", detail}};
    if (take) value["take"] = *take;
    return commands::JsonError{std::move(value)};
}

Po33Error make_error(std::string code, std::string detail) {
    return Po33Error{std::move(code), std::move(detail), std::nullopt};
}

const char *code_of_status(std::int32_t status) {
    switch (status) {
    case PO_ERR_RANGE: return "sample-rate";
    case PO_ERR_NO_MEMORY: return "no-memory";
    // These three share one code, since each means the body cannot be used; the detail still
    // carries the text of the actual status.
    case PO_ERR_TRUNCATED:
    case PO_ERR_CHECK:
    case PO_ERR_OBJECT_RULE: return "body-invalid";
    case PO_ERR_NO_SIGNAL: return "no-signal";
    case PO_ERR_NOT_FOUND: return "not-found";
    case PO_ERR_BUDGET: return "too-long";
    case PO_ERR_REALIGN: return "takes-unaligned";
    case PO_ERR_BROKEN_EVERYWHERE: return "takes-incomplete";
    case PO_ERR_DIFFERENT_BACKUPS: return "takes-disagree";
    default: return "internal"; // argument, buffer, unsupported, start packet, cancelled, unknown
    }
}

Po33Error from_status(std::int32_t status) {
    // A PO_ERR_BUDGET status, for example, becomes "too-long" with the library's own message as
    // its detail.
    return make_error(code_of_status(status), po_status_string(status));
}

} // namespace voltane::po33

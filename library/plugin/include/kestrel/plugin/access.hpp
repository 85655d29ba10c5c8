/*
** The host's access hook: asked before every library command runs, with the kind of access the
** command needs. A host that locks the library (a lock screen, a guest mode) refuses here; this
** application allows everything. Undo and plain restore are told apart so a host can allow
** undoing a fresh delete while it refuses other restores.
*/
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::plugin {

enum class AccessKind {
    Read,    /* reads records or objects, changes nothing */
    Write,   /* changes the library */
    Export,  /* writes the library's content into folders outside it */
    Restore, /* takes an entry out of the bin without a valid undo ticket */
    Undo,    /* takes an entry out of the bin within the undo window of its delete */
};

struct Access {
    std::string_view command; /* the command name without the plug-in prefix, e.g. "gc" */
    AccessKind kind = AccessKind::Read;
};

/* The hook's answer: allowed, or refused with the host's reason (empty: no reason given). */
struct AccessDecision {
    bool allowed = true;
    std::string reason;

    static AccessDecision allow() { return {}; }
    static AccessDecision refuse(std::string reason = {}) { return {false, std::move(reason)}; }
};

using AccessHook = std::function<AccessDecision(const Access &)>;

/* The hook of this application: every access is allowed. */
inline AccessDecision allow_everything(const Access &) {
    return AccessDecision::allow();
}

} // namespace kestrel::plugin

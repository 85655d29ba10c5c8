/*
** Named fault-injection points.
**
** A fault point stands for a crash at that instant: the operation stops with error `fault`
** ("injected fault at {name}"), and `after_failure` leaves the journal exactly as a crash
** would, for the next open to settle.
**
** Points are compiled in when the build defines KESTREL_FAULT_INJECTION (the CMake option of
** the same name, on whenever the unit tests are built) and are inert unless the environment
** variable KESTREL_FAULT names one:
**
**   KESTREL_FAULT=put-entry       fire at every pass through "put-entry"
**   KESTREL_FAULT=put-entry#2     fire only at the second pass (counted since the variable
**                                 last changed or `reset` was called)
*/
#pragma once

#include "kestrel/error.hpp"

#include <string_view>

namespace kestrel::fault {

inline constexpr const char *env_var = "KESTREL_FAULT";

#ifdef KESTREL_FAULT_INJECTION
inline constexpr bool compiled_in = true;

/* Returns `fault` when the environment arms `name` for this pass, success otherwise. */
Status point(std::string_view name);

/* Forgets the passes counted so far, so "name#N" counts from the next pass. */
void reset();
#else
inline constexpr bool compiled_in = false;

inline Status point(std::string_view) { return {}; }
#endif

} // namespace kestrel::fault

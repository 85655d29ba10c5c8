#include "kestrel/fault.hpp"

#ifdef KESTREL_FAULT_INJECTION

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kestrel::fault {

namespace {

/* Passes counted for the currently armed point; reset whenever the variable changes, so a test
** can arm "name#2" afresh by setting it again with another value first. */
struct Armed {
    std::mutex mutex;
    std::string setting;
    unsigned long hits = 0;
};

Armed &armed() {
    static Armed state;
    return state;
}

} // namespace

void reset() {
    Armed &state = armed();
    std::lock_guard lock(state.mutex);
    state.setting.clear();
    state.hits = 0;
}

Status point(std::string_view name) {
    const char *raw = std::getenv(env_var);
    if (!raw || !*raw)
        return {};
    std::string_view setting(raw);
    std::string_view target = setting;
    unsigned long nth = 0; /* 0: every pass */
    if (auto hash = setting.find('#'); hash != std::string_view::npos) {
        target = setting.substr(0, hash);
        auto digits = setting.substr(hash + 1);
        std::from_chars(digits.data(), digits.data() + digits.size(), nth);
    }
    if (target != name)
        return {};

    Armed &state = armed();
    std::lock_guard lock(state.mutex);
    if (state.setting != setting) {
        state.setting = setting;
        state.hits = 0;
    }
    ++state.hits;
    if (nth != 0 && state.hits != nth)
        return {};
    return Error::make(ErrorCode::Fault, name);
}

} // namespace kestrel::fault

#endif

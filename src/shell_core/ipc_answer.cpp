/*
 * Turns a command's Response into the status, content type and bytes sent back to the page, and
 * decides whether a caller may run a command at all. The two functions share no state. Success
 * becomes 200 and either kind of command error becomes 400, while a refused caller gets 403, so
 * the page can tell the two apart.
 */
#include "shell_core/ipc_answer.h"

#include "shell_core/web_origins.h"

namespace voltane::shell {

using namespace commands;

namespace {
std::vector<std::uint8_t> bytes_of(const std::string &text) {
    return {text.begin(), text.end()};
}
} // namespace

IpcAnswer to_ipc_answer(const Response &response) {
    struct Visitor {
        IpcAnswer operator()(const JsonAnswer &a) const {
            return {200, "application/json", bytes_of(a.value.dump())};
        }
        IpcAnswer operator()(const BytesAnswer &a) const {
            return {200, "application/octet-stream", a.bytes};
        }
        IpcAnswer operator()(const FramedAnswer &a) const {
            return {200, "application/octet-stream", encode_framed(a)};
        }
        IpcAnswer operator()(const TextError &e) const {
            return {400, "text/plain", bytes_of(e.message)};
        }
        IpcAnswer operator()(const JsonError &e) const {
            return {400, "application/json", bytes_of(e.value.dump())};
        }
    };
    return std::visit(Visitor{}, response);
}

std::optional<IpcAnswer> refuse_caller(std::string_view command, std::string_view origin,
                                       bool from_main_view, std::string_view main_view_uri) {
    // The slash closes the host part: a main view URI that merely starts with the same characters
    // as the page origin and then continues the host name doesn't match the prefix.
    const std::string page_prefix = std::string(kPageOrigin) + "/";
    const bool allowed = from_main_view && origin == kPageOrigin &&
                         main_view_uri.substr(0, page_prefix.size()) == page_prefix;
    if (allowed)
        return std::nullopt;
    return IpcAnswer{
        403, "text/plain",
        bytes_of("command `" + std::string(command) + "` is not allowed from this page")};
}

} // namespace voltane::shell

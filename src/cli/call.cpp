/*
 * Turns call plans into dispatcher requests and delivers the answers. A single call goes through
 * build_request() and the dispatcher to stdout or a file, with errors on stderr. A sequence is a
 * JSON array whose entries run in order: each has its references resolved against the answers
 * gathered so far, is dispatched, and prints one JSON line. The answers vector gains one slot per
 * entry, failed or not, so that its positions match the numbers in "$N" references.
 */
#include "cli/call.h"

#include "cli/wav_io.h"
#include "commands/strict_json.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <regex>
#include <unistd.h>

namespace voltane::cli {

using commands::Response;
using json = nlohmann::ordered_json;

namespace {

// The error value exactly as the UI receives it: a plain string as is, a structured error as
// compact JSON.
std::string error_text(const Response &response) {
    if (const auto *text = std::get_if<commands::TextError>(&response)) return text->message;
    return std::get<commands::JsonError>(response).value.dump();
}

// Expects a successful answer that is not JSON; std::get throws for anything other than these two
// kinds.
std::vector<std::uint8_t> answer_bytes(const Response &response) {
    if (const auto *framed = std::get_if<commands::FramedAnswer>(&response)) return commands::encode_framed(*framed);
    return std::get<commands::BytesAnswer>(response).bytes;
}

Status<> write_bytes(const std::optional<std::string> &out, const std::vector<std::uint8_t> &bytes) {
    if (out) return write_file(*out, bytes);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    return Unit{};
}

// Where call-seq puts raw answers that name no file.
std::string default_bytes_path(std::size_t index) {
    // The process id keeps runs at the same time apart, and the index keeps the calls of one run
    // apart.
    auto dir = std::filesystem::temp_directory_path();
    return (dir / ("voltane-cli-" + std::to_string(::getpid()) + "-" + std::to_string(index) + ".bin")).string();
}

// Follows one reference from the root of answer N and copies out the value it reaches.
// "$2.takes.0.id" gives index 2 and the path ".takes.0.id", walked as `takes`, `0`, `id`. The text
// must already have passed is_reference(), because the result of the match is not looked at here.
Result<json> lookup_reference(const std::string &text, const std::vector<std::optional<json>> &answers) {
    static const std::regex pattern(R"(^\$(\d+)((\.[^.]+)*)$)");
    std::smatch match;
    std::regex_match(text, match, pattern);
    const std::size_t index = std::stoul(match[1].str());
    // Only finished calls have a slot, so a reference to the current call or a later one ends
    // here.
    if (index >= answers.size())
        return fail("reference " + text + ": call " + std::to_string(index) + " has not run yet");
    if (!answers[index])
        return fail("reference " + text + ": call " + std::to_string(index) + " failed or gave no JSON answer");
    const json *at = &*answers[index];
    std::string path = match[2].str();
    // The path begins with a dot, so the first segment starts at 1. A bare "$N" has an empty path,
    // skips the loop and yields the whole answer.
    std::size_t start = 1;
    while (start < path.size() + 1 && !path.empty()) {
        std::size_t end = path.find('.', start);
        std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // In an object a segment is always a key, even a numeric one; in an array it must be all
        // digits and below the size.
        if (at->is_object() && at->contains(segment)) {
            at = &(*at)[segment];
        } else if (at->is_array() && !segment.empty() &&
                   segment.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoul(segment) < at->size()) {
            at = &(*at)[std::stoul(segment)];
        } else {
            return fail("reference " + text + ": no field `" + segment + "` in the answer of call " +
                        std::to_string(index));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return *at;
}

bool is_reference(const std::string &text) {
    static const std::regex pattern(R"(^\$\d+(\.[^.]+)*$)");
    return std::regex_match(text, pattern);
}

} // namespace

// Recurses through a copy of the value and stops at the first reference that fails. Only a whole
// string counts: "$0.id" is replaced, "take $0.id" is kept. The replacement keeps its JSON type,
// so a number stays a number, and it is not searched for further references. Object keys are left
// alone.
Result<json> resolve_references(const json &value, const std::vector<std::optional<json>> &answers) {
    if (value.is_string() && is_reference(value.get<std::string>()))
        return lookup_reference(value.get<std::string>(), answers);
    if (value.is_object() || value.is_array()) {
        json out = value;
        for (auto it = out.begin(); it != out.end(); ++it) {
            auto resolved = resolve_references(it.value(), answers);
            if (!resolved) return resolved;
            it.value() = std::move(*resolved);
        }
        return out;
    }
    return value;
}

Result<commands::Request> build_request(const CallPlan &call) {
    commands::Request request;
    request.name = call.command;
    // The body file comes first: if a plan has argument text as well, that text is not sent. With
    // neither, the body stays empty.
    if (call.body_file) {
        auto body = read_file(*call.body_file);
        if (!body) return fail(body.error());
        request.body = std::move(*body);
        request.body_is_raw = true;
    } else if (call.args_text) {
        request.body.assign(call.args_text->begin(), call.args_text->end());
    }
    for (const auto &[name, value] : call.headers) request.set_header(name, value);
    return request;
}

int run_call(commands::Dispatcher &dispatcher, const CallPlan &call) {
    auto request = build_request(call);
    if (!request) {
        std::cerr << request.error() << '\n';
        return 1;
    }
    Response response = dispatcher.call(std::move(*request));
    if (commands::is_error(response)) {
        // No newline is added, so the error text reaches stderr unchanged.
        std::cerr << error_text(response);
        return 1;
    }
    if (const auto *answer = std::get_if<commands::JsonAnswer>(&response)) {
        std::cout << answer->value.dump() << '\n';
        return 0;
    }
    // The output path matters only for byte answers; a JSON answer has already gone to stdout,
    // even if a path was given.
    if (auto written = write_bytes(call.out, answer_bytes(response)); !written) {
        std::cerr << written.error() << '\n';
        return 1;
    }
    return 0;
}

namespace {

// References are resolved in `args` and `headers` only; `command`, `bodyFile` and `out` are taken
// literally.
Result<CallPlan> call_from_sequence_entry(const json &entry, const std::vector<std::optional<json>> &answers) {
    if (!entry.is_object() || !entry.contains("command") || !entry["command"].is_string())
        return fail(std::string("each call needs a string `command`"));
    CallPlan call;
    call.command = entry["command"].get<std::string>();
    if (entry.contains("args")) {
        auto args = resolve_references(entry["args"], answers);
        if (!args) return fail(args.error());
        // Dumped back to text so that build_request() treats it like arguments from the command
        // line.
        call.args_text = args->dump();
    }
    if (entry.contains("bodyFile")) {
        if (!entry["bodyFile"].is_string()) return fail(std::string("`bodyFile` must be a string"));
        call.body_file = entry["bodyFile"].get<std::string>();
    }
    if (entry.contains("headers")) {
        auto headers = resolve_references(entry["headers"], answers);
        if (!headers) return fail(headers.error());
        if (!headers->is_object()) return fail(std::string("`headers` must be an object of strings"));
        for (const auto &[name, value] : headers->items()) {
            // A number taken from an earlier answer, such as 44100, becomes the text "44100".
            // Strings skip dump(), which would put quotes around them.
            call.headers[name] = value.is_string() ? value.get<std::string>() : value.dump();
        }
    }
    if (entry.contains("out")) {
        if (!entry["out"].is_string()) return fail(std::string("`out` must be a string"));
        call.out = entry["out"].get<std::string>();
    }
    return call;
}

json error_value(const Response &response) {
    if (const auto *text = std::get_if<commands::TextError>(&response)) return text->message;
    return std::get<commands::JsonError>(response).value;
}

} // namespace

int run_call_seq(commands::Dispatcher &dispatcher, const std::string &sequence_file) {
    auto bytes = read_file(sequence_file);
    if (!bytes) {
        std::cerr << bytes.error() << '\n';
        return 2;
    }
    auto calls = commands::parse_json_strict(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
    if (!calls || !calls->is_array()) {
        std::cerr << sequence_file << ": expected a JSON array of calls"
                  << (calls ? std::string() : " (" + calls.error() + ")") << '\n';
        return 2;
    }
    const json sequence(*calls);
    std::vector<std::optional<json>> answers;
    for (const auto &entry : sequence) {
        json line;
        std::optional<json> answer;
        auto call = call_from_sequence_entry(entry, answers);
        // A plan that could not be built becomes a failed request, so both kinds of error share
        // the branch below and the sequence goes on.
        auto request = call ? build_request(*call) : Result<commands::Request>(fail(call.error()));
        if (!request) {
            line = {{"ok", false}, {"error", request.error()}};
        } else {
            Response response = dispatcher.call(std::move(*request));
            if (commands::is_error(response)) {
                line = {{"ok", false}, {"error", error_value(response)}};
            } else if (const auto *json_answer = std::get_if<commands::JsonAnswer>(&response)) {
                answer = json_answer->value;
                line = {{"ok", true}, {"json", *answer}};
            } else {
                // This call's slot is added at the end of the loop, so answers.size() is still its
                // own index here.
                std::string path = call->out.value_or(default_bytes_path(answers.size()));
                if (auto written = write_file(path, answer_bytes(response)); !written) {
                    line = {{"ok", false}, {"error", written.error()}};
                } else {
                    line = {{"ok", true}};
                    // A framed answer's JSON header is what later calls refer to (take ids).
                    if (const auto *framed = std::get_if<commands::FramedAnswer>(&response)) {
                        answer = framed->header;
                        line["json"] = *answer;
                    }
                    line["bytesFile"] = path;
                }
            }
        }
        // Flushed per line so that a reader on a pipe sees each result before the next call
        // starts.
        std::cout << line.dump() << '\n' << std::flush;
        // Runs for failed calls too; leaving the slot out would shift the number of every later
        // call.
        answers.push_back(std::move(answer));
    }
    // Failed calls show only in their own lines and do not change the exit code.
    return 0;
}

} // namespace voltane::cli

// voltane-cli: the application's command table without the window, for scripts and tests.
#include "app/app_commands.h"
#include "cli/call.h"
#include "cli/friendly.h"
#include "cli/usage.h"
#include "cli/wav_io.h"
#include "commands/dispatcher.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace voltane;

namespace {

// The command line without the global option. The other words keep their order, so the verb comes
// first.
struct Parsed {
    std::vector<std::string> words;
    std::optional<std::string> library_root;
};

// Pulls the global --library-root option out wherever it appears.
std::optional<Parsed> parse_globals(int argc, char **argv) {
    Parsed parsed;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        if (word == "--library-root") {
            // As the last word the option has no value, and the whole parse fails. Given twice,
            // the later value wins.
            if (i + 1 >= argc) return std::nullopt;
            parsed.library_root = argv[++i];
        } else {
            parsed.words.push_back(std::move(word));
        }
    }
    return parsed;
}

// Reads the command name and then pairs of flag and value. Any mistake gives nullopt, which run()
// answers with the usage line.
std::optional<cli::CallPlan> parse_call(const std::vector<std::string> &words) {
    if (words.size() < 2) return std::nullopt;
    cli::CallPlan call;
    call.command = words[1];
    for (std::size_t i = 2; i < words.size(); i++) {
        const std::string &flag = words[i];
        if (i + 1 >= words.size()) return std::nullopt;
        const std::string &value = words[++i];
        // The second half of each such condition sends a repeated flag to the final else. --args
        // and --args-file fill the same field, so giving both is refused in the same way.
        if (flag == "--args" && !call.args_text) {
            call.args_text = value;
        } else if (flag == "--args-file" && !call.args_text) {
            auto bytes = cli::read_file(value);
            if (!bytes) {
                std::cerr << bytes.error() << '\n';
                return std::nullopt;
            }
            call.args_text = std::string(bytes->begin(), bytes->end());
        } else if (flag == "--body" && !call.body_file) {
            call.body_file = value;
        } else if (flag == "--header") {
            // Splits at the first equals sign: "a=b=c" gives the name `a` and the value "b=c". The
            // value may be empty but the name may not, and a repeated name replaces the earlier
            // value.
            auto equals = value.find('=');
            if (equals == std::string::npos || equals == 0) return std::nullopt;
            call.headers[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (flag == "--out" && !call.out) {
            call.out = value;
        } else {
            return std::nullopt;
        }
    }
    // Named arguments and a raw body are two different request forms.
    if (call.args_text && call.body_file) return std::nullopt;
    return call;
}

int run(const Parsed &parsed, commands::Dispatcher &dispatcher) {
    const auto &words = parsed.words;
    // Needs at least one word, which main() checks before it calls run().
    const std::string verb = words[0];
    std::vector<std::string> rest(words.begin() + 1, words.end());
    if (verb == "call") {
        auto call = parse_call(words);
        if (!call) return cli::usage_error("call COMMAND [--args JSON | --args-file FILE] [--body FILE] [--header NAME=VALUE]... [--out FILE]");
        return cli::run_call(dispatcher, *call);
    }
    if (verb == "call-seq") {
        if (rest.size() != 1) return cli::usage_error("call-seq FILE");
        return cli::run_call_seq(dispatcher, rest[0]);
    }
    // An unknown action returns nothing here and falls through to the general usage text, as does
    // `po32` or `po33` alone.
    if ((verb == "po32" || verb == "po33") && !rest.empty()) {
        const std::string action = rest[0];
        std::vector<std::string> tail(rest.begin() + 1, rest.end());
        if (verb == "po32" && action == "render") return cli::po32_render(dispatcher, tail);
        if (verb == "po32" && action == "decode") return cli::po32_decode(dispatcher, tail);
        if (verb == "po33" && action == "decode") return cli::po33_decode(dispatcher, tail);
    }
    if (verb == "mtdrum") return cli::mtdrum(dispatcher, rest);
    if (verb == "synth") return cli::synth(dispatcher, rest);
    std::cerr << cli::kUsage;
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    auto parsed = parse_globals(argc, argv);
    if (!parsed || parsed->words.empty()) {
        std::cerr << cli::kUsage;
        return 2;
    }
    // Answered before any state or worker pool exists. Requested help goes to stdout with code 0,
    // while the same text after a mistake goes to stderr with code 2.
    if (parsed->words[0] == "--help" || parsed->words[0] == "-h" || parsed->words[0] == "help") {
        std::cout << cli::kUsage;
        return 0;
    }
    app::AppConfig config;
    config.library_root = parsed->library_root ? std::filesystem::path(*parsed->library_root)
                                               : app::data_dir() / "library";
    // The order of these locals matters: they are destroyed in reverse, so the dispatcher goes
    // first, then the pool, while the state and the table are still alive.
    commands::CommandTable table;
    commands::AppState state;
    app::register_app_commands(table, state, config);
    commands::WorkerPool pool;
    commands::Dispatcher dispatcher(table, state, pool);
    return run(*parsed, dispatcher);
}

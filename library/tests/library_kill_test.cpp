// Crash safety of the whole library under real work. A child process opens one library and runs
// a seeded random mix of operations (imports from staged uploads, deletes into the bin, restores,
// app items that move files in, bin deletes, empties, purges, renames, updates, app restores,
// gc) until this process kills it with SIGKILL at a random moment, often in the middle of an
// operation. After every kill this process opens the library again, which runs recovery, and
// checks what must hold after any crash:
//   - every record file loads and no temporary file of a record write survives the open;
//   - every object an asset or a bin entry names is present and re-hashes to its name;
//   - no operation is left unsettled, except one flagged "recovery-required" with a reason;
//   - an asset and the bin entry it was deleted into never both exist;
//   - every file the child moved into the library is back at its path, beside it as
//     "(restored)", or in the committed entry of its put, and a newer file the "user" put at a
//     vacated path is never touched.
// The library carries over from round to round, so state accumulates. Some rounds also kill a
// second process while its open is still recovering, so recovery itself is interrupted.
//
// KESTREL_KILL_SEED replays a run (the seed is printed); KESTREL_KILL_ROUNDS asks for more
// rounds than the default.
#include "kestrel/app_items.hpp"
#include "kestrel/assets.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/recycle.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

constexpr Millis day_ms = 86'400'000;

/* Written by the child, read by this process across the kill. */
struct Shared {
    std::atomic<Millis> now{1'700'000'000'000ULL}; /* the library clock of both processes */
    std::atomic<bool> ready{false};                /* the child's open has finished */
    std::atomic<std::uint64_t> ops{0};             /* operations the children completed */
    char failure[1024] = {};                       /* why a child stopped by itself */
};

Clock shared_clock(Shared &shared) {
    return [&shared] { return shared.now.load(); };
}

std::uint64_t env_number(const char *name, std::uint64_t fallback) {
    const char *text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

/* Kinds of the workload: a kit's app items may come back into the library, a pattern's only
** to their app. Both keep both names on a clash. */
std::vector<KindRegistration> kill_kinds() {
    return {{"kill.kit", "Kit", Relocation::KeepBoth, std::nullopt, true, true},
            {"kill.pattern", "Pattern", Relocation::KeepBoth, std::nullopt, true, false}};
}

/* ---- the moves log -------------------------------------------------------------------------
** Before a put moves a file, the child appends "M {path}\t{hash}" and flushes it; after the put
** returned, "D {path}" for each of its moves. A line cut short by the kill was never followed by
** a put, so it is ignored. */

struct LoggedMove {
    std::string hash;
    bool done = false;
};

std::map<std::string, LoggedMove> read_moves_log(const fs::path &log) {
    std::map<std::string, LoggedMove> moves;
    const std::string text = read_file(log);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.starts_with("M ")) {
            const std::size_t tab = line.find('\t');
            moves[line.substr(2, tab - 2)].hash = line.substr(tab + 1);
        } else if (line.starts_with("D ")) {
            moves[line.substr(2)].done = true;
        }
    }
    return moves;
}

/* ---- the child --------------------------------------------------------------------------- */

class Workload {
  public:
    Workload(Library &library, Shared &shared, fs::path outside, fs::path log,
             std::uint64_t seed, std::uint64_t round)
        : lib_(library), shared_(shared), outside_(std::move(outside)), random_(seed),
          round_(round) {
        log_fd_ = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    }

    [[noreturn]] void run() {
        if (log_fd_ < 0)
            stop("moves log", "cannot open it");
        for (;;) {
            shared_.now.fetch_add(1 + pick(2000));
            const auto [what, status] = step();
            if (!status)
                stop(what, status.error().message);
            shared_.ops.fetch_add(1);
        }
    }

  private:
    using Step = std::pair<const char *, Status>;

    std::uint64_t pick(std::uint64_t n) { return random_() % n; }
    bool chance(unsigned percent) { return pick(100) < percent; }

    [[noreturn]] void stop(const char *what, const std::string &message) {
        std::snprintf(shared_.failure, sizeof shared_.failure, "%s: %s", what, message.c_str());
        ::_exit(3);
    }

    /* Small contents; half of them from a pool, so that objects are shared between records
    ** and app-item puts repeat earlier ones. */
    std::string content(const std::string &salt) {
        if (chance(50))
            return "pooled content " + std::to_string(pick(8));
        std::string bytes(1 + pick(300), '\0');
        for (char &c : bytes)
            c = static_cast<char>(random_());
        return bytes + salt;
    }

    std::string name() {
        static const char *names[] = {"Kit", "kit", "Bass", "Snare Roll", "Hats"};
        return names[pick(5)];
    }

    template <class Map> std::optional<std::string> any_id(const Map &map,
                                                            const std::set<std::string> &held) {
        std::vector<std::string> ids;
        for (const auto &[id, record] : map)
            if (!held.contains(id))
                ids.push_back(id);
        if (ids.empty())
            return std::nullopt;
        return ids[pick(ids.size())];
    }

    Step step() {
        const bool crowded = lib_.assets().size() + lib_.entries().size() > 40;
        switch (pick(crowded ? 8 : 20)) {
        case 0: case 1: return {"bin delete", bin_delete_one()};
        case 2: return {"empty", empty_some()};
        case 3: case 4: return {"delete", delete_one()};
        case 5: return {"restore", restore_one()};
        case 6: return {"rename", rename_one()};
        case 7: return {"update", update_one()};
        case 8: case 9: case 10: case 11: return {"import", import_one()};
        case 12: case 13: case 14: case 15: return {"put app item", put_app_item()};
        case 16: return {"pin", pin_one()};
        case 17: return {"purge", purge()};
        case 18: return {"gc", gc()};
        default: return {"app restore", app_restore_one()};
        }
    }

    Status import_one() {
        ImportRequest request;
        request.kind = "kill.kit";
        request.name = name();
        for (std::uint64_t i = 0, n = 1 + pick(3); i < n; ++i) {
            KESTREL_TRY_LET(StagedUpload upload, stage_bytes(lib_, content("import")));
            request.members.push_back(upload_input("m" + std::to_string(i) + ".bin", upload.id));
        }
        request.provenance = ProvenanceInput{ProvenanceMethod::Imported, "app.voltane.Voltane",
                                             "1.0.0", std::nullopt, std::nullopt};
        KESTREL_TRY(import_asset(lib_, request));
        return {};
    }

    Status delete_one() {
        if (auto id = any_id(lib_.assets(), lib_.held_assets()))
            KESTREL_TRY(delete_asset(lib_, *id));
        return {};
    }

    Status restore_one() {
        auto id = any_id(lib_.entries(), lib_.held_entries());
        if (!id)
            return {};
        const RecycleEntry &entry = lib_.entries().at(*id);
        if (std::holds_alternative<AppItem>(entry.body) && entry.kind == "kill.pattern")
            return app_restore(*id);
        KESTREL_TRY(recycle_restore(lib_, *id, OnNameClash::KindRule,
                                    AppIdentity{"app.voltane.Voltane", "1.0.0"}));
        return {};
    }

    Status app_restore_one() {
        std::vector<std::string> items;
        const std::set<std::string> held = lib_.held_entries();
        for (const auto &[id, entry] : lib_.entries())
            if (std::holds_alternative<AppItem>(entry.body) && !held.contains(id))
                items.push_back(id);
        return items.empty() ? Status{} : app_restore(items[pick(items.size())]);
    }

    /* The application writes the item back between begin and finish, or gives up. */
    Status app_restore(const std::string &entry_id) {
        KESTREL_TRY_LET(Op op, recycle_begin_app_restore(lib_, entry_id));
        if (chance(20)) {
            KESTREL_TRY(recycle_cancel_app_restore(lib_, op.id, std::nullopt));
            return {};
        }
        return recycle_finish_app_restore(lib_, entry_id, op.id);
    }

    Status rename_one() {
        if (auto id = any_id(lib_.assets(), {}))
            KESTREL_TRY(rename_asset(lib_, *id, name()));
        return {};
    }

    Status update_one() {
        if (auto id = any_id(lib_.assets(), {})) {
            AssetUpdate update;
            update.tags = std::vector<std::string>{"t" + std::to_string(pick(4))};
            update.metadata = Json{{"n", pick(1000)}};
            KESTREL_TRY(update_asset(lib_, *id, update));
        }
        return {};
    }

    Status pin_one() {
        if (auto id = any_id(lib_.entries(), {}))
            KESTREL_TRY(recycle_pin(lib_, *id, chance(50)));
        return {};
    }

    Status bin_delete_one() {
        if (auto id = any_id(lib_.entries(), lib_.held_entries()))
            KESTREL_TRY(recycle_delete(lib_, *id));
        return {};
    }

    Status empty_some() {
        if (chance(10)) {
            KESTREL_TRY(recycle_empty(lib_, std::nullopt));
            return {};
        }
        std::vector<std::string> ids;
        for (std::uint64_t i = 0, n = 1 + pick(3); i < n; ++i)
            if (auto id = any_id(lib_.entries(), {}))
                ids.push_back(*id);
        KESTREL_TRY(recycle_empty(lib_, ids));
        return {};
    }

    /* A month passes, so entries come due (and settled ops are pruned at the next open). */
    Status purge() {
        shared_.now.fetch_add(31 * day_ms);
        KESTREL_TRY(purge_expired(lib_));
        return {};
    }

    Status gc() {
        KESTREL_TRY(lib_.gc());
        return {};
    }

    void log(const std::string &line) {
        if (::write(log_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
            ::fsync(log_fd_) != 0)
            stop("moves log", std::strerror(errno));
    }

    /* An item of one of the app's stores, whose files (mostly) move into the library. */
    Status put_app_item() {
        AppItemRequest request;
        const bool kit = chance(50);
        request.kind = kit ? "kill.kit" : "kill.pattern";
        request.name = name();
        request.origin = AppOrigin{kit ? "kits" : "patterns", "item-" + std::to_string(pick(4))};
        std::vector<std::string> moved;
        for (std::uint64_t i = 0, n = 1 + pick(3); i < n; ++i) {
            const std::string path = "m" + std::to_string(i) + ".bin";
            if (chance(25)) {
                KESTREL_TRY_LET(StagedUpload upload, stage_bytes(lib_, content("upload")));
                request.members.push_back(upload_input(path, upload.id));
                continue;
            }
            const fs::path source = outside_ / ("r" + std::to_string(round_) + "-" +
                                                std::to_string(files_++) + ".dat");
            const std::string bytes = content(source.string());
            write_file(source, bytes);
            log("M " + source.string() + "\t" + tagged_hash(bytes) + "\n");
            request.members.push_back(move_input(path, source));
            moved.push_back(source.string());
        }
        KESTREL_TRY(recycle_put_app_item(lib_, request));
        for (const std::string &source : moved)
            log("D " + source + "\n");
        return {};
    }

    Library &lib_;
    Shared &shared_;
    fs::path outside_;
    std::mt19937_64 random_;
    std::uint64_t round_;
    std::uint64_t files_ = 0;
    int log_fd_ = -1;
};

/* ---- the checks after a kill -------------------------------------------------------------- */

std::string file_hash(const fs::path &path) {
    auto digest = hash::hash_file(path);
    return digest ? hash::tagged(digest->hex) : std::string();
}

bool holds(const fs::path &path, const std::string &hash) {
    return fs::is_regular_file(fs::symlink_status(path)) && file_hash(path) == hash;
}

bool beside_holds(const fs::path &path, const std::string &hash) {
    for (const fs::path &candidate : app_items::beside_names(path))
        if (holds(candidate, hash))
            return true;
    return false;
}

void check_records(Library &lib, const OpenReport &report) {
    EXPECT_TRUE(report.corrupt.empty()) << "unreadable: " << report.corrupt.front();
    for (const char *dir : {"assets", "recycle", "journal", "devices", "legacy"})
        EXPECT_TRUE(temp_files(lib.root() / dir).empty()) << dir << " kept a temporary file";

    for (const auto &[id, asset] : lib.assets())
        for (const std::string &failure : lib.member_failures(asset.members))
            ADD_FAILURE() << "asset " << id << ": " << failure;
    for (const auto &[id, entry] : lib.entries()) {
        for (const std::string &failure : lib.member_failures(entry_members(entry)))
            ADD_FAILURE() << "entry " << id << ": " << failure;
        if (const auto *manifest = std::get_if<AssetManifest>(&entry.body)) {
            EXPECT_FALSE(lib.assets().contains(manifest->id))
                << "asset " << manifest->id << " is both in the library and in entry " << id;
        }
    }
    for (const auto &[id, op] : lib.ops()) {
        if (op.state == OpState::Committed || op.state == OpState::Interrupted)
            continue;
        EXPECT_EQ(op.state, OpState::RecoveryRequired)
            << "op " << id << " of kind " << static_cast<int>(op.kind) << " left unsettled";
        EXPECT_FALSE(op.error.value_or("").empty()) << "op " << id << " flagged without a reason";
    }
}

/* The op that recorded a move of `path`, if the put got that far. */
const Op *op_moving(const Library &lib, const std::string &path) {
    for (const auto &[id, op] : lib.ops())
        for (const MoveRecord &move : op.moves)
            if (move.from == path)
                return &op;
    return nullptr;
}

bool referenced(const Library &lib, const std::string &hash) {
    auto names = [&](const std::vector<Member> &members) {
        return std::any_of(members.begin(), members.end(),
                           [&](const Member &m) { return m.hash == hash; });
    };
    return std::any_of(lib.assets().begin(), lib.assets().end(),
                       [&](const auto &a) { return names(a.second.members); }) ||
           std::any_of(lib.entries().begin(), lib.entries().end(),
                       [&](const auto &e) { return names(entry_members(e.second)); });
}

void check_moves(const Library &lib, const std::map<std::string, LoggedMove> &moves,
                 const std::map<std::string, std::string> &newer) {
    for (const auto &[path, logged] : moves) {
        SCOPED_TRACE("moved file " + path);
        const bool overwritten = newer.contains(path);
        if (overwritten) {
            EXPECT_EQ(read_file(path), newer.at(path)) << "the newer file at the path changed";
        }
        if (logged.done) {
            EXPECT_FALSE(!overwritten && fs::exists(path)) << "a finished put kept its source";
            continue;
        }
        const Op *op = op_moving(lib, path);
        if (!op) {
            // The put stopped before its op, or it repeated an earlier entry and dropped the
            // source because that entry holds the same content.
            EXPECT_TRUE(holds(path, logged.hash) || referenced(lib, logged.hash))
                << "neither at its path nor in the bin";
            continue;
        }
        if (op->state == OpState::RecoveryRequired)
            continue;
        if (op->state == OpState::Committed) {
            const auto entry = lib.entries().find(op->entry_id.value_or(""));
            ASSERT_NE(entry, lib.entries().end()) << "committed put " << op->id << " lost its entry";
            const auto &members = entry_members(entry->second);
            EXPECT_TRUE(std::any_of(members.begin(), members.end(),
                                    [&](const Member &m) { return m.hash == logged.hash; }))
                << "entry " << entry->first << " lacks the moved content";
            EXPECT_FALSE(!overwritten && fs::exists(path)) << "a committed put kept its source";
            continue;
        }
        ASSERT_EQ(op->state, OpState::Interrupted) << "op " << op->id;
        EXPECT_TRUE(overwritten ? beside_holds(path, logged.hash)
                                : holds(path, logged.hash))
            << "an interrupted put did not give the file back (op " << op->id << ")";
    }
}

/* ---- the parent --------------------------------------------------------------------------- */

/* How long a child works before the kill: often less than one operation takes. */
std::chrono::microseconds kill_delay(std::mt19937_64 &random) {
    switch (random() % 4) {
    case 0: return std::chrono::microseconds(random() % 1000);
    case 1: case 2: return std::chrono::microseconds(1000 + random() % 14000);
    default: return std::chrono::microseconds(15000 + random() % 45000);
    }
}

/* Forks a process that runs `body`, waits until `started` says it may be killed, lets it run
** for `delay`, then kills it. False when it ended by itself. */
template <class Body, class Started>
bool run_and_kill(Body body, Started started, std::chrono::microseconds delay) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        body();
    int status = 0;
    while (!started()) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

TEST(LibraryKill, EveryKillLeavesALibraryThatRecoversWhole) {
    // A SIGKILL loses nothing from the page cache, so a memory file system keeps the many
    // flushes quick without weakening what is tested: the order of the writes.
    std::error_code ec;
    TempDir dir(fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                 : fs::path(::testing::TempDir()));
    const fs::path root = dir.path() / "library";
    const fs::path outside = dir.path() / "outside";
    const fs::path log = dir.path() / "moves.log";

    void *memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Shared &shared = *new (memory) Shared();

    const std::uint64_t seed = env_number("KESTREL_KILL_SEED", 20261215);
    const std::uint64_t rounds = std::max<std::uint64_t>(env_number("KESTREL_KILL_ROUNDS", 0), 220);
    std::cout << "library kill test: seed " << seed << ", " << rounds
              << " rounds (KESTREL_KILL_SEED, KESTREL_KILL_ROUNDS)" << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    std::uint64_t kills = 0, recovery_kills = 0, flagged = 0;

    for (std::uint64_t round = 0; round < rounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::create_directories(outside);
        shared.ready = false;
        const std::uint64_t child_seed = random();
        const bool killed = run_and_kill(
            [&] {
                auto opened = Library::open_inner(LibraryOptions{root, shared_clock(shared)});
                if (!opened || !register_kinds(*opened->library, kill_kinds())) {
                    std::snprintf(shared.failure, sizeof shared.failure, "open: %s",
                                  opened ? "kinds" : opened.error().message.c_str());
                    ::_exit(2);
                }
                shared.ready = true;
                Workload(*opened->library, shared, outside, log, child_seed, round).run();
            },
            [&] { return shared.ready.load(); }, kill_delay(random));
        ASSERT_TRUE(killed) << "the child stopped by itself: " << shared.failure;
        ++kills;

        // The user puts a new file where a moved one was taken away.
        const auto moves = read_moves_log(log);
        std::map<std::string, std::string> newer;
        for (const auto &[path, logged] : moves)
            if (!fs::exists(path) && random() % 3 == 0)
                write_file(path, newer[path] = "newer file at " + path);

        // Sometimes recovery itself is killed part-way by a process that only opens.
        if (random() % 4 == 0) {
            recovery_kills += run_and_kill(
                [&] {
                    auto opened = Library::open_inner(LibraryOptions{root, shared_clock(shared)});
                    ::_exit(opened ? 0 : 2);
                },
                [] { return true; }, std::chrono::microseconds(random() % 3000));
        }

        auto opened = Library::open_inner(LibraryOptions{root, shared_clock(shared)});
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        Library &lib = *opened->library;
        check_records(lib, opened->report);
        check_moves(lib, moves, newer);
        flagged += status(lib).recovery_required.size();
        opened->library.reset();

        fs::remove_all(outside);
        fs::remove(log);
    }
    std::cout << "library kill test: " << kills << " kills, " << recovery_kills
              << " kills during recovery, " << shared.ops.load() << " operations completed, "
              << flagged << " flagged recovery-required" << std::endl;
    RecordProperty("kills", static_cast<int>(kills));
    RecordProperty("operations", static_cast<int>(shared.ops.load()));
    ::munmap(memory, sizeof(Shared));
}

// The durable write is atomic: a child process rewrites one record as fast as it can and is
// killed at an arbitrary moment, while this process keeps reading the record. Every read, and
// the file left after the kill, must be one whole version; the next open must load it cleanly
// and sweep away the temporary file the kill may have left.
#include "kestrel/ids.hpp"
#include "kestrel/json_form.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

/* Version i of the record has a name whose length varies with i, so a torn or mixed file
** cannot pass for a whole version. */
std::string name_for(std::uint64_t i) {
    return "v" + std::to_string(i) + ":" + std::string(i * 37 % 1009, 'x');
}

/* The version a record file holds, or nothing when it is not one whole version. */
std::optional<std::uint64_t> version_of(const std::string &text, const std::string &id) {
    auto asset = parse_record<AssetManifest>(text);
    if (!asset || asset->id != id || !asset->name.starts_with("v"))
        return std::nullopt;
    std::uint64_t i = std::stoull(asset->name.substr(1));
    if (asset->name != name_for(i))
        return std::nullopt;
    return i;
}

[[noreturn]] void rewrite_forever(const fs::path &root, const std::string &id,
                                  std::atomic<std::uint64_t> *completed) {
    auto opened = Library::open_inner(LibraryOptions{root});
    if (!opened)
        ::_exit(2);
    for (std::uint64_t i = completed->load();; ++i) {
        if (!opened->library->put_asset(sample_asset(id, name_for(i))))
            ::_exit(3);
        completed->store(i + 1);
    }
}

} // namespace

TEST(DurableWrite, KilledWriterNeverLeavesAPartialRecord) {
    // A killed process loses nothing from the page cache, so what is tested here is the rename
    // protocol, not the disk; a memory file system keeps thousands of flushed writes quick.
    std::error_code ec;
    TempDir dir(fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path(::testing::TempDir()));
    const fs::path root = dir.path() / "library";
    const std::string id = new_uuid();
    const fs::path record = root / "assets" / (id + ".json");
    void *shared = ::mmap(nullptr, sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto *completed = new (shared) std::atomic<std::uint64_t>(0);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::set<std::uint64_t> seen;
    std::uint64_t reads = 0;
    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        const std::uint64_t target = completed->load() + 50 + random() % 350;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            rewrite_forever(root, id, completed);

        while (completed->load() < target) {
            const bool written_once = completed->load() > 0; // read before the file
            std::string text = read_file(record);
            if (text.empty() && !written_once)
                continue;
            auto version = version_of(text, id);
            ASSERT_TRUE(version.has_value()) << "reader saw a partial record:\n" << text;
            seen.insert(*version);
            ++reads;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        // The write in flight when the kill came either landed whole or not at all.
        const std::uint64_t done = completed->load();
        auto left = version_of(read_file(record), id);
        ASSERT_TRUE(left.has_value()) << "round " << round;
        EXPECT_TRUE(*left == done - 1 || *left == done) << *left << " vs " << done;

        Opened opened = open_ok(root, FakeClock());
        EXPECT_TRUE(opened.report.corrupt.empty());
        EXPECT_EQ(opened.library->assets().at(id).name, name_for(*left));
        EXPECT_TRUE(temp_files(root / "assets").empty()) << "open sweeps the kill's leftovers";
        completed->store(*left + 1);
    }
    EXPECT_GE(completed->load(), rounds * 50u);
    EXPECT_GT(seen.size(), 1u) << "the reader should have seen the record change";
    RecordProperty("writes", static_cast<int>(completed->load()));
    RecordProperty("reads", static_cast<int>(reads));
    ::munmap(shared, sizeof(std::atomic<std::uint64_t>));
}

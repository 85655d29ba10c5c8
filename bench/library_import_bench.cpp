// Importing into the asset library beside git storing the same content, in the same run.
//
// The library imports 1,000 assets of 4 KiB and 10 of 50 MB, each from a staged upload, into a
// fresh library; git writes the same files as loose objects (`git hash-object -w
// --stdin-paths`, one process per set) into a fresh repository, once with its default settings
// (loose objects are not flushed) and once with `core.fsync=loose-object`, which flushes every
// object as the library does. Printed: the times, the ratios, and the flushes (fsync calls) the
// library makes per asset. Usage: library_import_bench [SMALL_COUNT [LARGE_COUNT [LARGE_MB]]].
//
// This is a plain program rather than a Google Benchmark loop: each run needs a fresh library
// and a fresh repository, and the comparison with a separate process is the point.
#include "kestrel/assets.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace kestrel;

namespace {

using Seconds = std::chrono::duration<double>;

/* Deterministic, incompressible content for asset `index` of a set (xorshift64*). */
std::string content(std::uint64_t index, std::size_t bytes) {
    std::string out(bytes, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ULL ^ (index + 1) * 0xBF58476D1CE4E5B9ULL;
    for (std::size_t i = 0; i < bytes; i += 8) {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        const std::uint64_t word = x * 0x2545F4914F6CDD1DULL;
        for (std::size_t k = 0; k < 8 && i + k < bytes; ++k)
            out[i + k] = static_cast<char>(word >> (8 * k));
    }
    return out;
}

struct Set {
    const char *label;
    std::uint64_t first_index; /* keeps the two sets' contents apart */
    int count;
    std::size_t bytes;
};

struct LibraryRun {
    double stage_s = 0, import_s = 0;
    std::uint64_t stage_fsyncs = 0, import_fsyncs = 0;
};

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "library_import_bench: %s\n", what.c_str());
    std::exit(1);
}

LibraryRun run_library(Library &lib, const Set &set) {
    LibraryRun run;
    for (int i = 0; i < set.count; ++i) {
        const std::string bytes = content(set.first_index + i, set.bytes);
        const std::uint64_t f0 = fsync_count();
        const auto t0 = std::chrono::steady_clock::now();
        auto staged = stage_bytes(lib, bytes);
        const auto t1 = std::chrono::steady_clock::now();
        const std::uint64_t f1 = fsync_count();
        if (!staged)
            fail(staged.error().message);
        ImportRequest request;
        request.kind = "bench.sample";
        request.name = std::string(set.label) + " " + std::to_string(i);
        request.members = {
            MemberInput{"sample.wav", "main", {MemberSource::Type::Staged, staged->id}}};
        request.provenance = {ProvenanceMethod::Imported, "bench", "1", {}, {}};
        auto imported = import_asset(lib, request);
        const auto t2 = std::chrono::steady_clock::now();
        if (!imported)
            fail(imported.error().message);
        run.stage_s += Seconds(t1 - t0).count();
        run.import_s += Seconds(t2 - t1).count();
        run.stage_fsyncs += f1 - f0;
        run.import_fsyncs += fsync_count() - f1;
    }
    return run;
}

/* Writes the set's files for git (not timed) and returns the list file naming them. */
fs::path write_files(const fs::path &dir, const Set &set) {
    fs::create_directories(dir);
    const fs::path list = dir / "paths.txt";
    std::ofstream paths(list);
    for (int i = 0; i < set.count; ++i) {
        const fs::path file = dir / (std::to_string(i) + ".bin");
        std::ofstream(file, std::ios::binary) << content(set.first_index + i, set.bytes);
        paths << file.string() << '\n';
    }
    return list;
}

void shell(const std::string &command) {
    if (std::system(command.c_str()) != 0)
        fail("command failed: " + command);
}

double run_git(const fs::path &repo, const fs::path &list, const std::string &config) {
    shell("git init -q '" + repo.string() + "'");
    const auto t0 = std::chrono::steady_clock::now();
    shell("git -C '" + repo.string() + "' " + config + " hash-object -w --stdin-paths < '" +
          list.string() + "' > /dev/null");
    return Seconds(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char **argv) {
    const int small_count = argc > 1 ? std::atoi(argv[1]) : 1'000;
    const int large_count = argc > 2 ? std::atoi(argv[2]) : 10;
    const std::size_t large_mb = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 50;
    const Set sets[] = {{"small", 0, small_count, 4'096},
                        {"large", 1'000'000, large_count, large_mb * 1'000'000}};

    char pattern[] = "/tmp/voltane-import-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        fail("cannot make a temporary folder");
    const fs::path temp = pattern;

    auto opened = Library::open_inner(LibraryOptions{temp / "library"});
    if (!opened)
        fail(opened.error().message);
    Library &lib = *opened->library;
    if (Status kinds = register_kinds(
            lib, {{"bench.sample", "Sample", Relocation::KeepBoth, std::nullopt, true, false}});
        !kinds)
        fail(kinds.error().message);

    std::printf("%-6s %6s %9s | %9s %9s %9s | %9s %7s | %9s %7s | %12s %12s\n", "set", "count",
                "bytes", "stage s", "import s", "library s", "git s", "ratio", "git+fsync", "ratio",
                "fsync/import", "fsync/upload");
    for (const Set &set : sets) {
        if (set.count <= 0)
            continue;
        const LibraryRun lib_run = run_library(lib, set);
        const fs::path list = write_files(temp / "files" / set.label, set);
        const double git_plain = run_git(temp / (std::string("git-") + set.label), list, "");
        const double git_fsync = run_git(temp / (std::string("git-fsync-") + set.label), list,
                                         "-c core.fsync=loose-object -c core.fsyncMethod=fsync");
        const double library_s = lib_run.stage_s + lib_run.import_s;
        std::printf(
            "%-6s %6d %9zu | %9.3f %9.3f %9.3f | %9.3f %7.2f | %9.3f %7.2f | %12.2f %12.2f\n",
            set.label, set.count, set.bytes, lib_run.stage_s, lib_run.import_s, library_s,
            git_plain, library_s / git_plain, git_fsync, library_s / git_fsync,
            double(lib_run.import_fsyncs) / set.count, double(lib_run.stage_fsyncs) / set.count);
    }
    std::printf("ratio = library time (stage + import) / git time; lower is better for the "
                "library\n");

    opened->library.reset();
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    return 0;
}

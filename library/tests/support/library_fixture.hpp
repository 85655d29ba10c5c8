/*
** Shared helpers for the library tests: temporary folders, a settable clock, fault arming and
** small record and file builders. Nothing here touches the real home folder.
*/
#pragma once

#include "kestrel/library.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace kestrel::testing {

/* A fresh folder under `base` (the test temp folder by default), removed with its content. */
class TempDir {
  public:
    explicit TempDir(const fs::path &base = fs::path(::testing::TempDir()));
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

/* A clock the test moves by hand; copies share the same time. */
class FakeClock {
  public:
    explicit FakeClock(Millis start = 1'700'000'000'000ULL)
        : now_(std::make_shared<std::atomic<Millis>>(start)) {}
    Clock clock() const {
        return [now = now_] { return now->load(); };
    }
    Millis now() const { return now_->load(); }
    void set(Millis at) { now_->store(at); }
    void advance(Millis by) { now_->fetch_add(by); }

  private:
    std::shared_ptr<std::atomic<Millis>> now_;
};

/* Arms one fault point for the lifetime of the object (KESTREL_FAULT), counting afresh. */
class ScopedFault {
  public:
    explicit ScopedFault(const std::string &setting);
    ~ScopedFault();
    ScopedFault(const ScopedFault &) = delete;
    ScopedFault &operator=(const ScopedFault &) = delete;
};

/* Opens the library at `root`, failing the test on error. */
Opened open_ok(const fs::path &root, const FakeClock &clock);

void write_file(const fs::path &path, std::string_view content);
std::string read_file(const fs::path &path);

/* Writes `content` as a staged upload and returns its id. */
std::string make_upload(Library &library, std::string_view content);

/* "sha256:" + hash of `content`. */
std::string tagged_hash(std::string_view content);

/* A member input copying the file at `source`. */
MemberInput file_input(std::string path, const fs::path &source);
/* A member input moving the file at `source` into the store. */
MemberInput move_input(std::string path, const fs::path &source);
/* A member input using a staged upload. */
MemberInput upload_input(std::string path, std::string upload_id);

/* A complete asset record (not written) with the given members. */
AssetManifest sample_asset(std::string id, std::string name, std::vector<Member> members = {});

/* A device capture entry (not written) for `device` at `target`. */
RecycleEntry sample_capture(const Library &library, std::string device, RestoreTarget target,
                            std::vector<Member> members = {});

/* Every `.tmp-` file under `dir`, recursively. */
std::vector<fs::path> temp_files(const fs::path &dir);

} // namespace kestrel::testing

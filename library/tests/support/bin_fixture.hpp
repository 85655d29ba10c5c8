/*
** A library with the kinds the bin tests use, and builders for bin entries whose content is
** really in the object store. The library can be dropped and opened again, as after a crash.
*/
#pragma once

#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::testing {

class BinTest : public ::testing::Test {
  public:
    /* The registered kinds. */
    static constexpr const char *kit_kind = "po32.kit";         /* keep both, case-insensitive */
    static constexpr const char *sound_kind = "po33.sound";     /* keep both, 12-byte names */
    static constexpr const char *pattern_kind = "po32.pattern"; /* fixed names; apps keep items */

    BinTest();

    Library &lib() { return *opened_.library; }
    const OpenReport &open_report() const { return opened_.report; }
    /* Drops the library without any further step (a crash) and opens it again. */
    void reopen();

    /* Publishes `content` as an object and returns it as a member at `path`. */
    Member publish(std::string_view content, std::string path = "data.bin");
    /* `publish` of each content, at paths m0.bin, m1.bin, … */
    std::vector<Member> publish_all(const std::vector<std::string> &contents);

    /* Bin entries written to disk, each with one member per content. */
    RecycleEntry add_library_entry(std::string name, std::vector<std::string> contents,
                                   std::string kind = kit_kind);
    RecycleEntry add_app_entry(AppOrigin origin, std::vector<std::string> contents,
                               std::string kind = kit_kind);
    RecycleEntry add_capture(std::string device, RestoreTarget target,
                             std::vector<std::string> contents = {"captured"},
                             std::string kind = sound_kind);

    /* A stored device, as a sighting with a serial makes it. */
    std::string add_device(std::string serial = "SN-1");

    /* Holds `entry_id` with an unsettled device op, as a transfer in progress does. */
    std::string hold(const std::string &entry_id);

    static void expect_error(const Error &error, ErrorCode code, const std::string &message);

    TempDir dir_;
    FakeClock clock_;
    fs::path root_ = dir_.path() / "library";
    fs::path outside_ = dir_.path() / "outside";

  private:
    void register_kinds();
    RecycleEntry write_entry(RecycleEntry entry);

    Opened opened_;
};

} // namespace kestrel::testing

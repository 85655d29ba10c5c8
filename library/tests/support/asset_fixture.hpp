/*
** A library opened for the asset-operation tests, with a small set of kinds registered, one of
** each naming rule, and shortcuts to import assets from staged uploads.
*/
#pragma once

#include "kestrel/assets.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

namespace kestrel::testing {

/* The registered kinds: keep-both and case-insensitive without and with an 8-byte limit,
** case-sensitive keep-both, fixed names, and names that may only get shorter. */
inline constexpr std::string_view kit_kind = "po32.kit";
inline constexpr std::string_view sound_kind = "po32.sound";
inline constexpr std::string_view exact_kind = "po33.take";
inline constexpr std::string_view fixed_kind = "po33.slot";
inline constexpr std::string_view shorter_kind = "po32.pattern";

std::vector<KindRegistration> test_kinds();

/* A fresh library in its own temporary folder, the test kinds registered. */
class AssetLibrary {
  public:
    AssetLibrary();

    /* An import request for one staged member "data.bin" holding `content`. */
    ImportRequest request(std::string_view kind, std::string name,
                          std::string_view content = "content");
    /* Imports and fails the test when the import fails. */
    AssetManifest imported(std::string_view kind, std::string name,
                           std::string_view content = "content");
    /* Closes and opens the library again, running recovery as a fresh process would. */
    OpenReport reopen();

    TempDir temp;
    FakeClock clock;
    fs::path root = temp.path() / "lib";
    fs::path outside = temp.path() / "outside";
    Opened opened;
    Library *lib = nullptr;
};

class AssetFixture : public ::testing::Test, public AssetLibrary {};

} // namespace kestrel::testing

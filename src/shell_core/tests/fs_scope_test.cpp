/*
 * Checks which paths the file scope lets through for reading and for writing. The fixture lays out
 * allowed folders, rotated logs, neighbours with similar names and links leading into and out of
 * the scope. One test lists what must pass, the other what must be refused, and an accepted path
 * comes back with its links resolved.
 */
#include "shell_core/services/fs_scope.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace voltane::shell;
using voltane::shell::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Each path in the tables is relative to the temporary folder and is made absolute by `at` before
// the check.
class FsScopeTest : public ::testing::Test {
  protected:
    FsScopeTest() {
        folder.write("data/po33-backups/b1.bin");
        folder.write("data/po33-kits/kit/a.wav");
        folder.write("data/library/secret.json");
        // Shares its first letters with "po33-kits", so a plain text prefix comparison would
        // wrongly let it in.
        folder.write("data/po33-kitsch/x");
        folder.write("logs/session.log");
        folder.write("logs/session_2025-01-02_10-11-12.log");
        folder.write("logs/session.log.1");
        folder.write("config/settings.json");
        // Leads from an allowed folder to a refused one, so checking only the written path would
        // miss it.
        fs::create_symlink(folder.path() / "config", folder.path() / "data/po33-kits/escape");
        // The target does not exist, so a write through this link would create a file in "config".
        fs::create_symlink(folder.path() / "config/new-file",
                           folder.path() / "data/po33-kits/dangling");
        // The opposite case: a link outside the allowed folders that leads into one.
        fs::create_directory_symlink(folder.path() / "data/po33-backups",
                                     folder.path() / "data/elsewhere");
    }
    std::string at(const std::string &relative) const {
        return (folder.path() / relative).string();
    }

    TempFolder folder{"scope"};
    // Built before the constructor body fills the folder, so checks must take account of files and
    // links made later.
    FsScope scope{folder.path() / "data", folder.path() / "logs"};
};

TEST_F(FsScopeTest, AllowsTheTwoFoldersAndTheRotatedLogs) {
    // A write may name folders that do not exist yet, as "new/folder/file.wav" does. The rotated
    // logs are listed for reading only.
    const std::pair<std::string, FsAccess> allowed[] = {
        {"data/po33-backups", FsAccess::read},
        {"data/po33-backups/b1.bin", FsAccess::write},
        {"data/po33-kits/kit/a.wav", FsAccess::read},
        {"data/po33-kits/new/folder/file.wav", FsAccess::write},
        {"data/elsewhere/b1.bin", FsAccess::read}, // a link into the scope resolves inside it
        {"logs/session_2025-01-02_10-11-12.log", FsAccess::read},
        {"logs/session.log.1", FsAccess::read},
    };
    for (const auto &[relative, access] : allowed) {
        auto checked = scope.check(at(relative), access);
        EXPECT_TRUE(checked.ok()) << relative << ": " << checked.error();
    }
    // The caller gets the resolved target, so what it then opens is the path that was checked and
    // not the link.
    EXPECT_EQ(*scope.check(at("data/elsewhere/b1.bin"), FsAccess::read),
              fs::path(at("data/po33-backups/b1.bin")));
}

TEST_F(FsScopeTest, RefusesEverythingElse) {
    // A rotated log that may be read is still refused for writing, and the live session.log may
    // not even be read. A ".." is refused wherever it leads.
    const std::pair<std::string, FsAccess> refused[] = {
        {"data/library/secret.json", FsAccess::read},
        {"data/po33-kitsch/x", FsAccess::read}, // a name that only starts alike
        {"data", FsAccess::read},
        {"config/settings.json", FsAccess::read},
        {"data/po33-kits/../library/secret.json", FsAccess::read}, // traversal
        {"data/po33-kits/kit/../a.wav", FsAccess::read}, // traversal, even when it stays inside
        {"data/po33-kits/escape/settings.json", FsAccess::read}, // a link out of the scope
        {"data/po33-kits/escape", FsAccess::write},
        {"data/po33-kits/dangling", FsAccess::write}, // would create a file outside
        {"logs/session.log", FsAccess::read},
        {"logs/session_2025-01-02_10-11-12.log", FsAccess::write},
        {"logs/other.log", FsAccess::read},
    };
    for (const auto &[relative, access] : refused) {
        auto checked = scope.check(at(relative), access);
        // An ASSERT, because error() on the next line is meant for a failed check.
        ASSERT_FALSE(checked.ok()) << relative;
        EXPECT_NE(checked.error().find("is not allowed"), std::string::npos) << checked.error();
    }
    // Refused although the same path below the data folder would pass: the scope does not guess a
    // base.
    EXPECT_FALSE(scope.check("po33-kits/kit/a.wav", FsAccess::read).ok()); // relative
}

} // namespace

/*
 * Saves a window geometry and loads it back, then checks that unusable files yield no geometry at
 * all.
 */
#include "shell_core/window_state.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace voltane::shell;
using voltane::shell::testing::TempFolder;

namespace {

TEST(WindowState, RoundTrip) {
    TempFolder folder("winstate");
    // The "config" folder does not exist yet, so saving also has to create it.
    const auto file = folder.path() / "config" / ".window-state.json";
    // A negative x is a valid position and must survive the round trip.
    ASSERT_TRUE(save_window_state(file, {-20, 40, 1300, 760, true}));
    auto loaded = load_window_state(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->x, -20);
    EXPECT_EQ(loaded->y, 40);
    EXPECT_EQ(loaded->width, 1300);
    EXPECT_EQ(loaded->height, 760);
    EXPECT_TRUE(loaded->maximized);
}

TEST(WindowState, MalformedFilesAreIgnored) {
    TempFolder folder("winstate");
    // In order: empty, not JSON, not an object, no "main", no height, zero width, and a coordinate
    // given as a string.
    const char *contents[] = {
        "",
        "not json",
        "[]",
        R"({"other": {}})",
        R"({"main": {"x": 1, "y": 2, "width": 800}})",
        R"({"main": {"x": 1, "y": 2, "width": 0, "height": 700}})",
        R"({"main": {"x": "1", "y": 2, "width": 9, "height": 9}})",
    };
    for (const char *text : contents)
        EXPECT_FALSE(load_window_state(folder.write("state.json", text))) << text;
    EXPECT_FALSE(load_window_state(folder.path() / "missing.json"));
}

} // namespace

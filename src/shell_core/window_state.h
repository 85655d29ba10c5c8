// The remembered size and position of the window "main", kept in ".window-state.json" in the
// configuration folder as {"main": {"x", "y", "width", "height", "maximized"}}.
#pragma once

#include <filesystem>
#include <optional>

namespace voltane::shell {

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

// The saved geometry, or nothing when the file is missing, unreadable or malformed (the window
// then opens at its configured size).
std::optional<WindowGeometry> load_window_state(const std::filesystem::path &file);

// Saves the geometry through a temporary file renamed into place. Returns false on failure;
// losing the window's place is not worth stopping for.
bool save_window_state(const std::filesystem::path &file, const WindowGeometry &geometry);

} // namespace voltane::shell

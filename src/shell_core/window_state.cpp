/*
 * Reads and writes the main window's geometry as a small JSON file. Loading is all or nothing for
 * position and size, and reports any unusable content as no geometry. Saving writes a temporary
 * file beside the target and renames it, so a failed write leaves the previous file in place.
 */
#include "shell_core/window_state.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace voltane::shell {

std::optional<WindowGeometry> load_window_state(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // With exceptions turned off, a syntax error gives a discarded value, which the next line
    // tests.
    auto root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;
    auto main = root.find("main");
    if (main == root.end() || !main->is_object())
        return std::nullopt;
    WindowGeometry geometry;
    for (auto [key, target] : {std::pair{"x", &geometry.x},
                               {"y", &geometry.y},
                               {"width", &geometry.width},
                               {"height", &geometry.height}}) {
        auto value = main->find(key);
        // Strings and fractions such as 800.5 are refused, not converted.
        if (value == main->end() || !value->is_number_integer())
            return std::nullopt;
        *target = value->get<int>();
    }
    // Only the size must be positive; x and y may be negative.
    if (geometry.width <= 0 || geometry.height <= 0)
        return std::nullopt;
    // Optional, unlike the four numbers: when it is absent or not a boolean, the window counts as
    // not maximized.
    auto maximized = main->find("maximized");
    geometry.maximized =
        maximized != main->end() && maximized->is_boolean() && maximized->get<bool>();
    return geometry;
}

bool save_window_state(const std::filesystem::path &file, const WindowGeometry &geometry) {
    nlohmann::ordered_json root = {{"main",
                                    {{"x", geometry.x},
                                     {"y", geometry.y},
                                     {"width", geometry.width},
                                     {"height", geometry.height},
                                     {"maximized", geometry.maximized}}}};
    std::error_code error;
    // A failure here is not tested directly; without the folder, opening the temporary file fails
    // and the stream check below returns false.
    std::filesystem::create_directories(file.parent_path(), error);
    const auto temporary = file.parent_path() / (".tmp-" + file.filename().string());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << root.dump(2);
        // Pushes buffered data out first, so the check below also sees errors that appear only on
        // writing.
        out.flush();
        if (!out)
            return false;
    }
    // The block above has closed the file by now. The call resets `error`, so the result reflects
    // the rename alone.
    std::filesystem::rename(temporary, file, error);
    return !error;
}

} // namespace voltane::shell

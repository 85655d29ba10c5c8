/*
 * Creates a uniquely named folder for a test and deletes it when the object goes out of scope.
 */
#include "support/temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace voltane::shell::testing {

TempFolder::TempFolder(const std::string &label) {
    // Shared by all instances, so two folders with the same label differ within one process; the
    // process id separates concurrent runs.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("voltane-" + label + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // A process id can be reused, so leftovers of an earlier run are cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With an error code the removal reports failure without a filesystem exception, which must
    // not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string &relative,
                                        const std::string &text) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

} // namespace voltane::shell::testing

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace voltane::shell::testing {

class TempFolder {
  public:
    explicit TempFolder(const std::string &label);
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }
    // Creates a file (and its folders) below the folder, holding `text`.
    std::filesystem::path write(const std::string &relative, const std::string &text = "x") const;

  private:
    std::filesystem::path path_;
};

} // namespace voltane::shell::testing

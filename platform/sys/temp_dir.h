#pragma once
// A fresh folder under the system's temporary folder, removed with the object.
// Tests use it as a station folder.

#include <filesystem>
#include <string>

namespace sys {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Makes this folder the station folder (and the current directory).
    void make_station() const;
    // Native path of a name inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace sys

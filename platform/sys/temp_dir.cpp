/*
 * Creates the folder with mkdtemp and removes its whole tree on destruction.
 */
#include "platform/sys/temp_dir.h"

#include <cstdlib>
#include <string>

#include "platform/sys/paths.h"

namespace sys {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "z950-XXXXXX").string();
    if (char* made = ::mkdtemp(templ.data())) path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The path stays empty when mkdtemp failed; then nothing is removed.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempDir::make_station() const {
    set_station_dir(path_);
}

}  // namespace sys

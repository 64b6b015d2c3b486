#pragma once
// One holder per folder: a lock file in the folder that names the process
// holding it. The hold ends when the holder releases it or ends in any way
// (the system drops the lock of a process that is gone), so a file left by a
// holder that is gone is taken over.

#include <filesystem>
#include <string>

namespace sys {

class FolderLock {
  public:
    enum class Outcome {
        taken,   // this process holds the folder now
        held,    // another holder has it: holder() names its process id
        failed,  // the lock file cannot be made or locked (reason())
    };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes `folder` (a native path) through the lock file `name` in it.
    Outcome take(const std::filesystem::path& folder, const std::string& name);
    // Removes the lock file and lets the folder go; nothing when not held.
    void release();

    bool held() const { return fd_ >= 0; }
    // The process id the lock file names (after Outcome::held); 0 when it
    // names none.
    long holder() const { return holder_; }
    // The system's reason (after Outcome::failed).
    const std::string& reason() const { return reason_; }

  private:
    int fd_ = -1;
    long holder_ = 0;
    std::string reason_;
    std::filesystem::path path_;
};

// This process's id.
long process_id();

}  // namespace sys

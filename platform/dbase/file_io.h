#pragma once
// Raw file access for the table engine: whole reads and writes at offsets,
// advisory locks and flushes to the disk. Nothing is buffered here, so every
// write reaches the file when it is made.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace dbase::detail {

enum class OpenResult { ok, not_found, exists, locked, failed };

// Which file a name leads to: its device and inode.
struct FileId {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    bool operator==(const FileId&) const = default;
};
// The file `path` names now; false when it names none.
bool file_id(const std::filesystem::path& path, FileId& out);

class File {
  public:
    File() = default;
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : fd_(other.fd_), unsynced_(other.unsynced_) { other.fd_ = -1; }
    File& operator=(File&& other) noexcept;

    // Opens an existing file for reading and writing. With `lock`, takes an
    // exclusive advisory lock, so a second writer (another program, or another
    // open of the same file) is refused instead of writing alongside.
    OpenResult open_existing(const std::filesystem::path& path, bool lock);
    // Creates a file that must not exist yet (never replaces one).
    OpenResult create_new(const std::filesystem::path& path, bool lock);

    bool is_open() const { return fd_ >= 0; }
    // Whether the open file is the one `id` names (see file_id).
    bool is(const FileId& id) const;
    std::uint64_t size() const;
    bool read_at(std::uint64_t offset, void* buf, std::size_t n) const;
    bool write_at(std::uint64_t offset, const void* buf, std::size_t n);
    bool truncate(std::uint64_t size);
    // Puts on the disk what was written through this file since it was
    // opened or last synced; with nothing written there is nothing to wait
    // for, and no call is made.
    bool sync();
    void close();

  private:
    int fd_ = -1;
    bool unsynced_ = false;
};

// Renames `from` over `to` and flushes the folder entry, so the new file is in
// place as a whole or not at all.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives `from` the name `to` when no file has that name yet (never replaces
// one), and flushes the folder entry.
bool install_new_file(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file and flushes its folder entry; true when it is gone.
bool remove_synced(const std::filesystem::path& path);
// A fresh, empty folder (a leftover of an earlier try goes first).
bool make_work_dir(const std::filesystem::path& dir);
// Removes a work folder and what it holds.
void remove_work_dir(const std::filesystem::path& dir);

// What a work file's name adds to its target's.
inline constexpr char kWorkSuffix[] = ".$$$";
// A name beside `target` for a work file that is renamed into place later.
std::filesystem::path work_path(const std::filesystem::path& target);

// The error number the last failed file call of this thread left, taken
// once; 0 when none has failed since it was last taken.
int take_os_error();

// Tests: after `n` more writes (a write, cut, create or rename) every write
// and flush fails, as when the program stops there; a negative `n` lifts it.
void stop_writes_after(long n);
// Writes tried since the program started (stopped ones too): what a change
// costs in writes.
std::uint64_t write_count();
// Tests of a program stopping (not the machine): the page cache outlives it,
// so flushes are passed over to keep the tests fast.
void skip_flushes(bool skip);
// Table and index flushes asked for since the program started (passed over
// or not): what a change costs in flushes.
std::uint64_t flush_count();

// The in-change mark and the split order that make a crash harmless; off
// only to measure what they cost.
void set_crash_safety(bool on);
bool crash_safety();

}  // namespace dbase::detail

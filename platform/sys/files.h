#pragma once
// File operations on Windows-style paths. Text modes ("r", "w", "a", "r+",
// without 'b') behave as on the original platform: "\n" is written as CR LF,
// and CR LF reads back as "\n" (a lone LF reads as "\n" too). Binary modes
// pass bytes through.

#include <compare>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// fopen with the program's mode texts ("r", "w", "a", "rb", "wb", "ab",
// "r+b", "rb+", "w+b", "rt", ...). nullptr when the file cannot be opened,
// errno then saying why.
std::FILE* open_file(std::string_view path, const char* mode);

// 0 when the file exists and can be opened for appending now (nothing is
// created, nothing written), else the system's error number: ENOENT for a
// file that is not there.
int append_open_error(std::string_view path);
// EWOULDBLOCK when another program holds the open file `fd`, or the file at
// `path`, with its lock on the whole file (as the table engine sees a table
// held); else 0. A table this program holds open is held so too.
int held_by_another(int fd);
int file_held_by_another(std::string_view path);
// The bytes the program may still write in the file system that holds the
// existing file or folder `path`.
std::optional<std::uint64_t> free_space(std::string_view path);

bool file_exists(std::string_view path);
bool dir_exists(std::string_view path);
// A file the user made read-only: its mode lets no one write it, or lets
// this program not write it. The mode decides, not a trial open, which a
// privileged user's would pass.
bool read_only_file(std::string_view path);
std::optional<std::uint64_t> file_size(std::string_view path);
// Modification time in seconds since the epoch.
std::optional<std::int64_t> file_mtime(std::string_view path);
// Sets the modification time (seconds since the epoch); false on failure.
bool set_file_mtime(std::string_view path, std::int64_t seconds);

// 0 on success, non-zero otherwise (as remove and rename report).
int remove_file(std::string_view path);
int rename_file(std::string_view from, std::string_view to);
// What a file put in another's place keeps of the old one's permissions.
enum class KeptMode {
    // All of them: a settings file or a file the operator chose that the
    // user made read-only stays so.
    as_it_was,
    // Those with the owner's write added: a table, an index or another file
    // the station must write again is never left in a mode it cannot open.
    writable,
};
// Replaces `to` by `from` in one step (the target may exist); `from` takes
// the permissions `to` had, as `kept` says.
int replace_file(std::string_view from, std::string_view to, KeptMode kept = KeptMode::as_it_was);
// Cuts a file back to `size` bytes (never lengthens it) and flushes it to
// the disk; false on failure.
bool truncate_file(std::string_view path, std::uint64_t size);
// Flushes a stream and its file to the disk; false on failure.
bool flush_to_disk(std::FILE* f);
// Positions in a stream with 64-bit offsets, files past 2 GB included: to
// `offset` bytes from the start, or to the end; false on failure.
bool seek(std::FILE* f, std::int64_t offset);
bool seek_end(std::FILE* f);
// The stream's position, or -1 on failure.
std::int64_t tell(std::FILE* f);
// Reads up to `n` bytes at `offset` of a stream opened for reading, in one
// call where the system allows, without moving its position; the count read,
// short only at the end of the file or on a failure.
std::int64_t read_at(std::FILE* f, void* out, std::int64_t n, std::int64_t offset);
// The system's descriptor of an open stream (-1 for none).
int stream_descriptor(std::FILE* f);
// The identity of an existing file or folder: two paths name one (links and
// other spellings of a path included) exactly when their keys are equal.
// Resolving each path once and comparing keys keeps a check of many paths
// linear.
struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FileKey&) const = default;
};
std::optional<FileKey> file_key(std::string_view path);
// True when both paths name one existing file.
bool same_file(std::string_view a, std::string_view b);
// What a change of an open file's bytes changes: its identity, its size and
// the times of its last change (nanoseconds). Two equal versions are taken
// to hold the same bytes.
struct FileVersion {
    FileKey key;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    auto operator<=>(const FileVersion&) const = default;
};
std::optional<FileVersion> file_version(std::FILE* f);

// What an append of one record left behind.
enum class AppendResult {
    written,     // the whole record, flushed (its sync in the thread's batch)
    taken_back,  // it failed and the file is cut back to where it began
    torn,        // it failed and the cut failed too: the file ends in a part
};
struct AppendOutcome {
    AppendResult result = AppendResult::taken_back;
    std::uint64_t at = 0;  // where the record begins (the file's length before)
    int error = 0;         // errno of the call that failed
};
// Appends `bytes` as one record at the end of the file of an open stream
// (its buffered data is flushed first). A write that fails or is cut short is
// cut back at once, so that no later record follows a part of this one. A
// file another program holds (held_by_another) takes nothing.
AppendOutcome append_whole(std::FILE* f, std::string_view bytes);

// Creates one folder; true when it exists afterwards (else errno says why).
bool make_dir(std::string_view path);
// Creates a folder and its missing parents; true when it exists afterwards.
bool make_dirs(std::string_view path);
// Removes a folder that holds nothing; 0 on success, non-zero otherwise (a
// folder with anything in it stays).
int remove_empty_dir(std::string_view path);

// Names (not paths) of the entries of a folder, sorted.
std::vector<std::string> list_dir(std::string_view path);

// The system's words for the error number a failed call left ("Permission
// denied", "No space left on device", "Read-only file system"); empty for 0.
std::string error_text(int err);
// The line a box adds under a file's path: "\n" and error_text(err); empty
// for 0.
std::string reason_line(int err);

// Whole-file helpers for small files.
std::optional<std::string> read_all(std::string_view path);  // bytes as stored
bool write_all(std::string_view path, std::string_view bytes);

enum class WholeWrite { done, cannot_create, write_failed };
// A file the program rewrites: the bytes go to `work` beside it (mode "w",
// text with CR LF, or "wb"), flushed to the disk, which is then renamed
// over `path`, so a stop or a full disk at any point leaves the old file or
// the new one, whole, with the permissions the old one had. On failure the
// work file goes; `err`, when given, takes the system's error number.
WholeWrite replace_whole(std::string_view path, std::string_view work, std::string_view bytes,
                         const char* mode, int* err = nullptr);
// Its first half, for files replaced together: each one's work file written
// and flushed first, then each renamed over its file (replace_file), so that
// a failure in writing leaves every one of them as it was. On failure the
// work file goes.
WholeWrite write_work_file(std::string_view path, std::string_view work, std::string_view bytes,
                           const char* mode, int* err = nullptr);

namespace detail {
// Tests: called before each write of a file by the operations above, and by
// the jobs that must survive a crash at any write; the hook may end the
// process there. nullptr: none.
void set_write_hook(void (*hook)());
void before_write();
// Tests: cutting a file back fails (after a failed append, truncate_file,
// and the table engine's cuts), as where the system refuses it.
void fail_cuts(bool on);
bool cuts_fail();
// Tests: called before open_file and append_open_error open a file, with the
// path as given and the mode text ("ab" for append_open_error); a result
// other than 0 fails the open with that error number. The whole-write path
// (replace_whole's work file) is not seen. nullptr: none.
using OpenHook = int (*)(std::string_view path, const char* mode);
void set_open_hook(OpenHook hook);
}  // namespace detail

}  // namespace sys

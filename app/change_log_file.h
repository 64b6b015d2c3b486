#pragma once
// The file of the change log, LOG\V7_LOG.TXT under the program folder, and
// the framing its entries share: type entries (changelog/) and global-settings
// entries (settings/) are each built in a work file in the current directory
// and appended whole only when they record a change.

#include <cstdio>
#include <string>
#include <string_view>

namespace changelog {

inline constexpr std::string_view kLogFolder = "LOG";
inline constexpr std::string_view kLogFileName = "V7_LOG.TXT";
// Work file of a global-settings entry (a type entry uses V7_TMP1.TXT).
inline constexpr std::string_view kGlobalWorkFile = "V7_TMP.TXT";
// Work file of a note (write_log_note).
inline constexpr std::string_view kNoteWorkFile = "V7_TMP2.TXT";
// The closing line of every entry: 77 asterisks.
inline constexpr std::string_view kEntryEndLine =
    "*****************************************************************************\n";

// home\LOG\name.
std::string log_file_path(std::string_view home, std::string_view name);

// Opens the change log for appending (made when missing); nullptr, errno
// saying why, when it cannot be: the log is never emptied to be opened.
std::FILE* open_change_log(std::string_view home);

// Creates the LOG folder under the program folder; an existing folder is fine
// and nothing is reported.
void make_log_dir(std::string_view home);

// One entry under construction. The work file is created empty in the current
// directory and opened for appending; the destructor closes and removes it.
// When the change log or the work file cannot be opened the entry is dead:
// writes go nowhere and commit appends nothing.
class EntryWriter {
  public:
    // `type_entry`: an entry of a change of stored types, which waits for the
    // change to be made (hold_type_entries).
    EntryWriter(std::string_view home, std::string_view work_file, bool type_entry = false);
    ~EntryWriter();
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    bool alive() const { return work_ != nullptr; }
    // The file that failed, named as the station names it, and the system's
    // reason ("LOG\V7_LOG.TXT\nreason"); empty while nothing failed.
    const std::string& failure() const { return failure_; }

    // "\nDate: %s\n": an empty line, then the date line.
    void write_date_line(const char* date_stamp);
    void write(std::string_view text);

    // Writes the closing line of asterisks and appends the whole work file to
    // the change log, byte for byte: an entry cut short at some byte would
    // lose its closing line and run into the next entry. True when the whole
    // entry reached the disk, or waits whole among the entries held.
    bool commit();

  private:
    std::string home_;
    std::FILE* log_ = nullptr;
    std::FILE* work_ = nullptr;
    std::string work_path_;
    std::string log_path_;
    std::string failure_;
    int write_error_ = 0;
    bool type_entry_ = false;

    bool fail(const std::string& path, int err);
};

// A change of stored types holds its entries back until it is made
// (typedb/type_change.h), so that the log names only what was done: from
// hold_type_entries on, the type entries committed wait in memory;
// release_type_entries appends them all at once, whole, and
// drop_type_entries forgets them. Either ends the holding.
void hold_type_entries();
// True when the entries held reached the disk (none held: true); else the
// log is as it was and `why`, when given, names the file and the reason.
bool release_type_entries(std::string_view home, std::string* why = nullptr);
void drop_type_entries();

// A dated entry of one line, for what the program mended by itself (a cut
// record, a rebuilt index). False when the entry did not reach the log; then
// `why`, when given, holds the file that failed and the system's reason.
bool write_log_note(std::string_view home, std::string_view line, std::string* why = nullptr);

}  // namespace changelog

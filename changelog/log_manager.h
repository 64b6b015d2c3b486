#pragma once
// The Log Manager's logic apart from its window: the tree of the log's
// entries, the text pane's view of one entry, and the restore of a type from
// the backup an entry names.

#include <string>
#include <string_view>
#include <vector>

#include "changelog/log_index.h"

struct LoadedType;

namespace changelog {

inline constexpr std::string_view kSetupRoot = "Setup Changes";
inline constexpr std::string_view kGlobalRoot = "Global Changes";

struct LogTree {
    std::vector<std::string> global_dates;  // date labels in log order
    struct Type {
        std::string name;
        std::vector<std::string> dates;
    };
    std::vector<Type> types;  // in the order of their first entry
};

// Reads the log, writes the index afresh and gives the tree; a log not
// written yet gives an empty tree. False, after an error box naming it,
// when the log is there but cannot be read. `caption` gets "Log Manager -
// Size: %5.3f Mb".
bool build_log_tree(std::string_view home, LogTree& tree, std::string& caption);

// The text of an entry chosen in the tree by its type (or "#Global#") and
// date label, and its index record (backup name empty when it names none).
// False when the index holds no such entry: a damaged line (a NUL byte in
// its date or type, say) keeps it from being found again.
inline constexpr std::string_view kDamagedEntryText =
    "This entry of the change log is damaged: it cannot be found again.\n";
bool read_log_entry(std::string_view home, std::string_view name, std::string_view label,
                    LogEntryRef& entry, std::string& text);

// The text pane: `text` without its first `line_offset` lines and without the
// first `column_offset` characters of every later line.
std::string shown_text(std::string_view text, int line_offset, int column_offset);
int count_lines(std::string_view text);
int widest_line(std::string_view text);
// The page of a scroll bar over 0..100: the share of the text that shows.
int scroll_page(int visible, int total);

enum class ScrollCode { line_back, line_forward, thumb, other };
// The new bar position and the offset it gives; offset stays in 0..total -
// visible.
struct ScrollResult {
    int position;
    int offset;
    bool handled;
};
ScrollResult scroll_step(ScrollCode code, int position, int thumb, int visible, int total);

// Restores the type named by an entry from the backup the entry names: a
// type no longer stored is recreated, a stored one overwritten after the
// question "Do you want to overwrite: %s"; both only after the Setup key code
// is accepted, and only when the entry (with its backup of the present
// records) was written. True when a restore was carried out.
bool restore_from_log_entry(LoadedType& loaded, std::string_view home, const std::string& type_name,
                            const std::string& backup_name);

}  // namespace changelog

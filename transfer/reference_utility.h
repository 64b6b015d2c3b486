#pragma once
// The table work of the Reference Utility: renaming one type and deleting
// the types that match a pattern across the eight tables of a type, and the
// copies of matching types to and from a media set. The dialogs that ask for
// names, patterns and sets are in transfer/gui.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/media_tables.h"

struct LoadedType;

// A type name that may become a key: not blank, at most 12 characters, and
// only the characters a type name may hold (no path separator, no '.').
bool valid_type_name_text(std::string_view name);

// Renames every record of the old type (padded to 12) to the new name after
// the checks and the question; the change-log entry comes first. True when
// the keys were changed.
bool rename_type_as(LoadedType& loaded, const char* old_name, const char* new_name);

// Deletes every record whose name matches the pattern from the eight tables,
// after the question, each matched name backed up into the LOG copies with
// its change-log entry first; a name whose backup failed keeps its records.
// The number of names deleted.
int delete_types_matching(LoadedType& loaded, const char* pattern);

// Every record of the reference table of `kind` whose type matches the
// pattern, but for the types left out, appended to the open media table: 7
// when the reference table is empty, else 0.
int append_types_to_media(MediaKind kind, const char* pattern,
                          const std::set<std::string>& left_out = {});

// Creates the set of that base name (replacing its files) and appends every
// matching type of the eight reference tables; `progress` gets each step's
// note (may be empty). A type that the copy back would leave out (a number or
// a curve point its readers refuse, a value the type-text import refuses) is
// left out: one box at the end names each and why.
void write_media_set(const char* pattern, const std::string& base,
                     const std::function<void(const std::string&)>& progress);

// Opens the set for reading: each table present, its layout checked and its
// temporary index "TEMP" built; the .DBS table stays open, the others are
// closed again. False (reported, every table closed) when the .DBS or .DBC
// does not open or a table has another layout than its reference table.
bool open_media_set(const std::string& base);
// Closes the set's tables and removes the temporary indexes.
void close_media_set();

// What the readers and the type-text import make of the type `name` of the
// open set, whose record the set's .DBS table stands on (and stays on): why
// a copy would leave it out, each reason naming its table's file where it has
// one, and what the readers mend in it. The copy to media judges a type of
// the reference tables by the same rules.
struct MediaTypeCheck {
    std::vector<std::string> faults;
    std::vector<std::string> repairs;
};
MediaTypeCheck check_media_type(const std::string& name, const std::string& base);

// What to do with a type copied under `name` (13 bytes, may be rewritten):
// 0 copy as a new type, 1 skip it, 2 overwrite this and every later one,
// 3 overwrite it.
using OverwriteQuestion = std::function<int(char* name)>;

// Copies every type of the open set whose name matches the pattern into the
// reference tables: 7 when the set's .DBS table is empty, else 0. A type
// whose records a reader would refuse, or that the type-text import would
// refuse, is left out (one box at the end lists them and why); what the
// readers mend in a copied type is noted in the change log.
int copy_types_from_media(LoadedType& loaded, const char* pattern, const std::string& base,
                          const OverwriteQuestion& ask);

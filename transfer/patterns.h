#pragma once
// Type name patterns ('*' and '?') and the readers of the key of the record a
// table stands on.

#include "platform/dbase/dbase.h"

// 0 when the name matches the pattern, 1 when not. Both are texts of at most
// 13 characters; trailing blanks count for nothing. A leading '*' matches
// every name that is not blank; a later '*' matches any rest of the name and
// ends the comparison.
int match_type_name(const char* pattern, const char* name);

// The TYPE field of a table's current record, trailing blanks kept: `width`
// characters into `buf` (16 bytes), 12 for the setup-like tables, 14 (curve
// tag and name) for the curve tables.
const char* record_key(dbase::Table* table, int width, char* buf);

// Positions V7SETUP or the media set's .DBS table on the first record whose
// name matches: 0 then, 1 when the table has no records (or is not open),
// 2 when none matches (the table at its end).
int find_first_setup_match(const char* pattern);
int find_first_media_match(const char* pattern);

#pragma once
// Type name patterns ('*' and '?') and the readers of the key of the record a
// table stands on.

#include "platform/dbase/dbase.h"

// 0 when the name matches the pattern, 1 when not. Both are texts of at most
// 13 characters; trailing blanks count for nothing. A leading '*' matches
// every name that is not blank; a later '*' matches any rest of the name and
// ends the comparison.
int match_type_name(const char* pattern, const char* name);

// The TYPE field of the current record (trailing blanks kept) in a buffer of
// the reader's own, overwritten by its next call: 12 characters for the
// setup-like tables, 14 (curve tag and name) for the curve tables.
const char* setup_record_type();
const char* curve_record_key();
const char* f_ave_record_type();
const char* s_ave_record_type();
const char* ph_setup_record_type();
const char* ph_curve_record_key();
const char* ai_setup_record_type();
const char* ai_curve_record_key();
const char* media_setup_record_type();
// The same for any table: `width` characters of TYPE into `buf` (16 bytes).
const char* record_key(dbase::Table* table, int width, char* buf);

// Positions V7SETUP or the media set's .DBS table on the first record whose
// name matches: 0 then, 1 when the table has no records (or is not open),
// 2 when none matches (the table at its end).
int find_first_setup_match(const char* pattern);
int find_first_media_match(const char* pattern);

#pragma once
// A type's records copied from one table to another of the same layout under
// a new name: appended, or (put_) written over the destination's record of
// that key and appended where it has none. A write that fails ends the copy:
// its error text is returned for the caller's box (nullptr: all written);
// nothing written is taken back, which the caller's change of the type does.

#include <cstdint>
#include <span>

#include "platform/dbase/dbase.h"

// Field i of the destination's record buffer from field i of the source's
// current record, for every field of the source; the destination is not
// written. Always 0.
std::int16_t copy_record_fields(dbase::Table* source, dbase::Table* destination);

// (source name, new name, source table, destination table); names are
// 12 characters, blank padded.
const char* append_curves_as(const char* from, const char* to, dbase::Table* src,
                             dbase::Table* dst);
const char* put_curves_as(const char* from, const char* to, dbase::Table* src, dbase::Table* dst);
const char* append_ph_curves_as(const char* from, const char* to, dbase::Table* src,
                                dbase::Table* dst);
const char* put_ph_curves_as(const char* from, const char* to, dbase::Table* src,
                             dbase::Table* dst);
const char* append_ai_curves_as(const char* from, const char* to, dbase::Table* src,
                                dbase::Table* dst);
const char* put_ai_curves_as(const char* from, const char* to, dbase::Table* src,
                             dbase::Table* dst);
const char* append_fave_record_as(const char* from, const char* to, dbase::Table* src,
                                  dbase::Table* dst);
const char* put_fave_record_as(const char* from, const char* to, dbase::Table* src,
                               dbase::Table* dst);
// V7S_AVE and PH_SETUP.
const char* append_type_record_as(const char* from, const char* to, dbase::Table* src,
                                  dbase::Table* dst);
const char* put_type_record_as(const char* from, const char* to, dbase::Table* src,
                               dbase::Table* dst);
const char* append_ai_setup_record_as(const char* from, const char* to, dbase::Table* src,
                                      dbase::Table* dst);
const char* put_ai_setup_record_as(const char* from, const char* to, dbase::Table* src,
                                   dbase::Table* dst);

/*
 * Copies the records of one type between two tables of equal layout: the source record is found by
 * key, its fields go into the destination's record buffer, and the new key then replaces the TYPE
 * that came along. The exported append and put functions only pick the curve tags, the mode and
 * the error text. copy_curves and copy_one_record do the lookups, append_one and put_one the
 * writing. A copy ends at the first write that fails, and nullptr stands for no failure.
 */
#include "transfer/record_copy.h"

#include <string>

#include "adaptive/tables.h"
#include "app/boxes.h"
#include "typedb/curve_text.h"
#include "typedb/tables.h"

namespace {

// Of the curves copied with v7_layout set, only these eight are reported when the source has none;
// another missing curve is passed over in silence.
bool is_channel_limit_tag(const std::string& tag) {
    for (const char* t : {"ua", "la", "ub", "lb", "uc", "lc", "ud", "ld"})
        if (tag == t) return true;
    return false;
}

void set_key(dbase::Table* table, const std::string& key) {
    if (dbase::Field* f = table->field("TYPE")) f->assign(key);
}

// The source's current record appended to the destination under the key;
// false when that failed.
bool append_one(dbase::Table* src, dbase::Table* dst, const std::string& key) {
    if (dbase::failed(dst->append_start())) return false;
    copy_record_fields(src, dst);
    // Has to follow the field copy, which brings the source's own TYPE into the new record.
    set_key(dst, key);
    return !dbase::failed(dst->append());
}

// The source's current record over the destination's record of the key, or
// appended when there is none; then written.
bool put_one(dbase::Table* src, dbase::Table* dst, const std::string& key) {
    // A hit also leaves the destination standing on the record that the else branch overwrites.
    if (!seek_key(dst, key)) {
        if (!append_one(src, dst, key)) return false;
    } else {
        copy_record_fields(src, dst);
        set_key(dst, key);
    }
    // Reached by both branches, so put_one also fails on a failed flush, while append_one alone
    // judges just the append.
    return !dbase::failed(dst->flush());
}

// A curve's key is its tag followed by the type name: tag "ua" and a name padded to 12 characters
// give a key of 14. Curves written before a failure stay in the destination.
const char* copy_curves(std::span<const char* const> tags, bool v7_layout, bool replace,
                        const char* from, const char* to, dbase::Table* src, dbase::Table* dst,
                        const char* message) {
    // An absent table counts as nothing to copy, not as a failure.
    if (!src || !dst) return nullptr;
    for (const char* tag : tags) {
        const std::string source_key = std::string(tag) + from;
        const std::string new_key = std::string(tag) + to;
        if (!seek_key(src, source_key)) {
            // The user is told, yet the copy goes on and can still return nullptr.
            if (v7_layout && is_channel_limit_tag(tag))
                show_error("ERROR in append to curve. Curve type not found");
            continue;
        }
        if (!(replace ? put_one(src, dst, new_key) : append_one(src, dst, new_key))) return message;
    }
    return nullptr;
}

// A source without the record also gives nullptr, so the result does not tell "not there" from
// "written".
const char* copy_one_record(bool replace, const char* from, const char* to, dbase::Table* src,
                            dbase::Table* dst, const char* message) {
    if (!src || !dst || !seek_key(src, from)) return nullptr;
    return (replace ? put_one(src, dst, to) : append_one(src, dst, to)) ? nullptr : message;
}

constexpr const char* kDbc = "ERROR in append -.DBC file";
constexpr const char* kDpc = "ERROR in append -.DPC file";
constexpr const char* kDic = "ERROR in append -.DIC file";
constexpr const char* kDba = "ERROR in append -.DBA file";
constexpr const char* kDbn = "ERROR in append -.DBN file";
constexpr const char* kDis = "ERROR in append -.DIS file";

}  // namespace

// Fields are paired by number, counted from 1, and not by name. Tables whose fields stand in
// another order would get values in the wrong places, so callers must make sure of the layout
// first.
std::int16_t copy_record_fields(dbase::Table* source, dbase::Table* destination) {
    const int n = source->field_count();
    for (int i = 1; i <= n; ++i) {
        dbase::Field* to = destination->field(i);
        const dbase::Field* from = source->field(i);
        if (to && from) to->assign_field(*from);
    }
    return 0;
}

// This function and put_curves_as are the two that pass v7_layout as true, which turns on the
// message for missing channel limit curves.
const char* append_curves_as(const char* from, const char* to, dbase::Table* src,
                             dbase::Table* dst) {
    return copy_curves(type_curve_tags(), true, false, from, to, src, dst, kDbc);
}
const char* put_curves_as(const char* from, const char* to, dbase::Table* src, dbase::Table* dst) {
    return copy_curves(type_curve_tags(), true, true, from, to, src, dst, kDbc);
}
const char* append_ph_curves_as(const char* from, const char* to, dbase::Table* src,
                                dbase::Table* dst) {
    return copy_curves(ph_curve_tags(), false, false, from, to, src, dst, kDpc);
}
const char* put_ph_curves_as(const char* from, const char* to, dbase::Table* src,
                             dbase::Table* dst) {
    return copy_curves(ph_curve_tags(), false, true, from, to, src, dst, kDpc);
}
const char* append_ai_curves_as(const char* from, const char* to, dbase::Table* src,
                                dbase::Table* dst) {
    return copy_curves(ai_curve_tags(), false, false, from, to, src, dst, kDic);
}
const char* put_ai_curves_as(const char* from, const char* to, dbase::Table* src,
                             dbase::Table* dst) {
    return copy_curves(ai_curve_tags(), false, true, from, to, src, dst, kDic);
}
const char* append_fave_record_as(const char* from, const char* to, dbase::Table* src,
                                  dbase::Table* dst) {
    return copy_one_record(false, from, to, src, dst, kDba);
}
const char* put_fave_record_as(const char* from, const char* to, dbase::Table* src,
                               dbase::Table* dst) {
    return copy_one_record(true, from, to, src, dst, kDba);
}
const char* append_type_record_as(const char* from, const char* to, dbase::Table* src,
                                  dbase::Table* dst) {
    return copy_one_record(false, from, to, src, dst, kDbn);
}
const char* put_type_record_as(const char* from, const char* to, dbase::Table* src,
                               dbase::Table* dst) {
    return copy_one_record(true, from, to, src, dst, kDbn);
}
const char* append_ai_setup_record_as(const char* from, const char* to, dbase::Table* src,
                                      dbase::Table* dst) {
    return copy_one_record(false, from, to, src, dst, kDis);
}
const char* put_ai_setup_record_as(const char* from, const char* to, dbase::Table* src,
                                   dbase::Table* dst) {
    return copy_one_record(true, from, to, src, dst, kDis);
}

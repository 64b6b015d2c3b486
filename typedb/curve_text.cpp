/*
 * Converts curves between arrays of 16-bit points and the four-character texts of a record's DATA
 * fields, and gives for a curve index or kind its tag and its place in the curve buffers. Reading
 * goes from a field's text through point_from_field and decode_point_text into a target array;
 * writing goes through encode_curve_text into the record. The index switches only work out
 * addresses and copy nothing. They give null for an index that has no place and for a buffer that
 * is not there, so the result must be tested before use.
 */
#include "typedb/curve_text.h"

#include <algorithm>

#include "platform/sys/number_text.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// The position in this list is the curve index. Some tags stand twice (dc at 0 and 20, ma at 17
// and 21, xa at 13 and 40), so a tag cannot be turned back into one index. The null entries hold
// the later tags at their numbers.
constexpr const char* kTags[CURVE_INDEX_COUNT] = {
    "dc", "oc",    "au",    "al",    "ua",    "la",    "ub", "lb", "uc", "lc", "ud",
    "ld", "xp",    "xa",    "xb",    "xc",    "xd",    "ma", "ml", "mc", "dc", "ma",
    "bm", nullptr, nullptr, nullptr, nullptr, nullptr, "2u", "2l", "3u", "3l", "4u",
    "4l", "x4",    "x5",    "x6",    "x7",    "x8",    "x9", "xa", "hu", "hl",
};

// Each tag stands here once, although dc and ma have two indexes in kTags, so a walk over this
// list meets no curve key twice.
constexpr const char* kTypeTags[] = {"dc", "oc", "ua", "la", "ub", "lb", "uc", "lc",
                                     "ud", "ld", "ma", "ml", "mc", "bm", "2u", "2l",
                                     "3u", "3l", "4u", "4l", "hu", "hl"};

// The three PH lists are read with the same kind number, so their entries must stay in step: kind
// 3 is tl, lies at LIMIT_THD and is no upper limit.
constexpr const char* kPhTags[PH_CURVE_KINDS] = {"pu", "pl", "tu", "tl", "nu",
                                                 "bu", "bl", "ru", "rl"};
constexpr int kPhBlocks[PH_CURVE_KINDS] = {LIMIT_PHASE, LIMIT_PHASE, LIMIT_THD,
                                           LIMIT_THD,   LIMIT_NOISE, LIMIT_BL,
                                           LIMIT_BL,    LIMIT_R23,   LIMIT_R23};
// Odd and even do not tell the side: nu has no lower partner, so upper limits are even up to kind
// 4 and odd from kind 5 on.
constexpr bool kPhUpper[PH_CURVE_KINDS] = {true, false, true, false, true,
                                           true, false, true, false};

// A missing buffer stays null. Adding the offset to a null pointer is undefined and could give an
// address that no longer tests as null.
std::int16_t* at(std::int16_t* buffer, int offset) {
    return buffer ? buffer + offset : nullptr;
}

}  // namespace

std::string data_field_name(int field) {
    return "DATA" + std::to_string(field + 1);
}

std::span<const FieldDef> point_curve_fields() {
    static constexpr auto kFields = curve_record_layout();
    return kFields;
}

std::vector<std::string> encode_curve_text(const std::int16_t* points, int n) {
    std::vector<std::string> fields(1);
    for (int i = 0; i < n; ++i) {
        // A further field starts only when a point needs it: 50 points fill one field, 51 begin a
        // second. With n = 0 the one empty field made above is returned.
        if (i > 0 && i % POINTS_PER_FIELD == 0) fields.emplace_back();
        int v = std::clamp<int>(points[i], CURVE_POINT_LOWEST, CURVE_POINT_HIGHEST);
        std::string digits = std::to_string(v);
        // Pads on the right. The clamp has already kept the text to four characters at most, so
        // this never cuts off a digit.
        digits.resize(4, ' ');
        fields.back() += digits;
    }
    return fields;
}

std::int16_t decode_point_text(std::string_view four) {
    const sys::NumberText n = sys::read_number(four, sys::NumberForm::whole);
    // The clamp comes before the cast because converting a double outside the 16-bit range is
    // undefined. Text that is no number gives 0 as well, so the result alone does not tell it from
    // a stored 0.
    return n.is_number() ? static_cast<std::int16_t>(std::clamp(n.value, -32768.0, 32767.0)) : 0;
}

std::int16_t point_from_field(std::string_view field_text, int i) {
    // The caller must pass the text of field i / 50. Point index 53 is the fourth in DATA2: 53 %
    // 50 = 3, so it starts at character 12.
    std::size_t pos = static_cast<std::size_t>(i % POINTS_PER_FIELD) * 4;
    // Must come before substr, which throws when the start lies past the end of the text.
    if (pos >= field_text.size()) return 0;
    return decode_point_text(field_text.substr(pos, 4));
}

// Changes nothing and stops at the first fault, the scale fields being judged before the points.
// An empty result means that none was found.
std::optional<std::string> curve_scale_fault(const RecordIn& record, std::string_view tag, int n) {
    // The output compression's scale and top, and the band limits' switch,
    // where the record is read for them.
    const bool compression = tag == "oc";
    const bool band = tag == "2u" || tag == "2l" || tag == "3u" || tag == "3l";
    for (const char* name : {"LIN_LOG", "MAX"}) {
        // MAX counts for oc alone, LIN_LOG for oc and the four band tags. With the tag ua neither
        // is judged and only the points are checked.
        const bool read = compression || (band && std::string_view(name) == "LIN_LOG");
        const std::optional<long> stored = record.number(name, false);
        if (!read || !stored) continue;
        FieldValue v = judge_number(*find_field(curve_fields(), name), *stored, record, {});
        // The converted number does not show what characters it came from, so the field's text is
        // examined too, before refused() and describe() look at v.
        v.no_number = not_a_number(record.text(name, false).value_or("")).value_or("");
        if (v.refused()) return std::string(tag) + " " + describe(v);
    }
    std::string text;
    for (int i = 0; i < n; ++i) {
        const int field = i / POINTS_PER_FIELD;
        if (i % POINTS_PER_FIELD == 0) text = record.text(data_field_name(field)).value_or("");
        const std::size_t at = static_cast<std::size_t>(i % POINTS_PER_FIELD) * 4;
        // This is a view into text, so text must not change while it is in use. It is replaced
        // only at the first point of the next field, before a new view is made.
        const std::string_view four =
            at < text.size() ? std::string_view(text).substr(at, 4) : std::string_view();
        const sys::NumberText point = sys::read_number(four, sys::NumberForm::whole);
        if (point.is_blank()) continue;  // blanks read as 0
        // Messages count points from 1: i = 50 is named as point 51 in DATA2.
        const std::string what = std::string(tag) + " point " + std::to_string(i + 1) + " (" +
                                 data_field_name(field) + ")";
        if (!point.is_number())
            return what + " holds \"" + std::string(point.text) + "\", which is not a number";
    }
    return std::nullopt;
}

// The target needs room for n points. Each of them is written, also where the text is short, so no
// value of an earlier curve stays among them. Without mend, a point that is no number becomes 0
// and nothing is noted.
void read_curve_points(const RecordIn& record, std::int16_t* target, int n, TypeAsRead* mend) {
    std::string text, tag;
    // The first two characters of the key are the curve's tag, needed here only for the wording of
    // the notes.
    if (mend) tag = record.text("TYPE", false).value_or("").substr(0, 2);
    for (int i = 0; i < n; ++i) {
        const std::string field = data_field_name(i / POINTS_PER_FIELD);
        if (i % POINTS_PER_FIELD == 0) text = record.text(field).value_or("");
        target[i] = point_from_field(text, i);
        const std::size_t at = static_cast<std::size_t>(i % POINTS_PER_FIELD) * 4;
        if (!mend || at >= text.size()) continue;
        const std::string_view four = std::string_view(text).substr(at, 4);
        const std::optional<std::string> no_number = not_a_number(four);
        if (!no_number) continue;
        // A point's reading stops at the first character that is no digit;
        // four characters hold no number its member cannot.
        target[i] = static_cast<std::int16_t>(sys::leading_whole(four).value_or(0));
        note_mend(*mend, record, field,
                  tag + " point " + std::to_string(i + 1) + " (" + field + ") holds \"" +
                      *no_number + "\", which is not a number",
                  target[i]);
    }
}

// Sets only the fields the points need: 120 points set DATA1 to DATA3, and this call leaves the
// later ones alone. n must not exceed 500, as the layout ends at DATA10.
void write_curve_points(RecordOut& record, const std::int16_t* points, int n) {
    const std::vector<std::string> fields = encode_curve_text(points, n);
    for (std::size_t f = 0; f < fields.size(); ++f)
        record.set_text(data_field_name(static_cast<int>(f)), fields[f]);
}

int curve_points_of(const TypeSetup& setup, int s) {
    // A negative POINT gives 0 and one above MAX_POINTS gives MAX_POINTS, so a loop over the
    // result stays inside one block.
    return std::clamp<int>(setup.POINT[s], 0, MAX_POINTS);
}

const char* curve_tag(int index) {
    if (index < 0 || index >= CURVE_INDEX_COUNT) return nullptr;
    return kTags[index];
}

std::string curve_key(const char* tag, std::string_view name) {
    // The tag must not be null. curve_tag gives null for some indexes, so its result has to be
    // tested before it is passed here.
    return tag + padded_type_name(name);
}

std::int16_t* curve_read_target(const CurveBuffers& curves, int index, int s) {
    switch (index) {
        case 0:
        case 20:
            return at(curves.co_curve, s * 500);
        case 1:
            return at(curves.co_out_curve, s * 500);
        case 2:
            // The tolerance, master reference, master test and best fit curves have one place for
            // all systems, so s plays no part in their cases.
            return curves.upper_tol;
        case 3:
            return curves.lower_tol;
        case 4:
        case 6:
        case 8:
        case 10:
            // Upper limits have the even indexes from 4, lower ones the odd indexes from 5, so 8
            // and 9 both give channel 2: (8 - 4) / 2 and (9 - 5) / 2.
            return at(curves.upper_limit_x, limit_channel_offset(s, (index - 4) / 2));
        case 5:
        case 7:
        case 9:
        case 11:
            return at(curves.lower_limit_x, limit_channel_offset(s, (index - 5) / 2));
        case 17:
        case 21:
            return curves.master_ref_curve;
        case 18:
            return curves.master_ref_test;
        case 19:
            return at(curves.master_co_curve, s * 500);
        case 22:
            return curves.best_fit_ref_curve;
        case 28:
            return at(curves.upper_limit_x, limit_band2_offset(s));
        case 29:
            return at(curves.lower_limit_x, limit_band2_offset(s));
        case 30:
            return at(curves.upper_limit_x, limit_band3_offset(s));
        case 31:
            return at(curves.lower_limit_x, limit_band3_offset(s));
        case 32:
            return at(curves.upper_limit_x, limit_block_offset(LIMIT_C2, s));
        case 33:
            return at(curves.lower_limit_x, limit_block_offset(LIMIT_C2, s));
        case 41:
            return at(curves.upper_limit_x, limit_block_offset(LIMIT_HI2, s));
        case 42:
            return at(curves.lower_limit_x, limit_block_offset(LIMIT_HI2, s));
        default:
            return nullptr;
    }
}

// Not the mirror image of curve_read_target: index 0 is read into co_curve but written from
// channel c's block of upper_limit_x, while index 20 writes co_curve itself.
std::int16_t* curve_write_source(const CurveBuffers& curves, int index, int c, int d,
                                 bool save_upper) {
    switch (index) {
        case 0:
        case 2:
        case 4:
        case 6:
        case 8:
        case 10:
        case 17:
        case 22:
            // For a channel limit the index picks only the side; the block comes from c alone, so
            // the caller has to pass the channel that fits the index.
            return at(curves.upper_limit_x, c * 500);
        case 3:
        case 5:
        case 7:
        case 9:
        case 11:
            return at(curves.lower_limit_x, c * 500);
        case 1:
            return curves.co_out_curve;
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            return at(curves.demo_data, c * 500);
        case 18:
            return curves.master_ref_test;
        case 19:
            return curves.master_co_curve;
        case 20:
            return at(curves.co_curve, d * 500);
        case 21:
            return curves.master_ref_curve;
        case 28:
            return at(curves.upper_limit_x, limit_band2_offset(0));
        case 29:
            return at(curves.lower_limit_x, limit_band2_offset(0));
        case 30:
            return at(curves.upper_limit_x, limit_band3_offset(0));
        case 31:
            return at(curves.lower_limit_x, limit_band3_offset(0));
        case 32:
            return at(curves.upper_limit_x, LIMIT_C2);
        case 33:
            return at(curves.lower_limit_x, LIMIT_C2);
        case 34:
            return save_upper ? at(curves.upper_limit_x, LIMIT_C2) : at(curves.demo_data, DEMO_C2);
        case 35:
        case 36:
        case 37:
        case 38: {
            // Phase, THD, noise check, Bl: the upper limit of system d or the last measurement.
            constexpr int kLimit[4] = {LIMIT_PHASE, LIMIT_THD, LIMIT_NOISE, LIMIT_BL};
            constexpr int kDemo[4] = {DEMO_PHASE, DEMO_THD, DEMO_NOISE, DEMO_BL};
            // Index 35 gives entry 0 and 38 gives entry 3, so kLimit and kDemo must keep the order
            // of the case labels.
            const int t = index - 35;
            return save_upper ? at(curves.upper_limit_x, limit_block_offset(kLimit[t], d))
                              : at(curves.demo_data, kDemo[t]);
        }
        case 39:
            return at(curves.demo_data, DEMO_HI2);
        case 40:
            return at(curves.demo_data, DEMO_R23);
        case 41:
            return at(curves.upper_limit_x, LIMIT_HI2);
        case 42:
            return at(curves.lower_limit_x, LIMIT_HI2);
        default:
            return nullptr;
    }
}

// The limits uc and lc (8 and 9) count as unshifted, and so do the C2, Hi-2 and demonstration
// curves. A number outside the index range also gives false.
bool curve_shifted_on_write(int index) {
    switch (index) {
        case 0:
        case 4:
        case 6:
        case 10:
        case 17:
        case 22:  // upper limit of the channel
        case 5:
        case 7:
        case 11:  // lower limit
        case 18:
        case 20:
        case 21:  // master test, compensation, master
        case 28:
        case 29:
        case 30:
        case 31:  // second and third bands
            return true;
        default:
            return false;
    }
}

std::span<const char* const> type_curve_tags() {
    return kTypeTags;
}

std::span<const char* const> ai_curve_tags() {
    // The pointers in tags lead into text of the same object, so it must stay where it was built;
    // a copy would still point into the first one. Being static, it is filled once and outlives
    // the returned span.
    static const struct Tags {
        char text[2 * AI_KINDS][3] = {};
        const char* tags[2 * AI_KINDS] = {};
        Tags() {
            for (int k = 0; k < AI_KINDS; ++k) {
                for (int side = 0; side < 2; ++side) {
                    // Kind k takes entries 2k and 2k + 1, so kind 3 has its a tag at 6 and its r
                    // tag at 7. The third character stays zero and ends the string.
                    char* t = text[2 * k + side];
                    t[0] = side == 0 ? 'a' : 'r';
                    t[1] = AI_KIND_DIGITS[k];
                    tags[2 * k + side] = t;
                }
            }
        }
    } kAi;
    return kAi.tags;
}

std::span<const char* const> ph_curve_tags() {
    return kPhTags;
}

const char* ph_curve_tag(int kind) {
    return kind >= 0 && kind < PH_CURVE_KINDS ? kPhTags[kind] : nullptr;
}

bool ph_curve_is_upper(int kind) {
    // False also comes back for a kind out of range, so it means a lower limit only for a valid
    // kind.
    return kind >= 0 && kind < PH_CURVE_KINDS && kPhUpper[kind];
}

std::int16_t* ph_curve_block(const CurveBuffers& curves, int kind) {
    if (kind < 0 || kind >= PH_CURVE_KINDS) return nullptr;
    std::int16_t* buffer = kPhUpper[kind] ? curves.upper_limit_x : curves.lower_limit_x;
    // The two sides of a pair share one offset and differ in the buffer: tu and tl both lie at
    // LIMIT_THD.
    return at(buffer, kPhBlocks[kind]);
}

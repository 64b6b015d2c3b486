#pragma once
// Curve records of V7CURVE and PH_CURVE: the key is a two-character curve
// tag followed by the 12-character type name; the points are stored as text,
// each value left-aligned in 4 characters ("12" is "12  "), 50 points in
// each 200-character field DATA1..DATA10.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "typedb/record.h"

struct CurveBuffers;
struct TypeSetup;

// What the key and point fields of the curve tables hold.
inline constexpr const char* kCurveKey = "a 2-character curve tag and the type name";
inline constexpr const char* kCurvePoints =
    "50 points of 4 characters, each a whole number, read as it stands (blanks: 0)";

inline constexpr int POINTS_PER_FIELD = 50;
inline constexpr int DATA_FIELD_WIDTH = 200;
inline constexpr int DATA_FIELDS = 10;
// What a point's 4 characters hold: a point is read as stored, and one the
// curve code scale (0..4095) does not hold is kept as it is, as far as 4
// characters take it.
inline constexpr int CURVE_POINT_LOWEST = -999;
inline constexpr int CURVE_POINT_HIGHEST = 9999;
// What a curve row of the type text keeps of a value in its unit (dB, volt,
// ohm, degree, percent) before it becomes a point: one past either end is
// read as that end.
inline constexpr double CURVE_ROW_VALUE_LOWEST = -720;
inline constexpr double CURVE_ROW_VALUE_HIGHEST = 10000;

// The layout of a curve record: the key, the fields of the table between the
// key and the points (`middle`), and the ten point fields; an older layout
// lacks DATA6..DATA10.
template <std::size_t M = 0>
constexpr std::array<FieldDef, 1 + M + DATA_FIELDS> curve_record_layout(
    const std::array<FieldDef, M>& middle = {}) {
    constexpr const char* kData[DATA_FIELDS] = {"DATA1", "DATA2", "DATA3", "DATA4", "DATA5",
                                                "DATA6", "DATA7", "DATA8", "DATA9", "DATA10"};
    std::array<FieldDef, 1 + M + DATA_FIELDS> out{text("TYPE", 14, nullptr, kCurveKey)};
    for (std::size_t i = 0; i < M; ++i) out[1 + i] = middle[i];
    for (int i = 0; i < DATA_FIELDS; ++i)
        out[1 + M + static_cast<std::size_t>(i)] =
            text(kData[i], DATA_FIELD_WIDTH, nullptr, kCurvePoints);
    return out;
}
// The record of PH_CURVE and AI_CURVE: the key and the points.
std::span<const FieldDef> point_curve_fields();

// "DATA1".."DATA10" for field index 0..9.
std::string data_field_name(int field);

// The texts of the DATA fields that a curve of n points fills, DATA1 first:
// every field holds its points' text only (the engine fills the rest of the
// field with blanks). A curve of no points still writes an empty DATA1.
// A value 4 characters cannot hold is stored as the nearest they do.
std::vector<std::string> encode_curve_text(const std::int16_t* points, int n);

// The value of one point's 4 characters: leading blanks skipped, digits up
// to the first other character; four blanks are 0.
std::int16_t decode_point_text(std::string_view four);

// Point i of a curve from the text of its DATA field (shorter text reads as
// blanks).
std::int16_t point_from_field(std::string_view field_text, int i);

// The first point of a curve record of n points whose text is not a number
// (blanks around the digits aside), as a box names it: "ua point 12 (DATA1)
// holds "abcd", which is not a number"; and a LIN_LOG or MAX that the record
// of `tag` is read for (the output compression's, the limit bands') whose
// characters are no number. Every number is read as it stands, with its
// sign.
std::optional<std::string> curve_scale_fault(const RecordIn& record, std::string_view tag, int n);

// The points of a curve of n points from a record's DATA fields, and the
// DATA fields that n points fill. In a mending load (`mend`, else null) a
// point that is no number reads as its design reads its four characters,
// the digits they begin with (none: 0), noted there.
struct TypeAsRead;
void read_curve_points(const RecordIn& record, std::int16_t* target, int n, TypeAsRead* mend);
void write_curve_points(RecordOut& record, const std::int16_t* points, int n);
// POINT of system s as far as the 500-point curve blocks allow.
int curve_points_of(const TypeSetup& setup, int s);

// V7CURVE curve indexes (the selector of the curve operations).
inline constexpr int CURVE_INDEX_COUNT = 43;
// The tag of an index; nullptr for the indexes 23..27, which have none.
const char* curve_tag(int index);
// The 14-character key of a curve: tag followed by the name blank padded.
std::string curve_key(const char* tag, std::string_view name);

// Where read_curve_record puts the points of an index for system s; nullptr
// for the write-only indexes. Needs the curve buffers.
std::int16_t* curve_read_target(const CurveBuffers& curves, int index, int s);
// Where data_base_curve takes the points of an index from: channel c (0..4)
// of system 0's areas, d the active system; save_upper: the demo curves of
// C2, phase, THD, noise check and Bl come from their upper limits.
std::int16_t* curve_write_source(const CurveBuffers& curves, int index, int c, int d,
                                 bool save_upper);
// The indexes whose curve is held shifted down on an SPL-scaled channel and
// is shifted back up while it is written.
bool curve_shifted_on_write(int index);

// The eight channel limit curves ua, la, ub, lb, uc, lc, ud, ld.
inline constexpr int LIMIT_CURVE_INDEXES[8] = {4, 5, 6, 7, 8, 9, 10, 11};

// The tags of the curves V7CURVE holds of a type (dc oc ua .. hl; not the
// tolerance and demonstration curves, which belong to no type).
std::span<const char* const> type_curve_tags();

// The curve tags of AI_CURVE, a type's reference average ("a" and the kind's
// digit) then its running average ("r") of each adaptive-limit kind: a0 r0
// a1 r1 .. a9 r9.
std::span<const char* const> ai_curve_tags();

// PH_CURVE kinds 0..8: pu pl tu tl nu bu bl ru rl.
inline constexpr int PH_CURVE_KINDS = 9;
const char* ph_curve_tag(int kind);
std::span<const char* const> ph_curve_tags();
// The start of a kind's block; point i of system s is at s * 500 + i from it.
std::int16_t* ph_curve_block(const CurveBuffers& curves, int kind);
// Whether a kind is an upper limit (its block in upper_limit_x).
bool ph_curve_is_upper(int kind);

/*
 * Finds lines of an exported type text by their label and turns the words and numbers on them into
 * setup fields. Both searches share one walk: a line is cut into label, value and unit, tested
 * against the wanted words, and the search place then moves or stays according to its limit. A
 * curve row lands in the shared g_transfer.import_row_buffer, which the next row overwrites. The
 * value parsers build on each other's results: relative gain and curve move need the channel's
 * unit already parsed, and a filter frequency needs the sweep limits.
 */
#include "transfer/line_finder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "curves/units.h"
#include "platform/sys/number_text.h"
#include "platform/sys/text_lines.h"
#include "settings/settings_state.h"
#include "transfer/type_text.h"
#include "typedb/curve_text.h"
#include "typedb/field_words.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

namespace {

// Both line limits count pieces, not whole lines: a setup line of 600 characters is read as 259 +
// 259 + 82 and uses up three of the 200.
constexpr int kMaxLines = 200;
constexpr int kMaxRowLines = 400;
// Required and excluded words are looked for in this much of the label field, an opening quote
// included; a word further along is not seen.
constexpr std::size_t kLabelLength = 38;

std::string lower(std::string_view s) {
    std::string r(s);
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool contains(std::string_view text, std::string_view word) {
    return find_text_nocase(text, word).has_value();
}

// One line of at most `piece` characters (a longer line comes in pieces),
// its line end included.
std::string_view next_piece(std::string_view file, std::int64_t at, std::size_t piece) {
    // An empty result means there is no more text, and the walk ends on it. A blank line still has
    // its line end, so it does not stop the search.
    if (at < 0) return {};
    const std::optional<sys::TextLine> line = sys::line_at(file, static_cast<std::size_t>(at));
    if (!line) return {};
    return file.substr(line->begin, std::min(line->next - line->begin, piece));
}

}  // namespace

// The fields are views into `line`, so they last only as long as the text behind it. There is at
// least one field, even for an empty line, which is why callers may take f[0] unchecked.
std::vector<std::string_view> line_fields(std::string_view line) {
    // A semicolon within the first 40 characters makes it the delimiter of the whole line, so 15,1
    // in such a line stays one field with its decimal comma.
    const char d = line.substr(0, 40).find(';') != std::string_view::npos ? ';' : ',';
    // A quote ends a field only before a delimiter, a line end or the end of the text. In "3"
    // dome, soft",5 the quote after 3 is passed over and the one after soft closes. Without a
    // closing quote the field is cut at the first delimiter after all.
    const auto closes = [&](std::size_t q) {
        return q + 1 >= line.size() || line[q + 1] == d || line[q + 1] == '\r' ||
               line[q + 1] == '\n';
    };
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    for (;;) {
        std::size_t next = line.find(d, at);
        // A quoted text is one field though it holds the delimiter, as a
        // description written with a comma in it.
        if (at < line.size() && line[at] == '"')
            for (std::size_t q = line.find('"', at + 1); q != std::string_view::npos;
                 q = line.find('"', q + 1))
                if (closes(q)) {
                    next = line.find(d, q);
                    break;
                }
        // The delimiter is dropped but a line end is not: the last field of a line still carries
        // it.
        fields.push_back(line.substr(at, next == std::string_view::npos ? line.npos : next - at));
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    return fields;
}

namespace {

// Only the opening quote goes. A closing quote or line end stays in the text and counts towards
// `length`.
std::string field_text(std::string_view field, std::size_t length) {
    if (!field.empty() && field.front() == '"') field.remove_prefix(1);
    return std::string(field.substr(0, length));
}

// With w.label set, the whole field must equal one of its alternatives and the word lists are
// ignored. Otherwise `label`, the shortened lower-case field, must hold each required word and no
// excluded one; empty words are skipped.
bool label_fits(std::string_view field, const std::string& label, const LineWords& w) {
    if (!w.label.empty()) {
        const std::string bare = bare_label(field);
        // Goes through the alternatives between bars. The last one ends at the end of the text,
        // which puts `at` one past it and stops the loop.
        for (std::size_t at = 0; at <= w.label.size();) {
            const std::size_t bar = std::min(w.label.find('|', at), w.label.size());
            if (bare == bare_label(w.label.substr(at, bar - at))) return true;
            at = bar + 1;
        }
        return false;
    }
    for (std::string_view r : w.required)
        if (!r.empty() && !contains(label, r)) return false;
    for (std::string_view x : w.excluded)
        if (!x.empty() && contains(label, x)) return false;
    return true;
}

// The common walk of both searches; `take` splits a line into `line` and
// says whether it matches.
template <typename Take>
bool walk(std::string_view file, SearchPlace& place, std::size_t piece, int max_lines, Take take) {
    // `place` is written only on a match, so a failed search leaves it ready for the next look-up.
    std::int64_t current = place.pos;
    for (int count = 0; count < max_lines; ++count) {
        const std::string_view text = next_piece(file, current, piece);
        if (text.empty()) return false;
        // The first line begins after a byte-order mark.
        const std::int64_t start = text.data() - file.data();
        const bool match = take(text);
        current = start + static_cast<std::int64_t>(text.size());
        if (match) {
            place.found = start;
            // Limit 0 searches forward and continues behind the match. Limit -1 leaves the
            // position on the matched line, so that it can be read again. With a positive limit
            // the position does not move, and later look-ups start from the same place.
            if (place.limit == 0) place.pos = current;
            if (place.limit == -1) place.pos = start;
            return true;
        }
        // Tested after the line, so a line that begins before the limit is still tried when it
        // ends beyond it. With limit -1 this holds after the first line, which makes that search a
        // test of one single line.
        if (place.limit != 0 && current >= place.limit) return false;
    }
    return false;
}

}  // namespace

// Compares byte by byte and gives the first match. An empty pattern matches at 0, so an empty
// second word accepts any curve row.
std::optional<std::size_t> find_text_nocase(std::string_view text, std::string_view pattern) {
    if (pattern.size() > text.size()) return std::nullopt;
    for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < pattern.size() && same; ++j)
            same = std::tolower(static_cast<unsigned char>(text[i + j])) ==
                   std::tolower(static_cast<unsigned char>(pattern[j]));
        if (same) return i;
    }
    return std::nullopt;
}

// Makes labels comparable whatever their quoting and spacing: "Sync Delay:" becomes syncdelay:
// with its colon kept.
std::string bare_label(std::string_view label) {
    std::string r;
    for (char ch : label)
        if (ch != '"' && ch != ' ' && ch != '\r' && ch != '\n')
            r += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return r;
}

// `line` is refilled for each line tried. After a false return it holds the last line looked at,
// so its contents count only when the result is true.
bool find_setup_line(std::string_view file, SearchPlace& place, FoundLine& line, int value_length,
                     int unit_length, const LineWords& words) {
    const std::size_t vl = static_cast<std::size_t>(std::clamp(value_length, 0, 254));
    const std::size_t ul = static_cast<std::size_t>(std::clamp(unit_length, 0, 18));
    const std::string first =
        words.label.empty() ? lower(words.required[0]) : bare_label(words.label);
    // Type names, descriptions and chain names keep their capitals; other values are lowered. In
    // the label form only the start is compared, so where there are alternatives the first one
    // decides.
    const bool keep_case = words.label.empty()
                               ? first == "type" || first == "descript" || first == "chain"
                               : first.starts_with("type") || first.starts_with("descript") ||
                                     first.starts_with("chain");
    line = {};
    return walk(file, place, 259, kMaxLines, [&](std::string_view text) {
        const auto f = line_fields(text);
        line.label = lower(f[0].substr(0, kLabelLength));
        line.value = f.size() > 1 ? field_text(f[1], vl) : std::string();
        if (!keep_case) line.value = lower(line.value);
        line.unit = f.size() > 2 ? lower(field_text(f[2], ul)) : std::string();
        return label_fits(f[0], line.label, words);
    });
}

// Returns how many values went into the buffer; entries from there on still hold an earlier row.
// The result is 0 both when no row matched and when the row has no values; place.found is set only
// by a match.
int read_curve_row(std::string_view file, SearchPlace& place, FoundLine& line, int second_length,
                   const LineWords& words, std::string_view second_word, int* written,
                   std::string* no_number) {
    const std::size_t sl = static_cast<std::size_t>(std::clamp(second_length, 0, 38));
    line = {};
    int count = 0;
    if (written) *written = 0;
    walk(file, place, 4199, kMaxRowLines, [&](std::string_view text) {
        const auto f = line_fields(text);
        line.label = lower(f[0].substr(0, kLabelLength));
        line.value = f.size() > 1 ? lower(field_text(f[1], sl)) : std::string();
        line.unit.clear();
        // Only the first three required words and the first excluded word take part here. The
        // second field must also hold `second_word`, which tells apart rows that share a label.
        if (!label_fits(f[0], line.label,
                        {{words.required[0], words.required[1], words.required[2]},
                         {words.excluded[0], {}},
                         words.label}) ||
            !contains(line.value, second_word))
            return false;
        for (std::size_t i = 2; i < f.size() && count < kImportRowSize; ++i) {
            // The last field still has its line end, which must not reach the number reader or the
            // message.
            std::string_view v = f[i];
            while (!v.empty() && (v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
            const sys::NumberText n = sys::read_number(v, sys::NumberForm::decimal);
            // Only the first field that is no number is named, counted from 1. The text is not
            // cleared here, so one string passed for several rows keeps the earliest. The field
            // still takes its place in the row, so later values do not shift.
            if (no_number && no_number->empty() && n.kind == sys::NumberText::Kind::none)
                *no_number =
                    "value " + std::to_string(count + 1) + ", \"" + std::string(n.text) + "\",";
            g_transfer.import_row_buffer[count++] =
                std::clamp(n.value, CURVE_ROW_VALUE_LOWEST, CURVE_ROW_VALUE_HIGHEST);
        }
        // Counts the value fields on the line even beyond kImportRowSize, so a caller can see that
        // a row was longer than what was stored.
        if (written) *written = f.size() > 2 ? static_cast<int>(f.size() - 2) : 0;
        return true;
    });
    return count;
}

// ---- value parsers ---------------------------------------------------------

namespace {

// The import hands the parsers numbers it has read whole (or words): what is
// no number reads as 0.
double number(const std::string& v) {
    return sys::read_number(v, sys::NumberForm::decimal).value;
}
// A whole number as a text form compares it: one beyond what a field holds
// stays beyond it.
long as_whole(double x) {
    using Limits = std::numeric_limits<std::int32_t>;
    // Clamping first keeps the cast defined and the sign right: 1e12 becomes 2147483647, still too
    // large for a 16-bit field, instead of some arbitrary number.
    return static_cast<long>(
        std::clamp(x, static_cast<double>(Limits::lowest()), static_cast<double>(Limits::max())));
}
long whole(const std::string& v) {
    return as_whole(sys::read_number(v, sys::NumberForm::whole).value);
}

int smoothing_of(const std::string& value) {
    // The search does not stop at a match: where one fraction's text is part of another's, the
    // later entry wins. Without a match the result is 0.
    int r = 0;
    for (int i = 1; i < field_words::kSmoothingSettings; ++i)
        if (contains(value, field_words::kSmoothingFractions[i])) r = i;
    return r;
}

// What the text form of the field of a channel or filter (0..3) keeps of the
// number its line gives.
long kept_by(const char* const (&fields)[4], int index, long v) {
    // A name without a field definition leaves the number as it is. The parsers compare the result
    // with what was written to tell whether the value was changed.
    const FieldDef* f = find_field(setup_fields(), fields[index]);
    return f ? f->text_keeps(v) : v;
}
constexpr const char* kMuxFields[] = {"A_MUX", "B_MUX", "C_MUX", "D_MUX"};
constexpr const char* kGainFields[] = {"SPL_OLD_A", "SPL_OLD_B", "", "SPL_OLD_D"};
constexpr const char* kMoveFields[] = {"MOVE_CUR_A", "MOVE_CUR_B", "MOVE_CUR_C", "MOVE_CUR_D"};
constexpr const char* kHarmonicFields[] = {"F1_HAR", "F2_HAR", "F3_HAR", "F4_HAR"};
constexpr const char* kBandwidthFields[] = {"F1_FBW", "F2_FBW", "F3_FBW", "F4_FBW"};

}  // namespace

// True means the unit was recognised, unlike the parsers below, where true means the value was not
// stored as written. An unknown unit returns false, yet the value is still applied in the mode the
// channel already had.
bool parse_channel_unit(LoadedType& loaded, int channel, std::string value, std::string unit) {
    TypeSetup& t = loaded.setup;
    if (channel < 0 || channel > 3) return false;
    const int c = channel;
    unit = lower(unit);
    if (contains(unit, "off")) {
        t.group_enabled[0][c] = 0;
        return true;
    }
    const bool word = contains(unit, "db") || contains(unit, c == 2 ? "ohm" : "v");
    bool millivolt = false;
    if (c == 2) {
        if (contains(unit, "db")) t.group_enabled[0][c] = 1, t.lin_log[0][c] = 0;
        if (contains(unit, "ohm")) t.group_enabled[0][c] = 1, t.lin_log[0][c] = 1;
    } else {
        if (contains(unit, "db")) {
            t.group_enabled[0][c] = 1;
            t.lin_log[0][c] = 0;
            t.spl_scale[0][c] = contains(unit, "spl") ? 1 : 0;
        }
        // Tested after dB and therefore stronger: a unit such as dBV ends up linear.
        if (contains(unit, "v")) {
            t.group_enabled[0][c] = 1;
            t.lin_log[0][c] = 1;
            millivolt = contains(unit, "mv");
        }
    }
    const int mode = t.lin_log[0][c];
    if (t.group_enabled[0][c] != 1 || (mode != 0 && mode != 1)) return word;
    double v = number(value);
    // Range 0 stands when no channel C top lies within 0.5 of the value.
    t.channel_gain[0][c] = 0;
    if (c == 2) {
        // The first range index of the written top; the R-sense line refines it.
        for (int i = 0; channel_c_range_text(i, mode == 1) != 0; i += kChannelCRangesPerTop)
            if (std::fabs(v - channel_c_range_text(i, mode == 1)) < 0.5)
                t.channel_gain[0][c] = static_cast<std::int16_t>(i);
        return word;
    }
    // The range is looked up in volts: 500 mV is passed on as 0.5.
    if (millivolt && v > 0) v /= 1000;
    t.channel_gain[0][c] = channel_range_of_text(v, mode == 1);
    return word;
}

bool parse_input_mux(LoadedType& loaded, int channel, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (channel < 0 || channel > 3) return false;
    const long written = whole(value);
    // The input number is translated with the swap setting, while the return value only tells
    // whether the field's text form would keep the written number.
    t.channel_options.MUX[0][channel] = mux_of_input_number(written, g_settings.swap_inputs == 1);
    return kept_by(kMuxFields, channel, written) != written;
}

void parse_data_smoothing(LoadedType& loaded, int group, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (group < 0 || group >= GROUP_COUNT) return;
    t.smooth_d[0][0][group] = static_cast<std::int16_t>(smoothing_of(value));
}

void parse_ref_smoothing(LoadedType& loaded, int group, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (group < 0 || group >= GROUP_COUNT) return;
    t.smooth_r[0][0][group] = static_cast<std::int16_t>(smoothing_of(value));
}

bool parse_relative_scale(LoadedType& loaded, int channel, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (channel < 0 || channel > 3) return false;
    if (contains(value, "off")) {
        t.spl_gain[0][channel] = 0;
        return false;
    }
    // The fraction is dropped before the search, so 94.7 takes the smallest level that is at least
    // 94. The search does not rely on the levels being in order. Index 0 is left out because it
    // stands for off.
    const double v = std::trunc(number(value));
    // The smallest level not below v; above the highest the field stays.
    long found = 0;
    for (long index = 1; index <= kRelativeScaleLevels; ++index)
        if (relative_scale_level(index) >= v &&
            (found == 0 || relative_scale_level(index) < relative_scale_level(found)))
            found = index;
    if (found == 0) return true;
    t.spl_gain[0][channel] = static_cast<std::int16_t>(found);
    return false;
}

bool parse_relative_gain(LoadedType& loaded, int channel, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (channel < 0 || channel > 3) return false;
    std::int16_t& old = t.channel_options.SPL_OLD[0][channel];
    if (contains(value, "off")) {
        old = 0;
        return false;
    }
    // Needs the relative scale and the channel's range and mode to be stored already. A step is
    // 80/4096 dB: when value, level and range add up to 10 dB, that gives 512 steps.
    const double steps =
        (number(value) - relative_scale_level(t.spl_gain[0][channel]) +
         channel_range_text(t.channel_gain[0][channel], t.lin_log[0][channel] == 1)) *
        4096.0 / 80.0;
    const long written = as_whole(std::round(steps));
    old = static_cast<std::int16_t>(kept_by(kGainFields, channel, written));
    // Compared with the unclamped number, so a value cut by as_whole is reported as well as one
    // changed by the field.
    return old != std::round(steps);
}

bool parse_move_curve(LoadedType& loaded, int channel, std::string value, std::string unit) {
    TypeSetup& t = loaded.setup;
    if (channel < 0 || channel > 3) return false;
    value = lower(value);
    unit = lower(unit);
    std::int16_t& move = t.channel_options.MOVE_CUR[0][channel];
    // Off is tested before the unit, so an OFF line needs no dB to clear the move.
    if (contains(value, "off")) {
        move = 0;
        return false;
    }
    // A move in another unit is no move: the channel keeps the one it had.
    if (!contains(unit, "db")) return true;
    // A move applies only to a channel that is on and in dB; otherwise it is cleared without being
    // reported.
    if (t.group_enabled[0][channel] != 1 || t.lin_log[0][channel] != 0) {
        move = 0;
        return false;
    }
    const double span = channel == 2 ? 50.0 : 80.0;
    // Truncates towards zero, where the relative gain rounds: 10 dB on channel 2 is 819.2 steps
    // and is stored as 819; on the other channels it is exactly 512.
    const double steps = std::trunc(number(value) * 4096 / span);
    move = static_cast<std::int16_t>(kept_by(kMoveFields, channel, as_whole(steps)));
    return move != steps;
}

// Later tests override earlier ones, so their order matters: hp++ and hp~ also contain hp. For
// "fix hp~", hp first gives 3 and hp~ then turns it into 6. Text that fits no test stores 0.
void parse_filter_type(LoadedType& loaded, int filter, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (filter < 0 || filter > 3) return;
    int r = 0;
    if (contains(value, "trk")) {
        if (contains(value, "bp")) r = 1;
        if (contains(value, "hp")) r = 2;
        if (contains(value, "hp++")) r = 4;
        if (contains(value, "hp~")) r = 7;
    }
    if (contains(value, "fix")) {
        if (contains(value, "hp")) r = 3;
        if (contains(value, "hp++")) r = 5;
        if (contains(value, "hp~")) r = 6;
    }
    if (contains(value, "mod") && contains(value, "hp")) r = 8;
    t.filter_type[0][filter] = static_cast<std::int16_t>(r);
}

bool parse_filter_harmonic(LoadedType& loaded, int filter, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (filter < 0 || filter > 3) return false;
    if (contains(value, "off")) {
        t.filter_har[0][filter] = 0;
        return false;
    }
    // The number is narrowed to 16 bits only after the field's text form has had its say; the
    // comparison uses the full number.
    const long n = whole(value);
    t.filter_har[0][filter] = static_cast<std::int16_t>(kept_by(kHarmonicFields, filter, n));
    return t.filter_har[0][filter] != n;
}

bool parse_filter_bandwidth(LoadedType& loaded, int filter, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (filter < 0 || filter > 3) return false;
    if (contains(value, "off")) {
        t.filter_fbw[0][filter] = 1.0;
        return false;
    }
    // Kept in the field's unit, hundredths of a harmonic.
    const double v = number(value);
    const long hundredths = as_whole(std::round(v * 100));
    const long kept = kept_by(kBandwidthFields, filter, hundredths);
    // If the hundredths fit, the value stays as read: 0.333 is checked as 33 but stored as 0.333
    // and not reported. Only a changed value is rebuilt from hundredths.
    t.filter_fbw[0][filter] = kept == hundredths ? v : kept / 100.0;
    return kept != hundredths;
}

// Writes the same filter_fbw entry as the bandwidth parser, here as a frequency, so whichever of
// the two runs last decides what the entry holds.
bool parse_filter_frequency(LoadedType& loaded, int filter, const std::string& value) {
    TypeSetup& t = loaded.setup;
    if (filter < 0 || filter > 3) return false;
    if (contains(value, "off")) {
        t.filter_fbw[0][filter] = 2000;
        return false;
    }
    const double written = number(value);
    double v = written;
    // The sweep limits must be read before this. With a sweep from 20 to 20000, 30000 is stored as
    // 20000 and reported. The start is applied last and wins if the two limits are reversed.
    if (v > t.END_FREQ[0]) v = t.END_FREQ[0];
    if (v < t.START_FREQ[0]) v = t.START_FREQ[0];
    t.filter_fbw[0][filter] = v;
    return v != written;
}

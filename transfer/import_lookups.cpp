/*
 * Turns the lines of one type block into the fields of a LoadedType, driven by tables of Lookup
 * rows: a row's label finds its line, and its handlers convert, bound or refuse the value.
 * import_type_block runs the general table, the block parsers, the curve rows and the averages,
 * then judges what is stored by the fields' domains. The handlers share the ImportContext, which
 * carries the search position, the line in hand, the notes for the change log and the first
 * refusal. Row order matters, since later rows read what earlier ones stored: the Test Points row
 * plans the sweep, and the rows that turn hertz into points read its frequencies.
 */
#include "transfer/import_lookups.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "app/dir_files.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "engine/sweep_plan.h"
#include "platform/sys/number_text.h"
#include "platform/sys/text_lines.h"
#include "run/run_state.h"
#include "settings/settings_state.h"
#include "transfer/conversions.h"
#include "transfer/state.h"
#include "transfer/type_text.h"
#include "transfer/type_values.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

namespace {

using C = ImportContext;
using F = const FoundLine&;

// Matches anywhere in the value and whatever the case, so a handler has to test the longer word
// first: "relative%" also holds "rela".
bool has(const std::string& v, const char* w) {
    return find_text_nocase(v, w).has_value();
}

// The first refusal stands: a later call changes neither its reason nor its place. A caller that
// knows a better place than the line in hand sets refusal_at itself afterwards.
void refuse(C& c, const std::string& why) {
    if (!c.refusal.empty()) return;
    c.refusal = why;
    c.refusal_at = c.line_start;
}

// The fields of the line at `at`, with their case: the paths are kept as
// written.
std::vector<std::string> fields_at(const C& c, std::int64_t at) {
    // Clamped to the block, so that -1 (no line found) reads from the start and a position past
    // the end does not index outside the text.
    const std::size_t from =
        std::min(static_cast<std::size_t>(std::max<std::int64_t>(at, 0)), c.block.size());
    // Without a line the empty text is split instead. line_of and line_as_written take the first
    // field unchecked, which rests on line_fields giving at least one field even then.
    const std::optional<sys::TextLine> line = sys::line_at(c.block, from);
    std::vector<std::string> r;
    for (std::string_view f : line_fields(line ? line->text : std::string_view())) {
        // One quote is taken from each end, so "R Sense:" in quotes becomes the bare label. The
        // second test looks at emptiness again, because a field that is a single quote is empty
        // after the first.
        if (!f.empty() && f.front() == '"') f.remove_prefix(1);
        if (!f.empty() && f.back() == '"') f.remove_suffix(1);
        r.emplace_back(f);
    }
    return r;
}

// Reads at line_start, which run_lookups sets before a row's found handler. In a before handler,
// or after a missing line, it still points at the last line found.
std::vector<std::string> raw_fields(const C& c) {
    return fields_at(c, c.line_start);
}

// The value is the second field, after the label. A line with a label alone gives an empty value,
// and a length of npos takes the value uncut.
std::string raw_value(const C& c, std::size_t length) {
    const auto f = raw_fields(c);
    return f.size() > 1 ? f[1].substr(0, length) : std::string();
}

// %g keeps six significant digits and drops trailing zeros: 20.0 is shown as "20" and 0.625 as
// "0.625".
std::string shown(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The change log says where a rule of the type text stored a value other
// than the one written.
void note(C& c, const std::string& stored) {
    // The place named is line_start. A caller noting an earlier line moves line_start there first
    // and puts it back after, as judge_held and rule_b do.
    c.notes.push_back("Line " + std::to_string(file_line(c, c.line_start)) + " " +
                      line_as_written(c, c.line_start) + ": stored as " + stored + "\n");
}

// A rule's bounds: the value raised to `low`, lowered to `high`.
double bounded(C& c, double v, double low, double high) {
    // std::clamp is defined only for a low not above high, so a caller that passes the sweep's
    // ends relies on the start not lying above the end.
    const double r = std::clamp(v, low, high);
    // A value inside the bounds passes without a word; 40000 for a 16-bit field comes back as
    // 32767 and is noted as stored so.
    if (r != v) note(c, shown(r));
    return r;
}

// Numbers beyond what any field holds come from a damaged file.
constexpr double kLargest = 2147483647.0;
constexpr const char* kNoFit = "the value does not fit its field";

// The value of the line just found, read whole as every table field is:
// characters that are no number refuse the type (never their first digits),
// blanks read as 0. The characters a look-up keeps would cut a longer
// number, so all of them are read.
double read_value(C& c, sys::NumberForm form) {
    std::string v = raw_value(c, std::string::npos);
    // A few lines write their unit after a fixed comma whatever the
    // delimiter: the number ends there.
    if (const std::size_t unit = v.find(",\""); unit != std::string::npos) v.resize(unit);
    const sys::NumberText n = sys::read_number(v, form);
    // After a refusal the handler runs on with the 0 returned here; run_lookups stops on the
    // refusal once the row is done.
    if (n.kind == sys::NumberText::Kind::none) {
        // The second read only picks the message: "2.5" in a whole field is "not a whole number",
        // while "abc" is "not a number".
        refuse(c, form == sys::NumberForm::whole &&
                          sys::read_number(v, sys::NumberForm::decimal).is_number()
                      ? "the value is not a whole number"
                      : "the value is not a number");
        return 0;
    }
    // The limit is the same on both sides, so -2147483648 is refused although 32 bits hold it.
    // Within it the cast to long in whole() stays in range.
    if (!std::isfinite(n.value) || std::fabs(n.value) > kLargest) {
        refuse(c, kNoFit);
        return 0;
    }
    return n.value;
}

double number(C& c) {
    return read_value(c, sys::NumberForm::decimal);
}

long whole(C& c) {
    return static_cast<long>(read_value(c, sys::NumberForm::whole));
}

// The whole part of a value written with a few decimals: 2.3 x 10 comes
// back as 23, not 22.
long whole_part(double x) {
    // The nudge goes away from zero, so both signs behave alike: -22.99999999 gives -23, while a
    // true 22.95 is still cut to 22.
    return static_cast<long>(std::trunc(x + (x < 0 ? -1e-7 : 1e-7)));
}

// A value for a 16-bit field is bounded to it, not wrapped; the program's
// own range of the field then refuses it with its line.
std::int16_t short_value(C& c, double v) {
    // Callers hand in whole numbers. A fraction would be cut by the cast without a note, because
    // bounded only compares with the ends of the range.
    return static_cast<std::int16_t>(bounded(c, v, INT16_MIN, INT16_MAX));
}

// A whole value for a 32-bit field, as `short_value`.
std::int32_t long_value(C& c, double v) {
    // A value that read_value took can still pass the range once scaled: where long has 64 bits,
    // 300000000 written in a tenths field arrives here as 3000000000 and is refused.
    if (v < INT32_MIN || v > INT32_MAX) {
        refuse(c, kNoFit);
        return 0;
    }
    return static_cast<std::int32_t>(v);
}

// A number for a member whose field's text form and domain judge it, each
// with its line: only bounded to what the member holds, without a word.
template <typename Member>
Member held(double v) {
    using Limits = std::numeric_limits<Member>;
    // 12.7 becomes 12, and 40000 for a 16-bit member becomes 32767. A NaN would pass std::clamp
    // unchanged and has no defined cast, so the argument has to be a number.
    return static_cast<Member>(std::clamp(std::trunc(v), static_cast<double>(Limits::lowest()),
                                          static_cast<double>(Limits::max())));
}

// The line of the block that carries a field, by its label (the `nth` of
// that label); -1 where the block has none.
std::int64_t line_of(const C& c, std::string_view label, int nth = 1) {
    // `at` is a character position in the block, not a line number; file_line turns it into one.
    for (std::int64_t at = 0; at < static_cast<std::int64_t>(c.block.size());) {
        // The && lets nth count down only on lines whose label matches: with nth 2, the second
        // "Sweep format:" line is the one returned.
        if (bare_label(fields_at(c, at)[0]) == bare_label(label) && --nth == 0) return at;
        const std::optional<sys::TextLine> line =
            sys::line_at(c.block, static_cast<std::size_t>(at));
        // When no further line can be read, the position jumps to the block's end, which ends the
        // loop.
        at = line ? static_cast<std::int64_t>(line->next)
                  : static_cast<std::int64_t>(c.block.size());
    }
    return -1;
}

// The held values judged as a read of the copy judges them, each by its
// field's one domain: refused, named at the value's line, or repaired and the
// repair named there. False when refused.
bool judge_held(C& c, std::initializer_list<std::string_view> only = {}) {
    // An empty `only` takes the whole type. refuse_sweep passes the four fields of the sweep, so
    // that they are judged before a sweep is planned from them.
    for (const HeldFinding& h : repair_held_type(c.loaded, only)) {
        // A field is looked up as a number line first and as a word line only if it is none. `at`
        // stays -1 both for a field without a line in the format and for one whose line the block
        // lacks.
        const TextNumber* line = text_number(h.table->table, h.value.field);
        const WordLine* word = line ? nullptr : word_line_of(h.table->table, h.value.field);
        const std::int64_t at = line   ? line_of(c, line->label)
                                : word ? line_of(c, word->label, word->nth)
                                       : -1;
        // line_start is borrowed so that refuse and note name the value's own line. Each way out
        // of the loop body puts it back; otherwise later notes would name the wrong line.
        const std::int64_t here = c.line_start;
        if (at >= 0) c.line_start = at;
        // With a number line in the block the refusal speaks in the units written there, else it
        // describes the stored field. refusal_at then takes `at`, so that a field without a line
        // is marked -1 instead of the line that happened to be in hand.
        if (h.value.refused()) {
            refuse(c, at >= 0 && line ? written_refusal(*line, h.value) : describe(h.value));
            c.refusal_at = at;
            c.line_start = here;
            return false;
        }
        // A text that is none of its line's words is named with the word
        // stored, once every field is judged.
        if (word && std::any_of(c.odd_words.begin(), c.odd_words.end(),
                                [&](const auto& odd) { return odd.first == at; })) {
            c.line_start = here;
            continue;
        }
        // Named here, the line is not named again for its word.
        std::erase_if(c.odd_words, [&](const auto& odd) { return odd.first == at; });
        // Only a line with a scale can give the repaired value back in its written units.
        // Otherwise the stored field is described beside the line, and a field without a line is
        // named by its table.
        if (line && at >= 0 && line->scale != 0)
            note(c, written_value(*line, h.value.read));
        else if (at >= 0)
            c.notes.push_back("Line " + std::to_string(file_line(c, at)) + " " +
                              line_as_written(c, at) + ": " + describe(h.value) + "\n");
        else
            c.notes.push_back(std::string(h.table->table) + ": " + describe(h.value) + "\n");
        c.line_start = here;
    }
    return true;
}

// snprintf cuts a text that is too long to size - 1 characters and still ends it with a zero. `to`
// must have room for `size` characters.
void copy_text(char* to, std::size_t size, const std::string& v) {
    std::snprintf(to, size, "%s", v.c_str());
}

// A folder or file name from the file stays inside the drive folders.
bool take_path(C& c, char* member, std::size_t length) {
    // The value is cut to `length` before it is tested, so the text judged is the same text that
    // is stored.
    const std::string v = raw_value(c, length);
    // Compared as unsigned, since a character above 127 is negative where char is signed and would
    // be taken for a control character.
    const bool control = std::any_of(v.begin(), v.end(),
                                     [](char ch) { return static_cast<unsigned char>(ch) < 32; });
    if (control || !sys::stays_inside_drive_folders(v)) {
        refuse(c, "the path leads outside the drive folders");
        return false;
    }
    // The copy is bounded by PATH_SIZE, not by `length`, so the member handed in must be a buffer
    // of PATH_SIZE characters.
    copy_text(member, PATH_SIZE, v);
    return true;
}

// A type's folder from the file follows the folder rule as well.
bool take_folder(C& c, char* member, std::size_t length) {
    // Both rules must pass: carried_folder_refusal gives its reason or an empty text, and
    // take_path then adds the drive folder rule and stores. On a refusal by either, the member
    // keeps its text.
    const std::string v = raw_value(c, length);
    if (const std::string why = carried_folder_refusal(v); !why.empty()) {
        refuse(c, "the path " + why);
        return false;
    }
    return take_path(c, member, length);
}

// Clamped, so that loops over the frequencies stay inside the table and point 0 can be read even
// while POINT holds a number not judged yet.
int points(const LoadedType& loaded) {
    return std::clamp<int>(loaded.setup.POINT[0], 1, MAX_POINTS);
}
// The index is not checked, so callers stay below points(). The table is shared by the program and
// speaks of this type only once the Test Points row has planned its sweep.
double frequency(int i) {
    return engine_state.point_frequencies[0][i];
}

// The frequency rule of the block parsers: the point of the highest
// frequency at or below the value (as written, to a twentieth of a hertz),
// the value first limited to the sweep; `none` when no point qualifies.
int point_at_or_below(C& c, int none) {
    // The sweep's ends bound the value first. Passing them on to bounded needs a sweep that
    // refuse_sweep has let through, so rows using this rule stand after Test Points.
    const double start = c.loaded.setup.START_FREQ[0], end = c.loaded.setup.END_FREQ[0];
    double x = number(c);
    // Written to a tenth of a hertz, the sweep's ends are taken as they are.
    if (x > end + 0.05 || x < start - 0.05) x = bounded(c, x, start, end);
    int best = none;
    double best_f = -1;
    // The highest frequency is kept, not the last index, so a falling sweep gives the same point.
    // With points at 100, 200 and 400 Hz, 250 finds the one at 200, and 399.96 the one at 400,
    // since 400 is within 399.96 + 0.051.
    for (int i = 0; i < points(c.loaded); ++i) {
        const double f = frequency(i);
        if (f <= x + 0.051 && f > best_f) best = i, best_f = f;
    }
    return best;
}

// ---- the look-ups of the header and the general setup ------------------

// The output level of the volts written for the 0 dB voltage v0. The dB
// beside them holds it to a hundredth: taken where the volts written from
// that level are the volts the line holds, as their four decimals tell low
// levels apart only to tenths of a dB or worse.
// What the output level's text form keeps of an attenuation: the nearer
// end of what the station can set.
const FieldDef& output_level_form() {
    // Looked up once and kept. The result is dereferenced unchecked, so OUT_LEVEL2 has to stay a
    // name in setup_fields.
    static const FieldDef& f = *find_field(setup_fields(), "OUT_LEVEL2");
    return f;
}

// An output level as the line's dB column gives it ("0 dB", never "-0").
std::string level_db(long level) {
    // A level counts hundredths of a dB down from the 0 dB voltage: 600 is shown as "-6 dB".
    return shown(level == 0 ? 0.0 : -level / 100.0) + " dB";
}

// No voltage at all is the deepest attenuation the level keeps.
double output_level(double volts, double v0, double db) {
    // Taken before the logarithm, which has no finite value at 0 volts.
    if (volts == 0) return static_cast<double>(output_level_form().text_highest);
    // 7 V against 14 V gives 602.06, floored to 602.
    const double level = std::floor(-2000 * std::log10(volts / v0));
    const double written = std::round(-db * 100);
    // A NaN `db` stands for a line without a dB column. With 14 V as 0 dB, a line of 7.0005 V and
    // -6.02 dB gives 601.998 from its volts, which floors to 601; the level 602 of its dB column
    // gives 7.00048 V, within half of the fourth decimal, so 602 is returned.
    if (std::isfinite(db) &&
        std::fabs(v0 / std::pow(10.0, written / 2000) - volts) <= 0.00005 + 1e-9)
        return written;
    return level;
}

void rule_a(C& c, F l) {
    double v = number(c);
    // Refused before anything is kept, so a negative out_level_value can only mean that no output
    // level was taken; rule_b tests for that.
    if (v < 0) {
        refuse(c, "the output level is negative");
        return;
    }
    // Volts, dB and line position are kept beside the level, because rule_b works the level out
    // again when the Output Channel row shows that another 0 dB voltage applies.
    c.out_level_value = v;
    const auto f = raw_fields(c);
    // The dB stand in the fourth field. A line without it, or with a text that is no number there,
    // leaves NAN, and output_level then goes by the volts alone.
    if (f.size() > 3) {
        const sys::NumberText db = sys::read_number(f[3], sys::NumberForm::decimal);
        c.out_level_db = db.is_number() ? db.value : NAN;
    } else {
        c.out_level_db = NAN;
    }
    // Here 14 V is the 0 dB voltage: 14 V written gives level 0.
    const double level = output_level(v, 14, c.out_level_db);
    c.out_level_at = c.line_start;
    // held brings the level into 32 bits first, and text_keeps then moves it to what the field
    // takes. The comparison with the level as computed decides whether a note is due.
    const long l_ = output_level_form().text_keeps(held<std::int32_t>(level));
    if (l_ != level) note(c, level_db(l_));
    c.loaded.setup.OUT_LEVEL2[0] = static_cast<std::int16_t>(l_);
    // A first choice of the channel C range from this level. The R Sense row chooses it again
    // later, by which time rule_b may have changed the level.
    c.loaded.setup.channel_gain[0][2] = channel_c_range_at_level(0, l_);
}

// Refuses a sweep the plan cannot be made from, at the line that is wrong: a
// start or end outside what a user can enter at its own line, whatever the
// other (raising the stop would not mend a start of 40000 Hz); a stop below
// the start at the start line. True when refused.
bool refuse_sweep(C& c) {
    const TypeSetup& t = c.loaded.setup;
    // Judged first, so that sweep_plans gets values from their fields' ranges and a value outside
    // is named at its own line.
    if (!judge_held(c, {"START_FREQ", "END_FREQ", "POINT", "SWEEP_TIME"})) return true;
    if (sweep_plans(t.START_FREQ[0], t.END_FREQ[0], t.POINT[0])) return false;
    // Unless the stop lies below the start, the point count is what is named, at the line in hand.
    std::string_view why = kPointsOutside;
    std::int64_t at = c.line_start;
    // Start and end lie in their ranges here.
    if (t.END_FREQ[0] < t.START_FREQ[0]) {
        why = kStopBelowStart;
        // The start line is preferred; if the block has none, the end line takes its place, and
        // with neither the line in hand stays.
        const std::int64_t line = c.start_line_at >= 0 ? c.start_line_at : c.end_line_at;
        if (line >= 0) at = line;
    }
    // A refusal made while the line was read keeps its own reason and place.
    if (c.refusal.empty()) {
        refuse(c, std::string(why));
        c.refusal_at = at;
    }
    return true;
}

void rule_b(C& c) {
    TypeSetup& t = c.loaded.setup;
    // Only with the external amplifier in use, output channel B chosen and an output level read
    // does the level need working out again.
    if (g_settings.ext_amplifier != 1 || t.OUT_CH[0] != 1 || c.out_level_value < 0) return;
    // Without a positive amplifier voltage there is nothing to divide by; the comparison is turned
    // round so that a NaN lands here too. Both cases store the deepest attenuation.
    if (c.out_level_value == 0 || !(g_settings.ext_amp_vout > 0)) {
        t.OUT_LEVEL2[0] = static_cast<std::int16_t>(output_level_form().text_highest);
        return;
    }
    // The amplifier's voltage takes the place of the 14 V in rule_a: 20 V written for a 40 V
    // amplifier gives 602 from its volts.
    const double l_ = output_level(c.out_level_value, g_settings.ext_amp_vout, c.out_level_db);
    t.OUT_LEVEL2[0] =
        static_cast<std::int16_t>(output_level_form().text_keeps(held<std::int32_t>(l_)));
    if (t.OUT_LEVEL2[0] != l_) {
        // The line in hand is the Output Channel line by now, so the note is moved to the Output
        // level line, whose value it speaks of.
        const std::int64_t here = c.line_start;
        c.line_start = c.out_level_at;
        note(c, level_db(t.OUT_LEVEL2[0]));
        c.line_start = here;
    }
}

void rule_c(C& c) {
    TypeSetup& t = c.loaded.setup;
    // The window's marks in milliseconds, as the two Puls window rows left them; a missing line
    // leaves 0.
    const double s = c.pulse_start, e = c.pulse_end;
    const int pf = pulse_code(t.PULS_FREQ[0][0]);
    // An empty or reversed window, such as 5 to 5 ms, stores -1 for both marks.
    if (0 <= s && s < e) {
        const double k = pulse_period_points(t.POINT[0]);
        // Marks past the pulse's grid are refused with the type's other
        // values, at their lines.
        const double most = INT16_MAX;
        // The mark's share of the pulse period is turned into points. Were the period 20 ms over
        // 400 points, a start of 2 ms would store 400 * 2 / 20 = 40. The upper bound keeps the
        // cast to 16 bits in range.
        t.PULS_START[0][0] =
            static_cast<std::int16_t>(std::min(std::round(k * s / kPulsePeriodMs[pf]), most));
        t.PULS_END[0][0] =
            static_cast<std::int16_t>(std::min(std::round(k * e / kPulsePeriodMs[pf]), most));
    } else {
        t.PULS_START[0][0] = t.PULS_END[0][0] = -1;
    }
}

// Rule D: the point nearest the written frequency, for either direction of
// the sweep.
void rule_d(C& c, F l, std::int16_t& target) {
    // -1 stands for off, since 0 is a point of the sweep.
    if (has(l.value, "off")) {
        target = -1;
        return;
    }
    const double x = number(c);
    // Compared in whole hertz, so that 20000.4 still counts as inside a sweep that ends at 20000.
    // The nearest point is then sought with the value as written.
    const long n = whole_part(x);
    if (n > c.loaded.setup.END_FREQ[0] || n < c.loaded.setup.START_FREQ[0]) {
        note(c, "OFF");
        target = -1;
        return;
    }
    target = static_cast<std::int16_t>(nearest_point(c.loaded, x));
}

// A limit written in a unit `scale` stored units make, or "OFF" (0).
template <typename Member>
void scaled_or_off(C& c, F l, Member& member, double scale) {
    // With a scale of 10, "12.5" stores 125. A result too large for the member is held at its
    // limit here and left for judge_held to name.
    member = has(l.value, "off") ? Member{0} : held<Member>(whole_part(number(c) * scale));
}

// Look-ups 47 to 75: the average and sensitivity groups.
constexpr const char* kFrequencyFields[5] = {"FREQ_1", "FREQ_2", "FREQ_3", "FREQ_4", "FREQ_5"};
template <int A, int N>
void ave_flag(C& c, F l) {
    // The flags lie in one row, five to an average: ave_flag<1, 2> sets index 7, the third member
    // of the second average.
    c.loaded.setup.ave_include[0][0][A * 5 + N] = has(l.value, "on") ? 1 : 0;
}
template <int G, bool High>
void group_limit(C& c, F l) {
    // Indexes 0 to 4 are the single sensitivities, 5 and 6 the two averages. "Off" on either limit
    // line clears the switch and both limits; a number switches the group on.
    TypeSetup& t = c.loaded.setup;
    if (has(l.value, "off")) {
        t.sen_ok[0][0][G] = 0;
        t.sen_upper[0][0][G] = t.sen_lower[0][0][G] = 0;
        return;
    }
    t.sen_ok[0][0][G] = 1;
    (High ? t.sen_upper[0][0][G] : t.sen_lower[0][0][G]) = number(c);
}
// A group's frequency is kept where the station's tests take it, else 0:
// rule E then switches the group off.
template <int N>
void sen_freq(C& c, F l) {
    // 0 marks a group without a frequency, which rule_e looks for after the limits have been read.
    if (has(l.value, "off")) {
        c.loaded.setup.sen_freq[0][0][N] = 0;
        return;
    }
    static const FieldDef& f = *find_field(s_ave_fields(), kFrequencyFields[N]);
    // What the tests take depends on the station, so its highest frequency and its selection
    // setting go along into text_keeps.
    const SetupReadContext station{max_frequency(), system_select_per_type()};
    // The comparison is made in stored units. With a factor of 10, 1000.04 Hz becomes 10000 and,
    // when kept, is stored as 1000 without a note; only a change made by text_keeps is noted.
    const long given = held<std::int32_t>(std::round(number(c) * f.factor));
    const long kept = f.text_keeps(given, {&c.loaded, 0, 0, &station});
    if (kept != given) note(c, shown(static_cast<double>(kept) / f.factor));
    c.loaded.setup.sen_freq[0][0][N] = static_cast<double>(kept) / f.factor;
}
template <int N>
void rule_e(C& c) {
    TypeSetup& t = c.loaded.setup;
    // Limits alone do not make a test. A group switched on without a frequency goes off and also
    // leaves both averages, whose flags for it stand at N and 5 + N.
    if (t.sen_ok[0][0][N] == 1 && t.sen_freq[0][0][N] == 0) {
        t.sen_ok[0][0][N] = 0;
        t.ave_include[0][0][N] = t.ave_include[0][0][5 + N] = 0;
    }
}
void rule_f(C& c) {
    TypeSetup& t = c.loaded.setup;
    // An average that is on but has no members is switched off. This must follow rule_e of each
    // group, because that can take away the last member.
    for (int a = 0; a < 2; ++a) {
        bool any = false;
        for (int n = 0; n < 5; ++n) any = any || t.ave_include[0][0][a * 5 + n] != 0;
        if (t.sen_ok[0][0][5 + a] == 1 && !any) t.sen_ok[0][0][5 + a] = 0;
    }
    // Copied last, so that the selection agrees with the switches as the rules have left them.
    for (int n = 0; n < 5; ++n) t.sen_select[0][0][n] = t.sen_ok[0][0][n];
}

template <int Bit>
void save_bit(C& c, F l) {
    // The three autosave lines share SAVE as bits 1, 2 and 4. Each row sets or clears its own bit
    // and leaves the others, so a missing line keeps the earlier choice.
    TypeSetup& t = c.loaded.setup;
    if (has(l.value, "on"))
        t.SAVE[0] = static_cast<std::int16_t>(t.SAVE[0] | Bit);
    else
        t.SAVE[0] = static_cast<std::int16_t>(t.SAVE[0] & ~Bit);
}

// Called after the row whether its line was found or not, so a path the type held before is
// shortened as well.
void cut_path(char* path) {
    if (std::strlen(path) > kTypeTextPathKept) path[kTypeTextPathKept] = '\0';
}

// ---- filters ----------------------------------------------------------------

template <int K>
void filter_type(C& c, F l) {
    // K counts the filters from 0 for A to 3 for D, here and in the filter handlers below.
    parse_filter_type(c.loaded, K, l.value);
}
template <int K>
void filter_kept(C& c) {
    // Taken before the Harmonic line is read, because that line and the frequency row overwrite
    // both fields. filter_freq puts them back when both lines say "Off".
    c.filter_har_before[K] = c.loaded.setup.filter_har[0][K];
    c.filter_fbw_before[K] = c.loaded.setup.filter_fbw[0][K];
    c.filter_har_off[K] = false;
}
// The value of the line just found for a parser of numbers: whole, and
// refused (the parser then sees none) when it is no number any field holds.
std::string numeric_value(C& c) {
    // "Off" is handed on unread, as it is a word the parsers know. Any other text is read once for
    // the check alone, and the parser then gets the text itself, or an empty one after a refusal.
    const std::string v = raw_value(c, std::string::npos);
    if (has(v, "off")) return v;
    number(c);
    return c.refusal.empty() ? v : std::string();
}
// The same for a parser of whole numbers.
std::string whole_value(C& c) {
    // Read whole instead of with decimals, so "2.5" is refused here where numeric_value lets it
    // through.
    const std::string v = raw_value(c, std::string::npos);
    if (has(v, "off")) return v;
    whole(c);
    return c.refusal.empty() ? v : std::string();
}

template <int K>
void filter_har(C& c, F l) {
    // Remembered for filter_freq, which cannot tell from the stored harmonic number whether the
    // line said "Off" or was missing.
    c.filter_har_off[K] = has(l.value, "off");
    if (parse_filter_harmonic(c.loaded, K, whole_value(c)))
        note(c, shown(c.loaded.setup.filter_har[0][K]));
}
template <int K>
bool harmonic_set(const C& c) {
    // This and harmonic_off are exact opposites, so for each filter just one of the rows Bw and
    // freq is looked for.
    return c.loaded.setup.filter_har[0][K] != 0;
}
template <int K>
bool harmonic_off(const C& c) {
    return c.loaded.setup.filter_har[0][K] == 0;
}
template <int K>
void fbw_one(C& c) {
    // Runs before the frequency line is sought: a missing line leaves 1, and a line found puts its
    // own result over it.
    c.loaded.setup.filter_fbw[0][K] = 1;
}
template <int K>
void filter_bw(C& c, F) {
    if (parse_filter_bandwidth(c.loaded, K, numeric_value(c)))
        note(c, shown(c.loaded.setup.filter_fbw[0][K]));
}
template <int K>
void filter_freq(C& c, F l) {
    // "Off" on both lines describes a filter that is not in use, so the harmonic number and
    // bandwidth from before the two lines are restored, undoing fbw_one as well.
    if (c.filter_har_off[K] && has(l.value, "off")) {
        c.loaded.setup.filter_har[0][K] = c.filter_har_before[K];
        c.loaded.setup.filter_fbw[0][K] = c.filter_fbw_before[K];
        return;
    }
    // The frequency is kept in the same field as the bandwidth, which is why the note shows
    // filter_fbw.
    if (parse_filter_frequency(c.loaded, K, numeric_value(c)))
        note(c, shown(c.loaded.setup.filter_fbw[0][K]));
}
// k runs from 1 to 3, for filters B to D; filter A has no gain line. Whatever is neither 1 nor 2
// gives the field of filter D.
std::int16_t& filter_gain(LoadedType& loaded, int k) {
    TypeSetup& t = loaded.setup;
    return k == 1 ? t.F2_GAIN[0][0] : k == 2 ? t.F3_GAIN[0][0] : t.F4_GAIN[0][0];
}
std::int16_t& filter_disp(LoadedType& loaded, int k) {
    TypeSetup& t = loaded.setup;
    return k == 1 ? t.F2_DISP[0] : k == 2 ? t.F3_DISP[0] : t.F4_DISP[0];
}
// Written in dB, stored as the switch its field's text form keeps: the curve
// rows read after it are scaled by it, so it is kept at once. The 0 and 20
// dB the export writes are the switch as it stands.
template <int K>
void filter_gain_line(C& c, F) {
    // The empty first name lets K index the list directly.
    static constexpr const char* kField[] = {"", "F2_GAIN", "F3_GAIN", "F4_GAIN"};
    const long db = whole(c);
    const long on = find_field(setup_fields(), kField[K])->text_keeps(db);
    // Any other number is noted with the gain its switch stands for, "20" when on and "0" when
    // off, not with the switch itself.
    if (db != 0 && db != 20) note(c, on ? "20" : "0");
    filter_gain(c.loaded, K) = static_cast<std::int16_t>(on);
}
template <int K>
void filter_disp_line(C& c, F l) {
    // The form with the percent sign is tested first because it holds the shorter word too. Any
    // other text stores 0.
    filter_disp(c.loaded, K) = has(l.value, "relative%") ? 2 : has(l.value, "rela") ? 1 : 0;
}

// Opens the filter limits 52 and 34 further down; on a station with another highest frequency they
// count as unknown numbers.
bool high_rate() {
    return max_frequency() == 50000;
}

// ---- channels ---------------------------------------------------------------

// A unit of none of the words keeps the channel: named with the unit the
// export writes for it.
template <int X>
void channel_line(C& c, F l) {
    if (!parse_channel_unit(c.loaded, X, numeric_value(c), l.unit))
        note(c, type_text::channel_line_unit(c.loaded, X));
}
template <int X>
void mux_line(C& c, F) {
    const std::string v = whole_value(c);
    // The note gives the input as the user numbers it, which depends on the station's swapped
    // inputs, not the stored MUX value.
    if (parse_input_mux(c.loaded, X, v))
        note(c, shown(mux_input_number(c.loaded.setup.channel_options.MUX[0][X],
                                       g_settings.swap_inputs == 1)));
}
template <int G>
void data_smooth(C& c, F l) {
    parse_data_smoothing(c.loaded, G, l.value);
}
template <int G>
void ref_smooth(C& c, F l) {
    parse_ref_smoothing(c.loaded, G, l.value);
}
template <int X>
void rel_scale(C& c, F) {
    if (parse_relative_scale(c.loaded, X, numeric_value(c))) {
        // A stored 0 is the scale switched off, so the note says OFF instead of a level.
        const int g = c.loaded.setup.spl_gain[0][X];
        note(c, g == 0 ? std::string("OFF") : shown(relative_scale_level(g)));
    }
}
template <int X>
void rel_gain(C& c, F) {
    if (!parse_relative_gain(c.loaded, X, numeric_value(c))) return;
    // As the export writes it back.
    const TypeSetup& t = c.loaded.setup;
    // SPL_OLD counts 4096 steps to 80 dB, so 512 steps are 10 dB. With a scale level of 94, a
    // channel range of 20 and 512 steps, the line would read 94 - 20 + 10 = 84.
    note(c, shown(relative_scale_level(t.spl_gain[0][X]) -
                  channel_range_text(t.channel_gain[0][X], t.lin_log[0][X] == 1) +
                  t.channel_options.SPL_OLD[0][X] * 80.0 / 4096));
}
// A move in another unit than dB keeps the move the channel had.
template <int X>
void move_line(C& c, F l) {
    // The note turns the stored steps back into the written unit: 4096 steps are 80, or 50 on
    // channel C, so 1024 steps are shown as 20 and on channel C as 12.5.
    if (parse_move_curve(c.loaded, X, numeric_value(c), l.unit))
        note(c,
             shown(c.loaded.setup.channel_options.MOVE_CUR[0][X] * (X == 2 ? 50.0 : 80.0) / 4096));
}
template <int G>
void display_zero(C& c) {
    // Set before the line is sought, so a missing line leaves 0 and not the range the type had.
    // offset_zero does the same for the window.
    c.loaded.setup.display_range[0][G] = 0;
}
template <int G>
void offset_zero(C& c) {
    c.loaded.setup.display_offset[0][G] = 0;
}
template <int G>
void display_range(C& c, F) {
    // A number too large for the field is only held at its limit here; judge_held names it later
    // at its line.
    c.loaded.setup.display_range[0][G] = held<std::int16_t>(whole(c));
}
template <int G>
void display_offset(C& c, F) {
    c.loaded.setup.display_offset[0][G] = held<std::int16_t>(whole(c));
}

// The channel C range from its sense resistor and the output level. On the
// instrument's own sense resistor (neither 1 nor 10 ohm) channel C is
// measured on the range the station chooses for the output level, the one
// the setup editor stores and the run sets before each unit.
void r_sense(C& c, F l) {
    // Compared in tenths of an ohm, so 1 ohm is 10 and 10 ohm is 100; whole_part keeps a product
    // such as 9.9999999999 from falling to 9.
    const long r = whole_part(number(c) * 10);
    const std::optional<int> top = channel_c_top_of_sense(r);
    if (!top) {
        choose_channel_c_range(c.loaded, 0);
        return;
    }
    // Uses the level as the rows Output level and Output Channel left it, so this row has to stand
    // after both.
    c.loaded.setup.channel_gain[0][2] =
        channel_c_range_at_level(*top, c.loaded.setup.OUT_LEVEL2[0]);
}

// The first row of the curve offsets, shared outside the type: entry 4 belongs to C2, 5 to phase
// and 6 to THD. The C2 limit rows of read_curve_blocks are stored with entry 4, so the Channel C2
// row must be read before them.
double* level_correction() {
    return run_state.curve_unit_offset[0];
}

// ---- the table ----------------------------------------------------------------

// A line is looked up by its whole label as the export writes it, never by
// words that another label holds too.
const auto L = by_label;

// A row holds its number, its label, the characters of value and unit, the handlers before, found,
// missing, runs and after, and last whether the line may be absent without being listed. The order
// of the rows is the order of work: a row may lean on fields set above it, so moving one can
// change what is stored.
const Lookup kGeneral[] = {
    {3, L("Description:"), 27, 0, nullptr,
     [](C& c, F) { copy_text(c.loaded.setup.MEMO[0], MEMO_SIZE, raw_value(c, 27)); }},
    {4, L("Chain Type:"), 12, 0, nullptr,
     [](C& c, F) { copy_text(c.loaded.setup.CHAIN[0], NAME_SIZE, raw_value(c, 12)); }},
    {5, L("Chain status:"), 3, 0, nullptr,
     [](C&, F l) { copy_text(g_settings.global_settings[11], kGlobalFieldSize, has(l.value, "on") ? "ON " : "OFF"); }},
    {6, L("Help file name:"), 254, 0, nullptr,
     [](C& c, F) { take_path(c, c.loaded.setup.HELP_FILE[0], 254); }},
    {7, L("Start frequency:"), 5, 0, nullptr,
     [](C& c, F) {
         // Kept for refuse_sweep, which finds a stop below the start only at the Test Points row
         // and then has to name this line.
         c.start_line_at = c.line_start;
         c.loaded.setup.START_FREQ[0] = short_value(c, whole(c));
     }},
    {8, L("End frequency:"), 5, 0, nullptr,
     [](C& c, F) {
         c.end_line_at = c.line_start;
         // The end is a 32-bit field, so 40000 is stored whole here, where the 16-bit start is
         // bounded to 32767.
         c.loaded.setup.END_FREQ[0] = static_cast<std::int32_t>(whole(c));
     }},
    {9, L("Sweep time:"), 4, 0, nullptr,
     [](C& c, F) { c.loaded.setup.SWEEP_TIME[0] = short_value(c, whole_part(10 * number(c))); }},
    {10, L("Sweep format:"), 8, 0, nullptr,
     [](C& c, F l) { c.loaded.setup.SWEEP_REV[0] = has(l.value, "reverse") ? 1 : 0; }},
    {11, L("Sweep format:"), 8, 0, nullptr,
     [](C& c, F l) { c.loaded.setup.sweep_slow[0] = has(l.value, "slow") ? 1 : 0; }},
    {12, L("Delay time:"), 5, 0, nullptr,
     [](C& c, F) { c.loaded.setup.DELAY_TIME[0] = short_value(c, whole(c)); }},
    {13, L("Output level:"), 6, 0, nullptr, rule_a},
    {14, L("Compressor level:"), 4, 0, nullptr,
     [](C& c, F l) {
         // "Off" clears the curve's switch together with the level. A number switches it on and is
         // stored in tenths: 3.5 gives 35.
         if (has(l.value, "off")) {
             c.loaded.has_out_comp_curve[0][0] = 0;
             c.loaded.out_comp_max[0] = 0;
         } else {
             c.loaded.has_out_comp_curve[0][0] = 1;
             c.loaded.out_comp_max[0] = short_value(c, whole_part(10 * number(c)));
         }
     }},
    // Written "Ch. B" (1) and "Ch. D" (2).
    {15, L("Compress ref. Channel:"), 5, 0, nullptr,
     [](C& c, F l) {
         // "Ch." holds neither letter, so only the channel's own letter decides; a text with
         // neither stores 0.
         c.loaded.setup.C_REF_CH[0] = has(l.value, "d") ? 2 : has(l.value, "b") ? 1 : 0;
     }},
    {16, L("Output Channel:"), 1, 0, nullptr,
     [](C& c, F l) {
         c.loaded.setup.OUT_CH[0] = has(l.value, "b") ? 1 : 0;
         // The output channel decides whether the external amplifier applies, so the level read
         // three rows earlier is settled only here.
         rule_b(c);
     }},
    {17, L("Sentivity test:"), 5, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         // "Off" clears the switch alone; the frequency stored before stays in the type.
         if (has(l.value, "off")) {
             t.FREQ_MOVE[0][0] = 0;
             return;
         }
         t.FREQ_MOVE[0][0] = 1;
         static const FieldDef& f = *find_field(setup_fields(), "SEN_FREQ");
         const long given = held<std::int32_t>(static_cast<double>(whole(c)));
         const long kept = f.text_keeps(given, {&c.loaded, 0, 0});
         if (kept != given) note(c, shown(static_cast<double>(kept)));
         t.SEN_FREQ[0][0] = static_cast<std::int32_t>(kept);
     }},
    {18, L("Polarity test:"), 3, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         // PULS_ON decides whether the pulse rows below are looked for at all, so this row must
         // come before them.
         if (has(l.value, "off")) {
             t.PULS_ON[0][0] = 0;
             return;
         }
         t.PULS_ON[0][0] = 1;
         t.PULS_FREQ[0][0] = pulse_code_of_ms(whole(c));
     }},
    {19, L("Puls Polarity:"), 8, 0, nullptr,
     [](C& c, F l) { c.loaded.setup.PULS_PP[0][0] = has(l.value, "negativ") ? 1 : 0; },
     nullptr, [](const C& c) { return c.loaded.setup.PULS_ON[0][0] > 0; }},
    // The pulse position ("First", "After"); the tone burst stays.
    {0, L("Puls Position:"), 8, 0, nullptr,
     [](C& c, F l) { c.loaded.setup.PULS_POS[0][0] = has(l.value, "after") ? 1 : 0; },
     nullptr, [](const C& c) { return c.loaded.setup.PULS_ON[0][0] > 0; }},
    {20, L("Puls window Start:"), 8, 0,
     [](C& c) { c.pulse_start = 0; },
     [](C& c, F) { c.pulse_start = number(c); },
     nullptr, [](const C& c) { return c.loaded.setup.PULS_ON[0][0] > 0; }},
    // Rule C waits for the point count of look-up 31.
    {21, L("Puls window End  :"), 8, 0,
     [](C& c) { c.pulse_end = 0; },
     [](C& c, F) { c.pulse_end = number(c); },
     nullptr, [](const C& c) { return c.loaded.setup.PULS_ON[0][0] > 0; }},
    // The field's text_kept: the range the editor lets a user type (0..110
    // ms), so that a delay a type holds comes back.
    {22, L("Sync Delay:"), 6, 0, nullptr,
     [](C& c, F) {
         // Stored in tenths: 12.5 written gives 125. The process delay and the wakeup time are
         // kept the same way.
         c.loaded.setup.S_DELAY[0] = long_value(c, whole_part(10 * number(c)));
     }},
    {23, L("Process Delay:"), 6, 0, nullptr,
     [](C& c, F) {
         c.loaded.setup.P_DELAY[0] = long_value(c, whole_part(10 * number(c)));
     }},
    {24, L("Process Output:"), 6, 0, nullptr,
     [](C& c, F l) { c.loaded.setup.process_output[0] = has(l.value, "on") ? 1 : 0; }},
    {25, L("Mute Out:"), 6, 0, nullptr,
     [](C& c, F l) { c.loaded.setup.OUT_MUTE[0] = has(l.value, "on") ? 2 : 0; }},
    {26, L("Mute Monitor:"), 7, 0, nullptr,
     [](C& c, F l) {
         // OUT_MUTE is summed over five rows. "Mute Out:" assigns 2 or 0 and so starts the sum;
         // the rows after it add 4, 1, 8 and 16. With the output muted, the monitor not, the WAS
         // sound on and both sides playing, it becomes 2 + 1 + 8 + 16 = 27.
         if (has(l.value, "on")) c.loaded.setup.OUT_MUTE[0] += 4;
     }},
    {27, L("WAS Sound:"), 6, 0, nullptr,
     [](C& c, F l) {
         const bool on = has(l.value, "on");
         if (on) c.loaded.setup.OUT_MUTE[0] += 1;
         c.loaded.setup.was_sound[0] = on ? 1 : 0;
     }},
    // "Mute Left: Off" is written for an output that plays (its flag 1).
    {28, L("Mute Left:"), 6, 0, nullptr,
     [](C& c, F l) {
         // The sense is turned round: only "On" silences the side, and any other text lets it
         // play.
         const bool plays = !has(l.value, "on");
         if (plays) c.loaded.setup.OUT_MUTE[0] += 8;
         c.loaded.setup.left_out_on[0] = plays ? 1 : 0;
     }},
    {29, L("Mute Right:"), 6, 0, nullptr,
     [](C& c, F l) {
         const bool plays = !has(l.value, "on");
         if (plays) c.loaded.setup.OUT_MUTE[0] += 16;
         c.loaded.setup.right_out_on[0] = plays ? 1 : 0;
     }},
    {30, L("Wakeup Time:"), 6, 0, nullptr,
     [](C& c, F) {
         c.loaded.setup.WAKEUP[0] = long_value(c, whole_part(10 * number(c)));
     }},
    {31, L("Test Points:"), 3, 0, nullptr,
     [](C& c, F) {
         c.loaded.setup.POINT[0] = short_value(c, whole(c));
     },
     nullptr, nullptr,
     [](C& c) {
         // This step runs whether or not the block has a Test Points line, so a sweep is planned
         // from the point count the type holds in either case.
         TypeSetup& t = c.loaded.setup;
         // A sweep that cannot be planned refuses the type instead of
         // ending the program.
         if (refuse_sweep(c)) return;
         // The frequency look-ups that follow read the imported sweep.
         init_osc_PC_setup(c.loaded, t.START_FREQ[0], t.END_FREQ[0], t.POINT[0], 0);
         // The window's marks are shares of a grid that depends on the point count, which has
         // passed refuse_sweep here.
         if (t.PULS_ON[0][0] > 0) rule_c(c);
     }},
    {32, L("Res. test start:"), 10, 0, nullptr,
     [](C& c, F l) { rule_d(c, l, c.loaded.setup.RES_START[0][0]); }},
    {33, L("Res. test end:"), 10, 0, nullptr,
     [](C& c, F l) { rule_d(c, l, c.loaded.setup.RES_END[0][0]); }},
    {34, L("Reference F:"), 8, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         if (has(l.value, "off")) {
             t.F_VALUE[0][0] = 0;
             return;
         }
         // Tenths of a hertz in 16 bits: 1000.5 Hz is stored as 10005, and anything above 3276.7
         // Hz is held at 32767 until judge_held looks at it.
         t.F_VALUE[0][0] = held<std::int16_t>(whole_part(10 * number(c)));
     }},
    {35, L("F test value:"), 6, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         t.F_TOL[0][0] = has(l.value, "off") ? 0 : held<std::int16_t>(whole(c));
     }},
    {36, L("F test high:"), 21, 0, nullptr,
     [](C& c, F l) { scaled_or_off(c, l, c.loaded.setup.F_HIGH[0][0], 10); }},
    {37, L("F test low:"), 21, 0, nullptr,
     [](C& c, F l) { scaled_or_off(c, l, c.loaded.setup.F_LOW[0][0], 10); }},
    {38, L("Q test type:"), 22, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         static const char* const kTexts[] = {"Qms: -3db", "Qms: Re",          "Qms: Zmin",
                                              "Qts: Re",   "Qts: Zmin",        "Qms: Measured Re",
                                              "Qts: Measured Re"};
         // The index in the list is the stored code. "Qms: Measured Re" does not contain "Qms:
         // Re", so the order of the tests plays no part; a text that matches none leaves the
         // type's code as it was.
         for (int i = 0; i < 7; ++i)
             if (has(l.value, kTexts[i])) t.Q_TYPE[0][0] = static_cast<std::int16_t>(i);
     }},
    {39, L("Q test Re:"), 21, 0, nullptr,
     [](C& c, F) { c.loaded.setup.Q_RE[0][0] = number(c); }},
    {40, L("Q test high:"), 21, 0, nullptr,
     [](C& c, F l) { scaled_or_off(c, l, c.loaded.setup.Q_HIGH[0][0], 100); }},
    {41, L("Q test low:"), 21, 0, nullptr,
     [](C& c, F l) { scaled_or_off(c, l, c.loaded.setup.Q_LOW[0][0], 100); }},
    {42, L("EBP test type:"), 18, 0, nullptr,
     [](C& c, F l) {
         int v = 1;
         // "Measured" must be tested first, because it holds the letters "re" itself and would
         // otherwise be taken for the plain Re type. A text with none of the words gives 1.
         if (has(l.value, "Measured")) v = 2;
         if (v != 2 && has(l.value, "Re")) v = 0;
         if (has(l.value, "Zmin approx")) v = 1;
         c.loaded.setup.EBP_TYPE[0][0] = v;
     }},
    {43, L("EBP test high:"), 21, 0, nullptr,
     [](C& c, F l) {
         scaled_or_off(c, l, c.loaded.setup.EBP_HIGH[0][0], 100);
     }},
    {44, L("EBP test low:"), 21, 0, nullptr,
     [](C& c, F l) {
         scaled_or_off(c, l, c.loaded.setup.EBP_LOW[0][0], 100);
     }},
    {45, L("Ave test high:"), 21, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         // The two limits are switched off together, so "Off" on either of the two lines clears
         // both.
         if (has(l.value, "off")) {
             t.AVE_HIGH[0][0] = t.AVE_LOW[0][0] = 0;
             return;
         }
         t.AVE_HIGH[0][0] = number(c);
     }},
    {46, L("Ave test low:"), 21, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         if (has(l.value, "off")) {
             t.AVE_HIGH[0][0] = t.AVE_LOW[0][0] = 0;
             return;
         }
         t.AVE_LOW[0][0] = number(c);
     }},
    {47, L("Ave-1 no-1:"), 21, 0, nullptr, ave_flag<0, 0>},
    {48, L("Ave-1 no-2:"), 21, 0, nullptr, ave_flag<0, 1>},
    {49, L("Ave-1 no-3:"), 21, 0, nullptr, ave_flag<0, 2>},
    {50, L("Ave-1 no-4:"), 21, 0, nullptr, ave_flag<0, 3>},
    {51, L("Ave-1 no-5:"), 21, 0, nullptr, ave_flag<0, 4>},
    {52, L("Ave-1 test high:"), 21, 0, nullptr, group_limit<5, true>},
    {53, L("Ave-1 test low:"), 21, 0, nullptr, group_limit<5, false>},
    {54, L("Ave-2 no-1:"), 21, 0, nullptr, ave_flag<1, 0>},
    {55, L("Ave-2 no-2:"), 21, 0, nullptr, ave_flag<1, 1>},
    {56, L("Ave-2 no-3:"), 21, 0, nullptr, ave_flag<1, 2>},
    {57, L("Ave-2 no-4:"), 21, 0, nullptr, ave_flag<1, 3>},
    {58, L("Ave-2 no-5:"), 21, 0, nullptr, ave_flag<1, 4>},
    {59, L("Ave-2 test high:"), 21, 0, nullptr, group_limit<6, true>},
    {60, L("Ave-2 test low:"), 21, 0, nullptr, group_limit<6, false>},
    {61, L("Sen-1 freq:"), 21, 0, nullptr, sen_freq<0>},
    {62, L("Sen-1 test high:"), 21, 0, nullptr, group_limit<0, true>},
    {63, L("Sen-1 test low:"), 21, 0, nullptr, group_limit<0, false>, nullptr, nullptr,
     rule_e<0>},
    {64, L("Sen-2 freq:"), 21, 0, nullptr, sen_freq<1>},
    {65, L("Sen-2 test high:"), 21, 0, nullptr, group_limit<1, true>},
    {66, L("Sen-2 test low:"), 21, 0, nullptr, group_limit<1, false>, nullptr, nullptr,
     rule_e<1>},
    {67, L("Sen-3 freq:"), 21, 0, nullptr, sen_freq<2>},
    {68, L("Sen-3 test high:"), 21, 0, nullptr, group_limit<2, true>},
    {69, L("Sen-3 test low:"), 21, 0, nullptr, group_limit<2, false>, nullptr, nullptr,
     rule_e<2>},
    {70, L("Sen-4 freq:"), 21, 0, nullptr, sen_freq<3>},
    {71, L("Sen-4 test high:"), 21, 0, nullptr, group_limit<3, true>},
    {72, L("Sen-4 test low:"), 21, 0, nullptr, group_limit<3, false>, nullptr, nullptr,
     rule_e<3>},
    {73, L("Sen-5 freq:"), 21, 0, nullptr, sen_freq<4>},
    {74, L("Sen-5 test high:"), 21, 0, nullptr, group_limit<4, true>},
    {75, L("Sen-5 test low:"), 21, 0, nullptr, group_limit<4, false>, nullptr, nullptr,
     [](C& c) {
         // rule_f comes last: rule_e of the fifth group may still take a member out of the
         // averages that rule_f counts.
         rule_e<4>(c);
         rule_f(c);
     }},
    {76, L("Slope test start freq.:"), 21, 0, nullptr,
     [](C& c, F) {
         // Cut to whole hertz: 1000.7 is stored as 1000. The end frequency is treated alike.
         c.loaded.setup.SLP_START[0][0] = long_value(c, whole_part(number(c)));
     }},
    {77, L("Slope test end freq.:"), 21, 0, nullptr,
     [](C& c, F) {
         c.loaded.setup.SLP_END[0][0] = long_value(c, whole_part(number(c)));
     }},
    {78, L("Slope test upper limit:"), 21, 0, nullptr,
     [](C& c, F) { c.loaded.setup.SLP_UPPER[0][0] = number(c); }},
    {79, L("Slope test lower limit:"), 21, 0, nullptr,
     [](C& c, F) { c.loaded.setup.SLP_LOWER[0][0] = number(c); }},
    {80, L("Slope test units:"), 21, 0, nullptr,
     [](C& c, F l) {
         // An unknown unit falls back to 0, the same as dB/kHz.
         int v = 0;
         if (has(l.value, "db/khz")) v = 0;
         if (has(l.value, "db/points")) v = 1;
         if (has(l.value, "db/oct")) v = 2;
         c.loaded.setup.SLP_HZPTS[0][0] = v;
     }},
    {81, L("Slope presentation:"), 21, 0, nullptr,
     [](C& c, F l) {
         int v = 1;
         if (has(l.value, "units")) v = 0;
         if (has(l.value, "span")) v = 1;
         c.loaded.setup.SLP_SPAN[0][0] = v;
     }},
    {82, L("Loudness test:"), 21, 0, nullptr,
     [](C& c, F l) {
         int v = 0;
         // SLR starts at 1 and RLR at 2, and the band adds 0, 2 or 4. So SLR over 200 to 4000
         // gives 1, RLR over 100 to 8000 gives 4 and SLR over 315 to 3150 gives 5; without a known
         // kind and band the test stays 0.
         for (const char* kind : {"slr", "rlr"}) {
             if (!has(l.value, kind)) continue;
             const int odd = kind[0] == 's' ? 1 : 2;
             if (has(l.value, "200") && has(l.value, "4000")) v = odd;
             if (has(l.value, "100") && has(l.value, "8000")) v = odd + 2;
             if (has(l.value, "315") && has(l.value, "3150")) v = odd + 4;
         }
         c.loaded.setup.LOUDNESS[0][0] = static_cast<std::int16_t>(v);
     }},
    {83, L("Loud. ref. value:"), 7, 0, nullptr,
     [](C& c, F l) {
         c.loaded.setup.LOUD_REF[0][0] =
             has(l.value, "off") ? 0 : held<std::int16_t>(whole_part(10 * number(c)));
     }},
    {84, L("Loud. test value:"), 4, 0, nullptr,
     [](C& c, F l) {
         c.loaded.setup.LOUD_TEST[0][0] =
             has(l.value, "off") ? 0 : held<std::int16_t>(whole_part(10 * number(c)));
     }},
    {85, L("IO switch setting:"), 4, 0, nullptr,
     [](C& c, F) {
         c.loaded.setup.IO_8_15[0] = short_value(c, whole(c));
     }},
    {86, L("Autosave dat Approve:"), 4, 0, nullptr, save_bit<1>},
    {87, L("Autosave dat Reject:"), 4, 0, nullptr, save_bit<2>},
    {88, L("Autosave stat Result:"), 4, 0, nullptr, save_bit<4>},
    {89, L("Auto Data Path:"), 254, 0, nullptr,
     [](C& c, F) { take_folder(c, c.loaded.setup.DAT_PATH[0], 254); },
     nullptr, nullptr, [](C& c) { cut_path(c.loaded.setup.DAT_PATH[0]); }},
    {90, L("Auto Result Path:"), 254, 0, nullptr,
     [](C& c, F) { take_folder(c, c.loaded.setup.STAT_PATH[0], 254); }, nullptr, nullptr,
     [](C& c) { cut_path(c.loaded.setup.STAT_PATH[0]); }},

    // Filters A to D: one of the bandwidth and frequency rows runs, by the
    // harmonic number.
    {91, L("Filter A - type:"), 8, 0, nullptr, filter_type<0>},
    {92, L("Filter A - Harmonic:"), 3, 0, filter_kept<0>, filter_har<0>},
    {94, L("Filter A - Bw:"), 4, 0, nullptr, filter_bw<0>, nullptr, harmonic_set<0>},
    {93, L("Filter A - freq:"), 5, 0, fbw_one<0>, filter_freq<0>, nullptr, harmonic_off<0>},
    {95, L("Filter B - type:"), 8, 0, nullptr, filter_type<1>},
    {96, L("Filter B - Harmonic:"), 3, 0, filter_kept<1>, filter_har<1>},
    {98, L("Filter B - Bw:"), 4, 0, nullptr, filter_bw<1>, nullptr, harmonic_set<1>},
    {97, L("Filter B - freq:"), 5, 0, fbw_one<1>, filter_freq<1>, nullptr, harmonic_off<1>},
    {99, L("Filter B - gain:"), 5, 0, nullptr, filter_gain_line<1>, nullptr, nullptr, nullptr,
     true},
    {100, L("Filter B - display:"), 9, 0, nullptr, filter_disp_line<1>},
    {101, L("Filter C - type:"), 8, 0, nullptr, filter_type<2>},
    {102, L("Filter C - Harmonic:"), 3, 0, filter_kept<2>, filter_har<2>},
    {104, L("Filter C - Bw:"), 4, 0, nullptr, filter_bw<2>, nullptr, harmonic_set<2>},
    {103, L("Filter C - freq:"), 5, 0, fbw_one<2>, filter_freq<2>, nullptr, harmonic_off<2>},
    {105, L("Filter C - gain:"), 5, 0, nullptr, filter_gain_line<2>, nullptr, nullptr, nullptr,
     true},
    {106, L("Filter C - display:"), 9, 0, nullptr, filter_disp_line<2>},
    {107, L("Filter D - type:"), 8, 0, nullptr, filter_type<3>},
    {108, L("Filter D - Harmonic:"), 3, 0, filter_kept<3>, filter_har<3>},
    {110, L("Filter D - Bw:"), 4, 0, nullptr, filter_bw<3>, nullptr, harmonic_set<3>},
    {109, L("Filter D - freq:"), 5, 0, fbw_one<3>, filter_freq<3>, nullptr, harmonic_off<3>},
    {111, L("Filter D - gain:"), 5, 0, nullptr, filter_gain_line<3>, nullptr, nullptr, nullptr,
     true},
    {112, L("Filter D - display:"), 9, 0, nullptr, filter_disp_line<3>},
    {113, L("Filter B limit:"), 2, 0, nullptr,
     [](C& c, F l) {
         // F_LIMIT is shared by three rows. This one assigns it, which clears what was there, and
         // the rows for C and D add their own values; it must therefore run first. With 45 for B
         // and 22 for both C and D the field becomes 0 + 4 + 2 = 6.
         const long v = whole(c);
         int r = 1;
         if (v == 45) r = 0;
         // Both numbers count only at the high rate; elsewhere they leave r at 1 like any other
         // number.
         if (high_rate() && v == 52) r = 8;
         if (high_rate() && v == 34) r = 16;
         c.loaded.setup.F_LIMIT[0] = r;
     }},
    {114, L("Filter C limit:"), 2, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         // Any number not named here adds nothing, so filter C's default is the absence of its
         // values. Filter D's row works the same way.
         const long v = whole(c);
         if (v == 22) t.F_LIMIT[0] += 4;
         if (high_rate() && v == 52) t.F_LIMIT[0] += 128;
         if (high_rate() && v == 34) t.F_LIMIT[0] += 256;
     }},
    {115, L("Filter D limit:"), 2, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         const long v = whole(c);
         if (v == 22) t.F_LIMIT[0] += 2;
         if (high_rate() && v == 52) t.F_LIMIT[0] += 32;
         if (high_rate() && v == 34) t.F_LIMIT[0] += 64;
     }},

    // Channel A.
    {116, L("Channel A:"), 7, 7, nullptr, channel_line<0>},
    {117, L("Multiplex A:"), 2, 0, nullptr, mux_line<0>},
    {118, L("Data smooth A:"), 4, 0, nullptr, data_smooth<0>},
    {119, L("Ref. smooth A:"), 4, 0, nullptr, ref_smooth<0>},
    {120, L("Relative A scale:"), 7, 0, nullptr, rel_scale<0>},
    {121, L("Relative A gain:"), 7, 0, nullptr, rel_gain<0>},
    {122, L("Compensation A:"), 4, 0, nullptr,
     [](C& c, F l) { c.loaded.has_comp_curve[0][0] = has(l.value, "used") ? 1 : 0; }},
    {123, L("Master Curve A:"), 7, 0, nullptr,
     [](C& c, F l) { c.loaded.has_master_curve[0][0] = has(l.value, "present") ? 1 : 0; }},
    {124, L("Master CO-Curve:"), 4, 0, nullptr,
     [](C& c, F l) { c.loaded.has_master_comp[0][0] = has(l.value, "used") ? 1 : 0; }},
    {125, L("Move A Data:"), 6, 3, nullptr, move_line<0>},
    {126, L("Display A range:"), 2, 0, display_zero<0>, display_range<0>},
    {127, L("Display A window:"), 2, 0, offset_zero<0>, display_offset<0>},
    // Channel B.
    {128, L("Channel B:"), 7, 7, nullptr, channel_line<1>},
    {129, L("Multiplex B:"), 2, 0, nullptr, mux_line<1>},
    {130, L("Data smooth B:"), 4, 0, nullptr, data_smooth<1>},
    {131, L("Ref. smooth B:"), 4, 0, nullptr, ref_smooth<1>},
    {132, L("Relative B scale:"), 7, 0, nullptr, rel_scale<1>},
    {133, L("Relative B gain:"), 7, 0, nullptr, rel_gain<1>},
    {134, L("Move B Data:"), 6, 3, nullptr, move_line<1>},
    {135, L("Display B range:"), 2, 0, display_zero<1>, display_range<1>},
    {136, L("Display B window:"), 2, 0, offset_zero<1>, display_offset<1>},
    // Channel C.
    {137, L("Channel C:"), 7, 7, nullptr, channel_line<2>, nullptr, nullptr,
     [](C& c) { c.loaded.setup.channel_options.MUX[0][2] = 0; }},
    {138, L("R Sense:"), 6, 0, nullptr, r_sense},
    // The external sense resistor (p61) the export writes beside it.
    {0, L("Ext Sense:"), 6, 0, nullptr,
     [](C& c, F) {
         // Goes into the station's settings and not into the type. A negative value leaves the
         // setting alone, and the note then names the one that stays in force.
         const double v = number(c);
         if (v >= 0)
             g_settings.ext_amp_rs = v;
         else
             note(c, shown(g_settings.ext_amp_rs));
     }},
    {139, L("Data smooth C:"), 4, 0, nullptr, data_smooth<2>},
    {140, L("Ref. smooth C:"), 4, 0, nullptr, ref_smooth<2>},
    {141, L("Move C Data:"), 6, 3, nullptr, move_line<2>},
    {142, L("Display C range:"), 2, 0, display_zero<2>, display_range<2>},
    {143, L("Display C window:"), 2, 0, offset_zero<2>, display_offset<2>},
    // Channel D.
    {144, L("Channel D:"), 7, 7, nullptr, channel_line<3>},
    {145, L("Multiplex D:"), 2, 0, nullptr, mux_line<3>},
    {146, L("Data smooth D:"), 4, 0, nullptr, data_smooth<3>},
    {147, L("Ref. smooth D:"), 4, 0, nullptr, ref_smooth<3>},
    {148, L("Relative D scale:"), 7, 0, nullptr, rel_scale<3>},
    {149, L("Relative D gain:"), 7, 0, nullptr, rel_gain<3>},
    {150, L("Move D Data:"), 6, 3, nullptr, move_line<3>},
    {151, L("Display D range:"), 2, 0, display_zero<3>, display_range<3>},
    {152, L("Display D window:"), 2, 0, offset_zero<3>, display_offset<3>},
    // Channel C2.
    {153, L("Channel C2:"), 8, 0,
     [](C&) { std::fill_n(level_correction(), 5, 0.0); },
     [](C& c, F l) { level_correction()[4] = number(c); }},
    {154, L("Data smooth C2:"), 4, 0, nullptr, data_smooth<GROUP_C2>},
    {155, L("Ref. smooth C2:"), 4, 0, nullptr, ref_smooth<GROUP_C2>},
    {156, L("Display C2 range:"), 2, 0, display_zero<GROUP_C2>,
     display_range<GROUP_C2>},
    {157, L("Display C2 window:"), 2, 0, offset_zero<GROUP_C2>,
     display_offset<GROUP_C2>},
};

// ---- the block parsers ----------------------------------------------------------

template <typename M>
void on_rule(M& member, F l) {
    // Any text without "on" counts as off, an empty one included.
    member = has(l.value, "on") ? 1 : 0;
}
// The first of the letters found decides; "blanked" drops the first
// character, so that the "c" of "Ch B" does not count.
void channel_rule(std::int32_t& member, std::string v, const char* letters, bool blanked) {
    // `v` is a copy, so blanking its first character does not touch the line that the rows' other
    // checks read.
    if (blanked && !v.empty()) v[0] = ' ';
    // The stored number is the letter's distance from "a": with the letters "abcd", "Ch B" becomes
    // " h B" and gives 1. When no letter is found the member keeps the default its row set before
    // the search.
    for (const char* l = letters; *l; ++l) {
        const char w[2] = {*l, 0};
        if (has(v, w)) {
            member = *l - 'a';
            return;
        }
    }
}
template <int G>
void smooth_d_line(C& c, F l) {
    parse_data_smoothing(c.loaded, G, l.value);
}
template <int G>
void smooth_r_line(C& c, F l) {
    parse_ref_smoothing(c.loaded, G, l.value);
}
template <int G>
void block_range(C& c, F l) {
    display_range<G>(c, l);
}
template <int G>
void block_window(C& c, F l) {
    display_offset<G>(c, l);
}
template <int G>
void zero_range(C& c) {
    c.loaded.setup.display_range[0][G] = 0;
}
template <int G>
void zero_window(C& c) {
    c.loaded.setup.display_offset[0][G] = 0;
}
// Takes POINT without the clamp of points(). The block tables run only after the general table has
// passed, and with it refuse_sweep, so the count is one a sweep could be planned from.
int last_point(const LoadedType& loaded) {
    return loaded.setup.POINT[0] - 1;
}

// In this table the before handlers put in the default that stands when a line is missing, so a
// value from the type's earlier state does not survive it. The two smoothing rows have no default
// and leave the type's setting.
const Lookup kPhase[] = {
    {0, L("Phase test:"), 4, 0,
     [](C& c) {
         // Beside the switch, the phase entry of the shared level corrections is cleared, so that
         // no correction from earlier use is left in it.
         c.loaded.setup.P_ON[0][0] = 0;
         level_correction()[5] = 0;
     },
     [](C& c, F l) { on_rule(c.loaded.setup.P_ON[0][0], l); }},
    {0, L("Phase display:"), 5, 0, [](C& c) { c.loaded.setup.P_CH[0][0] = 0; },
     [](C& c, F l) { channel_rule(c.loaded.setup.P_CH[0][0], l.value, "abd", false); }},
    {0, L("Phase noise filter:"), 4, 0, [](C& c) { c.loaded.setup.P_FILTER[0][0] = 1; },
     [](C& c, F l) { on_rule(c.loaded.setup.P_FILTER[0][0], l); }},
    {0, L("Phase data invert:"), 4, 0, [](C& c) { c.loaded.setup.P_INV[0][0] = 0; },
     [](C& c, F l) { on_rule(c.loaded.setup.P_INV[0][0], l); }},
    {0, L("Phase delay:"), 5, 0,
     [](C& c) { c.loaded.setup.PH_P_DELAY[0][0] = 60 + g_settings.phase_delay_base; },
     [](C& c, F) {
         // To the nearest sample, so that every delay the line writes to a
         // hundredth of a ms comes back; kept by the field's text form here,
         // as the table's writer would bound it without a word.
         const long samples = held<std::int32_t>(std::round(number(c) * 96));
         // The delay counts 96 samples to the millisecond: 1.25 ms gives 120. The field's form
         // judges the count before the station's base is added, and the default of 60 samples is
         // 0.625 ms.
         const long kept = find_field(ph_setup_fields(), "P_DELAY")->text_keeps(samples);
         if (kept != samples) note(c, shown(kept / 96.0));
         c.loaded.setup.PH_P_DELAY[0][0] =
             static_cast<std::int32_t>(kept + g_settings.phase_delay_base);
     }},
    {0, L("Phase start:"), 7, 0, [](C& c) { c.loaded.setup.P_STARTPT[0][0] = 0; },
     [](C& c, F l) { c.loaded.setup.P_STARTPT[0][0] = point_at_or_below(c, 0); }},
    {0, L("Phase end:"), 7, 0, [](C& c) { c.loaded.setup.P_ENDPT[0][0] = last_point(c.loaded); },
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         // The end must not lie before the start. The start also serves as the answer when no
         // point qualifies: with a start at point 40, an end that falls on point 25 is stored as
         // 40.
         t.P_ENDPT[0][0] =
             std::max(point_at_or_below(c, t.P_STARTPT[0][0]), static_cast<int>(t.P_STARTPT[0][0]));
     }},
    {0, L("Phase offset:"), 5, 0, [](C& c) { c.loaded.setup.P_OFFSET[0][0] = 0; },
     [](C& c, F) { c.loaded.setup.P_OFFSET[0][0] = held<std::int32_t>(whole(c)); }},
    {0, L("Phase x2 scale:"), 4, 0, [](C& c) { c.loaded.setup.P_SCALE[0][0] &= ~1; },
     [](C& c, F l) {
         // P_SCALE holds both scales as bits, 1 for x2 and 2 for x4. The before handler clears
         // just its own bit, so the two lines do not disturb each other.
         if (has(l.value, "on")) c.loaded.setup.P_SCALE[0][0] |= 1;
     }},
    {0, L("Phase x2 begin:"), 7, 0, [](C& c) { c.loaded.setup.P_ST2XPT[0][0] = 0; },
     [](C& c, F l) { c.loaded.setup.P_ST2XPT[0][0] = point_at_or_below(c, 0); }},
    {0, L("Phase x4 scale:"), 4, 0, [](C& c) { c.loaded.setup.P_SCALE[0][0] &= ~2; },
     [](C& c, F l) {
         if (has(l.value, "on")) c.loaded.setup.P_SCALE[0][0] |= 2;
     }},
    {0, L("Phase x4 begin:"), 7, 0, [](C& c) { c.loaded.setup.P_ST4XPT[0][0] = 0; },
     [](C& c, F l) { c.loaded.setup.P_ST4XPT[0][0] = point_at_or_below(c, 0); }},
    {0, L("Phase data smooth:"), 6, 0, nullptr, smooth_d_line<GROUP_PHASE>},
    {0, L("Phase ref. smooth:"), 6, 0, nullptr, smooth_r_line<GROUP_PHASE>},
    {0, L("Phase display range:"), 2, 0, zero_range<GROUP_PHASE>, block_range<GROUP_PHASE>},
    {0, L("Phase display window:"), 2, 0, zero_window<GROUP_PHASE>, block_window<GROUP_PHASE>},
};

// The label "Thd display:" belongs to two rows, first the channel and further down the form of the
// display. run_lookups counts repeated labels, so these rows must keep their order.
const Lookup kThd[] = {
    {0, L("Thd test:"), 4, 0,
     [](C& c) {
         c.loaded.setup.T_ON[0][0] = 0;
         level_correction()[6] = 0;
     },
     [](C& c, F l) { on_rule(c.loaded.setup.T_ON[0][0], l); }},
    {0, L("Thd display:"), 7, 0, [](C& c) { c.loaded.setup.T_CH[0][0] = 0; },
     [](C& c, F l) {
         // The channels are stored as 1 for B and 3 for D, the same numbers channel_rule gives;
         // the default 0 set before stands for any other text.
         if (has(l.value, "b"))
             c.loaded.setup.T_CH[0][0] = 1;
         else if (has(l.value, "d"))
             c.loaded.setup.T_CH[0][0] = 3;
     }},
    {0, L("Thd input:"), 5, 0, [](C& c) { c.loaded.setup.T_IN[0][0] = 0; },
     [](C& c, F l) { channel_rule(c.loaded.setup.T_IN[0][0], l.value, "abd", false); }},
    {0, L("Thd harmonic:"), 8, 0, [](C& c) { c.loaded.setup.T_HAR[0][0] = 1; },
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         // Decided by the character positions, not by words: a leading "3" gives 2, "2+3" gives 3
         // because its third character is a 3, and ">" gives 4. A plain "2" keeps the default 1.
         const std::string& v = l.value;
         if (!v.empty() && v[0] == '3') t.T_HAR[0][0] = 2;
         if (v.size() > 2 && v[0] == '2' && v[2] == '3') t.T_HAR[0][0] = 3;
         if (!v.empty() && v[0] == '>') t.T_HAR[0][0] = 4;
     }},
    // The detector is kept as T_DET too, which the export and PH_SETUP read.
    {0, L("Thd detector:"), 8, 0,
     [](C& c) {
         TypeSetup& t = c.loaded.setup;
         // The gain is taken over from the THD input's channel, so the "Thd input:" row has to be
         // read first. The clamp keeps the index on the four channels even if T_IN holds something
         // else.
         t.T_DET[0][0] = 0;
         t.spl_scale[0][GROUP_THD] = 0;
         t.spl_gain[0][GROUP_THD] = t.spl_gain[0][std::clamp<int>(t.T_IN[0][0], 0, 3)];
     },
     [](C& c, F l) {
         const bool spl = has(l.value, "spl");
         c.loaded.setup.spl_scale[0][GROUP_THD] = spl ? 1 : 0;
         c.loaded.setup.T_DET[0][0] = spl ? 1 : 0;
     }},
    {0, L("Thd gain:"), 4, 0, [](C& c) { c.loaded.setup.T_GAIN[0][0] = 0; },
     [](C& c, F l) { c.loaded.setup.T_GAIN[0][0] = number(c) == 20 ? 1 : 0; }},
    {0, L("Thd limit:"), 5, 0, [](C& c) { c.loaded.setup.T_LIMIT[0][0] = 0; },
     [](C& c, F l) { c.loaded.setup.T_LIMIT[0][0] = number(c) == 22 ? 1 : 0; }},
    // "Relative " as the filters' display lines read it: the export writes
    // it for the relative display, which the THD curve rows are read on.
    {0, L("Thd display:"), 9, 0, [](C& c) { c.loaded.setup.T_DISP[0][0] = 0; },
     [](C& c, F l) {
         c.loaded.setup.T_DISP[0][0] = has(l.value, "relative%") ? 2 : has(l.value, "rela") ? 1 : 0;
     }},
    {0, L("Thd data smooth:"), 6, 0, nullptr, smooth_d_line<GROUP_THD>},
    {0, L("Thd ref. smooth:"), 6, 0, nullptr, smooth_r_line<GROUP_THD>},
    {0, L("Thd display range:"), 2, 0, zero_range<GROUP_THD>, block_range<GROUP_THD>},
    {0, L("Thd display window:"), 2, 0, zero_window<GROUP_THD>, block_window<GROUP_THD>},
};

// Here a missing gain or smoothing line leaves what the type holds; the other rows first set their
// default.
const Lookup kNoise[] = {
    {0, L("Noise check:"), 4, 0, [](C& c) { c.loaded.setup.N_ON[0][0] = 0; },
     [](C& c, F l) { on_rule(c.loaded.setup.N_ON[0][0], l); }},
    {0, L("Noise display:"), 7, 0, [](C& c) { c.loaded.setup.N_CH[0][0] = 1; },
     [](C& c, F l) { channel_rule(c.loaded.setup.N_CH[0][0], l.value, "abd", false); }},
    {0, L("Noise input:"), 5, 0, [](C& c) { c.loaded.setup.N_IN[0][0] = 12; },
     [](C& c, F) { c.loaded.setup.N_IN[0][0] = held<std::int32_t>(whole(c)); }},
    // Read with the check off too: the file holds the gain either way.
    {0, L("Noise gain:"), 7, 7, nullptr,
     [](C& c, F l) { c.loaded.setup.N_GAIN[0][0] = channel_range_of_text(number(c), false); }},
    {0, L("Noise data smooth:"), 6, 0, nullptr, smooth_d_line<GROUP_NOISE>},
    {0, L("Noise ref. smooth:"), 6, 0, nullptr, smooth_r_line<GROUP_NOISE>},
};

// Channel C is among the letters of "Bl display:", so the first character of "Ch B" has to be
// blanked, or its "C" could pass for the channel.
const Lookup kBl[] = {
    {0, L("Bl test:"), 4, 0, [](C& c) { c.loaded.setup.B_ON[0][0] = 0; },
     [](C& c, F l) { on_rule(c.loaded.setup.B_ON[0][0], l); }},
    {0, L("Bl display:"), 5, 0, [](C& c) { c.loaded.setup.B_CH[0][0] = 0; },
     [](C& c, F l) { channel_rule(c.loaded.setup.B_CH[0][0], l.value, "abcd", true); }},
    {0, L("Bl start:"), 7, 0, [](C& c) { c.loaded.setup.B_STARTPT[0][0] = 0; },
     [](C& c, F l) { c.loaded.setup.B_STARTPT[0][0] = point_at_or_below(c, 0); }},
    {0, L("Bl end:"), 7, 0, [](C& c) { c.loaded.setup.B_ENDPT[0][0] = last_point(c.loaded); },
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         // As with the phase range, an end before the start is raised to the start.
         t.B_ENDPT[0][0] =
             std::max(point_at_or_below(c, t.B_STARTPT[0][0]), static_cast<int>(t.B_STARTPT[0][0]));
     }},
    // A word written as a number; any other text is the gain of 1.0.
    {0, L("Bl gain:"), 8, 0, [](C& c) { c.loaded.setup.B_GAIN[0][0] = 0; },
     [](C& c, F l) {
         // Read directly and not through number(), because a text that is no number is allowed
         // here and must not refuse the type.
         const sys::NumberText n =
             sys::read_number(raw_value(c, std::string::npos), sys::NumberForm::decimal);
         const double v = n.is_number() ? n.value : 0;
         // The gains are stored as steps around 1.0: 0.2 gives -2, 0.5 gives -1, 2 gives 1 and 20
         // gives 4. Any number not listed counts as 1.0 and stores 0.
         c.loaded.setup.B_GAIN[0][0] = v == 0.2   ? -2
                                       : v == 0.5 ? -1
                                       : v == 2   ? 1
                                       : v == 5   ? 2
                                       : v == 10  ? 3
                                       : v == 20  ? 4
                                                  : 0;
     }},
    {0, L("Bl data smooth:"), 6, 0, nullptr, smooth_d_line<GROUP_BL>},
    {0, L("Bl ref. smooth:"), 6, 0, nullptr, smooth_r_line<GROUP_BL>},
    {0, L("Bl display range:"), 2, 0, zero_range<GROUP_BL>, block_range<GROUP_BL>},
    {0, L("Bl display window:"), 2, 0, zero_window<GROUP_BL>, block_window<GROUP_BL>},
};

const Lookup kHi2[] = {
    {0, L("Hi2 test:"), 4, 0, [](C& c) { c.loaded.setup.H_ON[0][0] = 0; },
     [](C& c, F l) { on_rule(c.loaded.setup.H_ON[0][0], l); }},
    {0, L("Hi2 display:"), 5, 0, [](C& c) { c.loaded.setup.H_CH[0][0] = 0; },
     [](C& c, F l) { channel_rule(c.loaded.setup.H_CH[0][0], l.value, "abd", true); }},
    {0, L("Hi2 input:"), 5, 0, [](C& c) { c.loaded.setup.H_IN[0][0] = 0; },
     [](C& c, F l) { channel_rule(c.loaded.setup.H_IN[0][0], l.value, "abd", true); }},
    {0, L("Hi2 data smooth:"), 6, 0, nullptr, smooth_d_line<GROUP_HI2>},
    {0, L("Hi2 ref. smooth:"), 6, 0, nullptr, smooth_r_line<GROUP_HI2>},
    {0, L("Hi2 limit range:"), 5, 0, [](C& c) { c.loaded.setup.H_LIMIT[0][0] = 0; },
     [](C& c, F) { c.loaded.setup.H_LIMIT[0][0] = held<std::int32_t>(whole(c)); }},
};

// R2 points are found on the sweep as written, either direction.
int r2_point(C& c, double low) {
    const double x = number(c);
    // The lowest and highest frequencies are sought over all points, since a falling sweep has its
    // highest at point 0.
    double lo = frequency(0), hi = frequency(0);
    for (int i = 0; i < points(c.loaded); ++i)
        lo = std::min(lo, frequency(i)), hi = std::max(hi, frequency(i));
    // `low` is the start's frequency when the end is read, so an end below the start is turned off
    // as well: in a sweep from 20 Hz with the start at 500, an end of 300 is noted as OFF and
    // gives -1.
    if (x > hi + 0.051 || x < std::max(lo, low) - 0.051) {
        note(c, "OFF");
        return -1;
    }
    return nearest_point(c.loaded, x);
}

// The R2 tolerances in 0.1 Hz; 0 (none) where the rule takes none.
std::int32_t r2_tolerance(C& c, double v, bool none) {
    if (none) {
        // A 0 or an "Off" is what the line said already, so only another value is worth a note.
        if (v != 0) note(c, "0");
        return 0;
    }
    return long_value(c, whole_part(v * 10));
}

// The order start, end, high, low is needed: the end is checked against the start, and the low
// tolerance against the high one.
const Lookup kR2[] = {
    {0, L("R2 test start:"), 9, 0, nullptr,
     [](C& c, F l) {
         c.loaded.setup.R_START[0][0] =
             has(l.value, "off") ? -1 : static_cast<std::int16_t>(r2_point(c, 0));
     }},
    {0, L("R2 test end:"), 9, 0, nullptr,
     [](C& c, F l) {
         const int s = c.loaded.setup.R_START[0][0];
         // The start may be off (-1), which must not be used as an index; the end is then bounded
         // by the sweep alone.
         const double low = s >= 0 && s < points(c.loaded) ? frequency(s) : 0;
         c.loaded.setup.R_END[0][0] =
             has(l.value, "off") ? -1 : static_cast<std::int16_t>(r2_point(c, low));
     }},
    {0, L("R2 tol high:"), 9, 0, nullptr,
     [](C& c, F l) {
         // "Off" is passed on as 0, so it is stored as none without a note. A positive value below
         // the first point's frequency is dropped too, but with one.
         const bool off = has(l.value, "off");
         const double v = off ? 0 : number(c);
         c.loaded.setup.R_HIGH[0][0] =
             r2_tolerance(c, v, off || v <= 0 || v < frequency(0) - 0.051);
     }},
    {0, L("R2 tol low:"), 9, 0, nullptr,
     [](C& c, F l) {
         const bool off = has(l.value, "off");
         const double v = off ? 0 : number(c);
         // A low tolerance is taken only beside a high one, which the row above has stored by now;
         // a value above the last point's frequency is dropped as well.
         c.loaded.setup.R_LOW[0][0] =
             r2_tolerance(c, v,
                          off || v <= 0 || v > frequency(points(c.loaded) - 1) + 0.051 ||
                              c.loaded.setup.R_HIGH[0][0] == 0);
     }},
    {0, L("R2 mode:"), 9, 0, nullptr,
     [](C& c, F l) { c.loaded.setup.R_MODE[0][0] = has(l.value, "max") ? 0 : 1; }},
};

const Lookup kR23[] = {
    {0, L("R23 test:"), 4, 0, [](C& c) { c.loaded.setup.R23_ON[0][0] = 0; },
     [](C& c, F l) { on_rule(c.loaded.setup.R23_ON[0][0], l); }},
    {0, L("R23 display:"), 5, 0, [](C& c) { c.loaded.setup.R23_CH[0][0] = 0; },
     [](C& c, F l) { channel_rule(c.loaded.setup.R23_CH[0][0], l.value, "abcd", true); }},
    // Written as a channel name ("Ch A".."Ch D"); a bare number is taken too.
    {0, L("R23 input:"), 5, 0, [](C& c) { c.loaded.setup.R23_IN[0][0] = 0; },
     [](C& c, F l) {
         // Past the "C" of "Ch": a channel's letter, or else a number.
         const std::string v = l.value.size() > 1 ? l.value.substr(1) : std::string();
         // "Ch C" is tested as "h C", where the letter is found and the channel rule applies. A
         // bare "2" leaves an empty text here, so the whole value is read as a number instead.
         if (!has(v, "a") && !has(v, "b") && !has(v, "c") && !has(v, "d")) {
             c.loaded.setup.R23_IN[0][0] = held<std::int32_t>(whole(c));
             return;
         }
         channel_rule(c.loaded.setup.R23_IN[0][0], l.value, "abcd", true);
     }},
    {0, L("R23 start:"), 7, 0, [](C& c) { c.loaded.setup.R23_START[0][0] = 0; },
     [](C& c, F l) { c.loaded.setup.R23_START[0][0] = point_at_or_below(c, 0); }},
    {0, L("R23 end:"), 7, 0, [](C& c) { c.loaded.setup.R23_END[0][0] = last_point(c.loaded); },
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         // The end is raised to the start when it would fall before it.
         t.R23_END[0][0] =
             std::max(point_at_or_below(c, t.R23_START[0][0]), static_cast<int>(t.R23_START[0][0]));
     }},
    {0, L("R23 data smooth:"), 6, 0, nullptr, smooth_d_line<GROUP_R23>},
    {0, L("R23 ref. smooth:"), 6, 0, nullptr, smooth_r_line<GROUP_R23>},
    {0, L("R23 display range:"), 2, 0, zero_range<GROUP_R23>, block_range<GROUP_R23>},
    {0, L("R23 display window:"), 2, 0, zero_window<GROUP_R23>, block_window<GROUP_R23>},
};

// Written with a sign (the sensitivities negative), held without.
double magnitude(C& c) {
    return std::fabs(number(c));
}

const Lookup kQr[] = {
    {0, L("QR tol high:"), 9, 0, nullptr,
     [](C& c, F) { c.loaded.setup.QR_HIGH[0][0] = magnitude(c); }},
    {0, L("QR tol low:"), 9, 0, nullptr,
     [](C& c, F) { c.loaded.setup.QR_LOW[0][0] = magnitude(c); }},
};

template <int I>
void sensitivity(C& c, F) {
    // Kept in the shared transfer state, not in the type. The zero handler runs before the search,
    // so a missing line does not leave the sensitivity of a type imported earlier. The index
    // follows the labels in order: 11, 12, 13, 21, 22, 23.
    g_transfer.spl_sensitivity_import[I] = magnitude(c);
}
template <int I>
void sensitivity_zero(C&) {
    g_transfer.spl_sensitivity_import[I] = 0;
}
const Lookup kSpl[] = {
    {0, L("SPL Sensitivity 11:"), 8, 0, sensitivity_zero<0>, sensitivity<0>},
    {0, L("SPL Sensitivity 12:"), 8, 0, sensitivity_zero<1>, sensitivity<1>},
    {0, L("SPL Sensitivity 13:"), 8, 0, sensitivity_zero<2>, sensitivity<2>},
    {0, L("SPL Sensitivity 21:"), 8, 0, sensitivity_zero<3>, sensitivity<3>},
    {0, L("SPL Sensitivity 22:"), 8, 0, sensitivity_zero<4>, sensitivity<4>},
    {0, L("SPL Sensitivity 23:"), 8, 0, sensitivity_zero<5>, sensitivity<5>},
};

// ---- the average range, reference and tolerances ------------------------------

void average_range(C& c) {
    const double s = c.average_start, e = c.average_end;
    std::int16_t& first = c.loaded.setup.FAVE_START[0][0];
    std::int16_t& last = c.loaded.setup.FAVE_END[0][0];
    // Judged by the frequencies at both ends, because the written range has to be put in rising
    // order before it is compared.
    const bool reversed = points(c.loaded) > 1 && frequency(0) > frequency(points(c.loaded) - 1);
    // A reversed sweep writes its start above its end.
    const double lo = reversed ? e : s, hi = reversed ? s : e;
    // Two missing lines leave 0 and 0, which is an empty range like any other and stores -1 for
    // both ends.
    if (lo < 0 || lo >= hi) {
        first = last = -1;
        return;
    }
    // Compared in whole tenths of a hertz, so that a point whose frequency has more decimals than
    // the file writes still equals its written value.
    const long low = whole_part(10 * lo), high = whole_part(10 * hi);
    // In a falling sweep the high frequency has the lower index, so the low end of the range
    // belongs to FAVE_END.
    std::int16_t* at_low = reversed ? &last : &first;
    std::int16_t* at_high = reversed ? &first : &last;
    // The points are taken in rising frequency. With points at 100, 200, 400 and 800 Hz and a
    // range of 200 to 500, the first two move the low end to point 1, 400 sets the high end to
    // point 2, and 800 ends the loop.
    for (int n = 0; n < points(c.loaded); ++n) {
        const int i = reversed ? points(c.loaded) - 1 - n : n;
        const long f = whole_part(10 * frequency(i));
        if (low >= f) {
            *at_low = static_cast<std::int16_t>(i);
        } else if (high < f) {
            // The frequencies only rise from here, so no later point can lie in the range.
            break;
        } else {
            *at_high = static_cast<std::int16_t>(i);
        }
    }
}

template <int I>
void tolerance(C& c, F) {
    // A tolerance is stored as steps around 2047, 4096 of them to 80 units: 0 gives 2047, 3 gives
    // 2200.6 rounded to 2201, and -3 gives 1893.
    c.loaded.setup.tol[0][0][I] = short_value(c, std::round(number(c) * 4096 / 80 + 2047));
}

// The label counts from 1 and is padded to two characters, while the index counts from 0; both are
// given to the macro so that they can be matched to the text and the array separately.
#define TOL(i, number) \
    { 161, L("Average Tol. " number ":"), 8, 0, nullptr, tolerance<i> }

// Run after the curve rows. The start is only stored; the end row's after step turns both into
// points, and the reference row below depends on that range.
const Lookup kAverages[] = {
    {158, L("Average Start  :"), 8, 0, [](C& c) { c.average_start = 0; },
     [](C& c, F) { c.average_start = number(c); }},
    {159, L("Average End    :"), 8, 0, [](C& c) { c.average_end = 0; },
     [](C& c, F) { c.average_end = number(c); }, nullptr, nullptr, average_range},
    {160, L("Average Ref.   :"), 8, 0, nullptr,
     [](C& c, F l) {
         TypeSetup& t = c.loaded.setup;
         const double v = number(c);
         // Without an average range the export writes 0 here, not a reference.
         const bool range = t.FAVE_START[0][0] >= 0 && t.FAVE_END[0][0] > t.FAVE_START[0][0];
         // The counter is shared with the curve rows, so it is cleared first; what it holds
         // afterwards comes from this one value.
         g_transfer.points_beyond_scale = 0;
         // -1 stands for no reference, stored for -999 and below and whenever the range is empty.
         t.FAVE_REF[0][0] = v <= -999 || !range
                                ? -1
                                : static_cast<std::int16_t>(value_to_point(c.loaded, 0, v, 0, 1));
         if (g_transfer.points_beyond_scale > 0) note(c, "the edge of the scale");
     }},
    TOL(0, " 1"),
    TOL(1, " 2"),
    TOL(2, " 3"),
    TOL(3, " 4"),
    TOL(4, " 5"),
    TOL(5, " 6"),
    TOL(6, " 7"),
    TOL(7, " 8"),
    TOL(8, " 9"),
    TOL(9, "10"),
    TOL(10, "11"),
    TOL(11, "12"),
    TOL(12, "13"),
    TOL(13, "14"),
    TOL(14, "15"),
    TOL(15, "16"),
    TOL(16, "17"),
    TOL(17, "18"),
    TOL(18, "19"),
    TOL(19, "20"),
    TOL(20, "21"),
    TOL(21, "22"),
    TOL(22, "23"),
    TOL(23, "24"),
    TOL(24, "25"),
    TOL(25, "26"),
    TOL(26, "27"),
    TOL(27, "28"),
    TOL(28, "29"),
    TOL(29, "30"),
};

#undef TOL

}  // namespace

int file_line(const ImportContext& c, std::int64_t at) {
    const std::size_t n =
        std::min(static_cast<std::size_t>(std::max<std::int64_t>(at, 0)), c.block.size());
    return c.first_line + sys::count_line_ends(c.block.substr(0, n));
}

// Gives the label in quotes and the value without its outer blanks, as in "R Sense:" 10. A value
// of blanks alone is left out, and the further fields of the line, such as the unit, are not
// shown.
std::string line_as_written(const ImportContext& c, std::int64_t at) {
    const auto f = fields_at(c, at);
    std::string r = "\"" + f[0] + "\"";
    if (f.size() > 1) {
        const std::size_t b = f[1].find_first_not_of(' '), e = f[1].find_last_not_of(' ');
        if (b != std::string::npos) r += " " + f[1].substr(b, e - b + 1);
    }
    return r;
}

// A label may list several spellings parted by "|"; the first names the line. "Compensation
// Curve|Compensation A" is reported as "Compensation Curve".
std::string missing_label(const LineWords& words) {
    return std::string(words.label.substr(0, words.label.find('|')));
}

// Every frequency gets a point, even one far outside the sweep, so callers test the range first.
// On a tie the lower index stays, because only a strictly smaller distance replaces it.
int nearest_point(const LoadedType& loaded, double hz) {
    int best = 0;
    for (int i = 1; i < points(loaded); ++i)
        if (std::fabs(frequency(i) - hz) < std::fabs(frequency(best) - hz)) best = i;
    return best;
}

std::span<const Lookup> general_lookups() {
    return kGeneral;
}

std::span<const Lookup> average_lookups() {
    return kAverages;
}

// An unknown name gives an empty span, which run_lookups takes as done. A name misspelt in the
// list of import_type_block would thus skip its block without a refusal.
std::span<const Lookup> block_parser(std::string_view name) {
    if (name == "phase") return kPhase;
    if (name == "thd") return kThd;
    if (name == "noise") return kNoise;
    if (name == "bl") return kBl;
    if (name == "hi2") return kHi2;
    if (name == "r2") return kR2;
    if (name == "r23") return kR23;
    if (name == "qr") return kQr;
    if (name == "spl") return kSpl;
    return {};
}

bool run_lookups(ImportContext& c, std::span<const Lookup> rows) {
    for (const Lookup& row : rows) {
        // A row that does not apply is passed over entirely: its default is not set, its line is
        // not sought, and it is not listed as missing.
        if (row.runs && !row.runs(c)) continue;
        // Runs before the search, so it can set the value for a missing line or save what the
        // found handler will overwrite.
        if (row.before) row.before(c);
        if (find_setup_line(c.block, c.place, c.line, row.value_chars, row.unit_chars, row.words)) {
            // From here on, note, refuse and raw_value speak of this line.
            c.line_start = c.place.found;
            if (row.found) row.found(c, c.line);
            const std::string label = missing_label(row.words);
            // The count of lines found under this label tells the first "Sweep format:" from the
            // second, which carry different words.
            const WordLine* word = word_line(label, ++c.found_labels[label]);
            // An unknown word is only collected here. Which word stands in its place can be told
            // once the fields are judged, so import_type_block writes the note at the end.
            if (word && !is_line_word(*word, raw_value(c, std::string::npos)))
                c.odd_words.emplace_back(c.line_start, word);
        } else {
            if (!row.optional) c.missing.push_back(missing_label(row.words));
            if (row.missing) row.missing(c);
        }
        // Runs for a found line, a missing one, and even after the row's own handler refused, so
        // an after step must bear all three.
        if (row.after) row.after(c);
        if (!c.refusal.empty()) return false;
    }
    return true;
}

bool import_type_block(ImportContext& c) {
    if (!run_lookups(c, kGeneral)) return false;
    // These follow the general table because they turn frequencies into points and take the last
    // point as a default, both of which need its planned sweep.
    for (const char* name : {"phase", "thd", "noise", "bl", "hi2", "r2", "r23", "qr", "spl"})
        if (!run_lookups(c, block_parser(name))) return false;
    // The rows are stored by the scales, gains and displays read above, so the curves cannot come
    // earlier. The call has no result; a refusal shows only in the context.
    read_curve_blocks(c);
    if (!c.refusal.empty() || !run_lookups(c, kAverages)) return false;
    // Every value by its field's domain, then what keeps the type from being
    // measured at all, named at its line.
    if (!judge_held(c)) return false;
    const std::optional<ValueFault> fault = type_value_fault(c.loaded);
    if (!fault) {
        // judge_held has already taken out the words it named itself, so a line is not noted
        // twice.
        for (const auto& [at, word] : c.odd_words) {
            c.line_start = at;
            note(c, held_word(c.loaded, *word));
        }
        return true;
    }
    // The fault is named at the line of its label when the block has one.
    if (const std::int64_t at = line_of(c, fault->label); at >= 0) {
        c.line_start = at;
        refuse(c, fault->why);
        return false;
    }
    // With no line to quote, the message gives the field's label and value itself, and the place
    // is set to -1 so that the line last in hand is not blamed.
    refuse(c, "its \"" + fault->label + "\" " + fault->value + ", not in the file: " + fault->why);
    c.refusal_at = -1;
    return false;
}

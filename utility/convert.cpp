/*
 * Turns the records of a statistical data file into delimited text, with either a line per curve
 * or a row per test point. Both ways walk the file with walk_record and read_curve and format raw
 * values through PointTexts. The line format writes while it walks. The row format first has
 * sort_convert_records copy the matching records into a work file of equal-sized blocks, which
 * convert_to_rows then turns from records into rows. walk_record leaves the serial and result
 * texts in g_utility, so the text helpers speak of the record walked last.
 */
#include "utility/convert.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/chosen_work.h"
#include "curves/frequencies.h"
#include "curves/units.h"
#include "graph/curve_codes.h"
#include "platform/sys/files.h"
#include "run/stat_data_file.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"
#include "utility/links.h"
#include "utility/stat_reader.h"
#include "utility/stat_selection.h"
#include "utility/utility_state.h"

namespace {

UtilityState& u = g_utility;

constexpr const char* kRangeDb[18] = {"-40 dB", "-34 dB", "-30 dB", "-26 dB", "-20 dB", "-14 dB",
                                      "-10 dB", " -6 dB", "  0 dB", "  6 dB", " 10 dB", " 14 dB",
                                      " 20 dB", " 26 dB", " 30 dB", " 34 dB", " 40 dB", " 50 dB"};
constexpr const char* kRangeLinear[18] = {
    " 100 V", "  50 V", "31.6 V", "  20 V", "  10 V", "   5 V",  "3.16 V", "   2 V", " 1  V ",
    "500 mV", "316 mV", "200 mV", "100 mV", " 50 mV", "31.6 mV", " 20 mV", " 10 mV", "3.16 mV"};

std::string q(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 2);
    s += '"';
    s += text;
    s += '"';
    return s;
}

// snprintf cuts a text longer than 63 characters instead of running past the buffer.
std::string fmt(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// The range lists have 18 entries and the gain word comes from a file, so it passes here before it
// is an index: 20 becomes 17, -1 becomes 0.
int clamp_gain(int g) {
    return std::clamp(g, 0, 17);
}

// Curve ids whose header ends in four more words, w[6..9], where the others hold the level.
// put_header and get_header both choose by this test, so a change must suit blocks written and
// read back.
bool is_extended(int id) {
    return id == 6 || id == 7 || id == 9 || id == 11;
}

// Appends text and hands it to the file in large pieces.
class TextSink {
  public:
    explicit TextSink(StatOutput& out) : out_(out) { buf_.reserve(1 << 20); }
    // The last piece reaches the file only here, so a sink has to go out of scope before its file
    // is closed.
    ~TextSink() { flush(); }
    TextSink& operator<<(std::string_view s) {
        buf_ += s;
        if (buf_.size() >= (1 << 20)) flush();
        return *this;
    }
    // Does not look at the size: the buffer may pass the limit by a few characters until the next
    // text flushes it.
    TextSink& operator<<(char c) {
        buf_ += c;
        return *this;
    }
    void flush() {
        out_.write(buf_.data(), static_cast<std::int64_t>(buf_.size()));
        buf_.clear();
    }

  private:
    StatOutput& out_;
    std::string buf_;
};
constexpr std::string_view kCrLf = "\r\n";

// Converted texts of the values 0..4095 of one curve header, made on first use.
class PointTexts {
  public:
    const std::string& get(const LoadedType& loaded, const ConvertCurveHeader& h, int point,
                           int value) {
        // Also keeps the value a valid index into texts_. The returned reference to spare_ holds
        // until the next call that comes this way.
        if (value < 0 || value > CURVE_MAX) {
            spare_ = convert_point_text(loaded, h, point, value);
            return spare_;
        }
        int segment = 0;
        // Phase texts also depend on where the point lies. With P_ST2XPT 100 and P_ST4XPT 200,
        // point 50 is in segment 0, point 150 in 1 and point 250 in 3.
        if (h.w[0] == 6) {
            segment = (point >= loaded.setup.P_ST2XPT[0][0] ? 1 : 0) +
                      (point >= loaded.setup.P_ST4XPT[0][0] ? 2 : 0);
        }
        // A new header or segment empties the cache, as the same raw value may then have another
        // text. The test for empty texts_ covers the first call, when key_ could happen to equal
        // the header.
        if (std::memcmp(h.w, key_.w, sizeof h.w) != 0 || h.level != key_.level ||
            h.rel_kind != key_.rel_kind || h.pad_kind != key_.pad_kind || segment != segment_ ||
            texts_.empty()) {
            key_ = h;
            segment_ = segment;
            texts_.assign(CURVE_MAX + 1, std::string());
            filled_.assign(CURVE_MAX + 1, 0);
        }
        if (!filled_[value]) {
            texts_[value] = convert_point_text(loaded, h, point, value);
            filled_[value] = 1;
        }
        return texts_[value];
    }

  private:
    ConvertCurveHeader key_;
    int segment_ = -1;
    std::vector<std::string> texts_;
    std::vector<char> filled_;
    std::string spare_;
};

// A record as the conversions walk the file.
struct WalkRecord {
    StatFrame frame;
    std::uint16_t header[4] = {};
    std::int64_t curves_at = 0;
    bool usable = false;  // frame, point count and start frequency can be read
};

// Reads the next whole record at or after `at` with the block readers in
// mode -1, damaged stretches on the way counted and passed. False at the end.
bool walk_record(StatInput& in, std::int64_t at, WalkRecord& r) {
    r = WalkRecord{};
    if (!next_whole_stat_record(in, in.size(), at, r.frame)) return false;
    const StatFrame& f = r.frame;
    // An untagged record fills none of these, so without the clearing it would show the texts of
    // the record before it. Cleared verdicts read as N/A.
    std::memset(u.stat_serial_text, 0, sizeof u.stat_serial_text);
    std::memset(u.stat_result_text, 0, sizeof u.stat_result_text);
    std::memset(u.stat_sens_flags, 0, sizeof u.stat_sens_flags);
    if (f.tagged) {
        in.seek(f.start + kTaggedHeadLength);
        if (!in.u16(u.stat_block_count) || !in.u16(u.stat_section_length)) return false;
        StatHandOver h;
        int selected = 1;
        read_stat_number_block(in, h);
        read_stat_result_block(in, h, selected, -1);
        read_stat_header_block(in, h, selected, -1);
        // The curves are found by the section length, not by where the block readers stopped, so
        // it does not matter how much of the section they read.
        in.seek(f.start + kTaggedHeadLength + u.stat_section_length);
        unsigned char b[8];
        // True with `usable` still false: the frame is known, so the caller can step over this
        // record and go on. False would end the whole walk.
        if (!in.read_exact(b, 8)) return true;
        for (int i = 0; i < 4; ++i) r.header[i] = le16(b + 2 * i);
        r.curves_at = f.start + kTaggedHeadLength + u.stat_section_length + 8;
    } else {
        std::memcpy(r.header, f.header, sizeof r.header);
        r.curves_at = f.start + kUntaggedHeadLength;
    }
    // read_curve and its callers hold MAX_POINTS values in fixed arrays; the point count must be
    // proved here, before any curve is read.
    r.usable = r.header[2] <= MAX_POINTS && r.header[0] <= kHighestStartFreq;
    return true;
}

// One curve block: its header in the kind-32 layout and the values the
// smoothing choice asks for. False when the block leaves the record.
bool read_curve(StatInput& in, const WalkRecord& r, std::int64_t& at, ConvertCurveHeader& h,
                std::uint16_t* values) {
    const StatFrame& f = r.frame;
    const int hs = stat_block_header_size(f.kind, f.tagged);
    const int points = r.header[2];
    unsigned char head[20] = {};
    in.seek(at);
    if (!in.read_exact(head, hs)) return false;
    h = ConvertCurveHeader{};
    auto word = [&](int i) { return static_cast<std::int16_t>(le16(head + 2 * i)); };
    const bool k32 = f.kind == kStatDataVersion;
    const bool k3x = f.kind == 30 || f.kind == 31;
    // Kind 32 has six words before the level or the extra words, kinds 30 and 31 have five, and
    // for other kinds the whole header is words.
    const int words = k32 ? 6 : k3x ? 5 : hs / 2;
    for (int i = 0; i < words; ++i) h.w[i] = word(i);
    const bool extended = (k32 || f.kind == 31) && is_extended(h.w[0]);
    if (extended) {
        // In kind 31 the extra words stand at 5..8 of the file and move to w[6..9], so the text
        // functions find them in one place for both kinds.
        for (int i = 0; i < 4; ++i) h.w[6 + i] = word(words + i);
    } else if (k32 || k3x) {
        std::memcpy(&h.level, head + 2 * words, sizeof h.level);
    }
    h.rel_kind = k32 || k3x;
    h.pad_kind = k32;
    // A tagged block with w[3] of 1 or more holds two sets of values, one after the other. With
    // 500 points that is 2000 bytes instead of 1000, and no_smoothing 1 skips the first set to
    // read the second.
    const bool two = f.tagged && h.w[3] >= 1;
    const std::int64_t end = at + hs + 2LL * points * (two ? 2 : 1);
    // Tested before the values are read, so that a wrong header cannot take bytes of the next
    // record for curve values.
    if (end > f.start + f.size) return false;
    if (two && u.no_smoothing == 1) in.skip(2LL * points);
    unsigned char raw[2 * MAX_POINTS];
    if (!in.read_exact(raw, 2LL * points)) return false;
    for (int i = 0; i < points; ++i) values[i] = le16(raw + 2 * i);
    // Moves on only after a full read and past both sets, so the next call starts at the next
    // block whichever set was taken.
    at = end;
    return true;
}

// Overwrites the name, frequency range and point count that system 0 of `loaded` held. Both walks
// call it before they test the type, so a record that is then left out changes these values too.
void set_system0_from(LoadedType& loaded, const WalkRecord& r) {
    std::memcpy(loaded.type_name[0], r.frame.text, 12);
    loaded.type_name[0][12] = 0;
    loaded.setup.START_FREQ[0] = static_cast<std::int16_t>(r.header[0]);
    loaded.setup.END_FREQ[0] = r.header[1];
    loaded.setup.POINT[0] = static_cast<std::int16_t>(std::min<int>(r.header[2], MAX_POINTS));
}

// The mark for all types takes a record without looking at name or date. Otherwise the 12
// characters must match, blanks included, and the date must lie in the chosen range, both ends
// included.
bool type_taken(const WalkRecord& r, const char* type_arg) {
    if (static_cast<unsigned char>(type_arg[0]) == kConvertAllTypes) return true;
    if (std::memcmp(r.frame.text, type_arg, 12) != 0) return false;
    const std::int64_t key = stat_date_key(r.frame.text + 12);
    return stat_date_key(u.select_date[0]) <= key && key <= stat_date_key(u.select_date[1]);
}

// A zero byte ends the text before its width, and a cleared result text gives an empty string.
std::string field_text(int at, int width) {
    return std::string(u.stat_result_text + at, strnlen(u.stat_result_text + at, width));
}

std::string verdict_list() {
    // Each number is the position of one verdict character in stat_result_text. A '0' at position
    // 11 gives "ChA=Ok " and one more blank as separator.
    static constexpr std::pair<const char*, int> kItems[] = {
        {"ChA", 11},  {"ChB", 12},    {"ChC", 13},   {"ChD", 14},    {"Pol", 15},   {"Sen", 16},
        {"Res", 17},  {"F", 18},      {"Loud", 19},  {"Q", 20},      {"ChA 2", 21}, {"ChA 3", 22},
        {"Ave", 92},  {"I", 93},      {"Ave1", 94},  {"Ave2", 95},   {"Sen1", 96},  {"Sen2", 97},
        {"Sen3", 98}, {"Sen4", 99},   {"Sen5", 100}, {"Phase", 131}, {"Thd", 132},  {"EBP", 133},
        {"Bl", 147},  {"Slope", 148}, {"Hi-2", 155}, {"R", 156},     {"R-23", 177}, {"QR", 178}};
    std::string s;
    for (const auto& [label, at] : kItems) {
        s += label;
        s += '=';
        s += convert_verdict_word(at);
        s += ' ';
    }
    return s;
}

std::string value_list() {
    // Label, position and width in stat_result_text: Q Val takes 6 characters from 70, up to F Val
    // at 76.
    static constexpr std::tuple<const char*, int, int> kFields[] = {
        {"Res Freq", 24, 11},  {"Res Val", 35, 12},   {"Min Freq", 47, 11}, {"Min Val", 58, 12},
        {"Q Val", 70, 6},      {"F Val", 76, 6},      {"Loud Val", 82, 10}, {"Ave Val", 101, 10},
        {"Ave1 Val", 111, 10}, {"Ave2 Val", 121, 10}, {"EBP Val", 134, 6},  {"RE Val", 140, 7},
        {"Slope Val", 149, 6}, {"R Freq", 157, 10},   {"R Value", 167, 10}};
    std::string s;
    bool first = true;
    for (const auto& [label, at, width] : kFields) {
        if (!first) s += ' ';
        first = false;
        s += label;
        s += '=';
        s += field_text(at, width);
    }
    return s;
}

void type_block(TextSink& out, const WalkRecord& r, char d) {
    out << q("Type:") << d << q(std::string_view(r.frame.text, 12)) << kCrLf;
    out << q("Start frequency:") << d << std::to_string(r.header[0]) << kCrLf;
    out << q("End   frequency:") << d << std::to_string(r.header[1]) << kCrLf;
    out << q("Points:") << d << std::to_string(r.header[2]) << kCrLf;
    out << q("Active channels:") << d << std::to_string(r.header[3]) << kCrLf;
}

// Tells the percentage only when it changes.
class ShownPercent {
  public:
    explicit ShownPercent(const ConvertProgress& progress) : progress_(progress) {}
    void operator()(std::int64_t part, std::int64_t whole) {
        if (!progress_ || whole <= 0) return;
        // Rounded down to whole percents: 2000 rows make 2000 calls but at most 101 reports. The
        // start value -1 lets 0 percent through.
        const int percent = static_cast<int>(part * 100 / whole);
        if (percent != shown_) progress_(shown_ = percent);
    }

  private:
    const ConvertProgress& progress_;
    int shown_ = -1;
};

// The converted text goes to a work file beside its file and takes the
// file's place once whole and on the disk: a full disk, a failure or a stop
// leaves what the file held.
class TextFile {
  public:
    // The work file has the target's path with "~" added, so it lies in the same folder and can
    // take the target's place by a rename.
    explicit TextFile(std::string path) : path_(std::move(path)), work_(path_ + "~") {}
    ~TextFile() {
        if (placed_) return;
        // Closed first because some systems refuse to remove a file that is still open. Each early
        // return of a converter after create() relies on this clean-up.
        out.close();
        sys::remove_file(work_);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // False when the work file cannot be made (shown).
    bool create() {
        // A folder of that name would refuse only the rename, at the end.
        if (sys::dir_exists(path_)) {
            show_open_error(path_, EISDIR);
            return false;
        }
        // Listed before the file is opened, so the work file is at no moment there without its
        // entry.
        listed_.emplace(std::vector<std::string>{work_});
        if (out.open(work_, "wb")) return true;
        // Names the file the user asked for, though the error comes from the work file.
        show_open_error(path_, out.error());
        return false;
    }
    // False when it could not be written whole or put in place (shown).
    bool place() {
        // The data goes to the disk before the rename; after a crash the target's name could
        // otherwise stand for a file whose content never arrived.
        out.flush_to_disk();
        int err = 0;
        if (!out.close())
            err = out.error();
        else if (sys::replace_file(work_, path_) == 0)
            placed_ = true;
        else
            err = errno;
        if (!placed_) show_error("Error in Write File: " + path_ + sys::reason_line(err));
        return placed_;
    }

    StatOutput out;

  private:
    std::string path_, work_;
    bool placed_ = false;
    // Gone after the work file (members go after the destructor's body).
    std::optional<ChosenWork> listed_;
};

}  // namespace

bool convert_target_refused(const std::string& target, const std::string& source) {
    // Has to run before the output is put in place, which would replace the records being read. An
    // empty source path has nothing to clash with.
    if (source.empty() || !sys::same_file(target, source)) return false;
    show_error("The destination file cannot be the statistical data file:\n" + target);
    return true;
}

// ---- point and block texts ----------------------------------------------------

const char* convert_verdict_word(int position) {
    if (position < 0 || position >= static_cast<int>(sizeof u.stat_result_text)) return "N/A";
    const char c = u.stat_result_text[position];
    // Anything but '0' and '1' is N/A, which covers the zero bytes of a record without results.
    return c == '0' ? "Ok " : c == '1' ? "Rej" : "N/A";
}

double raw_to_rel_level(int value, int mode) {
    // The 12-bit scale spans 80 dB, 80 / 4096 = 0.01953125 dB a step. Raw 0 is -80 dB and raw 2048
    // is -40 dB, which mode 2 gives as 100 * 10^(-40/20) = 1 percent.
    const double r = std::clamp(-(80 - value * 0.01953125), -80.0, 0.0);
    if (mode == 2) return r < 0 ? 100 * std::pow(10.0, r / 20) : 100;
    return r;
}

double adjust_level_by_scale(int value, double level) {
    // Takes the distance from the top of the same 80 dB scale off the level: raw 2048 at level 100
    // gives 100 - 40 = 60.
    return level - (80 - value * 0.01953125);
}

std::string spl_range_text(int channel, int gain) {
    // Three sensitivities serve the channels: 0 and 1 have their own, any other channel, such as D
    // (3), takes the third.
    const int index = channel == 0 ? 0 : channel == 1 ? 1 : 2;
    const double s = g_settings.mic_sensitivity[index] + 94 + g_range_top_db[clamp_gain(gain)];
    // Rounded up to the next ten and held within 60..210: 112.3 gives 120, and 45 gives 60.
    const double top = std::clamp(10 * std::ceil(s / 10), 60.0, 210.0);
    return std::to_string(static_cast<int>(top));
}

std::string convert_point_text(const LoadedType& loaded, const ConvertCurveHeader& h, int point,
                               int value) {
    // The header decides the text: w[0] the conversion, w[1] linear (not 0) or dB, w[2] the gain,
    // w[4] a relative display. Ids with a case return from the switch; the rest share the code
    // below it.
    const int id = h.w[0];
    const auto v = static_cast<short>(value);
    const short w1 = h.w[1], w2 = h.w[2], w4 = h.w[4];
    switch (id) {
        case 6:
            return fmt("%6.1f", phase_raw_to_degrees(loaded, point, v, 0, 0));
        case 9:
            return fmt("%6.1f", raw_to_percent(loaded, v, 0));
        case 11:
            return fmt("%6.1f", raw_to_db40(v));
        case 5:
            return w4 != 0 ? fmt("%6.2f", raw_to_rel_level(v, w4))
                           : fmt("%6.2f", adjust_level_by_scale(v, h.level));
        case 3: {
            const double x = raw_to_display_value(loaded, 2, v, w1, w2);
            // Only the number of decimals depends on the gain here: two for gains up to 5, none
            // above.
            if (w2 == 0) return fmt("%4.2f", raw_to_display_value(loaded, 2, v, w1, 0));
            return fmt(w2 <= 5 ? "%5.2f" : "%4.0f", x);
        }
        default:
            break;
    }
    // In kinds before 30 rel_kind is false, so w[4] is not read as a relative mode for these ids
    // and the absolute value is shown.
    if (w4 != 0 && h.rel_kind) return fmt("%6.2f", raw_to_rel_level(v, w4));
    double x = raw_to_display_value(loaded, static_cast<short>(id - 1), v, w1, w2);
    const char* format = "%6.2f";
    // Linear values at gain 4 and up are written times 1000 without decimals, so 0.25 becomes 250;
    // gains 2 and 3 only get a narrower format.
    if (w1 != 0 && w2 > 3) {
        x *= 1000;
        format = "%3.0f";
    } else if (w1 != 0 && (w2 == 2 || w2 == 3)) {
        format = "%4.2f";
    }
    if (h.pad_kind) {
        // Takes out a factor of ten on channels B and D: a linear 5 becomes 0.5 and 34 dB becomes
        // 14 dB, the same step on either scale.
        if ((id == 2 || id == 4) && h.w[5] == 1) x = w1 != 0 ? x / 10 : x - 20;
        if (id == 7 && h.w[7] == 1) x -= 20;
    }
    return fmt(format, x);
}

const char* convert_channel_label(int id) {
    // The ids are the TestGroup values plus one: GROUP_PHASE 5 is id 6 and GROUP_R23 10 is id 11.
    // Ids 8 and 10 have no case and get an empty label.
    switch (id) {
        case 1:
            return "Channel A:";
        case 2:
            return "Channel B:";
        case 3:
            return "Channel C:";
        case 4:
            return "Channel D:";
        case 5:
            return "Channel C2:";
        case 6:
            return "Channel Phase:";
        case 7:
            return "Channel Thd:";
        case 9:
            return "Channel BL:";
        case 11:
            return "Channel R-23:";
        default:
            return "";
    }
}

std::string convert_scale_text(const LoadedType& loaded, const ConvertCurveHeader& h, bool row) {
    const int id = h.w[0];
    const int gain = clamp_gain(h.w[2]);
    const bool linear = h.w[1] != 0;
    const std::string range = linear ? kRangeLinear[gain] : kRangeDb[gain];
    // `row` picks the spellings of the row format, which differ from the line format in "db" for
    // "dB" and in a blank in the Bl text.
    const char* db_rel = row ? "0 db rel" : "0 dB rel";
    // w[4] is 1 for relative dB and 2 for percent; any other value keeps the absolute text passed
    // in. The argument is built before the call, even when it is not used.
    auto relative = [&](const std::string& otherwise) -> std::string {
        if ((h.rel_kind || row) && h.w[4] == 1) return db_rel;
        if ((h.rel_kind || row) && h.w[4] == 2) return "100 % rel";
        return otherwise;
    };
    auto spl = [&](int channel) {
        // Whether a channel shows dB SPL comes from system 0 of the loaded type, not from the
        // record.
        if (loaded.setup.spl_scale[0][channel] == 1)
            return spl_range_text(channel, gain) + (row ? " db SPL" : " dB SPL");
        return range;
    };
    switch (id) {
        case 1:
            return spl(0);
        case 2:
            return relative(spl(1));
        case 4:
            return relative(spl(3));
        case 3: {
            // Three gains share a range: 0..2 give index 0, 3..5 index 1, and 6 upward index 2, as
            // the gain is held at 8 first. Gain 4 reads " 500 ohm" or " 60 dB".
            const int g = std::min(gain, 8) / 3;
            static constexpr const char* kDb[3] = {" 50 dB", " 60 dB", " 70 dB"};
            static constexpr const char* kOhm[3] = {" 50 ohm", " 500 ohm", " 5 Kohm"};
            return linear ? kOhm[g] : kDb[g];
        }
        case 5:
            return relative(fmt(row ? "%3.2f db" : "%3.2f dB", h.level));
        case 6:
            return " deg";
        case 9:
            return row ? "+/- 100 % rel" : "+/-100 % rel";
        case 11:
            return " db";
        default:
            return range;
    }
}

// ---- line format ----------------------------------------------------------------

bool convert_to_lines(LoadedType& loaded, StatInput& in, const std::string& out_path, int delimiter,
                      int line_length, const char* type_arg, const ConvertProgress& progress) {
    if (convert_target_refused(out_path, in.path())) return false;
    TextFile file(out_path);
    if (!file.create()) return false;
    ShownPercent shown(progress);
    clear_damaged_records();
    const char d = delimiter == 1 ? ';' : ',';
    const bool all = static_cast<unsigned char>(type_arg[0]) == kConvertAllTypes;
    bool ok = true;
    {
        // The sink lives in this inner block so that its destructor hands over the last text
        // before place() closes the file.
        TextSink out(file.out);
        PointTexts texts;
        WalkRecord r, last;
        bool first_record = true, any_taken = false;
        std::int64_t taken = 0;
        std::uint16_t values[MAX_POINTS];
        for (std::int64_t at = 0; walk_record(in, at, r); at = r.frame.start + r.frame.size) {
            // The title is written for the first whole record, even one that is then left out. A
            // file without any such record gives an empty text.
            if (first_record) {
                out << q("Convert Utility ver. 3.3") << kCrLf << kCrLf;
                first_record = false;
            }
            if (!r.usable) continue;
            set_system0_from(loaded, r);
            // Once select_date_count records are taken the rest are left out, but the walk goes
            // on, so damaged stretches further on are still counted. With all types chosen the
            // count sets no limit.
            if (!type_taken(r, type_arg) || (!all && taken >= u.select_date_count)) continue;
            ++taken;
            shown(at, in.size());
            // A new head is due when the name or one of the four header words differs from the
            // record written last: 500 points followed by 200 of the same type start a new block.
            // Records left out do not touch `last`.
            if (!any_taken || std::memcmp(last.frame.text, r.frame.text, 12) != 0 ||
                std::memcmp(last.header, r.header, sizeof r.header) != 0) {
                if (any_taken) out << kCrLf << kCrLf;
                type_block(out, r, d);
                out << kCrLf;
            }
            any_taken = true;
            last = r;
            // The date follows the 12 characters of the name as five pairs of digits, and the
            // third pair is put first: "0102031415" becomes "03/01/02/14/15", 14 characters and
            // the end mark.
            const char* t = r.frame.text + 12;
            char date[15];
            std::snprintf(date, sizeof date, "%.2s/%.2s/%.2s/%.2s/%.2s", t + 4, t, t + 2, t + 6,
                          t + 8);
            out << q("Record:") << d << q(date) << kCrLf;
            out << q("Number:") << d << q(u.stat_serial_text) << kCrLf;
            out << q("Stat Info :") << d << q("User Id=" + field_text(1, 10)) << kCrLf;
            out << q("Stat Test:") << d << q(verdict_list()) << kCrLf;
            out << q("Stat Data:") << d << q(value_list()) << kCrLf;
            const int points = r.header[2];
            std::int64_t block = r.curves_at;
            for (int c = 0; c < r.header[3]; ++c) {
                ConvertCurveHeader h;
                // Without this block the start of the next one is not known, so the record ends
                // here; the curves already written stay in the text.
                if (!read_curve(in, r, block, h, values)) {
                    note_damaged_record(r.frame.start, r.frame.size);
                    break;
                }
                // Extended ids get a label only from kind 31 on. In older kinds the line starts
                // with the delimiter and the first value.
                const bool labelled =
                    !is_extended(h.w[0]) || r.frame.kind == 31 || r.frame.kind == kStatDataVersion;
                if (labelled)
                    out << kCrLf << q(convert_channel_label(h.w[0])) << d
                        << q(convert_scale_text(loaded, h, false));
                for (int j = 0; j < points; ++j) {
                    // Line length 1 breaks a curve after 126 values: points 0..125 stay on the
                    // first line, and the second begins with a blank cell and the mark. Curves of
                    // up to 126 points are not broken.
                    if (line_length == 1 && j == 126) out << kCrLf << q("  ") << d << q("# 126");
                    // Read as signed: the word 0xFFFF becomes -1, which PointTexts converts
                    // without its cache.
                    out << d << texts.get(loaded, h, j, static_cast<std::int16_t>(values[j]));
                }
                out << kCrLf;
            }
            out << kCrLf;
        }
    }
    ok = file.place();
    report_damaged_stat_records();
    return ok;
}

// ---- row format -------------------------------------------------------------------

namespace {

// 12 characters of name and 10 of date, 8 bytes of header words, 4 flags and three doubles of 8
// bytes: 22 + 8 + 4 + 24 = 58. Writer and reader use these offsets as plain numbers, so they must
// change together.
constexpr int kSortHeadLength = 58;
// Six words, then 8 bytes that hold either four more words or the level: 12 + 8 = 20.
constexpr int kSortCurveHead = 20;

void put_header(unsigned char* b, const ConvertCurveHeader& h) {
    std::memset(b, 0, kSortCurveHead);
    ConvertCurveHeader n = h;
    // Words of the pad rule mean it only in kind-32 records.
    if (!h.pad_kind) n.w[5] = n.w[7] = 0;
    // The low byte goes first, as le16 reads it back in get_header.
    for (int i = 0; i < 6; ++i) {
        b[2 * i] = static_cast<unsigned char>(n.w[i] & 0xFF);
        b[2 * i + 1] = static_cast<unsigned char>((n.w[i] >> 8) & 0xFF);
    }
    if (is_extended(n.w[0])) {
        for (int i = 6; i < 10; ++i) {
            b[2 * i] = static_cast<unsigned char>(n.w[i] & 0xFF);
            b[2 * i + 1] = static_cast<unsigned char>((n.w[i] >> 8) & 0xFF);
        }
    } else {
        std::memcpy(b + 12, &n.level, sizeof n.level);
    }
}

ConvertCurveHeader get_header(const unsigned char* b) {
    ConvertCurveHeader h;
    for (int i = 0; i < 6; ++i) h.w[i] = static_cast<std::int16_t>(le16(b + 2 * i));
    if (is_extended(h.w[0])) {
        for (int i = 6; i < 10; ++i) h.w[i] = static_cast<std::int16_t>(le16(b + 2 * i));
    } else {
        std::memcpy(&h.level, b + 12, sizeof h.level);
    }
    // The flags are not stored in the block. pad_kind can be true here because put_header has
    // cleared w[5] and w[7] where the pad rule does not apply.
    h.rel_kind = h.pad_kind = true;
    return h;
}

}  // namespace

// Writes one head, from the first record it keeps, and after it the curve blocks of each kept
// record, all of one size. convert_to_rows works out its file positions from that size, so nothing
// of another length may be put between them.
bool sort_convert_records(LoadedType& loaded, StatInput& in, const char* type_arg) {
    StatOutput out;
    const std::string path = stat_work_path(kSortFileName);
    if (!out.open(path, "wb")) return false;
    clear_damaged_records();
    WalkRecord r, first;
    bool have_first = false;
    std::vector<int> ids;  // curve ids of the first record, column order
    std::vector<unsigned char> blocks;
    std::uint16_t values[MAX_POINTS];
    unsigned char first_flags[4] = {};
    for (std::int64_t at = 0; walk_record(in, at, r); at = r.frame.start + r.frame.size) {
        if (!r.usable) continue;
        set_system0_from(loaded, r);
        if (!type_taken(r, type_arg)) continue;
        const int points = r.header[2], count = r.header[3];
        const int block_bytes = kSortCurveHead + 2 * points;
        unsigned char flags[4] = {u.stat_sens_flags[1], u.stat_sens_flags[2], u.stat_sens_flags[3],
                                  u.stat_sens_flags[4]};
        // Rows put the records side by side, so a later one must agree with the first in frequency
        // range, points, curve count and flags 0, 1 and 3. flags[2] may differ. Records that do
        // not agree are left out without a message.
        if (have_first) {
            if (std::memcmp(first.header, r.header, sizeof r.header) != 0 ||
                flags[0] != first_flags[0] || flags[1] != first_flags[1] ||
                flags[3] != first_flags[3])
                continue;
        }
        // Each curve in the column of its id, whatever its place in the record.
        blocks.assign(static_cast<std::size_t>(count) * block_bytes, 0);
        std::vector<int> these;
        std::vector<char> placed(static_cast<std::size_t>(count), 0);
        std::int64_t block = r.curves_at;
        bool whole = true;
        for (int c = 0; c < count && whole; ++c) {
            ConvertCurveHeader h;
            if (!read_curve(in, r, block, h, values)) {
                note_damaged_record(r.frame.start, r.frame.size);
                whole = false;
                break;
            }
            int column = c;
            if (have_first) {
                // With first ids 1, 2, 3 a record holding 1, 3, 2 fills columns 0, 2, 1.
                const auto it = std::find(ids.begin(), ids.end(), h.w[0]);
                column = it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
                // An id the first record lacks, or one that comes twice, drops the record. As the
                // curve counts are equal, a record that passes has filled each column once.
                if (column < 0 || placed[column]) {
                    whole = false;
                    break;
                }
            } else {
                these.push_back(h.w[0]);
            }
            placed[column] = 1;
            unsigned char* b = blocks.data() + static_cast<std::size_t>(column) * block_bytes;
            put_header(b, h);
            for (int j = 0; j < points; ++j) {
                b[kSortCurveHead + 2 * j] = static_cast<unsigned char>(values[j] & 0xFF);
                b[kSortCurveHead + 2 * j + 1] = static_cast<unsigned char>(values[j] >> 8);
            }
        }
        // Nothing of a broken record has been written yet. If it would have been the first,
        // have_first is still false and the next matching record sets the columns instead.
        if (!whole) continue;
        if (!have_first) {
            have_first = true;
            first = r;
            ids = these;
            std::memcpy(first_flags, flags, 4);
            unsigned char head[kSortHeadLength] = {};
            std::memcpy(head, r.frame.text, 22);
            for (int i = 0; i < 4; ++i) {
                head[22 + 2 * i] = static_cast<unsigned char>(r.header[i] & 0xFF);
                head[23 + 2 * i] = static_cast<unsigned char>(r.header[i] >> 8);
            }
            std::memcpy(head + 30, flags, 4);
            // Kept with the values so that the SPL ranges of the rows are worked out with the
            // sensitivities in force at the sort.
            std::memcpy(head + 34, g_settings.mic_sensitivity, 3 * sizeof(double));
            out.write(head, kSortHeadLength);
        }
        out.write(blocks.data(), static_cast<std::int64_t>(blocks.size()));
    }
    // A work file, read back at once and cleared by the next start: not put
    // on the disk as if it held data.
    const bool ok = out.close();
    report_damaged_stat_records();
    return ok;
}

bool convert_to_rows(LoadedType& loaded, const std::string& out_path, int delimiter,
                     const ConvertProgress& progress) {
    StatInput in;
    if (!in.open(stat_work_path(kSortFileName))) return false;
    if (convert_target_refused(out_path, in.path())) return false;
    ShownPercent shown(progress);
    TextFile file(out_path);
    if (!file.create()) return false;
    const char d = delimiter == 1 ? ';' : ',';
    unsigned char head[kSortHeadLength];
    std::uint16_t hdr[4] = {};
    if (in.read_exact(head, kSortHeadLength)) {
        for (int i = 0; i < 4; ++i) hdr[i] = le16(head + 22 + 2 * i);
    }
    const int points = hdr[2], count = hdr[3];
    // The head is missing when no record matched, and hdr then stays at zero. That is no failure:
    // an empty text file is put in place.
    if (count == 0 || points == 0) return file.place();
    if (points > MAX_POINTS) {
        show_error("V7DAT.$$$: the point count of the records cannot be true.");
        return false;
    }
    // Changes the program's settings, not a copy: spl_range_text reads them from there.
    std::memcpy(g_settings.mic_sensitivity, head + 34, 3 * sizeof(double));
    std::memcpy(loaded.type_name[0], head, 12);
    loaded.type_name[0][12] = 0;
    std::memcpy(u.stat_sens_flags + 1, head + 30, 4);
    // With 500 points a block takes 20 + 1000 = 1020 bytes, and a record of 4 curves 4080.
    const std::int64_t block_bytes = kSortCurveHead + 2LL * points;
    const std::int64_t record_bytes = block_bytes * count;
    // The division drops an incomplete record at the end of the file.
    const std::int64_t records = (in.size() - kSortHeadLength) / record_bytes;
    // Has to succeed before point_frequencies(0) is read below, as the Freq column is taken from
    // there. On failure the return leaves the target file as it was.
    if (g_utility_links.plan_point_frequencies(loaded, static_cast<std::int16_t>(hdr[0]), hdr[1],
                                               static_cast<std::int16_t>(points), 0) != 0) {
        show_error("V7DAT.$$$: the frequencies of the records cannot be set up.");
        return false;
    }
    loaded.setup.START_FREQ[0] = static_cast<std::int16_t>(hdr[0]);
    loaded.setup.END_FREQ[0] = hdr[1];
    loaded.setup.POINT[0] = static_cast<std::int16_t>(points);
    const float* freq = point_frequencies(0);
    {
        TextSink out(file.out);
        out << q("Convert Utility ver. 3.3") << kCrLf << kCrLf;
        out << q("Type:") << d << q(std::string_view(reinterpret_cast<char*>(head), 12)) << kCrLf;
        out << q("Start frequency:") << d << std::to_string(hdr[0]) << kCrLf;
        out << q("End   frequency:") << d << std::to_string(hdr[1]) << kCrLf;
        out << q("Points:") << d << std::to_string(points) << kCrLf;
        out << q("Active channels:") << d << std::to_string(count) << kCrLf;
        // Rows are made a band of points at a time: one sequential pass over
        // the sort file gathers every record's values of the band.
        const std::int64_t budget = 64LL << 20;
        // The cells take at most 64 MiB unless a single point needs more. With 1000 records 33554
        // points would fit, held to the 500 there are, so one pass per curve is enough; with
        // 1000000 records a band is 33 points and 500 points take 16 passes. The inner max avoids
        // dividing by zero without records.
        const std::int64_t band =
            std::clamp<std::int64_t>(budget / std::max<std::int64_t>(1, 2 * records), 1, points);
        std::vector<std::uint16_t> cells(
            static_cast<std::size_t>(band * std::max<std::int64_t>(records, 1)));
        std::vector<unsigned char> raw(static_cast<std::size_t>(2 * band));
        PointTexts texts;
        std::int64_t row_number = 0;
        char row_head[64];
        for (int c = 0; c < count; ++c) {
            unsigned char hb[kSortCurveHead];
            // Curve c of the first record: with 500 points, curve 2 starts at 58 + 2 * 1020 =
            // 2098.
            in.seek(kSortHeadLength + c * block_bytes);
            if (!in.read_exact(hb, kSortCurveHead)) break;
            const ConvertCurveHeader h = get_header(hb);
            out << kCrLf << kCrLf << q(convert_channel_label(h.w[0])) << d
                << q(convert_scale_text(loaded, h, true)) << kCrLf;
            out << q("Point:") << d << q("Freq:") << kCrLf;
            for (int k0 = 0; k0 < points; k0 += static_cast<int>(band)) {
                const int k1 = static_cast<int>(std::min<std::int64_t>(points, k0 + band));
                const int width = k1 - k0;
                for (std::int64_t r = 0; r < records; ++r) {
                    // Past the head, r whole records, c blocks and the block's own header, then to
                    // the band's first point at 2 bytes a value.
                    in.seek(kSortHeadLength + r * record_bytes + c * block_bytes + kSortCurveHead +
                            2LL * k0);
                    if (!in.read_exact(raw.data(), 2LL * width)) break;
                    // Stored by point, then by record, so that a row lies in one piece: with 3
                    // records, point 2 of record 1 goes to cell 2 * 3 + 1 = 7. k counts from the
                    // start of the band here, while the loop below uses the point's own number.
                    for (int k = 0; k < width; ++k)
                        cells[static_cast<std::size_t>(k * records + r)] = le16(raw.data() + 2 * k);
                }
                for (int k = k0; k < k1; ++k) {
                    // Counts on over the curves, so the percentage runs once from start to end and
                    // not once per curve.
                    ++row_number;
                    shown(row_number, static_cast<std::int64_t>(points) * count);
                    // The break goes before each row but a curve's first, which follows the column
                    // heads and their own line end.
                    if (k > 0) out << kCrLf;
                    std::snprintf(row_head, sizeof row_head, "%3d%c%6.1f", k + 1, d,
                                  static_cast<double>(freq[k]));
                    out << row_head;
                    const std::uint16_t* row =
                        cells.data() + static_cast<std::size_t>((k - k0) * records);
                    for (std::int64_t r = 0; r < records; ++r)
                        out << d << texts.get(loaded, h, k, static_cast<std::int16_t>(row[r]));
                }
            }
        }
    }
    return file.place();
}

bool convert_stat_records(LoadedType& loaded, StatInput& in, const std::string& out_path,
                          int format, int delimiter, int line_length, const char* type_arg,
                          const ConvertProgress& progress) {
    const bool all = static_cast<unsigned char>(type_arg[0]) == kConvertAllTypes;
    // Needed here for the row format: convert_to_rows reads the sort file and can compare the
    // target only with that, not with the statistical file.
    if (convert_target_refused(out_path, in.path())) return false;
    // Rows need records of one type with equal layout, so a choice of all types is written as
    // lines even when format is 1. If the sort fails, no rows are tried.
    if (format == 1 && !all)
        return sort_convert_records(loaded, in, type_arg) &&
               convert_to_rows(loaded, out_path, delimiter, progress);
    return convert_to_lines(loaded, in, out_path, delimiter, line_length, type_arg, progress);
}

/*
 * Writes the change-log lines for the setup record of a type: the general settings, the channels,
 * the resonance test and the EBP limits. SetupSides is built first and brings the stored record
 * and the setup in memory to the same form, so that the log functions can compare them field by
 * field by name. These turn both sides into text and mostly hand them to pair, which drops a
 * change that does not show and counts the others. Building the sides and comparing the compressor
 * curve both borrow the loaded type, which is put back afterwards.
 */
#include "changelog/setup_items.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "curves/units.h"
#include "settings/settings_state.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/field_words.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace changelog {

namespace {

const char* channel_status(long v) {
    // The comparison folds every nonzero value to index 1, so a stored code such as 4 cannot reach
    // past the two words.
    return field_words::kOnOff[v != 0];
}
const char* on_off_bit(long v) {
    return v ? "ON" : "OFF";
}
const char* mute_state(long v) {
    // "On " carries a blank to be as wide as "Off".
    return v ? "On " : "Off";
}

// "label from: value" and the "to" line under it, a changed item; nothing
// when both read the same, as when a value changes that the line does not
// show (the frequency of a sensitivity test that is off).
void pair(Entry& e, const char* label, const std::string& from, const std::string& to) {
    if (from == to) return;
    e.count_item();
    e.print("%sfrom: %s\n", label, from.c_str());
    // Printed through %s from data(), so kTo has to end in a zero byte, as a view of a whole
    // literal does.
    e.print("%s%s\n", kTo.data(), to.c_str());
}

// Removes blanks at the end only. A field stored as nothing but blanks becomes empty, which
// callers use to tell that no text was set.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Channel letters and their field stems.
char letter(int channel) {
    // Counts from 0 for A, so 2 is C and 3 is D; the field names depend on this numbering.
    return static_cast<char>('A' + channel);
}
std::string field(const char* stem, int channel) {
    // The stem is a format with one %c in it: "%c_GAIN" with channel 1 gives "B_GAIN", and
    // "D_SMOOTH_%c" gives "D_SMOOTH_B".
    return format(stem, letter(channel));
}

// The split scale of channels A, B, D: 2 is the dB scale shown as SPL.
long split_lin_log(long v) {
    return v == 2 ? 0 : v;
}

std::string gain_text(long gain, long lin_log) {
    // A code past the instrument's ranges is named as stored.
    if (gain < 0 || gain >= static_cast<long>(std::size(g_range_top_db)))
        return format("range code %ld", gain);
    // Codes 0 and 2 both take the dB value, but only 2 gets " SPL" after the unit. Moving between
    // them is therefore still a visible change although the number stays the same.
    const long lin = split_lin_log(lin_log);
    const double value = channel_range_text(gain, lin == 1);
    return format("%6.1f %s%s", value, lin == 1 ? "V" : "db", lin_log == 2 ? " SPL" : "");
}

}  // namespace

// Fills three records: raw_ as stored, old_ as the stored record looks after a read, and new_ as
// the setup in memory looks after being saved and read. Comparing old_ with new_ keeps adjustments
// made by a read from showing up as changes of the user.
SetupSides::SetupSides(LoadedType& loaded, const char* type_name) {
    // A type with no setup record leaves here, before valid_ is set and before any of the records
    // is filled.
    if (!seek_type(g_typedb.tables.setup.table, type_name)) return;
    valid_ = true;
    const TableRecord stored(g_typedb.tables.setup.table);
    // Kept apart from old_ for the texts and the mute bits, which the log compares as stored.
    raw_ = stored_in_memory(stored, setup_fields());
    // Both sides as a read would leave them and the save would store them.
    const SetupReadContext context{max_frequency(), system_select_per_type()};
    auto encode = [](LoadedType& l, RecordOut& r) { encode_setup_record(l, r); };
    auto read_back = [&](const RecordIn& record) -> std::optional<MemoryRecord> {
        // Decoding writes over the loaded type, so the setup and the names are copied first and
        // put back whether or not the decoding worked. Only these two are kept: a further member
        // filled by decode_setup_record would have to be added here.
        auto kept = std::make_unique<TypeSetup>(loaded.setup);
        char names[SYSTEM_COUNT][NAME_SIZE];
        std::memcpy(names, loaded.type_name, sizeof names);
        std::optional<MemoryRecord> out;
        // A zero result means the record was decoded; only then is the loaded type encoded again.
        // Otherwise the caller gets an empty optional.
        if (!decode_setup_record(loaded, record, 0, 0, context))
            out = encode_in_memory(loaded, encode);
        loaded.setup = *kept;
        std::memcpy(loaded.type_name, names, sizeof names);
        return out;
    };
    // Taken before the first read_back, while the loaded type still holds the setup to be
    // compared.
    const MemoryRecord held = encode_in_memory(loaded, encode);
    // If the record cannot be decoded again, the plain encoding stands in for the new side.
    new_ = read_back(held).value_or(held);
    old_ = stored_as_read(stored, setup_fields(), {&loaded, 0, 0, &context}, held, read_back);
    keep_stored_fields(loaded.as_read, new_, old_, g_typedb.tables.setup.table,
                       padded_type_name(type_name), held);
}

Sweep SetupSides::old_sweep() const {
    // The values go in by position: start, end, number of points, then the direction, where only 1
    // means reversed.
    return {old_value("START_FREQ"), old_value("END_FREQ"), old_value("POINT"),
            old_value("SWEEP_REV") == 1};
}
Sweep SetupSides::new_sweep() const {
    return {new_value("START_FREQ"), new_value("END_FREQ"), new_value("POINT"),
            new_value("SWEEP_REV") == 1};
}

long SetupSides::old_value(const char* f) const {
    // A field that yields no number reads as 0, here and in the two getters below, so a field
    // absent on both sides is no difference.
    return old_.number(f).value_or(0);
}
long SetupSides::new_value(const char* f) const {
    return new_.number(f).value_or(0);
}
long SetupSides::raw_value(const char* f) const {
    return raw_.number(f).value_or(0);
}
std::string SetupSides::raw_text(const char* f) const {
    return raw_.text(f).value_or("");
}

// Spaces the points evenly on a logarithmic scale. From 20 to 20000 Hz with 4 points, index 1
// gives 20 * 1000^(1/3) = 200 Hz; on a reversed sweep it becomes index 2 and gives 2000 Hz.
double point_frequency(const Sweep& sweep, long index) {
    const double start = static_cast<double>(sweep.start), end = static_cast<double>(sweep.end);
    const long n = sweep.points;
    // One point would make the division by n - 1 a division by zero, and an end below 1 Hz gives
    // no usable ratio, so the start is returned.
    if (n < 2 || start < 1 || end < 1) return start;
    // A sweep has no point beyond its ends.
    index = std::clamp(index, 0L, n - 1);
    // Done after the clamp, so the mirrored index is within the sweep too.
    if (sweep.reverse) index = n - 1 - index;
    return start * std::pow(end / start, static_cast<double>(index) / static_cast<double>(n - 1));
}

// Works through the settings that belong to no single channel, in the order of the log, and ends
// with the compressor, the one part that reads another stored record.
void log_general_items(Entry& e, const SetupSides& s, const char* type_name) {
    auto texts = [&](const char* label, std::string from, std::string to) {
        // An empty side writes nothing, so a description set for the first time, or cleared,
        // leaves no line.
        if (from.empty() || to.empty() || from == to) return;
        pair(e, label, from, to);
    };
    texts("Description changed            ", trimmed(s.raw_text("MEMO")),
          trimmed(e.loaded.setup.MEMO[0]));
    {
        auto first_word = [](std::string t) {
            // Cuts at the first blank but at 12 characters at most; with no blank, find gives the
            // largest value and the 12 applies.
            return t.substr(0, std::min(t.find(' '), std::size_t{12}));
        };
        const std::string from = first_word(s.raw_text("CHAIN")),
                          cut_to = first_word(e.loaded.setup.CHAIN[0]);
        // Only the first words decide: "LINE1 left" and "LINE1 right" count as the same chain.
        // When they differ, the "to" line shows the full name from memory.
        if (!from.empty() && !cut_to.empty() && from != cut_to) {
            pair(e, "Chain name changed             ", from, e.loaded.setup.CHAIN[0]);
        }
    }
    texts("Help file name changed         ", trimmed(s.raw_text("HELP_FILE").substr(0, 253)),
          e.loaded.setup.HELP_FILE[0]);

    if (const long from = s.old_value("SAVE"), to = s.new_value("SAVE"); from != to) {
        const char* labels[3] = {"Auto Save by Approve changed   ",
                                 "Auto Save by Reject changed    ",
                                 "Auto Save Results changed      "};
        for (int bit = 0; bit < 3; ++bit) {
            // Each of the three low bits is a switch of its own. Going from 1 to 4 writes two
            // items: the first turns OFF and the third turns ON.
            const long a = (from >> bit) & 1, b = (to >> bit) & 1;
            if (a != b) pair(e, labels[bit], on_off_bit(a), on_off_bit(b));
        }
    }
    auto path = [&](const char* f, const char* label, const char* held) {
        const std::string stored = s.raw_text(f).substr(0, 253);
        // A blank field is a text of blanks, not an empty one: a path set where
        // none was stored is a change.
        if (stored.empty() || trimmed(stored) == trimmed(held)) return;
        pair(e, label, stored, held);
    };
    path("DAT_PATH", "Auto Save Data path changed    ", e.loaded.setup.DAT_PATH[0]);
    path("STAT_PATH", "Auto Save Result path changed  ", e.loaded.setup.STAT_PATH[0]);

    // The scale also selects the argument type: 1.0 passes an int and needs a %d format, any other
    // scale passes a double and needs %f. SWEEP_TIME 25 with scale 10.0 reads 2.5.
    auto number = [&](const char* f, const char* label, const char* fmt, double scale) {
        const long from = s.old_value(f), to = s.new_value(f);
        if (from == to) return;
        if (scale == 1.0)
            pair(e, label, format(fmt, static_cast<int>(from)), format(fmt, static_cast<int>(to)));
        else
            pair(e, label, format(fmt, from / scale), format(fmt, to / scale));
    };
    number("POINT", "No of test points changed      ", "%d", 1.0);
    number("START_FREQ", "Start frequency changed        ", "%d", 1.0);
    number("END_FREQ", "End frequency changed          ", "%d", 1.0);
    number("SWEEP_TIME", "Sweep time changed             ", "%2.1f", 10.0);
    if (const long from = s.old_value("SWEEP_REV"), to = s.new_value("SWEEP_REV"); from != to) {
        pair(e, "Sweep format                   ", field_words::kSweepDirection[from != 0],
             field_words::kSweepDirection[to != 0]);
    }
    number("P_DELAY", "Process Delay changed          ", "%3.1f", 10.0);
    number("S_DELAY", "Sync Delay changed             ", "%3.1f", 10.0);

    // The mute bits as stored (a read holds them only with the sound monitor)
    // and the output bits as a read takes them (left on when neither is).
    const long from = (s.raw_value("OUT_MUTE") & 7) | (s.old_value("OUT_MUTE") & 24);
    // Mask 7 covers bits 0 to 2 and mask 24 the two output bits, 8 and 16, so the old side is put
    // together from two records while the new side comes from one.
    const long to = s.new_value("OUT_MUTE");
    if ((from & 6) != (to & 6)) {
        if ((from & 2) != (to & 2))
            pair(e, "Monitor Out Mute\t\t\t\t  ", mute_state(from & 2), mute_state(to & 2));
        if ((from & 4) != (to & 4))
            pair(e, "Main Out & Jack Out Mute         ", mute_state(from & 4), mute_state(to & 4));
    }
    if ((from & 24) != (to & 24)) {
        if ((from & 8) != (to & 8))
            pair(e, "Left Out \t\t\t\t\t\t  ", mute_state(from & 8), mute_state(to & 8));
        if ((from & 16) != (to & 16))
            pair(e, "Right Out \t\t\t\t\t\t  ", mute_state(from & 16), mute_state(to & 16));
    }
    // With the sound monitor on, bit 0 stands for both mutes. When it becomes set, two lines are
    // written with fixed words instead of reading bits 2 and 4.
    if (g_settings.pc_sound_monitor_on == 1 && (to & 1) == 1 && (from & 1) == 0) {
        pair(e, "Monitor Out Mute\t\t\t\t  ", "Off", "On ");
        pair(e, "Main Out & Jack Out Mute         ", "Off", "On ");
    }

    number("DELAY_TIME", "Delay time changed             ", "%d", 1.0);
    if (const long a = s.old_value("OUT_LEVEL2"), b = s.new_value("OUT_LEVEL2"); a != b) {
        // The level is an attenuation in hundredths of a dB, hence the minus sign: 1250 reads
        // -12.50 dB. The voltage also depends on the output channel, so each side is given its
        // own.
        auto level = [](long l, long ch) {
            return format("%2.4f V => %3.2f dB",
                          out_level_to_volts(static_cast<short>(l), static_cast<short>(ch)),
                          -l / 100.0);
        };
        pair(e, "Output level changed           ", level(a, s.old_value("OUT_CH")),
             level(b, s.new_value("OUT_CH")));
    }
    // Compared as zero or not zero, like the index into the words. The lines are written without
    // pair because the first has a blank after its value.
    if (const long a = s.old_value("OUT_CH"), b = s.new_value("OUT_CH"); (a != 0) != (b != 0)) {
        e.count_item();
        e.print("Output channel changed         from: %s \n", field_words::kOutputChannel[a != 0]);
        e.print("%s%s\n", kTo.data(), field_words::kOutputChannel[b != 0]);
    }

    // The compressor: its reference channel and the stored oc record.
    const std::int16_t lin_log = e.loaded.out_comp_lin_log[0], max = e.loaded.out_comp_max[0];
    const int n = curve_points_of(e.loaded.setup, 0);
    std::vector<std::int16_t> points(e.loaded.curves.co_out_curve,
                                     e.loaded.curves.co_out_curve + n);
    const bool stored = read_curve_record(type_name, 0, 1, 0) == 0;
    const std::int16_t stored_lin_log = e.loaded.out_comp_lin_log[0],
                       stored_max = e.loaded.out_comp_max[0];
    const bool held = e.loaded.has_out_comp_curve[0][0] == 1;
    const long ref_from = s.old_value("C_REF_CH"), ref_to = s.new_value("C_REF_CH");
    // Needs a compressor on at least one side, so a changed reference channel alone writes nothing
    // while both are off.
    if ((stored || held) &&
        (stored != held || stored_lin_log != lin_log || stored_max != max || ref_from != ref_to)) {
        auto level = [](int lin, int m) {
            // The linear form takes the ratio to 4096: 2048 gives 6.0 dB. A logarithm needs a
            // positive value, so zero or less is shown as it is. The other form spreads 80 dB over
            // 4096, where 2048 gives 40.0 dB.
            if (lin == 1) return m > 0 ? -20.0 * std::log10(m / 4096.0) : static_cast<double>(m);
            return m * 80.0 / 4096.0;
        };
        pair(e, "Compressor setup changed       ",
             stored ? format("%3.1f dB ref channel %s", level(stored_lin_log, stored_max),
                             at_or(field_words::kCompressorReference, ref_from, ""))
                    : "OFF",
             held ? format("%3.1f dB ref channel %s", level(lin_log, max),
                           at_or(field_words::kCompressorReference, ref_to, ""))
                  : "OFF");
        if (stored) {
            int changed = 0;
            // co_out_curve now holds the stored points and the vector those from memory; n was
            // taken from the setup in memory and bounds both.
            for (int i = 0; i < n; ++i)
                changed += e.loaded.curves.co_out_curve[i] != points[i] ? 1 : 0;
            if (changed > 0) {
                e.count_item();
                e.print("Compressor curve changed         in: %d points\n", changed);
                e.count_curve();
            }
        }
    }
    // Puts the borrowed members back. No return may be added between read_curve_record and this
    // point, or the type in memory would keep the stored compressor.
    e.loaded.out_comp_lin_log[0] = lin_log;
    e.loaded.out_comp_max[0] = max;
    std::copy(points.begin(), points.end(), e.loaded.curves.co_out_curve);
}

void log_channel_items(Entry& e, const SetupSides& s, int c) {
    const char L = letter(c);
    // The names are kept as strings for the whole function because the getters are given pointers
    // into them.
    const std::string valid = field("%c_VALID", c), gain = field("%c_GAIN", c),
                      lin = field("%c_LIN_LOG", c);
    // Two different nonzero codes pass this test, but both read the same word and pair then writes
    // nothing.
    if (const long a = s.old_value(valid.c_str()), b = s.new_value(valid.c_str()); a != b) {
        pair(e, format("Channel %c changed              ", L).c_str(), channel_status(a),
             channel_status(b));
    }
    const long lin_from = s.old_value(lin.c_str()), lin_to = s.new_value(lin.c_str());
    if (s.old_value(gain.c_str()) != s.new_value(gain.c_str()) || lin_from != lin_to) {
        pair(e, format("Channel %c changed              ", L).c_str(),
             gain_text(s.old_value(gain.c_str()), lin_from),
             gain_text(s.new_value(gain.c_str()), lin_to));
    }
    const std::string mux = field("%c_MUX", c);
    if (const long a = s.old_value(mux.c_str()), b = s.new_value(mux.c_str()); a != b) {
        // Shown through decode_mux, as the stored number is a code and not the value for display.
        pair(e, format("Multiplex %c changed            ", L).c_str(), format("%4d", decode_mux(a)),
             format("%4d", decode_mux(b)));
    }
    auto smooth = [&](const std::string& f, const char* label) {
        const long a = s.old_value(f.c_str()), b = s.new_value(f.c_str());
        if (a == b) return;
        pair(e, label, smoothing_text(a), smoothing_text(b));
    };
    smooth(
        field("D_SMOOTH_%c", c),
        format(c == 0 ? "Data smoothing CH %c changed    " : "Data smoothing CH %c changed\t   ", L)
            .c_str());
    smooth(
        field("R_SMOOTH_%c", c),
        format(c == 3 ? "Ref. smoothing CH %c changed\t   " : "Ref. smoothing CH %c changed    ", L)
            .c_str());
    // The display settings are compared only if both sides use a dB scale, with code 2 counted as
    // dB. A change to or from the linear scale leaves them out.
    if (split_lin_log(lin_from) == 0 && split_lin_log(lin_to) == 0) {
        static constexpr int kRange[8] = {80, 70, 60, 50, 40, 30, 20, 10};
        const std::string range = field("%c_DISP_R", c), window = field("%c_DISP_WIN", c);
        if (const long a = s.old_value(range.c_str()), b = s.new_value(range.c_str()); a != b) {
            // The code is an index into the table: 2 reads 60 dB, and one outside the eight
            // entries reads 0 dB.
            pair(e, format("Display range CH %c changed     ", L).c_str(),
                 format("%2d dB", at_or(kRange, a, 0)), format("%2d dB", at_or(kRange, b, 0)));
        }
        if (const long a = s.old_value(window.c_str()), b = s.new_value(window.c_str()); a != b) {
            // The window moves in steps of 10 dB, so a stored 3 reads 30 dB down from top.
            pair(e, format("Display window CH %c changed    ", L).c_str(),
                 format("%2d dB down from top", static_cast<int>(a * 10)),
                 format("%2d dB down from top", static_cast<int>(b * 10)));
        }
    }
    const std::string spl_gain = field("SPL_GAIN_%c", c), spl_old = field("SPL_OLD_%c", c);
    const long sg_a = s.old_value(spl_gain.c_str()), sg_b = s.new_value(spl_gain.c_str());
    const long so_a = s.old_value(spl_old.c_str()), so_b = s.new_value(spl_old.c_str());
    // A change in either value leads to both lines being tried; pair leaves out the one whose text
    // stays the same.
    if (sg_a != sg_b || so_a != so_b) {
        auto unit = [](long l) { return split_lin_log(l) == 1 ? "V" : "db"; };
        auto gain_value = [&](long g, long l) {
            return channel_range_text(g, split_lin_log(l) == 1);
        };
        pair(e, format("Relative CH %c scale changed    ", L).c_str(),
             format("%6.1f %s", relative_scale_level(sg_a), unit(lin_from)),
             format("%6.1f %s", relative_scale_level(sg_b), unit(lin_to)));
        // The gain is the relative level less the range value, plus an offset in which 4096 steps
        // make 80 dB: an SPL_OLD of 512 adds 10.0.
        const double ga = relative_scale_level(sg_a) -
                          gain_value(s.old_value(gain.c_str()), lin_from) + 80.0 * so_a / 4096;
        const double gb = relative_scale_level(sg_b) -
                          gain_value(s.new_value(gain.c_str()), lin_to) + 80.0 * so_b / 4096;
        pair(e, format("Relative CH %c gain changed     ", L).c_str(),
             format("%6.1f %s", ga, unit(lin_to)), format("%6.1f %s", gb, unit(lin_to)));
    }
    // These two fields exist once for the type, so they are handled with channel A to keep them
    // from being written for every channel.
    if (c == 0) {
        const long ma = s.old_value("FREQ_MOVE"), mb = s.new_value("FREQ_MOVE");
        const long fa = s.old_value("SEN_FREQ"), fb = s.new_value("SEN_FREQ");
        if (ma != mb || fa != fb) {
            pair(e, "Sentivity test CH A changed    ",
                 ma ? format("%d Hz", static_cast<int>(fa)) : "OFF",
                 mb ? format("%d Hz", static_cast<int>(fb)) : "OFF");
        }
    }
}

void log_channel_c_items(Entry& e, const SetupSides& s) {
    // Only bit 0 is the on/off state here: 3 to 1 writes nothing, 3 to 2 writes a change.
    if (const long a = s.old_value("C_VALID") & 1, b = s.new_value("C_VALID") & 1; a != b) {
        pair(e, "Channel C changed              ", channel_status(a), channel_status(b));
    }
    const long lin_from = s.old_value("C_LIN_LOG"), lin_to = s.new_value("C_LIN_LOG");
    const long gain_from = s.old_value("C_GAIN"), gain_to = s.new_value("C_GAIN");
    // The whole-number division groups the gain codes by top value. A move within one group is not
    // a change unless the scale changes as well.
    if (gain_from / kChannelCRangesPerTop != gain_to / kChannelCRangesPerTop ||
        lin_from != lin_to) {
        auto text = [](long g, long l) {
            return format("%6.1f %s", channel_c_range_text(g, l == 1), l == 1 ? "ohm" : "db");
        };
        pair(e, "Channel C changed              ", text(gain_from, lin_from),
             text(gain_to, lin_to));
    }
    auto smooth = [&](const char* f, const char* label) {
        const long a = s.old_value(f), b = s.new_value(f);
        if (a == b) return;
        pair(e, label, smoothing_text(a), smoothing_text(b));
    };
    smooth("D_SMOOTH_C", "Data smoothing CH C changed    ");
    smooth("R_SMOOTH_C", "Ref. smoothing CH C changed\t   ");
    // Unlike the other channels, only code 0 counts as dB here, and the range table has five
    // entries, from 50 down to 10 dB.
    if (lin_from == 0 && lin_to == 0) {
        static constexpr int kRange[5] = {50, 40, 30, 20, 10};
        if (const long a = s.old_value("C_DISP_R"), b = s.new_value("C_DISP_R"); a != b) {
            pair(e, "Display range CH C changed     ", format("%2d dB", at_or(kRange, a, 0)),
                 format("%2d dB", at_or(kRange, b, 0)));
        }
        if (const long a = s.old_value("C_DISP_WIN"), b = s.new_value("C_DISP_WIN"); a != b) {
            pair(e, "Display window CH C changed\t   ",
                 format("%2d dB down from top", static_cast<int>(a * 10)),
                 format("%2d dB down from top", static_cast<int>(b * 10)));
        }
    }
    smooth("D_SMOOTHC2", "Data smoothing CH C2 changed   ");
    smooth("R_SMOOTHC2", "Ref. smoothing CH C2 changed   ");

    // The resonance test: point indexes of the sweep, negative when off.
    const char* fields[7] = {"RES_START", "RES_END", "F_HIGH", "F_LOW",
                             "Q_TYPE",    "Q_HIGH",  "Q_LOW"};
    bool differs = false;
    // Any of the seven fields is enough to go on; whether the change can be seen is settled later
    // by comparing the finished texts.
    for (const char* f : fields) differs = differs || s.old_value(f) != s.new_value(f);
    // Both ends must be set for the test to count as on; one negative index switches it off.
    const bool on_from = s.old_value("RES_START") >= 0 && s.old_value("RES_END") >= 0;
    const bool on_to = s.new_value("RES_START") >= 0 && s.new_value("RES_END") >= 0;
    if (differs && (on_from || on_to)) {
        auto details = [&](bool old_side) {
            auto v = [&](const char* f) { return old_side ? s.old_value(f) : s.new_value(f); };
            static const char* const kQType[7] = {"Qms -3dB",       "Qms Re",   "Qms Zmin",
                                                  "Qts Re",         "Qts Zmin", "Qms Measured Re",
                                                  "Qts Measured Re"};
            // Each side turns its point indexes into frequencies with its own sweep, since the
            // same index means another frequency once the range or number of points changes.
            const Sweep sweep = old_side ? s.old_sweep() : s.new_sweep();
            std::string t = format("%5.1f Hz - %5.1f Hz\n", point_frequency(sweep, v("RES_START")),
                                   point_frequency(sweep, v("RES_END")));
            // An unknown type gives a null pointer and its line is left out. The cast lets the
            // fallback match the element type of the table.
            if (const char* q = at_or(kQType, v("Q_TYPE"), static_cast<const char*>(nullptr)))
                t += format("                                     Q-type = %s\n", q);
            // The limits are in hundredths and count as off when the high one is not positive and
            // the low one is not below it. With 0 and 0 the test is off; 250 and 100 read 2.50 and
            // 1.00.
            if (v("Q_HIGH") > 0 || v("Q_LOW") < v("Q_HIGH"))
                t += format("                                     Q-high = %5.2f Q-low = %5.2f\n",
                            v("Q_HIGH") / 100.0, v("Q_LOW") / 100.0);
            else
                t += "                                     Q-test = OFF,\n";
            // The same rule for the frequency limits, which are in tenths: 12005 reads 1200.5.
            if (v("F_HIGH") > 0 || v("F_LOW") < v("F_HIGH"))
                t += format("                                     F-high = %6.1f F-low = %6.1f\n",
                            v("F_HIGH") / 10.0, v("F_LOW") / 10.0);
            else
                t += "F = OFF\n";
            return t;
        };
        // The fields of a test part that is off are not shown: their change
        // alone writes nothing.
        const std::string from = on_from ? details(true) : "OFF\n";
        const std::string to = on_to ? details(false) : "OFF\n";
        if (from != to) {
            // Counts as one item however many lines it takes. The texts end in their own line
            // breaks, so they are written directly and not through pair.
            e.count_item();
            e.write("Resonance test changed         from: ");
            e.write(from);
            e.write(kTo);
            e.write(to);
        }
    }
    if (const long a = s.old_value("Q_RE"), b = s.new_value("Q_RE"); a != b) {
        // Kept in hundredths: 640 reads 6.40.
        pair(e, "Re changed                     ", format("%5.2f", a * 0.01),
             format("%5.2f", b * 0.01));
    }
}

void log_ebp_items(Entry& e, const SetupSides& s) {
    static const char* const kEbp[3] = {"Defined Re", "R at Zmin", "Measured Re"};
    if (const long a = s.old_value("EBP_TYPE"), b = s.new_value("EBP_TYPE"); a != b) {
        e.count_item();
        // A code outside the three words leaves out its own line only; the item is counted either
        // way.
        if (a >= 0 && a <= 2) e.print("EBP test changed               from: %s\n", kEbp[a]);
        if (b >= 0 && b <= 2) e.print("%s%s\n", kTo.data(), kEbp[b]);
    }
    if (const long a = s.old_value("EBP_HIGH"), b = s.new_value("EBP_HIGH"); a != b) {
        e.count_item();
        // Both values stand on one line here, and both are in hundredths: 5000 reads 50.00.
        e.print("EBP upper limit changed        from: %5.2f to %5.2f\n", a / 100.0, b / 100.0);
    }
    if (const long a = s.old_value("EBP_LOW"), b = s.new_value("EBP_LOW"); a != b) {
        e.count_item();
        e.print("EBP lower limit changed        from: %5.2f to %5.2f\n", a / 100.0, b / 100.0);
    }
}

}  // namespace changelog

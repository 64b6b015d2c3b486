/*
 * Writes the change-log lines for a type's I/O switch, polarity, loudness, move, filter and
 * frequency-average settings. A section compares the stored side held in SetupSides with the
 * in-memory side, stays silent when they agree, and otherwise counts an item and writes a "from"
 * text followed by a "to" text, with OFF for a function not in use. The stored filter type
 * returned by log_filter_changes is what log_filter_limit_changes takes for channels B to D. The
 * frequency-average section reads its stored tolerances from their own table and hands them to
 * log_tolerance_changes.
 */
#include <algorithm>

#include "changelog/setup_items.h"
#include "curves/units.h"
#include "settings/settings_state.h"
#include "typedb/field_words.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

namespace changelog {

namespace {

char letter(int channel) {
    return static_cast<char>('A' + channel);
}
// The stem carries one %c for the channel letter: field("MOVE_CUR_%c", 2) gives MOVE_CUR_C.
std::string field(const char* stem, int channel) {
    return format(stem, letter(channel));
}

// A marker time of the polarity pulse window in tenths of a millisecond, on
// a sweep of `sweep_points`.
std::string pulse_time(long sweep_points, long point, long period) {
    // Milliseconds covered by the whole sweep for pulse time codes 0 to 5; the last sweep point
    // falls exactly on this value.
    static constexpr long kSpan[6] = {75, 30, 20, 15, 10, 3};
    // A sweep of n points has n - 1 intervals; the floor of 1 keeps a sweep of one point or none
    // from dividing by zero.
    const long points = std::max<long>(sweep_points - 1, 1);
    // Multiplying before dividing keeps the tenths in whole numbers: on 201 points, code 0 and
    // point 100 give 75 * 100 * 10 / 200 = 375, printed as 37.5 ms.
    const long t = at_or(kSpan, period, 75L) * point * 10 / points;
    return format("%2ld.%1ld ms", t / 10, t % 10);
}

// For these filter types the FBW field is printed as a frequency in Hz; for the others it is a
// bandwidth, shown beside the harmonic number.
bool fixed_frequency(long type) {
    return type == 3 || type == 5 || type == 6 || type == 8;
}

}  // namespace

// Code 2047 is 0 dB and 4096 codes span 80 dB, so 3071 gives 1024 * 80 / 4096 = 20 dB. A negative
// code shows as 0 dB.
float tolerance_to_db(std::int16_t raw) {
    return raw < 0 ? 0.0f : static_cast<float>((raw - 2047) * 80.0 / 4096);
}

// The 30 slots run P1 to P7 high (0-6), P1 to P7 low (7-13), 0 high (14), M1 to M7 high (15-21), 0
// low (22) and M1 to M7 low (23-29); the labels depend on that order. Slot 9, for example, is the
// low value of P3. No item is counted here, because log_freq_average_changes has done so before it
// calls.
void log_tolerance_changes(Entry& e, const std::int16_t (&stored)[30]) {
    for (int i = 0; i < 30; ++i) {
        const std::int16_t held = e.loaded.setup.tol[0][0][i];
        if (stored[i] == held) continue;
        std::string label;
        if (i < 7)
            label = format("P%d high value changed", i + 1);
        else if (i < 14)
            label = format("P%d low value changed", i - 6);
        else if (i == 14)
            label = " 0 high value changed";
        else if (i < 22)
            label = format("M%d high value changed", i - 14);
        else if (i == 22)
            label = " 0 low value changed";
        else
            label = format("M%d low value changed", i - 22);
        // The labels are all shorter than 26 characters, so this only pads them and lines up the
        // "from:" column.
        label.resize(26, ' ');
        e.print("%sfrom: %6.2f dB to %6.2f dB\n", label.c_str(), tolerance_to_db(stored[i]),
                tolerance_to_db(held));
    }
}

// The type's value matters only when the station takes its I/O switch from the type; in another
// mode the two sides are not even compared.
void log_io_switch_changes(Entry& e, const SetupSides& s) {
    if (g_settings.hw_config[kHwIoSwitchMode] != kIoSwitchFromType) return;
    const long a = s.raw_value("IO_8_15"), b = s.new_value("IO_8_15");
    if (a == b) return;
    e.count_item();
    e.print("I/O switch setting changed     from: %1d to %1d\n", static_cast<int>(a),
            static_cast<int>(b));
}

// A difference in one of the six fields is enough to log the whole test, since the text of a side
// describes all of its settings together.
void log_polarity_changes(Entry& e, const SetupSides& s) {
    const char* fields[5] = {"PULS_ON", "PULS_FREQ", "PULS_PP", "PULS_START", "PULS_END"};
    bool same = s.old_value("PULS_POS") == s.new_value("PULS_POS");
    for (const char* f : fields) same = same && s.old_value(f) == s.new_value(f);
    if (same) return;
    e.count_item();
    static const char* const kPeriod[6] = {"50", "20", "10", " 5", " 3", "<3"};
    auto describe = [&](bool old_side) {
        auto v = [&](const char* f) { return old_side ? s.old_value(f) : s.new_value(f); };
        const long stored = v("PULS_FREQ");
        // The clamp keeps the index within the six entries of kPeriod and kSpan. A stored code 7
        // is printed as "pulse time code 7", while its marker times are worked out with code 5.
        const long period = std::clamp(stored, 0L, 5L);
        const long pos = v("PULS_POS");
        // A code past the six pulse times is named as stored.
        const std::string time = period == stored ? format("%s mSec", kPeriod[period])
                                                  : format("pulse time code %ld", stored);
        std::string text = format("%s, %s, %s,", time.c_str(),
                                  at_or(field_words::kPulsePolarity, v("PULS_PP"), ""),
                                  field_words::kPulsePosition[pos == 1 ? 1 : 0]);
        const long start = v("PULS_START"), end = v("PULS_END");
        // The markers need a start of zero or more that lies before the end; an empty or reversed
        // window is shown as off.
        if (start < 0 || start >= end) return text + " markers OFF\n";
        // Markers are point numbers, so each side is scaled with its own sweep: once the number of
        // points changes, the same marker stands for another time.
        const long points = (old_side ? s.old_sweep() : s.new_sweep()).points;
        return text + " markers " + pulse_time(points, start, period) + " - " +
               pulse_time(points, end, period) + "\n";
    };
    if (s.old_value("PULS_ON") == 0 && s.new_value("PULS_ON") != 0) {
        e.write("Polarity test changed          from: OFF\n");
    } else {
        e.write("Polarity test changed          from: " + describe(true));
        if (s.new_value("PULS_ON") == 0) {
            e.print("%sOFF\n", kTo.data());
            return;
        }
    }
    e.write(std::string(kTo) + describe(false));
}

// Reference and tolerance are held in tenths: 905 prints as 90.5 dB and 25 as 2.5 %.
void log_loudness_changes(Entry& e, const SetupSides& s) {
    const char* fields[3] = {"LOUDNESS", "LOUD_REF", "LOUD_TEST"};
    bool same = true;
    for (const char* f : fields) same = same && s.old_value(f) == s.new_value(f);
    if (same) return;
    e.count_item();
    auto text = [&](bool old_side) {
        auto v = [&](const char* f) { return old_side ? s.old_value(f) : s.new_value(f); };
        return format("%s => %6.1f dB +/- %2.1f %%\n",
                      at_or(field_words::kLoudness, v("LOUDNESS"), ""), v("LOUD_REF") / 10.0,
                      v("LOUD_TEST") / 10.0);
    };
    // A test that was off shows OFF rather than the new values twice.
    e.write("Loudness test changed          from: " +
            (s.old_value("LOUDNESS") != 0 ? text(true) : "OFF\n"));
    // The finished text holds a bare percent sign, so it goes through write; print would read it
    // as part of a format.
    e.write(std::string(kTo) + text(false));
}

// Logged only for a channel enabled in memory. 4096 steps make 80 dB, or 50 dB on channel C, so a
// value of 2048 is 40.0 dB on A and 25.0 dB on C; zero is shown as OFF.
void log_move_changes(Entry& e, const SetupSides& s, int c) {
    if (e.loaded.setup.group_enabled[0][c] != 1) return;
    const std::string f = field("MOVE_CUR_%c", c);
    const long a = s.old_value(f.c_str()), b = s.new_value(f.c_str());
    if (a == b) return;
    e.count_item();
    const double k = c == 2 ? 50.0 : 80.0;
    auto text = [&](long v) {
        return v == 0 ? std::string("OFF") : format("%6.1f %s", k * v / 4096, "dB");
    };
    e.print("Channel %c move data            from: %s\n", letter(c), text(a).c_str());
    e.print("%s%s\n", kTo.data(), text(b).c_str());
}

// Field names count from 1, so channel index 1 reads F2_TYPE, F2_HAR and F2_FBW. The stored type
// comes back on each path, also when nothing changed, because the filter limits can differ while
// the filter itself does not.
long log_filter_changes(Entry& e, const SetupSides& s, int c) {
    const int n = c + 1;
    const long type_a = s.old_value(format("F%d_TYPE", n).c_str()),
               type_b = s.new_value(format("F%d_TYPE", n).c_str());
    const std::string har = format("F%d_HAR", n), fbw = format("F%d_FBW", n);
    bool same = type_a == type_b && s.old_value(har.c_str()) == s.new_value(har.c_str()) &&
                s.old_value(fbw.c_str()) == s.new_value(fbw.c_str());
    const std::string disp = format("F%d_DISP", n), gain = format("F%d_GAIN", n);
    // Channel A is compared without display and gain, and its details text leaves them out as
    // well.
    if (c > 0) {
        same = same && s.old_value(disp.c_str()) == s.new_value(disp.c_str()) &&
               s.old_value(gain.c_str()) == s.new_value(gain.c_str());
    }
    if (same) return type_a;
    e.count_item();
    auto details = [&](bool old_side) {
        auto v = [&](const std::string& f) {
            return old_side ? s.old_value(f.c_str()) : s.new_value(f.c_str());
        };
        const long type = v(format("F%d_TYPE", n));
        // The field holds hundredths: 100000 prints as 1000 Hz for a fixed-frequency type, and 50
        // as a bandwidth of 0.50 for the others.
        const double width = v(fbw) * 0.01;
        if (c == 0) {
            return fixed_frequency(type)
                       ? format("freq. %5.0f Hz\n", width)
                       : format("harmonic %2d, Bw %4.2f\n", static_cast<int>(v(har)), width);
        }
        const int gain_db = v(gain) == 1 ? 20 : 0;
        const char* display = at_or(field_words::kDisplay, v(disp), "");
        return fixed_frequency(type)
                   ? format("freq. %5.0f Hz, Gain %2d dB, Display %s\n", width, gain_db, display)
                   : format("harmonic %2d, Bw %4.2f, Gain %d dB, Display %s\n",
                            static_cast<int>(v(har)), width, gain_db, display);
    };
    const char* separator = c == 0 ? ", " : " ";
    const std::string from_label = format("Filter CH %c changed            from: ", letter(c));
    // Only the lowest bit of the stored valid word counts. Without it the stored side shows its
    // filter type and no details, just as the in-memory side does when its channel is not enabled.
    const long valid_a = s.old_value(field("%c_VALID", c).c_str()) & 1;
    const bool enabled = e.loaded.setup.group_enabled[0][c] == 1;
    if (type_a == 0) {
        if (type_b == 0) return type_a;
        e.write(from_label + "OFF\n");
    } else {
        e.write(from_label + at_or(field_words::kFilterType, type_a, "") + separator +
                (valid_a == 1 ? details(true) : "\n"));
        if (type_b == 0) {
            e.print("%sOFF\n", kTo.data());
            return type_a;
        }
    }
    e.write(std::string(kTo) + at_or(field_words::kFilterType, type_b, "") + ", " +
            (enabled ? details(false) : "\n"));
    return type_a;
}

// F_LIMIT packs the limits of channels B, C and D into one word. Each channel is compared through
// a mask of its own bits, so a change on one does not log the others, and a channel with no filter
// on either side is passed over even if its bits differ.
void log_filter_limit_changes(Entry& e, const SetupSides& s, long f2_type, long f3_type,
                              long f4_type) {
    // Entry 0 applies when none of the channel's bits is set, entries 1 to 3 to its first, second
    // and third bit.
    static constexpr int kKhz[4] = {45, 22, 52, 34};
    const bool high_rate = max_frequency() == 50000;
    struct Channel {
        char letter;
        const char* type_field;
        long stored_type;
        int bits[3];
    };
    const Channel channels[3] = {{'B', "F2_TYPE", f2_type, {0x01, 0x08, 0x10}},
                                 {'C', "F3_TYPE", f3_type, {0x04, 0x80, 0x100}},
                                 {'D', "F4_TYPE", f4_type, {0x02, 0x20, 0x40}}};
    const long from = s.raw_value("F_LIMIT"), to = s.new_value("F_LIMIT");
    for (const Channel& ch : channels) {
        // Unless the maximum frequency is 50000, the second and third bits are left out of both
        // the comparison and the printed value.
        const int used = high_rate ? 3 : 1;
        auto index = [&](long word) {
            int i = 0;
            for (int b = 0; b < used; ++b) {
                // A later bit wins over an earlier one. For channel B with three bits in use, 0x08
                // and 0x09 both give index 2, which is 52 KHz, and a word with none of its bits
                // gives 45 KHz.
                if (word & ch.bits[b]) i = b + 1;
            }
            return i;
        };
        int mask = 0;
        for (int b = 0; b < used; ++b) mask |= ch.bits[b];
        const long held_type = s.new_value(ch.type_field);
        if ((from & mask) == (to & mask) || (held_type == 0 && ch.stored_type == 0)) continue;
        e.count_item();
        e.print("Filter %c limit changed         from: %s\n", ch.letter,
                ch.stored_type == 0 ? "OFF" : format("%d KHz", kKhz[index(from)]).c_str());
        e.print("%s%s\n", kTo.data(),
                held_type == 0 ? "OFF" : format("%d KHz", kKhz[index(to)]).c_str());
    }
}

void log_freq_average_changes(Entry& e, const SetupSides& s, const char* type_name) {
    // The tolerances of the type's own V7F_AVE record.
    std::int16_t stored_tol[30];
    bool tol_differs = false;
    // Without a stored record the in-memory tolerances are copied in, so a missing record is not
    // reported as a tolerance change. A field that yields no number counts as 0.
    const bool have_tol = seek_type(g_typedb.tables.f_ave.table, type_name);
    for (int i = 0; i < 30; ++i) {
        const std::string f = format("TOL_%d", i + 1);
        stored_tol[i] =
            have_tol ? static_cast<std::int16_t>(
                           TableRecord(g_typedb.tables.f_ave.table).number(f, false).value_or(0))
                     : e.loaded.setup.tol[0][0][i];
        tol_differs = tol_differs || stored_tol[i] != e.loaded.setup.tol[0][0][i];
    }
    const long sa = s.old_value("FAVE_START"), ea = s.old_value("FAVE_END");
    const long sb = s.new_value("FAVE_START"), eb = s.new_value("FAVE_END");
    // A single differing tolerance opens this part even when start and end are the same.
    if (sa != sb || ea != eb || tol_differs) {
        e.count_item();
        // A negative start or end point means that the test is off on that side.
        const bool on_a = sa >= 0 && ea >= 0, on_b = sb >= 0 && eb >= 0;
        auto reference = [&](bool old_side) {
            const long level = old_side ? s.old_value("FAVE_REF") : s.new_value("FAVE_REF");
            const long lin = old_side ? s.old_value("A_LIN_LOG") : s.new_value("A_LIN_LOG");
            // A_LIN_LOG 2 is handled like 0; another non-zero value, or a negative level, shows
            // the reference as OFF.
            if (level < 0 || (lin == 2 ? 0 : lin) != 0) return std::string("ref = OFF\n");
            return format("ref = %6.2f dB\n",
                          curve_value_to_unit(e.loaded, 0, static_cast<short>(level), 0, 0));
        };
        auto span = [&](long start, long end, const Sweep& sweep) {
            return format("%5.1f Hz - %5.1f Hz, ", point_frequency(sweep, start),
                          point_frequency(sweep, end));
        };
        if (on_a) {
            e.write("Freq ave. test changed         from: " + span(sa, ea, s.old_sweep()) +
                    reference(true));
            if (on_b) {
                e.write(std::string(kTo) + span(sb, eb, s.new_sweep()) + reference(false));
                // Single tolerances are listed only when the test is on before and after the
                // change.
                log_tolerance_changes(e, stored_tol);
            } else {
                e.print("%sOFF\n", kTo.data());
            }
        } else if (on_b) {
            e.write("Freq ave. test changed         from: OFF\n");
            e.write(std::string(kTo) + span(sb, eb, s.new_sweep()) + reference(false));
        }
    }
    const long ha = s.old_value("AVE_HIGH"), la = s.old_value("AVE_LOW");
    const long hb = s.new_value("AVE_HIGH"), lb = s.new_value("AVE_LOW");
    // The limits are hundredths of a dB, so 150 prints as 1.5 dB, and both lines appear even if
    // only one limit changed. Two zero limits stand for a test that is off: the OFF to ON line
    // goes ahead of the limits, the ON to OFF line after them.
    if (ha != hb || la != lb) {
        e.count_item();
        const std::string upper = format(
            "F-Ave. flag test Upper Limit   from: %6.1f dB to %6.1f dB\n", ha * 0.01, hb * 0.01);
        const std::string lower = format(
            "F-Ave. flag test Lower Limit   from: %6.1f dB to %6.1f dB\n", la * 0.01, lb * 0.01);
        if (ha == 0 && la == 0)
            e.write("Freq ave. flag test changed    from: OFF to ON\n" + upper + lower);
        else if (hb == 0 && lb == 0)
            e.write(upper + lower + "Freq ave. flag test changed    from: ON to OFF\n");
        else
            e.write(upper + lower);
    }
}

}  // namespace changelog

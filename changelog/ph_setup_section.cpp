/*
 * Compares a type's stored PH_SETUP record with the setup in memory and prints the differences
 * into a change log entry. Both sides are first brought to the same form: the data is written as a
 * record, read back and written again, so that rounding or limits applied on the way do not show
 * up as changes. The comparison then runs field by field through small lambdas that fetch both
 * values by field name, return when they are equal, and otherwise count one item and print its
 * text. Point numbers become frequencies through the sweep of their own side. Reading back borrows
 * the loaded type's setup for a moment, so nothing else may use it meanwhile.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "changelog/sections.h"
#include "changelog/setup_items.h"
#include "typedb/field_words.h"
#include "typedb/ph_setup_table.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace changelog {

namespace {

// POINT of the type's stored V7SETUP record as a read takes it; `otherwise`
// for a type not stored there.
std::int16_t stored_point_count(const char* type_name, std::int16_t otherwise) {
    // The seek comes first because TableRecord reads the record the table then stands on.
    // `otherwise` also serves when a record is found but yields no point count.
    dbase::Table* setup = g_typedb.tables.setup.table;
    if (!seek_type(setup, type_name)) return otherwise;
    return point_count_of(TableRecord(setup)).value_or(otherwise);
}

constexpr const auto& kChannel = field_words::kChannel;
// Indexed by the stored code, in steps of 10 downwards: code 0 is 80 dB, code 3 is 50 dB, code 7
// is 10 dB.
constexpr int kRangeDb[8] = {80, 70, 60, 50, 40, 30, 20, 10};

// The type's PH_SETUP record as the save would store it (read and written
// again) beside the in-memory setup as the save will store it. The stored
// record is read on the type's stored point count, which bounds its points,
// not on the one in memory.
class PhSides {
  public:
    // Fills the new side before looking for the stored record, so a type without one still has new
    // values to report. `type_name` picks the record, while the values in memory come from
    // `loaded`.
    PhSides(LoadedType& loaded, const char* type_name) {
        // Fetched once so that encoding and decoding work on the same base; a differing base
        // between the two could shift the delay and show a change that is none.
        const int base = phase_delay_base();
        auto encode = [base](LoadedType& l, RecordOut& r) { encode_ph_setup_record(l, r, base); };
        // Both sides as a read would leave them and the save would store them.
        auto read_back_on = [&](std::int16_t points) {
            // The returned lambda outlives this call, so `points`, `base` and `encode` are
            // captured by value; `loaded` is a reference to the caller's object and may be
            // captured as one.
            return [&loaded, encode, base, points](const RecordIn& record) {
                // Decoding writes into the loaded type, so its whole setup is copied first and put
                // back below, whether the decoding succeeded or not. Without this, logging a
                // change would alter the setup about to be saved.
                auto kept = std::make_unique<TypeSetup>(loaded.setup);
                // Must be set before the decoding, which takes the number of points from here. A
                // stored record of a 100 point type is thus read on 100 points even when memory
                // now holds 200.
                loaded.setup.POINT[0] = points;
                std::optional<MemoryRecord> out;
                // A result of zero means the record was read; for a non-zero one `out` stays empty
                // and the caller chooses what to use instead.
                if (!decode_ph_setup_record(loaded, record, 0, 0, base))
                    out = encode_in_memory(loaded, encode);
                loaded.setup = *kept;
                return out;
            };
        };
        const MemoryRecord held = encode_in_memory(loaded, encode);
        // When the encoded setup cannot be read back, the plain encoding stands in for the new
        // side, so there is a new side in either case.
        new_ = read_back_on(loaded.setup.POINT[0])(held).value_or(held);
        // Leaves found_ false and the old side empty; old_value then gives 0 for its fields, which
        // callers must not take for stored values.
        if (!seek_type(g_typedb.tables.ph_setup.table, type_name)) return;
        found_ = true;
        // This seek moves the V7SETUP table, not PH_SETUP, so the PH_SETUP record found above is
        // still the current one in the next statement.
        const std::int16_t stored_points = stored_point_count(type_name, loaded.setup.POINT[0]);
        old_ = stored_as_read(TableRecord(g_typedb.tables.ph_setup.table), ph_setup_fields(),
                              {&loaded, 0, 0, &base}, held, read_back_on(stored_points));
        keep_stored_fields(loaded.as_read, new_, old_, g_typedb.tables.ph_setup.table,
                           padded_type_name(type_name), held);
    }
    bool found() const { return found_; }
    // A field that a side lacks counts as 0 on both accessors alike, so a field missing from both
    // never looks changed.
    long old_value(const char* f) const { return old_.number(f).value_or(0); }
    long new_value(const char* f) const { return new_.number(f).value_or(0); }
    // Held = stored / the field's factor.
    static double held(const char* f, long stored) {
        // With a factor of 10 a stored 125 gives 12.5. An unknown field or a factor of 1 or less
        // returns the number as it is. Calling it with 1 gives the multiplier from stored to held
        // values, which the QR limits use.
        const FieldDef* d = find_field(ph_setup_fields(), f);
        return d && d->factor > 1 ? static_cast<double>(stored) / d->factor
                                  : static_cast<double>(stored);
    }

  private:
    bool found_ = false;
    MemoryRecord old_, new_;
};

}  // namespace

// Logs nothing for equal sides. The order of the calls below is the order of the lines in the
// entry, and each label carries its own padding, so a reworded label needs its columns lined up
// again.
void log_ph_setup_changes(Entry& e, const SetupSides& sides, const char* type_name) {
    const PhSides s(e.loaded, type_name);
    // Each side's points are frequencies of its own sweep.
    const Sweep old_sweep = sides.old_sweep(), new_sweep = sides.new_sweep();
    // A type without a record has every test off on the stored side; nothing
    // else of it is known.
    auto sw = [&](const char* f, const char* label) {
        // Compares on and off, not the raw numbers: going from 1 to 2 is no change, from 0 to 1 it
        // is. Without a stored record the old state is off, so a test switched off in memory
        // prints nothing.
        const bool was_on = s.found() && s.old_value(f) > 0;
        if (was_on == (s.new_value(f) > 0)) return;
        e.count_item();
        e.print("%sfrom: %s\n", label, was_on ? "ON to OFF" : "OFF to ON");
    };
    // The early return keeps the other fields out: their old values would read as 0, and a channel
    // code of 2 would be logged as a change from code 0 that was never stored.
    if (!s.found()) {
        // Only the first element spells out std::pair; it fixes the element type for the braces
        // that follow. The labels repeat those of the sw calls further down and have to be kept
        // the same as them.
        for (auto [f, label] : {std::pair{"P_ON", "Phase Test changed             "},
                                {"T_ON", "Thd Test changed               "},
                                {"N_ON", "Noise Check changed            "},
                                {"B_ON", "Bl Test changed                "},
                                {"H_ON", "Hi-2 Test changed              "},
                                {"R23_ON", "R-23 Test changed               "}})
            sw(f, label);
        return;
    }
    // Lines of a field that differs; `text` gives a side's value as shown.
    auto one_line = [&](const char* f, const char* line, auto text) {
        // Equality is judged on the stored numbers, not on their texts. `line` must hold exactly
        // two %s, the old text first.
        const long a = s.old_value(f), b = s.new_value(f);
        if (a == b) return;
        e.count_item();
        // The strings made by `text` live until the end of this statement, which is long enough
        // for their c_str pointers.
        e.print(line, text(a).c_str(), text(b).c_str());
    };
    // Compares point numbers, not frequencies: if both sides hold point 20, nothing is printed
    // even when the two sweeps put that point at different frequencies.
    auto point_line = [&](const char* f, const char* line) {
        const long a = s.old_value(f), b = s.new_value(f);
        if (a == b) return;
        e.count_item();
        e.print(line, point_frequency(old_sweep, a), point_frequency(new_sweep, b));
    };
    // For texts too long for one line: the change counts as one item but prints two lines, the
    // second opened by kTo. Each format takes one %s.
    auto two_lines = [&](const char* f, const char* from_line, const char* to_line, auto text) {
        const long a = s.old_value(f), b = s.new_value(f);
        if (a == b) return;
        e.count_item();
        e.print(from_line, text(a).c_str());
        e.print((std::string(kTo) + to_line).c_str(), text(b).c_str());
    };
    // Turns a table into a function from code to entry, with an empty text as the fallback. It
    // keeps a reference to the table, so it must be given one that outlives the call, not a
    // temporary.
    auto name = [](const auto& table) {
        return [&table](long v) { return std::string(at_or(table, v, "")); };
    };
    // Takes the direction from the stored side alone: a stored 0 prints OFF to ON, anything else
    // ON to OFF. That suits fields with just two states; sw, in contrast, tests both sides for
    // being above 0.
    auto on_stored = [&](const char* f, const char* label) {
        const long a = s.old_value(f), b = s.new_value(f);
        if (a == b) return;
        e.count_item();
        e.print("%sfrom: %s\n", label, a == 0 ? "OFF to ON" : "ON to OFF");
    };
    // The label is joined into a temporary format string that lasts until two_lines returns, so
    // its pointer stays valid for the printing. db_range and db_window rely on the same.
    auto smooth = [&](const char* f, const char* label) {
        two_lines(f, (std::string(label) + "from: %s\n").c_str(), "%s\n", smoothing_text);
    };
    auto db_range = [&](const char* f, const char* label) {
        two_lines(f, (std::string(label) + "from: %s dB\n").c_str(), "%s dB\n",
                  [](long v) { return format("%2d", at_or(kRangeDb, v, 0)); });
    };
    // The stored window counts steps of 10 dB: 3 is shown as 30 dB down from top.
    auto db_window = [&](const char* f, const char* label) {
        two_lines(f, (std::string(label) + "from: %s dB down from top\n").c_str(),
                  "%s dB down from top\n",
                  [](long v) { return format("%2d", static_cast<int>(v * 10)); });
    };

    // The switch does not gate the lines after it: differing phase fields are logged even when the
    // test is off on both sides. The other test groups below work the same way.
    sw("P_ON", "Phase Test changed             ");
    one_line("P_CH", "Phase Display Channel changed  from: %s to %s\n", name(kChannel));
    // Stored in 96ths of a millisecond: 48 is shown as 0.50 ms, 240 as 2.50 ms.
    one_line("P_DELAY", "Phase Delay changed            from: %s ms to %s ms\n",
             [](long v) { return format("%1.2f", v / 96.0); });
    on_stored("P_FILTER", "Phase Noise Filter changed     ");
    one_line("P_OFFSET", "Phase Offset changed           from: %s deg to %s deg\n",
             [](long v) { return format("%d", static_cast<int>(v)); });
    static constexpr const char* kScale[3] = {"x 1", "x 2", "x 1 & 2"};
    one_line("P_SCALE", "Phase Scale changed\t\t\t   from: %s to %s\n", name(kScale));
    on_stored("P_INV", "Phase Invert changed\t\t   ");
    point_line("P_ST2XPT", "Phase Scale x 2 Start changed  from: %5.1f Hz to %5.1f Hz\n");
    point_line("P_ST4XPT", "Phase Scale x 4 Start changed  from: %5.1f Hz to %5.1f Hz\n");
    point_line("P_STARTPT", "Phase Start Freq. changed      from: %5.1f Hz to %5.1f Hz\n");
    point_line("P_ENDPT", "Phase End Freq. changed        from: %5.1f Hz to %5.1f Hz\n");
    smooth("P_SMOOTH_D", "Phase Smoothing changed\t       ");
    smooth("P_SMOOTH_R", "Phase Ref. smoothing changed   ");
    // Entry i is 8 / (8 - i): code 3 gives 8/5, code 4 gives 8/4, written as 2, and code 7 gives
    // 8.
    static constexpr const char* kPhaseRange[8] = {"1", "8/7", "8/6", "8/5", "2", "8/3", "4", "8"};
    two_lines("P_DISP_R", "Phase Display range changed    from: %s x\n", "%s x\n",
              name(kPhaseRange));
    // The window is a sub view counted from 0 as stored and from 1 as shown.
    two_lines("P_DISP_WIN", "Phase Display window changed   from: %s sub view down from top\n",
              "%s. view\n", [](long v) { return format("%1d", static_cast<int>(v + 1)); });
    db_range("C_DISP_R", "Display range C2 changed       ");
    db_window("C_DISP_WIN", "Display window C2 changed      ");

    sw("T_ON", "Thd Test changed               ");
    one_line("T_CH", "Thd Display Channel changed    from: %s to %s\n", name(kChannel));
    one_line("T_IN", "Thd Input Channel changed      from: %s to %s\n", name(kChannel));
    // These tables are indexed directly by the stored code, so their order is tied to the records:
    // harmonic code 3 is "2+3" and code 0 a blank. Reordering one would mislabel existing data.
    static constexpr const char* kDetector[2] = {"Log", "Spl"};
    static constexpr const char* kHarmonic[5] = {" ", "2.", "3.", "2+3", ">=2"};
    static constexpr const char* kLimit[2] = {"45 Khz", "22 Khz"};
    static constexpr const char* kGain[2] = {"0 dB", "+20 dB"};
    static constexpr const char* kDisplay[3] = {"Abs.", "Rel.", "Rel%"};
    one_line("T_DET", "Thd Detector changed           from: %s to %s\n", name(kDetector));
    one_line("T_HAR", "Thd Harmonic changed           from: %s to %s\n", name(kHarmonic));
    one_line("T_LIMIT", "Thd Limit changed              from: %s to %s\n", name(kLimit));
    one_line("T_GAIN", "Thd Gain changed               from: %s to %s\n", name(kGain));
    one_line("T_DISP", "Thd Display Type changed       from: %s to %s\n", name(kDisplay));
    smooth("T_SMOOTH_D", "Thd Smoothing changed\t       ");
    smooth("T_SMOOTH_R", "Thd Ref. smoothing changed     ");
    db_range("T_DISP_R", "Thd Display range changed      ");
    db_window("T_DISP_WIN", "Thd Display window changed     ");

    sw("N_ON", "Noise Check changed            ");
    one_line("N_CH", "Noise Display Channel changed  from: %s to %s\n", name(kChannel));
    one_line("N_IN", "Noise Input Channel changed    from: %s to %s\n",
             [](long v) { return format("%2d", static_cast<int>(v)); });
    // The gain as the type text's noise line gives it: the input range's dB.
    two_lines("N_GAIN", "Noise Gain changed             from: %s\n", "%s\n",
              [](long v) { return format("%6.1f %s", channel_range_text(v, false), "dB"); });
    smooth("N_SMOOTH_D", "Noise Smoothing changed\t       ");
    smooth("N_SMOOTH_R", "Noise Ref. smoothing changed   ");

    sw("B_ON", "Bl Test changed                ");
    one_line("B_CH", "Bl Display Channel changed     from: %s to %s\n", name(kChannel));
    point_line("B_STARTPT", "Bl Start Freq. changed         from: %5.1f Hz to %5.1f Hz\n");
    point_line("B_ENDPT", "Bl End Freq. changed           from: %5.1f Hz to %5.1f Hz\n");
    // The stored codes start at kBlGainFirst instead of 0, so that value is subtracted to reach
    // the table's first entry.
    one_line("B_GAIN", "Bl gain                       from: %s to %s \n", [](long v) {
        return std::string(at_or(field_words::kBlGain, v - field_words::kBlGainFirst, ""));
    });
    smooth("B_SMOOTH_D", "Bl Smoothing changed\t       ");
    smooth("B_SMOOTH_R", "Bl Ref. smoothing changed      ");
    // Code i stands for 100 - 10 * i percent: code 3 gives 70.
    static constexpr int kBlRange[10] = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    two_lines("B_DISP_R", "Bl Display range changed       from: %s %%\n", "%s %%\n",
              [](long v) { return format("%3d", at_or(kBlRange, v, 0)); });
    // Shown as stored, without the 1 that the phase window adds.
    two_lines("B_DISP_WIN", "Bl Display window changed      from: %s view from 0%%\n",
              "%s view from 0%%\n", [](long v) { return format("%1d", static_cast<int>(v)); });

    sw("H_ON", "Hi-2 Test changed              ");
    one_line("H_CH", "Hi-2 Display Channel changed   from: %s to %s\n", name(kChannel));
    one_line("H_IN", "Hi-2 Input Channel changed     from: %s to %s\n", name(kChannel));
    one_line("H_LIMIT", "Hi-2 Limit changed             from: %s to %s dB\n",
             [](long v) { return format("%d", static_cast<int>(v)); });
    smooth("H_SMOOTH_D", "Hi-2 Smoothing changed\t        ");
    smooth("H_SMOOTH_R", "Hi-2 Ref. smoothing changed    ");

    // The R test: markers and limits.
    const long rs_a = s.old_value("R_START"), re_a = s.old_value("R_END");
    const long rs_b = s.new_value("R_START"), re_b = s.new_value("R_END");
    // Start and end are judged together, so moving both markers still counts as one item.
    if (rs_a != rs_b || re_a != re_b) {
        e.count_item();
        // A negative marker means off, while 0 is a valid point. From -1 and -1 to 12 and 40 this
        // prints OFF to ON with points 12 and 40 on the new sweep.
        if (rs_b >= 0 && re_b >= 0 && (rs_a < 0 || re_a < 0)) {
            e.print(
                "R Test marker changed          from: OFF to ON start:%6.1f Hz to end:%6.1f Hz\n",
                point_frequency(new_sweep, rs_b), point_frequency(new_sweep, re_b));
        } else if (rs_a >= 0 && re_a >= 0 && (rs_b < 0 || re_b < 0)) {
            e.write("R Test marker changed          from: ON to OFF\n");
        } else if (rs_a >= 0 && re_a >= 0 && rs_b >= 0 && re_b >= 0) {
            // The test is on at both sides here, so each marker that moved gets its own line.
            if (rs_a != rs_b)
                e.print("R Test start marker changed    from: %6.1f Hz to %6.1f Hz\n",
                        point_frequency(old_sweep, rs_a), point_frequency(new_sweep, rs_b));
            if (re_a != re_b)
                e.print("R Test end marker changed      from: %6.1f Hz to %6.1f Hz\n",
                        point_frequency(old_sweep, re_a), point_frequency(new_sweep, re_b));
        }
    }
    // High and low limits of the R and QR tests: on, off or changed.
    auto limits = [&](const char* high, const char* low, const char* on_line, const char* off_line,
                      const char* high_line, const char* low_line, double scale) {
        // Unlike the markers, a limit of 0 counts as off. `scale` turns stored numbers into shown
        // ones and is applied only when printing; the comparisons use the stored numbers.
        const long ha = s.old_value(high), la = s.old_value(low), hb = s.new_value(high),
                   lb = s.new_value(low);
        if (ha == hb && la == lb) return;
        e.count_item();
        // One limit coming on is enough: with high staying at 500 and low going from 0 to 200, a
        // scale of 0.1 prints OFF to ON with high 50.0 and low 20.0.
        if ((hb > 0 && ha <= 0) || (lb > 0 && la <= 0)) {
            e.print(on_line, hb * scale, lb * scale);
        } else if (ha > 0 && la > 0 && (hb <= 0 || lb <= 0)) {
            e.write(off_line);
        } else if (hb > 0 && ha > 0 && lb > 0 && la >= 0) {
            if (ha != hb) e.print(high_line, ha * scale, hb * scale);
            if (la != lb) e.print(low_line, la * scale, lb * scale);
        }
    };
    limits("R_HIGH", "R_LOW",
           "R Test changed                 from: OFF to ON high:%6.1f Hz low:%6.1f Hz\n",
           "R Test changed                 from: ON to OFF\n",
           "R Test high limit changed      from: %6.1f Hz to %6.1f Hz\n",
           "R Test low limit changed       from: %6.1f Hz to %6.1f Hz\n", 0.1);
    // The mode in memory alone tells which way it changed.
    if (const long a = s.old_value("R_MODE"), b = s.new_value("R_MODE"); a != b) {
        e.count_item();
        e.write(b == 0 ? "R Test Max-Min changed         from: MAX to MIN\n"
                       : "R Test Max-Min changed         from: MIN to MAX\n");
    }

    sw("R23_ON", "R-23 Test changed               ");
    one_line("R23_CH", "R-23 Display Channel changed    from: %s to %s\n", name(kChannel));
    one_line("R23_IN", "R-23 Input Channel changed      from: %s to %s\n",
             [](long v) { return format("%d", static_cast<int>(v)); });
    smooth("R23SMOOTHD", "R-23 Smoothing changed\t         ");
    smooth("R23SMOOTHR", "R-23 Ref. smoothing changed     ");
    point_line("R23_START", "R-23 Start Freq. changed        from: %5.1f Hz to %5.1f Hz\n");
    point_line("R23_END", "R-23 End Freq. changed          from: %5.1f Hz to %5.1f Hz\n");
    // Code i of the range is 40 - 10 * i, and of the window below 10 * i - 40: range code 1 gives
    // 30 dB, window code 5 gives 10 dB.
    static constexpr int kR23Range[9] = {40, 30, 20, 10, 0, -10, -20, -30, -40};
    static constexpr int kR23Window[8] = {-40, -30, -20, -10, 0, 10, 20, 30};
    two_lines("R23_DISP_R", "R-23 Display range changed      from: %s dB\n", "%s dB\n",
              [](long v) { return format("%2d", at_or(kR23Range, v, 0)); });
    two_lines("R23_DISP_W", "R-23 Display window changed     from: %s dB down from top\n",
              "%s dB down from top\n",
              [](long v) { return format("%2d", at_or(kR23Window, v, 0)); });

    // QR limits in ohm: stored in tenths, held as ohm.
    limits("QR_HIGH", "QR_LOW",
           "QR Test changed                 from: OFF to ON - High= %6.1f ohm Low= %6.1f ohm\n",
           "QR Test changed                 from: ON to OFF\n",
           "QR Test high limit changed      from: %6.1f ohm to %6.1f ohm\n",
           "QR Test low limit changed       from: %6.1f ohm to %6.1f ohm\n",
           PhSides::held("QR_HIGH", 1));
    // Stored in tenths: 25 is shown as 2.5.
    two_lines("WAKEUP", "Wakeup time changed            from: %s\n", "%s\n",
              [](long v) { return format("%3.1f", v / 10.0); });
}

}  // namespace changelog

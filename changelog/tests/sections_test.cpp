/*
 * Checks the text of a change log entry against single settings changed between the stored type
 * and the type in memory. In the table-driven tests a case fills memory, stores it, reads it back
 * from the tables and then changes memory, so that the entry written next should hold that change
 * and nothing else. The longer tests at the end arrange the two sides by hand, to cover records
 * the reader refuses, a lowered point count, fields the save leaves alone and a missing phase
 * record. The stored type, the loaded type and the log file are shared state, so the order of
 * storing, reading, changing and writing matters in each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "entry_fixture.h"
#include "typedb/as_read.h"
#include "typedb/table_groups.h"

namespace {

using changelog::write_change_log;

// One change: the stored type set up by `stored`, memory changed by `held`,
// and the lines the entry must hold between its author line and its end
// (the backup line included when one is made).
struct Case {
    // Goes into SCOPED_TRACE, so a failure names the case that caused it; the loop itself would
    // not show which one ran.
    const char* what;
    std::function<void()> stored;
    // Runs after the read back and touches memory only. The tables keep what `stored` left, and
    // that difference is what the entry reports.
    std::function<void()> held;
    // Compared as one whole string, so an extra item, a missing one or a changed blank fails the
    // case. An empty string expects that the change gives no line.
    std::string lines;
};

class SectionTest : public EntryTest {
  protected:
    // The entry's lines after the author line, "\n" line ends; empty when no
    // entry was written.
    std::string entry_lines() {
        std::string text;
        // The expected strings end their lines in a bare "\n", so each carriage return is dropped
        // before anything is searched or compared.
        for (char c : log_text()) {
            if (c != '\r') text += c;
        }
        const std::string author = "Changes made by: ****\n";
        const auto at = text.find(author);
        if (at == std::string::npos) return {};
        // The search starts at the author line, so stars above it cannot end the text too early.
        // If none follow, `end` is npos and substr simply runs to the end of the log.
        const auto end = text.find(kStars, at);
        return text.substr(at + author.size(), end - at - author.size());
    }
    void run(const Case& c) {
        SCOPED_TRACE(c.what);
        // entry_lines() takes the first author line it finds, so the log of the case before must
        // be gone or its entry would be compared again.
        sys::remove_file("C:\\HOME\\LOG\\V7_LOG.TXT");
        changelog::reset_entry_stamps();
        // Storing has to come before `held`: a change made earlier would be stored as well and
        // then leave no difference to log.
        make_stored_type_with(c.stored);
        c.held();
        // A failed ASSERT returns from run() only. The comparison for this case is skipped, while
        // the loop in the calling test goes on to the next case.
        ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
        EXPECT_EQ(entry_lines(), c.lines);
    }
    // The stored type after `stored` changed memory; memory then read back
    // from the tables, as the program holds a loaded type.
    void make_stored_type_with(const std::function<void()>& stored) {
        make_stored_type();
        stored();
        // Storing and then reading back gives memory the values as the tables hold them, so what
        // differs later comes from the change under test and not from the way a value is stored.
        store_type();
        read_setup_of_type(kType, 0, 0);
        read_ph_setup_record(kType, 0, 0);
        read_s_ave_record(kType, 0, 0);
    }
};

// Start of the second line of an item that shows its old and new value on separate lines. Items
// that show both on one line, such as the EBP limit, do without it.
const std::string kTo = "                                 to: ";
// For cases that start from the type just as make_stored_type() sets it up.
auto nothing = [] {};

TEST_F(SectionTest, SetupItems) {
    // The expected values show how raw fields are printed. P_DELAY counts tenths, so 125 reads
    // 12.5. SAVE is a set of bits: going from 1 to 6 clears the approve bit and sets the two
    // others, which gives three items from one field. An old path is padded with blanks to 253
    // characters, hence 253 blanks for an empty path and 247 after the six of "C:\OLD"; the new
    // path is not padded.
    const Case cases[] = {
        {"description filled in", [] { g_typedb.loaded.setup.MEMO[0][0] = 0; },
         [] { std::strcpy(g_typedb.loaded.setup.MEMO[0], "woofer"); }, ""},
        {"description changed", [] { std::strcpy(g_typedb.loaded.setup.MEMO[0], "woofer"); },
         [] { std::strcpy(g_typedb.loaded.setup.MEMO[0], "tweeter"); },
         "Description changed            from: woofer\n" + kTo + "tweeter\n"},
        {"auto save", [] { g_typedb.loaded.setup.SAVE[0] = 1; },
         [] { g_typedb.loaded.setup.SAVE[0] = 6; },
         "Auto Save by Approve changed   from: ON\n" + kTo + "OFF\n" +
             "Auto Save by Reject changed    from: OFF\n" + kTo + "ON\n" +
             "Auto Save Results changed      from: OFF\n" + kTo + "ON\n"},
        {"process delay", [] { g_typedb.loaded.setup.P_DELAY[0] = 125; },
         [] { g_typedb.loaded.setup.P_DELAY[0] = 130; },
         "Process Delay changed          from: 12.5\n" + kTo + "13.0\n"},
        {"output channel", [] { g_typedb.loaded.setup.OUT_CH[0] = 0; },
         [] { g_typedb.loaded.setup.OUT_CH[0] = 1; },
         "Output channel changed         from: A \n" + kTo + "B\n"},
        {"channel switched off", [] { g_typedb.loaded.setup.group_enabled[0][1] = 1; },
         [] { g_typedb.loaded.setup.group_enabled[0][1] = 0; },
         "Channel B changed              from: ON \n" + kTo + "OFF\n"},
        {"multiplexer read as 21", [] { g_typedb.loaded.setup.channel_options.MUX[0][0] = 21; },
         [] { g_typedb.loaded.setup.channel_options.MUX[0][0] = 12; },
         "Multiplex A changed            from:   21\n" + kTo + "  12\n"},
        {"SPL scale dropped",
         [] {
             // The gain stays 8 on both sides and prints as 0.0 db each time; dropping the SPL
             // scale alone is enough to write the item, and only the unit differs between its two
             // lines.
             g_typedb.loaded.setup.channel_gain[0][0] = 8;
             g_typedb.loaded.setup.spl_scale[0][0] = 1;
         },
         [] { g_typedb.loaded.setup.spl_scale[0][0] = 0; },
         "Channel A changed              from:    0.0 db SPL\n" + kTo + "   0.0 db\n"},
        {"right output added", [] { g_typedb.loaded.setup.right_out_on[0] = 0; },
         [] { g_typedb.loaded.setup.right_out_on[0] = 1; },
         "Right Out \t\t\t\t\t\t  from: Off\n" + kTo + "On \n"},
        {"display range of a linear channel", [] { g_typedb.loaded.setup.lin_log[0][1] = 1; },
         [] { g_typedb.loaded.setup.display_range[0][1] = 3; }, ""},
        {"resonance switched off",
         [] {
             // Points 0 and 199 print as the ends of the sweep, 20.0 Hz and 20000.0 Hz. The Q
             // limits are in hundredths, so 250 reads 2.50 and 50 reads 0.50. Setting only
             // RES_START to -1 switches the test off, and the old side still lists its Q settings.
             g_typedb.loaded.setup.RES_START[0][0] = 0;
             g_typedb.loaded.setup.RES_END[0][0] = 199;
             g_typedb.loaded.setup.Q_HIGH[0][0] = 250;
             g_typedb.loaded.setup.Q_LOW[0][0] = 50;
             g_typedb.loaded.setup.Q_TYPE[0][0] = 1;
         },
         [] { g_typedb.loaded.setup.RES_START[0][0] = -1; },
         "Resonance test changed         from:  20.0 Hz - 20000.0 Hz\n"
         "                                     Q-type = Qms Re\n"
         "                                     Q-high =  2.50 Q-low =  0.50\n"
         "F = OFF\n" +
             kTo + "OFF\n"},
        {"data path set where none was stored", [] { g_typedb.loaded.setup.DAT_PATH[0][0] = 0; },
         [] { std::strcpy(g_typedb.loaded.setup.DAT_PATH[0], "C:\\DATA"); },
         "Auto Save Data path changed    from: " + std::string(253, ' ') + "\n" + kTo +
             "C:\\DATA\n"},
        {"result path changed", [] { std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\OLD"); },
         [] { std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\NEW"); },
         "Auto Save Result path changed  from: C:\\OLD" + std::string(247, ' ') + "\n" + kTo +
             "C:\\NEW\n"},
        // A value the line does not show writes no line that says a value
        // changed into itself.
        {"sensitivity frequency of a test that is off",
         [] { g_typedb.loaded.setup.SEN_FREQ[0][0] = 1000; },
         [] { g_typedb.loaded.setup.SEN_FREQ[0][0] = 2000; }, ""},
        {"sensitivity test switched on", [] { g_typedb.loaded.setup.SEN_FREQ[0][0] = 1000; },
         [] { g_typedb.loaded.setup.FREQ_MOVE[0][0] = 1; },
         "Sentivity test CH A changed    from: OFF\n" + kTo + "1000 Hz\n"},
        {"frequency limit of a resonance test whose frequency part is off",
         [] {
             // The range is on, on both sides, so the missing line is due to the frequency part
             // being off and not to the whole resonance test being off.
             g_typedb.loaded.setup.RES_START[0][0] = 0;
             g_typedb.loaded.setup.RES_END[0][0] = 199;
         },
         [] { g_typedb.loaded.setup.F_LOW[0][0] = 5; }, ""},
        {"EBP limit after the items", nothing, [] { g_typedb.loaded.setup.EBP_HIGH[0][0] = 150; },
         "EBP upper limit changed        from:  0.00 to  1.50\n"},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(SectionTest, ChannelTestsAndFilters) {
    const Case cases[] = {
        {"channel B filter off",
         [] {
             // Type, harmonic and bandwidth show up in the old line as TRK-HP, 3 and 1.50; gain
             // and display come from fields the case leaves alone. With type 0 the new side is
             // just OFF, although harmonic and bandwidth are still set.
             g_typedb.loaded.setup.filter_type[0][1] = 2;
             g_typedb.loaded.setup.filter_har[0][1] = 3;
             g_typedb.loaded.setup.filter_fbw[0][1] = 1.5;
         },
         [] { g_typedb.loaded.setup.filter_type[0][1] = 0; },
         "Filter CH B changed            from: TRK-HP   harmonic  3, Bw 1.50, Gain 0 dB, Display "
         "Absolute \n" +
             kTo + "OFF\n"},
        {"channel D filter off in both", nothing,
         [] { g_typedb.loaded.setup.filter_har[0][3] = 4; }, ""},
        {"channel D filter limit", [] { g_typedb.loaded.setup.filter_type[0][3] = 3; },
         [] { g_typedb.loaded.setup.F_LIMIT[0] = 0x02; },
         "Filter D limit changed         from: 45 KHz\n" + kTo + "22 KHz\n"},
        {"move data of channel C", nothing,
         [] { g_typedb.loaded.setup.channel_options.MOVE_CUR[0][2] = 100; },
         "Channel C move data            from: OFF\n" + kTo + "   1.2 dB\n"},
        {"polarity markers equal", [] { g_typedb.loaded.setup.PULS_ON[0][0] = 1; },
         [] {
             // Equal start and end, here both 10, print as markers OFF, the same text as for the
             // markers before the change. The item is written because the fields differ, even
             // though both lines read alike.
             g_typedb.loaded.setup.PULS_START[0][0] = 10;
             g_typedb.loaded.setup.PULS_END[0][0] = 10;
         },
         "Polarity test changed          from: 50 mSec, POSITIVE, First, markers OFF\n" + kTo +
             "50 mSec, POSITIVE, First, markers OFF\n"},
        {"frequency-average flag test off",
         [] {
             // Limits of 1.5 and -1.5 make the flag test ON. With both at 0 it counts as OFF, so
             // the change writes three items: one for each limit and one for the switch.
             g_typedb.loaded.setup.AVE_HIGH[0][0] = 1.5;
             g_typedb.loaded.setup.AVE_LOW[0][0] = -1.5;
         },
         [] { g_typedb.loaded.setup.AVE_HIGH[0][0] = g_typedb.loaded.setup.AVE_LOW[0][0] = 0; },
         "F-Ave. flag test Upper Limit   from:    1.5 dB to    0.0 dB\n"
         "F-Ave. flag test Lower Limit   from:   -1.5 dB to    0.0 dB\n"
         "Freq ave. flag test changed    from: ON to OFF\n"},
        {"one tolerance",
         [] {
             // A range from point 0 to 199 switches the average test on, and a reference of -1
             // prints as OFF. The range is the same on both sides, yet its two lines are expected
             // above the tolerance that did change.
             g_typedb.loaded.setup.FAVE_START[0][0] = 0, g_typedb.loaded.setup.FAVE_END[0][0] = 199,
             g_typedb.loaded.setup.FAVE_REF[0][0] = -1;
             // Tolerances are stored as steps with 2047 as the zero: 2047 prints as 0.00 dB and 0
             // as -39.98 dB, about 0.0195 dB a step.
             g_typedb.loaded.setup.tol[0][0][7] = 0;
         },
         [] { g_typedb.loaded.setup.tol[0][0][7] = 2047; },
         "Freq ave. test changed         from:  20.0 Hz - 20000.0 Hz, ref = OFF\n" + kTo +
             " 20.0 Hz - 20000.0 Hz, ref = OFF\n" +
             "P1 low value changed      from: -39.98 dB to   0.00 dB\n"},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(SectionTest, PhaseFamilySettings) {
    // The base is taken off the stored delay before it is turned into milliseconds: (1010 - 50) /
    // 96 = 10.00 and (1106 - 50) / 96 = 11.00. Another base would shift both printed values.
    g_settings.phase_delay_base = 50;
    // Several raw values are printed in another form: the phase window as its value plus one, so 2
    // and 3 read as views 3 and 4, and the wake-up time in tenths, so 25 reads 2.5. An R mode of 2
    // prints as MAX just as 1 does, while 0 is MIN.
    const Case cases[] = {
        {"phase delay less its base", [] { g_typedb.loaded.setup.PH_P_DELAY[0][0] = 1010; },
         [] { g_typedb.loaded.setup.PH_P_DELAY[0][0] = 1106; },
         "Phase Delay changed            from: 10.00 ms to 11.00 ms\n"},
        {"phase window as a view number", [] { g_typedb.loaded.setup.display_offset[0][5] = 2; },
         [] { g_typedb.loaded.setup.display_offset[0][5] = 3; },
         "Phase Display window changed   from: 3 sub view down from top\n" + kTo + "4. view\n"},
        {"noise gain in dB", [] { g_typedb.loaded.setup.N_GAIN[0][0] = 0; },
         [] { g_typedb.loaded.setup.N_GAIN[0][0] = 17; },
         "Noise Gain changed             from:  -40.0 dB\n" + kTo + "  50.0 dB\n"},
        {"Bl gain", [] { g_typedb.loaded.setup.B_GAIN[0][0] = -2; },
         [] { g_typedb.loaded.setup.B_GAIN[0][0] = 0; },
         "Bl gain                       from:  0.2 to  1.0 \n"},
        {"R mode", [] { g_typedb.loaded.setup.R_MODE[0][0] = 0; },
         [] { g_typedb.loaded.setup.R_MODE[0][0] = 1; },
         "R Test Max-Min changed         from: MIN to MAX\n"},
        {"R mode from a value of neither", [] { g_typedb.loaded.setup.R_MODE[0][0] = 2; },
         [] { g_typedb.loaded.setup.R_MODE[0][0] = 0; },
         "R Test Max-Min changed         from: MAX to MIN\n"},
        {"QR high limit in ohm",
         [] {
             // Both limits are stored but only the high one changes later, so the low limit must
             // not appear in the entry.
             g_typedb.loaded.setup.QR_HIGH[0][0] = 10.0;
             g_typedb.loaded.setup.QR_LOW[0][0] = 5.0;
         },
         [] { g_typedb.loaded.setup.QR_HIGH[0][0] = 12.0; },
         "QR Test high limit changed      from:   10.0 ohm to   12.0 ohm\n"},
        {"wake-up time", [] { g_typedb.loaded.setup.WAKEUP[0] = 25; },
         [] { g_typedb.loaded.setup.WAKEUP[0] = 30; },
         "Wakeup time changed            from: 2.5\n" + kTo + "3.0\n"},
        {"Hi-2 switched on", nothing, [] { g_typedb.loaded.setup.H_ON[0][0] = 1; },
         "Hi-2 Test changed              from: OFF to ON\n"},
    };
    for (const Case& c : cases) run(c);
}

// A stored record its reader refuses is compared as it is stored: the entry
// names what the save overwrites, never memory against itself or against
// the presets.
TEST_F(SectionTest, ARecordItsReaderRefusesIsComparedAsStored) {
    const struct {
        const char* what;
        // Member pointer that picks the table to alter, so one loop body serves both the setup and
        // the phase record.
        RefTable TypeTables::*table;
        // Field names with their values as text, assigned straight to the table record and so not
        // passed through memory or store_type().
        std::vector<std::pair<const char*, const char*>> stored;
        std::string lines;
    } cases[] = {
        {"V7SETUP",
         &TypeTables::setup,
         {{"START_FREQ", "40000"}},
         "Start frequency changed        from: 40000\n" + kTo + "20\n"},
        {"PH_SETUP",
         &TypeTables::ph_setup,
         {{"R_START", "40000"}, {"R_END", "100"}},
         "R Test marker changed          from: ON to OFF\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sys::remove_file("C:\\HOME\\LOG\\V7_LOG.TXT");
        changelog::reset_entry_stamps();
        // Both values are the same in the table and in memory, so they must give no line. They
        // would show up if the refused record were replaced by other values for the comparison.
        make_stored_type_with([] {
            g_typedb.loaded.setup.SWEEP_TIME[0] = 50;
            g_typedb.loaded.setup.H_ON[0][0] = 1;
        });
        // The table is altered only after memory was read back, so memory keeps the good values.
        // In the first case the table then holds a START_FREQ of 40000 against 20 in memory, which
        // is the change the entry must name.
        dbase::Table* t = (g_typedb.tables.*c.table).table;
        // Puts the table on the record of this type, since the assignments below go to the current
        // record.
        ASSERT_TRUE(seek_type(t, kType));
        for (const auto& [field, value] : c.stored)
            ASSERT_EQ(t->field(field)->assign(value), dbase::Code::ok);
        // Brings the altered record into the table before the entry is written from it.
        ASSERT_FALSE(dbase::failed(t->flush()));
        ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
        EXPECT_EQ(entry_lines(), c.lines);
    }
}

// The stored phase record is read on the type's stored point count: a save
// that lowers the points from 500 to 250 cuts the stored ends at 499 to 249,
// and the entry names each; read on the points in memory, the stored ends
// would read as 249 as well and the entry would name none of them. Each
// side's point is a frequency of its own sweep: both ends are the sweep's
// end, never a point the new sweep lacks.
TEST_F(SectionTest, TheStoredPhaseRecordIsComparedOnTheStoredPoints) {
    make_stored_type_with([] {
        // The point count must be set before the phase presets, which take their end points from
        // it: 500 points give 499, as the check on P_ENDPT below confirms.
        g_typedb.loaded.setup.POINT[0] = 500;
        preset_ph_setup(g_typedb.loaded, 0, 0);
        g_typedb.loaded.setup.N_CH[0][0] = 1;
    });
    ASSERT_EQ(g_typedb.loaded.setup.P_ENDPT[0][0], 499);
    TypeSetup& t = g_typedb.loaded.setup;
    t.POINT[0] = 250;
    // 249 is the last of 250 points, as 499 was the last of 500, so each end stays at the end of
    // its own sweep.
    t.P_ST4XPT[0][0] = t.P_ENDPT[0][0] = t.B_ENDPT[0][0] = t.R23_END[0][0] = 249;
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    const std::string lines = entry_lines();
    // The expected lines rest on this sweep: the last point on either side prints as 20000.0 Hz
    // only while END_FREQ is 20000.
    ASSERT_EQ(t.START_FREQ[0], 20);
    ASSERT_EQ(t.END_FREQ[0], 20000);
    // Each item is searched for by itself, so other lines and their order do not matter here. The
    // frequencies read the same on both sides, because it is the point number that changed, from
    // 499 to 249.
    for (const char* item : {"No of test points changed      from: 500\n",
                             "Phase Scale x 4 Start changed  from: 20000.0 Hz to 20000.0 Hz\n",
                             "Phase End Freq. changed        from: 20000.0 Hz to 20000.0 Hz\n",
                             "Bl End Freq. changed           from: 20000.0 Hz to 20000.0 Hz\n",
                             "R-23 End Freq. changed          from: 20000.0 Hz to 20000.0 Hz\n"})
        EXPECT_NE(lines.find(item), std::string::npos) << item << "\n" << lines;
}

// Fields the save keeps as stored, since nobody changed them after the
// type was read, are no change: lowering the points names the points alone,
// not the test points the new sweep lacks.
TEST_F(SectionTest, PointsTheSaveKeepsAsStoredAreNoChange) {
    make_stored_type_with([] {
        TypeSetup& t = g_typedb.loaded.setup;
        t.POINT[0] = 500;
        preset_ph_setup(g_typedb.loaded, 0, 0);
        t.N_CH[0][0] = 1;
        // Points 400 to 450 exist in a sweep of 500 points but lie beyond 249, the last point of
        // the 250 set later, so the new sweep has no place for them.
        t.RES_START[0][0] = t.FAVE_START[0][0] = t.R_START[0][0] = 400;
        t.RES_END[0][0] = t.FAVE_END[0][0] = t.R_END[0][0] = 450;
    });
    // Loads the averages and curves too, beyond what make_stored_type_with() reads, so that the
    // state taken below covers them as read from the tables.
    read_fave_record(kType, 0, 0);
    read_curves_of_type(kType, 0, 0, 0);
    read_ph_curves(kType, 0);
    TypeAsRead kept;
    g_typedb.loaded.as_read = &kept;
    // Must come before POINT is lowered. Taken afterwards, the state as read would already hold
    // 250, and the new point count would no longer stand out as a change made since the reading.
    take_as_read(kept, store_type);
    g_typedb.loaded.setup.POINT[0] = 250;
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    // Compares the whole text, so a line for any of the resonance, average or R test points would
    // fail the test.
    EXPECT_EQ(entry_lines(), "No of test points changed      from: 500\n" + kTo + "250\n");
}

TEST_F(SectionTest, TypeWithoutPhaseRecordLogsOnlyTestsSwitchedOn) {
    make_stored_type();
    // Deleted after the type was stored, so the setup record is still there while the phase
    // settings in memory have nothing stored to be compared with.
    ASSERT_EQ(delete_ph_type(kType), 0);
    // The one test switched on in memory. The entry reports it as OFF to ON, so a missing phase
    // record counts as the test being off, and the other phase settings in memory add no lines.
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    ASSERT_TRUE(write_change_log(g_typedb.loaded, kType, 0, "", 0, 0));
    EXPECT_EQ(entry_lines(), "Thd Test changed               from: OFF to ON\n");
}

}  // namespace

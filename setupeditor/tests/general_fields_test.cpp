// The general fields: what keystrokes keep, what focus loss takes, and the
// controls each click enables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <utility>

#include "fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/resources.h"
#include "setupeditor/typed_ranges.h"
#include "typedb/ph_setup_table.h"
#include "typedb/setup_record.h"

namespace {

using namespace ids::setup;

class GeneralFields : public EditorTest {};

TEST_F(GeneralFields, OnlyTheLastCharacterIsCheckedAndTheLengthKept) {
    struct Case {
        int id;
        std::string keys;
        std::string shown;
    } cases[] = {
        {kPoints, "12a", "12"},    // a refused last character goes at once
        {kPoints, "1234", "123"},  // beyond three characters
        {kStart, "20.", "20"},     // digits only
        {kTime, "1.255", "1.25"},  // four characters at most
        {kDb, "-6.5", "-6.5"},     // sign and point in the dB edit
        {kVolt, "-7", "7"},        // but not in the volts edit
        {kName, "AB.C", "ABC"},    // a point never ends a type name
        {kName, "MY TYPE_1", "MY TYPE_1"},
        {kChain, "A B", "AB"},  // no blank in the chain
        {kHelpFile, "C:\\H.htm", "C:\\H.htm"},
        {kHelpFile, "C:\\a b", "C:\\ab"},
        {kDescription, "abcdefghijklmnopqrstuvwxyz0", "abcdefghijklmnopqrstuvwxyz"},
        {kFilterFreq[0], "2k0", "20"},
    };
    for (const Case& c : cases) {
        SetUp();
        open();
        controls.set_text(c.id, "");
        type(c.id, c.keys);
        EXPECT_EQ(controls.text(c.id), c.shown) << c.id << " " << c.keys;
    }
}

TEST_F(GeneralFields, ACharacterInTheMiddleIsNotExamined) {
    open();
    controls.set_text(kStart, "12x45");
    handle_setup_event(g_typedb.loaded, controls, host, kStart, EditEvent::Changed);
    EXPECT_EQ(controls.text(kStart), "12x45");
    lose_focus(kStart);
    EXPECT_EQ(work().START_FREQ, 12) << "the leading digits: 12";
}

TEST_F(GeneralFields, PastedTextIsCutToTheFieldsLength) {
    open();
    controls.set_text(kStart, "1234567");
    handle_setup_event(g_typedb.loaded, controls, host, kStart, EditEvent::Changed);
    EXPECT_EQ(controls.text(kStart), "12345");
}

// A stored description longer than typing may make it (the field holds 27)
// is edited whole; a character typed beyond it is refused as before, and
// once the text is cleared, new text takes 26 again.
TEST_F(GeneralFields, ALongStoredDescriptionIsEditedWhole) {
    std::strcpy(g_typedb.loaded.setup.MEMO[0], "Demo type, limits from 20 u");
    open();
    auto change = [&](const std::string& text) {
        controls.set_text(kDescription, text);
        handle_setup_event(g_typedb.loaded, controls, host, kDescription, EditEvent::Changed);
    };
    change("Demo type limits from 20 u");   // one deleted in the middle
    change("Demo type; limits from 20 u");  // one typed there
    EXPECT_EQ(controls.text(kDescription), "Demo type; limits from 20 u");
    EXPECT_STREQ(work().MEMO, "Demo type; limits from 20 u");
    type(kDescription, "x");
    EXPECT_EQ(controls.text(kDescription), "Demo type; limits from 20 u");
    change("");
    change("Woofer 8 ohm, sealed box 40");  // pasted
    EXPECT_EQ(controls.text(kDescription), "Woofer 8 ohm, sealed box 4");
}

// Focus passing through a field the engineer did not type in leaves its
// value as it was, even one its rule would replace; typed, the rule takes it.
TEST_F(GeneralFields, FieldsNotTypedInKeepTheirValuesWhenFocusPasses) {
    g_typedb.loaded.setup.END_FREQ[0] = 10;  // below the start: no plan
    g_typedb.loaded.setup.SWEEP_TIME[0] = 0;
    g_typedb.loaded.setup.P_DELAY[0] = 6000;
    g_typedb.loaded.setup.WAKEUP[0] = 9999;
    std::strcpy(g_typedb.loaded.setup.DAT_PATH[0], "C:\\TYPE\\");
    g_setup_editor.typed_data_path = "D:\\OLD\\";  // typed at an earlier display
    open();
    g_calls.plans.clear();
    BoxScript boxes;
    const EditParZ9Members before = work();
    for (int id :
         {kName,   kChain,    kDescription,  kHelpFile,      kStart,         kStop,         kDelay,
          kPoints, kTime,     kProcessDelay, kSenFreq,       kSyncDelay,     kVolt,         kDb,
          kWakeup, kDataPath, kResultPath,   kFilterFreq[0], kFilterFreq[1], kFilterFreq[2]})
        lose_focus(id);
    EXPECT_EQ(work().START_FREQ, 20);
    EXPECT_EQ(work().END_FREQ, 10);
    EXPECT_EQ(work().SEN_FREQ, 1000);
    EXPECT_EQ(work().SWEEP_TIME, 0);
    EXPECT_EQ(work().P_DELAY, 6000);
    EXPECT_EQ(work().WAKEUP, 9999);
    EXPECT_EQ(work().OUT_LEVEL, before.OUT_LEVEL);
    EXPECT_STREQ(work().TYPE, before.TYPE);
    EXPECT_EQ(controls.text(kStart), "20");
    EXPECT_EQ(g_setup_editor.edit_data_path, "C:\\TYPE\\");
    EXPECT_TRUE(g_calls.plans.empty());
    EXPECT_TRUE(boxes.shown().empty());

    // Typed, a time below what may be typed is refused, the stored one kept.
    boxes.answer(BoxAnswer::Ok);
    type(kTime, "0");
    lose_focus(kTime);
    EXPECT_EQ(work().SWEEP_TIME, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Time must lie within 0.5..32.0 s.");
    controls.set_text(kTime, "");
    type(kTime, "0.5");
    lose_focus(kTime);
    EXPECT_EQ(work().SWEEP_TIME, 5);
    lose_focus(kTime);  // once taken, leaving again changes nothing
    EXPECT_EQ(controls.text(kTime), "0.5");
}

TEST_F(GeneralFields, TextFieldsCopyAtOnceAndTheNameIsPaddedOnFocusLoss) {
    open();
    enter(kDescription, "tweeter");
    EXPECT_STREQ(work().MEMO, "tweeter");
    // The same name again (trailing blanks dropped) keeps description and chain.
    enter(kName, "SPEAKER1");
    EXPECT_STREQ(work().TYPE, "SPEAKER1    ");
    EXPECT_EQ(controls.text(kDescription), "tweeter");
    g_setup_editor.dialog.has_master = 1;
    enter(kChain, "NEXT");
    EXPECT_STREQ(work().CHAIN, "NEXT        ");
    // A new name is a new type: no chain, no master; the description stays.
    enter(kName, "SPEAKER2");
    EXPECT_STREQ(work().TYPE, "SPEAKER2    ");
    EXPECT_STREQ(work().MEMO, "tweeter");
    EXPECT_STREQ(work().CHAIN, "");
    EXPECT_EQ(work().has_master, 0);
    EXPECT_EQ(controls.text(kDescription), "tweeter");
    EXPECT_EQ(controls.text(kChain), "");
}

// A start or stop outside what may be typed (the stop at least twice the
// start, and at most the rate's highest end: 30000 Hz, 50000 Hz at 192 kHz,
// below that the rate's own) is refused with a box naming the range: the
// sweep and its plan stay as they were, and so does the sensitivity
// frequency.
TEST_F(GeneralFields, SweepFieldsOnFocusLoss) {
    struct Case {
        int max_frequency;
        int start, end;
        int id;
        std::string typed;
        int want_start, want_end;
        std::string shown;
        std::string box;  // empty: taken
    } cases[] = {
        {22000, 20, 20000, kStop, "4", 20, 20000, "20000", "Stop must lie within 40..22000 Hz."},
        {22000, 20, 20000, kStop, "40", 20, 40, "40", ""},
        {22000, 20, 20000, kStop, "99999", 20, 20000, "20000",
         "Stop must lie within 40..22000 Hz."},
        {22000, 20, 20000, kStop, "22000", 20, 22000, "22000", ""},
        {40000, 20, 20000, kStop, "35000", 20, 20000, "20000",
         "Stop must lie within 40..30000 Hz."},
        {40000, 20, 20000, kStop, "30000", 20, 30000, "30000", ""},
        {50000, 20, 20000, kStop, "50001", 20, 20000, "20000",
         "Stop must lie within 40..50000 Hz."},
        {50000, 20, 20000, kStop, "45000", 20, 45000, "45000", ""},
        {22000, 3000, 5000, kStart, "3000", 3000, 5000, "3000",
         "Start must lie within 5..2500 Hz."},
        {22000, 3000, 5000, kStart, "2500", 2500, 5000, "2500", ""},
        {22000, 20, 20000, kStart, "3", 20, 20000, "20", "Start must lie within 5..10000 Hz."},
        {22000, 20, 20000, kStart, "5", 5, 20000, "5", ""},
    };
    for (const Case& c : cases) {
        SetUp();
        g_calls.max_frequency = c.max_frequency;
        g_typedb.loaded.setup.START_FREQ[0] = static_cast<std::int16_t>(c.start);
        g_typedb.loaded.setup.END_FREQ[0] = c.end;
        g_typedb.loaded.setup.SEN_FREQ[0][0] = 100;
        open();
        g_calls.plans.clear();
        BoxScript boxes;
        if (!c.box.empty()) boxes.answer(BoxAnswer::Ok);
        enter(c.id, c.typed);
        EXPECT_EQ(work().START_FREQ, c.want_start) << c.typed;
        EXPECT_EQ(work().END_FREQ, c.want_end) << c.typed;
        EXPECT_EQ(controls.text(c.id), c.shown) << c.typed;
        if (!c.box.empty()) {
            ASSERT_EQ(boxes.shown().size(), 1u) << c.typed;
            EXPECT_EQ(boxes.shown()[0].text, c.box);
            EXPECT_TRUE(g_calls.plans.empty()) << "a refused value plans nothing";
            EXPECT_EQ(work().SEN_FREQ, 100);
            continue;
        }
        EXPECT_TRUE(boxes.shown().empty()) << c.typed;
        ASSERT_EQ(g_calls.plans.size(), 1u);
        EXPECT_EQ(g_calls.plans[0].start, c.want_start);
        EXPECT_EQ(g_calls.plans[0].end, c.want_end);
        EXPECT_LE(g_calls.plans[0].end, c.max_frequency) << "never a plan the rate refuses";
        // The sensitivity frequency stays inside the sweep, ticked or not.
        EXPECT_EQ(work().SEN_FREQ, std::clamp(100, c.want_start, c.want_end));
    }
}

// Points, time and delays outside what may be typed are refused with a box
// and the edit shows the value kept; a value taken is shown as taken, to the
// tenth the field holds.
TEST_F(GeneralFields, PointsTimeAndDelays) {
    struct Case {
        int id;
        std::string typed;
        std::string shown;
        int value;  // the member the edit sets
        std::string box;
    } cases[] = {
        {kPoints, "5", "200", 200, "Points must lie within 10..500."},
        {kPoints, "999", "200", 200, "Points must lie within 10..500."},
        {kPoints, "250", "250", 250, ""},
        {kTime, "33", "2.0", 20, "Time must lie within 0.5..32.0 s."},
        {kTime, "1.25", "1.2", 12, ""},
        {kTime, "1.3", "1.3", 13, ""},
        {kTime, "0.05", "2.0", 20, "Time must lie within 0.5..32.0 s."},  // start 20 Hz
        {kProcessDelay, "12.34", "12.3", 123, ""},
        {kProcessDelay, "600", "0.0", 0, "Process delay must lie within 0.0..500.0 ms."},
        {kSyncDelay, "200", "0.0", 0, "Sync delay must lie within 0.0..110.0 ms."},
        {kWakeup, "2.5", "2.5", 25, ""},
        {kWakeup, "500.1", "0.0", 0, "Wakeup must lie within 0.0..500.0 ms."},
    };
    for (const Case& c : cases) {
        SetUp();
        open();
        BoxScript boxes;
        if (!c.box.empty()) boxes.answer(BoxAnswer::Ok);
        enter(c.id, c.typed);
        EXPECT_EQ(controls.text(c.id), c.shown) << c.typed;
        int value = 0;
        switch (c.id) {
            case kPoints:
                value = work().POINT;
                break;
            case kTime:
                value = work().SWEEP_TIME;
                break;
            case kProcessDelay:
                value = work().P_DELAY;
                break;
            case kSyncDelay:
                value = work().S_DELAY;
                break;
            default:
                value = work().WAKEUP;
                break;
        }
        EXPECT_EQ(value, c.value) << c.typed;
        ASSERT_EQ(boxes.shown().size(), c.box.empty() ? 0u : 1u) << c.typed;
        if (!c.box.empty()) {
            EXPECT_EQ(boxes.shown()[0].text, c.box);
        }
    }
}

TEST_F(GeneralFields, ShortTimeDependsOnTheStartFrequency) {
    g_typedb.loaded.setup.START_FREQ[0] = 100;
    open();
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    enter(kTime, "0.0");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Time must lie within 0.1..32.0 s.");
    EXPECT_EQ(work().SWEEP_TIME, 20);
    enter(kTime, "0.1");
    EXPECT_EQ(work().SWEEP_TIME, 1);
    EXPECT_EQ(controls.text(kTime), "0.1");
}

// The delay takes each keystroke; a digit past the longest delay is refused
// with its range and goes, the delay kept.
TEST_F(GeneralFields, SweepDelayTakesEachKeystroke) {
    open();
    controls.set_text(kDelay, "");
    type(kDelay, "12");
    EXPECT_EQ(work().DELAY_TIME, 12);
    type(kDelay, "x");
    EXPECT_EQ(controls.text(kDelay), "12");
    type(kDelay, "345");
    EXPECT_EQ(controls.text(kDelay), "1234");
    EXPECT_EQ(work().DELAY_TIME, 1234);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    type(kDelay, "5");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Delay must lie within 0..9999 ms.");
    EXPECT_EQ(controls.text(kDelay), "1234");
    EXPECT_EQ(work().DELAY_TIME, 1234);
}

TEST_F(GeneralFields, PointsPerOctave) {
    struct Case {
        int start, end, points;
        std::string shown;
    } cases[] = {{20, 20000, 500, "50.2 pt/oct"}, {20, 40, 100, "100.0 pt/oct"}, {20, 39, 100, ""}};
    for (const Case& c : cases) {
        SetUp();
        g_typedb.loaded.setup.START_FREQ[0] = static_cast<std::int16_t>(c.start);
        g_typedb.loaded.setup.END_FREQ[0] = c.end;
        g_typedb.loaded.setup.POINT[0] = static_cast<std::int16_t>(c.points);
        open();
        EXPECT_EQ(controls.text(kPointsPerOctave), c.shown) << c.end;
    }
}

TEST_F(GeneralFields, OutputLevelEntries) {
    struct Case {
        int id;
        std::string typed;
        int level;
        std::string volts, db;
    } cases[] = {
        {kVolt, "7", 602, "7.0005", "-6.02"},
        {kVolt, "1", 2292, "1.0003", "-22.92"},
        {kVolt, "1.4", 2000, "1.4000", "-20.00"},
        {kVolt, "14", 0, "14.0000", "-0.00"},
        {kVolt, "0", 9000, "0.0004", "-90.00"},
        {kDb, "-90", 9000, "0.000", "-90.0"},
        {kDb, "6", 600, "7.017", "-6.0"},
        {kDb, "-6", 600, "7.017", "-6.0"},
        {kDb, "0", 0, "14.000", "-0.0"},
        {kDb, "6.025", 602, "7.000", "-6.0"},  // an exact half goes down
    };
    for (const Case& c : cases) {
        SetUp();
        open();
        enter(c.id, c.typed);
        EXPECT_EQ(work().OUT_LEVEL, c.level) << c.typed;
        EXPECT_EQ(controls.text(kVolt), c.volts) << c.typed;
        EXPECT_EQ(controls.text(kDb), c.db) << c.typed;
    }
    // A level beyond the setup's 0..90 dB below 0 dB is refused, by either
    // edit, the level kept.
    const struct {
        int id;
        const char* typed;
        const char* box;
    } refused[] = {
        {kDb, "-95", "dB must lie within -90.00..0.00 dB."},
        {kVolt, "15", "Volt must lie within 0.0004..14.0000 V, or be 0."},
        {kVolt, "0.0001", "Volt must lie within 0.0004..14.0000 V, or be 0."},
    };
    for (const auto& r : refused) {
        SetUp();
        open();
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        enter(r.id, r.typed);
        EXPECT_EQ(work().OUT_LEVEL, 2000) << r.typed;
        ASSERT_EQ(boxes.shown().size(), 1u) << r.typed;
        EXPECT_EQ(boxes.shown()[0].text, r.box);
    }
}

TEST_F(GeneralFields, SensitivityFrequency) {
    open();
    EXPECT_FALSE(controls.enabled(kSenFreq));
    click(kMove);
    EXPECT_TRUE(controls.enabled(kSenFreq));
    EXPECT_EQ(work().FREQ_MOVE, 1);
    enter(kSenFreq, "500");
    EXPECT_EQ(work().SEN_FREQ, 500);
    // Outside the sweep: refused, the frequency kept.
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
    enter(kSenFreq, "30000");
    EXPECT_EQ(work().SEN_FREQ, 500);
    EXPECT_EQ(controls.text(kSenFreq), "500");
    enter(kSenFreq, "1");
    EXPECT_EQ(work().SEN_FREQ, 500);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "Sensitivity frequency must lie within 20..20000 Hz.");
    click(kMove);
    EXPECT_FALSE(controls.enabled(kSenFreq));
    EXPECT_EQ(work().FREQ_MOVE, 0);
}

TEST_F(GeneralFields, SyncDelayKeepsTheProcessDelay) {
    g_typedb.loaded.setup.P_DELAY[0] = 123;
    g_typedb.loaded.setup.S_DELAY[0] = 55;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    open();
    click(kSyncDelayOn);
    EXPECT_EQ(controls.text(kProcessDelay), "0.0");
    EXPECT_EQ(work().P_DELAY, 0);
    EXPECT_FALSE(controls.enabled(kProcessDelay));
    EXPECT_FALSE(controls.enabled(kAfter));
    EXPECT_FALSE(controls.enabled(kReverse));
    EXPECT_FALSE(controls.enabled(kSlow));
    EXPECT_TRUE(controls.checked(kSlow));
    EXPECT_FALSE(controls.enabled(kProcessOut));
    EXPECT_EQ(controls.text(kSyncDelay), "5.5");
    EXPECT_TRUE(controls.enabled(kSyncDelay));
    click(kSyncDelayOn);
    EXPECT_EQ(work().P_DELAY, 123);
    EXPECT_EQ(controls.text(kProcessDelay), "12.3");
    EXPECT_EQ(work().S_DELAY, 0);
    EXPECT_EQ(controls.text(kSyncDelay), "0.0");
    EXPECT_FALSE(controls.enabled(kSyncDelay));
    for (int id : {kAfter, kReverse, kSlow, kProcessOut, kProcessDelay})
        EXPECT_TRUE(controls.enabled(id)) << id;
}

TEST_F(GeneralFields, PolarityOffSwitchesTheSyncDelayOffFirst) {
    g_typedb.loaded.setup.P_DELAY[0] = 40;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    open();
    click(kSyncDelayOn);
    click(kPolarityOn);
    EXPECT_EQ(work().PULS_ON, 0);
    EXPECT_EQ(work().sync_delay_on, 0);
    EXPECT_EQ(work().P_DELAY, 40);
    EXPECT_EQ(controls.text(kProcessDelay), "4.0");
    for (int id : {kReverse, kSlow, kProcessOut}) EXPECT_TRUE(controls.enabled(id)) << id;
    for (int id : {kNegative, kPulseTime, kAfter, kSyncDelayOn, kSyncDelay})
        EXPECT_FALSE(controls.enabled(id)) << id;
    EXPECT_FALSE(controls.checked(kSyncDelayOn));
}

TEST_F(GeneralFields, MuteBoxesAndSides) {
    open();
    // Outside the combined mode the two mutes exclude each other.
    click(kMuteOut);
    EXPECT_EQ(work().mute_bits, 2);
    click(kMuteMonitor);
    EXPECT_EQ(work().mute_bits, 4);
    EXPECT_FALSE(controls.checked(kMuteOut));

    SetUp();
    g_settings.pc_sound_monitor_on = 1;
    g_typedb.loaded.setup.was_sound[0] = 1;
    open();
    click(kMuteOut);
    click(kMuteMonitor);
    EXPECT_EQ(work().mute_bits, 6);
    click(kWasOn);
    EXPECT_EQ(work().was_on, 0);
    EXPECT_EQ(work().mute_bits, 0);
    EXPECT_FALSE(controls.checked(kMuteOut));
    EXPECT_FALSE(controls.checked(kMuteMonitor));

    // At least one side stays on.
    EXPECT_TRUE(controls.checked(kLeft));
    click(kLeft);
    EXPECT_TRUE(controls.checked(kLeft));
    EXPECT_EQ(work().out_left, 1);
    click(kRight);
    click(kLeft);
    EXPECT_EQ(work().out_left, 0);
    EXPECT_EQ(work().out_right, 1);
}

TEST_F(GeneralFields, OutputChoiceReadsTheInstrument) {
    struct Case {
        int force, status, row;
        int shown_row;
        std::string label, c_input, c_gain;
    } cases[] = {
        {0, 0, 2, 1, "0 dB = 14.0 Volt", "Internal", "0.05 ohm"},  // no amplifier: "B"
        {0, 0x80, 2, 2, "0 dB = 20.0 Volt", "External", "0.100 ohm"},
        {1, 0, 1, 2, "0 dB = 20.0 Volt", "External", "0.100 ohm"},
        {1, 0, 0, 0, "0 dB = 14.0 Volt", "Internal", "0.05 ohm"},
        {2, 0x80, 1, 1, "0 dB = 14.0 Volt", "Internal", "0.05 ohm"},
    };
    for (const Case& c : cases) {
        SetUp();
        g_settings.ext_amp_vout = 20;
        g_settings.ext_amp_rs = 0.1;
        g_settings.ext_amp_mode = c.force;
        g_calls.status = c.status;
        open();
        choose(kOutput, c.row);
        EXPECT_EQ(controls.selection(kOutput), c.shown_row) << c.force << c.row;
        EXPECT_EQ(controls.text(kZeroDbLabel), c.label);
        EXPECT_EQ(controls.rows(kMux[2]), std::vector<std::string>{c.c_input});
        EXPECT_EQ(controls.rows(kGain[2]), std::vector<std::string>{c.c_gain});
        EXPECT_EQ(work().OUT_CH, c.row == 0 ? 0 : 1);
    }
}

TEST_F(GeneralFields, OutputChoiceReportsAnInstrumentThatDoesNotAnswer) {
    open();
    g_calls.read_result = -1;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    choose(kOutput, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Error Message");
    EXPECT_EQ(boxes.shown()[0].text, "Z950 I/O Timeout");
    EXPECT_EQ(work().OUT_CH, 1);
}

TEST_F(GeneralFields, AutoSaveBoxesAndPaths) {
    open();
    click(kResults);
    EXPECT_EQ(g_setup_editor.check_results, 1);
    EXPECT_EQ(controls.text(kResultPath), "C:");
    // Path typing: the rule on the last character by its place.
    struct Case {
        std::string keys, shown;
    } cases[] = {{"D:\\DATA ", "D:\\DATA "},
                 {"D:x", "D:"},
                 {"1", ""},
                 {"D:\\A1", "D:\\A1"},
                 {"D:\\  ", "D:\\ "},
                 // What a folder name may hold stays, dots too: the rule
                 // judges ".." when the edit is left.
                 {"D:\\V7.OLD\\", "D:\\V7.OLD\\"},
                 {"D:\\..\\ESCA-2", "D:\\..\\ESCA-2"},
                 {"D:\\A*B?C", "D:\\ABC"}};
    for (const Case& c : cases) {
        controls.set_text(kResultPath, "");
        handle_setup_event(g_typedb.loaded, controls, host, kResultPath, EditEvent::Changed);
        type(kResultPath, c.keys);
        EXPECT_EQ(controls.text(kResultPath), c.shown) << c.keys;
    }
    // A text without a drive is not offered: a box names it and the path in
    // force comes back.
    controls.set_text(kResultPath, "");
    handle_setup_event(g_typedb.loaded, controls, host, kResultPath, EditEvent::Changed);
    g_setup_editor.edit_result_path = "C:\\RES\\";
    type(kResultPath, "DATA");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    lose_focus(kResultPath);
    EXPECT_EQ(controls.text(kResultPath), "C:\\RES\\");
    EXPECT_EQ(g_setup_editor.edit_result_path, "C:\\RES\\");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "The folder \"DATA\" names no drive.");
}

// A pasted folder may lead outside the drive folders: it is refused with a
// box and nothing is created; the folder in force shows again.
TEST_F(GeneralFields, PathOutsideTheDriveFoldersIsRefusedWithABox) {
    sys::TempDir dir;
    dir.make_station();
    ASSERT_TRUE(sys::make_dirs("C:\\RES"));
    std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\RES\\");
    open();
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    controls.set_text(kResultPath, "C:\\..\\..\\TMP\\X");
    handle_setup_event(g_typedb.loaded, controls, host, kResultPath, EditEvent::Changed);
    lose_focus(kResultPath);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
    EXPECT_EQ(boxes.shown()[0].text,
              "The folder \"C:\\..\\..\\TMP\\X\\\" leads outside the drive folders.");
    EXPECT_EQ(g_setup_editor.edit_result_path, "C:\\RES\\");
    EXPECT_EQ(controls.text(kResultPath), "C:\\RES\\");
    EXPECT_STREQ(g_typedb.loaded.setup.STAT_PATH[0], "C:\\RES\\");

    // A folder written with slashes is the one written with backslashes, and
    // is taken written so.
    boxes.answer(BoxAnswer::Yes);  // "Create Path"
    controls.set_text(kResultPath, "C:/TYPE/RES");
    handle_setup_event(g_typedb.loaded, controls, host, kResultPath, EditEvent::Changed);
    lose_focus(kResultPath);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "\n\nDo you want to Create Path: C:\\TYPE\\RES");
    EXPECT_EQ(g_setup_editor.edit_result_path, "C:\\TYPE\\RES\\");
    EXPECT_TRUE(sys::dir_exists("C:\\TYPE\\RES"));
}

// Every folder typed or pasted is judged by the folder rule before anything
// is asked or made: one without a drive, a host or network folder, or one on
// a drive the station does not have is named in a box and the folder in
// force stays, in the edit and in the type.
TEST_F(GeneralFields, FoldersTheRuleRefusesAreNamedWhereEntered) {
    sys::TempDir dir;
    dir.make_station();
    ASSERT_TRUE(sys::make_dirs("C:\\RES"));
    ASSERT_FALSE(sys::drive_mapped('Q'));
    std::strcpy(g_typedb.loaded.setup.DAT_PATH[0], "C:\\RES\\");
    open();
    const std::pair<const char*, const char*> cases[] = {
        {"ESCF\\", "The folder \"ESCF\\\" names no drive."},
        {"/srv/x/", "The folder \"/srv/x/\" names no drive."},
        {"\\\\server\\share\\",
         "The folder \"\\\\server\\share\\\" is a network folder, not one on a drive."},
        {"C:ESCF", "The folder \"C:ESCF\\\" does not begin at the root of drive C:."},
        {"Q:\\DATA", "The folder \"Q:\\DATA\\\" is on drive Q:, which is not mapped."},
    };
    for (const auto& [pasted, box] : cases) {
        SCOPED_TRACE(pasted);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        controls.set_text(kDataPath, pasted);
        handle_setup_event(g_typedb.loaded, controls, host, kDataPath, EditEvent::Changed);
        lose_focus(kDataPath);
        ASSERT_EQ(boxes.shown().size(), 1u) << "nothing asked to be made";
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
        EXPECT_EQ(boxes.shown()[0].text, box);
        EXPECT_EQ(g_setup_editor.edit_data_path, "C:\\RES\\");
        EXPECT_EQ(controls.text(kDataPath), "C:\\RES\\");
        EXPECT_STREQ(g_typedb.loaded.setup.DAT_PATH[0], "C:\\RES\\");
    }
    for (const char* elsewhere : {"ESCF", "drives/q", "srv"})
        EXPECT_FALSE(std::filesystem::exists(dir / elsewhere)) << elsewhere;
}

// The folder browser opens at the folder of the field it fills.
TEST_F(GeneralFields, FolderButtonTakesOnlyADrivePath) {
    sys::TempDir dir;
    dir.make_station();
    ASSERT_TRUE(sys::make_dirs("D:\\RESULTS"));
    open();
    controls.set_text(kResultPath, "C:\\RES\\");
    controls.set_text(kDataPath, "C:\\DAT\\");
    host.folder = "D:\\RESULTS";
    click(kResultPathButton);
    EXPECT_EQ(g_setup_editor.edit_result_path, "D:\\RESULTS\\");
    EXPECT_EQ(controls.text(kResultPath), "D:\\RESULTS\\");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
    host.folder = "/tmp/x";
    click(kDataPathButton);
    EXPECT_EQ(g_setup_editor.edit_data_path, "");
    host.folder = "D:\\..\\..\\X";
    click(kDataPathButton);
    EXPECT_EQ(g_setup_editor.edit_data_path, "") << "outside the drive folders";
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "The folder \"/tmp/x\" names no drive.");
    EXPECT_EQ(boxes.shown()[1].text,
              "The folder \"D:\\..\\..\\X\" leads outside the drive folders.");
    click(kResultPathButton);
    EXPECT_EQ(host.browsed_from,
              (std::vector<std::string>{"C:\\RES\\", "C:\\DAT\\", "C:\\DAT\\", "D:\\RESULTS\\"}));
}

TEST_F(GeneralFields, HelpFileOutsideTheDriveFoldersIsNotKept) {
    open();
    enter(kHelpFile, "C:\\..\\..\\etc\\x.htm");
    EXPECT_EQ(g_setup_editor.edit_help_file, "");
    EXPECT_EQ(controls.text(kHelpFile), "");
    enter(kHelpFile, "C:\\HELP\\T.htm");
    EXPECT_EQ(g_setup_editor.edit_help_file, "C:\\HELP\\T.htm");
}

}  // namespace

namespace {

// What the Parts let a user type into each number edit of the dialog for the
// typical type (a 20 Hz .. 20 kHz sweep of 200 points, at a rate whose stop
// goes up to 30000 Hz): one past the lower end, the lower end, the higher
// end and one past it as typed ("" where no key reaches past that end), the
// stored values of the ends, and the box of a refusal. `outside` is a value
// the field holds and a read takes that lies outside what may be typed (0:
// none, the field's domain is what may be typed).
struct TypedCase {
    const char* field;
    const char* below;
    const char* lowest;
    long lowest_stored;
    const char* highest;
    long highest_stored;
    const char* above;
    const char* box;
    long outside;
};
// clang-format off
const TypedCase kTypedCases[] = {
    {"START_FREQ", "4",  "5",    5,    "10000", 10000, "10001", "Start must lie within 5..10000 Hz.", 15000},
    {"END_FREQ",   "39", "40",   40,   "30000", 30000, "30001", "Stop must lie within 40..30000 Hz.", 35},
    {"DELAY_TIME", "",   "0",    0,    "9999",  9999,  "10000", "Delay must lie within 0..9999 ms.", -5},
    {"POINT",      "9",  "10",   10,   "500",   500,   "501",   "Points must lie within 10..500.", 0},
    {"SWEEP_TIME", "0.4", "0.5", 5,    "32",    320,   "32.1",  "Time must lie within 0.5..32.0 s.", 400},
    {"P_DELAY",    "",   "0",    0,    "500",   5000,  "500.1", "Process delay must lie within 0.0..500.0 ms.", 6000},
    {"SEN_FREQ",   "19", "20",   20,   "20000", 20000, "20001", "Sensitivity frequency must lie within 20..20000 Hz.", 25000},
    {"S_DELAY",    "",   "0",    0,    "110",   1100,  "110.1", "Sync delay must lie within 0.0..110.0 ms.", 0},
    {"OUT_LEVEL2", "-90.1", "-90", 9000, "0",   0,     "",      "dB must lie within -90.00..0.00 dB.", 9500},
    {"WAKEUP",     "",   "0",    0,    "500",   5000,  "500.1", "Wakeup must lie within 0.0..500.0 ms.", 6000},
    {"F2_FBW",     "19", "20",   2000, "20000", 2000000, "20001", "Filter B frequency must lie within 20..20000 Hz.", 0},
    {"F3_FBW",     "19", "20",   2000, "20000", 2000000, "20001", "Filter C frequency must lie within 20..20000 Hz.", 0},
    {"F4_FBW",     "19", "20",   2000, "20000", 2000000, "20001", "Filter D frequency must lie within 20..20000 Hz.", 0},
};
// clang-format on

// The working member an edit sets, in stored units.
long edited(const EditParZ9Members& d, std::string_view field) {
    if (field == "START_FREQ") return d.START_FREQ;
    if (field == "END_FREQ") return d.END_FREQ;
    if (field == "DELAY_TIME") return d.DELAY_TIME;
    if (field == "POINT") return d.POINT;
    if (field == "SWEEP_TIME") return d.SWEEP_TIME;
    if (field == "P_DELAY") return d.P_DELAY;
    if (field == "SEN_FREQ") return d.SEN_FREQ;
    if (field == "S_DELAY") return d.S_DELAY;
    if (field == "OUT_LEVEL2") return d.OUT_LEVEL;
    if (field == "WAKEUP") return d.WAKEUP;
    return 100L * d.f_freq[field[1] - '2'];
}

// The stored member of the loaded type a field is held in.
long held(std::string_view field) {
    const TypeSetup& t = g_typedb.loaded.setup;
    if (field == "START_FREQ") return t.START_FREQ[0];
    if (field == "END_FREQ") return t.END_FREQ[0];
    if (field == "DELAY_TIME") return t.DELAY_TIME[0];
    if (field == "POINT") return t.POINT[0];
    if (field == "SWEEP_TIME") return t.SWEEP_TIME[0];
    if (field == "P_DELAY") return t.P_DELAY[0];
    if (field == "SEN_FREQ") return t.SEN_FREQ[0][0];
    if (field == "S_DELAY") return t.S_DELAY[0];
    if (field == "OUT_LEVEL2") return t.OUT_LEVEL2[0];
    return t.WAKEUP[0];
}
void hold(std::string_view field, long v) {
    TypeSetup& t = g_typedb.loaded.setup;
    const auto s = static_cast<std::int16_t>(v);
    if (field == "START_FREQ") t.START_FREQ[0] = s;
    if (field == "END_FREQ") t.END_FREQ[0] = static_cast<std::int32_t>(v);
    if (field == "DELAY_TIME") t.DELAY_TIME[0] = s;
    if (field == "SWEEP_TIME") t.SWEEP_TIME[0] = s;
    if (field == "P_DELAY") t.P_DELAY[0] = static_cast<std::int32_t>(v);
    if (field == "SEN_FREQ") t.SEN_FREQ[0][0] = static_cast<std::int32_t>(v);
    if (field == "OUT_LEVEL2") t.OUT_LEVEL2[0] = s;
    if (field == "WAKEUP") t.WAKEUP[0] = static_cast<std::int32_t>(v);
}

}  // namespace

// Every number edit of the dialog's resource refuses a value one past each
// end of what may be typed, with a box naming the range, and keeps the value
// it had; it takes each end. Each edit of the resource is one of these or
// a text edit; a number edit no case names fails.
TEST_F(GeneralFields, EveryNumberEditRefusesOnePastEachEndAndTakesEachEnd) {
    const ui::DialogTemplate* dialog = ui::resources().dialog(kDialog[0]);
    ASSERT_TRUE(dialog);
    const std::set<int> text_edits = {kName,     kChain,      kDescription, kHelpFile,
                                      kDataPath, kResultPath, kVolt};
    int edits = 0;
    for (const ui::ControlTemplate& control : dialog->controls) {
        if (control.kind != ui::ControlKind::Edit || text_edits.count(control.id)) continue;
        const NumberEdit* edit = number_edit(control.id);
        ASSERT_TRUE(edit) << "edit " << control.id << " types no stored field";
        const TypedCase* c = nullptr;
        for (const TypedCase& t : kTypedCases)
            if (std::string_view(t.field) == edit->field) c = &t;
        ASSERT_TRUE(c) << edit->field;
        ++edits;
        SetUp();
        g_typedb.loaded.setup.PULS_ON[0][0] = 1;
        for (int f = 1; f <= 3; ++f) {
            g_typedb.loaded.setup.filter_type[0][f] = 3;  // fixed, so the frequency is typed
            g_typedb.loaded.setup.filter_fbw[0][f] = 1000;
        }
        open();
        click(kMove);  // the sensitivity frequency's edit
        if (edit->id == kSyncDelay) click(kSyncDelayOn);
        const EditParZ9Members& d = work();
        BoxScript boxes;
        for (const char* past : {c->below, c->above}) {
            if (!*past) continue;
            SCOPED_TRACE(std::string(c->field) + " \"" + past + "\"");
            // The delay takes each key: the keys before the refused one
            // are taken.
            const std::string taken(past, std::strlen(past) - 1);
            const long before = edit->id == kDelay ? std::stol(taken) : edited(d, c->field);
            const size_t seen = boxes.shown().size();
            boxes.answer(BoxAnswer::Ok);
            enter(edit->id, past);
            ASSERT_EQ(boxes.shown().size(), seen + 1);
            EXPECT_EQ(boxes.shown().back().text, c->box);
            EXPECT_EQ(edited(d, c->field), before);
        }
        const size_t refusals = boxes.shown().size();
        for (auto [keys, stored] :
             {std::pair{c->lowest, c->lowest_stored}, std::pair{c->highest, c->highest_stored}}) {
            SCOPED_TRACE(std::string(c->field) + " \"" + keys + "\"");
            enter(edit->id, keys);
            EXPECT_EQ(boxes.shown().size(), refusals);
            EXPECT_EQ(edited(d, c->field), stored);
        }
    }
    EXPECT_EQ(edits, static_cast<int>(std::size(kTypedCases)));
}

// A stored value outside what may be typed, untouched, comes back from the
// dialog's OK as it was: the range bounds typing, never what the type holds.
TEST_F(GeneralFields, AStoredValueOutsideWhatMayBeTypedComesBackAsItWas) {
    for (const TypedCase& c : kTypedCases) {
        if (c.outside == 0) continue;
        SCOPED_TRACE(c.field);
        SetUp();
        hold(c.field, c.outside);
        open();
        ASSERT_TRUE(write_back_working_copy(g_typedb.loaded, false, nullptr));
        EXPECT_EQ(held(c.field), c.outside);
    }
}

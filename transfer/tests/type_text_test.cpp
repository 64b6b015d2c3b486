// The type text as the export writes it, line by line against the layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "transfer/type_text.h"
#include "transfer_fixture.h"
#include "typedb/links.h"

namespace {

// The line that starts with the quoted label (the first such line), without
// its CR LF; "<none>" when there is none.
std::string line_of(const std::string& text, const std::string& label, int nth = 1) {
    // The closing quote is part of the search, so "Channel C:" cannot stop at "Channel C2:" and a
    // shorter label cannot match the start of a longer one.
    const std::string head = "\"" + label + "\"";
    std::size_t at = 0;
    for (;;) {
        at = text.find(head, at);
        if (at == std::string::npos) return "<none>";
        // A label counts at the start of a line, which is the start of the text or the place after
        // a line feed. The test for 0 comes first so that text[at - 1] is not read before the
        // string begins.
        if (at == 0 || text[at - 1] == '\n') {
            // nth counts down over the matching lines, since one label can occur twice: "Thd
            // display:" is asked for with nth 2.
            if (--nth == 0) break;
        }
        // Stepping past the hit lets the search move on; from the same place it would find the
        // same label again and loop for good.
        at += head.size();
    }
    // On a last line without CR LF, find gives npos and the length is huge; substr then cuts it to
    // what is left of the text.
    return text.substr(at, text.find("\r\n", at) - at);
}

// `count` lines from the one starting with the label, each ending in CR LF.
std::string lines_from(const std::string& text, const std::string& label, int count) {
    // The CR LF before the label ties it to a line start, so a label on the very first line of the
    // text is not found here. The two characters are skipped again below.
    std::size_t at = text.find("\r\n\"" + label + "\"");
    if (at == std::string::npos) return "<none>";
    at += 2;
    std::size_t end = at;
    // The text must hold at least `count` line ends from here on. A failed find gives npos, and
    // npos + 2 wraps round to 1, so the search would go on from the start of the text.
    for (int i = 0; i < count; ++i) end = text.find("\r\n", end) + 2;
    return text.substr(at, end - at);
}

// Formats the type held in g_typedb.loaded. The base class gives a fresh small type before a test;
// a test changes single settings and compares the lines they produce.
class TypeText : public TransferTest {
  protected:
    // The 1 asks for the header line in front of the type. `s` is the field separator and
    // `limited` goes through to the formatter; the row break test sets it to 1.
    static std::string text(char s = ',', int limited = 0) {
        return format_type_text(g_typedb.loaded, 1, s, limited);
    }

    // A type that sets most of the header, resonance and channel A lines.
    static void rich_type() {
        // Starts from the small type so that settings not named below have known values. The
        // header test depends on the numbers set here, so a change here needs the expected text
        // changed too.
        small_type("RICH");
        TypeSetup& t = g_typedb.loaded.setup;
        std::strcpy(t.MEMO[0], "Woofer 8 ohm");
        std::strcpy(t.CHAIN[0], "CHAIN1");
        // The "Chain status:" line comes from this station setting, not from the type. small_type
        // does not clear it; the base SetUp does, before the next test.
        std::strcpy(g_settings.global_settings[11], "ON ");
        std::strcpy(t.HELP_FILE[0], "help.txt");
        // Held in tenths: 15 is written as 1.5 Sec. S_DELAY, P_DELAY and WAKEUP below work alike
        // (12 gives 1.2 mSec), while DELAY_TIME is whole milliseconds.
        t.SWEEP_TIME[0] = 15;
        t.sweep_slow[0] = 1;
        t.DELAY_TIME[0] = 100;
        t.OUT_LEVEL2[0] = 2000;
        g_typedb.loaded.has_out_comp_curve[0][0] = 1;
        // 51.2 counts make one dB, so 2048 is written as 40.0.
        g_typedb.loaded.out_comp_max[0] = 2048;
        // Channels count from 0, so 1 is written as "Ch. B", and OUT_CH 1 as "B".
        t.C_REF_CH[0] = 1;
        t.OUT_CH[0] = 1;
        t.FREQ_MOVE[0][0] = 1;
        t.SEN_FREQ[0][0] = 1000;
        t.PULS_ON[0][0] = 1;
        t.PULS_FREQ[0][0] = 2;
        t.PULS_PP[0][0] = 1;
        t.PULS_POS[0][0] = 1;
        // The window is held as positions, not times. With few points the divisor is 250, and at
        // this PULS_FREQ the full span is 20 mSec: 25 / 250 * 20 = 2.00 and 50 / 250 * 20 = 4.00.
        t.PULS_START[0][0] = 25;
        t.PULS_END[0][0] = 50;
        t.S_DELAY[0] = 12;
        t.P_DELAY[0] = 55;
        t.process_output[0] = 1;
        // The type's mutes and monitor copy go out on a station without the
        // sound monitor too.
        g_settings.pc_sound_monitor_on = 0;
        // With the two settings after it this gives five lines: Mute Out On, Mute Monitor Off, WAS
        // Sound On, Mute Left Off and Mute Right On.
        t.OUT_MUTE[0] = 11;
        t.was_sound[0] = 1;
        t.left_out_on[0] = 1;
        t.WAKEUP[0] = 25;
        // Start and end are point indexes from 0. Ten points over the three decades from 20 Hz to
        // 20 kHz lie a third of a decade apart, so index 3 is 200 Hz and index 6 is 2000 Hz.
        t.RES_START[0][0] = 3;
        t.RES_END[0][0] = 6;
        // Frequencies of this test are held in tenths of a hertz: 1234 is written as 123.4 and
        // F_HIGH 1500 as 150.0. F_TOL is a plain percentage.
        t.F_VALUE[0][0] = 1234;
        t.F_TOL[0][0] = 10;
        t.F_HIGH[0][0] = 1500;
        t.F_LOW[0][0] = 1000;
        t.Q_TYPE[0][0] = 3;
        t.Q_RE[0][0] = 4.5;
        // The Q limits are held in hundredths, so 150 is written as 1.50 and 50 as 0.50.
        t.Q_HIGH[0][0] = 150;
        t.Q_LOW[0][0] = 50;
        t.EBP_TYPE[0][0] = 2;
        // Gain step 4 is written as -20.0 dB; the small type's step 8 is 0.0 dB.
        t.channel_gain[0][0] = 4;
        t.channel_options.MUX[0][0] = 21;
        t.smooth_r[0][0][GROUP_A] = 3;
        // Index 3 is the 100 dB scale. The relative gain is that scale less the channel's own
        // level: 100 - (-20) = 120.00.
        t.spl_gain[0][0] = 3;
        g_typedb.loaded.has_comp_curve[0][0] = 1;
        // 512 counts at 51.2 to the dB move the curve by 10.0 dB.
        t.channel_options.MOVE_CUR[0][0] = 512;
        // Both must be nonzero, or the check that formatting leaves them as they were would prove
        // nothing.
        t.display_range[0][GROUP_A] = 2;
        t.display_offset[0][GROUP_A] = 1;
    }
};

// Compares the top of the text and channel A's block character by character, including padding,
// blank lines and the spelling of the labels, which an import may have to match.
TEST_F(TypeText, HeaderSectionsOfARichTypeFollowTheLayout) {
    rich_type();
    // A separator other than the comma shows which commas are fixed: the "Sentivity test:" line
    // keeps one before its unit.
    const std::string out = text(';');
    const std::string header =
        "\"Export Utility ver. 3.9\"\r\n"
        "\r\n"
        "\"Type:\";\"RICH        \"\r\n"
        "\"Description:\";\"Woofer 8 ohm\"\r\n"
        "\"Chain Type:\";\"CHAIN1\"\r\n"
        "\"Chain status:\";\"ON \"\r\n"
        "\"Help file name:\";\"help.txt\"\r\n"
        "\"Start frequency:\";20;\"Hz\"\r\n"
        "\"End frequency:\";20000;\"Hz\"\r\n"
        "\"Sweep time:\";1.5;\"Sec\"\r\n"
        "\"Sweep format:\";\"Forward\"\r\n"
        "\"Sweep format:\";\"Slow\"\r\n"
        "\"Delay time:\";100;\"mSec\"\r\n"
        "\"Output level:\";1.4000;\"V =>\";-20.00;\"dB\"\r\n"
        "\"Compressor level:\";40.0;\"db\"\r\n"
        "\"Compress ref. Channel:\";\"Ch. B\"\r\n"
        "\"Output Channel:\";\"B\"\r\n"
        "\"Sentivity test:\";1000,\"Hz\"\r\n"
        "\"Polarity test:\";10;\"mSec\"\r\n"
        "\"Puls Polarity:\";\"NEGATIVE\"\r\n"
        "\"Puls Position:\";\"After\"\r\n"
        "\"Puls window Start:\"; 2.00;\"mSec\"\r\n"
        "\"Puls window End  :\"; 4.00;\"mSec\"\r\n"
        "\"Sync Delay:\";1.2;\"mSec\"\r\n"
        "\"Process Delay:\";5.5;\"mSec\"\r\n"
        "\"Process Output:\";\"On  \"\r\n"
        "\"Mute Out:\";\"On\"\r\n"
        "\"Mute Monitor:\";\"Off\"\r\n"
        "\"WAS Sound:\";\"On\"\r\n"
        "\"Mute Left:\";\"Off\"\r\n"
        "\"Mute Right:\";\"On\"\r\n"
        "\"Wakeup Time:\";2.5;\"mSec\"\r\n"
        "\"Test Points:\";10\r\n"
        "\r\n"
        "\"Res. test start:\";  200.0;\"Hz\"\r\n"
        "\"Res. test end:\"; 2000.0;\"Hz\"\r\n"
        "\"Reference F:\";  123.4;\"Hz\"\r\n"
        "\"F test value:\"; 10;\"%\"\r\n"
        "\"F test high:\"; 150.0;\"Hz\"\r\n"
        "\"F test low:\"; 100.0;\"Hz\"\r\n"
        "\"Q test type:\";\"Qts: Re\"\r\n"
        "\"Q test Re:\"; 4.50;\"Ohm\"\r\n"
        "\"Q test high:\"; 1.50\r\n"
        "\"Q test low:\"; 0.50\r\n"
        "\"EBP test type:\";\"Use: Measured Re\"\r\n"
        "\"EBP test high:\";\"OFF\"\r\n"
        "\"EBP test low:\";\"OFF\"\r\n"
        "\"Ave test high:\";\"OFF\"\r\n";
    // Compares the beginning of the text; what follows the resonance and Q lines is left to the
    // other tests.
    EXPECT_EQ(out.substr(0, header.size()), header);

    // The fourteen lines run on through the empty line to the first line of channel B, so an extra
    // line at the end of A's block would show too.
    const std::string channel_a =
        "\"Channel A:\";  -20.0;\"db\"\r\n"
        "\"Multiplex A:\"; 4;\"Selected\"\r\n"
        "\"Data smooth A:\";\"OFF\";\"   \"\r\n"
        "\"Ref. smooth A:\";\"1/12\";\"   \"\r\n"
        "\"Relative A scale:\";  100.0;\"db\"\r\n"
        "\"Relative A gain:\"; 120.00;\"db\"\r\n"
        "\"Compensation A:\";\"USED\"\r\n"
        "\"Master Curve A:\";\"NONE\"\r\n"
        "\"Master CO-Curve:\";\"NONE\"\r\n"
        "\"Move A Data:\"; 10.0;\"db\"\r\n"
        "\"Display A range:\";2\r\n"
        "\"Display A window:\";1\r\n"
        "\r\n"
        "\"Channel B:\";    0.0;\"db\"\r\n";
    EXPECT_EQ(lines_from(out, "Channel A:", 14), channel_a);
    // The display settings were zero only while the type was written.
    EXPECT_EQ(g_typedb.loaded.setup.display_range[0][GROUP_A], 2);
    EXPECT_EQ(g_typedb.loaded.setup.display_offset[0][GROUP_A], 1);
}

// The second argument decides whether the header is written, which lets several types follow one
// another in one text under a single header.
TEST_F(TypeText, BlockEndsWithThreeEmptyLinesAndOnlyTheFirstHasTheHeader) {
    const std::string first = format_type_text(g_typedb.loaded, 1, ',', 0);
    const std::string next = format_type_text(g_typedb.loaded, 0, ',', 0);
    // Equality also shows that formatting once does not alter what a second call writes.
    EXPECT_EQ(first, kTypeTextHeader + next);
    EXPECT_EQ(next.substr(0, 8), "\"Type:\",");
    // The first CR LF ends the last tolerance line; the other three are the empty lines. The value
    // is 0.00 because small_type sets the tolerances to 2047, their zero.
    const std::string tail = "\"Average Tol. 30:\",  0.00,\"dB\"\r\n\r\n\r\n\r\n";
    EXPECT_EQ(next.substr(next.size() - tail.size()), tail);
    // Sections in their order, each after an empty line.
    std::size_t at = 0;
    for (const char* label : {"Test Points:",    "Res. test start:", "Slope test start freq.:",
                              "Loudness test:",  "Filter A - type:", "Filter D - type:",
                              "Filter B limit:", "Channel A:",       "Channel B:",
                              "Channel C:",      "Channel D:",       "Channel C2:",
                              "Phase test:",     "Thd test:",        "Noise check:",
                              "Bl test:",        "Hi2 test:",        "R2 test start:",
                              "R23 test:",       "QR test:",         "SPL Sensitivity 11:",
                              "Frequency:",      "Average Start  :"}) {
        // The search starts at the previous label's place, so a section that comes too early is
        // not found and the test stops with its name.
        const std::size_t found = next.find(std::string("\"") + label + "\"", at);
        ASSERT_NE(found, std::string::npos) << label;
        at = found;
    }
}

// A table of single settings and the one line each should give. A case starts from a fresh small
// type, so the rows do not depend on one another or on their order.
TEST_F(TypeText, LinesFollowTheirSettings) {
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* label;
        int nth;
        const char* line;
    };
    // A reference to the live type, which the lambdas write through. small_type refills this same
    // object, so the reference stays good for all the cases.
    TypeSetup& t = g_typedb.loaded.setup;
    const Case cases[] = {
        {"A off while shown as SPL",
         [&] {
             t.group_enabled[0][0] = 0;
             t.spl_scale[0][0] = 1;
         },
         "Channel A:", 1, "\"Channel A:\",    0.0,\"OFF SPL\""},
        {"A off: relative lines off",
         [&] {
             // The scale index is set as well, to show that a channel that is off gives OFF
             // whatever its scale holds.
             t.group_enabled[0][0] = 0;
             t.spl_scale[0][0] = 1;
             t.spl_gain[0][0] = 3;
         },
         "Relative A gain:", 1, "\"Relative A gain:\",\"OFF\""},
        {"A linear at step 8", [&] { t.lin_log[0][0] = 1; }, "Channel A:", 1,
         "\"Channel A:\",    1.0,\"V\""},
        {"move off in linear mode",
         [&] {
             // In dB mode the same 512 would be written as 10.0 db.
             t.lin_log[0][0] = 1;
             t.channel_options.MOVE_CUR[0][0] = 512;
         },
         "Move A Data:", 1, "\"Move A Data:\",\"OFF\""},
        {"relative B",
         [&] {
             t.spl_gain[0][1] = 3;
             t.channel_gain[0][1] = 4;
         },
         "Relative B gain:", 1, "\"Relative B gain:\", 120.00,\"db\""},
        // The levels above 120 dB, which the import gives indexes 19..24.
        {"relative scale 150", [&] { t.spl_gain[0][1] = 22; }, "Relative B scale:", 1,
         "\"Relative B scale:\",  150.0,\"db\""},
        {"relative gain on scale 130",
         [&] {
             // Scale index 24 is 130 dB, and gain step 4 adds 20 dB to it: 150.00.
             t.spl_gain[0][1] = 24;
             t.channel_gain[0][1] = 4;
         },
         "Relative B gain:", 1, "\"Relative B gain:\", 150.00,\"db\""},
        {"mux 14", [&] { t.channel_options.MUX[0][0] = 14; }, "Multiplex A:", 1,
         "\"Multiplex A:\", 0,\"Selected\""},
        {"mux 21 with the banks swapped",
         [&] {
             // The same 21 is written as 4 when the banks are not swapped, as the rich type shows.
             t.channel_options.MUX[0][0] = 21;
             g_settings.swap_inputs = 1;
         },
         "Multiplex A:", 1, "\"Multiplex A:\", 1,\"Selected\""},
        {"D's reference word is its own", [&] { t.smooth_r[0][0][GROUP_D] = 3; },
         "Ref. smooth D:", 1, "\"Ref. smooth D:\",\"1/12\",\"Octave\""},
        {"C2 unit without a C filter", [&] { t.group_enabled[0][2] = 1; }, "Channel C2:", 1,
         "\"Channel C2:\",26.02,\"ON \""},
        {"phase scales", [&] { t.P_SCALE[0][0] = 3; }, "Phase x4 scale:", 1,
         "\"Phase x4 scale:\",\"ON \""},
        {"QR off, limits still numbers", [&] { t.QR_LOW[0][0] = 2.5; }, "QR test:", 1,
         "\"QR test:\",\"OFF\""},
        {"QR limit", [&] { t.QR_LOW[0][0] = 2.5; }, "QR tol low:", 1,
         "\"QR tol low:\",    2.5,\"ohm\""},
        {"R2 needs channel C",
         [&] {
             t.R_START[0][0] = 1;
             t.R_END[0][0] = 2;
             t.group_enabled[0][2] = 0;
         },
         "R2 test start:", 1, "\"R2 test start:\",\"OFF\""},
        {"R2 mode still written",
         [&] {
             t.group_enabled[0][2] = 0;
             t.R_MODE[0][0] = 1;
         },
         "R2 mode:", 1, "\"R2 mode:\",\"MIN\""},
        {"Q type out of range", [&] { t.Q_TYPE[0][0] = 7; }, "Q test type:", 1, "<none>"},
        {"slope units out of range", [&] { t.SLP_HZPTS[0][0] = 3; }, "Slope test units:", 1,
         "<none>"},
        {"Q_RE held as 0.01", [] {}, "Q test Re:", 1, "\"Q test Re:\", 0.01,\"Ohm\""},
        {"pulse off", [] {}, "Polarity test:", 1, "\"Polarity test:\",\"OFF\","},
        {"pulse off: no position", [] {}, "Puls Position:", 1, "<none>"},
        {"pulse off: window 0",
         [&] {
             // The stored window positions are nonzero, yet with the pulse test off the line says
             // 0.00.
             t.PULS_START[0][0] = 1;
             t.PULS_END[0][0] = 5;
         },
         "Puls window End  :", 1, "\"Puls window End  :\", 0.00,\"mSec\""},
        {"250 points divide by 250",
         [&] {
             // At the small type's PULS_FREQ the span is 75 mSec: 100 / 250 * 75 = 30.00. One
             // point more, in the next case, doubles the divisor to 500 and halves the time to
             // 15.00.
             t.PULS_ON[0][0] = 1;
             t.PULS_END[0][0] = 100;
             t.POINT[0] = 250;
         },
         "Puls window End  :", 1, "\"Puls window End  :\",30.00,\"mSec\""},
        {"251 points divide by 500",
         [&] {
             t.PULS_ON[0][0] = 1;
             t.PULS_END[0][0] = 100;
             t.POINT[0] = 251;
         },
         "Puls window End  :", 1, "\"Puls window End  :\",15.00,\"mSec\""},
        {"reversed sweep starts at the end",
         [&] {
             // On a reversed sweep index 0 is the 20 kHz end, not 20 Hz.
             t.SWEEP_REV[0] = 1;
             t.RES_START[0][0] = 0;
             t.RES_END[0][0] = 1;
             t.group_enabled[0][2] = 1;
         },
         "Res. test start:", 1, "\"Res. test start:\",20000.0,\"Hz\""},
        {"resonance off keeps the Q type", [&] { t.Q_TYPE[0][0] = 1; }, "Q test type:", 1,
         "\"Q test type:\",\"Qms: Re\""},
        {"F off without a tolerance",
         [&] {
             t.RES_START[0][0] = 1;
             t.RES_END[0][0] = 2;
             t.group_enabled[0][2] = 1;
             t.F_HIGH[0][0] = 500;
             t.F_LOW[0][0] = 400;
         },
         "F test high:", 1, "\"F test high:\",  50.0,\"Hz\""},
        {"sensitivity frequency for an average",
         [&] {
             t.ave_include[0][0][0] = 1;
             t.sen_freq[0][0][0] = 1000;
         },
         "Sen-1 freq:", 1, "\"Sen-1 freq:\", 1000.00,\"Hz\""},
        {"its limits off",
         [&] {
             t.ave_include[0][0][0] = 1;
             t.sen_freq[0][0][0] = 1000;
         },
         "Sen-1 test high:", 1, "\"Sen-1 test high:\",\"OFF\""},
        {"filter B limit at 192 kHz",
         [&] {
             // The same stored 17 gives 34 KHz or, in the next case, 22 KHz, depending on the
             // highest frequency the link reports.
             t.F_LIMIT[0] = 17;
             g_typedb_links.max_frequency = [] { return 50000; };
         },
         "Filter B limit:", 1, "\"Filter B limit:\",34,\"KHz\""},
        {"filter B limit below 192 kHz",
         [&] {
             t.F_LIMIT[0] = 17;
             g_typedb_links.max_frequency = [] { return 40000; };
         },
         "Filter B limit:", 1, "\"Filter B limit:\",22,\"KHz\""},
        {"THD display twice",
         [&] {
             // The label occurs twice in the text, so this case asks for the second line.
             t.T_CH[0][0] = 2;
             t.T_DISP[0][0] = 2;
         },
         "Thd display:", 2, "\"Thd display:\",\"Relative%\""},
        {"loudness with fixed commas",
         [&] {
             t.LOUDNESS[0][0] = 3;
             t.LOUD_TEST[0][0] = 55;
         },
         "Loud. test value:", 1, "\"Loud. test value:\", 5.5,\"%\""},
        {"sensitivity of input 21", [] { g_settings.mic_sensitivity[3] = 42.5; },
         "SPL Sensitivity 21:", 1, "\"SPL Sensitivity 21:\",-42.50,\"dB\""},
        {"description with the separator", [&] { std::strcpy(t.MEMO[0], "a,\"b"); },
         "Description:", 1, "\"Description:\",\"a,\"b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also puts back the station settings that some cases change, the swapped inputs and the
        // microphone sensitivities, so they do not reach the next case.
        small_type("CASE");
        // Must come before set(), since two cases install a maximum of their own. The link is
        // global, and this also removes what the case before left in it.
        g_typedb_links.max_frequency = [] { return 0; };
        c.set();
        EXPECT_EQ(line_of(text(), c.label, c.nth), c.line);
    }
}

// The number of lines and the unit depend on the filter's type: an off filter has three lines
// here, a fixed or a tracking one five.
TEST_F(TypeText, FilterGroupsByType) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.filter_type[0][1] = 3;
    // For the fixed filter B this value is a frequency, 1000 Hz. For the tracking filter C below,
    // the same field is a bandwidth in harmonics, 0.50.
    t.filter_fbw[0][1] = 1000;
    t.filter_type[0][2] = 1;
    t.filter_har[0][2] = 2;
    t.filter_fbw[0][2] = 0.5;
    // This and the display setting show up in C's lines, as 20 dB and Relative%; B keeps 0 dB and
    // Absolute.
    t.F3_GAIN[0][0] = 1;
    t.F3_DISP[0] = 2;
    const std::string out = text();
    EXPECT_EQ(lines_from(out, "Filter A - type:", 3),
              "\"Filter A - type:\",\"OFF     \"\r\n"
              "\"Filter A - Harmonic:\",\"OFF\"\r\n"
              "\"Filter A - freq:\",\"OFF\"\r\n");
    EXPECT_EQ(lines_from(out, "Filter B - type:", 5),
              "\"Filter B - type:\",\"FIX-HP  \"\r\n"
              "\"Filter B - Harmonic:\",\"OFF\"\r\n"
              "\"Filter B - freq:\", 1000,\"Hz\"\r\n"
              "\"Filter B - gain:\",0,\"dB\"\r\n"
              "\"Filter B - display:\",\"Absolute \"\r\n");
    EXPECT_EQ(lines_from(out, "Filter C - type:", 5),
              "\"Filter C - type:\",\"TRK-BP  \"\r\n"
              "\"Filter C - Harmonic:\", 2\r\n"
              "\"Filter C - Bw:\",0.50,\"Harmonic\"\r\n"
              "\"Filter C - gain:\",20,\"dB\"\r\n"
              "\"Filter C - display:\",\"Relative%\"\r\n");
}

TEST_F(TypeText, CurveRowsAndTheirLineBreaks) {
    // 126 values are the most one line takes, 127 is the first count that breaks, and 500 gives a
    // long second line.
    for (int points : {126, 127, 500}) {
        SCOPED_TRACE(points);
        small_type("ROWS", points);
        const std::string out = text(',', 1);
        // The second line fetched is the continuation when the row is broken, and otherwise
        // whatever row comes next; the "# 126" mark tells them apart.
        const std::string upper = lines_from(out, "Reference Upper A", 2);
        const std::size_t cont = upper.find("\r\n\"Reference Upper A\",\"# 126\"");
        const std::string first_line = upper.substr(0, upper.find("\r\n"));
        if (points <= 126) {
            EXPECT_EQ(cont, std::string::npos);
            // A row is label, unit and values, so it has one comma more than values: 127 for 126
            // points.
            EXPECT_EQ(std::count(first_line.begin(), first_line.end(), ','), points + 1);
        } else {
            ASSERT_NE(cont, std::string::npos);
            // 126 values stay on the first line whatever the number of points.
            EXPECT_EQ(std::count(first_line.begin(), first_line.end(), ','), 127);
            const std::string second =
                upper.substr(cont + 2, upper.find("\r\n", cont + 2) - cont - 2);
            // The continuation has the label and "# 126" before the rest of the values: 127 points
            // leave one value and two commas, 500 leave 374 values and 375 commas.
            EXPECT_EQ(std::count(second.begin(), second.end(), ','), points - 126 + 1);
        }
        // The frequency row is never broken.
        const std::string freq = line_of(out, "Frequency:");
        EXPECT_EQ(std::count(freq.begin(), freq.end(), ','), points + 1);
        // Without a compensation curve the continuation still says Compensation Curve.
        EXPECT_NE(line_of(out, "Compensation A"), "<none>");
        EXPECT_EQ(out.find("\"Compensation Curve\",\"# 126\"") != std::string::npos, points > 126);
    }
}

TEST_F(TypeText, CurveValuesInTheirUnits) {
    TypeSetup& t = g_typedb.loaded.setup;
    t.group_enabled[0][1] = 0;
    // Channel A at step 8 (0 dB top): 2048 is -40 dB.
    for (int j = 0; j < 10; ++j) g_typedb.loaded.curves.upper_limit_x[j] = 2048;
    // Linear mode turns C's row from dB into Ohm. Its limits start at 1000 in the curve arrays,
    // where A's start at 0.
    t.lin_log[0][2] = 1;
    t.channel_gain[0][2] = 4;
    for (int j = 0; j < 10; ++j) {
        g_typedb.loaded.curves.upper_limit_x[1000 + j] = 4096 / 2;
        g_typedb.loaded.curves.lower_limit_x[1000 + j] = 4096 / 2;
    }
    // Tolerances are counted from 2047 at 51.2 to the dB: (-1 - 2047) / 51.2 = -40.00, and (2098 -
    // 2047) / 51.2 = 0.996, written as 1.00. The third stays at 2047 and gives 0.00.
    t.tol[0][0][0] = -1;
    t.tol[0][0][1] = 2098;
    g_typedb.loaded.has_out_comp_curve[0][0] = 1;
    g_typedb.loaded.out_comp_lin_log[0] = 1;
    t.R23_ON[0][0] = 1;
    // For this limit 2048 is the zero, so the row reads 0.00, while the same count is -40 dB on
    // channel A.
    for (int j = 0; j < 10; ++j) g_typedb.loaded.curves.upper_limit_x[LIMIT_R23 + j] = 2048;
    const std::string out = text();
    EXPECT_EQ(line_of(out, "Reference Upper A"),
              "\"Reference Upper "
              "A\",\"dB\",-40.00,-40.00,-40.00,-40.00,-40.00,-40.00,-40.00,-40.00,-40.00,-40.00");
    // A channel that is off still gets one zero per point, so its row keeps the same number of
    // fields as the others.
    EXPECT_EQ(line_of(out, "Reference Upper B"),
              "\"Reference Upper B\",\"OFF\",0,0,0,0,0,0,0,0,0,0");
    // Whole ohms would lose the points: the row keeps the decimals that hold
    // them.
    EXPECT_EQ(line_of(out, "Reference Upper C"),
              "\"Reference Upper "
              "C\",\"Ohm\",25.00,25.00,25.00,25.00,25.00,25.00,25.00,25.00,25.00,25.00");
    EXPECT_EQ(line_of(out, "Reference Lower C"),
              "\"Reference Lower "
              "C\",\"Ohm\",25.00,25.00,25.00,25.00,25.00,25.00,25.00,25.00,25.00,25.00");
    EXPECT_EQ(line_of(out, "Compress Output"),
              "\"Compress "
              "Output\",\"Volt\",14.0000,14.0000,14.0000,14.0000,14.0000,14.0000,14.0000,14.0000,"
              "14.0000,14.0000");
    EXPECT_EQ(line_of(out, "Reference R23-Upper"),
              "\"Reference R23-Upper\",\"ON\",  0.00,  0.00,  0.00,  0.00,  0.00,  0.00,  0.00,  "
              "0.00,  0.00,  0.00");
    EXPECT_EQ(line_of(out, "Average Start  :"), "\"Average Start  :\",    0.0,\"Hz\"");
    EXPECT_EQ(line_of(out, "Average Ref.   :"), "\"Average Ref.   :\",   0.00,\"dB\"");
    EXPECT_EQ(line_of(out, "Average Tol.  1:"), "\"Average Tol.  1:\",-40.00,\"dB\"");
    EXPECT_EQ(line_of(out, "Average Tol.  2:"), "\"Average Tol.  2:\",  1.00,\"dB\"");
    EXPECT_EQ(line_of(out, "Average Tol.  3:"), "\"Average Tol.  3:\",  0.00,\"dB\"");
}

}  // namespace

// The switch bits the engine builds (ranges, multiplexers, supplies, rate,
// system select, result lines) as the simulated instrument takes them, and
// the start inputs it reads back.

#include <gtest/gtest.h>

#include "app/testing/box_script.h"
#include "curves/curves_state.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "engine/run_record.h"
#include "fixture.h"
#include "platform/audio/sim/instrument.h"
#include "platform/audio/z950_protocol.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

using namespace enginetest;

// Checks the control words from both ends: bit_on shows what the engine has set, the station's
// routing and switch bits what the simulated instrument received. A test fills the loaded type and
// the settings and calls the function that turns them into bits; after set_input_range it also
// calls send_data_block before it reads the routing. Result, system select and measuring lines are
// read from the station straight after their own calls. Start inputs go the other way: the test
// presses them on the station and polls for a command character.
class Outputs : public EngineTest {};

// Both ends are included. The result is in ascending order.
std::vector<int> words_on(int from, int to) {
    std::vector<int> on;
    for (int w = from; w <= to; ++w)
        if (bit_on(w)) on.push_back(w);
    return on;
}

TEST_F(Outputs, RangeBitsAndGains) {
    struct Case {
        int channel, code, model;
        std::vector<int> on;  // words of the channel's range that are on
        double gain;
    } cases[] = {
        {0, 16, 0, {55, 59, 60, 61, 62, 63}, 0.96},
        {0, 16, 1, {55, 58}, 1.065},
        {1, 12, 0, {23, 28, 30}, 1.0268},
        {1, 12, 1, {23, 28, 29, 30}, 1.0675},
        {2, 3, 0, {}, 1.0},
        {2, 13, 1, {39, 43, 46}, 0.9173},
        {3, 5, 0, {20, 15}, 0.925},
        {0, 2, 0, {54}, 1.0},  // outside 4..17: the code-3 state
    };
    for (const Case& c : cases) {
        // The trace number packs both values: channel 1 with code 12 reads 112.
        SCOPED_TRACE(c.channel * 100 + c.code);
        g_settings.model_flag = c.model;
        // Loaded after the model flag is set, because the factors depend on it: channel 0 with
        // code 16 gives 0.96 for model 0 and 1.065 for model 1.
        load_default_range_factors();
        g_typedb.loaded.setup.channel_gain[0][c.channel] = static_cast<std::int16_t>(c.code);
        set_input_range(g_typedb.loaded, c.channel, 0);
        const z950::ChannelBits& b = z950::kChannelBits[c.channel];
        std::vector<int> on;
        // A negative p or q means that the channel has no such word, so it must not be looked up.
        for (int w : {b.p, b.q})
            if (w >= 0 && bit_on(w)) on.push_back(w);
        for (int i = 0; i < 8; ++i)
            if (bit_on(b.r0 + i)) on.push_back(b.r0 + i);
        std::vector<int> want = c.on;
        // The expected lists are not all in ascending order, {20, 15} for one, and p and q are
        // collected before the range bits, so both sides are sorted.
        std::sort(want.begin(), want.end());
        std::sort(on.begin(), on.end());
        EXPECT_EQ(on, want);
        EXPECT_DOUBLE_EQ(engine_state.input_gain[c.channel], c.gain);
        // Four words of the channel must stay off whatever the range.
        EXPECT_TRUE(words_on(b.held_off_first, b.held_off_first + 3).empty());
    }
}

TEST_F(Outputs, InstrumentSwitchesToTheChosenRanges) {
    // Four different codes, so that ranges landing on the wrong channel would show.
    const int codes[4] = {16, 12, 13, 17};
    for (int ch = 0; ch < 4; ++ch) {
        g_typedb.loaded.setup.channel_gain[0][ch] = static_cast<std::int16_t>(codes[ch]);
        set_input_range(g_typedb.loaded, ch, 0);
    }
    g_typedb.loaded.setup.channel_options.MUX[0][0] = 21;
    g_typedb.loaded.setup.channel_options.MUX[0][1] =
        12;  // with swap off, only the 2x values switch
    g_typedb.loaded.setup.OUT_CH[0] = 1;
    g_settings.input_48v_on[0] = 1;
    // With -1 in place of a channel the call sets the multiplexers, output select, phantom supply
    // and rate. The ranges chosen in the loop stay, as the routing below confirms.
    set_input_range(g_typedb.loaded, -1, 0);
    EXPECT_TRUE(bit_on(z950::kMuxA));
    EXPECT_FALSE(bit_on(z950::kMuxB));
    EXPECT_TRUE(bit_on(z950::kOutputSelect));
    EXPECT_TRUE(bit_on(z950::kPhantomInput1));
    EXPECT_FALSE(bit_on(z950::kPhantomInput2));
    EXPECT_TRUE(bit_on(z950::kRate96k));
    EXPECT_FALSE(bit_on(z950::kRate192k));
    // The checks above look at the engine's bits; the routing follows only once the block has been
    // sent.
    send_data_block();
    const audio::sim::Routing r = station().routing();
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(r.range_code[ch], codes[ch]) << ch;
    EXPECT_TRUE(r.output_b);
    EXPECT_EQ(station().counters().errors, 0);

    // Swapped wiring reverses the multiplexer bits for the same type: 21 now leaves A off and 12
    // switches B on.
    g_settings.swap_inputs = 1;
    set_input_range(g_typedb.loaded, -1, 0);
    EXPECT_FALSE(bit_on(z950::kMuxA));
    EXPECT_TRUE(bit_on(z950::kMuxB));
}

TEST_F(Outputs, MultiplexersSelectTheTypesInputsWithEitherWiring) {
    // The socket index is three times the tens digit less one, plus the units digit less one: 21
    // gives 3 + 0 = 3, 13 gives 0 + 2 = 2, 23 gives 3 + 2 = 5. It is the same with either wiring.
    struct Case {
        bool swapped;
        int a_mux, d_mux;
        int a_socket, d_socket;  // 0..5: inputs 11, 12, 13, 21, 22, 23
    } cases[] = {
        {false, 21, 13, 3, 2}, {false, 11, 23, 0, 5}, {true, 11, 23, 0, 5}, {true, 21, 13, 3, 2}};
    for (const Case& c : cases) {
        auto s = quiet_settings();
        // Station and engine must be told of the same wiring; if only one knew, the other sockets
        // would be reached.
        s.swap_inputs = c.swapped;
        station().configure(s);
        g_settings.swap_inputs = c.swapped ? 1 : 0;
        g_typedb.loaded.setup.channel_options.MUX[0][0] = static_cast<std::int16_t>(c.a_mux);
        g_typedb.loaded.setup.channel_options.MUX[0][3] = static_cast<std::int16_t>(c.d_mux);
        set_input_range(g_typedb.loaded, -1, 0);
        send_data_block();
        const audio::sim::Routing r = station().routing();
        EXPECT_EQ(r.socket[0], c.a_socket) << c.swapped << " " << c.a_mux;
        EXPECT_EQ(r.socket[3], c.d_socket) << c.swapped << " " << c.d_mux;
    }
}

TEST_F(Outputs, ChannelCRangeBoundaries) {
    // A limit itself belongs to the higher code: 10.0001 gives 3 but 10 gives 4, and 0.00317 gives
    // 16 but 0.00316 gives 17. Zero also ends at 17.
    struct Case {
        double x;
        int code;
    } cases[] = {{10.0001, 3}, {10, 4},      {5.0001, 4},   {5, 5},        {3.16, 6},
                 {0.5, 9},     {0.0316, 14}, {0.00317, 16}, {0.00316, 17}, {0, 17}};
    for (const Case& c : cases) EXPECT_EQ(channel_c_range_for(c.x), c.code) << c.x;
    g_typedb.loaded.setup.OUT_LEVEL2[1] = 0;  // 14 V: x = 0.7
    // Works on system 1, so the code lands in channel_gain[1][2]. 0.7 is above the 0.5 that gives
    // code 9, hence 8.
    choose_channel_c_range(g_typedb.loaded, 1);
    EXPECT_EQ(g_typedb.loaded.setup.channel_gain[1][2], 8);
}

TEST_F(Outputs, ResultLinesOfTheFailedClasses) {
    struct Case {
        std::uint32_t mask;
        const char* verdict;
        int polarity, resonance;
        std::vector<int> lines;  // lines 0..3 on
    } cases[] = {
        {0, "0000000000000", 0, 0, {}},
        {0, "0000000000000", 1, 0, {2}},       // polarity -> p04 = 2
        {0x40, "0000000000000", 0, 0, {0}},    // third band of channel A
        {0x4000, "0000000000000", 0, 0, {3}},  // R-23 -> p41
        {0, "0000000000010", 0, 1, {1, 3}},    // Sen 1-5 -> p06, Res -> p09
        {0x8, "0000000000000", 0, 0, {}},      // ChD maps to a line that is none
    };
    // The entries hold the number of the line that a class of failure switches. Only 0 to 3 are
    // lines, so the 7 in entry 3 switches none.
    g_settings.hw_config[0] = 0;
    g_settings.hw_config[3] = 7;
    g_settings.hw_config[4] = 2;
    g_settings.hw_config[6] = 1;
    g_settings.hw_config[9] = 3;
    g_settings.hw_config[26] = 3;
    for (const Case& c : cases) {
        UnitRecord r;
        r.fail_mask = static_cast<std::int32_t>(c.mask);
        // The verdicts in the order the result lines number them.
        char* const verdicts[13] = {&r.r_char,      &r.qr_char,     &r.f_char,      &r.q_char,
                                    &r.ebp_char,    &r.fave_char,   &r.ave_char[0], &r.ave_char[1],
                                    &r.sen_char[0], &r.sen_char[1], &r.sen_char[2], &r.sen_char[3],
                                    &r.sen_char[4]};
        // A '1' marks a failed value. In "0000000000010" it stands at index 11, which is
        // sen_char[3].
        for (int i = 0; i < 13; ++i) *verdicts[i] = c.verdict[i];
        r.resonance_verdict = static_cast<std::int16_t>(c.resonance);
        engine_state.polarity_failed = static_cast<std::int16_t>(c.polarity);
        set_result_outputs(r);
        const auto bits = station().switch_bits();
        std::vector<int> lines;
        for (int l = 0; l < 4; ++l)
            if (bits[z950::kResultLine0 - l]) lines.push_back(l);
        EXPECT_EQ(lines, c.lines) << c.mask;
    }
}

TEST_F(Outputs, SystemSelectAndMeasuringLine) {
    // The number is shown in binary on the two lines: 1 sets the first, 2 the second, 3 both and 0
    // neither.
    for (int io = 0; io < 4; ++io) {
        g_typedb.loaded.setup.IO_8_15[0] = static_cast<std::int16_t>(io);
        set_system_select_outputs(g_typedb.loaded);
        const auto bits = station().switch_bits();
        EXPECT_EQ(bits[z950::kSystemSelect1], io == 1 || io == 3) << io;
        EXPECT_EQ(bits[z950::kSystemSelect2], io == 2 || io == 3) << io;
    }
    switch_output_on();
    EXPECT_TRUE(station().switch_bits()[z950::kMeasuringLine]);
    switch_output_off();
    EXPECT_FALSE(station().switch_bits()[z950::kMeasuringLine]);
}

TEST_F(Outputs, StartUpStateReachesTheInstrument) {
    // Cleared so that the words checked below come from init_instrument_outputs and not from the
    // opening of the engine.
    for (auto& w : engine_state.control_word_table) w = 0;
    init_instrument_outputs();
    EXPECT_EQ(station().counters().resets, 1);
    EXPECT_EQ(station().counters().data_blocks, 1);
    EXPECT_EQ(station().counters().errors, 0);
    for (int w = 0; w < 72; ++w)
        EXPECT_TRUE(engine_state.control_word_table[w] == z950::kWordOn ||
                    engine_state.control_word_table[w] == z950::kWordOff)
            << w;
    EXPECT_FALSE(bit_on(z950::kPhantom3));
    EXPECT_TRUE(bit_on(54)) << "channel A in its code-3 state";
    EXPECT_FALSE(bit_on(39)) << "channel C's P is off";
}

TEST_F(Outputs, StartInputs) {
    struct Case {
        int multi;
        unsigned pressed;
        char code;
        int system;
    } cases[] = {
        {0, 0x1, '0', 0}, {0, 0x0, 'z', 0}, {1, 0x1, '0', 1},
        {1, 0x2, '2', 2}, {1, 0x9, '5', 3},  // bits 0-1 = 1 and bit 3: the later match wins
        {1, 0x0, 'z', 0},
    };
    for (const Case& c : cases) {
        g_settings.multi_system = static_cast<short>(c.multi);
        // Reset before each poll: a system number left over from the case before would hide
        // whether 'z' leaves it alone.
        g_curves.system_number = 0;
        station().set_start_inputs(c.pressed);
        EXPECT_EQ(poll_start_inputs(g_typedb.loaded, engine_state.run_record), c.code) << c.pressed;
        EXPECT_EQ(g_curves.system_number, c.system) << c.pressed;
    }
}

// The input stays pressed throughout, and the answer depends only on the settings and the record:
// 'D' with entry 19 not set, 'W' once it is 1, 'z' when there is nothing to delete.
TEST_F(Outputs, DeleteRequest) {
    std::snprintf(g_settings.global_settings[7], sizeof g_settings.global_settings[7], "ON ");
    UnitRecord r;
    station().set_start_inputs(0x4);
    EXPECT_EQ(poll_start_inputs(g_typedb.loaded, r), 'z') << "nothing measured yet";
    r.measured = 1;
    EXPECT_EQ(poll_start_inputs(g_typedb.loaded, r), 'D');
    g_settings.hw_config[19] = 1;
    EXPECT_EQ(poll_start_inputs(g_typedb.loaded, r), 'W');
    r.step_deleted[0] = 1;
    EXPECT_EQ(poll_start_inputs(g_typedb.loaded, r), 'z');
    // step_deleted is looked up by the step shown: entry 0 is marked, entry 2 is not.
    r.stat_step = 2;  // another step shown: its result is still there
    EXPECT_EQ(poll_start_inputs(g_typedb.loaded, r), 'W');
    r.stat_step = 0;
    std::snprintf(g_settings.global_settings[7], sizeof g_settings.global_settings[7], "AUT");
    r.step_deleted[0] = 0;
    EXPECT_EQ(poll_start_inputs(g_typedb.loaded, r), 'z') << "AUT without the type's SAVE bit";
    g_typedb.loaded.setup.SAVE[0] = 1;
    EXPECT_EQ(poll_start_inputs(g_typedb.loaded, r), 'W');
}

TEST_F(Outputs, NoStatusWordEndsTheProgram) {
    auto s = quiet_settings();
    s.fault = audio::sim::Fault::no_status;
    station().configure(s);
    BoxScript boxes;
    // The answer is queued before the poll, which shows the box before it returns. The script
    // records the exit code instead of letting the program end, so the checks after it can run.
    boxes.answer(BoxAnswer::Ok);
    EXPECT_EQ(poll_start_inputs(g_typedb.loaded, engine_state.run_record), 'z');
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Z950 I/O Timeout");
    EXPECT_EQ(boxes.shown()[0].caption, "Error Message");
    EXPECT_EQ(boxes.shown()[0].icon, BoxIcon::Error);
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

}  // namespace

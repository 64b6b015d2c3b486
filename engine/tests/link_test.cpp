// The driver connection and the control-word transfers, on the simulated
// station: what the engine writes on outputs 5 and 6, what the instrument
// makes of it, and the broken-link path.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "app/testing/box_script.h"
#include "engine/audio_engine.h"
#include "engine/capture.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "fixture.h"
#include "platform/audio/host.h"
#include "platform/audio/testing/heap_count.h"
#include "platform/audio/z950_protocol.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

// The sanitizer keeps its own heap (and finds a leak itself).
#if defined(__SANITIZE_ADDRESS__) || !Z950_HEAP_COUNTING
#define Z950_COUNT_HEAP 0
#else
#define Z950_COUNT_HEAP 1
#endif

namespace {

using namespace enginetest;
using audio::sim::Fault;

class Link : public EngineTest {};

// A table whose data block has a recognisable pattern of bit words.
void patterned_table() {
    for (int w = 0; w < z950::kSwitchBits; ++w) set_bit(w, w % 3 == 0);
}

TEST_F(Link, OpensWithSixChannelsAndTheLatencyOfTheRate) {
    EXPECT_EQ(engine_state.asio_host.input_channels, 6);
    EXPECT_EQ(engine_state.asio_host.output_channels, 6);
    EXPECT_EQ(engine_state.asio_host.preferred_buffer, 128);
    EXPECT_EQ(engine_state.sample_rate, 96000);
    EXPECT_EQ(engine_state.max_frequency, 40000);
    EXPECT_EQ(engine_state.sine_table_size, 96000);

    auto s = quiet_settings();
    s.input_channels = s.output_channels = 8;
    s.input_latency = 300 - 128;  // the simulator reports one buffer more
    s.output_latency = 200 - 128;
    open(s);
    EXPECT_EQ(engine_state.asio_host.input_channels, 6);
    EXPECT_EQ(engine_state.loop_latency, 422);
    EXPECT_EQ(engine_state.loop_latency_mod, 38);

    s.input_latency = s.output_latency = -128;  // both reported as 0
    open(s, 2);
    EXPECT_EQ(engine_state.sample_rate, 192000);
    EXPECT_EQ(engine_state.loop_latency, -168) << "not limited";
    EXPECT_EQ(engine_state.loop_latency_mod, 0);
}

// Every open starts from the engine's start values, as each test and a fresh
// station do: what the last open built goes with them, so that opening again
// and again holds no more than one open.
TEST_F(Link, ReopeningHoldsNoMoreThanOneOpen) {
    if (!Z950_COUNT_HEAP) GTEST_SKIP() << "heap counting needs the plain build";
    open(quiet_settings());
    const long held = audio::testing::live_blocks();
    for (int i = 0; i < 3; ++i) open(quiet_settings());
    EXPECT_EQ(audio::testing::live_blocks(), held);
}

TEST_F(Link, DriverMessages) {
    struct Case {
        long selector, value, answer;
    } cases[] = {
        {audio::kSelectorSupported, 2, 1},  {audio::kSelectorSupported, 7, 1},
        {audio::kSelectorSupported, 10, 1}, {audio::kSelectorSupported, 4, 0},
        {audio::kEngineVersion, 0, 2},      {audio::kResetRequest, 0, 1},
        {audio::kResyncRequest, 0, 1},      {audio::kLatenciesChanged, 0, 1},
        {audio::kSupportsTimeInfo, 0, 1},   {4, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(on_asio_message(c.selector, c.value, nullptr, nullptr), c.answer)
            << c.selector << " " << c.value;
}

TEST_F(Link, BufferSizePolicy) {
    struct Case {
        int driver, setting, setup_done, used, setting_after;
    } cases[] = {
        {64, 64, 1, 128, 128},    // the driver's size is raised to 128
        {512, 256, 0, 256, 256},  // the setting replaces the driver's size
        {512, 256, 1, 512, 512},  // after ASIO Setup the setting takes the driver's
        {512, 64, 0, 128, 64},    // the setting is raised as well, but kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver * 10000 + c.setting);
        auto s = quiet_settings();
        s.buffer_size = c.driver;
        close_instrument_audio();
        audio::sim::station().configure(s);
        g_settings.asio_buffer_size = c.setting;
        engine_state.asio_setup_done = c.setup_done;
        ASSERT_EQ(open_instrument_audio(g_typedb.loaded), 0);
        EXPECT_EQ(engine_state.asio_host.preferred_buffer, c.used);
        EXPECT_EQ(g_settings.asio_buffer_size, c.setting_after);
    }
}

TEST_F(Link, OpenFailures) {
    close_instrument_audio();
    auto s = quiet_settings();
    s.fault = Fault::not_found;
    audio::sim::station().configure(s);
    EXPECT_EQ(open_instrument_audio(g_typedb.loaded), 1);

    s.fault = Fault::init_fails;
    s.init_failures = 10;
    audio::sim::station().configure(s);
    EXPECT_EQ(open_instrument_audio(g_typedb.loaded), 2);

    s.init_failures = 3;  // the fourth try succeeds
    audio::sim::station().configure(s);
    EXPECT_EQ(open_instrument_audio(g_typedb.loaded), 0);
    close_instrument_audio();

    // Six outputs are asked for whatever the driver has.
    s = quiet_settings();
    s.output_channels = 4;
    audio::sim::station().configure(s);
    EXPECT_EQ(open_instrument_audio(g_typedb.loaded), 1);
}

// The start-up box shows why the driver failed, in its own words.
TEST_F(Link, AFailedOpenKeepsTheDriversOwnWords) {
    close_instrument_audio();
    const std::string listed = std::string(audio::kInstrumentDriverName) + " = sim\r\n";
    struct Case {
        std::string drivers;
        int init_failures;
        int result;
        const char* text;
    } cases[] = {
        {"# drivers\r\nminiDSP ASIO Driver sim\r\n", 0, 1,
         "drivers.txt line 2: no \"=\": \"miniDSP ASIO Driver sim\""},
        {"Other Driver = sim\r\n", 0, 1, "drivers.txt: no line for \"miniDSP ASIO Driver\""},
        {std::string(audio::kInstrumentDriverName) + " = nothing\r\n", 0, 1,
         "drivers.txt: no backend \"nothing\""},
        {listed, 10, 2, "The simulated interface does not answer."},
        {listed, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drivers);
        std::ofstream(dir_ / "drivers.txt", std::ios::binary) << c.drivers;
        auto s = quiet_settings();
        if (c.init_failures > 0) s.fault = Fault::init_fails;
        s.init_failures = c.init_failures;
        station().configure(s);
        EXPECT_EQ(open_instrument_audio(g_typedb.loaded), c.result);
        EXPECT_STREQ(engine_state.asio_host.driver_info.error_message.data(), c.text);
    }
}

TEST_F(Link, DataBlockGoesOutInTheSecondBufferOfLineFive) {
    patterned_table();
    record();
    send_data_block();
    const Samples line5 = out(z950::kDataLine);
    const Samples line6 = out(z950::kModeLine);
    ASSERT_GE(line5.size(), 256u);
    for (int j = 0; j < 128; ++j) ASSERT_EQ(line5[j], 0) << j;
    for (int w = 0; w < 64; ++w)
        EXPECT_EQ(static_cast<std::uint32_t>(line5[128 + w]), engine_state.control_word_table[w])
            << w;
    EXPECT_EQ(static_cast<std::uint32_t>(line5[192]), z950::kEndOfBlock);
    for (std::size_t j = 193; j < line5.size(); ++j) ASSERT_EQ(line5[j], 0) << j;
    for (std::int32_t x : line6) ASSERT_EQ(x, 0);

    EXPECT_EQ(station().counters().data_blocks, 1);
    EXPECT_EQ(station().counters().errors, 0);
    const auto bits = station().switch_bits();
    for (int w = 0; w < 64; ++w) EXPECT_EQ(bits[w], bit_on(w)) << w;
}

TEST_F(Link, ModeWordIsTheFirstSampleOfLineSix) {
    record();
    send_mode_word(1);
    const Samples line6 = out(z950::kModeLine);
    ASSERT_FALSE(line6.empty());
    EXPECT_EQ(static_cast<std::uint32_t>(line6[0]), z950::kWordOn);
    for (std::size_t j = 1; j < line6.size(); ++j) ASSERT_EQ(line6[j], 0) << j;
    for (std::int32_t x : out(z950::kDataLine)) ASSERT_EQ(x, 0);
}

TEST_F(Link, ResetAndI2cWordsWaitForAClosedGate) {
    // The gate is closed at program start and by the I2C transfers: the word
    // is the first sample of the line's second buffer, the only one.
    struct Case {
        void (*send)();
        int line;
        std::uint32_t word;
    } cases[] = {
        {&send_reset_word, z950::kModeLine, z950::kResetWord},
        {&send_i2c_enable_begin, z950::kDataLine, z950::kI2cEnableBegin},
        {&send_i2c_enable_end, z950::kDataLine, z950::kI2cEnableEnd},
    };
    for (const Case& c : cases) {
        engine_state.transfer.gate = 0;
        record();
        c.send();
        const Samples line = out(c.line);
        ASSERT_GE(line.size(), 256u);
        for (std::size_t j = 0; j < line.size(); ++j)
            ASSERT_EQ(static_cast<std::uint32_t>(line[j]), j == 128 ? c.word : 0u) << j;
        EXPECT_EQ(engine_state.transfer.i2c_state.load(), -1);
    }
}

TEST_F(Link, TransferEndsInTheBufferThatCompletesIt) {
    // Buffer by buffer, the driver stopped: the callback ends a transfer
    // (mode 9, run done) in the buffer that sent its last word or received
    // its status word, not one buffer later, and never before.
    AsioHostRecord& h = engine_state.asio_host;
    auto buffer = [&](bool input, int channel, int half) {
        for (int k = 0; k < h.input_buffers + h.output_buffers; ++k)
            if (h.buffer_infos[k].is_input == input && h.buffer_infos[k].channel == channel)
                return static_cast<std::int32_t*>(h.buffer_infos[k].buffers[half]);
        return static_cast<std::int32_t*>(nullptr);
    };
    TransferState& t = engine_state.transfer;
    struct Case {
        const char* what;
        void (*arm)(TransferState&);
        int status_in_buffer;  // the buffer whose input 5 holds a status word, or -1
        int ends_in_buffer;
    } cases[] = {
        {"data block, gate closed",
         [](TransferState& t) {
             t.awaited = 0, t.gate = 0, t.position = 0, t.count = 64, t.data_pending = 1;
         },
         -1, 2},
        {"mode word, gate open", [](TransferState& t) { t.awaited = 4, t.mode_request = 1; }, -1,
         1},
        {"read-back, status word in the third buffer",
         [](TransferState& t) {
             t.awaited = 2, t.position = 0, t.count = 8, t.io_pending = 1, t.read_back = 1;
         },
         3, 3},
    };
    audio::TimeInfo time;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int o = 0; o < engine::kSlots; ++o) engine_state.output_channel_on[o] = o >= 4;
        t.gate = 1;
        c.arm(t);
        reset_aux_record_channels();
        engine_state.io_command_state = engine::kTransfer;
        engine_state.run_done = 0;
        for (int b = 1; b <= c.ends_in_buffer; ++b) {
            std::int32_t* in5 = buffer(true, 4, b & 1);
            ASSERT_TRUE(in5);
            std::fill(in5, in5 + h.preferred_buffer, 0);
            if (b == c.status_in_buffer) in5[5] = static_cast<std::int32_t>(0xFA1E0000u);
            on_asio_buffer_switch(&time, b & 1, true);
            const bool last = b == c.ends_in_buffer;
            EXPECT_EQ(engine_state.run_done.load(), last ? 1 : 0) << "buffer " << b;
            EXPECT_EQ(engine_state.io_command_state.load(),
                      last ? engine::kTransferEnd : engine::kTransfer)
                << "buffer " << b;
        }
        EXPECT_FALSE(transfer_still_pending());
    }
}

TEST_F(Link, InstrumentOutputsReachTheInstrument) {
    patterned_table();
    set_bit(z950::kMeasuringLine, true);
    set_bit(z950::kResultLine2, true);
    write_instrument_outputs();
    const auto bits = station().switch_bits();
    for (int w = z950::kIoBlockFirst; w < z950::kSwitchBits; ++w)
        EXPECT_EQ(bits[w], bit_on(w)) << w;
    EXPECT_EQ(station().counters().io_blocks, 1);
    EXPECT_EQ(station().counters().errors, 0);
}

TEST_F(Link, StatusReadBack) {
    station().set_start_inputs(0x5);
    record();
    EXPECT_EQ(read_instrument_inputs(), 0);
    EXPECT_EQ(engine_state.instrument_status.load(), 0x5);

    // The last stream is mode word 0; the I/O block's own stream is checked
    // by the decoder test below. No answer at all: -1, status kept.
    auto s = quiet_settings();
    s.fault = Fault::no_status;
    station().configure(s);
    EXPECT_EQ(read_instrument_inputs(), -1);
    EXPECT_EQ(engine_state.instrument_status.load(), 0x5);
}

// A buffer the driver loses can take the status word with it: the read asks
// again within its bound, and only a miss on every try is the caller's
// timeout.
TEST_F(Link, StatusLostWithABufferIsAskedAgain) {
    const struct {
        int lost;
        int read;
        int asks;
    } cases[] = {{1, 0, 2}, {2, 0, 3}, {3, -1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lost);
        auto s = quiet_settings();
        s.start_inputs = 0x5;
        s.lost_status = c.lost;
        station().configure(s);
        engine_state.instrument_status.store(0);
        const int asked = station().counters().io_blocks.load();
        const std::int64_t lost = engine_state.lost_buffers.load();
        BoxScript boxes;
        EXPECT_EQ(read_instrument_inputs(), c.read);
        EXPECT_EQ(station().counters().io_blocks.load() - asked, c.asks);
        EXPECT_EQ(engine_state.lost_buffers.load() - lost, std::min(c.lost, c.asks))
            << "the driver reports each lost buffer";
        EXPECT_EQ(engine_state.instrument_status.load(), c.read == 0 ? 0x5 : 0);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(engine_state.link_broken.load(), 0);
    }
}

// The caller polling the start inputs: a status the tries bring back is
// read as usual; a miss on every try takes its timeout path as before.
TEST_F(Link, StartInputsPollTakesItsTimeoutOnlyWhenEveryTryMisses) {
    for (int lost : {1, 2, 3}) {
        SCOPED_TRACE(lost);
        auto s = quiet_settings();
        s.start_inputs = 0x1;
        s.lost_status = lost;
        station().configure(s);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        const char code = poll_start_inputs(g_typedb.loaded, engine_state.run_record);
        if (lost < 3) {
            EXPECT_EQ(code, '0');
            EXPECT_TRUE(boxes.shown().empty());
            EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
            continue;
        }
        EXPECT_EQ(code, 'z');
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Z950 I/O Timeout");
        EXPECT_EQ(boxes.shown()[0].caption, "Error Message");
        EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
    }
}

TEST_F(Link, StatusWordsOfOneBufferAreCollected) {
    auto s = quiet_settings();
    s.fault = Fault::no_status;  // only the injected words arrive
    station().configure(s);
    const std::uint32_t first = 0xFA1C0000, second = 0xFB1E0000;
    ASSERT_TRUE(station().inject_input(4, 300, {static_cast<std::int32_t>(first)}));
    ASSERT_TRUE(station().inject_input(4, 310, {static_cast<std::int32_t>(second)}));
    send_mode_word(1);  // opens the gate: the read-back leaves it as it is
    record();
    reset_aux_record_channels();
    EXPECT_EQ(send_io_block_read_status(), 0);
    EXPECT_EQ(engine_state.instrument_status.load(), 129);
    const Samples line5 = out(z950::kDataLine);
    // The gate was open: the block starts at sample 0.
    for (int w = 0; w < 8; ++w)
        EXPECT_EQ(static_cast<std::uint32_t>(line5[w]), engine_state.control_word_table[64 + w])
            << w;
    EXPECT_EQ(static_cast<std::uint32_t>(line5[8]), z950::kEndOfBlock);
    for (std::size_t j = 9; j < line5.size(); ++j) ASSERT_EQ(line5[j], 0) << j;
}

TEST_F(Link, TransfersSendNoStaleStimulus) {
    run_timed_output(0.05f);
    record();
    send_data_block();
    for (int o = 0; o < 4; ++o)
        for (std::int32_t x : out(o)) ASSERT_EQ(x, 0) << "output " << o + 1;
    for (std::int32_t x : out(z950::kModeLine)) ASSERT_EQ(x, 0);
    EXPECT_EQ(station().counters().errors, 0);
}

TEST_F(Link, StreamThatNeverStartsIsABrokenLink) {
    send_reset_word();  // a normal transfer first: the stream went idle
    auto s = quiet_settings();
    s.fault = Fault::stalls;
    s.stall_after = 0;
    station().configure(s);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    send_data_block();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "USB Data Timeout");
    EXPECT_EQ(boxes.shown()[0].caption, "Error Message Z9-6");
    EXPECT_EQ(boxes.shown()[0].icon, BoxIcon::Error);
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
    EXPECT_EQ(audio::start(), audio::Result::not_present) << "the driver is closed";
    EXPECT_EQ(engine_state.capture_buffers[0], nullptr);
    send_io_block();  // nothing more happens
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// On a busy machine the simulated interface's thread runs late: its first
// buffer comes only after the bound that an interface's first buffer gets.
// That is no broken link; a stream that stops delivering still is (above).
TEST_F(Link, LateFirstBufferOfABusyMachineKeepsTheLink) {
    auto s = quiet_settings();
    s.late_starts = 1;
    station().configure(s);
    BoxScript boxes;
    const int resets = station().counters().resets.load();
    send_reset_word();
    send_data_block();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    EXPECT_FALSE(engine_state.link_broken.load());
    EXPECT_EQ(station().counters().resets.load(), resets + 1);
    EXPECT_EQ(station().counters().errors.load(), 0);
}

TEST_F(Link, StreamThatStallsLaterIsABrokenLinkToo) {
    set_link_wait_slack_ms(200);
    auto s = quiet_settings();
    s.fault = Fault::stalls;
    s.stall_after = 1;  // one buffer, then nothing
    station().configure(s);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    send_data_block();  // the closed gate needs a second buffer
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Error Message Z9-6");
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

TEST_F(Link, RunThatStallsIsABrokenLink) {
    set_link_wait_slack_ms(200);
    auto s = quiet_settings();
    s.fault = Fault::stalls;
    s.stall_after = 2;
    station().configure(s);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    // A planned tenth of a second of sweep: the bound, run and slack alike,
    // is the test command's factor times as long.
    engine_state.sweep_samples = 9600;
    EXPECT_FALSE(start_stepped_run(0, 0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "USB Audio Stream Timeout");
    EXPECT_EQ(boxes.shown()[0].caption, "Error Message");
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

}  // namespace

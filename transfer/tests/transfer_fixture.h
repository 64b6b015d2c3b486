#pragma once
// A station folder with the Utility tables open and system 0 holding a small
// type of ten points from 20 Hz to 20 kHz.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "adaptive/tests/adaptive_fixture.h"
#include "engine/engine_state.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "run/run_state.h"
#include "run/tests/run_links_fixture.h"
#include "settings/settings_state.h"
#include "transfer/media_set.h"
#include "transfer/state.h"
#include "typedb/curve_buffers.h"
#include "typedb/table_groups.h"

class TransferTest : public AdaptiveTest {
  protected:
    void SetUp() override {
        AdaptiveTest::SetUp();
        install_quiet_run_links();
        std::memset(g_settings.mic_sensitivity, 0, sizeof g_settings.mic_sensitivity);
        std::memset(g_settings.global_settings[11], 0, sizeof g_settings.global_settings[11]);
        g_settings.ext_amp_rs = 0;
        g_settings.ext_amplifier = 0;
        g_settings.swap_inputs = 0;
        small_type("SMALL");
    }
    void TearDown() override { AdaptiveTest::TearDown(); }

    // The tables and their LOG copies made anew, empty.
    void open_empty_group() {
        close_ref_tables();
        close_ai_tables();
        for (const char* folder : {"C:\\V7\\REF", "C:\\HOME\\LOG"})
            for (const std::string& name : sys::list_dir(folder))
                EXPECT_EQ(sys::remove_file(sys::join(folder, name)), 0) << name;
        open_new_group();
    }

    // System 0: channels A..D valid in dB at gain 8, every test off; nothing
    // of an earlier type left.
    static void small_type(const char* name, int points = 10) {
        set_setup_start_values();
        for (auto* flags : {&g_typedb.loaded.has_comp_curve, &g_typedb.loaded.has_out_comp_curve,
                            &g_typedb.loaded.has_master_curve, &g_typedb.loaded.has_master_test,
                            &g_typedb.loaded.has_master_comp, &g_typedb.loaded.extra_limits_on})
            std::memset(flags, 0, sizeof *flags);
        g_typedb.loaded.has_best_fit = 0;
        g_typedb.loaded.out_comp_lin_log[0] = g_typedb.loaded.out_comp_max[0] = 0;
        g_settings.swap_inputs = 0;
        g_settings.pc_sound_monitor_on = 0;
        std::memset(g_settings.mic_sensitivity, 0, sizeof g_settings.mic_sensitivity);
        set_type(0, name, points);
        g_typedb.loaded.setup.START_FREQ[0] = 20;
        g_typedb.loaded.setup.END_FREQ[0] = 20000;
        g_typedb.loaded.setup.SWEEP_TIME[0] = 10;
        for (int c = 0; c < 4; ++c) g_typedb.loaded.setup.channel_gain[0][c] = 8;
        g_typedb.loaded.setup.RES_START[0][0] = g_typedb.loaded.setup.RES_END[0][0] = -1;
        g_typedb.loaded.setup.R_START[0][0] = g_typedb.loaded.setup.R_END[0][0] = -1;
        g_typedb.loaded.setup.FAVE_START[0][0] = 0;
        g_typedb.loaded.setup.FAVE_END[0][0] = 0;
        g_typedb.loaded.setup.Q_RE[0][0] = 0.01;
        for (int i = 0; i < 30; ++i) g_typedb.loaded.setup.tol[0][0][i] = 2047;
    }

    // The values of the filters and tests small_type leaves off as the type
    // text gives them back (it writes an off test as OFF; the limits of an
    // off test, and Hi-2's, stay open), so that its export names none.
    static void as_the_text_carries() {
        TypeSetup& t = g_typedb.loaded.setup;
        for (int f = 0; f < 4; ++f) {
            t.filter_har[0][f] = 1;
            t.filter_fbw[0][f] = 1.0;
        }
        t.FAVE_START[0][0] = t.FAVE_END[0][0] = t.FAVE_REF[0][0] = -1;
        t.PULS_START[0][0] = t.PULS_END[0][0] = -1;
        t.SLP_START[0][0] = 100;
        t.SLP_END[0][0] = 1000;
        for (const int at :
             {limit_band2_offset(0), limit_band3_offset(0), limit_block_offset(LIMIT_C2, 0),
              limit_block_offset(LIMIT_HI2, 0), limit_block_offset(LIMIT_PHASE, 0),
              limit_block_offset(LIMIT_THD, 0), limit_block_offset(LIMIT_NOISE, 0),
              limit_block_offset(LIMIT_BL, 0), limit_block_offset(LIMIT_R23, 0)})
            std::fill_n(g_typedb.loaded.curves.upper_limit_x + at, MAX_POINTS,
                        std::int16_t{CURVE_MAX});
    }
};

// The characters of a field of the record of `key` in one table of the media
// set `base`, changed.
inline void poke_media_record(const std::string& base, MediaKind kind, const std::string& key,
                              const char* field,
                              const std::function<std::string(std::string)>& change) {
    dbase::Context ctx;
    ctx.settings.auto_open = false;
    dbase::Table* t = ctx.open(base + media_extension(kind));
    ASSERT_NE(t, nullptr);
    bool found = false;
    for (long r = 1; r <= t->record_count() && !found; ++r) {
        ASSERT_EQ(t->go(r), dbase::Code::ok);
        found = t->field("TYPE")->text() == key;
    }
    ASSERT_TRUE(found) << key;
    ASSERT_EQ(t->field(field)->assign(change(t->field(field)->text())), dbase::Code::ok);
    ASSERT_FALSE(dbase::failed(t->flush()));
}

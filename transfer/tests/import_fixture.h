/*
 * Gives the import and export tests a type to work on and a way to compare what the tables hold.
 * rich_type fills the global g_typedb.loaded, store writes that to the tables, and records_of
 * turns the stored records into a map of text that can be compared before and after an import. The
 * fixture shares its state with the program through g_typedb, g_settings and the link tables, so
 * SetUp hooks those up and TearDown puts back the ones it names. A test fills the loaded type
 * first, then stores it, and only then exports.
 */
#pragma once
// Types stored in every table, exported and imported again: the records of
// a type field by field, and a rich type with most of its tests and curves in
// use.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "changelog/change_log.h"
#include "changelog/links.h"
#include "curves/display.h"
#include "engine/instrument_outputs.h"
#include "engine/sweep_plan.h"
#include "platform/sys/files.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "transfer/export.h"
#include "transfer/import.h"
#include "transfer/import_lookups.h"
#include "transfer/type_text.h"
#include "transfer_fixture.h"
#include "typedb/links.h"

// Every record of a type in the eight tables, keyed by table and curve code,
// with all fields but the name.
using Records = std::map<std::string, std::string>;

// Walks the table by record number and adds one entry for each live record whose TYPE text ends in
// `name`; what stands before the name is the curve code. A null table adds nothing. If two records
// have the same key, the later one replaces the earlier in the map.
inline void collect(dbase::Table* table, const std::string& name, const char* what, Records& out) {
    if (!table) return;
    for (long r = 1; r <= table->record_count(); ++r) {
        // go makes record `r` the current one, so it has to come before deleted() and the field
        // reads. A deleted record still counts in record_count until the table is packed, hence
        // the skip.
        if (table->go(r) != dbase::Code::ok || table->deleted()) continue;
        const std::string key = table->field("TYPE")->text();
        const std::size_t at = key.find(name);
        // The name must reach to the very end of the key. With a 12-character name in a
        // 14-character key it has to be found at 2, and the two characters before it become the
        // code in the map key.
        if (at == std::string::npos || key.size() != at + name.size()) continue;
        std::string fields;
        for (int f = 1; f <= table->field_count(); ++f)
            if (table->field(f)->name() != "TYPE")
                fields += table->field(f)->name() + "=" + table->field(f)->text() + "|";
        out[std::string(what) + ":" + key.substr(0, at)] = fields;
    }
}

// `name12` has to match the TYPE text up to its last character, padding included. The table label
// goes in front of each key, so equal curve codes in different tables stay apart.
inline Records records_of(const std::string& name12) {
    Records r;
    collect(g_typedb.tables.setup.table, name12, "V7SETUP", r);
    collect(g_typedb.tables.curve.table, name12, "V7CURVE", r);
    collect(g_typedb.tables.f_ave.table, name12, "V7F_AVE", r);
    collect(g_typedb.tables.s_ave.table, name12, "V7S_AVE", r);
    collect(g_typedb.tables.ph_setup.table, name12, "PH_SETUP", r);
    collect(g_typedb.tables.ph_curve.table, name12, "PH_CURVE", r);
    collect(g_adaptive.ai_setup_table, name12, "AI_SETUP", r);
    collect(g_adaptive.ai_curve_table, name12, "AI_CURVE", r);
    return r;
}

// The search goes on after the text just put in, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would not end.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The fields that differ, "NAME=a/b".
inline std::string differences(const std::string& a, const std::string& b) {
    // Cuts at each bar and drops whatever follows the last one. collect ends every field with a
    // bar, so nothing is lost from its records.
    auto split = [](const std::string& s) {
        std::vector<std::string> r;
        for (std::size_t at = 0, bar; (bar = s.find('|', at)) != std::string::npos; at = bar + 1)
            r.push_back(s.substr(at, bar - at));
        return r;
    };
    // Fields are paired by position, not by name, so both texts should come from the same table.
    // "SAVE=5|" against "SAVE=6|" gives "SAVE=5 / 6; ". Fields that only the longer text has are
    // not reported, and long values are cut, so equal-looking output can still stand for a
    // difference.
    const auto x = split(a), y = split(b);
    std::string out;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (x[i] != y[i])
            out += x[i].substr(0, 60) + " / " + y[i].substr(y[i].find('=') + 1, 50) + "; ";
    return out;
}

class Import : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        // A loaded type holds its dB SPL curves on their range, as in the program.
        g_typedb_links.auto_range_channels = auto_range_channels;
        open_new_group();
        // g_settings outlives the test, which is why TearDown sets this back to 0.
        g_settings.code_list_disabled[kSetupList] = 1;
        changelog::ChangeLogLinks& l = changelog::g_change_log_links;
        // Logging adaptive changes does nothing here, and the three backup links report success
        // without touching a table. The two readers below are real functions, so the change log
        // still reads adaptive records from the tables.
        l.log_ai_changes = [](const LoadedType&, std::int16_t*, changelog::EntryWriter&,
                              const char*, int) {};
        l.backup_ai_records = [](const char*, const char*) { return true; };
        l.restore_ai_records = [](const char*, const char*) { return true; };
        l.delete_ai_backups_up_to = [](long) { return true; };
        l.read_ai_setup_record = read_ai_setup_record;
        l.read_ai_curves = read_ai_curves;
    }
    // Undoes this class's own settings first and the base class's last, the reverse of SetUp.
    void TearDown() override {
        set_code_entry({});
        g_settings.code_list_disabled[kSetupList] = 0;
        changelog::g_change_log_links = {};
        TransferTest::TearDown();
    }

    // Writes g_typedb.loaded under the padded name: the type tables first, then the optional
    // curves whose flags are set, then the adaptive records. The flags must be right before the
    // call, since a curve whose flag is not 1 is passed over without a message.
    static void store(const char* name) {
        const std::string padded = padded_type_name(name);
        std::snprintf(g_typedb.loaded.type_name[0], NAME_SIZE, "%s", padded.c_str());
        write_type_tables(padded.c_str());
        if (g_typedb.loaded.has_out_comp_curve[0][0] == 1) data_base_curve(padded.c_str(), 0, 1, 1);
        if (g_typedb.loaded.has_comp_curve[0][0] == 1) data_base_curve(padded.c_str(), 0, 20, 1);
        if (g_typedb.loaded.has_best_fit == 1) data_base_curve(padded.c_str(), 0, 22, 1);
        // The curves of codes 19 and 18 are looked at only when the master curve is there; with
        // has_master_curve at 0 their own flags have no effect.
        if (g_typedb.loaded.has_master_curve[0][0] == 1) {
            data_base_curve(padded.c_str(), 0, 21, 1);
            if (g_typedb.loaded.has_master_comp[0][0] == 1)
                data_base_curve(padded.c_str(), 0, 19, 1);
            if (g_typedb.loaded.has_master_test[0][0] == 1)
                data_base_curve(padded.c_str(), 0, 18, 1);
        }
        // A failed ASSERT returns from store only, so the adaptive writes after it are left out
        // while the calling test runs on.
        ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, padded.c_str()), 0);
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, padded.c_str()), 0);
        ASSERT_EQ(write_ai_curves(g_typedb.loaded, padded.c_str()), 0);
    }
    // Stored as the setup editor stores it: read back and written again, so
    // that the reader's clamps and defaults are in the records.
    static void store_normalized(const char* name) {
        store(name);
        BoxScript boxes;
        // The load fills g_typedb.loaded itself, so after this call the caller finds the reader's
        // values there, not those it had set.
        ASSERT_EQ(load_type_for_export(g_typedb.loaded, name), 0);
        store(name);
    }

    // A type with most of its tests and curves in use.
    // The microphones of the station, which every type shares.
    static void station_sensitivities() {
        for (int i = 0; i < 6; ++i) g_settings.mic_sensitivity[i] = 38.5 + i;
    }

    // `spl`: channel A and THD on the dB SPL scale.
    static void rich_type(const char* name, int points, bool reversed, bool linear_b,
                          bool spl = false) {
        // Has to come first: START_FREQ, END_FREQ and POINT are not set in this function, yet
        // init_osc_PC_setup reads them further down.
        small_type(name, points);
        TypeSetup& t = g_typedb.loaded.setup;
        std::snprintf(t.MEMO[0], MEMO_SIZE, "Rich memo");
        std::snprintf(g_settings.global_settings[11], kGlobalFieldSize, "OFF");
        std::snprintf(t.CHAIN[0], NAME_SIZE, "CHAIN1");
        std::snprintf(t.HELP_FILE[0], PATH_SIZE, "C:\\V7\\Help.TXT");
        std::snprintf(t.DAT_PATH[0], PATH_SIZE, "C:\\V7\\DATA\\");
        std::snprintf(t.STAT_PATH[0], PATH_SIZE, "C:\\V7\\Stat\\");
        t.SWEEP_REV[0] = reversed ? 1 : 0;
        t.SWEEP_TIME[0] = 23;
        t.DELAY_TIME[0] = 120;
        t.OUT_LEVEL2[0] = 2345;
        choose_channel_c_range(g_typedb.loaded, 0);
        t.C_REF_CH[0] = 0;
        t.FREQ_MOVE[0][0] = 1;
        t.SEN_FREQ[0][0] = 1000;
        t.PULS_ON[0][0] = 1;
        t.PULS_FREQ[0][0] = 2;
        t.PULS_PP[0][0] = 1;
        t.PULS_POS[0][0] = 1;
        t.PULS_START[0][0] = 50;
        t.PULS_END[0][0] = 200;
        t.S_DELAY[0] = 23;
        t.P_DELAY[0] = 51;
        t.WAKEUP[0] = 33;
        t.left_out_on[0] = 1;
        t.right_out_on[0] = 0;
        t.RES_START[0][0] = 1;
        // The ranges are taken from `points`: with 12 points this one runs from 1 to 10, and the B
        // range below from 2 to 9. Fewer than 5 points would put B_ENDPT before B_STARTPT.
        t.RES_END[0][0] = static_cast<std::int16_t>(points - 2);
        t.F_VALUE[0][0] = 1234;
        t.F_TOL[0][0] = 10;
        t.F_HIGH[0][0] = 2300;
        t.F_LOW[0][0] = 1100;
        t.Q_TYPE[0][0] = 3;
        t.Q_RE[0][0] = 6.4;
        t.Q_HIGH[0][0] = 123;
        t.Q_LOW[0][0] = 23;
        t.EBP_TYPE[0][0] = 2;
        t.EBP_HIGH[0][0] = 12345;
        t.EBP_LOW[0][0] = 345;
        t.AVE_HIGH[0][0] = 3.5;
        t.AVE_LOW[0][0] = -2.5;
        t.sen_ok[0][0][0] = t.sen_select[0][0][0] = 1;
        t.sen_freq[0][0][0] = 1000;
        t.sen_upper[0][0][0] = 94.5;
        t.sen_lower[0][0][0] = 88.5;
        t.sen_ok[0][0][5] = 1;
        t.ave_include[0][0][0] = 1;
        t.sen_upper[0][0][5] = 3;
        t.sen_lower[0][0][5] = -3;
        t.SLP_START[0][0] = 200;
        t.SLP_END[0][0] = 2000;
        t.SLP_UPPER[0][0] = 1.5;
        t.SLP_LOWER[0][0] = -1.5;
        t.SLP_HZPTS[0][0] = 2;
        t.SLP_SPAN[0][0] = 1;
        t.LOUDNESS[0][0] = 4;
        t.LOUD_REF[0][0] = -123;
        t.LOUD_TEST[0][0] = 55;
        t.IO_8_15[0] = 3;
        t.SAVE[0] = 5;
        t.filter_type[0][0] = 1;
        t.filter_har[0][0] = 3;
        t.filter_fbw[0][0] = 0.5;
        t.filter_type[0][1] = 3;
        t.filter_har[0][1] = 0;
        t.filter_fbw[0][1] = 1000;
        // GoldenExport later makes filter 3 a fixed one but leaves this harmonic of 1 in place,
        // and its expected message reports exactly that: F4_HAR holds 1, the text gives back 0.
        for (int f : {2, 3}) t.filter_har[0][f] = 1, t.filter_fbw[0][f] = 1;
        t.F2_GAIN[0][0] = 1;
        t.F2_DISP[0] = 1;
        t.F_LIMIT[0] = 6;
        if (linear_b) {
            t.lin_log[0][1] = 1;
            t.channel_gain[0][1] = 9;
        }
        t.channel_options.MUX[0][0] = 12;
        t.channel_options.MUX[0][1] = 21;
        t.channel_options.MUX[0][3] = 13;
        t.smooth_d[0][0][0] = 3;
        t.smooth_r[0][0][0] = 5;
        t.spl_gain[0][3] = 7;
        t.channel_options.SPL_OLD[0][3] = 100;
        t.channel_options.MOVE_CUR[0][0] = 512;
        t.P_ON[0][0] = 1;
        t.P_CH[0][0] = 1;
        t.PH_P_DELAY[0][0] = 77;
        t.P_STARTPT[0][0] = 1;
        t.P_ENDPT[0][0] = points - 1;
        t.P_OFFSET[0][0] = -45;
        t.T_ON[0][0] = 1;
        t.T_IN[0][0] = 1;
        t.T_HAR[0][0] = 3;
        t.T_CH[0][0] = 1;
        t.N_CH[0][0] = 1;
        t.N_IN[0][0] = 22;
        t.N_GAIN[0][0] = 4;
        t.T_DET[0][0] = spl ? 1 : 0;
        t.spl_scale[0][GROUP_THD] = spl ? 1 : 0;
        t.spl_scale[0][GROUP_A] = spl ? 1 : 0;
        // The sensitivities belong to g_settings, not to the type, so they are set whatever `spl`
        // says, and a caller that wants others must set them after this call.
        station_sensitivities();
        t.B_ON[0][0] = 1;
        t.B_CH[0][0] = 2;
        t.B_STARTPT[0][0] = 2;
        t.B_ENDPT[0][0] = points - 3;
        t.B_GAIN[0][0] = 3;
        t.H_ON[0][0] = 1;
        t.H_IN[0][0] = 3;
        t.H_LIMIT[0][0] = 6;
        t.R23_ON[0][0] = 1;
        t.R23_IN[0][0] = 3;
        t.R23_START[0][0] = 1;
        t.R23_END[0][0] = points - 2;
        t.QR_HIGH[0][0] = 12.5;
        t.QR_LOW[0][0] = 3.5;
        t.FAVE_START[0][0] = 1;
        t.FAVE_END[0][0] = static_cast<std::int16_t>(points - 2);
        t.FAVE_REF[0][0] = 2100;
        // Thirty different values, 1900 to 2103, so that one stored in the wrong place shows up as
        // a difference.
        for (int i = 0; i < 30; ++i) t.tol[0][0][i] = static_cast<std::int16_t>(1900 + 7 * i);
        ASSERT_EQ(init_osc_PC_setup(g_typedb.loaded, t.START_FREQ[0], t.END_FREQ[0], t.POINT[0], 0),
                  0);
        // Curves: every point a value the export writes to two decimals.
        // Limits that are not set are open.
        std::fill_n(g_typedb.loaded.curves.upper_limit_x, LIMIT_BUFFER_POINTS,
                    std::int16_t{CURVE_MAX});
        // The two fills cover the whole limit buffers, so they must stay ahead of the loop, which
        // then sets its own blocks within them. Open means CURVE_MAX above and 0 below.
        std::fill_n(g_typedb.loaded.curves.lower_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{0});
        g_typedb.loaded.extra_limits_on[0][0] = 1;
        for (int j = 0; j < points; ++j) {
            g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0) + j] =
                static_cast<std::int16_t>(3200 + j);
            g_typedb.loaded.curves.lower_limit_x[limit_band2_offset(0) + j] =
                static_cast<std::int16_t>(800 + j);
            g_typedb.loaded.curves.upper_limit_x[limit_band3_offset(0) + j] =
                static_cast<std::int16_t>(3300);
            g_typedb.loaded.curves.lower_limit_x[limit_band3_offset(0) + j] =
                static_cast<std::int16_t>(700);
            // The upper limits differ by `c` from channel to channel, so two channels swapped
            // would show. The lower ones are the same for all four: at j = 127 they are 1635,
            // against uppers from 3381.
            for (int c = 0; c < 4; ++c) {
                // Rising to the top of the scale, where it stays.
                g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, c) + j] =
                    static_cast<std::int16_t>(std::min(3000 + 3 * j + c, CURVE_MAX));
                g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, c) + j] =
                    static_cast<std::int16_t>(1000 + 5 * j);
            }
            // Odd points are flat at 2047 and even ones rise: 2100, 2047, 2102, 2047 and so on.
            g_typedb.loaded.curves.co_curve[j] = static_cast<std::int16_t>(j % 2 ? 2047 : 2100 + j);
            g_typedb.loaded.curves.master_ref_curve[j] = static_cast<std::int16_t>(2200 + j);
            g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_PHASE, 0) + j] =
                static_cast<std::int16_t>(3000);
            g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_PHASE, 0) + j] =
                static_cast<std::int16_t>(1000);
            g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_THD, 0) + j] =
                static_cast<std::int16_t>(2500 + j);
            g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_THD, 0) + j] =
                static_cast<std::int16_t>(100);
            // These two limits close in on each other, from 3100 and 900 at the first point to
            // 2973 and 1027 at j = 127.
            g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_BL, 0) + j] =
                static_cast<std::int16_t>(3100 - j);
            g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_BL, 0) + j] =
                static_cast<std::int16_t>(900 + j);
            g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_R23, 0) + j] =
                static_cast<std::int16_t>(2600);
            g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_R23, 0) + j] =
                static_cast<std::int16_t>(1500 + j);
        }
        // store writes the two curves filled above only because of these flags. GoldenExport also
        // relies on the second: its master comp and master test curves are stored only beneath a
        // master curve.
        g_typedb.loaded.has_comp_curve[0][0] = 1;
        g_typedb.loaded.has_master_curve[0][0] = 1;
    }

    const std::string path = "C:\\HOME\\V7export.txt";
    const std::string copy = "C:\\HOME\\COPY.txt";
};

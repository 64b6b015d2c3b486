// The type import: export -> import reproduces a type, the look-ups and the
// block parsers from their tables, the questions of an overwrite, and files
// that are damaged.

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
#include "engine/sweep_plan.h"
#include "platform/sys/files.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "transfer/export.h"
#include "transfer/import.h"
#include "transfer/import_lookups.h"
#include "transfer/type_text.h"
#include "transfer_fixture.h"

namespace {

// Every record of a type in the eight tables, keyed by table and curve code,
// with all fields but the name.
using Records = std::map<std::string, std::string>;

void collect(dbase::Table* table, const std::string& name, const char* what, Records& out) {
    if (!table) return;
    for (long r = 1; r <= table->record_count(); ++r) {
        if (table->go(r) != dbase::Code::ok || table->deleted()) continue;
        const std::string key = table->field("TYPE")->text();
        const std::size_t at = key.find(name);
        if (at == std::string::npos || key.size() != at + name.size()) continue;
        std::string fields;
        for (int f = 1; f <= table->field_count(); ++f)
            if (table->field(f)->name() != "TYPE")
                fields += table->field(f)->name() + "=" + table->field(f)->text() + "|";
        out[std::string(what) + ":" + key.substr(0, at)] = fields;
    }
}

Records records_of(const std::string& name12) {
    Records r;
    collect(g_setup_table, name12, "V7SETUP", r);
    collect(g_curve_table, name12, "V7CURVE", r);
    collect(g_f_ave_table, name12, "V7F_AVE", r);
    collect(g_s_ave_table, name12, "V7S_AVE", r);
    collect(g_ph_setup_table, name12, "PH_SETUP", r);
    collect(g_ph_curve_table, name12, "PH_CURVE", r);
    collect(g_adaptive.g_ai_setup_table, name12, "AI_SETUP", r);
    collect(g_adaptive.g_ai_curve_table, name12, "AI_CURVE", r);
    return r;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The fields that differ, "NAME=a/b".
std::string differences(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        std::vector<std::string> r;
        for (std::size_t at = 0, bar; (bar = s.find('|', at)) != std::string::npos; at = bar + 1)
            r.push_back(s.substr(at, bar - at));
        return r;
    };
    const auto x = split(a), y = split(b);
    std::string out;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (x[i] != y[i])
            out += x[i].substr(0, 60) + " / " + y[i].substr(y[i].find('=') + 1, 50) + "; ";
    return out;
}

// The file without its channel C limit rows.
std::string without_channel_c(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t nl = text.find('\n', at);
        nl = nl == std::string::npos ? text.size() : nl + 1;
        const std::string line = text.substr(at, nl - at);
        if (line.rfind("\"Reference Upper C\"", 0) != 0 &&
            line.rfind("\"Reference Lower C\"", 0) != 0)
            out += line;
        at = nl;
    }
    return out;
}

class Import : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        open_new_group();
        g_code_list_disabled[kSetupList] = 1;
        changelog::ChangeLogLinks& l = changelog::g_change_log_links;
        l.log_ai_changes = [](std::int16_t*, changelog::EntryWriter&, const char*, int) {};
        l.backup_ai_records = [](const char*, const char*) { return true; };
        l.restore_ai_records = [](const char*, const char*) { return true; };
        l.delete_ai_backups_up_to = [](long) { return true; };
        l.read_ai_setup_record = read_ai_setup_record;
        l.read_ai_curves = read_ai_curves;
    }
    void TearDown() override {
        set_code_entry({});
        g_code_list_disabled[kSetupList] = 0;
        changelog::g_change_log_links = {};
        TransferTest::TearDown();
    }

    static void store(const char* name) {
        const std::string padded = padded_type_name(name);
        std::snprintf(g_type_name[0], NAME_SIZE, "%s", padded.c_str());
        write_type_tables(padded.c_str());
        if (g_has_comp_curve[0][0] == 1) data_base_curve(padded.c_str(), 0, 20, 1);
        if (g_has_master_curve[0][0] == 1) {
            data_base_curve(padded.c_str(), 0, 21, 1);
            if (g_has_master_comp[0][0] == 1) data_base_curve(padded.c_str(), 0, 19, 1);
            if (g_has_master_test[0][0] == 1) data_base_curve(padded.c_str(), 0, 18, 1);
        }
        ASSERT_EQ(write_ai_setup_record(padded.c_str()), 0);
        ASSERT_EQ(write_ai_curves(padded.c_str()), 0);
    }
    // Stored as the setup editor stores it: read back and written again, so
    // that the reader's clamps and defaults are in the records.
    static void store_normalized(const char* name) {
        store(name);
        BoxScript boxes;
        ASSERT_EQ(load_type_for_export(name), 0);
        store(name);
    }

    // A type with most of its tests and curves in use.
    static void rich_type(const char* name, int points, bool reversed, bool linear_b) {
        small_type(name, points);
        TypeSetup& t = g_setup;
        std::snprintf(t.MEMO[0], MEMO_SIZE, "Rich memo");
        std::snprintf(g_global_settings[11], kGlobalFieldSize, "OFF");
        std::snprintf(t.CHAIN[0], NAME_SIZE, "CHAIN1");
        std::snprintf(t.HELP_FILE[0], PATH_SIZE, "C:\\V7\\Help.TXT");
        std::snprintf(t.DAT_PATH[0], PATH_SIZE, "C:\\V7\\DATA\\");
        std::snprintf(t.STAT_PATH[0], PATH_SIZE, "C:\\V7\\Stat\\");
        t.SWEEP_REV[0] = reversed ? 1 : 0;
        t.SWEEP_TIME[0] = 23;
        t.DELAY_TIME[0] = 120;
        t.OUT_LEVEL2[0] = 2345;
        t.channel_gain[0][2] = 4;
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
        t.IO_8_15[0] = 17;
        t.SAVE[0] = 5;
        t.filter_type[0][0] = 1;
        t.filter_har[0][0] = 3;
        t.filter_fbw[0][0] = 0.5;
        t.filter_type[0][1] = 3;
        t.filter_har[0][1] = 0;
        t.filter_fbw[0][1] = 1000;
        t.filter_fbw[0][2] = t.filter_fbw[0][3] = 2000;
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
        t.T_DET[0][0] = 0;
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
        for (int i = 0; i < 30; ++i) t.tol[0][0][i] = static_cast<std::int16_t>(1900 + 7 * i);
        ASSERT_EQ(init_osc_PC_setup(t.START_FREQ[0], t.END_FREQ[0], t.POINT[0], 0), 0);
        // Curves: every point a value the export writes to two decimals.
        std::fill_n(upper_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{0});
        std::fill_n(lower_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{CURVE_MAX});
        g_extra_limits_on[0][0] = 1;
        for (int j = 0; j < points; ++j) {
            upper_limit_x[limit_band2_offset(0) + j] = static_cast<std::int16_t>(3200 + j);
            lower_limit_x[limit_band2_offset(0) + j] = static_cast<std::int16_t>(800 + j);
            upper_limit_x[limit_band3_offset(0) + j] = static_cast<std::int16_t>(3300);
            lower_limit_x[limit_band3_offset(0) + j] = static_cast<std::int16_t>(700);
            for (int c = 0; c < 4; ++c) {
                upper_limit_x[limit_channel_offset(0, c) + j] =
                    static_cast<std::int16_t>(3000 + 3 * j + c);
                lower_limit_x[limit_channel_offset(0, c) + j] =
                    static_cast<std::int16_t>(1000 + 5 * j);
            }
            co_curve[j] = static_cast<std::int16_t>(j % 2 ? 2047 : 2100 + j);
            master_ref_curve[j] = static_cast<std::int16_t>(2200 + j);
            upper_limit_x[limit_block_offset(LIMIT_PHASE, 0) + j] = static_cast<std::int16_t>(3000);
            lower_limit_x[limit_block_offset(LIMIT_PHASE, 0) + j] = static_cast<std::int16_t>(1000);
            upper_limit_x[limit_block_offset(LIMIT_THD, 0) + j] =
                static_cast<std::int16_t>(2500 + j);
            lower_limit_x[limit_block_offset(LIMIT_THD, 0) + j] = static_cast<std::int16_t>(100);
            upper_limit_x[limit_block_offset(LIMIT_BL, 0) + j] =
                static_cast<std::int16_t>(3100 - j);
            lower_limit_x[limit_block_offset(LIMIT_BL, 0) + j] = static_cast<std::int16_t>(900 + j);
            upper_limit_x[limit_block_offset(LIMIT_R23, 0) + j] = static_cast<std::int16_t>(2600);
            lower_limit_x[limit_block_offset(LIMIT_R23, 0) + j] =
                static_cast<std::int16_t>(1500 + j);
        }
        g_has_comp_curve[0][0] = 1;
        g_has_master_curve[0][0] = 1;
    }

    const std::string path = "C:\\HOME\\V7export.txt";
    const std::string copy = "C:\\HOME\\COPY.txt";
};

// Export -> import under another name -> export: the same file, and the same
// record in every table, field by field and code by code.
TEST_F(Import, ExportImportExportReproducesTheType) {
    const struct {
        int points;
        bool reversed, linear_b;
        int delimiter, line_length;
    } cases[] = {
        {10, false, false, 0, 0}, {500, false, true, 1, 1}, {200, true, false, 0, 1},
        {126, false, true, 1, 0}, {127, true, true, 0, 1},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.points);
        const std::string name = "COPY" + std::to_string(n++) + "       ";
        const std::string orig = "ORIG" + std::to_string(n) + "       ";
        rich_type(orig.c_str(), k.points, k.reversed, k.linear_b);
        store_normalized(orig.c_str());
        ASSERT_TRUE(export_one_type_text(orig.c_str(), path, k.delimiter, k.line_length));
        const std::string first = sys::read_all(path).value_or("");
        const std::string ai = sys::read_all(export_companion_path(path)).value_or("");
        ASSERT_TRUE(sys::write_all(copy, replaced(first, orig, name)));
        ASSERT_TRUE(sys::write_all(export_companion_path(copy), replaced(ai, orig, name)));
        small_type("OTHER", 40);  // what was loaded must not leak into the new type
        BoxScript boxes;
        EXPECT_EQ(import_type_text_file(copy), std::vector<std::string>{name});
        EXPECT_TRUE(boxes.done()) << (boxes.shown().empty() ? "" : boxes.shown()[0].text);

        const Records a = records_of(orig), b = records_of(name);
        EXPECT_EQ(a.size(), b.size());
        for (const auto& [key, fields] : a) {
            // Channel C is written to a tenth of a dB, eight of its points.
            if (key == "V7CURVE:uc" || key == "V7CURVE:lc") continue;
            // So are linear channels, to a hundredth of a volt or a millivolt.
            if (k.linear_b && (key == "V7CURVE:ub" || key == "V7CURVE:lb")) continue;
            auto it = b.find(key);
            ASSERT_NE(it, b.end()) << key;
            EXPECT_EQ(differences(fields, it->second), "") << key;
        }
        ASSERT_TRUE(export_one_type_text(name.c_str(), path, k.delimiter, k.line_length));
        EXPECT_EQ(without_channel_c(replaced(sys::read_all(path).value_or(""), name, orig)),
                  without_channel_c(first));
    }
}

}  // namespace

namespace {

// One look-up or block parser fed the lines of a case; the field it set.
struct LookupCase {
    const char* rows;  // "general" or a block parser's name
    const char* lines;
    std::function<double()> field;
    double expected;
};

class Lookups : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        ASSERT_EQ(init_osc_PC_setup(20, 20000, 10, 0), 0);
    }
    static double run(const LookupCase& k) {
        ImportContext c;
        const std::string text = k.lines;
        c.block = text;
        const std::string rows = k.rows;
        const bool ok = run_lookups(c, rows == "general"    ? general_lookups()
                                       : rows == "averages" ? average_lookups()
                                                            : block_parser(rows));
        EXPECT_TRUE(ok) << c.refusal;
        return k.field();
    }
};

TEST_F(Lookups, EachLineSetsItsField) {
    TypeSetup& t = g_setup;
    const LookupCase cases[] = {
        {"general", "\"Output level:\",1.4000,\"V =>\",-20.00,\"dB\"\r\n",
         [&] { return t.OUT_LEVEL2[0]; }, 2000},
        {"general", "\"Output level:\",1.4000,\"V =>\",-20.00,\"dB\"\r\n",
         [&] { return t.channel_gain[0][2]; }, 1},
        {"general", "\"Output level:\",14.0000\r\n", [&] { return t.OUT_LEVEL2[0]; }, 0},
        {"general", "\"Output level:\",0.0000\r\n", [&] { return t.OUT_LEVEL2[0]; }, 9000},
        {"general", "\"Output level:\",100\r\n", [&] { return t.OUT_LEVEL2[0]; }, 0},
        {"general", "\"Sweep format:\",\"Reverse\"\r\n\"Sweep format:\",\"Slow\"\r\n",
         [&] { return t.SWEEP_REV[0] * 10 + t.sweep_slow[0]; }, 11},
        // Written with one decimal, read back without drifting one lower.
        {"general", "\"Sweep time:\",2.3,\"Sec\"\r\n", [&] { return t.SWEEP_TIME[0]; }, 23},
        {"general", "\"Reference F:\",  123.4,\"Hz\"\r\n", [&] { return t.F_VALUE[0][0]; }, 1234},
        {"general", "\"Compress ref. Channel:\",\"Ch. D\"\r\n", [&] { return t.C_REF_CH[0]; }, 2},
        {"general", "\"Compress ref. Channel:\",\"Ch. B\"\r\n", [&] { return t.C_REF_CH[0]; }, 1},
        {"general", "\"Polarity test:\",10,\"mSec\"\r\n", [&] { return t.PULS_FREQ[0][0]; }, 2},
        {"general", "\"Polarity test:\",40,\"mSec\"\r\n", [&] { return t.PULS_FREQ[0][0]; }, 0},
        {"general",
         "\"Polarity test:\",10\r\n\"Puls Polarity:\",\"POSITIVE\"\r\n"
         "\"Puls Position:\",\"After\"\r\n",
         [&] { return t.PULS_POS[0][0]; }, 1},
        {"general", "\"Delay time:\",0\r\n\"Sync Delay:\",15.0\r\n", [&] { return t.S_DELAY[0]; },
         150},
        {"general", "\"Delay time:\",0\r\n\"Sync Delay:\",15.1\r\n", [&] { return t.S_DELAY[0]; },
         0},
        {"general", "\"Mute Left:\",\"Off\"\r\n", [&] { return t.left_out_on[0]; }, 1},
        {"general", "\"Mute Left:\",\"On\"\r\n", [&] { return t.left_out_on[0]; }, 0},
        {"general", "\"Ave test low:\",-150\r\n", [&] { return t.AVE_LOW[0][0]; }, 0},
        {"general",
         "\"Start frequency:\",20\r\n\"End frequency:\",20000\r\n\"Q test Re:\",1.00\r\n\"Slope "
         "test start freq.:\",4\r\n",
         [&] { return t.SLP_START[0][0]; }, 100},
        {"general",
         "\"Start frequency:\",20\r\n\"End frequency:\",20000\r\n\"Q test Re:\",1.00\r\n\"Slope "
         "test end freq.:\",60000\r\n",
         [&] { return t.SLP_END[0][0]; }, 1000},
        {"general", "\"Loudness test:\",\"SLR 100 - 8000 Hz\"\r\n",
         [&] { return t.LOUDNESS[0][0]; }, 3},
        {"general", "\"Loudness test:\",\"RLR dk 315 - 3150 Hz\"\r\n",
         [&] { return t.LOUDNESS[0][0]; }, 6},
        {"general",
         "\"Filter B limit:\",45\r\n\"Filter C limit:\",22\r\n\"Filter D limit:\",22\r\n",
         [&] { return t.F_LIMIT[0]; }, 6},
        {"general",
         "\"Output level:\",0.7873,\"V =>\",-25.00,\"dB\"\r\n\"Channel C:\",60.0,\"db\"\r\n"
         "\"R Sense:\",1.00,\"Ohm\"\r\n",
         [&] { return t.channel_gain[0][2]; }, 4},
        // A sense resistor of neither 1 nor 10 ohm keeps the range of the
        // channel line.
        {"general",
         "\"Output level:\",0.7873,\"V =>\",-25.00,\"dB\"\r\n\"Channel C:\",70.0,\"db\"\r\n"
         "\"R Sense:\",0.05,\"Ohm\"\r\n",
         [&] { return t.channel_gain[0][2]; }, 7},
        {"general", "\"Display A range:\",9\r\n", [&] { return t.display_range[0][0]; }, 0},
        {"general", "\"Display A range:\",5\r\n", [&] { return t.display_range[0][0]; }, 5},
        {"general", "\"Channel C:\",50.0,\"db\"\r\n\"Channel C2:\",-3.25,\"db\"\r\n",
         [&] { return run_state.curve_unit_offset[0][4]; }, -3.25},
        {"averages", "\"Average Tol.  1:\",  1.00,\"dB\"\r\n", [&] { return t.tol[0][0][0]; },
         2098},
        // -0.996 dB was written for 1996: the nearest point, not one lower.
        {"averages", "\"Average Tol.  1:\", -1.00,\"dB\"\r\n", [&] { return t.tol[0][0][0]; },
         1996},
        {"averages", "\"Average Ref.   :\",-999.00,\"dB\"\r\n", [&] { return t.FAVE_REF[0][0]; },
         -1},
        {"averages", "\"Average Start  :\",1000.0\r\n\"Average End    :\",100.0\r\n",
         [&] { return t.FAVE_START[0][0]; }, -1},
        {"phase", "", [&] { return t.P_FILTER[0][0] * 1000 + t.P_ENDPT[0][0]; }, 1009},
        {"phase", "", [&] { return t.PH_P_DELAY[0][0]; }, 60},
        {"phase", "\"Phase delay:\",30,\"mSec\"\r\n", [&] { return t.PH_P_DELAY[0][0]; }, 1920},
        // 0.01 ms is written for one sample.
        {"phase", "\"Phase delay:\",0.01,\"mSec\"\r\n", [&] { return t.PH_P_DELAY[0][0]; }, 1},
        {"phase", "\"Phase offset:\", 200,\"deg\"\r\n", [&] { return t.P_OFFSET[0][0]; }, 180},
        {"phase", "\"Phase offset:\",-200,\"deg\"\r\n", [&] { return t.P_OFFSET[0][0]; }, -180},
        {"bl", "\"Bl display:\",\"Ch C\"\r\n", [&] { return t.B_CH[0][0]; }, 2},
        {"bl", "\"Bl gain:\",\"20.0\"\r\n", [&] { return t.B_GAIN[0][0]; }, 4},
        {"bl", "\"Bl gain:\",\" 1.0\"\r\n", [&] { return t.B_GAIN[0][0]; }, 0},
        {"thd", "\"Thd display:\",\"Ch A\"\r\n", [&] { return t.T_CH[0][0]; }, 0},
        {"thd", "\"Thd harmonic:\",\"2+3\"\r\n", [&] { return t.T_HAR[0][0]; }, 3},
        {"thd", "\"Thd harmonic:\",\"2  \"\r\n", [&] { return t.T_HAR[0][0]; }, 1},
        {"thd", "\"Thd detector:\",\"SPL\"\r\n",
         [&] { return t.T_DET[0][0] * 10 + t.spl_scale[0][GROUP_THD]; }, 11},
        {"noise", "\"Noise input:\",14\r\n", [&] { return t.N_IN[0][0]; }, 12},
        {"r2", "\"R2 test start:\",\"OFF\"\r\n", [&] { return t.R_START[0][0]; }, -1},
        {"r2", "\"R2 test start:\",30000.0\r\n", [&] { return t.R_START[0][0]; }, -1},
        {"r23", "\"R23 input:\",\"Ch D\"\r\n", [&] { return t.R23_IN[0][0]; }, 3},
        {"r23", "\"R23 input:\",\"Ch B\"\r\n", [&] { return t.R23_IN[0][0]; }, 1},
        {"r23", "\"R23 input:\",3\r\n", [&] { return t.R23_IN[0][0]; }, 3},
    };
    for (const LookupCase& k : cases) {
        small_type("CASE");
        g_phase_delay_base = 0;
        EXPECT_DOUBLE_EQ(run(k), k.expected) << k.rows << ": " << k.lines;
    }
}

// A table whose line stands further away than the reach of one look-up.
TEST_F(Lookups, ALineBeyondTwoHundredLinesIsNotFound) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\"Filler:\",1\r\n";
    text += "\"Sync Delay:\",5.0\r\n";
    small_type("CASE");
    g_setup.S_DELAY[0] = 7;
    ImportContext c;
    c.block = text;
    EXPECT_TRUE(run_lookups(c, general_lookups()));
    EXPECT_EQ(g_setup.S_DELAY[0], 7);
}

}  // namespace

namespace {

class ImportFile : public Import {
  protected:
    // The export of a small stored type, as text.
    std::string exported(const char* name) {
        small_type(name);
        store_normalized(name);
        EXPECT_TRUE(export_one_type_text(name, path, 0, 0));
        return sys::read_all(path).value_or("");
    }
    static long setup_records() { return g_setup_table ? g_setup_table->record_count() : -1; }
    static bool logged() { return sys::file_exists("C:\\HOME\\LOG\\V7_LOG.TXT"); }
};

// A damaged file gives a message naming what is wrong and changes no table.
TEST_F(ImportFile, DamagedFilesChangeNothing) {
    const std::string good = exported("GOOD");
    const std::string block = replaced(good, "GOOD        ", "NEWTYPE     ");
    auto with_line = [&](const std::string& label, const std::string& line) {
        const std::size_t at = block.find("\"" + label);
        const std::size_t end = block.find('\n', at) + 1;
        return block.substr(0, at) + line + "\r\n" + block.substr(end);
    };
    std::string garbled;
    for (int i = 0; i < 3000; ++i) garbled += static_cast<char>((i * 7919) % 251 + 1);
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"cut", block.substr(0, block.size() - 40), "ends inside line"},
        {"garbled", garbled + "\n", "No type found"},
        {"tabs", replaced(block, "\",", "\"\t"), "No type found"},
        {"huge", with_line("Ave test high:", "\"Ave test high:\",99999999999999999999"),
         "is out of range"},
        {"huge real", with_line("Sweep time:", "\"Sweep time:\",1e999,\"Sec\""), "is out of range"},
        {"huge start", with_line("Start frequency:", "\"Start frequency:\",99999999999,\"Hz\""),
         "give no sweep"},
        {"no sweep", with_line("End frequency:", "\"End frequency:\",5,\"Hz\""), "give no sweep"},
        {"negative level", with_line("Output level:", "\"Output level:\",-1.0,\"V =>\",0,\"dB\""),
         "output level is negative"},
        {"path", with_line("Auto Data Path:", "\"Auto Data Path:\",\"C:\\..\\..\\etc\\\""),
         "leads outside the drive folders"},
        {"name", replaced(block, "NEWTYPE     ", "..\\X        "), "type name is not valid"},
    };
    const long before = setup_records();
    for (const auto& k : cases) {
        ASSERT_TRUE(sys::write_all(copy, k.text));
        BoxScript boxes;
        EXPECT_TRUE(import_type_text_file(copy).empty()) << k.what;
        ASSERT_EQ(boxes.shown().size(), 1u) << k.what;
        EXPECT_NE(boxes.shown()[0].text.find(k.message), std::string::npos)
            << k.what << ": " << boxes.shown()[0].text;
        EXPECT_EQ(setup_records(), before) << k.what;
        EXPECT_TRUE(records_of("NEWTYPE     ").empty()) << k.what;
    }
    // The message names the line of the bad value.
    ASSERT_TRUE(sys::write_all(
        copy, with_line("Ave test high:", "\"Ave test high:\",99999999999999999999")));
    BoxScript boxes;
    import_type_text_file(copy);
    const std::size_t line =
        1 + std::count(block.begin(), block.begin() + block.find("\"Ave test high:"), '\n');
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Line " + std::to_string(line) + ":"), std::string::npos)
        << boxes.shown()[0].text;
    EXPECT_FALSE(logged());
}

// Every type of a file is imported; a declined overwrite skips that type only.
TEST_F(ImportFile, DecliningOneOverwriteSkipsThatTypeOnly) {
    const std::string a = exported("FIRST");
    const std::string b = exported("SECOND");
    small_type("FIRST");
    g_setup.SWEEP_TIME[0] = 99;
    store_normalized("FIRST");
    const std::string text =
        a + replaced(b.substr(std::string(kTypeTextHeader).size()), "SECOND      ", "THIRD       ");
    ASSERT_TRUE(sys::write_all(copy, text));
    BoxScript boxes;
    boxes.answer(BoxAnswer::No);
    EXPECT_EQ(import_type_text_file(copy), std::vector<std::string>{"THIRD       "});
    EXPECT_TRUE(boxes.done());
    EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want to overwrite: FIRST       ");
    EXPECT_EQ(boxes.shown()[0].caption, "Overwrite Type");
    ASSERT_EQ(read_setup_of_type("FIRST       ", 0, 0), 0);
    EXPECT_EQ(g_setup.SWEEP_TIME[0], 99);
    EXPECT_FALSE(records_of("THIRD       ").empty());
}

// An overwrite asks the defaults question once and the Setup code; without
// the code nothing is written.
TEST_F(ImportFile, AnOverwriteNeedsTheSetupCode) {
    const std::string text = exported("SPEAKER");
    small_type("SPEAKER");
    g_setup.SWEEP_TIME[0] = 99;
    store_normalized("SPEAKER");
    ASSERT_TRUE(sys::write_all(copy, text));
    {
        g_code_list_disabled[kSetupList] = 0;
        set_code_entry({});
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::No);
        EXPECT_TRUE(import_type_text_file(copy).empty());
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(read_setup_of_type("SPEAKER     ", 0, 0), 0);
        EXPECT_EQ(g_setup.SWEEP_TIME[0], 99);
    }
    {
        g_code_list_disabled[kSetupList] = 1;
        set_code_entry([](const CodePromptRequest&) { return std::optional<std::string>("1"); });
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::No);
        EXPECT_EQ(import_type_text_file(copy), std::vector<std::string>{"SPEAKER     "});
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[1].text,
                  "\n\nDo you want to use default or present setup\nif parameters not found\nYes "
                  "for Present type");
        ASSERT_EQ(read_setup_of_type("SPEAKER     ", 0, 0), 0);
        EXPECT_EQ(g_setup.SWEEP_TIME[0], 10);
        const std::string log = sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or("");
        EXPECT_NE(log.find("Overwrite OLD Type with NEW setup"), std::string::npos);
        EXPECT_NE(log.find("Current Type imported from the V7EXPORT.TXT file"), std::string::npos);
    }
}

}  // namespace

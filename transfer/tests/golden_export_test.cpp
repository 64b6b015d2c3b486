// The export of one type with every section of the type text filled,
// compared byte for byte with the checked-in files (Z950_WRITE_GOLDEN=1
// writes them anew from the program's own writers).

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "import_fixture.h"
#include "platform/sys/testing/build_paths.h"
#include "settings/settings_state.h"

namespace {

namespace fs = std::filesystem;

std::string golden(const std::string& name) {
    std::ifstream in(fs::path(Z950_TEST_DATA) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_golden(const std::string& name, const std::string& text) {
    std::ofstream(fs::path(Z950_TEST_DATA) / name, std::ios::binary) << text;
}

class GoldenExport : public Import {
  protected:
    // The rich type with the rest of its curves, tests and adaptive data.
    static void golden_type(const char* name, int points) {
        rich_type(name, points, false, false);
        TypeSetup& t = g_typedb.loaded.setup;
        std::snprintf(g_settings.global_settings[11], kGlobalFieldSize, "ON");
        t.filter_type[0][2] = 1;
        t.filter_har[0][2] = 2;
        t.filter_type[0][3] = 5;
        t.filter_fbw[0][3] = 1500;
        t.F4_GAIN[0][0] = 1;
        t.F4_DISP[0] = 2;
        t.channel_gain[0][0] = 6;
        t.lin_log[0][3] = 1;
        t.channel_gain[0][3] = 4;
        t.P_SCALE[0][0] = 1;
        t.P_ST2XPT[0][0] = 6;
        t.N_ON[0][0] = 1;
        t.R_START[0][0] = 2;
        t.R_END[0][0] = 9;
        t.R_HIGH[0][0] = 1500;
        t.R_LOW[0][0] = 800;
        t.R_MODE[0][0] = 1;
        t.AI_ON[0] = 1;
        for (int k = 0; k < AI_KINDS; ++k) {
            t.ai_kind_available[0][k] = static_cast<std::int16_t>(k % 2);
            // The limits follow the running average only of kinds that keep
            // a reference average, as the adaptive monitor lets them.
            t.ai_limits_on[0][k] = static_cast<std::int16_t>(k % 4 == 1);
            t.ai_count_x[0][k] = 10 + k;
            t.ai_count_r[0][k] = 20 * k;
        }
        for (int i = 0; i < 6; ++i) g_settings.mic_sensitivity[i] = 40 + i;
        g_settings.ext_amp_rs = 0.47;
        g_typedb.loaded.has_out_comp_curve[0][0] = 1;
        g_typedb.loaded.out_comp_lin_log[0] = 1;
        g_typedb.loaded.out_comp_max[0] = 1024;
        g_typedb.loaded.has_best_fit = 1;
        g_typedb.loaded.has_master_comp[0][0] = 1;
        g_typedb.loaded.has_master_test[0][0] = 1;
        for (int j = 0; j < points; ++j) {
            // Rising to the top of the scale, where it stays.
            g_typedb.loaded.curves.co_out_curve[j] =
                static_cast<std::int16_t>(std::min(100 * j, CURVE_MAX));
            g_typedb.loaded.curves.best_fit_ref_curve[j] = static_cast<std::int16_t>(2000 + 11 * j);
            g_typedb.loaded.curves.master_co_curve[j] = static_cast<std::int16_t>(2040 + j);
            g_typedb.loaded.curves.master_ref_test[j] = static_cast<std::int16_t>(2300 - 9 * j);
            g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_C2, 0) + j] =
                static_cast<std::int16_t>(3500);
            g_typedb.loaded.curves.lower_limit_x[limit_block_offset(LIMIT_C2, 0) + j] =
                static_cast<std::int16_t>(400 + 3 * j);
            g_typedb.loaded.curves.upper_limit_x[limit_block_offset(LIMIT_NOISE, 0) + j] =
                static_cast<std::int16_t>(1200 + j);
            for (int k = 0; k < AI_KINDS; ++k) {
                g_typedb.loaded.curves.ai_ave_U_data[0][k * AI_POINTS + j] =
                    static_cast<std::int16_t>(2000 + 10 * k + j);
                g_typedb.loaded.curves.ai_ave_R_data[0][k * AI_POINTS + j] =
                    static_cast<std::int16_t>(2100 - 10 * k - j);
            }
        }
    }
};

TEST_F(GoldenExport, ARichTypeIsWrittenAsTheFilesHoldIt) {
    // The second is long enough for its rows to be continued.
    const struct {
        int points, delimiter, line_length;
        const char* file;
    } formats[] = {{12, 0, 0, "golden_V7export"}, {128, 1, 1, "golden_semicolon"}};
    for (const auto& f : formats) {
        golden_type("GOLDEN", f.points);
        store_normalized("GOLDEN");
        BoxScript boxes;
        ASSERT_TRUE(
            export_one_type_text(g_typedb.loaded, "GOLDEN", path, f.delimiter, f.line_length));
        // Filter D is a fixed one: its harmonic goes out as OFF, which the
        // import reads as 0. The compressor's linear top of 1024 goes out as
        // 12.0 dB, which reads back as 10^(-12/20) x 4096, truncated: 1028.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "These types were exported to " + path +
                      ", but the text cannot carry every value they hold; its import gives "
                      "these back otherwise:\nGOLDEN: V7SETUP F4_HAR holds 1, the text gives "
                      "back 0\nGOLDEN: V7CURVE oc MAX holds 1024, the text gives back 1028");
        const std::string text = sys::read_all(path).value_or("");
        const std::string ai = sys::read_all(export_companion_path(path)).value_or("");
        const std::string txt = std::string(f.file) + ".txt", tai = std::string(f.file) + ".tai";
        if (std::getenv("Z950_WRITE_GOLDEN")) {
            write_golden(txt, text);
            write_golden(tai, ai);
        }
        EXPECT_EQ(text, golden(txt)) << txt;
        EXPECT_EQ(ai, golden(tai)) << tai;
    }
}

}  // namespace

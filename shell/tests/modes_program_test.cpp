// The setup modes in the real program: from the setup dialog into the
// Reference window, a reference unit measured on the simulated station and
// included, the Edit window opened over it and closed, and back through
// each level to the setup dialog, which stores the type.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <string>

#include "program_run.h"

namespace {

using steps::main_window;

// The V7SETUP record of a type as its raw bytes (empty when absent).
std::string setup_record(const std::string& dbf, const std::string& type) {
    if (dbf.size() < 32) return {};
    const size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9])
                                                                   << 8;
    const size_t width = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11])
                                                                   << 8;
    for (size_t at = header; width > 0 && at + width <= dbf.size(); at += width)
        if (dbf[at] != '*' && dbf.compare(at + 1, type.size(), type) == 0)
            return dbf.substr(at, width);
    return {};
}

// From the main window of a new station through the setup dialog of its
// type into the Reference window (the tables made on the way).
TEST(ModesProgram, ReferenceMeasureIncludeEditAndBackToTheSetupDialog) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
    const std::string setup_table = "drives/c/V7/REF/V7SETUP.DBF";
    const std::string before = setup_record(st.get(setup_table), "SPEAKER-DEMO");
    ASSERT_FALSE(before.empty());
    const std::string curve_table = "drives/c/V7/REF/V7CURVE.DBF";
    const std::string curves_before = st.get(curve_table);

    const std::string script = steps::start(90) + steps::into_edit_with_measurement() + R"(key 9
menu 35608
key 8
key Escape
wait " Z950 - Reference  Mode"
key X
wait "Setup Of Parameters"
click ids::setup::kSaveExit
wait "Save File"
click ids::save_file::kSaveReference
)" + steps::exit_program();
    ProgramResult r = prog.run(script, 120000);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(setup_record(st.get(setup_table), "SPEAKER-DEMO").empty());
    // The included measurement moved the limits, and the save stored them.
    EXPECT_NE(st.get(curve_table), curves_before);
}

// The Run Mode window's picture of the first unit of a production of units
// with reversed polarity (every one rejected), after `before` has been
// played from the main window (`fresh`: nothing, the Run makes the tables):
// the window image that Print writes.
QImage first_rejected_unit(const std::string& before, bool fresh) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    std::string sim = replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast");
    sim = replaced(sim, "defect_rate = 10", "defect_rate = 100");
    sim = replaced(sim, "defects = polarity rub_buzz open_coil fs_shift", "defects = polarity");
    st.put("simulator.txt", sim);
    const std::string image = "V7V_DSPL.$$$";
    const std::string script = main_window() + before + R"(
key Alt+M
key R
)" +
                               (fresh
                                    ? "wait \"CREATE V7STAT DATABASE FILE\"\nclick ui::IDYES\nwait "
                                      "\"CREATE DATABASE FILE\"\nclick ui::IDYES\n"
                                    : "") +
                               R"(
wait "Available Setup's"
key Enter
wait "Run Mode"
key 1
idle
key Ctrl+P
wait "Print"
wait-file ")" + prog.signal_path("taken") +
                               R"("
key Escape
wait "Run Mode"
key E
)" + steps::exit_program();
    EXPECT_TRUE(prog.start(script));
    // The picture is whole once its length is the one its header gives.
    QImage picture;
    prog.wait_until(
        [&] {
            const std::string bytes = st.get(image);
            if (bytes.size() < 14) return false;
            const size_t length = static_cast<unsigned char>(bytes[2]) |
                                  static_cast<unsigned char>(bytes[3]) << 8 |
                                  static_cast<unsigned char>(bytes[4]) << 16 |
                                  static_cast<size_t>(static_cast<unsigned char>(bytes[5])) << 24;
            return bytes.size() == length &&
                   picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                        static_cast<int>(bytes.size()), "BMP");
        },
        60000);
    prog.signal("taken");
    ProgramResult r = prog.finish();
    EXPECT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    return picture;
}

int pixels_of(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

// Limits edited in the Edit window and left without saving: Run then shows
// a rejected unit as on a new station, its measured curve and polarity pulse
// drawn, no readout and no cursor of the Edit window left in it.
TEST(ModesProgram, RunAfterEditLeftWithoutSavingShowsTheUnitAsAFreshStartDoes) {
    const QImage fresh = first_rejected_unit("", true);
    ASSERT_FALSE(fresh.isNull());
    const QImage after_edit =
        first_rejected_unit("timeout 90\n" + steps::into_reference_mode() + R"(
menu 32800
wait " Z950 - Edit Mode"
mouse 200 100
key 9
key 9
key 9
key Escape
wait " Z950 - Reference  Mode"
key X
wait "Setup Of Parameters"
key Escape
)" + main_window(),
                            false);
    ASSERT_FALSE(after_edit.isNull());
    ASSERT_EQ(after_edit.size(), fresh.size());
    const QRgb data = qRgb(0, 255, 0), pulse = qRgb(255, 0, 0);
    ASSERT_GT(pixels_of(fresh, data), 500);
    ASSERT_GT(pixels_of(fresh, pulse), 500);
    EXPECT_NEAR(pixels_of(after_edit, data), pixels_of(fresh, data), 30);
    EXPECT_NEAR(pixels_of(after_edit, pulse), pixels_of(fresh, pulse), 30);
    // The unit's own noise aside, the pictures are the same.
    int differ = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            differ += fresh.pixel(x, y) != after_edit.pixel(x, y) ? 1 : 0;
    EXPECT_LT(differ, 100);
}

}  // namespace

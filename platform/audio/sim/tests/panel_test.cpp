// The simulator's control panel, driven as an operator would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "platform/audio/host.h"
#include "platform/audio/sim/gui/panel.h"
#include "sim_host.h"

namespace {

using audio::gui::SimPanel;
using audio::sim::station;

// Operates the simulator's panel through its child widgets, found by type and object name, and
// checks what reaches the shared station and the settings file. Edited fields stay in the panel
// until accept() hands them to both, while the start and next-unit buttons act on the station at
// once. The last tests open the panel through the driver's own call and measure its size hint in
// several fonts.
template <class W>
W* field(QWidget& w, const char* name) {
    W* f = w.findChild<W*>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

TEST(SimPanel, OkTakesTheSettingsOfEveryFixtureAndWritesTheFile) {
    simtest::StationDir dir;
    SimPanel panel(station());
    field<QDoubleSpinBox>(panel, "re")->setValue(8.2);
    // Changing the system swaps the fields to that system's values. The 8.2 just typed has to be
    // kept for the first system, as the switch back below shows.
    field<QComboBox>(panel, "system")->setCurrentIndex(2);
    EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>(panel, "re")->value(), 6.6);  // system 3's own
    field<QDoubleSpinBox>(panel, "re")->setValue(12);
    field<QCheckBox>(panel, "polarity_reversed")->setChecked(true);
    field<QComboBox>(panel, "system")->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>(panel, "re")->value(), 8.2);
    field<QComboBox>(panel, "buffer_size")->setCurrentText("512");
    field<QComboBox>(panel, "pacing")->setCurrentIndex(1);
    field<QSpinBox>(panel, "input_latency")->setValue(77);
    field<QCheckBox>(panel, "ext_amplifier")->setChecked(true);
    panel.accept();

    auto s = station().settings();
    EXPECT_DOUBLE_EQ(s.systems[0].re, 8.2);
    // The second system was never selected, so it keeps its value although both its neighbours
    // changed.
    EXPECT_DOUBLE_EQ(s.systems[1].re, 6.6);
    EXPECT_DOUBLE_EQ(s.systems[2].re, 12);
    EXPECT_TRUE(s.systems[2].polarity_reversed);
    EXPECT_EQ(s.buffer_size, 512);
    EXPECT_EQ(s.pacing, audio::sim::Pacing::fast);
    EXPECT_EQ(s.input_latency, 77);
    EXPECT_TRUE(s.ext_amplifier);
    EXPECT_EQ(audio::sim::read_settings_file(), s);
}

TEST(SimPanel, CancelChangesNothingButButtonsActAtOnce) {
    simtest::StationDir dir;
    auto before = station().settings();
    {
        SimPanel panel(station());
        field<QDoubleSpinBox>(panel, "fs")->setValue(99);
        field<QPushButton>(panel, "start0")->click();
        field<QPushButton>(panel, "start2")->click();
        // Each button toggles its own bit: 0 and 2 pressed give 0b0101, and a second click on
        // start0 leaves 0b0100.
        EXPECT_EQ(station().start_inputs(), 0b0101u);
        field<QPushButton>(panel, "start0")->click();
        EXPECT_EQ(station().start_inputs(), 0b0100u);
        field<QPushButton>(panel, "next_unit")->click();
        EXPECT_EQ(station().unit_number(0), 2);
        EXPECT_EQ(field<QLabel>(panel, "unit_number")->text(), "Unit 2");
        panel.reject();
    }
    // The input still held down and the new unit number are live state of the station, not
    // settings, so the comparison holds in spite of the clicks.
    EXPECT_EQ(station().settings(), before);
    EXPECT_FALSE(audio::sim::read_settings_file().systems[0].fs == 99);

    // OK keeps the pressed inputs live; the file keeps its own.
    SimPanel panel(station());
    panel.accept();
    EXPECT_EQ(station().start_inputs(), 0b0100u);
    EXPECT_EQ(audio::sim::read_settings_file().start_inputs, 0u);
}

TEST(SimPanel, TheDriversControlPanelOpensItModally) {
    simtest::StationDir dir;
    audio::gui::register_sim_backend();
    ASSERT_TRUE(audio::load_driver(audio::kInstrumentDriverName));
    bool seen = false;
    // Queued before control_panel(), which does not return while the panel is open. The timer
    // fires in the modal event loop and closes the panel from there.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<SimPanel*>(QApplication::activeModalWidget());
        seen = w != nullptr;
        if (w) w->reject();
    });
    EXPECT_EQ(audio::control_panel(), audio::Result::ok);
    EXPECT_TRUE(seen);
    // Takes the opener out again, so that it does not stay registered for later tests.
    audio::sim::set_panel_opener(nullptr);
    audio::remove_current_driver();
}

}  // namespace

namespace {

// With room for the window's caption and frame and a task bar, also in a
// larger font than the default.
TEST(SimPanel, FitsA1024x768Screen) {
    simtest::StationDir dir;
    // 0 stands for the default font and skips the change, as Qt takes only point sizes above zero.
    for (int points : {0, 10, 12}) {
        SCOPED_TRACE(points);
        SimPanel panel(station());
        if (points) {
            QFont f = panel.font();
            f.setPointSize(points);
            panel.setFont(f);
        }
        QSize hint = panel.sizeHint();
        // Leaves at most 1008 by 696 pixels for the panel itself.
        EXPECT_LE(hint.width(), 1024 - 16);
        EXPECT_LE(hint.height(), 768 - 72);
    }
}

}  // namespace

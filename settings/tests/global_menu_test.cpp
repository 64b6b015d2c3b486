#include <algorithm>
#include <cstring>

#include <QComboBox>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "settings/gui/global_menu_dialog.h"
#include "settings/links.h"
#include "settings/sw_config.h"
#include "settings_fixture.h"

namespace {

namespace t = ui::testing;

// The instrument as the dialog sees it through its links.
struct FakeInstrument {
    std::vector<std::string> calls;
    int status = 0;
    int answer = 0;  // of read_instrument_inputs
    int out_ch = 0;
};
FakeInstrument* g_fake = nullptr;

SettingsLinks fake_links() {
    SettingsLinks l;
    l.load_default_range_factors = [] { g_fake->calls.push_back("factors"); };
    l.send_i2c_enable_begin = [] { g_fake->calls.push_back("i2c"); };
    l.read_instrument_inputs = [] {
        g_fake->calls.push_back("read");
        return g_fake->answer;
    };
    l.instrument_status = [] { return g_fake->status; };
    l.write_instrument_outputs = [] { g_fake->calls.push_back("outputs"); };
    l.set_input_range = [](int channel, int system) {
        g_fake->calls.push_back("range " + std::to_string(channel) + "," + std::to_string(system));
    };
    l.send_data_block = [] { g_fake->calls.push_back("block"); };
    l.start_test_tone = [] { g_fake->calls.push_back("tone"); };
    l.finish_run = [] { g_fake->calls.push_back("finish"); };
    l.output_channel = [](int) { return g_fake->out_ch; };
    l.set_output_channel = [](int, int ch) { g_fake->out_ch = ch; };
    l.enable_channel_c = [](int) { g_fake->calls.push_back("channel C on"); };
    return l;
}

using Calls = std::vector<std::string>;

class GlobalMenu : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        copy_from_station("Z950-SW.CFG");
        read_sw_config(home);
        g_fake = &fake;
        saved_ = g_settings_links;
        g_settings_links = fake_links();
        sys::make_dirs("C:\\V7\\REF");
    }
    void TearDown() override {
        g_settings_links = saved_;
        g_fake = nullptr;
        SettingsTest::TearDown();
    }
    void run(t::Driver::Step step) {
        t::Driver drv;
        drv.next(std::move(step));
        run_global_menu(home);
    }
    // The values as the next start reads them.
    void restart() { read_sw_config(home); }

    FakeInstrument fake;
    SettingsLinks saved_;
};

TEST_F(GlobalMenu, OpeningAndOkTalkToTheInstrumentInOrder) {
    const std::string shipped = get("Z950-SW.CFG");
    run([this](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Global Menu ");
        EXPECT_EQ(fake.calls, (Calls{"i2c", "read", "i2c", "read", "outputs"}));
        EXPECT_EQ(fake.out_ch, 1);
        EXPECT_FALSE(d.is_item_enabled(ids::global_menu::kTestSignal));
        EXPECT_EQ(d.item_text(ids::global_menu::kVoltage), "***.**");
        EXPECT_EQ(d.item_text(ids::global_menu::kRs), "No Sel");
        EXPECT_EQ(d.item_text(ids::global_menu::kFolders[0]), "C:\\V7\\REF\\");
        EXPECT_EQ(d.cur_sel(ids::global_menu::kDataFormat), 0);  // DBF
        fake.calls.clear();
        t::key(d, ui::VK_RETURN);  // the hidden default button: nothing
        EXPECT_TRUE(m.is_open());
        t::click(d, ui::IDOK);
    });
    EXPECT_EQ(fake.calls, (Calls{"range -1,0", "block"}));
    EXPECT_EQ(get("Z950-SW.CFG"), shipped);
}

TEST_F(GlobalMenu, ExternalAmplifierValuesAreCheckedAndKeptAsTyped) {
    fake.status = 0x80;
    run([this](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(fake.calls, (Calls{"i2c", "read", "i2c", "read", "channel C on", "outputs",
                                     "range -1,0", "range 2,0", "block"}));
        EXPECT_EQ(d.item_text(ids::global_menu::kRs), "0.050 ");
        EXPECT_EQ(d.item_text(ids::global_menu::kVoltage), "14.00 ");
        struct Case {
            int id;
            const char* typed;
            const char* shown;
        } cases[] = {
            {ids::global_menu::kVoltage, "150", "14.000"},  // beyond what a restart keeps
            {ids::global_menu::kVoltage, "0.5", "14.000"},
            {ids::global_menu::kVoltage, "2a", "2.00"},  // the letter alone goes
            {ids::global_menu::kVoltage, "48", "48.0"},
            {ids::global_menu::kRs, "12", "0.050"},
            {ids::global_menu::kRs, "0.2", "0.2"},
            {ids::global_menu::kGains[0], "12", "0.00"},
            {ids::global_menu::kGains[0], "-3x", "0.00"},  // a letter brings the last gain back
            {ids::global_menu::kGains[0], "-3.5", "-3.5"},
            {ids::global_menu::kGains[6], "2", "2"},  // channel C
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            t::type(d, c.id, c.typed);
            t::focus(d, ids::global_menu::kGains[3]);
            EXPECT_EQ(d.item_text(c.id), c.shown);
        }
        t::click(d, ui::IDOK);
    });
    EXPECT_DOUBLE_EQ(g_settings.ext_amp_vout, 48);
    restart();
    EXPECT_DOUBLE_EQ(g_settings.ext_amp_vout, 48);
    EXPECT_DOUBLE_EQ(g_settings.ext_amp_rs, 0.2);
    EXPECT_FLOAT_EQ(g_settings.gain_adjust[0], -3.5f);
    EXPECT_FLOAT_EQ(g_settings.gain_adjust[2], 2.0f);
}

TEST_F(GlobalMenu, WithoutAmplifierOkKeepsItsValues) {
    g_settings.ext_amp_rs = 0.07;
    g_settings.ext_amp_vout = 20;
    run([](t::Modal& m) { t::click(*m.dialog(), ui::IDOK); });
    EXPECT_DOUBLE_EQ(g_settings.ext_amp_rs, 0.07);
    EXPECT_DOUBLE_EQ(g_settings.ext_amp_vout, 20);
}

TEST_F(GlobalMenu, TestSignalStopsWhenTheDialogCloses) {
    g_settings.ext_amp_mode = 1;  // present whatever the status says
    for (int close : {ui::IDOK, ui::IDCANCEL}) {
        fake.calls.clear();
        run([this, close](t::Modal& m) {
            t::click(*m.dialog(), ids::global_menu::kTestSignal);
            EXPECT_EQ(m.dialog()->item_text(ids::global_menu::kTestSignal), "Off");
            EXPECT_EQ(fake.calls.back(), "tone");
            t::click(*m.dialog(), close);
        });
        EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "finish"), 1) << close;
    }
    // Pressed twice, it stops at once and nothing more is stopped.
    fake.calls.clear();
    run([](t::Modal& m) {
        t::click(*m.dialog(), ids::global_menu::kTestSignal);
        t::click(*m.dialog(), ids::global_menu::kTestSignal);
        EXPECT_EQ(m.dialog()->item_text(ids::global_menu::kTestSignal), "On");
        t::click(*m.dialog(), ui::IDCANCEL);
    });
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "finish"), 1);
}

TEST_F(GlobalMenu, NoStatusWordEndsTheProgramBeforeTheDialogShows) {
    fake.answer = -1;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    t::Driver drv;  // no dialog may show
    run_global_menu(home);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Z950 I/O Timeout");
    EXPECT_EQ(boxes.shown()[0].caption, "Error Message");
    EXPECT_EQ(boxes.shown()[0].icon, BoxIcon::Error);
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

TEST_F(GlobalMenu, OptionsThatDependOnOthersUndoTheirClicks) {
    // Nothing stored, no statistics, results as text.
    std::string sw = get("Z950-SW.CFG");
    for (auto [from, to] : {std::pair{"p07 = ON ", "p07 = OFF"},
                            {"p14 = ON ", "p14 = OFF"},
                            {"p16 = ON ", "p16 = OFF"},
                            {"p18 = ON ", "p18 = OFF"},
                            {"p19 = DBF", "p19 = TXT"}}) {
        const auto at = sw.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        sw.replace(at, std::string(from).size(), to);
    }
    put("Z950-SW.CFG", sw);
    restart();
    const std::string p30 = g_settings.global_settings[30];
    run([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        // All storing OFF: Cancel Record cannot be set, the data format
        // cannot change.
        t::click(d, ids::global_menu::kCancelRecord);
        EXPECT_FALSE(d.is_checked(ids::global_menu::kCancelRecord));
        t::select(d, ids::global_menu::kDataFormat, 0);
        EXPECT_EQ(d.cur_sel(ids::global_menu::kDataFormat), 1);
        // Chain off: the Break radios keep their state.
        EXPECT_TRUE(d.is_checked(ids::global_menu::kBreakOff));
        t::click(d, ids::global_menu::kBreakOn);
        EXPECT_FALSE(d.is_checked(ids::global_menu::kBreakOn));
        // Statistics off: the count stays.
        t::click(d, ids::global_menu::kApproved);
        EXPECT_TRUE(d.is_checked(ids::global_menu::kAll));
        // Multiplex off: no System 3.
        EXPECT_FALSE(d.is_item_enabled(ids::global_menu::kSystem3));
        t::click(d, ids::global_menu::kMultiplex);
        t::click(d, ids::global_menu::kSystem3);
        // With a storing list on, the data format and Cancel Record follow.
        t::select(d, ids::global_menu::kStoring[2], 2);
        t::select(d, ids::global_menu::kDataFormat, 0);
        t::click(d, ids::global_menu::kCancelRecord);
        EXPECT_TRUE(d.is_checked(ids::global_menu::kCancelRecord));
        t::select(d, ids::global_menu::kDelay, 3);
        t::click(d, ids::global_menu::kChainOn);
        t::click(d, ui::IDOK);
    });
    EXPECT_EQ(p30, "OFF");
    restart();
    EXPECT_STREQ(g_settings.global_settings[18], "AUT");
    EXPECT_STREQ(g_settings.global_settings[19], "DBF");
    // Cancel Record is stored only when storing was on before this Ok.
    EXPECT_STREQ(g_settings.global_settings[30], "OFF");
    EXPECT_EQ(g_settings.multi_system, 1);
    EXPECT_EQ(g_settings.third_system, 1);
    EXPECT_EQ(g_settings.chain_on, 1);
    EXPECT_EQ(g_settings.chain_delay, 3);
}

TEST_F(GlobalMenu, FoldersAreCheckedAsTypedAndWhenLeft) {
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        const int data = ids::global_menu::kFolders[1];
        t::type(d, data, "C:x");
        EXPECT_EQ(d.item_text(data), "C:");
        t::type(d, data, " C");  // a leading blank goes
        EXPECT_EQ(d.item_text(data), "C");
        t::type(d, data, "notadrive");
        t::focus(d, ids::global_menu::kGains[0]);
        EXPECT_EQ(d.item_text(data), "C:\\V7\\DATA\\");
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "The folder \"notadrive\" names no drive.");
        // A folder that does not exist: Cancel keeps the last one.
        drv.next([](t::Modal& ask) {
            EXPECT_EQ(ask.caption(), "Create Path");
            EXPECT_EQ(ask.dialog()->item_string(ids::create_path::kList, 0), "C:\\NEWDATA\\");
            ask.click(ui::IDCANCEL);
        });
        t::type(d, data, "C:\\NEWDATA");
        t::focus(d, ids::global_menu::kGains[0]);
        EXPECT_EQ(d.item_text(data), "C:\\V7\\DATA\\");
        // OK creates it.
        drv.next([](t::Modal& ask) { ask.click(ui::IDOK); });
        t::type(d, data, "C:\\NEWDATA");
        t::focus(d, ids::global_menu::kGains[0]);
        EXPECT_EQ(d.item_text(data), "C:\\NEWDATA\\");
        t::type(d, ids::global_menu::kFolders[2], "");
        t::focus(d, ids::global_menu::kGains[0]);
        t::click(d, ui::IDOK);
    });
    run_global_menu(home);
    EXPECT_TRUE(sys::dir_exists("C:\\NEWDATA"));
    EXPECT_STREQ(g_settings.curve_file_path, "C:\\NEWDATA\\");
}

// The folder browser opens at the folder of the row whose Browse was
// pressed; the choice fills the row with its backslash.
TEST_F(GlobalMenu, BrowseOpensAtItsFolder) {
    sys::make_dirs("C:\\V7\\DATA");
    t::Driver drv;
    drv.next([&drv](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        drv.next([](t::Modal& browser) {
            EXPECT_EQ(browser.caption(), "Choose a Folder");
            const auto* look_in = browser.widget()->findChild<QComboBox*>("look_in");
            EXPECT_EQ(look_in->currentText().toStdString(), "C:\\V7\\REF");
            browser.choose("C:\\V7\\DATA");
        });
        t::click(d, ids::global_menu::kBrowse[0]);
        EXPECT_EQ(d.item_text(ids::global_menu::kFolders[0]), "C:\\V7\\DATA\\");
        t::click(d, ui::IDCANCEL);
    });
    run_global_menu(home);
}

// A folder typed or pasted in a box is taken only as a folder of a drive the
// station has, a slash read and stored as a backslash; any other is refused
// with a box naming it and the last folder taken comes back: never another
// folder in its place, never a folder made where it cannot be.
TEST_F(GlobalMenu, TypedAndPastedFoldersFollowTheFolderRule) {
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\RES"));
    ASSERT_FALSE(sys::drive_mapped('Q'));
    struct Case {
        bool pasted;
        const char* text;
        const char* create;  // the folder "Create Path" asks for, answered OK
        std::string box;     // what the box says; empty: none
        const char* shown;   // in the box afterwards
    } cases[] = {
        {false, "C:/V7/RES/", nullptr, "", "C:\\V7\\RES\\"},
        {false, "/srv/x/", nullptr, "The folder \"/srv/x/\" names no drive.", "C:\\V7\\RES\\"},
        {false, "\\\\server\\share\\", nullptr,
         "The folder \"\\\\server\\share\\\" is a network folder, not one on a drive.",
         "C:\\V7\\RES\\"},
        {true, "ESCF\\", nullptr, "The folder \"ESCF\\\" names no drive.", "C:\\V7\\RES\\"},
        {true, "C:/../../OUT/", nullptr,
         "The folder \"C:\\..\\..\\OUT\\\" leads outside the drive folders.", "C:\\V7\\RES\\"},
        {false, "Q:\\NEW", nullptr, "The folder \"Q:\\NEW\\\" is on drive Q:, which is not mapped.",
         "C:\\V7\\RES\\"},
        // Typed dots stay: a dot in a name is a name's, and ".." is judged
        // by the rule, never dropped to make another folder.
        {false, "C:\\V7.OLD\\", "C:\\V7.OLD\\", "", "C:\\V7.OLD\\"},
        {false, "C:\\..\\..\\..\\ESCA\\", nullptr,
         "The folder \"C:\\..\\..\\..\\ESCA\\\" leads outside the drive folders.", "C:\\V7.OLD\\"},
        // Made one level at most: a folder under a missing one is not made.
        {false, "C:\\V7\\NO\\SUB", "C:\\V7\\NO\\SUB\\",
         "Can not Create Path: C:\\V7\\NO\\SUB\\\nNo such file or directory", "C:\\V7.OLD\\"},
        {true, "C:/V7/OUT/", "C:\\V7\\OUT\\", "", "C:\\V7\\OUT\\"},
    };
    BoxScript boxes;
    std::vector<std::string> said;
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        const int results = ids::global_menu::kFolders[2];
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            if (c.create)
                drv.next([&c](t::Modal& ask) {
                    EXPECT_EQ(ask.caption(), "Create Path");
                    EXPECT_EQ(ask.dialog()->item_string(ids::create_path::kList, 0), c.create);
                    ask.click(ui::IDOK);
                });
            if (!c.box.empty()) {
                boxes.answer(BoxAnswer::Ok);
                said.push_back(c.box);
            }
            if (c.pasted)
                t::paste(d, results, c.text);
            else
                t::type(d, results, c.text);
            t::focus(d, ids::global_menu::kGains[0]);
            EXPECT_EQ(d.item_text(results), c.shown);
            EXPECT_EQ(drv.pending(), 0u);
        }
        t::click(d, ui::IDOK);
    });
    run_global_menu(home);
    std::vector<std::string> shown;
    for (const auto& b : boxes.shown()) shown.push_back(b.text);
    EXPECT_EQ(shown, said);
    EXPECT_TRUE(boxes.done());
    EXPECT_STREQ(g_settings.stat_path, "C:\\V7\\OUT\\");
    EXPECT_NE(get("Z950-SW.CFG").find("\r\np32 = C:\\V7\\OUT\\\r\n"), std::string::npos);
    EXPECT_TRUE(sys::dir_exists("C:\\V7.OLD"));
    for (const char* elsewhere : {"ESCF", "OUT", "drives/OUT", "drives/q", "ESCA", "drives/ESCA",
                                  "drives/c/ESCA", "drives/c/V7OLD"})
        EXPECT_FALSE(exists(elsewhere)) << elsewhere;
}

// A folder the file gives that the folder rule refuses stays as it is while
// its box is not typed in: OK writes it back unchanged.
TEST_F(GlobalMenu, AFolderFromTheFileIsKeptUntilTypedOver) {
    std::string sw = get("Z950-SW.CFG");
    sw.replace(sw.find("p32 = C:\\V7\\DATA\\"), 17, "p32 = ESCF\\");
    put("Z950-SW.CFG", sw);
    restart();
    BoxScript boxes;
    run([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(d.item_text(ids::global_menu::kFolders[2]), "ESCF\\");
        t::focus(d, ids::global_menu::kFolders[2]);
        t::focus(d, ids::global_menu::kGains[0]);
        t::click(d, ui::IDOK);
    });
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_STREQ(g_settings.stat_path, "ESCF\\");
    EXPECT_EQ(get("Z950-SW.CFG"), sw);
}

// A pasted folder that leads outside the drive folders is refused with a box
// when its box is left: nothing is asked or created, the last folder stays.
TEST_F(GlobalMenu, AFolderOutsideTheDriveFoldersIsRefusedWhereEntered) {
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
    run([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        const int results = ids::global_menu::kFolders[2];
        for (const char* pasted : {"C:\\..\\..\\OUT", "C:/../OUT"}) {
            t::focus(d, results);
            d.set_item_text(results, pasted);
            t::focus(d, ids::global_menu::kGains[0]);
            EXPECT_EQ(d.item_text(results), "C:\\V7\\DATA\\");
        }
        t::click(d, ui::IDOK);
    });
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
    EXPECT_EQ(boxes.shown()[0].text,
              "The folder \"C:\\..\\..\\OUT\\\" leads outside the drive folders.");
    EXPECT_EQ(boxes.shown()[1].text,
              "The folder \"C:\\..\\OUT\\\" leads outside the drive folders.");
    EXPECT_STREQ(g_settings.stat_path, "C:\\V7\\DATA\\");
    for (const char* elsewhere : {"OUT", "drives/OUT"})
        EXPECT_FALSE(exists(elsewhere)) << elsewhere;
}

TEST_F(GlobalMenu, CancelKeepsTheSettingsInMemory) {
    // Set in memory, not yet in the file: opening does not read the file over it.
    std::strcpy(g_settings.global_settings[67], "ON ");
    const std::string before = get("Z950-SW.CFG");
    run([](t::Modal& m) {
        EXPECT_TRUE(m.dialog()->is_checked(ids::global_menu::kRepeat));
        t::click(*m.dialog(), ids::global_menu::kExternal);
        t::click(*m.dialog(), ids::global_menu::kStatistics);
        t::click(*m.dialog(), ui::IDCANCEL);
    });
    EXPECT_STREQ(g_settings.global_settings[67], "ON ");
    EXPECT_STREQ(g_settings.global_settings[4], "KEY");
    EXPECT_EQ(get("Z950-SW.CFG"), before);
}

}  // namespace

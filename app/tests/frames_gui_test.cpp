/*
 * Checks the enlarged owner-drawn menus, the frame placement kept in g_app, the opening of mode
 * windows and the file dialogs. Menu tests hand CMyMenu measure and draw requests directly, with
 * Recorder taking the place of a real painter, or convert the menu of a whole frame. Placement
 * tests move real widgets and let pending events run before reading geometry, since the window
 * state settles through events. Modal windows are handled by steps queued on a Driver before the
 * call that opens them. g_app is shared by all these tests, so the fixture resets the fields they
 * touch.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QRect>
#include <QSpontaneKeyEvent>
#include <QWindowStateChangeEvent>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/gui/file_dialogs.h"
#include "app/gui/my_menu.h"
#include "app/gui/placement.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/driver.h"

namespace {

namespace t = ui::testing;

// Records what an owner-drawn item paints.
class Recorder : public ui::ItemPainter {
  public:
    struct Char {
        int x, y;
        char ch;
        ui::FontSpec font;
    };
    std::vector<Char> chars;
    std::vector<unsigned> fills;
    // Fixed black on white: a grey fill recorded by a test can then come only from the item's own
    // drawing.
    unsigned text_color() const override { return 0; }
    unsigned back_color() const override { return 0xFFFFFF; }
    void fill_rect(const ui::Rect&, unsigned color) override { fills.push_back(color); }
    int draw_char(int x, int y, char ch, const ui::FontSpec& font) override {
        chars.push_back({x, y, ch, font});
        // A constant advance makes positions predictable in any font: a text starting at x 20 has
        // its second character at 30.
        return 10;
    }
};

class Frames : public ::testing::Test {
  protected:
    void TearDown() override {
        // g_app outlives a test; without the reset, a menu scale, placement or folder left here
        // would change the start of the next one.
        g_app.menu_scale = 0;
        g_app.main_placement = {};
        g_app.instrument_serial = 0;
        g_app.last_file_folder.clear();
    }
};

// Picks out, in drawing order, the characters with the given underline flag, so one recording can
// be compared as two strings.
std::string drawn(const Recorder& r, bool underlined) {
    std::string s;
    for (const auto& c : r.chars)
        if (c.font.underline == underlined) s += c.ch;
    return s;
}

// The designed widths are the least an item gets; an item whose text takes
// more in the face that draws it gets that room (no "Men" for "&Menu").
TEST_F(Frames, MenuItemMeasuresFitTheirText) {
    CMyMenu menu;
    for (int scale : {1, 2}) {
        g_app.menu_scale = scale;
        // start is where the text begins inside the item; per_char and extra make up the designed
        // width. At scale 1 "&Menu" gets at least 6 * 5 + 16 = 46, with the ampersand counted.
        const int start = scale == 2 ? 22 : 20, per_char = scale == 2 ? 7 : 6;
        const int extra = scale == 2 ? 20 : 16;
        const ui::FontSpec font{"Times New Roman", scale == 2 ? 20 : 16, 400, false};
        for (std::string text : {"&Menu", "&Functions", "Print (Ctl P)", "E&xit"}) {
            SCOPED_TRACE(text);
            std::string shown = text;
            // The ampersand marks the mnemonic and is not drawn, so the room needed is measured
            // without it.
            if (auto at = shown.find('&'); at != std::string::npos) shown.erase(at, 1);
            ui::MeasureItem m;
            m.data = &text;
            menu.measure_item(m);
            EXPECT_EQ(m.height, scale == 2 ? 25 : 20);
            EXPECT_GE(m.width, per_char * static_cast<int>(text.size()) + extra);
            EXPECT_GE(m.width, start + ui::text_advance(shown, font));
        }
    }
    g_app.menu_scale = 2;
    // Sixteen narrow letters need less than the designed width, so the result must be exactly
    // that: 7 * 16 + 20 = 132.
    std::string narrow(16, 'i');
    ui::MeasureItem m;
    m.data = &narrow;
    menu.measure_item(m);
    EXPECT_EQ(m.width, 7 * 16 + 20);
}

TEST_F(Frames, MenuItemDrawsMnemonicsUnderlined) {
    struct Case {
        const char* text;
        const char* plain;
        const char* underlined;
    };
    g_app.menu_scale = 1;
    CMyMenu menu;
    // A single ampersand underlines the character after it. A doubled one draws one underlined
    // ampersand, which leaves two spaces among the plain characters, and one at the end of the
    // text draws nothing.
    for (const Case& c : {Case{"&Functions", "unctions", "F"},
                          Case{"Save && exit", "Save  exit", "&"}, Case{"End&", "End", ""}}) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        Recorder r;
        ui::DrawItem d;
        d.data = &text;
        d.rect = {0, 0, 200, 20};
        d.painter = &r;
        menu.draw_item(d);
        EXPECT_EQ(drawn(r, false), c.plain);
        EXPECT_EQ(drawn(r, true), c.underlined);
        ASSERT_FALSE(r.chars.empty());
        EXPECT_EQ(r.chars[0].x, 20);
        EXPECT_EQ(r.chars[0].font.face, "Times New Roman");
        EXPECT_EQ(r.chars[0].font.height, 16);
        EXPECT_EQ(r.chars[1].x, 30);  // the pen moves by each character's width
    }
}

TEST_F(Frames, SelectedItemIsLightGreyOnlyWhenDrawnOrSelected) {
    g_app.menu_scale = 2;
    CMyMenu menu;
    std::string text = "&Run";
    // The item is marked selected in all three rounds, so the action alone decides: a Focus
    // request must not end with the grey fill.
    for (int action : {ui::DrawItem::DrawEntire, ui::DrawItem::Select, ui::DrawItem::Focus}) {
        Recorder r;
        ui::DrawItem d;
        d.data = &text;
        d.selected = true;
        d.action = action;
        d.painter = &r;
        menu.draw_item(d);
        // The last fill is the one that stays visible. back() needs at least one, so draw_item has
        // to fill for each of the three actions.
        bool grey = r.fills.back() == 0xE1E1E1u;
        EXPECT_EQ(grey, action != ui::DrawItem::Focus) << action;
        EXPECT_EQ(r.chars[0].x, 22);
        EXPECT_EQ(r.chars[0].font.height, 20);
    }
    // On an image: the selected item's background is 0xE1E1E1.
    QImage img(120, 25, QImage::Format_RGB32);
    ui::DrawItem d;
    d.data = &text;
    d.selected = true;
    d.rect = {0, 0, 120, 25};
    ui::paint_owner_item(menu, d, img);
    // The point lies near the right edge, well past the short text, so it shows background and not
    // part of a letter.
    EXPECT_EQ(img.pixel(110, 20) & 0xFFFFFFu, 0xE1E1E1u);
}

class MenuFrame : public Frames {
  protected:
    // Registers the menu under the number the test gives to ui::Frame, so it must run before that
    // frame is built. The separator and the nested popup are there to check that conversion goes
    // below the first level.
    void SetUp() override {
        ui::resources().add_text(R"(
MENU 9200
  POPUP "&Menu"
    ITEM 1 "&Run"
    SEPARATOR
    POPUP "Hw. mgr."
      ITEM 2 "ASIO Setup "
    END
  END
  ITEM 3 "V&ersion"
END
)",
                                 "frames_gui_test");
    }
};

TEST_F(MenuFrame, WholeTreeIsConvertedOnlyAtEnlargedSizes) {
    ui::Frame frame(9200);
    g_app.menu_scale = 0;
    // At scale 0 there is no object to keep, and the frame's menu stays as the resource made it.
    EXPECT_EQ(make_owner_drawn_menu(frame), nullptr);
    EXPECT_FALSE(frame.menu().is_owner_draw(0));

    g_app.menu_scale = 1;
    std::unique_ptr<CMyMenu> menu = make_owner_drawn_menu(frame);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->item_text_count(), 6);  // both bar items, the three of "&Menu", the nested one
    // The popups are "&Menu" and the "Hw. mgr." inside it.
    EXPECT_EQ(menu->sub_menu_count(), 2);
    ui::Menu bar = frame.menu();
    EXPECT_TRUE(bar.is_owner_draw(0));
    EXPECT_TRUE(bar.is_owner_draw(1));
    ui::Menu popup = bar.sub_menu(0);
    EXPECT_TRUE(popup.is_separator(1));
    EXPECT_TRUE(popup.sub_menu(2).is_owner_draw(0));
    EXPECT_EQ(popup.item_id(0), 1);  // commands stay
    menu.reset();                    // the frame lets go of it before it goes
}

TEST_F(Frames, FramePlacementKeptAcrossMaximiseAndRestore) {
    ui::Frame frame;
    frame.widget()->setGeometry(40, 50, 300, 200);
    frame.show(ui::kShowNormal);
    t::process_events();
    // The counter belongs to the caller and is raised by keep_frame_placement. The first two calls
    // only count; the third is the first to record a placement.
    short counter = 0;
    keep_frame_placement(frame, counter);
    keep_frame_placement(frame, counter);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(g_app.main_placement.current.right, 0);  // the first two calls change nothing

    keep_frame_placement(frame, counter);
    const WindowPlacement normal = g_app.main_placement.current;
    EXPECT_EQ(normal.show_cmd, kShowCmdNormal);
    // The first recording fills both saved and current with the same normal rectangle.
    EXPECT_TRUE(g_app.main_placement.saved.same_normal_rect(normal));

    frame.show(ui::kShowMaximized);
    t::process_events();
    keep_frame_placement(frame, counter);
    EXPECT_EQ(g_app.main_placement.current.show_cmd, kShowCmdMaximized);
    // Maximising changes the show command but must leave the normal rectangle alone, as it is what
    // a later restore goes back to.
    EXPECT_TRUE(g_app.main_placement.current.same_normal_rect(normal));

    frame.show(ui::kShowNormal);
    // The frame is deliberately given another rectangle after the restore. The next call must
    // notice the change from maximised to normal and put the frame back at the kept rectangle,
    // instead of recording the new one.
    frame.widget()->setGeometry(0, 0, 100, 100);  // restored somewhere else
    t::process_events();
    keep_frame_placement(frame, counter);
    EXPECT_EQ(g_app.main_placement.current.show_cmd, kShowCmdNormal);
    EXPECT_TRUE(g_app.main_placement.current.same_normal_rect(normal));
    EXPECT_EQ(frame.placement().normal_position, to_placement(normal).normal_position);
}

// A window manager restores a maximised frame and says so after the new size
// has come, which the frame took while it still counted as maximised: the
// new state alone puts it back at the normal rectangle kept for it.
TEST_F(Frames, AFrameTheWindowManagerRestoresTakesItsKeptNormalRectangle) {
    class ModeFrame : public ui::Frame {
      public:
        short counter = 2;  // past the messages of its creation
        // Placement is kept from inside the size message, so moving the frame there can bring
        // further size messages into the same function.
        void on_size(int, int, int) override { keep_frame_placement(*this, counter); }
    } frame;
    frame.widget()->setGeometry(40, 50, 300, 200);
    frame.show(ui::kShowNormal);
    t::process_events();
    frame.show(ui::kShowMaximized);
    t::process_events();
    ASSERT_EQ(g_app.main_placement.current.show_cmd, kShowCmdMaximized);

    QWidget* w = frame.widget();
    const QRect maximised = w->geometry();
    // Changes the state Qt has on record without asking the window system, and leaves the geometry
    // as it was. What moves the frame afterwards is therefore the handling of the state event
    // alone.
    w->overrideWindowState(Qt::WindowNoState);
    // The event carries the old state; the new one is read from the widget, which is why the
    // override comes first.
    QWindowStateChangeEvent restored(Qt::WindowMaximized);
    // Marks the event as coming from the window system. It then goes through notify() because
    // sendEvent() would clear that mark.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QApplication::instance()->notify(w, &restored);  // as the window system delivers it
    t::process_events();
    EXPECT_EQ(g_app.main_placement.current.show_cmd, kShowCmdNormal);
    EXPECT_NE(w->geometry(), maximised);
    EXPECT_EQ(w->geometry(), QRect(40, 50, 300, 200));
}

// A mode window opens where its opener is; whatever is done to it (moved,
// resized, maximised, restored), the opener comes back where it was.
TEST_F(Frames, ModeWindowOpensAtItsOpenerAndLeavesItWhereItWas) {
    struct Case {
        const char* what;
        bool opener_maximised;
        std::function<void(ui::Frame&)> act;
    } cases[] = {
        {"moved and resized", false,
         [](ui::Frame& mode) { mode.widget()->setGeometry(60, 70, 320, 240); }},
        {"maximised", false, [](ui::Frame& mode) { mode.widget()->showMaximized(); }},
        {"restored from maximised and shrunk", true,
         [](ui::Frame& mode) {
             mode.widget()->showNormal();
             mode.widget()->setGeometry(40, 300, 480, 320);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Frame opener, mode;
        opener.widget()->setGeometry(10, 10, 300, 200);
        opener.show(c.opener_maximised ? ui::kShowMaximized : ui::kShowNormal);
        t::process_events();
        // Both the normal rectangle and the geometry on screen are noted, because they differ when
        // the opener is maximised.
        const ui::Placement before = opener.placement();
        const QRect shown = opener.widget()->geometry();
        t::Driver drv;
        // The step has to be queued before open_mode_window, which does not return until the mode
        // window closes. The step runs while that window is open, and its m.close() is what lets
        // the call end.
        drv.next([&](t::Modal& m) {
            EXPECT_FALSE(opener.is_visible());
            EXPECT_EQ(mode.placement().normal_position, before.normal_position);
            EXPECT_EQ(mode.widget()->isMaximized(), c.opener_maximised);
            t::process_events();
            EXPECT_EQ(mode.widget()->geometry(), shown);
            c.act(mode);
            t::process_events();
            short counter = 2;
            // Lets the mode window record its changed placement in g_app, as a frame in use would.
            // The opener must come back to its own earlier place even so.
            keep_frame_placement(mode, counter);
            m.close();
        });
        open_mode_window(opener, mode);
        t::process_events();
        EXPECT_TRUE(opener.is_visible());
        // Compared with the values taken before opening, not with anything the mode window left in
        // g_app.
        EXPECT_EQ(opener.placement().normal_position, before.normal_position);
        EXPECT_EQ(opener.widget()->isMaximized(), c.opener_maximised);
        EXPECT_EQ(opener.widget()->geometry(), shown);
    }
}

// A dialog with a bare name opens where the last choice of the run was
// made; the folder browser opens at the folder its caller gives.
TEST_F(Frames, FileDialogsAndFolderBrowser) {
    sys::TempDir dir;
    dir.make_station();
    sys::make_dirs("C:\\V7\\DATA");
    sys::make_dirs("C:\\V7\\REF");
    sys::write_all("C:\\V7\\DATA\\v7m_stat.dat", "x");
    auto shown = [](const t::Modal& m) {
        // Reads the folder on display from the dialog's "look_in" box.
        return m.widget()->findChild<QComboBox*>("look_in")->currentText().toStdString();
    };
    t::Driver drv;
    // The three steps meet the three modal calls below in order: open, save, browse. A call added
    // or moved there needs the same change here.
    drv.next([](t::Modal& m) {
           EXPECT_EQ(m.caption(), "Open Statistical Data File");
           m.choose("C:\\V7\\DATA\\v7m_stat.dat");
       })
        .next([&](t::Modal& m) {
            EXPECT_EQ(shown(m), "C:\\V7\\DATA");
            m.cancel();
        })
        .next([&](t::Modal& m) {
            EXPECT_EQ(shown(m), "C:\\V7\\REF");
            m.choose("C:\\V7\\DATA");
        });
    W3ReadFile open("Open Statistical Data File", "C:\\V7\\DATA\\v7m_stat.dat",
                    "Z380 Data Files(*.dat)|*.dat||");
    EXPECT_EQ(open.run_modal(), 1);
    EXPECT_EQ(open.path(), "C:\\V7\\DATA\\v7m_stat.dat");
    // The name has no folder, so the dialog must start in C:\V7\DATA, where the file was chosen
    // just before. The second step cancels it, so the result is not 1.
    W3SaveFile save("Save Converted Data to File", "V7DAT.txt", "Data Files(*.txt)|*.txt||");
    EXPECT_NE(save.run_modal(), 1);
    char name[260] = "untouched";
    // Starts in the REF folder it is given, although the last choice was in DATA. The full path
    // comes back as the result, while the buffer receives just the last part of it.
    EXPECT_EQ(browse_for_folder(nullptr, name, "C:\\V7\\REF\\"),
              std::optional<std::string>("C:\\V7\\DATA"));
    EXPECT_STREQ(name, "DATA");
}

}  // namespace

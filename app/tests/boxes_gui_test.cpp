#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/gui/boxes_gui.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"

namespace {

namespace t = ui::testing;
using ui::IDOK;

class GuiBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        g_dialog_variant = 0;
        install_gui_boxes();
    }
    void TearDown() override {
        set_box_backend(nullptr);
        g_dialog_variant = 0;
    }
};

TEST_F(GuiBoxes, ErrorBoxPerVariantWithCaptionAndText) {
    for (int v : {0, 1, 2}) {
        g_dialog_variant = v;
        t::Driver drv;
        const int ids[] = {135, 602, 926};
        drv.next([&](t::Modal& m) {
            ASSERT_NE(m.dialog(), nullptr);
            EXPECT_EQ(m.dialog()->resource_id(), ids[v]);
            EXPECT_EQ(m.dialog()->widget()->font().pointSize(), 8 + 2 * v);
            EXPECT_EQ(m.caption(), "Error");
            EXPECT_EQ(m.dialog()->item_text(1001), "-run 1, ERROR");
            m.click(919);
        });
        show_error("-run 1, ERROR");
    }
}

TEST_F(GuiBoxes, WarningShowsWhatFitsOfALongText) {
    const std::string text(120, 'W');
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Warning");
        auto* label = static_cast<QLabel*>(m.dialog()->control(1001));
        EXPECT_EQ(label->text().toStdString(), text);  // not shortened ...
        // ... but the two-line area shows only part of it.
        EXPECT_LT(label->height(), 3 * label->fontMetrics().height());
        t::key(*m.dialog(), ui::VK_ESCAPE);
    });
    show_warning(nullptr, text);
}

int g_fatal_exits = 0;

TEST_F(GuiBoxes, FatalErrorReturnsWhenClosedWithoutOk) {
    g_fatal_exits = 0;
    const FatalExit previous = set_fatal_exit([](int) { ++g_fatal_exits; });
    t::Driver drv;
    drv.next([](t::Modal& m) { t::key(*m.dialog(), ui::VK_ESCAPE); }).next([](t::Modal& m) { m.close(); });
    show_fatal_error("-mfil 2, ERROR in open *.DBF files !!!");
    show_fatal_error("again");
    set_fatal_exit(previous);
    EXPECT_EQ(drv.seen(), (std::vector<std::string>{"Error", "Error"}));
    EXPECT_EQ(g_fatal_exits, 0);
}

TEST_F(GuiBoxes, FatalErrorOkEndsTheProgramWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            install_gui_boxes();
            t::Driver drv;
            drv.answer(919, "Error");
            show_fatal_error("-run 1, ERROR in read V7SETUP.xxx file !!!");
            std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("returned")));
}

TEST_F(GuiBoxes, YesNoAnswers) {
    struct Case {
        const char* name;
        std::function<void(t::Modal&)> act;
        int answer;
    };
    std::vector<Case> cases = {
        {"enter answers yes", [](t::Modal& m) { t::key(*m.dialog(), ui::VK_RETURN); }, 0},
        {"YES", [](t::Modal& m) { m.click(6); }, 0},
        {"NO", [](t::Modal& m) { m.click(7); }, 1},
        {"escape", [](t::Modal& m) { t::key(*m.dialog(), ui::VK_ESCAPE); }, 1},
        {"close box", [](t::Modal& m) { m.close(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Delete Type");
            EXPECT_EQ(m.dialog()->item_text(1053), "Delete TYPE-1 ?");
            EXPECT_EQ(m.dialog()->item_text(6), "YES");
            c.act(m);
        });
        EXPECT_EQ(ask_yes_no("Delete TYPE-1 ?", "Delete Type"), c.answer);
    }
    t::Driver drv;
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.dialog()->resource_id(), 142);
        m.click(6);
    });
    EXPECT_EQ(ask_yes_no_parent("q", "c", nullptr), 0);
}

TEST_F(GuiBoxes, PlainMessageBoxes) {
    t::Driver drv;
    drv.answer(IDOK, "Error Message", "Could not Open or Find USB miniDSP Sound Driver");
    EXPECT_EQ(message_box("Could not Open or Find USB miniDSP Sound Driver", "Error Message", BoxIcon::Error),
              BoxAnswer::Ok);
}

TEST_F(GuiBoxes, InfoBoxIsAModelessNoteThatCanComeBack) {
    g_dialog_variant = 1;
    InfoBox note(dialog_resource(271, 58, 649));
    note.set_message("\nPlease wait - working");
    EXPECT_FALSE(note.CreateModeless(271));  // not the id it was made from
    ASSERT_TRUE(note.CreateModeless(58));
    EXPECT_TRUE(note.is_visible());
    EXPECT_EQ(note.text(), "Message");
    EXPECT_EQ(note.item_text(1335), "\nPlease wait - working");
    note.widget()->close();  // the close box only hides it
    EXPECT_FALSE(note.is_visible());
    note.DestroyWindow();
    note.set_message("\nSorting data");
    ASSERT_TRUE(note.CreateModeless(58));
    EXPECT_EQ(note.item_text(1335), "\nSorting data");
    note.DestroyWindow();
    EXPECT_FALSE(note.is_visible());
}

TEST_F(GuiBoxes, InfoBox1ShowsTypeFileAndProgress) {
    InfoBox1 box(272);
    box.type_text = "TYPE-1";
    box.output_file = "C:\\V7\\V7DAT.txt";
    ASSERT_TRUE(box.CreateModeless(272));
    EXPECT_EQ(box.text(), "Convert Utility");
    EXPECT_EQ(box.item_text(1336), "TYPE-1");
    EXPECT_EQ(box.item_text(1338), "C:\\V7\\V7DAT.txt");
    box.set_progress(42);
    EXPECT_EQ(box.progress_pos(1339), 42);
    box.set_progress(250);
    EXPECT_EQ(box.progress_pos(1339), 100);
    box.DestroyWindow();
}

}  // namespace

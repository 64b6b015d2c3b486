// The focus mark: each kind of control the focus stops at shows it plainly,
// also where the control's own look hardly changes with the focus; and the
// check that the dialog walks make tells the one from the other.

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platform/ui/dialog.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/focus_walk.h"

namespace {

using namespace ui;
namespace t = ui::testing;

constexpr int kMarks = 9031;

void add_mark_dialog() {
    static std::once_flag once;
    std::call_once(once, [] {
        resources().add_text(R"(
DIALOG 9031 9032 9033 160 120 "Marks"
  LISTBOX 10 "" 10 10 60 10 NOTIFY
  LISTBOX 11 "" 10 26 60 40 NOTIFY
  EDITTEXT 12 "" 10 72 60 12
  CHECKBOX 13 "" 80 10 10 10
  CHECKBOX 14 "Check" 80 26 60 10
  COMBOBOX 15 "" 80 42 60 40
  PUSHBUTTON 16 "Push" 80 60 40 14
  DEFPUSHBUTTON 1 "OK" 80 96 40 14
END
)",
                             "focus_mark_test");
    });
}

// What shows of `w` in its dialog, the mark over it included; and `w` alone,
// as its own look draws it.
QImage shown(QWidget* w) {
    return w->parentWidget()->grab(w->geometry()).toImage();
}
QImage alone(QWidget* w) {
    return w->grab().toImage();
}

// The one-row list with its entry chosen (the setup editor's input grid),
// a longer list, an edit, a check box without a caption (a grid's box) and
// one with, a drop list and a push button, at each font size: each differs
// plainly with the focus from its look without it. The one-row list's own
// look alone changes too little to see, as does the bare check box's.
TEST(FocusMark, EveryKindOfControlShowsTheFocusPlainly) {
    add_mark_dialog();
    for (int v = 0; v < 3; ++v) {
        Dialog d(kMarks + v);
        t::Driver drv;
        drv.next([&](t::Modal&) {
            ASSERT_TRUE(t::wait_shown(d.widget()));
            for (int id : {10, 11, 15}) {
                for (const char* s : {"1/48", "1/24", "1/12"}) d.add_string(id, s);
                d.set_cur_sel(id, 0);
            }
            d.set_item_text(12, "20000");
            for (int id : {10, 11, 12, 13, 14, 15, 16}) {
                SCOPED_TRACE("variant " + std::to_string(v) + ", control " + std::to_string(id));
                QWidget* w = d.control(id);
                t::focus(d, IDOK);
                const QImage before = shown(w), own_before = alone(w);
                t::focus(d, id);
                ASSERT_EQ(d.focus_item(), id);
                EXPECT_EQ(t::focus_mark_fault(before, shown(w)), "");
                if (id == 10 || id == 13) {
                    EXPECT_NE(t::focus_mark_fault(own_before, alone(w)), "")
                        << "its own look shows the focus plainly: the check cannot tell";
                }
            }
            d.end_dialog(IDCANCEL);
        });
        d.run_modal();
    }
}

// The check of the walks: no change, or a frame a shade darker, is no mark;
// the ring is, on a light face and on a chosen entry's colour alike.
TEST(FocusMark, TheCheckTellsAPlainMarkFromAFaintOne) {
    const struct {
        const char* what;
        QColor face;
        int mark;  // 0 none, 1 one pixel a shade darker, 2 the ring
        bool plain;
    } cases[] = {
        {"unchanged", QColor(240, 240, 240), 0, false},
        {"a frame a shade darker", QColor(240, 240, 240), 1, false},
        {"the ring on a light face", QColor(240, 240, 240), 2, true},
        {"the ring on a chosen entry", QColor(48, 140, 198), 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage before(60, 20, QImage::Format_RGB32);
        before.fill(c.face);
        QImage after = before;
        QPainter p(&after);
        if (c.mark == 1) {
            p.setPen(c.face.darker(130));
            p.drawRect(after.rect().adjusted(0, 0, -1, -1));
        } else if (c.mark == 2) {
            draw_focus_mark(p, after.rect(), QWidget().palette());
        }
        p.end();
        EXPECT_EQ(t::focus_mark_fault(before, after).empty(), c.plain);
    }
}

}  // namespace

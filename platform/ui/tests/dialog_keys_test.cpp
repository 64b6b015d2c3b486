#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <QPushButton>

#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"

namespace {

using namespace ui;
namespace t = ui::testing;

constexpr int kKeys = 9021;
constexpr int kStillOpen = 99;

void add_key_dialog() {
    static std::once_flag once;
    std::call_once(once, [] {
        resources().add_text(R"(
DIALOG 9021 9022 9023 200 130 "Keys"
  EDITTEXT 10 "" 10 10 80 12
  LTEXT -1 "Label" 100 10 40 8
  GROUPBOX -1 "Choice" 5 24 50 46
  RADIOBUTTON 30 "A" 10 34 40 10 GROUP
  RADIOBUTTON 31 "B" 10 44 40 10
  RADIOBUTTON 32 "C" 10 54 40 10 DISABLED
  CHECKBOX 20 "Check" 60 34 60 10 GROUP
  EDITTEXT 11 "" 10 74 80 24 MULTILINE
  EDITTEXT 12 "" 100 74 80 24 MULTILINE WANTTAB WANTRETURN
  DEFPUSHBUTTON 1 "OK" 40 108 40 14 GROUP
  PUSHBUTTON 2 "Cancel" 90 108 40 14
  PUSHBUTTON 50 "Apply" 140 108 40 14
END
)",
                             "dialog_keys_test");
    });
}

struct Key {
    int vk;
    int mods = 0;
};

struct KeyCase {
    const char* name;
    int checked;  // radio button checked before the keys, 0 none
    int start;    // control focused before the keys
    std::vector<Key> keys;
    int focus;   // control focused after them (when still open)
    int result;  // what the dialog ends with; kStillOpen when the keys leave it open
    std::vector<int> radios = {};  // the radio buttons checked afterwards, when given
    int looks = 0;                 // the push button with the default look afterwards
    std::string edit_text = {};    // what the multi-line edit 11 or 12 focused last holds
};

bool looks_default(Dialog& d, int id) {
    return static_cast<QPushButton*>(d.control(id))->isDefault();
}

TEST(DialogKeys, KeysMoveTheFocusCheckRadiosAndPressButtonsAsADialogUserExpects) {
    add_key_dialog();
    const Key tab{VK_TAB}, back{VK_TAB, kModShift}, down{VK_DOWN}, up{VK_UP}, right{VK_RIGHT},
        enter{VK_RETURN}, escape{VK_ESCAPE};
    // clang-format off
    const std::vector<KeyCase> cases = {
        {"tab passes statics and enters a radio group at its first button", 0, 10, {tab}, 30, kStillOpen},
        {"a radio group is one tab stop", 0, 10, {tab, tab}, 20, kStillOpen},
        {"tab enters a radio group at its checked button", 31, 10, {tab}, 31, kStillOpen},
        {"shift+tab enters it at its checked button too", 31, 20, {back}, 31, kStillOpen},
        {"shift+tab leaves the group whole", 31, 31, {back}, 10, kStillOpen},
        {"tab wraps round", 0, 50, {tab}, 10, kStillOpen},
        {"shift+tab wraps round", 0, 10, {back}, 50, kStillOpen},
        {"arrows check the radio button they reach", 30, 30, {down}, 31, kStillOpen, {31}},
        {"arrows pass a disabled button and go round", 30, 30, {down, down}, 30, kStillOpen, {30}},
        {"up goes back round", 30, 30, {up}, 31, kStillOpen, {31}},
        {"arrows stay in the group", 31, 20, {down}, 20, kStillOpen, {31}},
        {"arrows move between push buttons", 0, 1, {right}, 2, kStillOpen, {}, 2},
        {"tab moves on out of a multi-line edit", 0, 11, {tab}, 12, kStillOpen, {}, 1, ""},
        {"a WANTTAB edit keeps its tabs", 0, 12, {tab}, 12, kStillOpen, {}, 1, "\t"},
        {"enter in a multi-line edit presses the default button", 0, 11, {enter}, 0, IDOK},
        {"a WANTRETURN edit takes enter as a new line", 0, 12, {enter}, 12, kStillOpen, {}, 1, "\n"},
        {"the default look goes with the focused push button", 0, 50, {}, 50, kStillOpen, {}, 50},
        {"and back to the default button when the focus leaves", 0, 50, {tab}, 10, kStillOpen, {}, 1},
        {"enter presses the button that looks pressed", 0, 50, {enter}, 0, 50},
        {"enter elsewhere presses the default button", 0, 20, {enter}, 0, IDOK},
        {"escape is cancel, also in a multi-line edit", 0, 11, {escape}, 0, IDCANCEL},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d(kKeys);
        d.on(50, Notify::Clicked, [&] { d.end_dialog(50); });
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            Dialog& dd = *m.dialog();
            if (c.checked) dd.check(c.checked);
            t::focus(dd, c.start);
            for (const Key& k : c.keys) t::key(dd, k.vk, k.mods);
            if (!m.is_open()) return;
            EXPECT_EQ(dd.focus_item(), c.focus);
            if (!c.radios.empty()) {
                std::vector<int> on;
                for (int id : {30, 31, 32})
                    if (dd.is_checked(id)) on.push_back(id);
                EXPECT_EQ(on, c.radios);
            }
            if (c.looks) {
                for (int id : {1, 2, 50}) EXPECT_EQ(looks_default(dd, id), id == c.looks) << id;
            }
            if (c.start == 11 || c.start == 12) {
                EXPECT_EQ(dd.item_text(c.start), c.edit_text);
            }
            dd.end_dialog(kStillOpen);
        });
        EXPECT_EQ(d.run_modal(), c.result);
    }
}

TEST(DialogKeys, DialogOpensWithTheFocusOnItsFirstTabStop) {
    add_key_dialog();
    Dialog d(kKeys);
    t::Driver drv;
    drv.next([](t::Modal& m) {
        // Focused as soon as the window becomes active.
        EXPECT_EQ(m.dialog()->widget()->focusWidget(), m.dialog()->control(10));
        EXPECT_TRUE(looks_default(*m.dialog(), IDOK));
        m.dialog()->end_dialog(IDCANCEL);
    });
    d.run_modal();
}

}  // namespace

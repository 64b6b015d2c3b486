#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/actions.h"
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
DIALOG 9024 9025 9026 200 150 "Lists"
  LISTBOX 40 "" 10 10 80 40 NOTIFY
  PUSHBUTTON 41 "After list" 110 10 70 14 DISABLED
  COMBOBOX 42 "" 10 56 80 60
  PUSHBUTTON 43 "After drop list" 110 56 70 14 DISABLED
  COMBOBOX 44 "" 10 76 80 60 DROPDOWN
  PUSHBUTTON 45 "After drop-down" 110 76 70 14 DISABLED
  TREEVIEW 46 "" 10 96 80 30
  PUSHBUTTON 47 "After tree" 110 96 70 14 DISABLED
  PUSHBUTTON 2 "Cancel" 110 130 70 14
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

// A list of each kind whose choice enables the button after it, as a
// dialog's list enables its Ok.
class ListsDialog : public Dialog {
  public:
    ListsDialog() : Dialog(9024) {
        for (int id : {40, 42, 44})
            on(id, Notify::SelChange, [this, id] { enable_item(id + 1, cur_sel(id) >= 0); });
        on(46, Notify::SelChange, [this] { enable_item(47, tree_selection(46) != 0); });
    }
    bool on_init() override {
        for (int id : {40, 42, 44})
            for (const char* s : {"SPEAKER-DEMO", "WOOFER", "TWEETER"}) add_string(id, s);
        for (const char* s : {"Global Changes", "Setup Changes"}) tree_insert(46, 0, s);
        return true;
    }
    // The buttons the choices enabled.
    std::vector<int> enabled() const {
        std::vector<int> out;
        for (int id : {41, 43, 45, 47})
            if (is_item_enabled(id)) out.push_back(id);
        return out;
    }
};

// Clicks entry `row` of list `id` as a mouse user does: a drop list is
// opened first, and its entry chosen in the list that drops down.
void click_entry(Dialog& d, int id, int row) {
    QWidget* w = d.control(id);
    t::make_active(w);
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(row)).center());
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(row)).center());
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        cb->showPopup();
        QAbstractItemView* view = cb->view();
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
}

// What a key chooses acts as a click does: in a list box, a drop list, a
// drop-down and a tree, the entry chosen by the keys a keyboard user
// presses (Tab to the list, then Space or an arrow) enables the button
// after it, as a click on the same entry does, and nothing else.
TEST(DialogKeys, AChoiceByKeysEnablesWhatTheSameChoiceByAClickEnables) {
    add_key_dialog();
    const struct {
        const char* what;
        int list, row;
        std::vector<Key> keys;
    } cases[] = {
        {"list box: Space on the row the focus came to", 40, 0, {{VK_SPACE}}},
        {"list box: Down past that row", 40, 1, {{VK_DOWN}}},
        {"list box: Up where the caret cannot move", 40, 0, {{VK_UP}}},
        {"drop list: Down", 42, 0, {{VK_DOWN}}},
        {"drop-down: Down", 44, 1, {{VK_DOWN}}},
        {"tree: Down", 46, 1, {{VK_DOWN}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> by_keys, by_click;
        std::string chosen_by_keys, chosen_by_click;
        auto chosen = [&](Dialog& d) {
            return c.list == 46 ? d.tree_item_text(46, d.tree_selection(46))
                                : d.item_string(c.list, d.cur_sel(c.list));
        };
        {
            ListsDialog d;
            t::Driver drv;
            drv.next([&](t::Modal&) {
                t::make_active(d.widget());
                for (int i = 0; i < 8 && d.focus_item() != c.list; ++i) t::key(d, VK_TAB);
                ASSERT_EQ(d.focus_item(), c.list);
                for (const Key& k : c.keys) t::key(d, k.vk, k.mods);
                by_keys = d.enabled();
                chosen_by_keys = chosen(d);
                d.end_dialog(IDCANCEL);
            });
            d.run_modal();
        }
        {
            ListsDialog d;
            t::Driver drv;
            drv.next([&](t::Modal&) {
                click_entry(d, c.list, c.row);
                by_click = d.enabled();
                chosen_by_click = chosen(d);
                d.end_dialog(IDCANCEL);
            });
            d.run_modal();
        }
        EXPECT_EQ(by_keys, std::vector<int>{c.list + 1});
        EXPECT_EQ(by_keys, by_click);
        EXPECT_FALSE(chosen_by_keys.empty());
        EXPECT_EQ(chosen_by_keys, chosen_by_click);
    }
}

// A list, a drop list and a tree with nothing to choose are no Tab stops,
// where the focus would show nothing and choose nothing; a drop-down takes
// typing and stays one. A list that gets an entry is a stop again.
TEST(DialogKeys, AListWithNothingToChooseIsNoTabStop) {
    add_key_dialog();
    Dialog d(9024);
    t::Driver drv;
    drv.next([&](t::Modal&) {
        t::make_active(d.widget());
        auto stops = [&] {
            std::set<int> reached;
            for (int i = 0; i < 8; ++i) {
                t::key(d, VK_TAB);
                reached.insert(d.focus_item());
            }
            return reached;
        };
        EXPECT_EQ(stops(), (std::set<int>{44, 2}));
        d.add_string(40, "   ");
        EXPECT_EQ(stops(), (std::set<int>{44, 2})) << "a blank entry says nothing";
        d.add_string(40, "WOOFER");
        EXPECT_EQ(stops(), (std::set<int>{40, 44, 2}));
        d.end_dialog(IDCANCEL);
    });
    d.run_modal();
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

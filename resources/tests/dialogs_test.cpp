// Every dialog of every resource file, built at each font variant as the
// program shows it: controls inside the dialog and apart from each other,
// group box content clear of frame and title, every caption and static text
// whole in its control, every list showing whole rows, the program's icon;
// and opened as the program opens it on a 1024 x 768 screen: its frame on
// the screen, Tab going round its controls, each showing with what names it
// (its label, row and column texts and group caption) as far as the view
// holds them, every push button within reach, the designed size kept where
// it fits. A dialog added to a resource file is checked without a line here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include "platform/sys/testing/build_paths.h"
#include "platform/ui/control_names.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_look.h"
#include "platform/ui/keys.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/focus_walk.h"
#include "platform/ui/testing/screens.h"
#include "resources/hw_calibration_ids.h"
#include "resources/settings_ids.h"
#include "resources/setup_editor_ids.h"
#include "resources/test_dialogs_ids.h"

namespace {

using namespace ui;
namespace t = ui::testing;

// The longest texts the program puts into controls that it fills at run
// time, by the dialog's first id. Texts of the boxes that grow to fit
// (Error_Box, YesNo) need no entry.
struct RunTimeText {
    int dialog;
    int control;
    std::string text;
};
const RunTimeText kRunTimeTexts[] = {
    {271, 1335, "\nPlease wait - working"},
    {272, 1336, std::string(12, 'W')},  // a type name: twelve of the widest letter
    {143, 1055, "Enter your Hw Calbration key code:"},
    {523, 2066, "Codes NOT identical"},
    {2405, 33598, "1.000"},  // the calibration factors and readouts
    {2405, 33609, "1.000"},
    {2405, 33613, "1.000"},
    {2405, 33628, "1.000"},
    {2405, 33606, "1.000"},
    {2405, 33608, "50.00"},
    {2405, 33611, "50.00"},
    {2405, 33601, "50.00"},
    {2405, 33604, "50.00"},
    {9901, 6, "Unbreakable"},  // the fixture of the checks
};

std::string name_of(const DialogTemplate& t, int variant) {
    std::ostringstream s;
    s << std::filesystem::path(t.origin).filename().string() << " dialog " << t.ids[variant]
      << " \"" << t.caption << "\" at " << t.points[variant] << " pt";
    return s.str();
}

std::string name_of(const ControlTemplate& c) {
    std::ostringstream s;
    s << "control " << c.id << " \"" << c.text << "\"";
    return s.str();
}

std::string rect_text(const QRect& r) {
    std::ostringstream s;
    s << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
    return s.str();
}

QImage icon_image(const QIcon& i) {
    return i.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Why a control's caption or text does not fit, or empty.
std::string caption_fault(const ControlTemplate& c, QWidget* w) {
    const QFontMetrics fm(w->font());
    const QSize size = w->size();
    QSize need;
    switch (c.kind) {
        case ControlKind::Static: {
            int align = (c.flags & kCenter)  ? Qt::AlignHCenter
                        : (c.flags & kRight) ? Qt::AlignRight
                                             : Qt::AlignLeft;
            const QString text = static_cast<QLabel*>(w)->text();
            // A word is never broken inside.
            if (const int word = widest_word(w->font(), text); word > size.width())
                return name_of(c) + " breaks a word " + std::to_string(word) + " px wide at " +
                       std::to_string(size.width()) + " px";
            need = static_text_size(w->font(), text, size.width(), align);
            break;
        }
        case ControlKind::PushButton: {
            // A two-pixel bevel and a clear pixel round the caption.
            QString shown = shown_static_text(static_cast<QAbstractButton*>(w)->text());
            need = QSize(fm.horizontalAdvance(shown) + 6, fm.height() + 6);
            break;
        }
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: {
            const bool radio = c.kind == ControlKind::RadioButton;
            QStyle* st = w->style();
            int box = st->pixelMetric(
                radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, w);
            int gap = st->pixelMetric(
                radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                nullptr, w);
            QString shown = shown_static_text(static_cast<QAbstractButton*>(w)->text());
            need = QSize(box + gap + fm.horizontalAdvance(shown), fm.height());
            break;
        }
        case ControlKind::GroupBox: {
            QString shown = shown_static_text(static_cast<QGroupBox*>(w)->title());
            if (shown.isEmpty()) return {};
            GroupBoxLook look =
                group_box_look(w->font(), static_cast<QGroupBox*>(w)->title(), size);
            need = QSize(2 * look.title.left() + fm.horizontalAdvance(shown) + 4, fm.height());
            break;
        }
        default:
            return {};
    }
    if (need.width() <= size.width() && need.height() <= size.height()) return {};
    return name_of(c) + " needs " + std::to_string(need.width()) + "x" +
           std::to_string(need.height()) + " px, has " + std::to_string(size.width()) + "x" +
           std::to_string(size.height());
}

// A list shows whole rows: never part of an entry under the last whole one,
// so that a list one row high shows one entry. Filled beyond its height, as
// the program fills the lists.
std::string rows_fault(const ControlTemplate& c, QListWidget* l) {
    for (int i = l->count(); i < 40; ++i) l->addItem(QString("Entry %1").arg(i));
    const int row = l->sizeHintForRow(0);
    const int inside = l->height() - 2 * l->frameWidth();
    if (row > 0 && inside >= row && inside % row == 0) return {};
    return name_of(c) + " shows " + std::to_string(inside) + " px of rows " + std::to_string(row) +
           " px high";
}

TEST(ResourceFiles, EveryFileIsLinkedInAndReadsCleanly) {
    const std::filesystem::path folder =
        std::filesystem::path(Z950_TEST_DATA).parent_path().parent_path();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() != ".rc") continue;
        ++files;
        EXPECT_TRUE(QFile::exists(":/z950/" + QString::fromStdString(e.path().filename().string())))
            << e.path().filename() << " is not in the FILES of resources/CMakeLists.txt";
    }
    EXPECT_GT(files, 0);
    for (const std::string& e : resources().errors()) ADD_FAILURE() << e;
    std::map<int, std::string> owner;
    for (const DialogTemplate& t : resources().dialogs())
        for (int v = 0; v < 3; ++v) {
            auto [it, fresh] = owner.emplace(t.ids[v], name_of(t, v));
            EXPECT_TRUE(fresh) << "dialog id " << t.ids[v] << " in " << it->second << " and "
                               << name_of(t, v);
        }
}

// Everything wrong with one variant of a dialog as the program builds it.
std::vector<std::string> dialog_faults(const DialogTemplate& t, int variant) {
    std::vector<std::string> faults;
    Dialog d(t.ids[variant]);
    if (!d.valid()) return {"not found"};
    for (const RunTimeText& r : kRunTimeTexts)
        if (r.dialog == t.ids[0]) d.set_item_text(r.control, r.text);

    const int icon = t.icon ? t.icon : resources().program_icon();
    if (icon_image(d.widget()->windowIcon()) !=
        icon_image(QIcon(QString::fromStdString(resources().icon_path(icon)))))
        faults.push_back("not icon " + std::to_string(icon));

    const QRect client = d.widget()->rect();
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const ControlTemplate& c = t.controls[i];
        QWidget* w = d.control_at(i);
        const QRect r = w->geometry();
        if (!client.contains(r))
            faults.push_back(name_of(c) + " (" + rect_text(r) + ") outside the dialog (" +
                             rect_text(client) + ")");
        if (std::string f = caption_fault(c, w); !f.empty()) faults.push_back(f);
        if (c.kind == ControlKind::ListBox)
            if (std::string f = rows_fault(c, static_cast<QListWidget*>(w)); !f.empty())
                faults.push_back(f);

        for (size_t j = i + 1; j < t.controls.size(); ++j) {
            const ControlTemplate& o = t.controls[j];
            QWidget* ow = d.control_at(j);
            const QRect q = ow->geometry();
            if (!r.intersects(q)) continue;
            if (c.kind == ControlKind::GroupBox || o.kind == ControlKind::GroupBox) {
                if (c.kind == o.kind) continue;
                // Content of a group box stays clear of its frame and title.
                const bool outer = c.kind == ControlKind::GroupBox;
                QWidget* g = outer ? w : ow;
                QRect inside =
                    group_box_inside(
                        group_box_look(g->font(), static_cast<QGroupBox*>(g)->title(), g->size()))
                        .translated(g->pos());
                QRect content = outer ? q : r;
                if (!inside.contains(content))
                    faults.push_back(name_of(outer ? o : c) + " (" + rect_text(content) +
                                     ") touches the frame or title of " + name_of(outer ? c : o) +
                                     " (room inside: " + rect_text(inside) + ")");
                continue;
            }
            // Hidden controls may stand in for others in the same place.
            if ((c.flags & kHidden) || (o.flags & kHidden)) continue;
            faults.push_back(name_of(c) + " (" + rect_text(r) + ") overlaps " + name_of(o) + " (" +
                             rect_text(q) + ")");
        }
    }
    return faults;
}

TEST(ResourceDialogs, ControlsFitTheirDialogEachOtherAndTheirTexts) {
    ASSERT_NE(resources().program_icon(), 0);
    int checked = 0;
    for (const DialogTemplate& t : resources().dialogs()) {
        if (t.origin.rfind(":/z950/", 0) != 0) continue;  // the program's files only
        for (int v = 0; v < 3; ++v) {
            ++checked;
            for (const std::string& f : dialog_faults(t, v))
                ADD_FAILURE() << name_of(t, v) << ": " << f;
        }
    }
    EXPECT_GT(checked, 0);
}

// The checks find each kind of fault they are there for.
TEST(ResourceDialogs, ChecksFindFaultyTemplates) {
    resources().add_text(R"(
DIALOG 9901 9902 9903 100 60 "Faulty"
  PUSHBUTTON 1 "A caption far too long for its button" 5 5 40 14
  LTEXT 2 "Two lines do not go into one" 5 22 40 8
  CHECKBOX 3 "Check" 40 5 40 10
  GROUPBOX -1 "Group" 50 20 45 30
  CHECKBOX 4 "In" 55 22 30 10
  EDITTEXT 5 "" 80 52 30 12
  LTEXT 6 "" 5 40 20 8
END
)",
                         "faulty fixture");
    ASSERT_TRUE(resources().errors().empty());
    const std::vector<std::string> faults = dialog_faults(*resources().dialog(9901), 0);
    auto found = [&](const std::string& control, const std::string& what) {
        for (const std::string& f : faults)
            if (f.rfind(control, 0) == 0 && f.find(what) != std::string::npos) return true;
        return false;
    };
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(found("control 1 ", "needs")) << all;
    EXPECT_TRUE(found("control 1 ", "overlaps control 3 ")) << all;
    EXPECT_TRUE(found("control 2 ", "needs")) << all;
    EXPECT_TRUE(found("control 4 ", "touches the frame or title of control -1 \"Group\"")) << all;
    EXPECT_TRUE(found("control 5 ", "outside the dialog")) << all;
    EXPECT_TRUE(found("control 6 ", "breaks a word")) << all;  // a text set as it runs
    EXPECT_EQ(faults.size(), 6u) << all;  // the check box fits; the edit lies beside the group

    // A list of more than one row and less than two in its template shows one
    // row; at the template's height it would show a part of the next.
    resources().add_text(R"(
DIALOG 9904 9905 9906 80 40 "List"
  LISTBOX 1 "" 5 5 60 20
END
)",
                         "list fixture");
    ASSERT_TRUE(resources().errors().empty());
    for (int v = 0; v < 3; ++v) {
        const DialogTemplate& t = *resources().dialog(9904);
        Dialog d(t.ids[v]);
        auto* l = static_cast<QListWidget*>(d.control(1));
        EXPECT_EQ(rows_fault(t.controls[0], l), "") << v;
        EXPECT_LT(l->height(), dialog_units(t.font, t.points[v]).y(20)) << v;
        l->resize(l->width(), l->height() + l->sizeHintForRow(0) / 2);
        EXPECT_NE(rows_fault(t.controls[0], l), "") << v;
    }
}

// Every dialog of every resource at 8, 10 and 12 pt, its lists holding
// entries as the program fills them, walked by Tab: the focus never stops
// on a control that looks disabled or on a list with nothing to choose, and
// marks each control it reaches plainly.
TEST(ResourceDialogs, TheFocusShowsPlainlyWhereverTabTakesItAtEachFontSize) {
    int walked = 0;
    for (const DialogTemplate& templ : resources().dialogs()) {
        if (templ.origin.rfind(":/z950/", 0) != 0) continue;  // the program's files only
        for (int v = 0; v < 3; ++v) {
            const std::string name = name_of(templ, v);
            Dialog d(templ.ids[v]);
            for (const RunTimeText& r : kRunTimeTexts)
                if (r.dialog == templ.ids[0]) d.set_item_text(r.control, r.text);
            for (const ControlTemplate& c : templ.controls) {
                if ((c.kind == ControlKind::ListBox || c.kind == ControlKind::ComboBox) &&
                    d.count(c.id) == 0)
                    for (const char* entry : {"Entry 1", "Entry 2"}) d.add_string(c.id, entry);
                if (c.kind == ControlKind::Tree && d.tree_children(c.id, 0).empty())
                    for (const char* entry : {"Entry 1", "Entry 2"}) d.tree_insert(c.id, 0, entry);
            }
            t::Driver drv;
            drv.next([&](t::Modal&) {
                if (!t::wait_shown(d.widget()))
                    ADD_FAILURE() << name << ": never shown";
                else
                    for (const std::string& f : t::focus_walk_faults(d))
                        ADD_FAILURE() << name << ": " << f;
                ++walked;
                d.end_dialog(IDCANCEL);
            });
            d.run_modal();
        }
    }
    EXPECT_GT(walked, 200);
}

// What `screen` shows of dialog `w`'s controls, in screen coordinates.
QRect shown_part(QWidget* w, const QScrollArea* area, const QRect& screen) {
    const QWidget* part = area ? area->viewport() : w;
    return QRect(part->mapToGlobal(QPoint(0, 0)), part->size()) & screen;
}

// The controls of dialog `d` where they lie, for control_names().
std::vector<PlacedControl> laid_out(Dialog& d) {
    const DialogTemplate& templ = *resources().dialog(d.resource_id());
    std::vector<PlacedControl> controls;
    for (size_t i = 0; i < templ.controls.size(); ++i) {
        const QWidget* c = d.control_at(i);
        const auto* text = qobject_cast<const QLabel*>(c);
        controls.push_back({templ.controls[i].kind, templ.controls[i].id, c->geometry(),
                            templ.controls[i].kind == ControlKind::Static &&
                                c->isVisibleTo(d.widget()) && !text->text().trimmed().isEmpty()});
    }
    return controls;
}

// Where control `n` of dialog `d` and what names it lie on the screen, in
// the order the dialog shows them where not all fit: the control, its label,
// its row and column texts, its group's caption.
struct Part {
    std::string what;
    QRect at;
};
std::vector<Part> named_parts(Dialog& d, size_t n) {
    const DialogTemplate& templ = *resources().dialog(d.resource_id());
    QWidget* w = d.widget();
    auto on_screen = [](const QWidget* c) {
        return QRect(c->mapToGlobal(QPoint(0, 0)), c->size());
    };
    const ControlNames names = control_names(laid_out(d), n);
    std::vector<Part> parts{
        {"the focus, " + name_of(templ.controls[n]), on_screen(d.control_at(n))}};
    const std::pair<int, const char*> texts[] = {{names.label, "its label"},
                                                 {names.row, "its row's text"},
                                                 {names.column, "its column's text"}};
    for (const auto& [i, what] : texts)
        if (i >= 0)
            parts.push_back(
                {std::string(what) + " " + name_of(templ.controls[i]), on_screen(d.control_at(i))});
    if (names.group >= 0) {
        const auto* g = static_cast<const QGroupBox*>(d.control_at(names.group));
        if (g->isVisibleTo(w) && !shown_static_text(g->title()).isEmpty())
            parts.push_back({"its group's caption " + name_of(templ.controls[names.group]),
                             group_box_look(g->font(), g->title(), g->size())
                                 .title.translated(on_screen(g).topLeft())});
    }
    return parts;
}

// The control of the template that has the focus (or holds the widget that
// has it), or none.
std::optional<size_t> focused_control(Dialog& d) {
    const DialogTemplate& templ = *resources().dialog(d.resource_id());
    QWidget* f = QApplication::focusWidget();
    for (size_t i = 0; i < templ.controls.size(); ++i)
        if (f && (d.control_at(i) == f || d.control_at(i)->isAncestorOf(f))) return i;
    return std::nullopt;
}

// The control that has the focus in dialog `d`, open on `screen`, shows
// whole, and so does each of its names that the view holds with it and the
// names before.
std::vector<std::string> focus_faults(Dialog& d, const QRect& screen) {
    const std::optional<size_t> n = focused_control(d);
    if (!n) return {"no control has the focus"};
    const QRect shown = shown_part(d.widget(), d.scroll_area(), screen);
    std::vector<std::string> faults;
    QRect together;
    for (const Part& p : named_parts(d, *n)) {
        const QRect with = together.united(p.at);
        if (!together.isNull() && (with.width() > shown.width() || with.height() > shown.height()))
            continue;
        together = with;
        if (!shown.contains(p.at))
            faults.push_back(p.what + " (" + rect_text(p.at) + ") is not within what shows (" +
                             rect_text(shown) + ")");
    }
    return faults;
}

// What dialog `d` shows as it opens: a dialog that scrolls starts at its
// top-left, with the control that has the focus and its names in view.
std::vector<std::string> opening_faults(Dialog& d, const QRect& screen) {
    std::vector<std::string> faults;
    QWidget* w = d.widget();
    if (const QScrollArea* a = d.scroll_area();
        a && (a->horizontalScrollBar()->value() != 0 || a->verticalScrollBar()->value() != 0))
        faults.push_back("opens scrolled by " + std::to_string(a->horizontalScrollBar()->value()) +
                         "," + std::to_string(a->verticalScrollBar()->value()));
    if (focused_control(d)) {
        for (const std::string& f : focus_faults(d, screen))
            faults.push_back("at the first focus, " + f);
        return faults;
    }
    // A note of static texts alone has nothing to take the focus.
    const DialogTemplate& templ = *resources().dialog(d.resource_id());
    for (size_t i = 0; i < templ.controls.size(); ++i) {
        const QWidget* c = d.control_at(i);
        if (c->isVisibleTo(w) && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus)) {
            faults.push_back("no control has the focus, " + name_of(templ.controls[i]) +
                             " takes it");
            break;
        }
    }
    return faults;
}

// Everything out of reach in dialog `d`, open on `screen`, and a change to
// its `designed` size where that fits: Tab goes round from the first focus
// back to it, each control it reaches showing with its names, and reaches
// every push button that takes it; a disabled one scrolls into view.
std::vector<std::string> reach_faults(Dialog& d, const QRect& screen, const QSize& designed) {
    std::vector<std::string> faults;
    QWidget* w = d.widget();
    if (!screen.contains(w->frameGeometry()))
        faults.push_back("frame " + rect_text(w->frameGeometry()) + " is not within the screen " +
                         rect_text(screen));
    const QSize room = screen.marginsRemoved(w->windowHandle()->frameMargins()).size();
    const bool fits = designed.width() <= room.width() && designed.height() <= room.height();
    if (fits && (w->size() != designed || d.scroll_area()))
        faults.push_back("fits but is " + rect_text(w->geometry()) +
                         (d.scroll_area() ? " scrolled" : "") + ", not as designed");
    const DialogTemplate& templ = *resources().dialog(d.resource_id());
    std::set<size_t> reached;
    const std::optional<size_t> first = focused_control(d);
    for (size_t k = 0; first && k <= templ.controls.size(); ++k) {
        t::key(d, VK_TAB);
        const std::optional<size_t> n = focused_control(d);
        if (!n) {
            faults.push_back("Tab leaves the controls");
            break;
        }
        reached.insert(*n);
        for (const std::string& f : focus_faults(d, screen)) faults.push_back("by Tab, " + f);
        if (*n == *first) break;
    }
    for (size_t i = 0; i < templ.controls.size(); ++i) {
        auto* b = qobject_cast<QPushButton*>(d.control_at(i));
        if (!b || !b->isVisibleTo(w)) continue;
        const std::string name = "button " + std::to_string(templ.controls[i].id) + " \"" +
                                 templ.controls[i].text + "\"";
        if (b->isEnabled()) {
            if (!reached.count(i)) faults.push_back(name + " is not reached by Tab");
            continue;
        }
        scroll_into_view(b);
        const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
        const QRect shown = shown_part(w, d.scroll_area(), screen);
        if (!shown.contains(at))
            faults.push_back(name + " (" + rect_text(at) + ") is not within what shows (" +
                             rect_text(shown) + ")");
    }
    return faults;
}

TEST(ResourceDialogs, EveryDialogTabsRoundItsControlsEachWithItsNamesOnA1024x768Screen) {
    if (!t::on_screen_of(QSize(1024, 768))) return;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Shown {
        const DialogTemplate* templ;
        int variant;
    };
    std::vector<Shown> all;
    for (const DialogTemplate& templ : resources().dialogs())
        if (templ.origin.rfind(":/z950/", 0) == 0)  // the program's files only
            for (int v = 0; v < 3; ++v) all.push_back({&templ, v});
    ASSERT_FALSE(all.empty());
    // The largest first: it opens before any window has shown the window
    // system's frame, so it is fitted to a guess, which the frame it shows
    // then corrects.
    std::stable_sort(all.begin(), all.end(), [](const Shown& a, const Shown& b) {
        return a.templ->cx * a.templ->cy * a.templ->points[a.variant] >
               b.templ->cx * b.templ->cy * b.templ->points[b.variant];
    });
    for (const Shown& c : all) {
        const std::string name = name_of(*c.templ, c.variant);
        Dialog d(c.templ->ids[c.variant]);
        const QSize designed = d.widget()->size();
        t::Driver drv;
        drv.next([&](t::Modal&) {
            if (!t::wait_shown(d.widget()))
                ADD_FAILURE() << name << ": never shown";
            else {
                for (const std::string& f : opening_faults(d, screen))
                    ADD_FAILURE() << name << ": " << f;
                for (const std::string& f : reach_faults(d, screen, designed))
                    ADD_FAILURE() << name << ": " << f;
            }
            t::key(d, VK_ESCAPE);
        });
        EXPECT_EQ(d.run_modal(), IDCANCEL) << name;
    }
}

// The boxes of the grids that carry no text of their own are named by their
// row, column and group: the Hw Config's result bits in both blocks, the
// setup editor's inputs, the sensitivity averages' limits past the value
// the program fills in their row, the calibration's loads by their group
// alone; a combo box by the row of its field, not of its list, and the
// note above the fields.
TEST(ResourceDialogs, TheBoxesOfAGridAreNamedByTheirRowColumnAndGroup) {
    const struct {
        int dialog, id;
        const char *row, *column, *group;
    } cases[] = {
        {ids::setup::kDialog[0], ids::setup::kValid[1], "Status", "Ch B", "Input"},
        {ids::setup::kDialog[0], ids::setup::kValid[3], "Status", "Ch D", "Input"},
        {ids::setup::kDialog[0], ids::setup::kMux[1], "Mux", "Ch B", "Input"},
        {ids::hw_config::kDialog[0], ids::hw_config::kBit3[0], "ChA", "Bit 3",
         "Digital Output Formats"},
        {ids::hw_config::kDialog[0], ids::hw_config::kBit6[10], "R-23", "Bit 6",
         "Digital Output Formats"},
        {ids::hw_config::kDialog[0], ids::hw_config::kBit4[11], "Res", "Bit 4",
         "Digital Output Formats"},
        {ids::sen_ave::kDialog[0], ids::sen_ave::kUpper[0], "# 1", "Upper", ""},
        {ids::hw_calibration::kDialog[0], ids::hw_calibration::kLoad20, "", "", "Load = 20 ohm"},
        {ids::psw_mgr::kDialog[0], ids::psw_mgr::kLists[1], "User ID",
         "Pass Word Codes:  Min 4  - Max 24 Char. ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dialog " + std::to_string(c.dialog) + " control " + std::to_string(c.id));
        const DialogTemplate& templ = *resources().dialog(c.dialog);
        Dialog d(c.dialog);
        size_t n = 0;
        while (n < templ.controls.size() && templ.controls[n].id != c.id) ++n;
        ASSERT_LT(n, templ.controls.size());
        const ControlNames names = control_names(laid_out(d), n);
        auto text = [&](int i) { return i < 0 ? std::string() : templ.controls[i].text; };
        EXPECT_EQ(text(names.row), c.row);
        EXPECT_EQ(text(names.column), c.column);
        EXPECT_EQ(text(names.group), c.group);
    }
}

// The focus check finds a box shown without the texts that name it, as a
// dialog that follows the focus with its label alone left it, and a focus
// out of view.
TEST(ResourceDialogs, TheFocusCheckFindsANameOrAFocusOutOfView) {
    resources().add_text(R"(
DIALOG 9911 9912 9913 1500 1000 "Far grid"
  PUSHBUTTON 1 "OK" 10 10 40 14
  GROUPBOX -1 "Grid" 1300 400 180 80
  LTEXT -1 "Col" 1350 420 30 8
  LTEXT -1 "Row" 1310 440 30 8
  CHECKBOX 2 "" 1355 440 14 10
END
)",
                         "focus fixture");
    ASSERT_TRUE(resources().errors().empty());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Dialog d(9911);
    t::Driver drv;
    drv.next([&](t::Modal&) {
        ASSERT_TRUE(t::wait_shown(d.widget()));
        t::key(d, VK_TAB);
        ASSERT_EQ(d.focus_item(), 2);
        EXPECT_EQ(focus_faults(d, screen), std::vector<std::string>{});
        QScrollArea* area = d.scroll_area();
        ASSERT_NE(area, nullptr);
        auto at = [&](size_t n) { return d.control_at(n)->mapTo(area->widget(), QPoint(0, 0)); };
        auto faults_scrolled_to = [&](int x, int y) {
            area->horizontalScrollBar()->setValue(x);
            area->verticalScrollBar()->setValue(y);
            std::string all;
            for (const std::string& f : focus_faults(d, screen)) all += f + "\n";
            return all;
        };
        const std::string row_at_top = faults_scrolled_to(at(3).x(), at(4).y());
        EXPECT_NE(row_at_top.find("its column's text control -1 \"Col\""), std::string::npos)
            << row_at_top;
        EXPECT_NE(row_at_top.find("its group's caption control -1 \"Grid\""), std::string::npos)
            << row_at_top;
        EXPECT_EQ(row_at_top.find("the focus"), std::string::npos) << row_at_top;
        EXPECT_EQ(row_at_top.find("its row's text"), std::string::npos) << row_at_top;
        const std::string away = faults_scrolled_to(0, 0);
        EXPECT_NE(away.find("the focus, control 2"), std::string::npos) << away;
        t::key(d, VK_ESCAPE);
    });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
}

}  // namespace

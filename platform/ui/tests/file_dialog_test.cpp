// The program's file dialogs: they show the drives and folders by the
// program's own paths, open where the caller or the last choice points,
// take what an operator types or clicks relative to the folder shown,
// complete what is typed, refuse what cannot be a file there with a box that
// says why, make and name new folders, sort by a clicked column, and show
// every column of the list whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/actions.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/focus_walk.h"

namespace {

using namespace ui;
namespace t = ui::testing;
using Rows = std::vector<std::string>;

QLineEdit* name_field(const t::Modal& m) {
    return m.widget()->findChild<QLineEdit*>("file_name");
}
QTreeWidget* file_list(const t::Modal& m) {
    return m.widget()->findChild<QTreeWidget*>("files");
}
std::string name_text(const t::Modal& m) {
    return name_field(m)->text().toStdString();
}
// The folder the dialog shows, as its "Look in" box names it.
std::string shown(const t::Modal& m) {
    return m.widget()->findChild<QComboBox*>("look_in")->currentText().toStdString();
}

// Types into the name field and presses Enter, as an operator does.
void enter(const t::Modal& m, const std::string& typed) {
    QLineEdit* e = name_field(m);
    ASSERT_NE(e, nullptr);
    t::make_active(e);
    e->setFocus();
    e->selectAll();
    t::send_text(e, QString::fromStdString(typed));
    QTest::keyClick(e, Qt::Key_Return);
}

Rows rows(const t::Modal& m) {
    Rows out;
    QTreeWidget* l = file_list(m);
    for (int i = 0; l && i < l->topLevelItemCount(); ++i)
        out.push_back(l->topLevelItem(i)->text(0).toStdString());
    return out;
}

// Where the line of `name` is in the list's viewport.
QPoint row_at(const t::Modal& m, const std::string& name) {
    QTreeWidget* l = file_list(m);
    const auto found = l->findItems(QString::fromStdString(name), Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << name;
    return found.empty() ? QPoint() : l->visualItemRect(found.front()).center();
}

void click_row(const t::Modal& m, const std::string& name) {
    t::make_active(file_list(m));
    QTest::mouseClick(file_list(m)->viewport(), Qt::LeftButton, {}, row_at(m, name));
}

void double_click_row(const t::Modal& m, const std::string& name) {
    const QPoint at = row_at(m, name);
    QTest::mouseClick(file_list(m)->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(file_list(m)->viewport(), Qt::LeftButton, {}, at);
}

void click_header(const t::Modal& m, int column) {
    QHeaderView* h = file_list(m)->header();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                    h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

void click_button(const t::Modal& m, const char* name) {
    QTest::mouseClick(m.widget()->findChild<QAbstractButton*>(name), Qt::LeftButton);
}

// Every text the dialog shows: caption, labels, fields, lists and tips.
std::vector<std::string> shown_texts(QWidget* w) {
    std::vector<std::string> out{w->windowTitle().toStdString()};
    for (const QWidget* c : w->findChildren<QWidget*>()) out.push_back(c->toolTip().toStdString());
    for (const QLabel* l : w->findChildren<QLabel*>()) out.push_back(l->text().toStdString());
    for (const QLineEdit* e : w->findChildren<QLineEdit*>()) out.push_back(e->text().toStdString());
    for (const QComboBox* c : w->findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    for (const QTreeWidget* l : w->findChildren<QTreeWidget*>())
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            for (int c = 0; c < l->columnCount(); ++c)
                out.push_back(l->topLevelItem(i)->text(c).toStdString());
    return out;
}

class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        sys::make_dirs("C:\\V7\\DATA");
        sys::make_dirs("D:\\SETS");
        sys::write_all("C:\\V7\\OLD.TXT", "x");
        sys::write_all("C:\\V7\\DATA\\B.DAT", "x");
        sys::write_all("C:\\V7\\DATA\\v7m_stat.dat", "x");
        sys::write_all("D:\\SETS\\S.DBS", "x");
    }
    void TearDown() override { set_variant_source(nullptr); }
    sys::TempDir dir;
};

// The folder shown, the drives and the folders above it are program paths;
// nothing in the dialog names the host folder behind a drive. A default
// name in another letter case is offered as the folder spells it.
TEST_F(FileDialogTest, ShowsDrivesAndFoldersByTheProgramsPaths) {
    FileDialog d(FileDialog::Open, "Open Statistical Data File", "C:\\V7\\DATA\\V7M_STAT.DAT",
                 "Z380 Data Files(*.dat)|*.dat||");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(m.kind(), ModalKind::FileDialog);
        EXPECT_EQ(m.caption(), "Open Statistical Data File");
        auto* look_in = m.widget()->findChild<QComboBox*>("look_in");
        ASSERT_NE(look_in, nullptr);
        EXPECT_EQ(shown(m), "C:\\V7\\DATA");
        Rows places;
        for (int i = 0; i < look_in->count(); ++i)
            places.push_back(look_in->itemText(i).toStdString());
        EXPECT_EQ(places, (Rows{"C:\\", "C:\\V7", "C:\\V7\\DATA", "D:\\"}));
        EXPECT_EQ(name_text(m), "v7m_stat.dat");
        EXPECT_EQ(rows(m), (Rows{"B.DAT", "v7m_stat.dat"}));
        // One level up: the folder first, the filter leaves OLD.TXT out.
        enter(m, "..");
        EXPECT_EQ(shown(m), "C:\\V7");
        EXPECT_EQ(rows(m), Rows{"DATA"});
        const std::string host = dir.path().string();
        for (const std::string& text : shown_texts(m.widget()))
            EXPECT_EQ(text.find(host), std::string::npos) << text;
        m.cancel();
    });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
}

// A dialog opens at the folder its caller names (the folder browser: the
// field's folder), else at the folder chosen last, else at the current
// directory; the program folder is on no drive, so then at the root of C:.
// A folder that is gone is passed over. The current directory stays.
TEST_F(FileDialogTest, OpensWhereTheCallerOrTheLastChoicePoints) {
    using M = FileDialog::Mode;
    struct Case {
        const char* what;
        M mode;
        const char* initial;
        const char* last;
        const char* current;  // nullptr: the program folder
        const char* shown;
        const char* name;  // in the name box
    } cases[] = {
        {"bare name, nothing chosen yet", M::Save, "V7DAT.txt", "", nullptr, "C:\\", "V7DAT.txt"},
        {"bare name, the current folder", M::Save, "V7DAT.txt", "", "C:\\V7\\DATA", "C:\\V7\\DATA",
         "V7DAT.txt"},
        {"bare name, the last choice", M::Save, "V7DAT.txt", "D:\\SETS", "C:\\V7\\DATA", "D:\\SETS",
         "V7DAT.txt"},
        {"a pattern, the last choice", M::Open, "*.dbs", "D:\\SETS", nullptr, "D:\\SETS", ""},
        {"the caller's folder first", M::Save, "C:\\V7\\V7export.txt", "D:\\SETS", nullptr,
         "C:\\V7", "V7export.txt"},
        {"the caller's folder is gone", M::Open, "C:\\GONE\\v7m_stat.dat", "D:\\SETS", nullptr,
         "D:\\SETS", "v7m_stat.dat"},
        {"both are gone", M::Open, "C:\\GONE\\v7m_stat.dat", "E:\\SETS", "C:\\V7", "C:\\V7",
         "v7m_stat.dat"},
        {"browser: the field's folder", M::Folder, "C:\\V7\\DATA\\", "D:\\SETS", nullptr,
         "C:\\V7\\DATA", ""},
        {"browser: without a backslash", M::Folder, "C:\\V7", "", nullptr, "C:\\V7", ""},
        {"browser: an empty field", M::Folder, "", "D:\\SETS", nullptr, "D:\\SETS", ""},
        // A folder the rule refuses is passed over, though C:\srv\s exists.
        {"browser: a network folder", M::Folder, "\\\\srv\\s\\", "D:\\SETS", nullptr, "D:\\SETS",
         ""},
        {"a host folder", M::Save, "/srv/s/V7DAT.txt", "D:\\SETS", nullptr, "D:\\SETS",
         "V7DAT.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\srv\\s"));
        if (c.current) {
            ASSERT_TRUE(sys::set_current_dir(c.current));
        }
        const auto before = sys::current_dir();
        std::string last = c.last;
        FileDialog d(c.mode, "Pick", c.initial, "All(*.*)|*.*||", nullptr, &last);
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(shown(m), c.shown);
            EXPECT_EQ(name_text(m), c.name);
            m.cancel();
        });
        EXPECT_EQ(d.run_modal(), IDCANCEL);
        EXPECT_EQ(last, c.last) << "a cancel chooses nothing";
        EXPECT_EQ(sys::current_dir(), before);
    }
}

// Each choice is remembered, the folder of the file or the folder itself:
// a dialog with a bare name opens there next.
TEST_F(FileDialogTest, AChoiceIsWhereTheNextDialogOpens) {
    using M = FileDialog::Mode;
    const struct {
        M mode;
        const char* typed;
        const char* chosen;
        const char* next;  // what the next dialog gives for a bare name
    } cases[] = {
        {M::Open, "B.DAT", "C:\\V7\\DATA\\B.DAT", "C:\\V7\\DATA\\V7DAT.txt"},
        {M::Save, "C:\\NEW.TXT", "C:\\NEW.TXT", "C:\\V7DAT.txt"},
        {M::Folder, "..", "C:\\V7", "C:\\V7\\V7DAT.txt"},
    };
    std::string last = "D:\\SETS";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FileDialog d(c.mode, "Pick", c.mode == M::Folder ? "C:\\V7\\DATA" : "C:\\V7\\DATA\\*.*",
                     "All(*.*)|*.*||", nullptr, &last);
        t::Driver drv;
        drv.next([&](t::Modal& m) { enter(m, c.typed); });
        ASSERT_EQ(d.run_modal(), IDOK);
        EXPECT_EQ(d.path(), c.chosen);
        FileDialog next(M::Save, "Next", "V7DAT.txt", "All(*.*)|*.*||", nullptr, &last);
        drv.next([&](t::Modal& m) { enter(m, "V7DAT.txt"); });
        ASSERT_EQ(next.run_modal(), IDOK);
        EXPECT_EQ(next.path(), c.next);
    }
}

// What an operator types is taken from the folder shown (C:\V7\DATA): a
// name, a path up, another drive's path. A path the folder rule refuses (no
// drive, a host or network folder, one leading outside the drive folders)
// is never read as a folder of C:, even where one of that name lies there.
// A folder opens, a pattern filters, and what cannot be chosen gets a box
// that names it and says why; the dialog stays open. A letter the station's
// names cannot hold would turn into a wildcard: the box names it.
TEST_F(FileDialogTest, TypedNamesAreTakenFromTheFolderShown) {
    using M = FileDialog::Mode;
    const std::string host = (dir.path() / "drives/c/V7/OLD.TXT").string();
    // Folders where a path without a drive would lead if it were taken on C:.
    ASSERT_TRUE(sys::make_dirs("C:" + host.substr(0, host.rfind('/'))));
    ASSERT_TRUE(sys::write_all("C:" + host, "x"));
    ASSERT_TRUE(sys::make_dirs("C:\\srv\\s"));
    ASSERT_TRUE(sys::make_dirs("C:\\ESCA"));
    const std::string check = ".\nCheck the path and try again.";
    const std::string no_drive = "\nThe path names no drive" + check;
    const std::string network = "\nThe path is a network folder, not one on a drive" + check;
    const std::string outside = "\nThe path leads outside the drive folders" + check;
    const std::string unheld =
        "\nThe file name is not valid.\nThe station's file names cannot hold the character ";
    const std::string too_long_name =
        "\nThe file name is too long.\nA name holds at most 255 characters.";
    const std::string too_long_path =
        "\nThe file name is too long.\nA path holds at most 259 characters.";
    struct Case {
        M mode;
        std::string typed;   // UTF-8
        std::string chosen;  // empty: the dialog stays open
        const char* shown;   // the folder then shown
        std::string box;     // the box's text, when one comes
    } cases[] = {
        {M::Open, "B.DAT", "C:\\V7\\DATA\\B.DAT", nullptr, ""},
        {M::Open, "b.dat", "C:\\V7\\DATA\\B.DAT", nullptr, ""},
        {M::Open, "..\\OLD.TXT", "C:\\V7\\OLD.TXT", nullptr, ""},
        {M::Open, "C:\\V7\\DATA\\..\\OLD.TXT", "", "C:\\V7\\DATA",
         "C:\\V7\\DATA\\..\\OLD.TXT" + outside},
        {M::Open, "..\\..\\..\\..\\V7\\OLD.TXT", "", "C:\\V7\\DATA",
         "..\\..\\..\\..\\V7\\OLD.TXT" + outside},
        {M::Folder, "..\\..\\..", "", "C:\\V7\\DATA", "..\\..\\.." + outside},
        {M::Folder, "C:\\..\\..\\..\\ESCA", "", "C:\\V7\\DATA", "C:\\..\\..\\..\\ESCA" + outside},
        // A path without a drive is none of the station's, even where a
        // folder of that name lies on C:.
        {M::Open, "\\V7\\OLD.TXT", "", "C:\\V7\\DATA", "\\V7\\OLD.TXT" + no_drive},
        {M::Save, "\\\\srv\\s\\NEW.TXT", "", "C:\\V7\\DATA", "\\\\srv\\s\\NEW.TXT" + network},
        {M::Save, "/srv/s/NEW.TXT", "", "C:\\V7\\DATA", "/srv/s/NEW.TXT" + no_drive},
        {M::Folder, "\\\\srv\\s\\", "", "C:\\V7\\DATA", "\\\\srv\\s\\" + network},
        {M::Folder, "/srv/s", "", "C:\\V7\\DATA", "/srv/s" + no_drive},
        {M::Folder, "C:ESCA", "", "C:\\V7\\DATA",
         "C:ESCA\nThe path does not begin at the root of drive C:.\nCheck the path and try again."},
        {M::Open, "d:\\sets\\S.DBS", "D:\\SETS\\S.DBS", nullptr, ""},
        {M::Open, "..", "", "C:\\V7", ""},
        {M::Open, "D:", "", "D:\\", ""},
        {M::Open, "..\\*.TXT", "", "C:\\V7", ""},
        {M::Open, "MISSING.DAT", "", "C:\\V7\\DATA",
         "C:\\V7\\DATA\\MISSING.DAT\nFile not found.\nCheck the file name and try again."},
        {M::Open, host, "", "C:\\V7\\DATA", host + no_drive},
        {M::Open, "A|B.DAT", "", "C:\\V7\\DATA", "A|B.DAT\nThe file name is not valid."},
        {M::Open, "Q:\\X.DAT", "", "C:\\V7\\DATA",
         "Q:\\X.DAT\nThe path is on drive Q:, which is not mapped.\nCheck the path and try "
         "again."},
        {M::Open, "Łódź.dat", "", "C:\\V7\\DATA", "Łódź.dat" + unheld + "\"Ł\"."},
        {M::Save, "NEW.TXT", "C:\\V7\\DATA\\NEW.TXT", nullptr, ""},
        {M::Save, "Größe.txt",
         "C:\\V7\\DATA\\Gr\xF6\xDF"
         "e.txt",
         nullptr, ""},
        {M::Save, "Łódź.dat", "", "C:\\V7\\DATA", "Łódź.dat" + unheld + "\"Ł\"."},
        {M::Save, "Ma€.txt", "", "C:\\V7\\DATA", "Ma€.txt" + unheld + "\"€\"."},
        {M::Save, "NOWHERE\\NEW.TXT", "", "C:\\V7\\DATA",
         "C:\\V7\\DATA\\NOWHERE\\NEW.TXT\nPath does not exist.\nCheck the path and try again."},
        {M::Save, std::string(300, 'N'), "", "C:\\V7\\DATA",
         "C:\\V7\\DATA\\" + std::string(300, 'N') + too_long_name},
        {M::Save, std::string(250, 'N'), "", "C:\\V7\\DATA",
         "C:\\V7\\DATA\\" + std::string(250, 'N') + too_long_path},
        {M::Save, "C:\\" + std::string(255, 'N'), "C:\\" + std::string(255, 'N'), nullptr, ""},
        {M::Open, std::string(300, 'N'), "", "C:\\V7\\DATA",
         "C:\\V7\\DATA\\" + std::string(300, 'N') + too_long_name},
        {M::Folder, std::string(300, 'N'), "", "C:\\V7\\DATA",
         "C:\\V7\\DATA\\" + std::string(300, 'N') + too_long_name},
        {M::Folder, "", "C:\\V7\\DATA", nullptr, ""},
        {M::Folder, "..", "C:\\V7", nullptr, ""},
        {M::Folder, "C:\\", "C:\\", nullptr, ""},
        {M::Folder, "NOWHERE", "", "C:\\V7\\DATA",
         "C:\\V7\\DATA\\NOWHERE\nPath does not exist.\nCheck the path and try again."},
        {M::Folder, "Łódź", "", "C:\\V7\\DATA", "Łódź" + unheld + "\"Ł\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.typed + "\" in mode " + std::to_string(c.mode));
        FileDialog d(c.mode, "Pick", c.mode == M::Folder ? "C:\\V7\\DATA\\" : "C:\\V7\\DATA\\*.*",
                     "All(*.*)|*.*||");
        std::string folder;
        Rows listed;
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            enter(m, c.typed);
            if (!c.chosen.empty()) return;
            folder = shown(m);
            listed = rows(m);
            m.cancel();
        });
        if (!c.box.empty()) drv.answer(IDOK, "Pick", c.box);
        const int r = d.run_modal();
        if (!c.chosen.empty()) {
            EXPECT_EQ(r, IDOK);
            EXPECT_EQ(d.path(), c.chosen);
        } else {
            EXPECT_EQ(r, IDCANCEL);
            EXPECT_EQ(folder, c.shown);
        }
        if (c.typed == "..\\*.TXT") {
            EXPECT_EQ(listed, (Rows{"DATA", "OLD.TXT"}));
        }
    }
}

// A name too long for a line of its box wraps there; nothing of it is cut
// off, and the box stays on the screen.
TEST_F(FileDialogTest, ABoxShowsALongNameWhole) {
    const std::string name = std::string(240, 'N') + ".DAT";
    const std::string text =
        "C:\\V7\\DATA\\" + name + "\nFile not found.\nCheck the file name and try again.";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    FileDialog d(FileDialog::Open, "Pick", "C:\\V7\\DATA\\*.*", "All(*.*)|*.*||");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
           enter(m, name);
           m.cancel();
       })
        .next([&](t::Modal& box) {
            EXPECT_EQ(box.text(), text);
            t::process_events();
            const auto* label = box.widget()->findChild<QLabel*>("message");
            ASSERT_NE(label, nullptr);
            QString all = label->text();
            EXPECT_EQ(all.remove(QChar(0x200B)).toStdString(), text);
            const QRect room = label->contentsRect();
            const QRect needs =
                QFontMetrics(label->font()).boundingRect(room, Qt::TextWordWrap, label->text());
            EXPECT_LE(needs.width(), room.width());
            EXPECT_LE(needs.height(), room.height());
            EXPECT_TRUE(screen.contains(box.widget()->geometry()));
            box.click(IDOK);
        });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
}

// Tab goes round the dialog, and each control it stops at shows the focus
// plainly: its look with the focus differs from its look without it.
TEST_F(FileDialogTest, TabShowsTheFocusPlainlyOnEachControl) {
    FileDialog d(FileDialog::Open, "Pick", "C:\\V7\\*.*", "All(*.*)|*.*||");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        ASSERT_TRUE(t::wait_shown(m.widget()));
        t::make_active(m.widget());
        auto shown_of = [](QWidget* w) { return w->parentWidget()->grab(w->geometry()).toImage(); };
        std::vector<QWidget*> stops;
        for (int i = 0; i < 12; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (std::find(stops.begin(), stops.end(), f) != stops.end()) break;
            stops.push_back(f);
            QTest::keyClick(f, Qt::Key_Tab);
        }
        EXPECT_GE(stops.size(), 4u);
        for (QWidget* w : stops) {
            SCOPED_TRACE(w->objectName().toStdString());
            QWidget* other = w == stops.front() ? stops.back() : stops.front();
            other->setFocus(Qt::TabFocusReason);
            const QImage without = shown_of(w);
            w->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(t::focus_mark_fault(without, shown_of(w)), "");
        }
        m.cancel();
    });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
}

// The list as a file dialog's user expects it: a click on a file puts its
// name in the name box, Enter opens a folder, Backspace (where it edits no
// text), the Up button and the "Look in" box go up with the folder the way
// came through picked, a double click chooses a file.
TEST_F(FileDialogTest, KeysAndClicksMoveThroughTheFolders) {
    FileDialog d(FileDialog::Open, "Pick", "C:\\V7\\*.*", "All(*.*)|*.*||");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        QTreeWidget* list = file_list(m);
        ASSERT_EQ(rows(m), (Rows{"DATA", "OLD.TXT"}));
        click_row(m, "OLD.TXT");
        EXPECT_EQ(name_text(m), "OLD.TXT");
        click_row(m, "DATA");
        EXPECT_EQ(name_text(m), "OLD.TXT") << "a folder is no file's name";
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(shown(m), "C:\\V7\\DATA");
        EXPECT_EQ(rows(m), (Rows{"B.DAT", "v7m_stat.dat"}));
        QTest::keyClick(list, Qt::Key_Backspace);
        EXPECT_EQ(shown(m), "C:\\V7");
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(0).toStdString(), "DATA") << "the folder left";
        EXPECT_TRUE(list->currentItem()->isSelected());
        EXPECT_EQ(name_text(m), "OLD.TXT") << "a folder is no file's name";
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(shown(m), "C:\\V7\\DATA") << "and Enter goes back into it";
        QTest::keyClick(list, Qt::Key_Backspace);

        QLineEdit* name = name_field(m);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClick(name, Qt::Key_Backspace);
        EXPECT_EQ(name_text(m), "OLD.TX") << "in the name box Backspace edits the name";
        EXPECT_EQ(shown(m), "C:\\V7");

        click_button(m, "up");
        EXPECT_EQ(shown(m), "C:\\");
        EXPECT_EQ(list->currentItem()->text(0).toStdString(), "V7");
        EXPECT_FALSE(m.widget()->findChild<QAbstractButton*>("up")->isEnabled());
        click_row(m, "V7");
        QTest::keyClick(list, Qt::Key_Backspace);
        EXPECT_EQ(shown(m), "C:\\") << "the root is as far up as it goes";
        double_click_row(m, "V7");
        EXPECT_EQ(shown(m), "C:\\V7");
        // Two folders up by the "Look in" box: the folder the way came through.
        double_click_row(m, "DATA");
        auto* look_in = m.widget()->findChild<QComboBox*>("look_in");
        look_in->setFocus();
        QTest::keyClick(look_in, Qt::Key_Up);
        QTest::keyClick(look_in, Qt::Key_Up);
        EXPECT_EQ(shown(m), "C:\\");
        EXPECT_EQ(list->currentItem()->text(0).toStdString(), "V7");
        double_click_row(m, "V7");
        double_click_row(m, "OLD.TXT");
    });
    EXPECT_EQ(d.run_modal(), IDOK);
    EXPECT_EQ(d.path(), "C:\\V7\\OLD.TXT");
}

// A click on a column's header sorts by it, a second click the other way
// round; folders stay before files, sizes and dates sort by their values,
// and the file picked stays picked, the name typed as typed.
TEST_F(FileDialogTest, AHeaderClickSortsByItsColumn) {
    sys::make_dirs("C:\\S\\AF");
    sys::make_dirs("C:\\S\\ZF");
    const struct {
        const char* name;
        std::size_t bytes;
        std::int64_t mtime;
    } files[] = {{"A.dat", 20000, 1'262'304'000},
                 {"b.txt", 3000, 915'148'800},
                 {"c.DAT", 100, 1'041'379'200},
                 {"AF", 0, 1'104'537'600},
                 {"ZF", 0, 946'684'800}};
    for (const auto& f : files) {
        const std::string path = std::string("C:\\S\\") + f.name;
        if (f.bytes) {
            ASSERT_TRUE(sys::write_all(path, std::string(f.bytes, 'x')));
        }
        ASSERT_TRUE(sys::set_file_mtime(path, f.mtime));
    }
    enum { kName, kSize, kType, kDate };
    const struct {
        int column;
        Rows rows;
    } clicks[] = {
        {kName, {"ZF", "AF", "c.DAT", "b.txt", "A.dat"}},
        {kSize, {"AF", "ZF", "c.DAT", "b.txt", "A.dat"}},
        {kSize, {"ZF", "AF", "A.dat", "b.txt", "c.DAT"}},
        {kDate, {"ZF", "AF", "b.txt", "c.DAT", "A.dat"}},
        {kDate, {"AF", "ZF", "A.dat", "c.DAT", "b.txt"}},
        {kType, {"AF", "ZF", "A.dat", "c.DAT", "b.txt"}},
    };
    FileDialog d(FileDialog::Open, "Pick", "C:\\S\\*.*", "All(*.*)|*.*||");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(rows(m), (Rows{"AF", "ZF", "A.dat", "b.txt", "c.DAT"}));
        click_row(m, "b.txt");
        name_field(m)->selectAll();
        t::send_text(name_field(m), "NEW.DAT");
        for (const auto& c : clicks) {
            click_header(m, c.column);
            EXPECT_EQ(rows(m), c.rows) << "after a click on column " << c.column;
        }
        const QTreeWidgetItem* picked = file_list(m)->currentItem();
        EXPECT_EQ(picked ? picked->text(0).toStdString() : "", "b.txt");
        EXPECT_EQ(name_text(m), "NEW.DAT") << "the name typed stays as typed";
        m.cancel();
    });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
}

TEST_F(FileDialogTest, SavingOverAFileAsksFirst) {
    FileDialog d(FileDialog::Save, "Save Exported Data to File", "C:\\V7\\V7export.txt",
                 "Data Files(*.txt)|*.txt||");
    t::Driver drv;
    drv.next([](t::Modal& m) { m.choose("C:\\V7\\OLD.TXT"); })
        .answer(IDNO, "Save Exported Data to File",
                "C:\\V7\\OLD.TXT already exists.\nDo you want to replace it?")
        .next([](t::Modal& m) { m.choose("C:\\V7\\NEW.TXT"); })
        .next([](t::Modal& m) { m.cancel(); });
    EXPECT_EQ(d.run_modal(), IDOK);
    EXPECT_EQ(d.path(), "C:\\V7\\NEW.TXT");
    EXPECT_EQ(d.run_modal(), IDCANCEL);
    EXPECT_EQ(d.path(), "");
}

TEST_F(FileDialogTest, FolderBrowser) {
    t::Driver drv;
    drv.next([](t::Modal& m) {
           EXPECT_EQ(m.caption(), "Choose a Folder");
           m.choose("C:\\V7");
       })
        .next([](t::Modal& m) { m.cancel(); });
    EXPECT_EQ(browse_folder(nullptr, "Choose a Folder"), std::optional<std::string>("C:\\V7"));
    EXPECT_EQ(browse_folder(nullptr, "Choose a Folder"), std::nullopt);
}

// In the folder browser Enter on a folder of the list opens it, as in the
// file dialogs, so that the keys go down the folders; the button chooses
// the folder picked in the list, else the folder shown, and so does Enter
// with nothing picked.
TEST_F(FileDialogTest, TheFolderBrowserOpensAFolderOnEnterAndItsButtonChooses) {
    sys::make_dirs("C:\\V7\\DATA\\OLD");
    const struct {
        const char* what;
        std::function<void(const t::Modal&)> act;
        const char* chosen;
    } cases[] = {
        {"Enter twice on the list, then Enter in the empty name box",
         [](const t::Modal& m) {
             click_row(m, "DATA");
             EXPECT_EQ(name_text(m), "DATA");
             QTest::keyClick(file_list(m), Qt::Key_Return);
             EXPECT_EQ(shown(m), "C:\\V7\\DATA");
             EXPECT_EQ(name_text(m), "") << "nothing picked in the folder opened";
             click_row(m, "OLD");
             QTest::keyClick(file_list(m), Qt::Key_Return);
             EXPECT_EQ(shown(m), "C:\\V7\\DATA\\OLD");
             QTest::keyClick(file_list(m), Qt::Key_Backspace);
             EXPECT_EQ(shown(m), "C:\\V7\\DATA");
             EXPECT_EQ(file_list(m)->currentItem()->text(0).toStdString(), "OLD");
             EXPECT_EQ(name_text(m), "") << "the folder left is picked, not chosen";
             name_field(m)->setFocus();
             QTest::keyClick(name_field(m), Qt::Key_Return);
         },
         "C:\\V7\\DATA"},
        {"a folder picked, then the button",
         [](const t::Modal& m) {
             click_row(m, "DATA");
             click_button(m, "ok");
         },
         "C:\\V7\\DATA"},
        {"the button with nothing picked", [](const t::Modal& m) { click_button(m, "ok"); },
         "C:\\V7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t::Driver drv;
        drv.next([&](t::Modal& m) { c.act(m); });
        EXPECT_EQ(browse_folder(nullptr, "Choose a Folder", "C:\\V7"),
                  std::optional<std::string>(c.chosen));
    }
}

// The save dialog and the folder browser make a new folder by their button
// or Ctrl+Shift+N, in the folder shown, and name it in the list as it is
// typed there: Enter takes the name, Escape keeps "New Folder", a name no
// folder may have gets a box and leaves no folder behind. The open dialog
// makes none.
TEST_F(FileDialogTest, ANewFolderIsMadeAndNamedInTheList) {
    using M = FileDialog::Mode;
    const std::string bad_letter =
        "Łódź\nThe folder name is not valid.\nThe station's file names cannot hold the "
        "character \"Ł\".";
    const struct {
        M mode;
        bool by_keys;
        std::string typed;   // UTF-8; empty: Escape
        const char* folder;  // the folder made; empty: none
        std::string box;
    } cases[] = {
        {M::Save, false, "RESULTS", "RESULTS", ""},
        {M::Save, true, "", "New Folder", ""},
        {M::Folder, true, "Archive 2024", "Archive 2024", ""},
        {M::Folder, false, "A|B", "", "A|B\nThe folder name is not valid."},
        {M::Save, false, "Łódź", "", bad_letter},
        {M::Folder, true, "Łódź", "", bad_letter},
        {M::Save, true, "DATA", "",
         "C:\\V7\\DATA\nA file or folder of this name is there already."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + (c.by_keys ? " by keys" : " by the button"));
        sys::TempDir here;
        here.make_station();
        sys::make_dirs("C:\\V7\\DATA");
        FileDialog d(c.mode, "Pick", c.mode == M::Folder ? "C:\\V7" : "C:\\V7\\V7DAT.txt",
                     "All(*.*)|*.*||");
        std::vector<std::string> listed;
        std::string picked, named;
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            if (c.by_keys) {
                t::make_active(file_list(m));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_N,
                                Qt::ControlModifier | Qt::ShiftModifier);
            } else {
                t::make_active(m.widget());
                click_button(m, "new_folder");
            }
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(sys::dir_exists("C:\\V7\\New Folder")) << "made at once";
            ASSERT_TRUE(qobject_cast<QLineEdit*>(editor)) << "named in the list";
            if (c.typed.empty()) {
                QTest::keyClick(editor, Qt::Key_Escape);
            } else {
                qobject_cast<QLineEdit*>(editor)->selectAll();
                t::send_text(editor, QString::fromStdString(c.typed));
                QTest::keyClick(editor, Qt::Key_Return);
            }
            t::process_events();
            EXPECT_TRUE(m.is_open()) << "Enter and Escape are the name's";
            listed = rows(m);
            const QTreeWidgetItem* current = file_list(m)->currentItem();
            picked = current ? current->text(0).toStdString() : "";
            named = name_text(m);
            m.cancel();
        });
        if (!c.box.empty()) drv.answer(IDOK, "Pick", c.box);
        EXPECT_EQ(d.run_modal(), IDCANCEL);
        const std::string made = c.folder;
        Rows folders{"DATA"};
        if (!made.empty()) folders.push_back(made);
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(sys::list_dir("C:\\V7"), folders) << "on the disk";
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, folders) << "in the list";
        if (!made.empty()) {
            EXPECT_EQ(picked, made);
            if (c.mode == M::Folder) {
                EXPECT_EQ(named, made) << "the browser's choice is the new folder";
            }
        }
    }
    // A second one next to the first; none in an open dialog.
    dir.make_station();
    sys::make_dirs("C:\\V7\\New Folder");
    FileDialog save(M::Save, "Pick", "C:\\V7\\V7DAT.txt", "All(*.*)|*.*||");
    FileDialog open(M::Open, "Pick", "C:\\V7\\*.*", "All(*.*)|*.*||");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
           t::make_active(m.widget());
           click_button(m, "new_folder");
           QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
           t::process_events();
           EXPECT_EQ(file_list(m)->currentItem()->text(0).toStdString(), "New Folder (2)");
           m.cancel();
       })
        .next([&](t::Modal& m) {
            EXPECT_FALSE(m.widget()->findChild<QAbstractButton*>("new_folder")->isVisible());
            t::make_active(file_list(m));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_N,
                            Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_FALSE(sys::dir_exists("C:\\V7\\New Folder (3)"));
            m.cancel();
        });
    save.run_modal();
    EXPECT_TRUE(sys::dir_exists("C:\\V7\\New Folder (2)"));
    open.run_modal();
}

// What is typed in the name box is completed from the folder it names, as
// the names there begin, without regard to case: the folders (with their
// backslash, to go on typing) and the files the filter shows. A completion
// is taken by the keys or a click, and Enter then opens or chooses it; a
// name typed whole opens at the first Enter.
TEST_F(FileDialogTest, ATypedNameIsCompletedFromItsFolder) {
    sys::write_all("C:\\V7\\DATA\\BIG.TXT", "x");
    FileDialog d(FileDialog::Open, "Pick", "C:\\V7\\A.DAT", "Data(*.dat)|*.dat||");
    auto offered = [](const t::Modal& m) {
        QCompleter* c = name_field(m)->completer();
        Rows out;
        for (int i = 0; c && c->popup()->isVisible() && i < c->completionModel()->rowCount(); ++i)
            out.push_back(c->completionModel()->index(i, 0).data().toString().toStdString());
        return out;
    };
    auto type = [](const t::Modal& m, const char* text) {
        QLineEdit* e = name_field(m);
        t::make_active(e);
        e->setFocus();
        e->clear();
        t::send_text(e, text);
    };
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        type(m, "d");
        EXPECT_EQ(offered(m), Rows{"DATA\\"});
        QAbstractItemView* popup = name_field(m)->completer()->popup();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        EXPECT_EQ(name_text(m), "DATA\\");
        type(m, "DATA\\");
        EXPECT_EQ(offered(m), (Rows{"DATA\\B.DAT", "DATA\\v7m_stat.dat"})) << "not BIG.TXT";
        type(m, "data\\V");
        EXPECT_EQ(offered(m), Rows{"data\\v7m_stat.dat"});
        type(m, "..\\V7\\O");
        EXPECT_EQ(offered(m), Rows{}) << "OLD.TXT is no data file";
        type(m, "DA");
        popup = name_field(m)->completer()->popup();
        ASSERT_TRUE(popup->isVisible());
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(0, 0)).center());
        EXPECT_EQ(name_text(m), "DATA\\");
        QTest::keyClick(name_field(m), Qt::Key_Return);
        EXPECT_EQ(shown(m), "C:\\V7\\DATA");
        type(m, "b");
        EXPECT_EQ(offered(m), Rows{"B.DAT"});
        popup = name_field(m)->completer()->popup();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        QTest::keyClick(name_field(m), Qt::Key_Return);
    });
    ASSERT_EQ(d.run_modal(), IDOK);
    EXPECT_EQ(d.path(), "C:\\V7\\DATA\\B.DAT");

    // A whole name typed while its completion shows opens at the first
    // Enter, which the list of completions has the keys for.
    FileDialog whole(FileDialog::Open, "Pick", "C:\\V7\\A.DAT", "Data(*.dat)|*.dat||");
    drv.next([&](t::Modal& m) {
        type(m, "DATA\\B.DAT");
        EXPECT_EQ(offered(m), Rows{"DATA\\B.DAT"});
        QTest::keyClick(name_field(m)->completer()->popup(), Qt::Key_Return);
    });
    ASSERT_EQ(whole.run_modal(), IDOK);
    EXPECT_EQ(whole.path(), "C:\\V7\\DATA\\B.DAT");
}

// Centred on its owner at every showing, wherever it was moved to before,
// and with its frame on the screen when the owner is near its edge.
TEST_F(FileDialogTest, OpensCentredOnItsOwnerWithinTheScreen) {
    Frame owner;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    owner.widget()->setGeometry(150, 100, 400, 300);
    owner.show(kShowNormal);
    t::process_events();
    FileDialog d(FileDialog::Save, "Save", "C:\\V7\\OLD.TXT", "All(*.*)|*.*||", &owner);
    std::vector<QRect> seen;
    t::Driver drv;
    drv.next([&](t::Modal& m) {
           seen.push_back(m.widget()->geometry());
           m.widget()->move(m.widget()->pos() + QPoint(37, 21));
           enter(m, "OLD.TXT");
       })
        .answer(IDNO)
        .next([&](t::Modal& m) {
            seen.push_back(m.widget()->geometry());
            m.cancel();
        });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].center(), owner.widget()->geometry().center());
    EXPECT_EQ(seen[1], seen[0]);

    owner.widget()->setGeometry(screen.right() - 100, screen.bottom() - 80, 300, 200);
    t::process_events();
    drv.next([&](t::Modal& m) {
        const QRect frame = m.widget()->geometry().marginsAdded(detail::frame_margins(m.widget()));
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
        m.cancel();
    });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
}

// Size, type and date show whole beside a long name and a file of some
// gigabytes, at every font size, as the dialog opens and when the operator
// makes it as small as it goes; the dialog stays on the screen.
TEST_F(FileDialogTest, SizeTypeAndDateColumnsShowWholeAtEveryFontSize) {
    sys::make_dirs("C:\\V7\\DATA\\OLD");
    sys::write_all("C:\\V7\\DATA\\A_RATHER_LONG_NAME_OF_A_STATISTICS_FILE_OF_THE_LINE.DAT", "x");
    std::filesystem::resize_file(sys::to_native("C:\\V7\\DATA\\B.DAT"), 5'000'000'000ull);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        set_variant_source([v] { return v; });
        // A short filter and title leave the list to set how narrow it goes.
        FileDialog d(FileDialog::Open, "Open", "C:\\V7\\DATA\\v7m_stat.dat",
                     "Files(*.dat)|*.dat||");
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            auto columns_whole = [&](const char* when) {
                SCOPED_TRACE(when);
                t::process_events();
                QTreeWidget* list = file_list(m);
                ASSERT_EQ(list->topLevelItemCount(), 4);
                EXPECT_EQ(list->topLevelItem(2)->text(1).toStdString(), "4,882,813 KB");
                const QHeaderView* h = list->header();
                for (int c = 1; c < 4; ++c) {
                    EXPECT_GE(h->sectionSize(c),
                              static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c))
                        << c;
                    EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << c;
                    EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c),
                              list->viewport()->width())
                        << c;
                }
                EXPECT_LE(m.widget()->width(), screen.width());
                EXPECT_LE(m.widget()->height(), screen.height());
            };
            columns_whole("as it opens");
            m.widget()->resize(m.widget()->minimumSizeHint());
            columns_whole("at its smallest");
            m.cancel();
        });
        d.run_modal();
    }
}

}  // namespace

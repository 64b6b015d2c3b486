// The program's file dialogs: they show the drives and folders by the
// program's own paths, take what an operator types relative to the folder
// shown, refuse what cannot be a file there with a box that says why, and
// show every column of the list whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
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
#include "platform/ui/testing/driver.h"

namespace {

using namespace ui;
namespace t = ui::testing;

QLineEdit* name_field(const t::Modal& m) {
    return m.widget()->findChild<QLineEdit*>("file_name");
}
QTreeWidget* file_list(const t::Modal& m) {
    return m.widget()->findChild<QTreeWidget*>("files");
}

// Types into the name field and presses Enter, as an operator does.
void enter(const t::Modal& m, const std::string& typed) {
    QLineEdit* e = name_field(m);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromLatin1(typed.c_str()));
    QTest::keyClick(e, Qt::Key_Return);
}

std::vector<std::string> rows(const t::Modal& m) {
    std::vector<std::string> out;
    QTreeWidget* l = file_list(m);
    for (int i = 0; l && i < l->topLevelItemCount(); ++i)
        out.push_back(l->topLevelItem(i)->text(0).toStdString());
    return out;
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

TEST_F(FileDialogTest, ChoiceComesBackInWindowsForm) {
    FileDialog d(FileDialog::Open, "Open File to Import", "*.txt", "Files(*.txt)|*.txt||");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(m.kind(), ModalKind::FileDialog);
        EXPECT_EQ(m.caption(), "Open File to Import");
        m.choose((dir.path() / "drives/c/V7/OLD.TXT").string());
    });
    EXPECT_EQ(d.run_modal(), IDOK);
    EXPECT_EQ(d.path(), "C:\\V7\\OLD.TXT");
}

// The folder shown, the drives and the folders above it are program paths;
// nothing in the dialog names the host folder behind a drive. A default
// name in another letter case is offered as the folder spells it.
TEST_F(FileDialogTest, ShowsDrivesAndFoldersByTheProgramsPaths) {
    FileDialog d(FileDialog::Open, "Open Statistical Data File", "C:\\V7\\DATA\\V7M_STAT.DAT",
                 "Z380 Data Files(*.dat)|*.dat||");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(d.folder(), "C:\\V7\\DATA");
        auto* look_in = m.widget()->findChild<QComboBox*>("look_in");
        ASSERT_NE(look_in, nullptr);
        EXPECT_EQ(look_in->currentText().toStdString(), "C:\\V7\\DATA");
        std::vector<std::string> places;
        for (int i = 0; i < look_in->count(); ++i)
            places.push_back(look_in->itemText(i).toStdString());
        EXPECT_EQ(places, (std::vector<std::string>{"C:\\", "C:\\V7", "C:\\V7\\DATA", "D:\\"}));
        EXPECT_EQ(name_field(m)->text().toStdString(), "v7m_stat.dat");
        EXPECT_EQ(rows(m), (std::vector<std::string>{"B.DAT", "v7m_stat.dat"}));
        // One level up: the folder first, the filter leaves OLD.TXT out.
        enter(m, "..");
        EXPECT_EQ(look_in->currentText().toStdString(), "C:\\V7");
        EXPECT_EQ(rows(m), std::vector<std::string>{"DATA"});
        const std::string host = dir.path().string();
        for (const std::string& text : shown_texts(m.widget()))
            EXPECT_EQ(text.find(host), std::string::npos) << text;
        m.cancel();
    });
    EXPECT_EQ(d.run_modal(), IDCANCEL);
}

// Where a name without a folder starts: the current directory when it is on
// a drive; the program folder is on none, so then the root of drive C:. The
// current directory stays as it was.
TEST_F(FileDialogTest, ADefaultNameStartsInTheCurrentFolderOrAtTheRootOfC) {
    struct Case {
        const char* current;  // nullptr: the program folder
        const char* chosen;
    } cases[] = {{nullptr, "C:\\V7DAT.txt"}, {"C:\\V7\\DATA", "C:\\V7\\DATA\\V7DAT.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        dir.make_station();
        if (c.current) {
            ASSERT_TRUE(sys::set_current_dir(c.current));
        }
        const auto before = sys::current_dir();
        FileDialog d(FileDialog::Save, "Save Converted Data to File", "V7DAT.txt",
                     "Data Files(*.txt)|*.txt||");
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            EXPECT_EQ(name_field(m)->text().toStdString(), "V7DAT.txt");
            QTest::keyClick(name_field(m), Qt::Key_Return);
        });
        EXPECT_EQ(d.run_modal(), IDOK);
        EXPECT_EQ(d.path(), c.chosen);
        EXPECT_EQ(sys::current_dir(), before);
    }
}

// What an operator types is taken from the folder shown (C:\V7\DATA): a
// name, a path up or from the root, another drive; a host path is no way
// out of the drives. A folder opens, a pattern filters, and what cannot be
// chosen gets a box that names it and says why; the dialog stays open.
TEST_F(FileDialogTest, TypedNamesAreTakenFromTheFolderShown) {
    using M = FileDialog::Mode;
    const std::string host = (dir.path() / "drives/c/V7/OLD.TXT").string();
    std::string host_on_c = host;
    std::replace(host_on_c.begin(), host_on_c.end(), '/', '\\');
    struct Case {
        M mode;
        std::string typed;
        const char* chosen;  // nullptr: the dialog stays open
        const char* shown;   // the folder then shown
        std::string box;     // the box's text, when one comes
    } cases[] = {
        {M::Open, "B.DAT", "C:\\V7\\DATA\\B.DAT", nullptr, ""},
        {M::Open, "b.dat", "C:\\V7\\DATA\\B.DAT", nullptr, ""},
        {M::Open, "..\\OLD.TXT", "C:\\V7\\OLD.TXT", nullptr, ""},
        {M::Open, "\\V7\\OLD.TXT", "C:\\V7\\OLD.TXT", nullptr, ""},
        {M::Open, "..\\..\\..\\..\\V7\\OLD.TXT", "C:\\V7\\OLD.TXT", nullptr, ""},
        {M::Open, "d:\\sets\\S.DBS", "D:\\SETS\\S.DBS", nullptr, ""},
        {M::Open, "..", nullptr, "C:\\V7", ""},
        {M::Open, "D:", nullptr, "D:\\", ""},
        {M::Open, "..\\*.TXT", nullptr, "C:\\V7", ""},
        {M::Open, "MISSING.DAT", nullptr, "C:\\V7\\DATA",
         "C:\\V7\\DATA\\MISSING.DAT\nFile not found.\nCheck the file name and try again."},
        {M::Open, host, nullptr, "C:\\V7\\DATA",
         "C:" + host_on_c + "\nPath does not exist.\nCheck the path and try again."},
        {M::Open, "A|B.DAT", nullptr, "C:\\V7\\DATA", "A|B.DAT\nThe file name is not valid."},
        {M::Open, "Q:\\X.DAT", nullptr, "C:\\V7\\DATA",
         "Q:\\X.DAT\nThe drive Q: does not exist.\nCheck the path and try again."},
        {M::Save, "NEW.TXT", "C:\\V7\\DATA\\NEW.TXT", nullptr, ""},
        {M::Save, "NOWHERE\\NEW.TXT", nullptr, "C:\\V7\\DATA",
         "C:\\V7\\DATA\\NOWHERE\\NEW.TXT\nPath does not exist.\nCheck the path and try again."},
        {M::Folder, "", "C:\\V7\\DATA", nullptr, ""},
        {M::Folder, "..", "C:\\V7", nullptr, ""},
        {M::Folder, "C:\\", "C:\\", nullptr, ""},
        {M::Folder, "NOWHERE", nullptr, "C:\\V7\\DATA",
         "C:\\V7\\DATA\\NOWHERE\nPath does not exist.\nCheck the path and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.typed + "\" in mode " + std::to_string(c.mode));
        FileDialog d(c.mode, "Pick", c.mode == M::Folder ? "C:\\V7\\DATA\\" : "C:\\V7\\DATA\\*.*",
                     "All(*.*)|*.*||");
        std::string shown;
        std::vector<std::string> listed;
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            enter(m, c.typed);
            if (c.chosen) return;
            shown = d.folder();
            listed = rows(m);
            m.cancel();
        });
        if (!c.box.empty()) drv.answer(IDOK, "Pick", c.box);
        const int r = d.run_modal();
        if (c.chosen) {
            EXPECT_EQ(r, IDOK);
            EXPECT_EQ(d.path(), c.chosen);
        } else {
            EXPECT_EQ(r, IDCANCEL);
            EXPECT_EQ(shown, c.shown);
        }
        if (c.typed == "..\\*.TXT") {
            EXPECT_EQ(listed, (std::vector<std::string>{"DATA", "OLD.TXT"}));
        }
    }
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

/*
 * Checks how a type's help file name becomes a path and how the page at that path is shown in a
 * modal window over the caller's frame. The fixture makes C:\V7 the current folder and puts names
 * into the global type setup, from which show_type_help_file takes them by slot number. That call
 * returns when the window is closed, so a test that expects a window first queues a callback on
 * the driver, which inspects the window and closes it from inside. The state left behind is
 * checked after the call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QTextBrowser>
#include <QUrl>

#include "app/app_state.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "run/gui/information_view.h"
#include "run/help_view_path.h"
#include "run/run_state.h"
#include "typedb/typedb_state.h"

namespace {

namespace t = ui::testing;

TEST(HelpFilePath, FormsThePathFromTheProgramFolder) {
    struct Case {
        const char* help_file;
        const char* current_dir;
        const char* path;
    };
    for (const Case& c : {
             // A name with a drive is taken as it is, any other is joined to the program folder.
             // An empty result means no path: the folder is unknown, or the name climbs with "..",
             // even when it begins with the program folder itself.
             Case{"C:\\HELP\\TYPE A.HTM", "C:\\V7", "C:\\HELP\\TYPE A.HTM"},
             Case{"HelpFile.htm", "C:\\V7", "C:\\V7\\HelpFile.htm"},
             Case{"DOC\\A.TXT", "D:\\PROG", "D:\\PROG\\DOC\\A.TXT"},
             // A network path has no drive: it is looked up below the program folder.
             Case{"\\\\server\\share\\A.HTM", "C:\\V7", "C:\\V7\\\\\\server\\share\\A.HTM"},
             Case{"HelpFile.htm", "", ""},
             Case{"..\\..\\etc\\passwd", "C:\\V7", ""},
             Case{"C:\\V7\\..\\..\\x.htm", "C:\\V7", ""},
         }) {
        SCOPED_TRACE(c.help_file);
        EXPECT_EQ(help_file_path(c.help_file, c.current_dir), c.path);
    }
}

class InformationViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        sys::make_dirs("C:\\V7");
        sys::make_dirs("C:\\HELP");
        ASSERT_TRUE(sys::set_current_dir(sys::to_native("C:\\V7").string()));
        caller.set_text("Main");
        ui::Placement p = caller.placement();
        // The help frame has to open at this same rectangle, which the drive path test compares.
        p.normal_position = {40, 50, 640, 450};
        caller.set_placement(p);
        caller.show();
        t::process_events();
    }
    void TearDown() override {
        // The setup and run_state are globals that outlive the fixture, so names and the path are
        // emptied for the next test.
        for (auto& h : g_typedb.loaded.setup.HELP_FILE) h[0] = '\0';
        run_state.help_view_path.clear();
        g_app.main_placement = {};
    }
    void set_help(int s, const char* name) {
        // strncpy fills the rest of the field with zeros, so a short name set after a longer one
        // leaves no tail of it.
        std::strncpy(g_typedb.loaded.setup.HELP_FILE[s], name, PATH_SIZE - 1);
    }

    sys::TempDir dir;
    ui::Frame caller;
};

QTextBrowser* browser_of(t::Modal& m) {
    return m.widget()->findChild<QTextBrowser*>();
}

TEST_F(InformationViewTest, ShowsAnHtmlPageOfTheProgramFolderAndExitsByKey) {
    sys::write_all(
        "C:\\V7\\HelpFile.htm",
        "<html><body><h1>Mount the woofer</h1><script>document.write('SCRIPTED')</script>"
        "<img src=\"http://example.invalid/x.png\"></body></html>");
    set_help(1, "HelpFile.htm");
    t::Driver drv;
    // The callback runs while show_type_help_file is waiting below. The pending count of 0
    // afterwards proves that it ran; without it a window that failed to open would skip these
    // checks unseen.
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(m.kind(), ui::ModalKind::ModeWindow);
        EXPECT_EQ(m.caption(), "Information View");
        EXPECT_FALSE(caller.is_visible());
        EXPECT_FALSE(caller.is_enabled());
        QTextBrowser* b = browser_of(m);
        ASSERT_NE(b, nullptr);
        QString shown = b->toPlainText();
        EXPECT_TRUE(shown.contains("Mount the woofer"));
        EXPECT_FALSE(shown.contains("SCRIPTED"));
        t::key(*m.frame(), 'E');
    });
    show_type_help_file(caller, 1);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(run_state.help_view_path, "C:\\V7\\HelpFile.htm");
    EXPECT_TRUE(caller.is_visible());
    EXPECT_TRUE(caller.is_enabled());
}

TEST_F(InformationViewTest, ShowsTextByDrivePathAndTheCallerReturnsWhereItWas) {
    sys::write_all("C:\\HELP\\TYPE A.TXT", "Polarity: red lead <b>plus</b>\n");
    set_help(0, "C:\\HELP\\TYPE A.TXT");
    ui::Rect moved;
    const ui::Rect before = caller.placement().normal_position;
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        // The tags must come out as characters: a .TXT file is shown as plain text, not read as
        // HTML.
        EXPECT_EQ(browser_of(m)->toPlainText().toStdString(), "Polarity: red lead <b>plus</b>\n");
        EXPECT_EQ(m.frame()->placement().normal_position, (ui::Rect{40, 50, 640, 450}));
        // The operator drags the window a few times; the frame keeps its own
        // placement, the caller's stays.
        for (int w : {500, 550, 600}) {
            m.frame()->widget()->setGeometry(100, 120, w, 440);
            t::process_events();
        }
        moved = m.frame()->placement().normal_position;
        m.frame()->command(ID_INFORMATION_EXIT);
    });
    show_type_help_file(caller, 0);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(moved.left, 100);
    EXPECT_EQ(caller.placement().normal_position, before);
}

TEST_F(InformationViewTest, MissingOrUnsafeFilesShowNothing) {
    // This file exists, so the name that climbs to it through ".." is refused for its form and not
    // because nothing is there.
    sys::write_all("C:\\HELP\\OUT.HTM", "x");
    for (const char* name :
         {"NoSuch.htm", "\\\\server\\share\\HelpFile.htm", "..\\HELP\\OUT.HTM", "C:\\HELP"}) {
        SCOPED_TRACE(name);
        set_help(2, name);
        show_type_help_file(caller, 2);  // the strict hook fails the test if a window opens
        EXPECT_TRUE(caller.is_visible());
        EXPECT_TRUE(run_state.help_view_path.empty());
    }
}

TEST_F(InformationViewTest, LinksAndResourcesStayLocal) {
    sys::write_all("C:\\V7\\A.HTM", "<p>first</p>");
    sys::write_all("C:\\V7\\B.HTM", "<p>second</p>");
    set_help(0, "A.HTM");
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        QTextBrowser* b = browser_of(m);
        EXPECT_FALSE(
            b->loadResource(QTextDocument::ImageResource, QUrl("http://example.invalid/a.png"))
                .isValid());
        // A remote address must leave the first page in place, while the plain name B.HTM below
        // still opens the file beside it.
        b->setSource(QUrl("https://example.invalid/"));
        EXPECT_TRUE(b->toPlainText().contains("first"));
        b->setSource(QUrl("B.HTM"));
        EXPECT_TRUE(b->toPlainText().contains("second"));
        m.close();
    });
    show_type_help_file(caller, 0);
}

}  // namespace

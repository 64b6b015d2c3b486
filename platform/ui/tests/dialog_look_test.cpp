/*
 * Checks the geometry, text fitting, icons and fonts of dialogs against templates that are
 * registered once as resource text. Most tests build a Dialog from a template id, change it
 * through calls such as set_item_text and fit_text, and compare the resulting widgets with an
 * untouched Dialog or with a fresh measurement. The three consecutive ids of a template are its
 * size variants, which is why loops run over id, id + 1 and id + 2. Boxes that have no template
 * take their variant from a process-wide source, which the fixture clears after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include "platform/sys/temp_dir.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_look.h"
#include "platform/ui/fonts.h"
#include "platform/ui/frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/driver.h"

namespace {

using namespace ui;
namespace t = ui::testing;

constexpr int kBox = 9031;      // a box with a two-line text area
constexpr int kGroup = 9041;    // a group box
constexpr int kOwnIcon = 9051;  // a template that names its icon
constexpr int kProgramIcon = 9100;
constexpr int kOtherIcon = 9101;

// Builds a 4 by 4 XPM with one colour and one character per pixel, so '.' stands for the given
// colour everywhere. Two such icons differ exactly when their colours do.
std::string xpm(const char* colour) {
    return std::string("/* XPM */\nstatic const char* i[] = {\"4 4 1 1\", \". c ") + colour +
           "\", \"....\", \"....\", \"....\", \"....\"};\n";
}

// Registers the templates and icons once per process, however many tests call it. The TempDir is
// static so that the icon files outlive this call: later tests load them again by path.
void add_look_resources() {
    static std::once_flag once;
    static sys::TempDir icons;
    std::call_once(once, [] {
        // Each ofstream is a temporary, so the file is flushed and closed at the end of its
        // statement, before the resource text below names it.
        std::ofstream(icons / "program.xpm") << xpm("#FF0000");
        std::ofstream(icons / "other.xpm") << xpm("#0000FF");
        // The template numbers matter to the checks. In box 9031 the text spans 7 to 179 and the
        // button 68 to 118, so both are centred on 93, which the centring check relies on.
        std::string text = R"(
DIALOG 9031 9032 9033 186 58 "Error"
  DEFPUSHBUTTON 919 "OK" 68 38 50 14
  CTEXT 1001 "" 7 8 172 18
END
DIALOG 9041 9042 9043 120 60 "Group"
  GROUPBOX -1 "&Title" 7 6 106 46
  CHECKBOX 20 "Check" 15 18 60 10
END
DIALOG 9051 9052 9053 60 30 "Own icon" ICON 9101
END
)";
        // The icon lines are appended at run time because the temporary directory's path isn't
        // known earlier. PROGRAM marks the icon that windows take when their template names none.
        text += "ICON 9100 \"" + (icons / "program.xpm").string() + "\" PROGRAM\n";
        text += "ICON 9101 \"" + (icons / "other.xpm").string() + "\"\n";
        resources().add_text(text, "dialog_look_test");
        ASSERT_TRUE(resources().errors().empty()) << resources().errors().front();
    });
}

class DialogLook : public ::testing::Test {
  protected:
    void SetUp() override { add_look_resources(); }
    // A variant source installed by a test would otherwise stay in force for the tests that run
    // after it in the same process.
    void TearDown() override { set_variant_source(nullptr); }
};

// Images are compared because QIcon has no equality operator. Converting both sides to one pixel
// format keeps a difference in format from counting as a difference in picture.
QImage icon_image(const QIcon& i) {
    return i.pixmap(4, 4).toImage().convertToFormat(QImage::Format_ARGB32);
}
QImage icon_image(int id) {
    return icon_image(QIcon(QString::fromStdString(resources().icon_path(id))));
}

TEST_F(DialogLook, EveryVariantKeepsTheProportionsTheTemplatesWereDrawnFor) {
    EXPECT_EQ(dialog_units("MS Sans Serif", 8).base_x, 6);
    EXPECT_EQ(dialog_units("MS Sans Serif", 8).base_y, 13);
    for (int points : {8, 10, 12}) {
        SCOPED_TRACE(points);
        DialogUnits u = dialog_units("MS Sans Serif", points);
        QFontMetricsF fm(font_by_points("MS Sans Serif", points));
        double average =
            fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
        // The base width is a whole number of pixels, so it may lie up to half a pixel from the
        // average over the 52 letters. The 1e-9 only absorbs floating-point noise.
        EXPECT_NEAR(u.base_x, average, 0.5 + 1e-9);
        // 13:6 to the nearest pixel, and a one-line text (8 units) holds a line.
        EXPECT_NEAR(u.base_y, u.base_x * 13.0 / 6.0, 0.5 + 1e-9);
        EXPECT_GE(u.y(8), QFontMetrics(font_by_points("MS Sans Serif", points)).height());
    }
}

TEST_F(DialogLook, LongTextGrowsTheBoxWithinTheScreenAndAShortOneKeepsItsSize) {
    const std::string upgrade =
        "The layout upgrade of C:\\V7\\REF\\V7SETUP.DBF did not complete.\nThe table is left as it "
        "was.";
    // 85 characters without a blank (3 + 70 + 12), so there is no place to wrap and the text has
    // to be widened for or cut.
    const std::string long_word = "C:\\" + std::string(70, 'W') + "\\V7SETUP.DBF";
    std::string tall;
    for (int i = 0; i < 80; ++i) tall += "line\n";
    struct Case {
        const char* name;
        std::string text;
        bool grows;
    };
    const Case cases[] = {
        {"fits", "-run 1, ERROR", false},
        {"two sentences", upgrade, true},
        {"a word longer than the line", long_word, true},
        {"taller than the screen", tall, true},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (int id : {kBox, kBox + 1, kBox + 2}) {
        // Never given a text, this box supplies the template's own size and control positions for
        // the comparisons below.
        Dialog plain(id);
        const QSize home = plain.widget()->size();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(id));
            Dialog d(id);
            d.set_item_text(1001, c.text);
            d.fit_text(1001);
            QWidget* label = d.control(1001);
            QWidget* ok = d.control(919);
            // A text taller than the screen scrolls in a pane in the text's place.
            QWidget* placed =
                label->parentWidget() == d.widget()
                    ? label
                    : qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget());
            // A QScrollArea puts its content under a viewport, so the pane is two parents above
            // the label. The cast gives null if the label was moved anywhere else, and the test
            // stops here instead of dereferencing it.
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(placed != label, c.text == tall);
            EXPECT_EQ(d.widget()->size() != home, c.grows);
            EXPECT_LE(d.widget()->width(), screen.width());
            EXPECT_LE(d.widget()->height(), screen.height());
            EXPECT_TRUE(d.widget()->rect().contains(placed->geometry()));
            EXPECT_TRUE(d.widget()->rect().contains(ok->geometry()));
            EXPECT_FALSE(placed->geometry().intersects(ok->geometry()));
            // The button stays centred under the text.
            EXPECT_NEAR(ok->geometry().center().x(), placed->geometry().center().x(), 1);
            // Measuring the text again at the label's final width shows whether it is cut off: the
            // size it needs must not exceed the label in either direction.
            QSize need = static_text_size(label->font(), static_cast<QLabel*>(label)->text(),
                                          label->width(), Qt::AlignHCenter);
            EXPECT_LE(need.width(), label->width());
            EXPECT_LE(need.height(), label->height());
            // A short text afterwards brings back the template's size.
            d.set_item_text(1001, "ok");
            // The same dialog is fitted again, so this also covers undoing the growth and, after
            // the tall text, taking the label back out of the scroll pane.
            d.fit_text(1001);
            EXPECT_EQ(d.widget()->size(), home);
            EXPECT_EQ(ok->geometry(), plain.control(919)->geometry());
            EXPECT_EQ(label->parentWidget(), d.widget());
            EXPECT_EQ(label->geometry(), plain.control(1001)->geometry());
        }
    }
}

// A static text breaks at blanks: a path keeps its ':' and backslashes on
// one line where it fits, and only a word longer than the line is cut.
TEST_F(DialogLook, StaticTextBreaksAtBlanksAndKeepsAPathWhole) {
    const QFont font = font_by_points("MS Sans Serif", 8);
    const QFontMetrics fm(font);
    const QString lead = "could not be written to";
    const QString path = "C:\\V7\\DATA\\V7STAT.DBF";
    // Room for the words and "C:", or the path, not for both.
    const int width = std::max(fm.horizontalAdvance(lead + " C:"), fm.horizontalAdvance(path)) + 1;
    // A precondition of the cases below: if the words and the path fitted on one line together, no
    // break would be needed and the first case would prove nothing.
    ASSERT_GT(fm.horizontalAdvance(lead + " " + path), width);
    const QString long_word(60, 'W');
    struct Case {
        const char* name;
        QString text;
        QStringList lines;  // empty: checked below
    } cases[] = {
        {"path after words", lead + " " + path, {lead, path}},
        {"blanks at a break dropped, leading ones kept",
         "  " + lead + "   " + path + "  ",
         {"  " + lead, path}},
        {"paragraphs and an empty one", "one\n\ntwo", {"one", "", "two"}},
        {"a word longer than the line", long_word, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = static_text_lines(font, c.text, width);
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(lines, c.lines);
            continue;
        }
        // Where a long word is cut depends on the font, so no fixed lines are expected. The pieces
        // must instead join up to the original text, and each must fit the width.
        ASSERT_GT(lines.size(), 1);
        EXPECT_EQ(lines.join(""), c.text);
        for (const QString& l : lines) EXPECT_LE(fm.horizontalAdvance(l), width) << l.toStdString();
    }
    EXPECT_EQ(
        static_text_size(font, lead + " " + path, width),
        QSize(std::max(fm.horizontalAdvance(lead), fm.horizontalAdvance(path)), 2 * fm.height()));
}

// A box grows wider for a path longer than its line, so that the path shows
// on one line; with `shrink` a short text takes one line and the button
// moves up under it.
TEST_F(DialogLook, APathWidensTheBoxAndAShortTextCanShrinkIt) {
    for (int id : {kBox, kBox + 1, kBox + 2}) {
        SCOPED_TRACE(id);
        const Dialog plain(id);
        const QSize home = plain.widget()->size();
        const QRect ok_home = plain.control(919)->geometry();
        const QRect text_home = plain.control(1001)->geometry();

        Dialog d(id);
        auto* label = static_cast<QLabel*>(d.control(1001));
        const std::string path = "C:\\V7\\DATA\\" + std::string(40, 'D') + "\\V7M_STAT.DAT";
        d.set_item_text(1001, "Cannot write " + path);
        d.fit_text(1001);
        EXPECT_GT(d.widget()->width(), home.width());
        // Widened first, wrapped where the screen ends it: the path stays whole.
        const QStringList lines = static_text_lines(label->font(), label->text(), label->width());
        // filter() keeps the lines that contain the whole path. A path split over two lines would
        // match neither, giving 0 instead of 1.
        EXPECT_EQ(lines.filter(QString::fromStdString(path)).size(), 1)
            << lines.join('|').toStdString();

        d.set_item_text(1001, "Sure?");
        d.fit_text(1001, true);
        const int line = QFontMetrics(label->font()).height();
        EXPECT_EQ(label->height(), line);
        // The box loses exactly the height the text gave up: if the text stood 29 pixels high and
        // a line takes 13, the box gets 16 lower.
        EXPECT_EQ(d.widget()->height(), home.height() - (text_home.height() - line));
        // The gap between text and button must be the template's. QRect::bottom() is one less than
        // top plus height, but that offset is on both sides and cancels out.
        EXPECT_EQ(d.control(919)->y() - label->geometry().bottom(),
                  ok_home.y() - text_home.bottom());
        d.fit_text(1001);
        EXPECT_EQ(d.widget()->size(), home) << "without shrink the template's size";
    }
}

TEST_F(DialogLook, GroupBoxTitleSitsOnTheFrameLineAndContentClearsBoth) {
    for (int id : {kGroup, kGroup + 1, kGroup + 2}) {
        SCOPED_TRACE(id);
        Dialog d(id);
        // Found by type, because the template gives the group box the id -1, which can't single
        // out a control.
        auto* g = d.widget()->findChild<QGroupBox*>();
        ASSERT_NE(g, nullptr);
        GroupBoxLook look = group_box_look(g->font(), g->title(), g->size());
        EXPECT_NEAR(look.frame.top(), look.title.center().y(), 1);
        // The look is computed in the group box's own coordinates. Adding its position makes it
        // comparable with the check box's geometry in the dialog.
        QRect inside = group_box_inside(look).translated(g->pos());
        EXPECT_TRUE(inside.contains(d.control(20)->geometry()));

        // Drawn where the look says: the line left and right of the title, not under it.
        QImage img = g->grab().toImage();
        // Samples one pixel on the frame line, 4 to the right of the title, and one 4 rows lower
        // inside the frame. They must differ, or the later comparisons with the line's colour
        // would mean nothing.
        QRgb line = img.pixel(look.title.right() + 4, look.frame.top());
        QRgb clear = img.pixel(look.title.right() + 4, look.frame.top() + 4);
        EXPECT_NE(line, clear);
        EXPECT_EQ(img.pixel(look.title.left() + 1, look.frame.top()),
                  img.pixel(look.title.left() + 1, 0));
        EXPECT_EQ(img.pixel(0, look.frame.top() + 10), line);
    }
}

TEST_F(DialogLook, WindowsCarryTheProgramIconUnlessTheirTemplateNamesAnother) {
    Dialog plain(kGroup), own(kOwnIcon);
    Frame frame;
    EXPECT_EQ(icon_image(frame.widget()->windowIcon()), icon_image(kProgramIcon));
    EXPECT_EQ(icon_image(plain.widget()->windowIcon()), icon_image(kProgramIcon));
    EXPECT_EQ(icon_image(own.widget()->windowIcon()), icon_image(kOtherIcon));
}

TEST_F(DialogLook, BoxesWithoutATemplateTakeTheProgramsVariantAndIcon) {
    for (int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        // The variant is captured by value, so the source doesn't depend on the loop variable
        // still being alive when it is called.
        set_variant_source([variant] { return variant; });
        t::Driver drv;
        // The step has to be queued before message_box is called, since that call doesn't return
        // until the box is answered.
        drv.next([&](t::Modal& m) {
            // QFontInfo reports the font really in use, not the one asked for. Variants 0, 1 and 2
            // give 8, 10 and 12 points.
            EXPECT_EQ(QFontInfo(m.widget()->font()).pointSize(), 8 + 2 * variant);
            EXPECT_EQ(QFontInfo(m.widget()->font()).family().toStdString(), "Liberation Sans");
            EXPECT_EQ(icon_image(m.widget()->windowIcon()), icon_image(kProgramIcon));
            m.click(IDOK);
        });
        message_box(nullptr, "Note", "Restart Program");
    }
}

}  // namespace

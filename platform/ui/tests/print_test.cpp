/*
 * Drives the print loop with a recording view and checks what it asked for, in which order, and
 * how many pages the resulting PDF holds. The view appends a line to one call log from its
 * callbacks, so comparing that log with an expected list checks both order and completeness. One
 * test writes straight to a PDF path; the others go through print_view, where a replaceable dialog
 * hook stands in for the operator. That hook outlives a test unless the previous one is put back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <vector>

#include "platform/sys/temp_dir.h"
#include "platform/ui/print.h"

namespace {

// Records what the loop asks of a view; draws one line per page.
class PageRecorder : public ui::Printable {
  public:
    int pages = 1;
    bool twips = false;
    bool cancel = false;
    std::vector<std::string> calls;
    std::vector<ui::Rect> draw_rects;
    std::vector<ui::MapMode> modes_on_entry;

    bool on_prepare_printing(ui::PrintInfo& info) override {
        info.max_page = pages;
        calls.push_back("prepare");
        return !cancel;
    }
    void on_begin_printing(ui::DrawContext& dc, ui::PrintInfo&) override {
        calls.push_back(dc.is_printing() ? "begin printing" : "begin");
    }
    void on_prepare_dc(ui::DrawContext& dc, ui::PrintInfo* info) override {
        // Read before the switch to twips below, so a mode left over from the previous page would
        // show up here.
        modes_on_entry.push_back(dc.map_mode());
        if (twips) dc.set_map_mode(ui::MapMode::Twips);
        calls.push_back("dc " + std::to_string(info->current_page));
    }
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override {
        draw_rects.push_back(info.draw_rect);
        dc.select_pen({ui::PenStyle::Solid, 0, ui::rgb(0, 0, 0)});
        dc.move_to({0, 0});
        dc.line_to({info.draw_rect.right, info.draw_rect.bottom});
        calls.push_back("print " + std::to_string(info.current_page));
    }
    void on_end_printing(ui::DrawContext&, ui::PrintInfo&) override { calls.push_back("end"); }
};

// Counts page objects in the raw bytes, or gives -1 if the file can't be opened. The character
// required after "/Page" keeps the "/Type /Pages" tree node out of the count.
int pdf_pages(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    QByteArray all = f.readAll();
    return static_cast<int>(all.count("/Type /Page\n") + all.count("/Type /Page\r") +
                            all.count("/Type /Page/") + all.count("/Type /Page "));
}

TEST(PrintLoop, RunsEveryPageOnAFreshStateIntoAPdf) {
    sys::TempDir dir;
    std::string path = (dir / "out.pdf").string();
    PageRecorder view;
    view.pages = 3;
    view.twips = true;
    ASSERT_TRUE(ui::print_view_to_pdf(view, path, 600));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"prepare", "begin printing", "dc 1", "print 1",
                                                    "dc 2", "print 2", "dc 3", "print 3", "end"}));
    // Each page starts in device pixels again.
    EXPECT_EQ(view.modes_on_entry, (std::vector<ui::MapMode>(3, ui::MapMode::Text)));
    // The drawable area in twips, y up: an A4 or Letter page less margins.
    ASSERT_EQ(view.draw_rects.size(), 3u);
    const ui::Rect& r = view.draw_rects[0];
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // A twip is 1/1440 inch, so the width must exceed 10080. With y pointing up, the bottom is
    // negative: below -12960, or more than nine inches down.
    EXPECT_GT(r.right, 7 * 1440);
    EXPECT_LT(r.bottom, -9 * 1440);
    EXPECT_EQ(pdf_pages(path), 3);
}

TEST(PrintLoop, CancelledPreparationOrDialogPrintsNothing) {
    PageRecorder view;
    view.cancel = true;
    EXPECT_FALSE(ui::print_view(view));
    // A refused preparation ends the run at once: not even "end" is logged.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"prepare"}));

    PageRecorder asked;
    int dialogs = 0;
    ui::PrintDialogHook old = ui::set_print_dialog_hook([&](QPrinter&, ui::PrintInfo& info) {
        ++dialogs;
        // The hook runs after preparation, so it already sees the view's page count.
        EXPECT_EQ(info.max_page, 1);
        return false;
    });
    EXPECT_FALSE(ui::print_view(asked));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(asked.calls, (std::vector<std::string>{"prepare"}));
    ui::set_print_dialog_hook(old);
}

TEST(PrintLoop, ThePrinterPrintsAfterTheDialog) {
    sys::TempDir dir;
    std::string path = (dir / "printer.pdf").string();
    ui::PrintDialogHook old =
        ui::set_print_dialog_hook([&](QPrinter& printer, ui::PrintInfo& info) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(path));
            // Lowers the 5 set during preparation, so only two pages are drawn.
            info.max_page = 2;  // the operator's page range
            return true;
        });
    PageRecorder view;
    view.pages = 5;
    EXPECT_TRUE(ui::print_view(view));
    // The lambda refers to this test's locals, so it must not stay installed after they are gone.
    ui::set_print_dialog_hook(old);
    EXPECT_EQ(view.draw_rects.size(), 2u);
    EXPECT_EQ(pdf_pages(path), 2);
}

}  // namespace

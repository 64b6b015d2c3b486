#pragma once
// The print loop: a view that can print is a Printable; the loop runs its
// pages onto the program's printer (after the print dialog) or into a PDF
// file, each page on a fresh drawing context state.

#include <functional>
#include <string>

#include "platform/ui/draw.h"

class QPrinter;
class QPagedPaintDevice;

namespace ui {

struct PrintInfo {
    int min_page = 1;
    int max_page = 1;
    int current_page = 1;
    bool continue_printing = true;
    // The page's drawable area: device pixels, in logical units of the
    // page's mapping once the view has prepared the context.
    Rect draw_rect;
};

class Printable {
  public:
    virtual ~Printable() = default;
    // Sets the page range before the print dialog; false cancels the job.
    virtual bool on_prepare_printing(PrintInfo& info) { return true; }
    virtual void on_begin_printing(DrawContext& dc, PrintInfo& info) {}
    // Prepares the context of a page (or of the screen, info null).
    virtual void on_prepare_dc(DrawContext& dc, PrintInfo* info) {}
    virtual void on_print(DrawContext& dc, PrintInfo& info) = 0;
    virtual void on_end_printing(DrawContext& dc, PrintInfo& info) {}
};

// The printer the program prints to; the print dialog and Print Setup
// change it for the rest of the session.
QPrinter& shared_printer();

// Shows the print dialog (page range in `info`); false when cancelled.
// Tests replace it; the previous hook is returned (empty: the real dialog).
using PrintDialogHook = std::function<bool(QPrinter& printer, PrintInfo& info)>;
PrintDialogHook set_print_dialog_hook(PrintDialogHook hook);
// The same for the Print Setup dialog.
using PrintSetupHook = std::function<bool(QPrinter& printer)>;
PrintSetupHook set_print_setup_hook(PrintSetupHook hook);

// Print Setup: the printer and page settings of the shared printer.
bool print_setup();
// Prints the view on the shared printer after the print dialog; false when
// cancelled or the printer cannot be opened.
bool print_view(Printable& view);
// Prints the view into a PDF file (a native path) at `dpi`, without dialog.
bool print_view_to_pdf(Printable& view, const std::string& native_path, int dpi = 600);
// The loop itself on an open paged device.
bool run_print_loop(Printable& view, QPagedPaintDevice& device, PrintInfo& info);

}  // namespace ui

/*
 * Drives a Printable page by page onto a paged paint device. Both entry points ask the view for
 * its page range first, then choose the device: the shared printer after its dialog, or a PDF
 * writer. One PrintInfo goes through the whole job, carrying the range, the current page and the
 * view's request to stop.
 */
#include "platform/ui/print.h"

#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <utility>

namespace ui {

namespace {

PrintDialogHook& dialog_hook() {
    static PrintDialogHook hook;
    return hook;
}

PrintSetupHook& setup_hook() {
    static PrintSetupHook hook;
    return hook;
}

bool show_print_dialog(QPrinter& printer, PrintInfo& info) {
    if (dialog_hook()) return dialog_hook()(printer, info);
    QPrintDialog dialog(&printer);
    dialog.setMinMax(info.min_page, info.max_page);
    dialog.setFromTo(info.min_page, info.max_page);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.printRange() == QPrinter::PageRange) {
        // The chosen range is clipped to the view's: with 1 to 5 offered, 3 to 9 becomes 3 to 5.
        info.min_page = std::max(info.min_page, printer.fromPage());
        info.max_page = std::min(info.max_page, printer.toPage());
    }
    return true;
}

}  // namespace

QPrinter& shared_printer() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

PrintDialogHook set_print_dialog_hook(PrintDialogHook hook) {
    return std::exchange(dialog_hook(), std::move(hook));
}
PrintSetupHook set_print_setup_hook(PrintSetupHook hook) {
    return std::exchange(setup_hook(), std::move(hook));
}

bool print_setup() {
    if (setup_hook()) return setup_hook()(shared_printer());
    QPageSetupDialog dialog(&shared_printer());
    return dialog.exec() == QDialog::Accepted;
}

bool run_print_loop(Printable& view, QPagedPaintDevice& device, PrintInfo& info) {
    DrawContext dc(&device, true);
    if (!dc.active()) return false;
    view.on_begin_printing(dc, info);
    for (int page = info.min_page; page <= info.max_page && info.continue_printing; ++page) {
        // The device starts on its first page, so a new one is asked for only from the second on;
        // a failure ends the loop, yet on_end_printing still runs.
        if (page != info.min_page && !device.newPage()) break;
        info.current_page = page;
        // Saved per page so that the mapping one page sets does not carry into the next.
        int level = dc.save_dc();
        view.on_prepare_dc(dc, &info);
        if (!info.continue_printing) {
            dc.restore_dc(level);
            break;
        }
        DeviceCaps caps = dc.device_caps();
        // Converted after on_prepare_dc, whose mapping decides the logical units.
        info.draw_rect = dc.dp_to_lp(Rect{0, 0, caps.horz_res, caps.vert_res});
        view.on_print(dc, info);
        dc.restore_dc(level);
    }
    view.on_end_printing(dc, info);
    return true;
}

bool print_view(Printable& view) {
    PrintInfo info;
    if (!view.on_prepare_printing(info)) return false;
    QPrinter& printer = shared_printer();
    if (!show_print_dialog(printer, info)) return false;
    return run_print_loop(view, printer, info);
}

bool print_view_to_pdf(Printable& view, const std::string& native_path, int dpi) {
    PrintInfo info;
    if (!view.on_prepare_printing(info)) return false;
    QPdfWriter pdf(QString::fromStdString(native_path));
    pdf.setResolution(dpi);
    return run_print_loop(view, pdf, info);
}

}  // namespace ui

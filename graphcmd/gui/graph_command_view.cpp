/*
 * Turns keys, mouse buttons and wheel into graph commands and runs them on the view's backing
 * image. The mouse handler writes the cursor, panel and part marks into the shared view state
 * first and then sends a code, since the commands read them from there. After the command the code
 * decides whether the view is invalidated or just refreshed.
 */
#include "graphcmd/gui/graph_command_view.h"

#include <QImage>
#include <algorithm>

#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graphcmd/commands.h"
#include "platform/ui/draw.h"
#include "platform/ui/keys.h"
#include "typedb/typedb_state.h"

namespace graphcmd {

namespace {

// The graph drawing knows three kinds of window: test, run and statistics.
int paint_kind(int view_kind) {
    // Kind 3, for instance, is drawn as 2, while view_kind_ keeps the real kind for the commands.
    return std::min(view_kind, 2);
}

bool repaints_whole(int code) {
    switch (code) {
        case kZoomIn:
        case kZoomOut:
        case kCalibrate:
        case kCurveConvert:
        case kScaleWindow:
        case kToleranceCurve:
        case kResonanceTest:
        case kGainAdjust:
        case kPolarityWindow:
        case kFreqAverage:
            return true;
        default:
            return false;
    }
}

}  // namespace

GraphCommandView::GraphCommandView(int view_kind, int chain_step, int spectrum)
    : GraphView(paint_kind(view_kind), chain_step),
      view_kind_(view_kind),
      chain_step_(chain_step),
      spectrum_(spectrum) {}

void GraphCommandView::send(int code) {
    send(g_typedb.loaded, code);
}

void GraphCommandView::send(LoadedType& loaded, int code) {
    // Painting comes first so that the command draws on a current image. Without an image the
    // command is dropped, and rescale_ stays set for the next one.
    draw_now();
    QImage* image = backing_image();
    if (!image || image->isNull()) return;
    {
        // The inner block ends the drawing on the image before the view is updated from it.
        ui::DrawContext dc(image);
        graph::DrawCanvas canvas(dc);
        run_graph_command(loaded, canvas, this, view_kind_, code, display_variant_, 0, spectrum_,
                          rescale_, chain_step_);
    }
    rescale_ = 0;
    if (repaints_whole(code))
        invalidate();
    else
        refresh();
}

void GraphCommandView::calibrate() {
    // The command runs with the display selection at its defaults. The selection is put back even
    // when send returns early for want of an image.
    const DisplaySelect kept = g_graph.display_select;
    g_graph.display_select = DisplaySelect{};
    send(kCalibrate);
    g_graph.display_select = kept;
}

void GraphCommandView::on_key_down(int vk, int, int) {
    struct KeyCode {
        int vk, code;
    };
    static constexpr KeyCode kKeys[] = {
        {'0', kFastMode},
        {ui::VK_NUMPAD0, kFastMode},
        {ui::VK_LEFT, kCursorLeft},
        {ui::VK_RIGHT, kCursorRight},
        {ui::VK_UP, kNextCurve},
        {ui::VK_DOWN, kPreviousCurve},
        {ui::VK_ADD, kNextPanel},
        {ui::VK_OEM_PLUS, kNextPanel},
        {'8', kPointsUp},
        {ui::VK_NUMPAD0 + 8, kPointsUp},
        {'2', kPointsDown},
        {ui::VK_NUMPAD0 + 2, kPointsDown},
        {'4', kPointsLeft},
        {ui::VK_NUMPAD0 + 4, kPointsLeft},
        {'6', kPointsRight},
        {ui::VK_NUMPAD0 + 6, kPointsRight},
        {'5', kLineMark},
        {ui::VK_NUMPAD0 + 5, kLineMark},
        {'9', kMoveUp},
        {ui::VK_NUMPAD0 + 9, kMoveUp},
        {'3', kMoveDown},
        {ui::VK_NUMPAD0 + 3, kMoveDown},
    };
    // Digits work from both the main row and the keypad. Keys outside the table do nothing, and
    // whether the window's kind takes the code is settled in run_graph_command.
    for (const KeyCode& k : kKeys)
        if (k.vk == vk) {
            send(k.code);
            return;
        }
}

bool GraphCommandView::hit(int x, int y, int& panel, int& point) const {
    const auto& gv = g_graph.view;
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    const int points = std::clamp<int>(
        g_typedb.loaded.setup.POINT[std::clamp<int>(gv.system, 0, SYSTEM_COUNT - 1)], 1, 500);
    for (int i = 0; i < count; ++i) {
        const GraphPanel& p = gv.panels[i];
        // Edges count as inside, so on a shared edge the first panel wins. A panel without width
        // is skipped because the width is the divisor below.
        if (x < p.left || x > p.right || y < p.top || y > p.bottom || p.right <= p.left) continue;
        panel = i;
        // Pixel to nearest point: with 201 points on a panel from 100 to 500, x = 103 gives 3 *
        // 200 / 400 = 1.5, and adding 0.5 before the cut gives point 2.
        const double at = static_cast<double>(x - p.left) * (points - 1) / (p.right - p.left);
        point = std::clamp(static_cast<int>(at + 0.5), 0, points - 1);
        return true;
    }
    return false;
}

void GraphCommandView::on_mouse(const ui::MouseEvent& e) {
    auto& gv = g_graph.view;
    int panel = 0, point = 0;
    const bool on_panel = hit(e.pos.x, e.pos.y, panel, point);
    switch (e.kind) {
        case ui::MouseEvent::Down:
            if (!on_panel) return;
            if (e.button == ui::kMouseLeft) {
                gv.cursor_point = static_cast<std::int16_t>(point);
                gv.mouse_panel = static_cast<std::int16_t>(panel);
                if (panel != gv.active_panel) {
                    // Set for this one send, which tells a click on a panel from the plus key that
                    // sends the same code.
                    gv.mouse_selected = 1;
                    send(kNextPanel);
                    gv.mouse_selected = 0;
                } else {
                    send(kRepaint);
                }
            } else if (e.button == ui::kMouseRight) {
                // In mode 1 the button sets the mark, or clears it if there is one; -1 means no
                // mark. In mode 2 it ends the mode, and in mode 0 it does nothing.
                if (gv.part_mark_mode == 1) {
                    const bool set = gv.part_mark_point < 0;
                    gv.part_mark_point = static_cast<std::int16_t>(set ? point : -1);
                    send(set ? kMarkSet : kMarkChanged);
                } else if (gv.part_mark_mode == 2) {
                    gv.part_mark_mode = 0;
                    gv.part_mark_point = -1;
                    send(kMarkChanged);
                }
            }
            return;
        case ui::MouseEvent::DoubleClick:
            if (e.button != ui::kMouseLeft) return;
            // Steps 0, 1, 2 and back to 0, on or off a panel; the mark point is kept.
            gv.part_mark_mode = static_cast<std::int16_t>((gv.part_mark_mode + 1) % 3);
            send(kMarkChanged);
            return;
        case ui::MouseEvent::Wheel: {
            if (!on_panel || e.wheel_delta == 0) return;
            const bool up = e.wheel_delta > 0;
            // Mode and mark together choose what the wheel does. Mode 2 with a mark steps through
            // the curves, just as mode 0 does.
            const bool marked = gv.part_mark_point >= 0;
            if (gv.part_mark_mode == 1 && marked)
                send(up ? kMarkedPartUp : kMarkedPartDown);
            else if (gv.part_mark_mode == 1)
                send(up ? kMoveUp : kMoveDown);
            else if (gv.part_mark_mode == 2 && !marked)
                send(up ? kPointsUp : kPointsDown);
            else
                send(up ? kNextCurve : kPreviousCurve);
            return;
        }
        default:
            return;
    }
}

}  // namespace graphcmd

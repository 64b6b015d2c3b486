/*
 * Scrolls a page measured in logical units by keeping its sizes in device pixels and its position
 * in the scroll bars themselves. SetScrollSizes converts the sizes, and UpdateBars turns them and
 * the client area into bar ranges, again after every resize. Scroll messages pass through
 * OnScroll, which works out a distance, to OnScrollBy, which limits it and moves the bars.
 * OnPrepareDC then reads the bars to shift the drawing, so sizes must be set before the bars mean
 * anything.
 */
#include "app/gui/log_scroll_view.h"

#include <QImage>
#include <algorithm>
#include <climits>
#include <cstdlib>

CLogScrollView::CLogScrollView(QWidget* parent) : ui::ScrollView(parent) {}

void CLogScrollView::set_screen_mapping(ui::DrawContext& dc) const {
    int d = screen_dpi();
    dc.set_map_mode(ui::MapMode::Anisotropic);
    dc.set_window_ext({1440, 1440});
    // The negative y extent turns the axis upward: at 96 dpi, 1440 units up become -96 pixels.
    dc.set_viewport_ext({d, -d});
}

void CLogScrollView::SetScrollSizes(ui::Size total) {
    ui::Size page{total.cx / 2, total.cy / 2};
    ui::Size line{total.cx / 100, total.cy / 100};
    m_total_log = total;

    // This one-pixel image only gives the context something to convert on; nothing is drawn to it.
    QImage screen(1, 1, QImage::Format_RGB32);
    ui::DrawContext dc(&screen);
    set_screen_mapping(dc);
    auto to_device = [&](ui::Size s) {
        ui::Size d = dc.lp_to_dp(s);
        return ui::Size{d.cx, std::abs(d.cy)};
    };
    m_total_dev = to_device(total);
    m_page_dev = to_device(page);
    m_line_dev = to_device(line);
    // Small totals can round a step down to 0, which would leave the bar arrows dead. A width of
    // 720 units at 96 dpi gives 48 pixels, a page of 24 and a line of 0, which becomes 24 / 10 =
    // 2. Page goes first because line is derived from it.
    if (m_page_dev.cx == 0) m_page_dev.cx = m_total_dev.cx / 10;
    if (m_page_dev.cy == 0) m_page_dev.cy = m_total_dev.cy / 10;
    if (m_line_dev.cx == 0) m_line_dev.cx = m_page_dev.cx / 10;
    if (m_line_dev.cy == 0) m_line_dev.cy = m_page_dev.cy / 10;

    if (widget()) {
        UpdateBars();
        invalidate();
    }
}

void CLogScrollView::OnPrepareDC(ui::DrawContext& dc, ui::PrintInfo*) {
    if (dc.is_printing()) {
        dc.set_map_mode(ui::MapMode::Twips);
        return;
    }
    set_screen_mapping(dc);
    ui::Point pos = scroll_position();
    // Negated, so that scrolling right or down moves the page left or up.
    dc.set_viewport_org({-pos.x, -pos.y});
}

void CLogScrollView::scroll_to_device_position(ui::Point pos) {
    set_bar_pos(kHorz, pos.x);
    set_bar_pos(kVert, pos.y);
}

void CLogScrollView::UpdateBars() {
    // Showing or hiding a bar can change the client size and come back here through on_size; the
    // flag stops that recursion.
    if (m_in_update) return;
    m_in_update = true;
    ui::Size client = true_client_size();
    ui::Size bar{bar_thickness(kVert), bar_thickness(kHorz)};
    // A window no larger than its bars has no room to scroll, so both are hidden.
    if (bar.cx >= client.cx || bar.cy >= client.cy) {
        if (client.cx > 0 && client.cy > 0) {
            show_bar(kHorz, false);
            show_bar(kVert, false);
        }
        m_in_update = false;
        return;
    }
    ui::Size range{m_total_dev.cx - client.cx, m_total_dev.cy - client.cy};
    ui::Point move = scroll_position();
    bool need_h = range.cx >= 1;
    // One bar takes room from the other axis. With a 510 x 390 page, a 500 x 400 client and bars
    // of 16, the width needs a bar, the height range goes from -10 to 6, and so a vertical bar is
    // needed too.
    if (need_h)
        range.cy += bar.cy;
    else
        move.x = 0;
    bool need_v = range.cy >= 1;
    if (need_v)
        range.cx += bar.cx;
    else
        move.y = 0;
    // The horizontal test ran before the vertical bar took its width, so it is repeated here for a
    // page that fitted only without that bar.
    if (need_v && !need_h && range.cx > 0) {
        need_h = true;
        range.cy += bar.cy;
    }
    // After the window grows, the old position may lie past the new end; it is pulled back to it.
    if (range.cx > 0 && move.x >= range.cx) move.x = range.cx;
    if (range.cy > 0 && move.y >= range.cy) move.y = range.cy;

    if (need_v) client.cx -= bar.cx;
    if (need_h) client.cy -= bar.cy;
    if (need_h) set_bar_info(kHorz, m_total_dev.cx, client.cx);
    if (need_v) set_bar_info(kVert, m_total_dev.cy, client.cy);
    scroll_to_device_position(move);
    show_bar(kHorz, need_h);
    show_bar(kVert, need_v);
    if (!need_h) set_bar_info(kHorz, 0, 0);
    if (!need_v) set_bar_info(kVert, 0, 0);
    m_in_update = false;
}

bool CLogScrollView::OnScroll(unsigned code, int thumb_pos, bool do_scroll) {
    ui::Point pos = scroll_position();
    auto step = [&](unsigned request, int at, int line, int page) -> int {
        switch (request) {
            case kLineUp:
                return at - line;
            case kLineDown:
                return at + line;
            case kPageUp:
                return at - page;
            case kPageDown:
                return at + page;
            case kThumbTrack:
                return thumb_pos;
            case kTop:
                return 0;
            case kBottom:
                return INT_MAX;
            default:
                return at;
        }
    };
    long long x = step(code & 0xFF, pos.x, m_line_dev.cx, m_page_dev.cx);
    long long y = step((code >> 8) & 0xFF, pos.y, m_line_dev.cy, m_page_dev.cy);
    // The bottom request is INT_MAX and relies on OnScrollBy to stop at the bar's limit.
    auto clamp_int = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    };
    bool scrolled = OnScrollBy({clamp_int(x - pos.x), clamp_int(y - pos.y)}, do_scroll);
    if (scrolled && do_scroll) update_now();
    return scrolled;
}

bool CLogScrollView::OnScrollBy(ui::Size distance, bool do_scroll) {
    // An axis without a visible bar does not move, whatever was asked.
    if (!bar_visible(kVert)) distance.cy = 0;
    if (!bar_visible(kHorz)) distance.cx = 0;
    ui::Point orig = scroll_position();
    auto moved = [](int at, int by, int limit) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(at) + by, 0, limit));
    };
    int x = moved(orig.x, distance.cx, bar_limit(kHorz));
    int y = moved(orig.y, distance.cy, bar_limit(kVert));
    if (x == orig.x && y == orig.y) return false;
    // With do_scroll false the result only tells whether the position would change.
    if (do_scroll) {
        if (x != orig.x) set_bar_pos(kHorz, x);
        if (y != orig.y) set_bar_pos(kVert, y);
    }
    return true;
}

void CLogScrollView::on_size(int, int, int) {
    UpdateBars();
}

void CLogScrollView::on_hscroll(int code, int thumb_pos) {
    OnScroll(0xFF00u | static_cast<unsigned>(code), thumb_pos, true);
}

void CLogScrollView::on_vscroll(int code, int thumb_pos) {
    OnScroll(0x00FFu | static_cast<unsigned>(code) << 8, thumb_pos, true);
}

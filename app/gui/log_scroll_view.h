#pragma once
// The base of the views that show a printable page: sizes and drawing in
// logical units of 1/1440 inch with y up, the same on the screen (scaled to
// the display's pixels per inch and scrolled) and on the printer (twips).

#include "platform/ui/scroll_view.h"

class CLogScrollView : public ui::ScrollView {
  public:
    explicit CLogScrollView(QWidget* parent = nullptr);

    // Total size in logical units; page step half of it, line step a
    // hundredth, all kept in device pixels too.
    void SetScrollSizes(ui::Size total);
    void OnPrepareDC(ui::DrawContext& dc, ui::PrintInfo* info);
    // `code`: low byte the horizontal request, high byte the vertical one
    // (0xFF none). True when the view scrolled.
    bool OnScroll(unsigned code, int thumb_pos, bool do_scroll);
    bool OnScrollBy(ui::Size distance, bool do_scroll);

    ui::Point scroll_position() const { return {bar_pos(kHorz), bar_pos(kVert)}; }
    ui::Size total_log() const { return m_total_log; }
    ui::Size total_dev() const { return m_total_dev; }
    ui::Size page_dev() const { return m_page_dev; }
    ui::Size line_dev() const { return m_line_dev; }

    void on_prepare_dc(ui::DrawContext& dc, ui::PrintInfo* info) override { OnPrepareDC(dc, info); }

  protected:
    void UpdateBars();
    void on_size(int size_type, int cx, int cy) override;
    void on_hscroll(int code, int thumb_pos) override;
    void on_vscroll(int code, int thumb_pos) override;

  private:
    // Sets the screen mapping: 1440 logical units to the display's inch, y up.
    void set_screen_mapping(ui::DrawContext& dc) const;
    void scroll_to_device_position(ui::Point pos);

    ui::Size m_total_log;
    ui::Size m_total_dev;
    ui::Size m_page_dev;
    ui::Size m_line_dev;
    bool m_in_update = false;
};

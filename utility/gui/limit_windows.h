#pragma once
// The two graph windows the statistics window opens: the best-fit window on
// the included record that fits the reference best, and the new-limits
// window where the limit curves are replaced or widened from the statistics
// curves over a marked part.

#include <memory>

#include "app/gui/my_menu.h"
#include "graphcmd/gui/graph_cursor_view.h"
#include "platform/ui/frame.h"

enum UtilLimitWindowIds {
    IDR_UTIL_BEST_FIT = 2393,
    ID_UTIL3_ZOOM_IN = 33010,
    ID_UTIL3_ZOOM_OUT = 33011,
    ID_UTIL3_NORMAL = 33009,
    ID_UTIL3_FAST = 33003,
    ID_UTIL3_NEXT_CH = 37642,
    ID_UTIL3_LEFT = 37647,
    ID_UTIL3_RIGHT = 37644,
    ID_UTIL3_UP = 37648,
    ID_UTIL3_DOWN = 37646,
    ID_UTIL3_INVERT = 33342,
    ID_UTIL3_PRINT = 33092,
    ID_UTIL3_EXIT = 33008,
    ID_UTIL34_PRINT_SETUP = 57606,

    IDR_UTIL_NEW_LIMITS = 2390,
    ID_UTIL4_ZOOM_IN = 33020,
    ID_UTIL4_ZOOM_OUT = 33021,
    ID_UTIL4_REPLACE = 33026,
    ID_UTIL4_INCLUDE = 33189,
    ID_UTIL4_START = 33027,
    ID_UTIL4_END = 33028,
    ID_UTIL4_RESET = 33029,
    ID_UTIL4_NORMAL = 33019,
    ID_UTIL4_FAST = 33018,
    ID_UTIL4_NEXT_CH = 37650,
    ID_UTIL4_LEFT = 37651,
    ID_UTIL4_RIGHT = 37652,
    ID_UTIL4_UP = 37653,
    ID_UTIL4_DOWN = 37654,
    ID_UTIL4_INVERT = 33340,
    ID_UTIL4_PRINT = 33090,
    ID_UTIL4_EXIT = 33022,
};

// What the two views share: the processed groups' panels with the graph
// cursor, the cursor, curve, panel and zoom commands, the mouse, printing.
class UtilGraphView : public graphcmd::GraphCursorView {
  public:
    // wheel_step: wheel units that step one curve.
    UtilGraphView(int view_kind, int wheel_step);

    void cursor_left() override;
    void cursor_right() override;
    void next_curve() override;
    void previous_curve() override;
    void next_panel() override;
    void zoom_in() override;
    void zoom_out() override;
    void toggle_fast() override;
    void cursor_normal();
    void cursor_fast();
    void invert();
    void print();

    bool fast_enabled() const { return items_.fast != 0; }
    bool normal_enabled() const { return items_.normal != 0; }
    bool zoom_in_enabled() const { return items_.zoom_in != 0; }
    bool zoom_out_enabled() const { return items_.zoom_out != 0; }

  protected:
    void cursor_moved() override;
    // What a view adds after the cursor steps, in place of the plain curve
    // step, and after the panel changes.
    virtual void cursor_stepped() {}
    virtual void step_curve(int code);
    virtual void panel_changed() {}
    int point_in_group(int group, int x) const;
    // A graph command with the C2 mode of the processing.
    void command(int code);
    void zoom(int code);
    // Layout of the processed groups' panels and the plot, as the state asks.
    void draw_graph(QImage* image, int layout_group, bool check_scale);

    graph::ZoomSpeedItems items_;

  private:
    int view_kind_;
};

// The best-fit window: the record found by the search with the mean (and
// the type's best-fit curve), the cursor, and the record named below.
class UtilView3 : public UtilGraphView {
  public:
    UtilView3();
    void on_draw(QImage* image) override;
};

class UtilView4 : public UtilGraphView {
  public:
    UtilView4();
    ~UtilView4() override;
    void on_draw(QImage* image) override;

    void replace();
    void include();
    void select_start();
    void select_end();
    void select_reset();

    void zoom_in() override;
    void zoom_out() override;

    bool replace_enabled() const { return replace_; }
    bool include_enabled() const { return include_; }
    bool start_enabled() const { return start_; }
    bool end_enabled() const { return end_; }
    bool reset_enabled() const { return reset_; }

  protected:
    bool own_key(graph::GraphKey k) override;
    void cursor_moved() override;
    void cursor_stepped() override;
    void step_curve(int code) override;
    void panel_changed() override;
    int point_at(const LoadedType& loaded, int x) const override;

  private:
    void update_mark_commands();
    void update_limit_commands();
    void limits_changed();

    bool replace_ = false, include_ = false, start_ = false, end_ = false, reset_ = false;
    bool check_scale_ = false;
};

// The frame over either view: its menu, toolbar, status bar and placement.
template <class View>
class UtilGraphFrame : public ui::Frame {
  public:
    void on_size(int size_type, int cx, int cy) override;

  protected:
    // repaint_on_state: a maximised or minimised frame has its view drawn anew.
    UtilGraphFrame(int resource, const char* caption, const int (&toolbar)[3],
                   bool repaint_on_state);

    // The commands both windows have, each under its window's own id.
    struct GraphIds {
        int zoom_in, zoom_out, normal, fast, next_ch, left, right, up, down, invert, print, exit;
    };
    void graph_commands(const GraphIds& id);

    View* view_ = nullptr;

  private:
    bool repaint_on_state_;
    short placement_count_ = 0;
    std::unique_ptr<CMyMenu> owner_menu_;
};

class UtilFrame3 : public UtilGraphFrame<UtilView3> {
  public:
    UtilFrame3();
};

class UtilFrame4 : public UtilGraphFrame<UtilView4> {
  public:
    UtilFrame4();
};

// Open the window over `opener` and return when it has closed.
void open_best_fit_window(ui::Window& opener);
void open_new_limits_window(ui::Window& opener);

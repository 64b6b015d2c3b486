#pragma once
// The processing windows of the statistics utility: the record stepping
// window (Include, Skip, Back, Continue) and the statistics window that
// opens on Continue with what was included.

#include <QImage>
#include <memory>

#include "app/gui/log_scroll_view.h"
#include "app/gui/my_menu.h"
#include "graph/gui/graph_view.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"

enum UtilWindowIds {
    IDR_UTIL_STEPPING = 2383,
    ID_UTIL_INCLUDE = 32984,
    ID_UTIL_SKIP = 32985,
    ID_UTIL_BACK = 32986,
    ID_UTIL_CONTINUE = 32987,
    ID_UTIL_RESULTS = 33045,
    ID_UTIL1_PRINT = 33087,
    ID_UTIL_PRINT_SETUP = 57606,
    ID_UTIL1_EXIT = 32988,

    IDR_UTIL_STATISTICS = 2460,
    ID_UTIL_LIMIT = 32992,
    ID_UTIL_STATISTICS = 32993,
    ID_UTIL_VIEW_DATA = 32994,
    ID_UTIL_CURSOR = 32995,
    ID_UTIL_SAVE = 32996,
    ID_UTIL_SELECT = 32997,
    ID_UTIL_FIND = 32998,
    ID_UTIL2_INVERT = 33340,
    ID_UTIL2_PRINT = 33089,
    ID_UTIL2_EXIT = 32991,

    IDR_UTIL_RESULTS = 2384,
    ID_UTIL5_PRINT = 33074,
    ID_UTIL5_EXIT = 33073,
};

// The page the stepping window showed last, for the statistics window.
struct StatPage {
    QImage image;
    bool valid = false;
};

class UtilView1 : public graph::ScreenView, public ui::Printable {
  public:
    explicit UtilView1(StatPage& page);
    void on_draw(QImage* image) override;
    void on_timer(int id) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;

    void include();
    void skip();
    void back();
    void results();
    void print();
    // Stops an automatic collection between two records.
    void stop();

    bool include_enabled() const { return include_; }
    bool skip_enabled() const { return skip_; }
    bool back_enabled() const { return back_; }
    bool continue_enabled() const { return continue_; }
    bool results_enabled() const { return started_ && manual_; }

  private:
    void show_record();
    void selection_ended();
    void draw_status(QImage* image);
    bool started_ = false;
    bool manual_ = false;
    bool include_ = false, skip_ = false, back_ = false, continue_ = false;
    bool record_pending_ = false;  // the next paint draws the current record
    bool read_on_ = false;         // automatic: the current record was taken
    bool printing_ = false;
    StatPage& stat_page_;
};

// The test-result page of the current record, on a page of 8 by 10.5 inches.
class UtilView5 : public CLogScrollView {
  public:
    UtilView5();
    void on_draw(ui::DrawContext& dc) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  private:
    short char_width_ = 0;
    short line_height_ = 0;
    ui::Rect page_rect_{0, 0, 11520, -15120};
};

class UtilFrame5 : public ui::Frame {
  public:
    UtilFrame5();
    void on_size(int size_type, int cx, int cy) override;
    UtilView5* results_view() const { return view_; }

  private:
    UtilView5* view_ = nullptr;
    short placement_count_ = 0;
    std::unique_ptr<CMyMenu> owner_menu_;
};

class UtilFrame1 : public ui::Frame {
  public:
    explicit UtilFrame1(StatPage& page);
    ~UtilFrame1() override;
    void on_size(int size_type, int cx, int cy) override;
    void on_close() override;

  private:
    void release_selection();
    UtilView1* view_ = nullptr;
    bool files_held_ = false;
    short placement_count_ = 0;
    std::unique_ptr<CMyMenu> owner_menu_;
};

class UtilView2 : public graph::ScreenView, public ui::Printable {
  public:
    explicit UtilView2(const StatPage& page);
    ~UtilView2() override;
    void on_draw(QImage* image) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;

    void limit();
    void statistics();
    void view_data();
    void invert();
    void print();
    void find();
    void cursor();
    // Select Curve, then the statistics again with what it chose.
    void select();
    // Save Type behind the Setup access code.
    void save();

    bool limit_enabled() const { return limit_; }
    // Find, Cursor, Select and Save work on the statistics shown.
    bool stat_commands_enabled() const { return stat_commands_; }
    bool statistics_enabled() const { return statistics_; }
    bool page_enabled() const { return page_; }
    bool statistics_shown() const { return statistics_shown_; }

  private:
    bool limit_, statistics_, page_ = false;
    bool show_limits_ = false;
    bool statistics_shown_ = false;
    bool stat_commands_ = false;
    bool printing_ = false;
    const StatPage& stat_page_;
};

class UtilFrame2 : public ui::Frame {
  public:
    explicit UtilFrame2(const StatPage& page);
    void on_size(int size_type, int cx, int cy) override;

  private:
    UtilView2* view_ = nullptr;
    short placement_count_ = 0;
    std::unique_ptr<CMyMenu> owner_menu_;
};

// The pages the two windows paint, into an image: the current record's
// curves with the status line, and the statistics of the included records.
void draw_stepping_page(QImage* image);
void draw_statistics_page(QImage* image);

// Runs the selection of the open statistics file: the stepping window (or
// the collection under the working note when the graph is not shown), then
// the statistics window when records were included and Continue was chosen.
// `channel` is the processing channel (-1 all); the files the job writes
// are written before it returns, and the work files are removed.
void open_stat_data_windows(ui::Window* opener, int channel, char collect_mode, int kind);

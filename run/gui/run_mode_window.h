#pragma once
// The Run Mode window: the operator's commands, the external start inputs,
// the unit tests and what the view shows of them; the question about
// statistics of other types and the Number dialog of User Number.

#include <QImage>
#include <memory>
#include <string>

#include "app/gui/my_menu.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "resources/run_mode_ids.h"
#include "run/run_mode.h"
#include "rundisplay/gui/run_tables_view.h"

enum RunModeIds {
    IDR_RUN_MODE = 2582,
    ID_RUN_TYPE = 33107,
    ID_RUN_1 = 33042,
    ID_RUN_2 = 33043,
    ID_RUN_3 = 37691,
    ID_RUN_USER_NUMBER = 33063,
    ID_RUN_USER_CODE = 33065,
    ID_RUN_VIEW = 32933,
    ID_RUN_EXIT_VIEW = 32952,
    ID_RUN_CURSOR = 32934,
    ID_RUN_FIRST = 32938,
    ID_RUN_SECOND = 37693,
    ID_RUN_THIRD = 37700,
    ID_RUN_LAST = 32939,
    ID_RUN_RESET = 32935,
    ID_RUN_DELETE = 32936,
    ID_RUN_STAT_A = 32937,
    ID_RUN_STAT_B = 33075,
    ID_RUN_INVERT = 33332,
    ID_RUN_PRINT = 33331,
    ID_RUN_PRINT_SETUP = 57606,
    ID_RUN_EXIT = 32940,
};

inline constexpr char kRecordDeletedText[] = "Statistic record deleted";
inline constexpr char kRunningText[] = "     RUNNING      ";
// The start-input timer.
inline constexpr int kStartTimer = 1;

class RunView1 : public rundisplay::RunTablesView, public ui::Printable {
  public:
    RunView1();
    void on_draw(QImage* image) override;
    void on_size(int type, int cx, int cy) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

    // While a unit is tested the view shows what it showed before, and
    // reads nothing the test changes.
    void begin_test();
    void end_test();
    bool testing() const { return testing_; }
    // Written over the picture until the next redraw.
    void show_note(const rundisplay::RunCell& cell);
    void show_running_notice();
    void erase_area();
    // The notes written since the last redraw (for tests).
    const std::vector<rundisplay::RunCell>& notes() const { return notes_; }

  private:
    void paint_note(QImage* image, const rundisplay::RunCell& cell);
    bool testing_ = false;
    QImage frozen_;
    std::vector<rundisplay::RunCell> notes_;
};

class RunFrame1 : public ui::Frame {
  public:
    explicit RunFrame1(UnitLoopStation station);
    ~RunFrame1() override;
    void on_size(int size_type, int cx, int cy) override;
    void on_timer(int id) override;
    void on_close() override;
    RunView1* run_view() const { return static_cast<RunView1*>(view()); }

  private:
    void run_command(char code);
    void poll_start();
    void stop_polling();
    void resume_polling(int ms);
    void view_command();
    void exit_view_command();
    void step_command(int step);
    void reset_command();
    void delete_command();
    void note_deleted();
    void user_number_command();
    void child_window(void (*open)(ui::Window&));
    void print_command();
    bool enabled(int id) const;

    UnitLoopStation station_;
    short placement_count_ = 0;
    int print_enabled_ = 0;
    bool polling_held_ = false;
    std::unique_ptr<CMyMenu> owner_menu_;
};

// Statistics stored for other types: "Reset" or "Disable"; Escape leaves
// them as they are.
class RunAskDelStat : public ui::Dialog {
  public:
    explicit RunAskDelStat(ui::Window* owner = nullptr);
    bool on_init() override;
};
void warn_run_snapshot_mismatch(ui::Window* owner);

// The Number dialog: the caller sets the caption, the prompt, the length and
// the system, and reads `result` (1 OK) and `text`.
class GetSnNumber : public ui::Dialog {
  public:
    explicit GetSnNumber(ui::Window* owner = nullptr);
    bool on_init() override;
    std::string title, prompt;
    int max_length = 0;
    int system = 0;
    short result = 0;
    std::string text;
};

// Opens the Run Mode window over `caller` once the run entry has loaded the
// types, and returns when it has closed. `station` drives the instrument.
void start_run_window(ui::Window& caller);
void start_run_window(ui::Window& caller, const UnitLoopStation& station);

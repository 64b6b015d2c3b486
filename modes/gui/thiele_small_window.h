#pragma once
// The Thiele & Small window beside the Reference window: the three methods
// through their input dialogs, the report of the record, its .tsd file and
// its print.

#include <memory>
#include <string>

#include "app/gui/my_menu.h"
#include "modes/thiele_small_params.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"
#include "resources/modes4_ids.h"

enum ThieleSmallIds {
    IDR_TSMALL = 2404,
    ID_TS_FREE_AIR = 33151,
    ID_TS_MASS = 33152,
    ID_TS_VOLUME = 33147,
    ID_TS_SAVE = 33146,
    ID_TS_READ = 33150,
    ID_TS_PRINT = 33145,
    ID_TS_PRINT_SETUP = 57606,
    ID_TS_EXIT = 33144,
};

// The free-air input: model, description and Re.
class TSmallMenu : public ui::Dialog {
  public:
    explicit TSmallMenu(ui::Window* owner);
    bool on_init() override;

    double re = 0;
    std::string model, description;

  private:
    void re_focus_lost();
    int filling_ = 0;
};

// The added-mass and box-volume inputs: the values the method needs and the
// optional known ones (shown, stored, and then recomputed by the method).
class TSmallValuesDialog : public ui::Dialog {
  public:
    struct Field {
        int id;
        int limit;  // characters the field takes, 0 no limit
        int width;  // leading characters read
        double ThieleSmallParams::*member;
        const char* format;
        bool required;
    };
    TSmallValuesDialog(int resource_id, ui::Window* owner, const Field* fields, int count, int ok,
                       int cancel, int default_button, int* done_flag, void (*method)());
    bool on_init() override;

  private:
    void focus_lost(const Field& f);
    void update_ok();
    const Field* fields_;
    int count_;
    int ok_;
    int* done_flag_;
    void (*method_)();
    double values_[6] = {};
    int filling_ = 0;
};

std::unique_ptr<TSmallValuesDialog> make_ts_mass_dialog(ui::Window* owner);
std::unique_ptr<TSmallValuesDialog> make_ts_volume_dialog(ui::Window* owner);

class TSmallView : public ui::View, public ui::Printable {
  public:
    void on_draw(QImage* image) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;
};

class TSmallFrame : public ui::Frame {
  public:
    TSmallFrame();
    ~TSmallFrame() override;

    TSmallView* report_view() const { return view_; }

    void free_air();
    void mass();
    void volume();
    void save();
    void read();
    void print();

    int save_enabled = 0, volume_enabled = 0, mass_enabled = 0;
    double last_re = 0;

  private:
    std::unique_ptr<CMyMenu> menu_;
    TSmallView* view_ = nullptr;
};

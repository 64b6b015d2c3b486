/*
 * Computes and reports loudspeaker parameters by three methods: free air, added mass and box
 * volume. Each method has a dialog that checks its input, sets the method's done flag and runs the
 * calculation on the shared record in modes_state. The report view then draws that record, greying
 * the methods not done. The frame opens the dialogs and unlocks mass, volume and save once free
 * air has given a positive Re or a method is marked done after a read. Printing goes through a
 * saved image of the report.
 */
#include "modes/gui/thiele_small_window.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "app/dir_files.h"
#include "app/gui/command_rows.h"
#include "app/gui/file_dialogs.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "graph/gui/draw_canvas.h"
#include "modes/modes_state.h"
#include "modes/thiele_small.h"
#include "modes/tsd_file.h"
#include "platform/ui/draw.h"
#include "resources/modes4_ids.h"
#include "run/links.h"
#include "typedb/typedb_state.h"

namespace {

constexpr const char* kTsdFilter = "Data Files(*.tsd)|*.tsd||";

std::string format(const char* f, double v) {
    char buf[64];
    // Output longer than 63 characters is cut, never written past the buffer.
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Removes a last character that the field does not take; true when it did.
bool drop_last_if(ui::Dialog& d, int id, bool (*refused)(unsigned char)) {
    // Looks at the last character alone, once per change: "12a" becomes "12".
    std::string text = d.item_text(id);
    if (text.empty()) return false;
    if (!refused(static_cast<unsigned char>(text.back()))) return false;
    // A character outside ASCII arrives as several bytes: all of them go.
    if (static_cast<unsigned char>(text.back()) >= 0x80)
        while (!text.empty() && static_cast<unsigned char>(text.back()) >= 0x80) text.pop_back();
    else
        text.pop_back();
    d.set_item_text(id, text);
    return true;
}

bool not_number_char(unsigned char c) {
    // A minus sign is refused too, as the values entered are positive.
    return !(c >= '0' && c <= '9') && c != '.';
}

bool not_text_char(unsigned char c) {
    // Leaves printable ASCII, codes 32 to 126.
    return c < 32 || c >= 127;
}

// The leading `width` characters as a decimal number.
double leading_value(const std::string& text, int width) {
    // Width 7 reads "12.34567" as 12.3456. Text without a number gives 0, which the callers refuse
    // as out of range.
    return std::atof(text.substr(0, static_cast<size_t>(width)).c_str());
}

void copy_text(char* out, const std::string& text) {
    // Clearing the whole field and copying at most kTsTextSize - 1 bytes keeps the text
    // terminated, however long the input is.
    std::memset(out, 0, kTsTextSize);
    std::memcpy(out, text.data(), std::min(text.size(), static_cast<size_t>(kTsTextSize - 1)));
}

bool type_measures_re() {
    // These test types are the ones for which the Re from the run is offered as the start value.
    return g_typedb.loaded.setup.EBP_TYPE[0][0] == 2 || g_typedb.loaded.setup.Q_TYPE[0][0] == 5 ||
           g_typedb.loaded.setup.Q_TYPE[0][0] == 6;
}

}  // namespace

// --- Free-air dialog

TSmallMenu::TSmallMenu(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::ts_free_air::kDialog), owner) {
    for (int id : {ids::ts_free_air::kModel, ids::ts_free_air::kDescription}) {
        on(id, ui::Notify::Changed, [this, id] {
            // filling_ is above 0 while the dialog writes its own fields, so that its texts are
            // not filtered as if typed.
            if (!filling_) drop_last_if(*this, id, not_text_char);
        });
    }
    // The member is refreshed when the field loses the focus; OK copies the member and not the
    // field.
    on(ids::ts_free_air::kModel, ui::Notify::KillFocus,
       [this] { model = item_text(ids::ts_free_air::kModel); });
    on(ids::ts_free_air::kDescription, ui::Notify::KillFocus,
       [this] { description = item_text(ids::ts_free_air::kDescription); });
    on(ids::ts_free_air::kRe, ui::Notify::Changed, [this] {
        if (!filling_) drop_last_if(*this, ids::ts_free_air::kRe, not_number_char);
    });
    on(ids::ts_free_air::kRe, ui::Notify::KillFocus, [this] {
        // No check while the dialog is closing, since the focus also leaves the field then.
        if (!ending()) re_focus_lost();
    });
    on(ids::ts_free_air::kDefault, ui::Notify::Clicked, [this] { re_focus_lost(); });
    on(ids::ts_free_air::kOk, ui::Notify::Clicked, [this] {
        // The record gets its texts and done flag before the calculation, and the dialog ends
        // last, so the caller finds the results in place.
        copy_text(modes_state.ts_model, model);
        copy_text(modes_state.ts_description, description);
        modes_state.ts_free_air_done = 1;
        ts_calc_free_air(g_typedb.loaded, re);
        end_dialog(ui::IDOK);
    });
    on(ids::ts_free_air::kCancel, ui::Notify::Clicked, [this] { end_dialog(ui::IDCANCEL); });
}

bool TSmallMenu::on_init() {
    // A counter rather than a flag, so nested fills do not lift the guard early.
    ++filling_;
    limit_text(ids::ts_free_air::kModel, 60);
    limit_text(ids::ts_free_air::kDescription, 60);
    model.clear();
    description.clear();
    set_item_text(ids::ts_free_air::kModel, "");
    set_item_text(ids::ts_free_air::kDescription, "");
    // Three cases: a Re already used by another method is shown and locked, a measured one is
    // offered and can be edited, and otherwise Re starts at 0 with OK greyed until a valid value
    // is entered.
    if (modes_state.ts_mass_done == 1 || modes_state.ts_box_done == 1) {
        // The other methods were run with this Re: it is the one computed with.
        re = modes_state.ts_params.Re;
        set_item_text(ids::ts_free_air::kRe, format("%.2f", re));
        enable_item(ids::ts_free_air::kRe, false);
        enable_item(ids::ts_free_air::kOk, true);
    } else if (measured_re() > 0 && type_measures_re()) {
        re = measured_re();
        set_item_text(ids::ts_free_air::kRe, format("%.2f", re));
        enable_item(ids::ts_free_air::kOk, true);
    } else {
        re = 0;
        set_item_text(ids::ts_free_air::kRe, "0.00");
        enable_item(ids::ts_free_air::kOk, false);
    }
    --filling_;
    return true;
}

void TSmallMenu::re_focus_lost() {
    // A locked Re must stay the one the other methods used.
    if (!is_item_enabled(ids::ts_free_air::kRe)) return;
    const double v = leading_value(item_text(ids::ts_free_air::kRe), 7);
    // Accepts values above 0 up to 100. An entry of 150 blanks the field, while re keeps the last
    // accepted value; OK depends on re, not on the text.
    if (v <= 0 || v > 100) {
        ++filling_;
        set_item_text(ids::ts_free_air::kRe, " ");
        --filling_;
    } else {
        re = v;
    }
    if (re > 0) enable_item(ids::ts_free_air::kOk, true);
}

// --- Added-mass and box-volume dialogs

namespace {

using P = ThieleSmallParams;

// A row gives the control, the typing limit (0 for none), the number of characters read, the
// record member, the format and whether OK needs the value. Diameter and added mass are required
// here.
constexpr TSmallValuesDialog::Field kMassFields[] = {
    {ids::ts_mass::kDiameter, 5, 6, &P::diameter, "%.1f", true},
    {ids::ts_mass::kMass, 6, 6, &P::delta_mass, "%.1f", true},
    {ids::ts_mass::kMms, 0, 8, &P::Mms_mass, "%.4f", false},
    {ids::ts_mass::kMmd, 0, 8, &P::Mmd_mass, "%.4f", false},
    {ids::ts_mass::kCms, 0, 8, &P::Cms_mass, "%.4f", false},
    {ids::ts_mass::kBl, 0, 8, &P::Bl_mass, "%.4f", false},
};

// Same layout as above; the box volume is the one required entry.
constexpr TSmallValuesDialog::Field kVolumeFields[] = {
    {ids::ts_volume::kBoxVolume, 5, 5, &P::box_volume, "%.1f", true},
    {ids::ts_volume::kMms, 0, 8, &P::Mms_box, "%.4f", false},
    {ids::ts_volume::kMmd, 0, 8, &P::Mmd_box, "%.4f", false},
    {ids::ts_volume::kCms, 0, 8, &P::Cms_box, "%.4f", false},
    {ids::ts_volume::kBl, 0, 8, &P::Bl_box, "%.4f", false},
};

}  // namespace

TSmallValuesDialog::TSmallValuesDialog(int resource_id, ui::Window* owner, const Field* fields,
                                       int count, int ok, int cancel, int default_button,
                                       int* done_flag, void (*method)())
    : ui::Dialog(resource_id, owner),
      fields_(fields),
      count_(count),
      ok_(ok),
      done_flag_(done_flag),
      method_(method) {
    for (int i = 0; i < count_; ++i) {
        const Field& f = fields_[i];
        on(f.id, ui::Notify::Changed, [this, id = f.id] {
            if (!filling_) drop_last_if(*this, id, not_number_char);
        });
        on(f.id, ui::Notify::KillFocus, [this, &f] {
            if (!ending()) focus_lost(f);
        });
    }
    // Reads the required fields again, so that OK can become available without leaving the field
    // first.
    on(default_button, ui::Notify::Clicked, [this] {
        for (int i = 0; i < count_; ++i)
            if (fields_[i].required) focus_lost(fields_[i]);
    });
    on(ok_, ui::Notify::Clicked, [this] {
        *done_flag_ = 1;
        // The values go into the record before method_ runs, as the calculation is given no values
        // of its own. A value of 0 means nothing valid was entered, and the stored member stays as
        // it is.
        for (int i = 0; i < count_; ++i)
            if (values_[i] > 0) modes_state.ts_params.*fields_[i].member = values_[i];
        method_();
        end_dialog(ui::IDOK);
    });
    on(cancel, ui::Notify::Clicked, [this] { end_dialog(ui::IDCANCEL); });
}

bool TSmallValuesDialog::on_init() {
    ++filling_;
    for (int i = 0; i < count_; ++i) {
        const Field& f = fields_[i];
        if (f.limit > 0) limit_text(f.id, f.limit);
        // Cleared first, so a member that is not positive counts as missing.
        values_[i] = 0;
        const double v = modes_state.ts_params.*f.member;
        if (v > 0) {
            values_[i] = v;
            set_item_text(f.id, format(f.format, v));
        }
    }
    --filling_;
    bool all = true;
    // Written as a negation so that a value that is not a number also counts as missing.
    for (int i = 0; i < count_; ++i)
        if (fields_[i].required && !(values_[i] > 0)) all = false;
    enable_item(ok_, all);
    return true;
}

void TSmallValuesDialog::focus_lost(const Field& f) {
    const double v = leading_value(item_text(f.id), f.width);
    // Accepts values above 0 up to 1000. An entry of 1200 blanks the field and leaves the earlier
    // value in values_.
    if (v <= 0 || v > 1000) {
        ++filling_;
        set_item_text(f.id, " ");
        --filling_;
    } else {
        // The index comes from the distance to the table's start, so f must be an element of
        // fields_ and not a copy.
        values_[&f - fields_] = v;
    }
    if (f.required) update_ok();
}

void TSmallValuesDialog::update_ok() {
    // Returns while a required value is missing; OK is enabled here but not greyed again, as
    // accepted values are not dropped.
    for (int i = 0; i < count_; ++i)
        if (fields_[i].required && !(values_[i] > 0)) return;
    enable_item(ok_, true);
}

std::unique_ptr<TSmallValuesDialog> make_ts_mass_dialog(ui::Window* owner) {
    // The count has to match the rows of kMassFields. The lambda captures nothing, which lets it
    // pass as a plain function pointer.
    return std::make_unique<TSmallValuesDialog>(
        dialog_resource(ids::ts_mass::kDialog), owner, kMassFields, 6, ids::ts_mass::kOk,
        ids::ts_mass::kCancel, ids::ts_mass::kDefault, &modes_state.ts_mass_done,
        [] { ts_calc_mass_method(g_typedb.loaded); });
}

std::unique_ptr<TSmallValuesDialog> make_ts_volume_dialog(ui::Window* owner) {
    // Here the count is 5, for the rows of kVolumeFields.
    return std::make_unique<TSmallValuesDialog>(
        dialog_resource(ids::ts_volume::kDialog), owner, kVolumeFields, 5, ids::ts_volume::kOk,
        ids::ts_volume::kCancel, ids::ts_volume::kDefault, &modes_state.ts_box_done,
        [] { ts_calc_volume_method(g_typedb.loaded); });
}

// --- Report

namespace {

struct Row {
    const char* label;
    const char* format;
    double value;
};

}  // namespace

void TSmallView::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    ui::DrawContext dc(image);
    const ui::Font old_font = dc.select_font(graph::graph_font());
    const ui::Color old_bk = dc.set_bk_color(ui::rgb(255, 255, 255));
    const ui::Color old_text = dc.text_color();
    const ui::TextMetrics tm = dc.text_metrics();
    // The report is laid out on a grid of the widest character and the line height: with cells of
    // 10 by 16, column 5 and row 2 start at (50, 32).
    const int cw = tm.max_char_width, rh = tm.height;
    auto text = [&](int column, int row, const std::string& s) {
        dc.text_out({column * cw, row * rh}, s);
    };
    auto colour = [&](int done) {
        // Grey marks a method not yet done in this window; its old numbers still show, because the
        // record outlives the window.
        dc.set_text_color(done == 1 ? ui::rgb(0, 0, 0) : ui::rgb(127, 127, 127));
    };
    const ThieleSmallParams& p = modes_state.ts_params;

    colour(modes_state.ts_free_air_done);
    text(5, 2, "Model:");
    text(18, 2, modes_state.ts_model);
    text(5, 3, "Description:");
    text(18, 3, modes_state.ts_description);
    text(5, 5, "Free Air");
    const Row free_air[] = {
        {"Fs", "%10.4f Hz", p.Fs},      {"Re", "%10.4f ohm", p.Re},
        {"Qms", "%10.4f", p.Qms},       {"Qes", "%10.4f", p.Qes},
        {"Qts", "%10.4f", p.Qts},       {"Cmes", "%10.4f uF", p.Cmes},
        {"Lces", "%10.4f mH", p.Lces},  {"Res", "%10.4f ohm", p.Res},
        {"Zmin", "%10.4f ohm", p.Zmin}, {"Zmax", "%10.4f ohm", p.Zmax},
        {"Zavg", "%10.4f ohm", p.Zavg}, {"L1k", "%10.4f mH", p.L1k},
        {"L10k", "%10.4f mH", p.L10k},
    };
    for (int i = 0; i < 13; ++i) {
        text(5, 7 + i, free_air[i].label);
        text(11, 7 + i, format(free_air[i].format, free_air[i].value));
    }

    // The mass and the box measurement give the same parameters.
    struct Field {
        const char* label;
        const char* format;
        double scale;
    };
    // The order must match the values in both columns below, since label, format and scale are
    // found by index. Scale turns the stored value into the unit printed: a Ras of 2500 shows as
    // 2.5000 Kohm.
    static constexpr Field kFields[13] = {
        {"Vas", "%10.4f L", 1},        {"Bl", "%10.4f Tm", 1},        {"dBspl", "%10.4f dB", 1},
        {"Sd", "%10.4f m^2", 1},       {"Cms", "%10.4f mm/N", 1},     {"Mms", "%10.4f g", 1},
        {"Rms", "%10.4f ohm", 1},      {"Cas", "%10.4f mm^5/N", 1e9}, {"Mas", "%10.4f kg/m^4", 1},
        {"Ras", "%10.4f Kohm", 0.001}, {"Rat", "%10.4f Kohm", 0.001}, {"Rmt", "%10.4f ohm", 1},
        {"Mmd", "%10.4f g", 1},
    };
    struct Column {
        int label_column;
        int done;
        std::string title;
        double values[13];
    };
    // Sd appears in both columns, as the record holds one for the two methods.
    const Column columns[] = {
        {30,
         modes_state.ts_mass_done,
         format("Delta Mass %5.2f g", p.delta_mass),
         {p.Vas_mass, p.Bl_mass, p.dBspl_mass, p.Sd, p.Cms_mass, p.Mms_mass, p.Rms_mass, p.Cas_mass,
          p.Mas_mass, p.Ras_mass, p.Rat_mass, p.Rmt_mass, p.Mmd_mass}},
        {58,
         modes_state.ts_box_done,
         format("Box Volume %5.1f L", p.box_volume),
         {p.Vas_box, p.Bl_box, p.dBspl_box, p.Sd, p.Cms_box, p.Mms_box, p.Rms_box, p.Cas_box,
          p.Mas_box, p.Ras_box, p.Rat_box, p.Rmt_box, p.Mmd_box}},
    };
    for (const Column& c : columns) {
        colour(c.done);
        text(c.label_column, 5, c.title);
        for (int i = 0; i < 13; ++i) {
            const Field& f = kFields[i];
            text(c.label_column, 7 + i, f.label);
            text(c.label_column + 6, 7 + i, format(f.format, c.values[i] * f.scale));
        }
    }
    // The previous colours and font go back before the context is released.
    dc.set_text_color(old_text);
    dc.set_bk_color(old_bk);
    dc.select_font(old_font);
}

bool TSmallView::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void TSmallView::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    // Draws the image that TSmallFrame::print has saved.
    restore_view_image(dc, this, g_app.home_path);
}

// --- Frame

TSmallFrame::TSmallFrame() : ui::Frame(IDR_TSMALL) {
    set_text(" Z950 - Thiele & Smalll Parameters");
    auto owned = std::make_unique<TSmallView>();
    // The frame owns the view; this pointer serves for repainting and printing.
    view_ = owned.get();
    set_view(std::move(owned));
    menu_ = make_owner_drawn_menu(*this);
    widget()->resize(600, 400);
    create_toolbar(dialog_resource(ids::thiele_small_toolbar::kToolbar));
    // Each opening starts with the methods undone; the record stays.
    modes_state.ts_free_air_done = modes_state.ts_mass_done = modes_state.ts_box_done = 0;
    std::memset(modes_state.ts_model, 0, sizeof modes_state.ts_model);
    std::memset(modes_state.ts_description, 0, sizeof modes_state.ts_description);

    // The frame is both the target of the commands and the holder of their enabling flags.
    static constexpr CommandRow<TSmallFrame, TSmallFrame> kCommands[] = {
        {ID_TS_FREE_AIR, &TSmallFrame::free_air, nullptr},
        {ID_TS_MASS, &TSmallFrame::mass, &TSmallFrame::mass_enabled},
        {ID_TS_VOLUME, &TSmallFrame::volume, &TSmallFrame::volume_enabled},
        {ID_TS_SAVE, &TSmallFrame::save, &TSmallFrame::save_enabled},
        {ID_TS_READ, &TSmallFrame::read, nullptr},
        {ID_TS_PRINT, &TSmallFrame::print, nullptr},
    };
    add_command_rows(*this, *this, *this, kCommands);
    on_command(ID_TS_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_TS_EXIT, [this] { close(); });
    set_placement(to_placement(g_app.main_placement.current));
    // Beside the Reference window, not over it as a mode window.
    show();
}

TSmallFrame::~TSmallFrame() = default;

void TSmallFrame::free_air() {
    TSmallMenu d(this);
    d.re = last_re;
    const int result = d.run_modal();
    last_re = d.re;
    // The other methods and saving need a Re, so they open after an OK with a positive one.
    // Cancelling later does not lock them again.
    if (result == ui::IDOK && last_re > 0) save_enabled = volume_enabled = mass_enabled = 1;
    update_commands();
    view_->invalidate();
}

void TSmallFrame::mass() {
    make_ts_mass_dialog(this)->run_modal();
    // Redrawn after Cancel as well, which then shows the unchanged record.
    view_->invalidate();
}

void TSmallFrame::volume() {
    make_ts_volume_dialog(this)->run_modal();
    view_->invalidate();
}

void TSmallFrame::save() {
    W3SaveFile d("Save Thiele Small Data to File", default_ts_file_name(g_typedb.loaded),
                 kTsdFilter, this);
    if (d.run_modal() != ui::IDOK) return;
    // An empty string means success; otherwise it is the message to show.
    const std::string error = save_ts_record(d.path());
    if (!error.empty()) show_error(error);
}

void TSmallFrame::read() {
    W3ReadFile d("Read Thiele Small Data from File", default_ts_file_name(g_typedb.loaded),
                 kTsdFilter, this);
    if (d.run_modal() == ui::IDOK) {
        const std::string error = load_ts_record(d.path());
        if (!error.empty()) show_error(error);
    }
    // Tested after a cancelled or failed read too, where methods done earlier keep the commands
    // on.
    if (modes_state.ts_free_air_done == 1 || modes_state.ts_mass_done == 1 ||
        modes_state.ts_box_done == 1)
        save_enabled = volume_enabled = mass_enabled = 1;
    update_commands();
    view_->invalidate();
}

void TSmallFrame::print() {
    save_view_image(view_, g_app.home_path);
    // A failed save leaves no image behind.
    std::FILE* image = open_file_in_dir(kViewImageFile, "rb", g_app.home_path);
    if (!image) {
        show_error(std::string("-tsd 4, ERROR in write ") + kViewImageFile + " file !!!");
        return;
    }
    std::fclose(image);
    ui::print_view(*view_);
}

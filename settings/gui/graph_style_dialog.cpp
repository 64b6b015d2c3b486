/*
 * Lets the user pick a curve style and one of five font sizes. Clicks change only the dialog's own
 * copies, and show_choices redraws the boxes from them; on_ok moves the copies into g_settings and
 * then writes the configuration file.
 */
#include "settings/gui/graph_style_dialog.h"

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"

GraphStyle::GraphStyle(std::string home, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::graph_style::kDialog), owner), home_(std::move(home)) {
    for (int size = 0; size < 5; ++size)
        on(ids::graph_style::kFontSizes[size], ui::Notify::Clicked, [this, size] {
            size_ = size;
            show_choices();
        });
    on(ids::graph_style::kFine, ui::Notify::Clicked, [this] {
        style_ = 1;
        show_choices();
    });
    on(ids::graph_style::kBold, ui::Notify::Clicked, [this] {
        style_ = 2;
        show_choices();
    });
    on(ids::graph_style::kOk, ui::Notify::Clicked, [this] { on_ok(); });
}

void GraphStyle::show_choices() {
    for (int size = 0; size < 5; ++size) check(ids::graph_style::kFontSizes[size], size == size_);
    // Any style other than 2 shows as fine, the same rule as in on_ok, so exactly one style box is
    // checked.
    check(ids::graph_style::kFine, style_ != 2);
    check(ids::graph_style::kBold, style_ == 2);
}

bool GraphStyle::on_init() {
    style_ = g_settings.curve_style;
    size_ = g_settings.font_size_setting;
    show_choices();
    return true;
}

void GraphStyle::on_ok() {
    // Must come before the new size is stored below, as the two would be equal afterwards.
    if (size_ != g_settings.font_size_setting)
        message_box("Restart Program to activate new Font size", "Font Size Changed");
    g_settings.curve_style = style_;
    g_settings.font_size_setting = size_;
    // The same choices as text, the size as one digit (3 becomes "3"), set before the file is
    // written.
    settings::copy_text(g_settings.global_settings[76], style_ == 2 ? "2" : "1");
    settings::copy_text(g_settings.global_settings[77],
                        std::string(1, static_cast<char>('0' + size_)));
    write_sw_config(home_);
    end_dialog(ui::IDOK);
}

void run_graph_style(const std::string& home, ui::Window* owner) {
    GraphStyle dialog(home, owner);
    dialog.run_modal();
}

#pragma once

namespace ui {
class Dialog;
}

// Only digits can be typed into the field `id` of `d`.
void keep_digits(ui::Dialog& d, int id);

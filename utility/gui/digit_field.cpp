/*
 * Drops other characters from a field after each change; text is written back only if it differs.
 */
#include "utility/gui/digit_field.h"

#include <string>

#include "platform/ui/dialog.h"
#include "utility/select_rules.h"

void keep_digits(ui::Dialog& d, int id) {
    d.on(id, ui::Notify::Changed, [&d, id] {
        const std::string text = d.item_text(id);
        const std::string digits = digits_only(text);
        if (digits != text) d.set_item_text(id, digits);
    });
}

/*
 * Turns a menu tree into owner-drawn items, with one top object owning the item texts and the
 * objects for all converted sub-menus. Each converted item carries a pointer to its text, which
 * measure_item and draw_item read back, so the top object must live as long as the menu uses them.
 */
#include "app/gui/my_menu.h"

#include <algorithm>

#include "app/app_state.h"
#include "platform/ui/frame.h"

namespace {

ui::FontSpec menu_font(bool large) {
    return {"Times New Roman", large ? 20 : 16, 400, false};
}

// Left margin of the text, shared by measuring and drawing so that the width matches what is
// drawn.
int pen_start(bool large) {
    return large ? 22 : 20;
}

}  // namespace

CMyMenu::~CMyMenu() {
    if (handle()) set_owner_draw(nullptr);
    detach();
}

void CMyMenu::MakeOwnerDraw(ui::Menu& menu) {
    set_owner_draw(this);
    convert(menu, *this);
}

void CMyMenu::convert(ui::Menu& menu, CMyMenu& top) {
    const int count = menu.item_count();
    for (int pos = 0; pos < count; ++pos) {
        // Both limits are counted on the top object, so they cover the whole tree and not each
        // menu.
        if (static_cast<int>(top.texts_.size()) >= kMaxItems) return;
        // Each string has its own allocation, so the pointer given to the item stays valid when
        // the vector grows.
        top.texts_.push_back(std::make_unique<std::string>(menu.item_text(pos)));
        std::string* text = top.texts_.back().get();
        ui::Menu sub = menu.sub_menu(pos);
        if (sub.handle()) {
            // Past the limit the sub-menu's own entry and everything below it stay plain, though
            // its text already counts towards kMaxItems.
            if (static_cast<int>(top.subs_.size()) >= kMaxSubMenus) continue;
            menu.make_owner_draw(pos, text);
            top.subs_.push_back(std::make_unique<CMyMenu>());
            CMyMenu& child = *top.subs_.back();
            child.attach(sub.handle());
            child.set_owner_draw(&child);
            convert(child, top);
        } else if (text->empty()) {
            menu.make_separator(pos);
        } else {
            menu.make_owner_draw(pos, text);
        }
    }
}

void CMyMenu::measure_item(ui::MeasureItem& m) {
    const auto* text = static_cast<const std::string*>(m.data);
    const int len = text ? static_cast<int>(text->size()) : 0;
    const bool large = g_app.menu_scale >= 2;
    m.height = large ? 25 : 20;
    // The width the face had where these menus were designed; a wider face
    // gets the room its text takes, so that no item is cut off.
    std::string shown;
    // Drops each '&' and keeps the character after it: "&File" measures as "File", "&&" as "&",
    // and a trailing '&' adds nothing.
    for (size_t i = 0; text && i < text->size(); ++i)
        if ((*text)[i] != '&' || ++i < text->size()) shown += (*text)[i];
    const int drawn = pen_start(large) + ui::text_advance(shown, menu_font(large)) + 8;
    m.width = std::max(large ? 7 * len + 20 : 6 * len + 16, drawn);
}

void CMyMenu::draw_item(ui::DrawItem& d) {
    const auto* text = static_cast<const std::string*>(d.data);
    if (!text || !d.painter) return;
    const bool large = g_app.menu_scale >= 2;
    const ui::FontSpec plain = menu_font(large);
    ui::FontSpec underlined = plain;
    underlined.underline = true;
    d.painter->fill_rect(d.rect, d.painter->back_color());
    // Painted over the background just filled, so an item that loses the selection is cleared on
    // its next drawing.
    if (d.selected && (d.action & (ui::DrawItem::DrawEntire | ui::DrawItem::Select)))
        d.painter->fill_rect(d.rect, 0xE1E1E1);
    int x = d.rect.left + pen_start(large);
    const int y = d.rect.top;
    // Reads '&' the same way as measure_item, and underlines the character that follows it.
    for (size_t i = 0; i < text->size(); ++i) {
        if ((*text)[i] == '&') {
            if (++i >= text->size()) break;
            x += d.painter->draw_char(x, y, (*text)[i], underlined);
        } else {
            x += d.painter->draw_char(x, y, (*text)[i], plain);
        }
    }
}

std::unique_ptr<CMyMenu> make_owner_drawn_menu(ui::Frame& frame) {
    if (g_app.menu_scale <= 0) return nullptr;
    auto menu = std::make_unique<CMyMenu>();
    ui::Menu bar = frame.menu();
    if (!menu->attach(bar.handle())) return nullptr;
    // The top object is both the menu to convert and the owner of what the conversion creates.
    menu->MakeOwnerDraw(*menu);
    return menu;
}

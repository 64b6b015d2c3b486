#pragma once
// Menus of frames: a handle on a menu bar or a pop-up menu, built from a
// MENU resource. Items are addressed by position or by command id, as the
// program's menu code does. Items may be owner-drawn: the menu's OwnerDraw
// object then measures and paints them.

#include <string>
#include <string_view>

#include <QPointer>
#include <QWidget>

#include "platform/ui/window.h"

class QImage;

namespace ui {

struct MenuTemplate;

// A font as an owner-drawn item asks for it.
struct FontSpec {
    std::string face;
    int height = 0;  // character-cell height in pixels
    int weight = 400;
    bool underline = false;
};

// What an owner-drawn item may paint with. Colours are 0x00BBGGRR.
class ItemPainter {
  public:
    virtual ~ItemPainter() = default;
    virtual unsigned text_color() const = 0;
    virtual unsigned back_color() const = 0;
    virtual void fill_rect(const Rect& r, unsigned color) = 0;
    // Draws one character with its cell's top left at (x, y); returns its
    // advance width in that font.
    virtual int draw_char(int x, int y, char ch, const FontSpec& font) = 0;
};

// The advance of `text` drawn one character at a time in `font`, as
// ItemPainter::draw_char moves the pen.
int text_advance(std::string_view text, const FontSpec& font);

struct MeasureItem {
    void* data = nullptr;
    int width = 0, height = 0;  // filled by the handler
};

struct DrawItem {
    enum Action { DrawEntire = 1, Select = 2, Focus = 4 };
    void* data = nullptr;
    int action = DrawEntire;
    bool selected = false;
    Rect rect;
    ItemPainter* painter = nullptr;
};

class OwnerDraw {
  public:
    virtual ~OwnerDraw() = default;
    virtual void measure_item(MeasureItem& m) = 0;
    virtual void draw_item(DrawItem& d) = 0;
};

class Menu {
  public:
    Menu() = default;
    explicit Menu(QWidget* handle) : handle_(handle) {}
    virtual ~Menu() = default;

    // The menu bar or pop-up this object stands for.
    QWidget* handle() const { return handle_; }
    bool attach(QWidget* handle);
    QWidget* detach();

    int item_count() const;
    std::string item_text(int pos) const;
    // Command id of the item; 0 for separators, -1 for pop-ups.
    int item_id(int pos) const;
    bool is_separator(int pos) const;
    // The pop-up the item opens; an empty handle when it opens none.
    Menu sub_menu(int pos) const;

    void make_separator(int pos);
    // Makes the item owner-drawn with `data` (the item keeps its command and
    // its pop-up).
    void make_owner_draw(int pos, void* data);
    bool is_owner_draw(int pos) const;
    // The object that measures and draws the owner-drawn items of this menu.
    void set_owner_draw(OwnerDraw* handler);

    // By command id, anywhere in the tree.
    void enable_item(int id, bool on);
    void check_item(int id, bool on);
    bool is_item_enabled(int id) const;
    bool is_item_checked(int id) const;

    // Builds a menu bar (for a frame) or pop-up from a template.
    static QWidget* build(const MenuTemplate& t, QWidget* parent);

  private:
    QPointer<QWidget> handle_;
};

// Paints an owner-drawn item on an image (tests and previews).
void paint_owner_item(OwnerDraw& handler, DrawItem item, QImage& image);

}  // namespace ui

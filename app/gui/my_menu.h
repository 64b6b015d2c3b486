#pragma once
// Owner-drawn menus for the enlarged font sizes: the whole menu tree of a
// frame drawn in "Times New Roman" at the size g_app.menu_scale asks for.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/menu.h"

namespace ui {
class Frame;
}

class CMyMenu : public ui::Menu, public ui::OwnerDraw {
  public:
    static constexpr int kMaxItems = 100;
    static constexpr int kMaxSubMenus = 30;

    CMyMenu() = default;
    ~CMyMenu() override;

    // Converts every item of `menu` and its sub-menus; called on the top
    // object with its own menu. Items beyond the limits stay plain.
    void MakeOwnerDraw(ui::Menu& menu);

    void measure_item(ui::MeasureItem& m) override;
    void draw_item(ui::DrawItem& d) override;

    int item_text_count() const { return static_cast<int>(texts_.size()); }
    int sub_menu_count() const { return static_cast<int>(subs_.size()); }

  private:
    void convert(ui::Menu& menu, CMyMenu& top);
    std::vector<std::unique_ptr<std::string>> texts_;
    std::vector<std::unique_ptr<CMyMenu>> subs_;
};

// What a frame does after its creation: with g_app.menu_scale above 0 its menu
// becomes owner-drawn; the frame keeps the returned object until it is
// destroyed (none at scale 0).
std::unique_ptr<CMyMenu> make_owner_drawn_menu(ui::Frame& frame);

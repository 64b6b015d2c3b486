/*
 * Checks resource definitions from their text through to what is drawn. The first tests feed
 * definition text to Resources and look the results up by id, for good input and for broken input.
 * The font tests ask which face and size the platform really delivers, and hold menus and the
 * drawing context to the same cell height. The last test builds a menu from a template and lets
 * Owner size and paint an item, then paints one directly to read back a pixel.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/draw.h"
#include "platform/ui/fonts.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

namespace {

using namespace ui;

TEST(Resources, ParsesEveryKindOfDefinition) {
    Resources r;
    // In a raw string, \n and \" reach the parser as two characters each, so the line break and
    // quotes expected below come from its own decoding.
    r.add_text(R"(
DIALOG 10 11 12 100 60 "Caption \"q\"" NOCLOSE
  FONT "Courier New"
  CTEXT 1001 "line 1\nline 2" 5 5 90 20
  COMBOBOX 5 "" 5 30 50 60 DROPDOWN SORT   # comment
END
MENU 20
  POPUP "&Menu"
    ITEM 1 "&Run" CHECKED
    SEPARATOR
  END
  ITEM 2 "E&xit" DISABLED
END
ACCELERATORS 20
  "t" 1
  VK_F5 2 CONTROL SHIFT
END
TOOLBAR 30 31 32
  BUTTON 1 "Run"
  SEPARATOR
END
STRINGTABLE
  1 "Make a Measurement\nRun"
END
ICON 128 "icon.xpm"
)",
               "sample");
    // The message is evaluated on failure only, so front() is not called on an empty list.
    ASSERT_TRUE(r.errors().empty()) << r.errors().front();
    int variant = -1;
    const DialogTemplate* d = r.dialog(12, &variant);
    ASSERT_NE(d, nullptr);
    // The variant is the zero-based place of the id in the definition's list: 12 is third in "10
    // 11 12", so 2. Toolbar 31 below gives 1 in the same way.
    EXPECT_EQ(variant, 2);
    EXPECT_EQ(d->caption, "Caption \"q\"");
    EXPECT_EQ(d->font, "Courier New");
    EXPECT_TRUE(d->flags & kNoClose);
    ASSERT_EQ(d->controls.size(), 2u);
    EXPECT_EQ(d->controls[0].text, "line 1\nline 2");
    EXPECT_TRUE(d->controls[0].flags & kCenter);
    EXPECT_EQ(d->controls[1].kind, ControlKind::ComboBox);
    // Equality, not a mask: the trailing # comment must add no flag.
    EXPECT_EQ(d->controls[1].flags, kDropDown | kSort);
    EXPECT_EQ(d->controls[1].cy, 60);

    const MenuTemplate* m = r.menu(20);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 2u);
    EXPECT_EQ(m->items[0].items[0].flags, kChecked);
    EXPECT_EQ(m->items[0].items[1].kind, MenuItemTemplate::Separator);
    EXPECT_EQ(m->items[1].flags, kDisabled);

    const auto* a = r.accelerators(20);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 2u);
    EXPECT_EQ((*a)[0].vk, 'T');
    EXPECT_EQ((*a)[1].vk, VK_F1 + 4);
    EXPECT_EQ((*a)[1].modifiers, kModControl | kModShift);

    // The separator counts as an entry, so one button and one separator make 2.
    EXPECT_EQ(r.toolbar(31, &variant)->buttons.size(), 2u);
    EXPECT_EQ(variant, 1);
    EXPECT_EQ(r.string(1), "Make a Measurement\nRun");
    EXPECT_EQ(r.string(2), std::nullopt);
    EXPECT_EQ(r.icon_path(128), "icon.xpm");
    EXPECT_EQ(r.dialog(13), nullptr);
}

TEST(Resources, ErrorsNameTheLineAndDropTheDefinition) {
    Resources r;
    r.add_text(
        "DIALOG 1 2 3 10 10 \"x\"\n  BUTTON 5 \"b\" 1 1 1 1\nEND\nMENU 7\n  ITEM x "
        "\"y\"\nEND\nSTRINGTABLE\n  3 \"open\nEND\n",
        "bad.rc");
    // One error for each definition: the button without its own, the item whose id is no number,
    // and the string left open. Lines count from 1, so the ITEM line after the three dialog lines
    // and MENU is 5.
    ASSERT_EQ(r.errors().size(), 3u);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the rest
    // of the wording is free to change.
    EXPECT_EQ(r.errors()[0].rfind("bad.rc:2: ", 0), 0u) << r.errors()[0];
    EXPECT_EQ(r.errors()[1].rfind("bad.rc:5: ", 0), 0u) << r.errors()[1];
    EXPECT_EQ(r.errors()[2].rfind("bad.rc:8: unterminated", 0), 0u) << r.errors()[2];
    EXPECT_EQ(r.dialog(1), nullptr);
    EXPECT_EQ(r.menu(7), nullptr);
}

TEST(Fonts, ProgramFaceNamesMapToMetricCompatibleFaces) {
    struct Case {
        const char* name;
        const char* family;
        bool fixed;
    };
    for (const Case& c : {Case{"Courier New", "Liberation Mono", true},
                          Case{"Times New Roman", "Liberation Serif", false},
                          Case{"MS Sans Serif", "Liberation Sans", false}}) {
        // QFontInfo describes the font the system matched, not the one requested, so this needs
        // the Liberation faces installed.
        QFontInfo info(font_by_points(c.name, 10));
        EXPECT_EQ(info.family().toStdString(), c.family) << c.name;
        EXPECT_EQ(info.fixedPitch(), c.fixed) << c.name;
    }
    // The weight is given as part of the face name.
    EXPECT_TRUE(QFontInfo(font_by_name("Courier New Bold", 16)).bold());
}

// A positive height is the character cell, for owner-drawn menu items as for
// the drawing context: "Times New Roman" 16 and 20 are cells of 16 and 20.
TEST(Fonts, CellHeightsAreTheSameForMenusAndDrawing) {
    for (const char* face : {"Times New Roman", "Courier New", "MS Sans Serif"}) {
        for (int cell : {16, 20}) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(cell));
            QFontMetrics m(font_by_name(face, cell));
            EXPECT_EQ(m.ascent() + m.descent(), cell);
            QImage img(8, 8, QImage::Format_RGB32);
            DrawContext dc(&img);
            dc.select_font({face, cell});
            EXPECT_EQ(dc.text_metrics().height, cell);
            EXPECT_EQ(dc.text_extent("Functions").cx, m.horizontalAdvance("Functions"));
        }
    }
    // A negative height is the em height.
    EXPECT_EQ(font_by_em("Courier New", 20).pixelSize(), 20);
}

// Items whose size and look come from the owner.
class Owner : public OwnerDraw {
  public:
    void measure_item(MeasureItem& m) override {
        m.width = 300;
        m.height = 40;
    }
    void draw_item(DrawItem& d) override {
        // The fill shows the selection state, which the pixel check at the end relies on.
        d.painter->fill_rect(d.rect, d.selected ? 0x0000FF : d.painter->back_color());
        ++draws;
    }
    int draws = 0;
};

TEST(OwnerDrawMenu, OwnerMeasuresAndPaintsItsItems) {
    MenuTemplate t;
    MenuItemTemplate popup;
    popup.kind = MenuItemTemplate::Popup;
    popup.text = "&Menu";
    popup.items.push_back({MenuItemTemplate::Item, 1, "&Run", 0, {}});
    popup.items.push_back({MenuItemTemplate::Item, 2, "", 0, {}});
    t.items.push_back(popup);
    std::unique_ptr<QWidget> bar(Menu::build(t, nullptr));
    Menu top(bar.get());
    Menu sub = top.sub_menu(0);
    auto* qmenu = static_cast<QMenu*>(sub.handle());
    Owner owner;
    sub.set_owner_draw(&owner);
    sub.make_owner_draw(0, &owner);
    // Position 1 held command 2 with an empty text.
    sub.make_separator(1);
    EXPECT_TRUE(sub.is_owner_draw(0));
    EXPECT_TRUE(sub.is_separator(1));
    EXPECT_EQ(sub.item_id(0), 1);  // keeps its command
    // Lower bounds, as the popup may add its own borders to the 300 by 40 that Owner measured.
    EXPECT_GE(qmenu->sizeHint().width(), 300);
    EXPECT_GE(qmenu->sizeHint().height(), 40);
    // grab() renders the menu without popping it up, which is what makes Owner paint.
    QImage img = qmenu->grab().toImage();
    EXPECT_GE(owner.draws, 1);

    QImage item(20, 10, QImage::Format_RGB32);
    DrawItem d;
    d.rect = {0, 0, 20, 10};
    d.selected = true;
    paint_owner_item(owner, d, item);
    // The selected fill 0x0000FF has its red in the low byte, while QImage gives 0xAARRGGBB, so
    // red reads back as 0xFFFF0000.
    EXPECT_EQ(item.pixel(5, 5), 0xFFFF0000u);  // 0x00BBGGRR colours
}

}  // namespace

/*
 * Paints each scroll bar in layers: the plain track first, then the base style's arrows, then a
 * thumb darker than the track. Other controls go to the base style untouched. The look wraps the
 * application's current style once and stays in place as the style itself.
 */
#include "platform/ui/scroll_bars.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

namespace ui::detail {

namespace {

class ScrollBarLook : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(opt);
        if (cc != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(cc, opt, p, w);
            return;
        }
        p->fillRect(opt->rect, opt->palette.color(QPalette::Window));
        QStyleOptionSlider arrows(*bar);
        // Leaves the base style only the arrows that were asked for. The thumb below goes by the
        // unchanged option.
        arrows.subControls &= SC_ScrollBarAddLine | SC_ScrollBarSubLine;
        QProxyStyle::drawComplexControl(cc, &arrows, p, w);
        // With an empty range there is nothing to scroll, so just the track and arrows show.
        if (!(bar->subControls & SC_ScrollBarSlider) || bar->maximum <= bar->minimum) return;
        const QRect thumb = subControlRect(cc, bar, SC_ScrollBarSlider, w);
        if (!thumb.isValid()) return;
        const bool held =
            (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
        p->save();
        p->setPen(opt->palette.color(QPalette::Dark));
        p->setBrush(opt->palette.color(QPalette::Button).darker(held ? 140 : 120));
        // The one-pixel outline adds a pixel to the right and bottom: a thumb 16 wide gets a
        // rectangle 13 wide from 1, painted over 1 to 14, which leaves a pixel free on both sides.
        p->drawRect(thumb.adjusted(1, 1, -2, -2));
        p->restore();
    }
};

}  // namespace

void install_scroll_bar_look() {
    // A repeated call ends here, as the style is then already this look.
    if (!qApp || dynamic_cast<ScrollBarLook*>(QApplication::style())) return;
    // The application takes the look, and the look the base style.
    QApplication::setStyle(new ScrollBarLook(QApplication::style()->name()));
}

}  // namespace ui::detail

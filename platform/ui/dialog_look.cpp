#include "platform/ui/dialog_look.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ui {

QString shown_static_text(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&') {
            if (i + 1 < raw.size() && raw[i + 1] == '&')
                ++i;
            else
                continue;
        }
        out += raw[i];
    }
    return out;
}

QString shown_static_text(std::string_view raw) {
    return shown_static_text(QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())));
}

namespace {

// Lines of a static text as both the drawing and the measuring take them:
// broken at '\n', wrapped at word boundaries, and inside a word longer than
// the line. Calls draw(layout, top) for each paragraph.
template <typename Draw>
QSize lay_out(const QFont& font, const QString& text, int width, int align, Draw&& draw) {
    if (text.isEmpty()) return {0, 0};
    QFontMetrics fm(font);
    QTextOption option(Qt::Alignment(align) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int y = 0;
    qreal widest = 0;
    for (const QString& paragraph : text.split('\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        const int top = y;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y - top));
            widest = std::max(widest, line.naturalTextWidth());
            y += fm.height();
        }
        layout.endLayout();
        draw(layout, top);
    }
    return {static_cast<int>(std::ceil(widest)), y};
}

}  // namespace

QSize static_text_size(const QFont& font, const QString& text, int width, int align) {
    return lay_out(font, text, width, align, [](QTextLayout&, int) {});
}

void draw_static_text(QPainter& p, const QRect& r, const QString& text, int align) {
    lay_out(p.font(), text, r.width(), align, [&](QTextLayout& layout, int top) {
        layout.draw(&p, QPointF(r.left(), r.top() + top));
    });
}

GroupBoxLook group_box_look(const QFont& font, const QString& title, QSize size) {
    QFontMetrics fm(font);
    const int h = fm.height();
    GroupBoxLook look;
    look.frame = QRect(0, h / 2, size.width(), size.height() - h / 2);
    QString shown = shown_static_text(title);
    if (!shown.isEmpty()) {
        const int pad = 2;
        int left = h / 2;
        int w = std::min(fm.horizontalAdvance(shown) + 2 * pad, size.width() - 2 * left);
        look.title = QRect(left, 0, std::max(0, w), h);
    }
    return look;
}

QRect group_box_inside(const GroupBoxLook& look) {
    // Two pixels of line and one clear.
    QRect in = look.frame.adjusted(3, 3, -3, -3);
    if (!look.title.isEmpty()) in.setTop(std::max(in.top(), look.title.bottom() + 2));
    return in;
}

}  // namespace ui

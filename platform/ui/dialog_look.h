#pragma once
// How the dialog layer draws and measures what its controls show, for the
// controls themselves and for checks that a template's texts fit.

#include <string_view>

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace ui {

// Static texts show "&&" as "&" and drop a single "&" (the mnemonic mark).
QString shown_static_text(std::string_view raw);
QString shown_static_text(const QString& raw);

// The lines of a static text that wraps at `width`: broken at '\n', at
// blanks (dropped there), and inside a word only where it is longer than a
// line, so that a path stays whole where it fits.
QStringList static_text_lines(const QFont& font, const QString& text, int width);
// The size it takes so. `align` as Qt's alignment flags.
QSize static_text_size(const QFont& font, const QString& text, int width,
                       int align = Qt::AlignLeft);
// The width of its widest word, which a box grows to where it can.
int widest_word(const QFont& font, const QString& text);
// Draws it so, in the painter's font and pen.
void draw_static_text(QPainter& p, const QRect& r, const QString& text, int align = Qt::AlignLeft);

// A group box of `size`: the frame's top line runs through the middle of the
// title, the title stands on the frame near its left end.
struct GroupBoxLook {
    QRect frame;  // the outer edge of the frame's two-pixel line
    QRect title;  // the title with its clear space on the line
};
GroupBoxLook group_box_look(const QFont& font, const QString& title, QSize size);
// What a group box's content must stay inside so that it touches neither
// the frame nor the title.
QRect group_box_inside(const GroupBoxLook& look);

}  // namespace ui

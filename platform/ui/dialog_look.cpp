#include "platform/ui/dialog_look.h"

#include <QFontMetrics>
#include <QPainter>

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

// The lines of one paragraph at `width`, broken as a static text breaks
// them: at blanks (the blanks at a break are dropped), and inside a word
// only where the word alone is wider than the line. A path or a name with
// ':' or a backslash in it so stays whole where it fits.
QStringList paragraph_lines(const QFontMetrics& fm, const QString& paragraph, int width) {
    QStringList lines;
    QString line;
    bool fresh = true;  // nothing of the paragraph placed yet: its leading blanks stay
    const qsizetype n = paragraph.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i;
        while (j < n && paragraph[j] == ' ') ++j;
        qsizetype k = j;
        while (k < n && paragraph[k] != ' ') ++k;
        const QString blanks = paragraph.mid(i, j - i);
        QString word = paragraph.mid(j, k - j);
        i = k;
        const QString joined = line + blanks + word;
        if (fresh || !line.isEmpty()) {
            if (fm.horizontalAdvance(joined) <= width) {
                line = joined;
                fresh = false;
                continue;
            }
            if (word.isEmpty()) continue;  // trailing blanks past the edge
            if (!line.isEmpty()) lines.append(line);
            line.clear();
        }
        fresh = false;
        while (fm.horizontalAdvance(word) > width && word.size() > 1) {
            qsizetype fits = 1;
            while (fits + 1 < word.size() && fm.horizontalAdvance(word.left(fits + 1)) <= width)
                ++fits;
            lines.append(word.left(fits));
            word = word.mid(fits);
        }
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty()) lines.append(line);
    return lines;
}

}  // namespace

QStringList static_text_lines(const QFont& font, const QString& text, int width) {
    QStringList lines;
    if (text.isEmpty()) return lines;
    QFontMetrics fm(font);
    for (const QString& paragraph : text.split('\n'))
        lines += paragraph_lines(fm, paragraph, std::max(1, width));
    return lines;
}

namespace {

// Both the drawing and the measuring take the lines so. Calls draw(line,
// top) for each line.
template <typename Draw>
QSize lay_out(const QFont& font, const QString& text, int width, Draw&& draw) {
    QFontMetrics fm(font);
    int y = 0, widest = 0;
    for (const QString& line : static_text_lines(font, text, width)) {
        widest = std::max(widest, fm.horizontalAdvance(line));
        draw(line, y);
        y += fm.height();
    }
    return {widest, y};
}

}  // namespace

QSize static_text_size(const QFont& font, const QString& text, int width, int) {
    return lay_out(font, text, width, [](const QString&, int) {});
}

int widest_word(const QFont& font, const QString& text) {
    QFontMetrics fm(font);
    int widest = 0;
    for (const QString& paragraph : text.split('\n'))
        for (const QString& word : paragraph.split(' ', Qt::SkipEmptyParts))
            widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

void draw_static_text(QPainter& p, const QRect& r, const QString& text, int align) {
    const int line_height = QFontMetrics(p.font()).height();
    lay_out(p.font(), text, r.width(), [&](const QString& line, int top) {
        p.drawText(QRect(r.left(), r.top() + top, r.width(), line_height),
                   (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine, line);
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

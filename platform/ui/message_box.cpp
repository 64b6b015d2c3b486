#include "platform/ui/message_box.h"

#include <algorithm>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/dialog.h"
#include "platform/ui/fonts.h"
#include "platform/ui/modal.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/ui_init.h"

namespace ui {

namespace {

QString qstr(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// The box would cut a word wider than its narrowest line off at its edge;
// such a word may break after any of its characters instead.
QString breakable(const QString& text, const QFontMetrics& fm, int line) {
    QString out;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString word = text.mid(at, end - at);
        if (fm.horizontalAdvance(word) <= line) {
            out += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i) {
                out += word[i];
                if (i + 1 < word.size() && !word[i + 1].isLowSurrogate())
                    out += QChar(0x200B);  // zero-width space
            }
        }
        for (at = end; at < text.size() && text[at].isSpace(); ++at) out += text[at];
    }
    return out;
}

int show_box(Window* owner, const QString& shown, std::string_view text, std::string_view caption,
             MessageIcon icon, MessageButtons buttons) {
    detail::ensure_init();
    QWidget* parent =
        owner && owner->widget() ? owner->widget()->window() : QApplication::activeWindow();
    QMessageBox box(parent);
    // The look of the template boxes: their face at the program's variant, the program's icon.
    const DialogTemplate look;
    box.setFont(font_by_points(look.font, look.points[current_variant()]));
    if (std::string icon = resources().icon_path(resources().program_icon()); !icon.empty())
        box.setWindowIcon(QIcon(QString::fromStdString(icon)));
    box.setWindowTitle(qstr(caption));
    // The width a box wraps its text to before it grows.
    const int line = std::min(available_area(nullptr, parent).width() / 2, 500);
    box.setText(breakable(shown, QFontMetrics(box.font()), line));
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::None:
            break;
    }
    struct B {
        const char* label;
        int id;
        QMessageBox::ButtonRole role;
    };
    std::vector<B> list;
    switch (buttons) {
        case MessageButtons::Ok:
            list = {{"OK", IDOK, QMessageBox::AcceptRole}};
            break;
        case MessageButtons::OkCancel:
            list = {{"OK", IDOK, QMessageBox::AcceptRole},
                    {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
            break;
        case MessageButtons::YesNo:
            list = {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole}};
            break;
        case MessageButtons::YesNoCancel:
            list = {{"&Yes", IDYES, QMessageBox::YesRole},
                    {"&No", IDNO, QMessageBox::NoRole},
                    {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
            break;
        case MessageButtons::RetryCancel:
            list = {{"&Retry", IDRETRY, QMessageBox::AcceptRole},
                    {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
            break;
    }
    QPushButton* escape = nullptr;
    for (const B& b : list) {
        QPushButton* pb = box.addButton(QString::fromLatin1(b.label), b.role);
        pb->setProperty("z950_id", b.id);
        if (b.id == IDCANCEL || (list.size() == 1 && b.id == IDOK)) escape = pb;
    }
    box.setDefaultButton(static_cast<QPushButton*>(box.buttons().first()));
    box.setEscapeButton(escape);
    if (!escape) box.setWindowFlags(box.windowFlags() & ~Qt::WindowCloseButtonHint);

    ModalInfo info;
    info.kind = ModalKind::MessageBox;
    info.widget = &box;
    info.caption = std::string(caption);
    info.text = std::string(text);
    detail::announce_modal(info);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked) return clicked->property("z950_id").toInt();
    return escape ? escape->property("z950_id").toInt() : IDCANCEL;
}

}  // namespace

int message_box(Window* owner, std::string_view text, std::string_view caption, MessageIcon icon,
                MessageButtons buttons) {
    return show_box(owner, qstr(text), text, caption, icon, buttons);
}

int message_box_utf8(Window* owner, std::string_view text, std::string_view caption,
                     MessageIcon icon, MessageButtons buttons) {
    return show_box(owner, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    text, caption, icon, buttons);
}

}  // namespace ui

/*
 * Shows a modal message box and returns the id of the button that answered it. show_box() builds
 * the dialog, wraps the text to the screen, moves it into a scrolling TextPane when the box would
 * be too tall, announces the box and then blocks in exec(). A click stores the button's id in
 * Box::answer; Esc and the close box are turned into a click on the escape button, so they take
 * the same path. The two public functions differ in how the bytes of the text are decoded.
 */
#include "platform/ui/message_box.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/ui/dialog.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/fonts.h"
#include "platform/ui/modal.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/text_pane.h"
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
    // Alternates between a word and the white space behind it; spaces and line breaks are copied
    // unchanged.
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString word = text.mid(at, end - at);
        if (fm.horizontalAdvance(word) <= line) {
            out += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i) {
                out += word[i];
                // No break goes after the last character, nor inside a surrogate pair, which would
                // split one character in two. An overlong ABC becomes A, break, B, break, C.
                if (i + 1 < word.size() && !word[i + 1].isLowSurrogate())
                    out += QChar(0x200B);  // zero-width space
            }
        }
        for (at = end; at < text.size() && text[at].isSpace(); ++at) out += text[at];
    }
    return out;
}

QIcon icon_of(MessageIcon icon, const QStyle* style) {
    switch (icon) {
        case MessageIcon::Error:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case MessageIcon::Warning:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case MessageIcon::Information:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
        case MessageIcon::Question:
            return style->standardIcon(QStyle::SP_MessageBoxQuestion);
        case MessageIcon::None:
            break;
    }
    // A null icon makes show_box() leave out the picture.
    return {};
}

// The box: its icon, its text (in a pane that scrolls where the screen
// cannot hold it) and its buttons.
class Box : public QDialog {
  public:
    explicit Box(QWidget* parent) : QDialog(parent) {}
    // The button that Esc and the close box press; null when the choice offers no way out, as with
    // Yes and No.
    QPushButton* escape = nullptr;
    // Stays 0 until a button is clicked.
    int answer = 0;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            // Esc is swallowed even without an escape button: QDialog would otherwise reject the
            // box with no button pressed.
            if (escape) escape->click();
            return;
        }
        // A button's underlined letter answers without Alt too.
        if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
            for (QPushButton* b : findChildren<QPushButton*>())
                if (const QKeySequence k = b->shortcut(); !k.isEmpty() && k[0].key() == e->key()) {
                    // For "&Yes" Qt makes the shortcut Alt+Y, whose key() is Key_Y, so a plain Y
                    // matches. The click ends the box, so the search stops here.
                    b->click();
                    return;
                }
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // The close itself is refused; the box ends through the click, which records the answer,
        // or stays open when there is no escape button.
        e->ignore();
        if (escape) escape->click();
    }
};

int show_box(Window* owner, const QString& shown, std::string_view text, std::string_view caption,
             MessageIcon icon, MessageButtons buttons) {
    detail::ensure_init();
    // Without an owner that has a widget the box belongs to whichever window is active, which may
    // be none.
    QWidget* parent =
        owner && owner->widget() ? owner->widget()->window() : QApplication::activeWindow();
    Box box(parent);
    // The look of the template boxes: their face at the program's variant, the program's icon.
    const DialogTemplate look;
    box.setFont(font_by_points(look.font, look.points[current_variant()]));
    if (std::string path = resources().icon_path(resources().program_icon()); !path.empty())
        box.setWindowIcon(QIcon(QString::fromStdString(path)));
    box.setWindowTitle(qstr(caption));

    auto* grid = new QGridLayout(&box);
    // The layout sets the box's size from its contents, so the user cannot resize it and a new
    // label or pane size carries through to the box.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    if (const QIcon i = icon_of(icon, box.style()); !i.isNull()) {
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        auto* picture = new QLabel(&box);
        picture->setPixmap(i.pixmap(size, size));
        grid->addWidget(picture, 0, 0, Qt::AlignTop);
    }

    const QRect area = available_area(nullptr, parent);
    const QFontMetrics fm(box.font());
    auto* label = new QLabel(&box);
    label->setObjectName("message");
    // Text with angle brackets is shown as it stands, not taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(label, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    // As wide as its longest line as far as the screen lets the box be, and
    // wrapped there: a line is never cut at the box's edge.
    auto wrap = [&](int most) {
        // A tiny or negative width, left over on a small screen, still gives about eight
        // characters a line.
        most = std::max(most, fm.averageCharWidth() * 8);
        label->setText(breakable(shown, fm, most));
        // In the huge rectangle lines end only at the text's own line breaks. With most at 600, a
        // longest line of 240 gives a width of 241; one of 900 gives 600 and is wrapped.
        const int width = std::min(
            most, fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, label->text()).width() + 1);
        label->setFixedSize(width, label->heightForWidth(width));
    };

    struct B {
        const char* label;
        int id;
        QDialogButtonBox::ButtonRole role;
    };
    std::vector<B> list;
    switch (buttons) {
        case MessageButtons::Ok:
            list = {{"OK", IDOK, QDialogButtonBox::AcceptRole}};
            break;
        case MessageButtons::OkCancel:
            list = {{"OK", IDOK, QDialogButtonBox::AcceptRole},
                    {"Cancel", IDCANCEL, QDialogButtonBox::RejectRole}};
            break;
        case MessageButtons::YesNo:
            list = {{"&Yes", IDYES, QDialogButtonBox::YesRole},
                    {"&No", IDNO, QDialogButtonBox::NoRole}};
            break;
        case MessageButtons::YesNoCancel:
            list = {{"&Yes", IDYES, QDialogButtonBox::YesRole},
                    {"&No", IDNO, QDialogButtonBox::NoRole},
                    {"Cancel", IDCANCEL, QDialogButtonBox::RejectRole}};
            break;
        case MessageButtons::RetryCancel:
            list = {{"&Retry", IDRETRY, QDialogButtonBox::AcceptRole},
                    {"Cancel", IDCANCEL, QDialogButtonBox::RejectRole}};
            break;
    }
    auto* row = new QDialogButtonBox(&box);
    row->setCenterButtons(
        box.style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, &box));
    grid->addWidget(row, 1, 0, 1, 2);
    QPushButton* first = nullptr;
    for (const B& b : list) {
        QPushButton* pb = row->addButton(QString::fromLatin1(b.label), b.role);
        pb->setProperty("z950_id", b.id);
        // The id is copied because b ends with the loop. done() makes exec() return.
        QObject::connect(pb, &QPushButton::clicked, &box, [&box, id = b.id] {
            box.answer = id;
            box.done(id);
        });
        if (!first) first = pb;
        // Cancel is the way out, or OK when it is the sole button. Yes and No alone leave escape
        // null.
        if (b.id == IDCANCEL || (list.size() == 1 && b.id == IDOK)) box.escape = pb;
    }
    first->setDefault(true);
    follow_focus(&box, [](QWidget* focus) { return focus; });
    first->setFocus(Qt::OtherFocusReason);
    // With no escape button the close box would do nothing, so it is taken off the frame.
    if (!box.escape) box.setWindowFlags(box.windowFlags() & ~Qt::WindowCloseButtonHint);

    // Within the room the dialogs are fitted to: a text taller than that
    // scrolls in a pane, the buttons staying in view. Fitted again when the
    // window system draws another frame than the one it was fitted to.
    TextPane* pane = nullptr;
    // What the box adds beside its text: margins and the icon.
    grid->activate();
    const int beside = label->x() + grid->contentsMargins().right();
    const int around = TextPane::around(box.style());
    // The text width of the last wrap; -1 while nothing has been wrapped.
    int wrapped_to = -1;
    // Runs once before the box is shown and again for a changed frame. It works on the locals here
    // by reference, so it must not be called after show_box() has returned.
    auto fit = [&](const QMargins& frame) {
        const int room = area.height() - frame.top() - frame.bottom();
        const int across = area.width() - frame.left() - frame.right() - beside;
        // Wraps again only when the width has changed; another height alone leaves the lines as
        // they are.
        if (const int most = pane ? across - around : across; most != wrapped_to) {
            wrap(most);
            wrapped_to = most;
            if (pane) pane->setFixedWidth(label->width() + around);
        }
        // Back to the full height first, so that a pane shortened by an earlier fit can grow when
        // there is more room.
        if (pane) pane->setFixedHeight(label->height());
        box.adjustSize();
        const int over = box.height() - room;
        // A box that fits is placed without a pane. Once made, the pane stays, even if a later fit
        // could do without it.
        if (over <= 0 && !pane) return place_modal(&box, parent);
        if (!pane) {
            pane = new TextPane(&box);
            // The layout hands back the label's item, which is ours to free.
            delete grid->replaceWidget(label, pane);
            pane->setWidget(label);
            grid->setAlignment(pane, Qt::AlignLeft | Qt::AlignTop);
            label->show();
            // The pane's bar takes its room from the text's.
            wrapped_to = across - around;
            wrap(wrapped_to);
            pane->setFixedSize(label->width() + around, label->height());
            box.adjustSize();
        }
        // The pane gives up just the excess: box 900, room 700 and pane 600 leave 600 - 200 = 400.
        // The result is kept between one line and the height of the text.
        pane->setFixedHeight(std::max(
            fm.height(), std::min(label->height(), pane->height() - (box.height() - room))));
        box.adjustSize();
        place_modal(&box, parent);
    };
    auto* follower = new FrameFollower(&box, fit);
    const QMargins frame = detail::frame_margins(&box, parent);
    follower->fitted(frame);
    fit(frame);

    ModalInfo info;
    info.kind = ModalKind::MessageBox;
    info.widget = &box;
    info.caption = std::string(caption);
    // The caller's bytes, without the break characters that wrap() puts into the label.
    info.text = std::string(text);
    // Has to come before exec(), which does not return until the box has ended.
    detail::announce_modal(info);
    box.exec();
    // When the box ended without a click, the escape button's id stands in, or IDCANCEL where
    // there is none, so a Yes/No box can return it too.
    if (box.answer) return box.answer;
    return box.escape ? box.escape->property("z950_id").toInt() : IDCANCEL;
}

}  // namespace

int message_box(Window* owner, std::string_view text, std::string_view caption, MessageIcon icon,
                MessageButtons buttons) {
    return show_box(owner, qstr(text), text, caption, icon, buttons);
}

int message_box_utf8(Window* owner, std::string_view text, std::string_view caption,
                     MessageIcon icon, MessageButtons buttons) {
    // Only the text is read as UTF-8; the caption is still taken as Latin-1.
    return show_box(owner, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    text, caption, icon, buttons);
}

}  // namespace ui

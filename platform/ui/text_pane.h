#pragma once
// A text taller than the room a box can give it: it shows in a pane of that
// room that scrolls by its bar, by the wheel and, once Tab has reached the
// pane, by the keys a reader expects (the arrows, Page Up and Page Down, Home
// and End, with or without Ctrl). Enter and Escape go on to the box.

#include <QScrollArea>

namespace ui {

class TextPane : public QScrollArea {
  public:
    explicit TextPane(QWidget* parent = nullptr);
    // The width a text may take in a pane `pane_width` wide: the bar's room
    // and the room of the focus mark off.
    int text_width(int pane_width) const { return pane_width - around(style()); }
    // What a pane adds to its text's width.
    static int around(const QStyle* style);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Tab leaves for the box's next stop, without scrolling.
    bool focusNextPrevChild(bool next) override;
};

}  // namespace ui

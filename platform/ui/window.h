#pragma once
// The base of every window the program shows: frames, views, dialogs. It
// owns its widget; subsystem code talks to the window, not to Qt.

class QWidget;

namespace ui {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

class Window {
public:
    explicit Window(QWidget* widget = nullptr) : widget_(widget) {}
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    QWidget* widget() const { return widget_; }
    // Client area in pixels, origin at its top left.
    Rect client_rect() const;
    // Ask for a repaint of the whole client area.
    void invalidate();

protected:
    void set_widget(QWidget* widget) { widget_ = widget; }

private:
    QWidget* widget_;
};

}  // namespace ui

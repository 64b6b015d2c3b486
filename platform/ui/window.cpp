#include "platform/ui/window.h"

#include <QWidget>

namespace ui {

Window::~Window() { delete widget_; }

Rect Window::client_rect() const {
    if (!widget_) return {};
    return {0, 0, widget_->width(), widget_->height()};
}

void Window::invalidate() {
    if (widget_) widget_->update();
}

}  // namespace ui

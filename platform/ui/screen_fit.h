#pragma once
// Top-level windows kept within the screen with the frame the window system
// puts around them: the area a window opens in, where a modal window opens,
// and a window sized and placed before its frame was known following the
// frame the window system then draws.

#include <functional>

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

class QSize;
class QWidget;

namespace ui {

// The available area (without panels) of the screen a window opens on: that
// of `over` while it shows, else `w`'s own, else the primary screen's.
QRect available_area(const QWidget* w, const QWidget* over = nullptr);

// Where a modal dialog of client size `size` opens: centred on `area` (its
// owner, else the screen), then moved onto `screen` far enough that its frame
// (`frame`, what the window system adds around the client area) is on it
// too, the top last: a dialog taller than the screen keeps its title bar.
QRect modal_dialog_place(const QSize& size, const QMargins& frame, const QRect& area,
                         const QRect& screen);

// Places top-level `d` as modal_dialog_place() says: centred on `owner`'s
// window while that shows and is not maximised, else on the screen. Called
// at every showing: Qt's own placement adds a guess of the frames of
// whatever windows are visible, so the same window would open somewhere else
// each time.
void place_modal(QWidget* d, const QWidget* owner);

// Watches top-level `w` for the frame the window system draws around it.
// Where that differs from the frame `w` was last fitted to, `refit` gets the
// drawn one from the event loop: a size and place chosen before the window
// showed (when no window showed a frame to go by) then hold with the real
// frame. Owned by `w`.
class FrameFollower : public QObject {
  public:
    FrameFollower(QWidget* w, std::function<void(const QMargins&)> refit);
    // The frame `w`'s size and place were chosen for.
    void fitted(const QMargins& frame) { fitted_ = frame; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void check();

    QWidget* w_;
    std::function<void(const QMargins&)> refit_;
    QMargins fitted_;
    QPointer<QWindow> watched_window_;
};

}  // namespace ui

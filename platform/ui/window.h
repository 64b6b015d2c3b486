#pragma once
// The base of every window the program shows: frames, views, dialogs. It
// owns its widget; subsystem code talks to the window, not to Qt.

#include <map>
#include <memory>
#include <string>
#include <string_view>

class QMargins;
class QRect;
class QWidget;
class QTimer;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace ui {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// Show commands, as the placement record and show() take them.
enum ShowCommand { kShowHide = 0, kShowNormal = 1, kShowMaximized = 3, kShow = 5 };

// Where a top-level window sits: its show command and the rectangle it has
// when it is neither maximised nor minimised (screen coordinates).
struct Placement {
    int flags = 0;
    int show_cmd = kShowNormal;
    Point min_position{-1, -1};
    Point max_position{-1, -1};
    Rect normal_position;
    bool operator==(const Placement&) const = default;
};

// Mouse-state flags of a mouse message.
enum MouseFlags {
    kMouseLeft = 0x01,
    kMouseRight = 0x02,
    kMouseShift = 0x04,
    kMouseControl = 0x08,
    kMouseMiddle = 0x10
};

struct MouseEvent {
    enum Kind { Down, Up, DoubleClick, Move, Wheel };
    Kind kind = Move;
    int button = 0;       // kMouseLeft, kMouseRight or kMouseMiddle; 0 for Move and Wheel
    int flags = 0;        // MouseFlags held during the event
    Point pos;            // client coordinates
    int wheel_delta = 0;  // 120 per notch, positive away from the user
};

// Size types of on_size().
enum SizeType { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };

class Window {
  public:
    explicit Window(QWidget* widget = nullptr);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    QWidget* widget() const { return widget_; }
    // Client area in pixels, origin at its top left.
    Rect client_rect() const;
    // Ask for a repaint of the whole client area.
    virtual void invalidate();
    // Paints what is pending at once.
    void update_window();

    // kShowHide, kShowNormal, kShowMaximized or kShow (as it is).
    void show(int show_cmd = kShow);
    void hide() { show(kShowHide); }
    bool is_visible() const;
    void enable(bool on);
    bool is_enabled() const;
    void set_focus();

    // Window title (frames, dialogs) or text.
    void set_text(std::string_view text);
    std::string text() const;
    // Window icon from the resources' ICON id.
    void set_icon(int icon_id);

    // Placement of a top-level window; set_placement also shows it by its
    // show command unless it is hidden. A normal rectangle that would leave
    // the window's frame off the screen is moved onto it, its title bar
    // first: a window restored to it can still be moved by its title bar.
    Placement placement() const;
    void set_placement(const Placement& p);

    // Timers: one per id; setting a running id starts it again with the new
    // period. Ticks arrive in on_timer() through the event loop.
    void set_timer(int id, int ms);
    bool kill_timer(int id);
    bool has_timer(int id) const;
    // The period of a running timer in ms; -1 when it does not run.
    int timer_interval(int id) const;

    // Input and notifications. Keys are virtual-key codes (platform/ui/keys.h).
    virtual void on_timer(int id) {}
    virtual void on_key_down(int vk, int repeat, int flags) {}
    virtual void on_key_up(int vk, int flags) {}
    virtual void on_char(int ch) {}
    virtual void on_mouse(const MouseEvent& e) {}
    virtual void on_size(int size_type, int cx, int cy) {}
    virtual void on_move(int x, int y) {}

  protected:
    void set_widget(QWidget* widget) { widget_ = widget; }

  private:
    QWidget* widget_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

// The available area (without panels) of the screen a top-level window is
// on, the primary screen's before it has one.
Rect screen_area(const Window& w);

// Moves client rectangle `r` onto `screen` far enough that its frame
// (`frame`, what the window system adds around the client area) is on it
// too, the top left last: a window larger than the screen keeps its title bar.
QRect keep_on_screen(const QRect& r, const QMargins& frame, const QRect& screen);

namespace detail {
// The frame the window system puts around top-level `w`: its own once it has
// been shown, else `fallback`'s, else that of another window shown, else the
// last one a window showed, else a title bar's height (before any window has
// been shown).
QMargins frame_margins(const QWidget* w, const QWidget* fallback = nullptr);

// Delivers a Qt input event to a window's handlers (used by the widgets of
// the layer).
void deliver_key(Window& w, QKeyEvent* e, bool down);
void deliver_mouse(Window& w, QMouseEvent* e);
void deliver_wheel(Window& w, QWheelEvent* e);
}  // namespace detail

}  // namespace ui

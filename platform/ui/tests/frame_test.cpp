#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include "platform/sys/testing/eventually.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/draw.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/view.h"
#include "platform/ui/worker.h"

namespace {

using namespace ui;
namespace t = ui::testing;

void add_test_frames() {
    static std::once_flag once;
    std::call_once(once, [] {
        resources().add_text(R"(
MENU 9100
  POPUP "&Functions"
    ITEM 100 "Run &1"
    ITEM 101 "&Disabled"
    SEPARATOR
    POPUP "Sub"
      ITEM 102 "&Nested"
    END
  END
  ITEM 103 "&Exit"
END
ACCELERATORS 9100
  "1" 100
  "P" 102 CONTROL
END
TOOLBAR 9101 9102 9103
  BUTTON 100 "Run 1"
  SEPARATOR
  BUTTON 103 "Exit"
END
STRINGTABLE
  100 "Make a Measurement\nRun"
END
DIALOG 9110 9111 9112 100 50 "Placed"
  DEFPUSHBUTTON 1 "OK" 25 30 50 14
END
DIALOG 9113 9114 9115 100 600 "Tall"
  DEFPUSHBUTTON 1 "OK" 25 30 50 14
END
DIALOG 9119 9120 9121 100 600 "Tall and shown" VISIBLE
  DEFPUSHBUTTON 1 "OK" 25 30 50 14
END
DIALOG 9116 9117 9118 1500 1000 "Large"
  LTEXT -1 "First" 10 10 40 8
  EDITTEXT 10 "" 60 8 60 12
  LTEXT -1 "Below" 10 700 40 8
  EDITTEXT 11 "" 60 698 60 12
  LTEXT -1 "Middle" 600 500 40 8
  EDITTEXT 12 "" 650 498 60 12
  DEFPUSHBUTTON 1 "OK" 1440 980 50 14
END
)",
                             "frame_test");
        ASSERT_TRUE(resources().errors().empty()) << resources().errors().front();
    });
}

// Draws a black square at the last click and counts full redraws.
class TestView : public View {
  public:
    int draws = 0;
    std::vector<std::pair<int, int>> keys;
    std::vector<MouseEvent> mice;
    std::vector<int> ticks;
    Point mark{-1, -1};
    void on_draw(QImage* image) override {
        ++draws;
        if (mark.x >= 0)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) image->setPixel(mark.x + x, mark.y + y, 0xFF000000);
    }
    void on_key_down(int vk, int, int flags) override { keys.emplace_back(vk, flags); }
    void on_mouse(const MouseEvent& e) override { mice.push_back(e); }
    void on_timer(int id) override { ticks.push_back(id); }
};

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        add_test_frames();
        frame = std::make_unique<Frame>(9100);
        auto v = std::make_unique<TestView>();
        view = v.get();
        frame->set_view(std::move(v));
        frame->widget()->resize(320, 240);
        frame->show(kShowNormal);
        t::process_events();
    }
    std::unique_ptr<Frame> frame;
    TestView* view = nullptr;
};

// A command that draws into the view around a mode window, during which the
// frame came back at another size, draws on to the end into the image it
// began with; the view then shows itself whole at its new size.
TEST_F(FrameTest, AViewResizedWhileItsImageIsDrawnKeepsTheImageUntilTheDrawingEnds) {
    view->draw_now();
    QImage* image = view->backing_image();
    const QSize before = image->size();
    {
        DrawContext dc(image);
        frame->widget()->resize(frame->widget()->size() + QSize(120, 80));
        t::process_events();
        ASSERT_NE(view->widget()->size(), before);
        EXPECT_EQ(view->backing_image()->size(), before) << "replaced under the drawing";
        dc.fill_rect({0, 0, before.width(), before.height()},
                     Brush{BrushStyle::Solid, rgb(0, 0, 255)});
    }
    view->invalidate();
    t::process_events();
    EXPECT_EQ(view->backing_image()->size(), view->widget()->size());
    EXPECT_EQ(t::render(*view).pixel(before.width() + 10, before.height() + 10),
              qRgb(255, 255, 255));
}

TEST_F(FrameTest, MenuFromTheResourceByPositionAndId) {
    Menu m = frame->menu();
    ASSERT_EQ(m.item_count(), 2);
    EXPECT_EQ(m.item_text(0), "&Functions");
    EXPECT_EQ(m.item_id(0), -1);
    EXPECT_EQ(m.item_id(1), 103);
    Menu f = m.sub_menu(0);
    ASSERT_EQ(f.item_count(), 4);
    EXPECT_TRUE(f.is_separator(2));
    EXPECT_EQ(f.sub_menu(3).item_id(0), 102);
    EXPECT_EQ(m.sub_menu(1).handle(), nullptr);
}

// A dialog opens centred on its owner at every showing, whatever other
// windows came and went and wherever it was moved to before; without a
// visible owner, centred on the screen.
TEST_F(FrameTest, ADialogOpensAtOnePlaceOnItsOwner) {
    frame->widget()->setGeometry(150, 100, 640, 480);
    t::process_events();
    Dialog d(9110, frame.get());
    std::vector<QRect> seen;
    auto opening = [&](std::function<void(QWidget&)> before_close) {
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            seen.push_back(m.widget()->geometry());
            before_close(*m.widget());
            m.click(IDOK);
        });
        EXPECT_EQ(d.run_modal(), IDOK);
    };
    opening([](QWidget& w) { w.move(w.pos() + QPoint(37, 21)); });
    QWidget other;  // another window, with a frame of its own
    other.setGeometry(20, 30, 200, 100);
    other.show();
    opening([](QWidget&) {});
    other.hide();
    frame->show(kShowHide);  // as a mode window hides its opener and brings it back
    frame->show(kShowNormal);
    t::process_events();
    opening([](QWidget&) {});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].center(), frame->widget()->geometry().center());
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);

    frame->show(kShowHide);
    opening([](QWidget&) {});
    EXPECT_EQ(seen.back().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
}

// The size a window has as it first shows.
class FirstShow : public QObject {
  public:
    QSize size;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && size.isEmpty()) size = static_cast<QWidget*>(o)->size();
        return false;
    }
};

// Taller than the screen, as the large font's dialogs are on a short one:
// it scrolls within the screen, its frame and title bar on it, run modally
// or created modeless and shown later, from its first showing on.
TEST_F(FrameTest, ADialogTallerThanTheScreenScrollsWithinIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto within = [&](Dialog& d) {
        ASSERT_TRUE(t::wait_shown(d.widget()));
        const QRect at = d.widget()->frameGeometry();
        EXPECT_TRUE(screen.contains(at))
            << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        EXPECT_NE(d.scroll_area(), nullptr);
    };
    {
        SCOPED_TRACE("modal");
        Dialog d(9113, frame.get());
        ASSERT_GT(d.widget()->height(), screen.height());
        t::Driver drv;
        drv.next([&](t::Modal& m) {
            within(d);
            m.click(IDOK);
        });
        EXPECT_EQ(d.run_modal(), IDOK);
    }
    // Shown later, or at once by its creation as its template asks.
    for (int id : {9113, 9119}) {
        SCOPED_TRACE("modeless " + std::to_string(id));
        Dialog d(id, frame.get());
        FirstShow first;
        d.widget()->installEventFilter(&first);
        ASSERT_TRUE(d.create_modeless());
        if (id == 9119) {
            EXPECT_FALSE(first.size.isEmpty()) << "not shown by its creation";
        } else {
            EXPECT_TRUE(first.size.isEmpty()) << "shown by its creation";
        }
        d.show();
        within(d);
        EXPECT_LE(first.size.height(), screen.height()) << "as it first showed";
    }
}

// A dialog larger than the screen opens at its top-left, its first field and
// that field's label in view, run modally or created modeless (fitted before
// it first shows), and so again when it opens once more after its view was
// scrolled away; Tab and Shift+Tab bring each field into view with its
// label, coming from below, from the right or from the left.
TEST_F(FrameTest, ADialogThatScrollsOpensAtItsStartAndShowsEachFieldWithItsLabel) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Dialog* open = nullptr;
    auto shows = [&](QWidget* c) {
        QScrollArea* area = open->scroll_area();
        const QRect view(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        return view.contains(QRect(c->mapToGlobal(QPoint(0, 0)), c->size()));
    };
    auto label_of = [&](int id) {
        const DialogTemplate& templ = *resources().dialog(9116);
        for (size_t i = 1; i < templ.controls.size(); ++i)
            if (templ.controls[i].id == id) return open->control_at(i - 1);
        return static_cast<QWidget*>(nullptr);
    };
    // Shown again, the window system need not give it the keys at once:
    // the control that takes them when it does is in view.
    auto at_start = [&](bool has_keys = true) {
        ASSERT_TRUE(t::wait_shown(open->widget()));
        QScrollArea* area = open->scroll_area();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(area->verticalScrollBar()->value(), 0);
        if (has_keys)
            EXPECT_EQ(open->focus_item(), 10);
        else
            EXPECT_EQ(open->widget()->focusWidget(), open->control(10));
        EXPECT_TRUE(shows(open->control(10)));
        EXPECT_TRUE(shows(label_of(10)));
    };
    auto walk = [&] {
        const struct {
            bool forward;
            int id;
        } steps[] = {{true, 11}, {true, 12}, {true, IDOK}, {false, 12}, {false, 11}, {false, 10}};
        for (const auto& s : steps) {
            t::key(*open, VK_TAB, s.forward ? 0 : kModShift);
            ASSERT_EQ(open->focus_item(), s.id);
            EXPECT_TRUE(shows(open->control(s.id))) << s.id;
            if (s.id != IDOK) {
                EXPECT_TRUE(shows(label_of(s.id))) << "the label of " << s.id;
            }
        }
    };
    // The bars to their ends, the focus staying on the first field.
    auto scroll_away = [&] {
        QScrollArea* area = open->scroll_area();
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        ASSERT_FALSE(shows(open->control(10)));
    };
    {
        SCOPED_TRACE("modal");
        Dialog d(9116, frame.get());
        open = &d;
        ASSERT_GT(d.widget()->width(), screen.width());
        t::Driver drv;
        drv.next([&](t::Modal& m) {
               at_start();
               walk();
               scroll_away();
               t::key(*open, VK_RETURN);
           })
            .next([&](t::Modal& m) {
                SCOPED_TRACE("opened again");
                at_start();
                m.click(IDOK);
            });
        EXPECT_EQ(d.run_modal(), IDOK);
        EXPECT_EQ(d.run_modal(), IDOK);
    }
    {
        SCOPED_TRACE("modeless");
        Dialog d(9116, frame.get());
        open = &d;
        ASSERT_TRUE(d.create_modeless());
        ASSERT_NE(d.scroll_area(), nullptr) << "fitted before it shows";
        EXPECT_LE(d.widget()->width(), screen.width());
        EXPECT_LE(d.widget()->height(), screen.height());
        d.show();
        at_start();
        walk();
        scroll_away();
        d.widget()->close();
        d.show();
        SCOPED_TRACE("shown again");
        at_start(false);
    }
}

// A window sized and placed for one frame and shown with another is fitted
// again, once, to the frame the window system drew; shown again with that
// frame, it is left as it is.
TEST(FrameFollower, AWindowShownWithAnotherFrameIsFittedAgain) {
    QWidget w;
    std::vector<QMargins> refits;
    auto* follower = new FrameFollower(&w, [&](const QMargins& m) { refits.push_back(m); });
    follower->fitted(QMargins(0, 7, 0, 0));
    w.setGeometry(100, 100, 200, 100);
    w.show();
    ASSERT_TRUE(t::wait_shown(&w));
    const QMargins drawn = w.windowHandle()->frameMargins();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(refits, std::vector<QMargins>{drawn});
    w.hide();
    w.show();
    ASSERT_TRUE(t::wait_shown(&w));
    EXPECT_EQ(refits.size(), 1u);
}

// The frame stays on the screen, the title bar first where the dialog is
// taller than the screen; a dialog with room opens centred whatever its frame.
TEST(DialogPlace, TheFrameStaysOnTheScreenTheTitleBarFirst) {
    const QRect screen(0, 0, 800, 600);
    const QMargins frame(4, 30, 4, 4);
    const struct {
        const char* what;
        QSize size;
        QRect area;
        QRect placed;
    } cases[] = {
        {"room on the owner", {200, 100}, {100, 100, 400, 300}, {200, 200, 200, 100}},
        {"taller than the screen", {300, 700}, screen, {250, 30, 300, 700}},
        {"wider than the screen", {900, 100}, screen, {4, 250, 900, 100}},
        {"owner off the top left", {200, 100}, {-150, -80, 200, 100}, {4, 30, 200, 100}},
        {"owner off the bottom right", {200, 100}, {700, 550, 200, 100}, {596, 496, 200, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modal_dialog_place(c.size, frame, c.area, screen), c.placed) << c.what;
    EXPECT_EQ(modal_dialog_place({200, 100}, QMargins(), {100, 100, 400, 300}, screen),
              QRect(200, 200, 200, 100))
        << "where the frame is not known yet";
}

TEST_F(FrameTest, CommandsRunOnlyWhenEnabled) {
    int runs = 0;
    bool allowed = true;
    frame->on_command(100, [&] { ++runs; });
    frame->on_update(100, [&](CommandState& s) { s.enable(allowed); });
    frame->on_command(102, [&] { ++runs; });
    Menu m = frame->menu();
    EXPECT_FALSE(m.is_item_enabled(101));  // no handler
    EXPECT_TRUE(frame->command(100));
    allowed = false;
    frame->update_commands();
    EXPECT_FALSE(m.is_item_enabled(100));
    EXPECT_FALSE(frame->command(100));
    EXPECT_FALSE(frame->command(101));
    // Accelerators go through the same gate.
    t::key(*frame, '1');
    t::key(*frame, 'P', kModControl);
    EXPECT_EQ(runs, 2);
    allowed = true;
    t::key(*frame, '1');
    EXPECT_EQ(runs, 3);
}

TEST_F(FrameTest, ApplicationHandlesWhatTheFrameDoesNot) {
    Application app;
    int version = 0;
    app.on_command(103, [&] { ++version; });
    frame->update_commands();
    EXPECT_TRUE(frame->menu().is_item_enabled(103));
    EXPECT_TRUE(frame->command(103));
    EXPECT_EQ(version, 1);
}

TEST_F(FrameTest, ToolbarButtonsAndStatusBar) {
    ASSERT_TRUE(frame->create_toolbar(9102));
    ASSERT_TRUE(frame->create_status_bar());
    EXPECT_FALSE(frame->create_toolbar(1));
    QAction* run = nullptr;
    for (QAction* a : frame->widget()->findChildren<QAction*>())
        if (a->text() == "Run 1") run = a;
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->isEnabled());
    int runs = 0;
    frame->on_command(100, [&] { ++runs; });
    EXPECT_TRUE(run->isEnabled());
    run->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(run->statusTip(), "Make a Measurement");
    frame->set_status_text("Ready");
    EXPECT_EQ(frame->status_text(), "Ready");
}

// A command's state that changes outside a command (a key, a timer, the
// end of a work) reaches its button as soon as the program waits for input,
// the same state the menu shows; not while a work runs.
TEST_F(FrameTest, ToolbarButtonFollowsItsCommandsStateWhenTheProgramWaits) {
    ASSERT_TRUE(frame->create_toolbar(9102));
    bool on = false;
    frame->on_command(100, [] {});
    frame->on_update(100, [&](CommandState& st) { st.enable(on); });
    QAction* run = nullptr;
    for (QAction* a : frame->widget()->findChildren<QAction*>())
        if (a->text() == "Run 1") run = a;
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->isEnabled());
    on = true;
    t::wait_for_input();
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(frame->command_state(100).enabled) << "the menu's state";
    std::optional<bool> during_work;
    std::atomic<bool> waited{false};
    QObject watching;  // ends the connection with the test, whatever happened
    QMetaObject::Connection seen;
    run_on_worker([&] {
        post_to_gui([&] {
            on = false;
            seen = QObject::connect(QAbstractEventDispatcher::instance(),
                                    &QAbstractEventDispatcher::aboutToBlock, &watching, [&] {
                                        waited = true;
                                        QObject::disconnect(seen);
                                    });
        });
        // The program has waited for input during the work.
        EXPECT_TRUE(sys::testing::eventually([&] { return waited.load(); }));
        post_to_gui([&] { during_work = run->isEnabled(); });
    });
    EXPECT_EQ(during_work, std::optional(true));
    t::wait_for_input();
    EXPECT_FALSE(run->isEnabled());
}

TEST_F(FrameTest, CloseAsksOnCloseWhichMayRefuse) {
    struct Guarded : Frame {
        bool allow = false;
        void on_close() override {
            if (allow) destroy_window();
        }
    } g;
    g.show();
    g.widget()->close();
    EXPECT_FALSE(g.is_destroyed());
    EXPECT_TRUE(g.is_visible());
    g.allow = true;
    g.close();
    EXPECT_TRUE(g.is_destroyed());
    EXPECT_FALSE(g.is_visible());
}

TEST_F(FrameTest, ViewRedrawsAfterInvalidateAndResize) {
    t::render(*view);
    int before = view->draws;
    // Drawing outside on_draw stays until the next full redraw.
    view->backing_image()->setPixel(1, 1, 0xFF0000FF);
    view->refresh();
    EXPECT_EQ(t::render(*view).pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(view->draws, before);
    view->mark = {10, 10};
    view->invalidate();
    QImage img = t::render(*view);
    EXPECT_EQ(view->draws, before + 1);
    EXPECT_EQ(img.pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(11, 11), 0xFF000000u);
    frame->widget()->resize(400, 300);
    t::process_events();
    QImage bigger = t::render(*view);
    EXPECT_EQ(bigger.size(), view->widget()->size());
    EXPECT_EQ(view->draws, before + 2);
}

TEST_F(FrameTest, KeysMouseAndTimersReachTheView) {
    t::key(*frame, VK_LEFT, kModShift);
    t::click_at(*view, 5, 7, kMouseRight);
    t::mouse(*view, MouseEvent::DoubleClick, kMouseMiddle, 1, 2);
    t::wheel(*view, -120, 3, 4);
    ASSERT_EQ(view->keys.size(), 2u);  // Shift comes down first
    EXPECT_EQ(view->keys[0].first, VK_SHIFT);
    EXPECT_EQ(view->keys[1], std::make_pair(int(VK_LEFT), int(kModShift)));
    ASSERT_EQ(view->mice.size(), 4u);
    EXPECT_EQ(view->mice[0].kind, MouseEvent::Down);
    EXPECT_EQ(view->mice[0].button, kMouseRight);
    EXPECT_EQ(view->mice[0].flags, kMouseRight);
    EXPECT_EQ(view->mice[0].pos, (Point{5, 7}));
    EXPECT_EQ(view->mice[2].kind, MouseEvent::DoubleClick);
    EXPECT_EQ(view->mice[2].flags, kMouseMiddle);
    EXPECT_EQ(view->mice[3].wheel_delta, -120);

    t::key_down(*frame, VK_CONTROL);
    t::key_down(*frame, 'D', kModControl);
    EXPECT_TRUE(is_key_down('D'));
    EXPECT_TRUE(is_key_down(VK_CONTROL));
    t::key_up(*frame, 'D', kModControl);
    t::key_up(*frame, VK_CONTROL);
    EXPECT_FALSE(is_key_down('D'));

    view->set_timer(3, 100000);
    EXPECT_EQ(view->timer_interval(3), 100000);
    EXPECT_TRUE(t::fire_timer(*view, 3));
    EXPECT_TRUE(view->kill_timer(3));
    EXPECT_FALSE(t::fire_timer(*view, 3));
    EXPECT_EQ(view->timer_interval(3), -1);
    view->set_timer(4, 0);
    t::process_events();
    view->kill_timer(4);
    EXPECT_EQ(view->ticks.front(), 3);
    EXPECT_GE(view->ticks.size(), 2u);
    // A killed timer ticks no more, also before it is deleted.
    const size_t ticks = view->ticks.size();
    t::process_events();
    t::process_events();
    EXPECT_EQ(view->ticks.size(), ticks);
}

TEST_F(FrameTest, PlacementRoundTrip) {
    Placement p = frame->placement();
    EXPECT_EQ(p.show_cmd, kShowNormal);
    p.normal_position = {30, 40, 330, 290};
    frame->set_placement(p);
    EXPECT_EQ(frame->placement().normal_position, p.normal_position);
    frame->show(kShowMaximized);
    t::process_events();
    Placement m = frame->placement();
    EXPECT_EQ(m.show_cmd, kShowMaximized);
    EXPECT_EQ(m.normal_position, p.normal_position);  // kept while maximised
}

// A normal rectangle that would leave the frame off the screen (above it, a
// window manager puts the title bar out of reach) is moved onto it, the title
// bar first; one on the screen stays as it is. Shown at once, placed while
// hidden, or kept for a restore while the window shows maximised (the
// rectangle a window manager restores it to).
TEST_F(FrameTest, APlacementKeepsTheFrameOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins m = frame->widget()->windowHandle()->frameMargins();
    const int w = 300, h = 200;
    const struct {
        const char* what;
        QRect given;
        QRect placed;
    } cases[] = {
        {"on the screen", {60, 70, w, h}, {60, 70, w, h}},
        {"its title bar above the screen",
         {60, screen.top(), w, h},
         {60, screen.top() + m.top(), w, h}},
        {"off the left and the top", {-100, -100, w, h}, {m.left(), m.top(), w, h}},
        {"off the bottom right",
         {screen.right() - 10, screen.bottom() - 10, w, h},
         {screen.right() + 1 - m.right() - w, screen.bottom() + 1 - m.bottom() - h, w, h}},
        {"larger than the screen",
         {-20, -20, screen.width() + 100, screen.height() + 100},
         {m.left(), m.top(), screen.width() + 100, screen.height() + 100}},
    };
    enum How { Shown, Hidden, Maximised };
    for (const auto& c : cases)
        for (How how : {Shown, Hidden, Maximised}) {
            SCOPED_TRACE(std::string(c.what) + ", way " + std::to_string(how));
            Frame f;
            f.widget()->setGeometry(100, 100, 200, 150);
            f.show(kShowNormal);
            t::process_events();
            if (how != Shown) f.hide();
            Placement p;
            p.show_cmd = how == Maximised ? kShowMaximized : kShowNormal;
            p.normal_position = {c.given.left(), c.given.top(), c.given.left() + c.given.width(),
                                 c.given.top() + c.given.height()};
            f.set_placement(p);
            f.show(p.show_cmd);
            t::process_events();
            const Rect n = f.placement().normal_position;
            EXPECT_EQ(QRect(n.left, n.top, n.width(), n.height()), c.placed);
            if (how != Maximised) {
                EXPECT_EQ(f.widget()->geometry(), c.placed);
            }
        }
}

TEST_F(FrameTest, ModeWindowHidesTheOpenerUntilItCloses) {
    Frame mode(9100);
    int returned = 0;
    t::Driver drv;
    drv.next([&](t::Modal& m) {
        EXPECT_EQ(m.kind(), ModalKind::ModeWindow);
        EXPECT_FALSE(frame->is_visible());
        EXPECT_FALSE(frame->is_enabled());
        EXPECT_TRUE(m.frame()->is_visible());
        m.close();
    });
    run_mode_window(*frame, mode, [&] { ++returned; });
    EXPECT_TRUE(mode.is_destroyed());
    EXPECT_TRUE(frame->is_visible());
    EXPECT_TRUE(frame->is_enabled());
    EXPECT_EQ(returned, 1);
}

}  // namespace

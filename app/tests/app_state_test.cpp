/*
 * Checks how g_app.dialog_variant picks a dialog id, how the main window title is built and how
 * the saved and current window placements are reconciled. The tests that write to the shared g_app
 * set it back at their end, so later tests do not inherit their values.
 */
#include <gtest/gtest.h>

#include "app/app_state.h"

namespace {

TEST(AppState, DialogResourceFollowsTheVariant) {
    // The position in the array is the variant that should pick the id.
    const int ids[] = {135, 602, 926};
    for (int v : {0, 1, 2}) {
        g_app.dialog_variant = v;
        EXPECT_EQ(dialog_resource(135, 602, 926), ids[v]);
    }
    g_app.dialog_variant = 0;
}

TEST(AppState, MainWindowTitle) {
    // Numbers of 0 and below are left out of the title, but the blank after "sn" stays.
    EXPECT_EQ(main_window_title(0), " Z950  sn ");
    EXPECT_EQ(main_window_title(-5), " Z950  sn ");
    EXPECT_EQ(main_window_title(1), " Z950  sn 1");
    EXPECT_EQ(main_window_title(123456), " Z950  sn 123456");
}

WindowPlacement rec(int show, int l, int t, int r, int b) {
    WindowPlacement p;
    p.show_cmd = show;
    p.left = l;
    p.top = t;
    p.right = r;
    p.bottom = b;
    return p;
}

// Each case: the saved copy, the frame's placement just read, then what
// both records hold afterwards and whether the frame is moved back.
TEST(AppState, PlacementRecordsKeepTheLastNormalRectangle) {
    struct Case {
        const char* name;
        WindowPlacement saved, read;
        WindowPlacement want_current, want_saved;
        bool apply;
    };
    const WindowPlacement normal = rec(1, 10, 20, 410, 320);
    const WindowPlacement moved = rec(1, 50, 60, 450, 360);
    const WindowPlacement max_other = rec(3, 0, 0, 800, 600);
    // The rectangle of `normal` under show_cmd 3: a maximised window that still remembers 10, 20,
    // 410, 320.
    const WindowPlacement max_kept = rec(3, 10, 20, 410, 320);
    const WindowPlacement restored_wrong = rec(1, 0, 0, 800, 600);
    // The last two cases turn on max_kept. While the window stays maximised, the 0, 0, 800, 600
    // just read is replaced by the remembered rectangle and nothing moves. Once show_cmd is back
    // to 1, both records take 10, 20, 410, 320 and the true result says that the frame must be
    // moved there.
    std::vector<Case> cases = {
        {"moved while normal", normal, moved, moved, moved, false},
        {"unchanged", normal, normal, normal, normal, false},
        {"maximised from normal", normal, max_other, max_other, max_other, false},
        {"stays maximised: the saved normal rectangle is kept", max_kept, max_other, max_kept,
         max_kept, false},
        {"restored: back to the rectangle kept while maximised", max_kept, restored_wrong, normal,
         normal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_app.main_placement.saved = c.saved;
        g_app.main_placement.current = c.read;
        // The call rewrites both records in place, so they are compared after it.
        EXPECT_EQ(reconcile_main_placement(), c.apply);
        const WindowPlacement& cur = g_app.main_placement.current;
        const WindowPlacement& sav = g_app.main_placement.saved;
        EXPECT_EQ(cur.show_cmd, c.want_current.show_cmd);
        EXPECT_TRUE(cur.same_normal_rect(c.want_current));
        EXPECT_EQ(sav.show_cmd, c.want_saved.show_cmd);
        EXPECT_TRUE(sav.same_normal_rect(c.want_saved));
    }
    g_app.main_placement = {};
}

}  // namespace

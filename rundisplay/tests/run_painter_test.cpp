// Where the painter puts the Run windows' texts: a text too wide for the
// room beside its neighbour at a large font gets a smaller font, in its place
// while that loses little, else moved into free room on its left, and the
// other texts of its column alike; a text covered whole by a later one, or a
// blank one under a later text, keeps nothing apart.

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "graph/gui/draw_canvas.h"
#include "rundisplay/gui/run_painter.h"
#include "typedb/tests/fixture.h"

namespace {

using namespace rundisplay;

struct Text {
    int x, y;
    const char* text;
    RunFont font = RunFont::Graph;
};

class RunPainter : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        graph::init_graph_font(4);  // 21 px: wider than an 8 px column
    }
    void TearDown() override {
        graph::init_graph_font(0);
        TypeDbState::TearDown();
    }
    // On the smallest window by default, where the rows are 16 px apart.
    std::vector<PlacedCell> place(const std::vector<Text>& texts,
                                  RunGrid grid = run_grid_for_client(636, 298)) {
        RunPicture pic(grid);
        for (const Text& t : texts) pic.text(t.x, t.y, t.text, kBlack, kWhite, t.font);
        QImage scratch(8, 8, QImage::Format_RGB32);
        ui::DrawContext dc(&scratch);
        return place_run_picture(dc, pic);
    }
    static int advance() {
        QImage scratch(8, 8, QImage::Format_RGB32);
        ui::DrawContext dc(&scratch);
        dc.select_font(run_font(RunFont::Graph));
        return dc.text_extent("W").cx;
    }
};

TEST_F(RunPainter, ATextRunningIntoItsNeighbourGetsTheRoomItHas) {
    const int w = advance(), full = run_font(RunFont::Graph).height;
    const struct Case {
        const char* what;
        std::vector<Text> texts;
        size_t shown;  // the text the case is about
        bool smaller;  // its font
        int x;         // where it is drawn
    } cases[] = {
        {"room enough", {{0, 0, "AVE-1"}, {5 * w, 0, "***.*"}}, 0, false, 0},
        {"one pixel short: a little smaller in its place",
         {{0, 0, "AVE-1"}, {5 * w - 1, 0, "***.*"}},
         0,
         true,
         0},
        {"its blanks may go under a later text",
         {{0, 0, "SEN  "}, {3 * w, 0, "***.*"}},
         0,
         false,
         0},
        {"but not over an earlier text's letters",
         {{3 * w, 0, "***.*"}, {0, 0, "SEN  "}},
         1,
         true,
         0},
        {"far too little room: moved left into free room, its size kept",
         {{4 * w, 0, "CH D "}, {6 * w, 0, "  0.0"}},
         0,
         false,
         w},
        {"far too little room and none free on its left: smaller in its place",
         {{0, 0, "0.0"}, {3 * w, 0, "CH D "}, {5 * w, 0, "  0.0"}},
         1,
         true,
         3 * w},
        {"a text on another row is no neighbour",
         {{0, 0, "AVE-1"}, {2 * w, 40, "***.*"}},
         0,
         false,
         0},
        {"the next row closer than the font is high",
         {{0, 0, "AVE-1"}, {0, full / 2, "AVE-2"}},
         0,
         true,
         0},
        {"a banner's band: blanks drawn before it, above and below",
         {{0, 0, "                  "},
          {0, 18, "                  "},
          {0, 9, "     REJECTED     "}},
         2,
         false,
         0},
        {"a banner drawn over another one",
         {{0, 9, "     APPROVED     "},
          {0, 0, "                  "},
          {0, 18, "                  "},
          {0, 9, "     REJECTED     "}},
         3,
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PlacedCell> placed = place(c.texts);
        const PlacedCell& p = placed[c.shown];
        EXPECT_EQ(p.font.height < full, c.smaller) << p.font.height;
        EXPECT_EQ(p.drawn.left, c.x);
        EXPECT_FALSE(p.hidden);
        // The letters of the earlier of two texts clear of the later one.
        for (size_t j = 0; j < placed.size(); ++j) {
            if (j == c.shown || placed[j].hidden) continue;
            const ui::Rect& a = j > c.shown ? p.ink : placed[j].ink;
            const ui::Rect& b = j > c.shown ? placed[j].drawn : p.drawn;
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                         b.top < a.bottom)
                << "meets \"" << c.texts[j].text << "\"";
        }
    }
    // The first banner is covered whole: it keeps nothing apart.
    EXPECT_TRUE(place(cases[9].texts)[0].hidden);
}

// A column (texts at one x in one font, a row apart) keeps one size and one
// edge: when one of its texts must be smaller or move, all of them are, by
// as much.
TEST_F(RunPainter, AColumnTakesOneSizeAndOneEdge) {
    const int w = advance(), full = run_font(RunFont::Graph).height;
    const RunGrid tall = run_grid_for_client(1276, 948);  // rows 45 px apart
    const int row = 40;
    const struct Case {
        const char* what;
        std::vector<Text> texts;
        std::vector<size_t> column;
        bool smaller;
        int x;
    } cases[] = {
        {"labels: one without blanks to spare makes all a little smaller",
         {{0, 0, "SEN  "},
          {5 * w - 1, 0, "***.*"},
          {0, row, "SEN-1"},
          {5 * w - 1, row, "***.*"},
          {0, 2 * row, "SEN-2"},
          {5 * w - 1, 2 * row, "***.*"}},
         {0, 2, 4},
         true,
         0},
        {"values: one without room moves all into the free room on the left",
         {{0, 0, "Tot."},
          {6 * w, 0, "   12"},
          {0, row, "App."},
          {6 * w, row, "100.0"},
          {9 * w, row, "  0.0"},
          {0, 2 * row, "Rej."},
          {6 * w, 2 * row, " 60.0"}},
         {1, 3, 6},
         false,
         4 * w},
        {"a row missing between them: two columns",
         {{0, 0, "SEN  "},
          {5 * w - 1, 0, "***.*"},
          {0, 2 * row, "SEN-1"},
          {5 * w - 1, 2 * row, "***.*"}},
         {0},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PlacedCell> placed = place(c.texts, tall);
        for (const size_t i : c.column) {
            SCOPED_TRACE(c.texts[i].text);
            EXPECT_EQ(placed[i].font.height < full, c.smaller) << placed[i].font.height;
            EXPECT_EQ(placed[i].font.height, placed[c.column[0]].font.height);
            EXPECT_EQ(placed[i].drawn.left, c.x);
        }
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const ui::Rect &a = placed[i].ink, &b = placed[j].drawn;
                EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                             b.top < a.bottom)
                    << "\"" << c.texts[i].text << "\" meets \"" << c.texts[j].text << "\"";
            }
    }
}

}  // namespace

/*
 * Stands in for a real drawing surface: each drawing call appends an entry holding the state
 * current at that moment, and the tests query the lists afterwards. The pen and colour setters
 * return the previous value, so drawing code can put it back. No pixels are kept.
 */
#pragma once
// A canvas that records what is drawn, where and with which pen.

#include <algorithm>
#include <string>
#include <vector>

#include "graph/canvas.h"

struct RecordedLine {
    int x1, y1, x2, y2;
    graph::GraphPen pen;
    graph::Rgb bk;
};
struct RecordedText {
    int x, y;
    std::string text;
    graph::Rgb colour, bk;
    bool graph_font;
};
struct RecordedFill {
    int x, y, width, height;
    graph::Rgb colour;
};
struct RecordedBlock {
    int x, y, width, height;
};

class RecordingCanvas : public graph::Canvas {
  public:
    std::vector<RecordedLine> lines;
    std::vector<RecordedText> texts;
    std::vector<RecordedFill> fills;
    std::vector<RecordedBlock> saves, restores;
    // Unusual starting values, so that a test can tell whether drawing code restored them.
    graph::GraphPen pen{graph::LineStyle::Solid, 1, {1, 2, 3}};
    graph::Rgb bk{9, 9, 9}, text{8, 8, 8};
    // Selections not yet restored; 0 when the calls balance.
    int fonts = 0;
    int char_width = 8;

    // Carries only the rectangle, to give the caller something to own and hand back.
    struct Block : graph::PixelBlock {
        RecordedBlock where;
    };

    graph::GraphPen select_pen(const graph::GraphPen& p) override { return std::exchange(pen, p); }
    graph::Rgb set_bk_colour(graph::Rgb c) override { return std::exchange(bk, c); }
    graph::Rgb set_text_colour(graph::Rgb c) override { return std::exchange(text, c); }
    void select_graph_font() override { ++fonts; }
    void restore_font() override { --fonts; }
    void move_to(int x, int y) override {
        cx = x;
        cy = y;
    }
    // The end becomes the next start, so a polyline needs a single move_to.
    void line_to(int x, int y) override {
        lines.push_back({cx, cy, x, y, pen, bk});
        cx = x;
        cy = y;
    }
    void fill_rect(int x, int y, int w, int h, graph::Rgb c) override {
        fills.push_back({x, y, w, h, c});
    }
    void text_out(int x, int y, std::string_view t) override {
        texts.push_back({x, y, std::string(t), text, bk, fonts > 0});
    }
    int max_char_width() override { return char_width; }
    std::unique_ptr<graph::PixelBlock> save_block(int x, int y, int w, int h) override {
        saves.push_back({x, y, w, h});
        auto b = std::make_unique<Block>();
        b->where = {x, y, w, h};
        return b;
    }
    void restore_block(const graph::PixelBlock&, int x, int y, int w, int h) override {
        restores.push_back({x, y, w, h});
    }

    // Empties the records only; pen, colours, font count and position carry on as on a real
    // canvas.
    void clear() {
        lines.clear();
        texts.clear();
        fills.clear();
        saves.clear();
        restores.clear();
    }
    std::vector<RecordedLine> lines_of(graph::Rgb colour) const {
        std::vector<RecordedLine> out;
        for (const auto& l : lines)
            if (l.pen.colour == colour) out.push_back(l);
        return out;
    }
    // Matches the whole text, padding included. The pointer is valid until the next text_out or
    // clear().
    const RecordedText* text_with(const std::string& t) const {
        for (const auto& x : texts)
            if (x.text == t) return &x;
        return nullptr;
    }

  private:
    int cx = 0, cy = 0;
};

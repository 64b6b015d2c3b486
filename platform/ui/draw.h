#pragma once
// The drawing context the program draws with: pens, brushes, fonts, text
// colours, lines, fills, text, clipping, raster operations and mapping modes
// in the classic style, on any paint device (a view's backing image, a
// printer, a PDF page, an image in a test).
//
// Coordinates are logical units mapped to device pixels by the mapping mode.
// Lines follow the classic rules on images: integer coordinates, no
// antialiasing, the end point of a line not painted; so drawing a line again
// in the background colour removes it pixel for pixel, and XOR drawing twice
// restores what was there.

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/window.h"

class QPaintDevice;

namespace ui {

struct Size {
    int cx = 0, cy = 0;
    friend bool operator==(Size, Size) = default;
};

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Color, Color) = default;
};
constexpr Color rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

// Styles other than Solid and Null hold only for pens of one device pixel;
// wider pens draw solid.
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 0;  // logical units; 0 is one device pixel at any scale
    Color color{};
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class BrushStyle { Solid, Hatched, Null };
enum class Hatch { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };
struct Brush {
    BrushStyle style = BrushStyle::Solid;
    Color color = rgb(255, 255, 255);
    Hatch hatch = Hatch::Horizontal;
    friend bool operator==(const Brush&, const Brush&) = default;
};

// A font asked for by face name. height > 0 is the character cell height,
// height < 0 the character (em) height, both in logical units; 0 a default
// size. "Courier New", "Times New Roman" and "MS Sans Serif" fall back to
// metric-compatible faces where they are not installed; a face ending in
// " Bold" is that face at weight 700 or more.
struct Font {
    std::string face = "MS Sans Serif";
    int height = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class BkMode { Transparent, Opaque };

// Text alignment flags; horizontal and vertical parts combine with |.
namespace align {
constexpr int kLeft = 0, kTop = 0, kUpdateCp = 1, kRight = 2, kCenter = 6, kBottom = 8,
              kBaseline = 24;
}

// What a line, a fill or a text does with the pixels under it (images only;
// other devices always copy).
enum class Rop2 { CopyPen, XorPen, NotXorPen, Not, MergePen, MaskPen, Black, White, Nop };

// Block transfers.
enum class Rop {
    SrcCopy,
    SrcInvert,
    SrcAnd,
    SrcPaint,
    NotSrcCopy,
    DstInvert,
    Blackness,
    Whiteness
};

enum class MapMode {
    Text,
    LoMetric,
    HiMetric,
    LoEnglish,
    HiEnglish,
    Twips,
    Isotropic,
    Anisotropic
};

// In logical units.
struct TextMetrics {
    int height = 0, ascent = 0, descent = 0;
    int internal_leading = 0, external_leading = 0;
    int ave_char_width = 0, max_char_width = 0;
};

struct DeviceCaps {
    int horz_res = 0, vert_res = 0;        // drawable size in pixels
    int logpixels_x = 0, logpixels_y = 0;  // pixels per inch
    int horz_size = 0, vert_size = 0;      // drawable size in millimetres
    int bits_pixel = 0;
};

// A logical palette. Every device here shows true colour, so a palette only
// records what was selected.
struct Palette {
    std::vector<Color> entries;
};

// Pixels kept from a device rectangle, to be put back where they came from.
struct SavedRect {
    QImage pixels;
    int x = 0, y = 0;  // device position
    bool empty() const { return pixels.isNull(); }
};

class DrawContext {
  public:
    // Draws on `device` until destroyed. `printing` marks a printer page.
    explicit DrawContext(QPaintDevice* device, bool printing = false);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    QPaintDevice* device() const { return device_; }
    // False when the device cannot be painted on (no printer, an empty image).
    bool active() const;
    // The backing image, when the device is one.
    QImage* image() const { return image_; }
    bool is_printing() const { return printing_; }
    DeviceCaps device_caps() const;

    // Objects and attributes; each setter returns the previous value.
    Pen select_pen(const Pen& pen) { return std::exchange(s_.pen, pen); }
    Brush select_brush(const Brush& brush);
    Font select_font(const Font& font);
    const Pen& pen() const { return s_.pen; }
    const Brush& brush() const { return s_.brush; }
    const Font& font() const { return s_.font; }
    Color set_text_color(Color c);
    Color set_bk_color(Color c);
    BkMode set_bk_mode(BkMode m);
    int set_text_align(int flags);
    Rop2 set_rop2(Rop2 rop);
    Color text_color() const { return s_.text; }
    Color bk_color() const { return s_.bk; }
    BkMode bk_mode() const { return s_.bk_mode; }
    int text_align() const { return s_.align; }
    Rop2 rop2() const { return s_.rop2; }
    const Palette* select_palette(const Palette* palette, bool background);
    // Entries of the selected palette, 0 without one.
    int realize_palette();

    // Saves every attribute, the mapping, the clip region and the current
    // position; restore_dc(-1) returns to the last save, restore_dc(n) to
    // the save that returned n. False for a level that was not saved.
    int save_dc();
    bool restore_dc(int level = -1);

    // Mapping. Fixed modes set both extents; Isotropic and Anisotropic keep
    // the extents in force, so a fixed mode can be scaled from there.
    MapMode set_map_mode(MapMode mode);
    MapMode map_mode() const { return s_.mode; }
    Point set_window_org(Point p);
    Point set_viewport_org(Point p);
    Point offset_window_org(int dx, int dy);
    Point offset_viewport_org(int dx, int dy);
    // Ignored outside Isotropic and Anisotropic; Isotropic then shrinks one
    // viewport extent so that both axes have the same scale.
    Size set_window_ext(Size s);
    Size set_viewport_ext(Size s);
    Size scale_window_ext(int x_num, int x_den, int y_num, int y_den);
    Size scale_viewport_ext(int x_num, int x_den, int y_num, int y_den);
    Point window_org() const { return s_.win_org; }
    Point viewport_org() const { return s_.vp_org; }
    Size window_ext() const { return s_.win_ext; }
    Size viewport_ext() const { return s_.vp_ext; }
    Point lp_to_dp(Point p) const;
    Point dp_to_lp(Point p) const;
    Rect lp_to_dp(const Rect& r) const;
    Rect dp_to_lp(const Rect& r) const;
    // Lengths along each axis, signs kept.
    Size lp_to_dp(Size s) const;
    Size dp_to_lp(Size s) const;

    // Clipping, in logical units; right and bottom edges excluded.
    void intersect_clip_rect(const Rect& r);
    void remove_clip();
    // The clip rectangle (or the device) in logical units.
    Rect clip_box() const;

    // Lines with the selected pen.
    Point move_to(Point p);  // returns the previous position
    void line_to(Point p);
    Point current_position() const { return s_.cur; }
    void polyline(const std::vector<Point>& points);
    // Outline with the pen, inside with the brush; right and bottom edges
    // excluded (with a null pen the filled area is one pixel smaller too).
    void rectangle(const Rect& r);
    // Fills left..right-1 by top..bottom-1 (device) with `brush`.
    void fill_rect(const Rect& r, const Brush& brush);
    // Inverts the colours of a rectangle.
    void invert_rect(const Rect& r);
    void set_pixel(Point p, Color c);
    // The colour at a logical point of an image; black elsewhere.
    Color get_pixel(Point p) const;

    // Text with the selected font, colours, mode and alignment.
    void text_out(Point p, std::string_view text);
    Size text_extent(std::string_view text) const;
    TextMetrics text_metrics() const;

    // Copies a block from another context (an image) to this one.
    bool bit_blt(Point dst, Size size, const DrawContext& src, Point src_pt,
                 Rop rop = Rop::SrcCopy);
    // Draws `src` of an image into `dst` (logical), stretched by dropping or
    // repeating pixels; a negative extent mirrors.
    bool stretch_image(const Rect& dst, const QImage& image, const Rect& src,
                       Rop rop = Rop::SrcCopy);
    // An image to use as a memory context's bitmap with this device (black).
    QImage create_compatible_bitmap(int width, int height) const;

    // Keeps the pixels of a logical rectangle of an image and puts them back.
    SavedRect save_rect(const Rect& r) const;
    void restore_rect(const SavedRect& saved);

  private:
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        Color text{};
        Color bk = rgb(255, 255, 255);
        BkMode bk_mode = BkMode::Opaque;
        int align = 0;
        Rop2 rop2 = Rop2::CopyPen;
        MapMode mode = MapMode::Text;
        Point win_org, vp_org;
        Size win_ext{1, 1}, vp_ext{1, 1};
        bool clipped = false;
        Rect clip;  // device, normalised
        Point cur;
        const Palette* palette = nullptr;
    };
    struct Impl;

    void apply_clip();
    void adjust_isotropic();
    Size set_extent(Size* extent, Size s);
    int device_pen_width() const;
    void draw_segment(Point a, Point b, int* pattern_pos);
    void draw_thin_segment(Point a, Point b, int* pattern_pos);
    void fill_device(int x, int y, int w, int h, Color c);
    bool copy_into_image(int x, int y, int w, int h, unsigned int argb);
    // The pixels the copy path writes: the rows of an unshared true-colour
    // image and the part of it inside the clip.
    struct PixelRows {
        unsigned int* bits = nullptr;
        long long stride = 0;  // pixels from one row to the next
        int left = 0, top = 0, right = 0, bottom = 0;
        void fill(int x, int y, int w, int h, unsigned int argb) const;
    };
    bool pixel_rows(PixelRows& rows);

    QPaintDevice* device_;
    QImage* image_;
    bool printing_;
    State s_;
    std::vector<State> saved_;
    std::unique_ptr<Impl> d_;
    // The pixel rows last found, until the clip changes.
    PixelRows rows_;
    bool rows_known_ = false;
};

}  // namespace ui

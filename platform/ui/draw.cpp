/*
 * Draws lines, rectangles, text and pixel blocks through one QPainter, in the manner of a Windows
 * device context. Selecting a tool or a mode only changes the state s_, which the next drawing
 * call reads; the clip alone is handed to the painter at once, by apply_clip. Callers pass logical
 * coordinates, and lp_to_dp turns them into device pixels before anything is drawn. When the
 * device is a QImage, image_ is set: thin lines are then computed here pixel by pixel and raster
 * operations take effect, while other devices get the painter's own lines and plain copies.
 */
#include "platform/ui/draw.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/ui/fonts.h"

namespace ui {

namespace {

QColor qcolor(Color c) {
    return QColor(c.r, c.g, c.b);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. A cast alone would cut
// towards zero and make the pixels around an origin uneven.
int round_half_up(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

// Zero counts as positive, so a product with the result never loses its size.
int sign(int v) {
    return v < 0 ? -1 : 1;
}

// Dash patterns of one-pixel pens, in pixels: on, off, on, off...
const std::vector<int>* dash_pattern(PenStyle style) {
    // Static, because callers get a pointer to the pattern and keep it while they draw. Each
    // pattern has an even number of entries, so that it ends with a gap and repeats without
    // swapping on and off.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dash_dot{9, 6, 3, 6},
        dash_dot_dot{9, 3, 3, 3, 3, 3};
    switch (style) {
        case PenStyle::Dash:
            return &dash;
        case PenStyle::Dot:
            return &dot;
        case PenStyle::DashDot:
            return &dash_dot;
        case PenStyle::DashDotDot:
            return &dash_dot_dot;
        // No pattern means an unbroken line.
        default:
            return nullptr;
    }
}

// Tells whether pixel `pos` of a line is painted, by walking the entries after reducing `pos` to
// one period. With 9, 6, 3, 6 (period 24), position 40 becomes 16; less 9 and 6 that leaves 1,
// inside the third entry, whose even index means on.
bool pattern_on(const std::vector<int>* pattern, int pos) {
    if (!pattern) return true;
    int total = 0;
    for (int n : *pattern) total += n;
    pos %= total;
    for (std::size_t i = 0; i < pattern->size(); ++i) {
        if (pos < (*pattern)[i]) return i % 2 == 0;
        pos -= (*pattern)[i];
    }
    return true;
}

// How a raster operation draws colour c: the composition mode and the colour
// to use; false when nothing is drawn.
bool composition(Rop2 rop, bool raster, Color c, QPainter::CompositionMode* mode, QColor* colour) {
    *mode = QPainter::CompositionMode_Source;
    *colour = qcolor(c);
    // These operations do not read the destination, or draw nothing at all, so they work the same
    // on every kind of device.
    switch (rop) {
        case Rop2::Nop:
            return false;
        case Rop2::Black:
            *colour = Qt::black;
            return true;
        case Rop2::White:
            *colour = Qt::white;
            return true;
        case Rop2::CopyPen:
            return true;
        default:
            break;
    }
    // The RasterOp modes combine with pixels already there, which needs an image. On other devices
    // the remaining operations draw the colour as a plain copy.
    if (!raster) return true;
    switch (rop) {
        case Rop2::XorPen:
            *mode = QPainter::RasterOp_SourceXorDestination;
            break;
        case Rop2::NotXorPen:
            *mode = QPainter::RasterOp_NotSourceXorDestination;
            break;
        // Inverts what is there; the colour passed along has no influence.
        case Rop2::Not:
            *mode = QPainter::RasterOp_NotDestination;
            break;
        case Rop2::MergePen:
            *mode = QPainter::RasterOp_SourceOrDestination;
            break;
        case Rop2::MaskPen:
            *mode = QPainter::RasterOp_SourceAndDestination;
            break;
        // An operation without a case here draws as a plain copy, since *mode still holds Source.
        default:
            break;
    }
    return true;
}

// Meant for image targets only: callers choose SourceOver themselves for other devices. An
// operation without a case copies the source.
QPainter::CompositionMode blt_mode(Rop rop) {
    switch (rop) {
        case Rop::SrcInvert:
            return QPainter::RasterOp_SourceXorDestination;
        case Rop::SrcAnd:
            return QPainter::RasterOp_SourceAndDestination;
        case Rop::SrcPaint:
            return QPainter::RasterOp_SourceOrDestination;
        case Rop::NotSrcCopy:
            return QPainter::RasterOp_NotSource;
        default:
            return QPainter::CompositionMode_Source;
    }
}

Qt::BrushStyle hatch_style(Hatch h) {
    switch (h) {
        case Hatch::Horizontal:
            return Qt::HorPattern;
        case Hatch::Vertical:
            return Qt::VerPattern;
        case Hatch::ForwardDiagonal:
            return Qt::FDiagPattern;
        case Hatch::BackwardDiagonal:
            return Qt::BDiagPattern;
        case Hatch::Cross:
            return Qt::CrossPattern;
        case Hatch::DiagonalCross:
            return Qt::DiagCrossPattern;
    }
    // Reached only by a value that none of the cases names.
    return Qt::HorPattern;
}

// Reads the text as UTF-8 first. The decoder puts U+FFFD in place of bytes it cannot read, so
// finding one that the input did not spell out itself shows that the text is not UTF-8, and all of
// it is read again as Latin-1. A lone byte E9, for example, ends up as U+00E9.
QString to_qstring(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Texts from older files are Latin-1.
    if (s.contains(QChar::ReplacementCharacter) &&
        text.find("\xEF\xBF\xBD") == std::string_view::npos)
        s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return s;
}

}  // namespace

struct DrawContext::Impl {
    // Shared by all drawing methods. Each call leaves its composition mode, pen and background
    // behind, so a method must set what it depends on before it draws.
    QPainter painter;
};

// Keeps the device pointer without owning it. The cast to QImage is valid because devType() is
// tested first; image_ then serves everywhere as the sign that pixels can be read and combined.
DrawContext::DrawContext(QPaintDevice* device, bool printing)
    : device_(device),
      image_(device && device->devType() == QInternal::Image ? static_cast<QImage*>(device)
                                                             : nullptr),
      printing_(printing),
      d_(std::make_unique<Impl>()) {
    // A null or empty device leaves the painter inactive. The drawing methods test for that and
    // return, and active() reports it.
    if (device_ && device_->width() > 0 && device_->height() > 0) d_->painter.begin(device_);
    // Without smoothing, pixels take the exact colours asked for, with no blended edges that a
    // later XOR or get_pixel would meet.
    d_->painter.setRenderHint(QPainter::Antialiasing, false);
    d_->painter.setRenderHint(QPainter::TextAntialiasing, false);
    d_->painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// The painter ends on the device here, so the device must outlive the context.
DrawContext::~DrawContext() {
    if (d_->painter.isActive()) d_->painter.end();
}

bool DrawContext::active() const {
    return d_->painter.isActive();
}

DeviceCaps DrawContext::device_caps() const {
    // The list below fills DeviceCaps by position, so its order must follow the order of the
    // fields.
    if (!device_) return {};
    return {device_->width(),   device_->height(),   device_->logicalDpiX(), device_->logicalDpiY(),
            device_->widthMM(), device_->heightMM(), device_->depth()};
}

// Like the setters after it, returns the former value so that the caller can put it back when
// done.
Brush DrawContext::select_brush(const Brush& brush) {
    return std::exchange(s_.brush, brush);
}
Font DrawContext::select_font(const Font& font) {
    return std::exchange(s_.font, font);
}
Color DrawContext::set_text_color(Color c) {
    return std::exchange(s_.text, c);
}
Color DrawContext::set_bk_color(Color c) {
    return std::exchange(s_.bk, c);
}
BkMode DrawContext::set_bk_mode(BkMode m) {
    return std::exchange(s_.bk_mode, m);
}
int DrawContext::set_text_align(int flags) {
    return std::exchange(s_.align, flags);
}
Rop2 DrawContext::set_rop2(Rop2 rop) {
    return std::exchange(s_.rop2, rop);
}

// Keeps the pointer, not a copy, also in saved states: the palette must live as long as any of
// them may be used. The second argument is ignored.
const Palette* DrawContext::select_palette(const Palette* palette, bool) {
    return std::exchange(s_.palette, palette);
}

// Maps no colours; it only reports how many entries the selected palette has, 0 without one.
int DrawContext::realize_palette() {
    return s_.palette ? static_cast<int>(s_.palette->entries.size()) : 0;
}

// The result is the level to pass to restore_dc; the first save gives 1.
int DrawContext::save_dc() {
    saved_.push_back(s_);
    return static_cast<int>(saved_.size());
}

// A positive level names a saved state, a negative one counts back from the newest. With three
// saved, -1 becomes 3 + 1 - 1 = 3, the newest, and level 1 goes back to the first. The restored
// level and all above it are dropped; level 0 or one out of range changes nothing and returns
// false.
bool DrawContext::restore_dc(int level) {
    if (level < 0) level = static_cast<int>(saved_.size()) + 1 + level;
    if (level < 1 || level > static_cast<int>(saved_.size())) return false;
    s_ = saved_[static_cast<std::size_t>(level - 1)];
    saved_.resize(static_cast<std::size_t>(level - 1));
    // The painter still has the clip of the state just left, so it must be told.
    apply_clip();
    return true;
}

// ---- mapping

MapMode DrawContext::set_map_mode(MapMode mode) {
    MapMode old = std::exchange(s_.mode, mode);
    int per_inch = 0;
    switch (mode) {
        case MapMode::Text:
            // Equal extents mean one unit per pixel, and lp_to_dp then only shifts by the origins.
            s_.win_ext = s_.vp_ext = {1, 1};
            return old;
        case MapMode::LoMetric:
            per_inch = 254;
            break;
        case MapMode::HiMetric:
            per_inch = 2540;
            break;
        case MapMode::LoEnglish:
            per_inch = 100;
            break;
        case MapMode::HiEnglish:
            per_inch = 1000;
            break;
        case MapMode::Twips:
            per_inch = 1440;
            break;
        case MapMode::Isotropic:
            // Keeps the extents of the former mode as a starting point and evens out their scales.
            adjust_isotropic();
            return old;
        case MapMode::Anisotropic:
            return old;
    }
    DeviceCaps caps = device_caps();
    s_.win_ext = {per_inch, per_inch};
    // The minus sign makes y grow upwards. At 96 dpi LoMetric maps 254 units to 96 pixels across
    // and to -96 down. At least 1, because conversions to logical units divide by this extent.
    s_.vp_ext = {std::max(1, caps.logpixels_x), -std::max(1, caps.logpixels_y)};
    return old;
}

// The window origin is the logical point that lands on the viewport origin, which is a device
// point.
Point DrawContext::set_window_org(Point p) {
    return std::exchange(s_.win_org, p);
}
Point DrawContext::set_viewport_org(Point p) {
    return std::exchange(s_.vp_org, p);
}
Point DrawContext::offset_window_org(int dx, int dy) {
    return set_window_org({s_.win_org.x + dx, s_.win_org.y + dy});
}
Point DrawContext::offset_viewport_org(int dx, int dy) {
    return set_viewport_org({s_.vp_org.x + dx, s_.vp_org.y + dy});
}

// Takes a new extent only in the two modes with free scales, and only if neither part is 0, since
// the conversions divide by both extents. Otherwise nothing changes; the old extent is returned
// either way.
Size DrawContext::set_extent(Size* extent, Size s) {
    Size old = *extent;
    if ((s_.mode == MapMode::Isotropic || s_.mode == MapMode::Anisotropic) && s.cx != 0 &&
        s.cy != 0) {
        *extent = s;
        // Whichever extent was set, it is the viewport extent that is adjusted, and it normally
        // only shrinks. Set the window extent first, then the viewport extent, to get the largest
        // fit.
        if (s_.mode == MapMode::Isotropic) adjust_isotropic();
    }
    return old;
}

Size DrawContext::set_window_ext(Size s) {
    return set_extent(&s_.win_ext, s);
}
Size DrawContext::set_viewport_ext(Size s) {
    return set_extent(&s_.vp_ext, s);
}

// Multiplies before it divides, so that 10 by 2/3 gives 6 and not 0. A zero denominator leaves the
// extent alone, and so does a result of 0, which set_extent refuses.
Size DrawContext::scale_window_ext(int x_num, int x_den, int y_num, int y_den) {
    if (x_den == 0 || y_den == 0) return s_.win_ext;
    return set_window_ext({s_.win_ext.cx * x_num / x_den, s_.win_ext.cy * y_num / y_den});
}

Size DrawContext::scale_viewport_ext(int x_num, int x_den, int y_num, int y_den) {
    if (x_den == 0 || y_den == 0) return s_.vp_ext;
    return set_viewport_ext({s_.vp_ext.cx * x_num / x_den, s_.vp_ext.cy * y_num / y_den});
}

// Makes one logical unit equally long both ways by reducing the viewport extent. Window 100 x 100
// with viewport 200 x 50 compares 200 * 100 with 50 * 100; x is larger, so cx becomes 100 * 50 /
// 100 = 50 and the viewport 50 x 50.
void DrawContext::adjust_isotropic() {
    Size& w = s_.win_ext;
    Size& v = s_.vp_ext;
    if (w.cx == 0 || w.cy == 0 || v.cx == 0 || v.cy == 0) return;
    // Compare |v.cx / w.cx| with |v.cy / w.cy| and shrink the larger scale.
    long long x = std::llabs(static_cast<long long>(v.cx) * w.cy);
    long long y = std::llabs(static_cast<long long>(v.cy) * w.cx);
    // Never down to 0: every device-to-logical conversion divides by it.
    if (x > y) {
        // The size is computed without its sign and the old sign put back, so an axis that was
        // flipped stays flipped.
        v.cx = sign(v.cx) * std::max(1, round_half_up(std::fabs(double(w.cx) * v.cy / w.cy)));
    } else if (y > x) {
        v.cy = sign(v.cy) * std::max(1, round_half_up(std::fabs(double(w.cy) * v.cx / w.cx)));
    }
}

Point DrawContext::lp_to_dp(Point p) const {
    // With equal extents a plain shift is exact and spares the floating-point work.
    if (s_.vp_ext == s_.win_ext)
        return {p.x - s_.win_org.x + s_.vp_org.x, p.y - s_.win_org.y + s_.vp_org.y};
    // Takes off the window origin, scales, then adds the viewport origin. In LoMetric at 96 dpi
    // with both origins 0, x = 100 gives 37.8, so 38, and y = 100 gives -37.8, so -38. The product
    // is formed in double, where it cannot overflow an int.
    return {s_.vp_org.x + round_half_up(double(p.x - s_.win_org.x) * s_.vp_ext.cx / s_.win_ext.cx),
            s_.vp_org.y + round_half_up(double(p.y - s_.win_org.y) * s_.vp_ext.cy / s_.win_ext.cy)};
}

// The reverse of lp_to_dp up to rounding, so a round trip may not return the same point: in
// LoMetric at 96 dpi, 100 maps to pixel 38, and 38 maps back to 100.5, so 101.
Point DrawContext::dp_to_lp(Point p) const {
    return {s_.win_org.x + round_half_up(double(p.x - s_.vp_org.x) * s_.win_ext.cx / s_.vp_ext.cx),
            s_.win_org.y + round_half_up(double(p.y - s_.vp_org.y) * s_.win_ext.cy / s_.vp_ext.cy)};
}

// Converts the two corners as they are. Under a flipped axis top comes out greater than bottom, so
// callers normalise the result, or read the mirroring from it as stretch_image does.
Rect DrawContext::lp_to_dp(const Rect& r) const {
    Point a = lp_to_dp(Point{r.left, r.top}), b = lp_to_dp(Point{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

Rect DrawContext::dp_to_lp(const Rect& r) const {
    Point a = dp_to_lp(Point{r.left, r.top}), b = dp_to_lp(Point{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

// A size ignores the origins but keeps the sign of the scale, so it can come out negative under a
// flipped axis; callers that want a length take the absolute value.
Size DrawContext::lp_to_dp(Size s) const {
    return {round_half_up(double(s.cx) * s_.vp_ext.cx / s_.win_ext.cx),
            round_half_up(double(s.cy) * s_.vp_ext.cy / s_.win_ext.cy)};
}

Size DrawContext::dp_to_lp(Size s) const {
    return {round_half_up(double(s.cx) * s_.win_ext.cx / s_.vp_ext.cx),
            round_half_up(double(s.cy) * s_.win_ext.cy / s_.vp_ext.cy)};
}

// ---- clipping

namespace {
Rect normalised(Rect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}
QRect qrect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}
}  // namespace

void DrawContext::intersect_clip_rect(const Rect& r) {
    // The clip is stored in device pixels, so later changes of the mapping do not move it.
    Rect d = normalised(lp_to_dp(r));
    if (s_.clipped) {
        d = {std::max(d.left, s_.clip.left), std::max(d.top, s_.clip.top),
             std::min(d.right, s_.clip.right), std::min(d.bottom, s_.clip.bottom)};
        // Rectangles that do not meet must leave an empty clip. Of 0 to 10 and 20 to 30 the
        // overlap is left 20, right 10; without this step a later normalised() would turn that
        // into a real area from 10 to 20.
        if (d.right < d.left) d.right = d.left;
        if (d.bottom < d.top) d.bottom = d.top;
    }
    s_.clipped = true;
    s_.clip = d;
    apply_clip();
}

void DrawContext::remove_clip() {
    s_.clipped = false;
    apply_clip();
}

// Answers in logical units of the present mapping; without a clip it is the whole device.
Rect DrawContext::clip_box() const {
    Rect d = s_.clipped
                 ? s_.clip
                 : Rect{0, 0, device_ ? device_->width() : 0, device_ ? device_->height() : 0};
    return normalised(dp_to_lp(d));
}

void DrawContext::apply_clip() {
    // The remembered rows have the old clip built into their bounds, so they are dropped first,
    // even when there is no active painter.
    rows_known_ = false;
    if (!d_->painter.isActive()) return;
    if (s_.clipped)
        d_->painter.setClipRect(qrect(s_.clip));
    else
        d_->painter.setClipping(false);
}

// ---- lines and fills

void DrawContext::fill_device(int x, int y, int w, int h, Color c) {
    QPainter& p = d_->painter;
    if (!p.isActive() || w <= 0 || h <= 0) return;
    // Only CopyPen ignores the pixels below, so only it may write directly. When the image cannot
    // be written that way, the painter does the same fill.
    if (s_.rop2 == Rop2::CopyPen && copy_into_image(x, y, w, h, qRgb(c.r, c.g, c.b))) return;
    QPainter::CompositionMode mode;
    QColor colour;
    if (!composition(s_.rop2, image_ != nullptr, c, &mode, &colour)) return;
    p.setCompositionMode(mode);
    p.fillRect(QRect(x, y, w, h), colour);
}

// The runs of thin lines are many small fills: a copy straight into the
// pixels of a true-colour image saves the painter's work per fill. Only an
// image that shares its pixels with no copy is written, so the painter
// keeps drawing into the same pixels.
bool DrawContext::copy_into_image(int x, int y, int w, int h, unsigned int argb) {
    PixelRows rows;
    if (!pixel_rows(rows)) return false;
    rows.fill(x, y, w, h, argb);
    return true;
}

bool DrawContext::pixel_rows(PixelRows& rows) {
    if (!image_ || !image_->isDetached()) return false;
    // Found before on these very pixels: a line is many segments.
    if (rows_known_ && rows_.bits == reinterpret_cast<const unsigned int*>(image_->constBits())) {
        // Comparing the address catches an image whose pixels have moved; a changed clip is caught
        // by apply_clip, which clears rows_known_.
        rows = rows_;
        return true;
    }
    const QImage::Format f = image_->format();
    // These formats hold a pixel as one 32-bit ARGB value, so the result of qRgb can be stored as
    // it is. It is opaque, and so the same with premultiplied alpha.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        return false;
    rows.left = 0;
    rows.top = 0;
    rows.right = image_->width();
    rows.bottom = image_->height();
    if (s_.clipped) {
        const Rect c = normalised(s_.clip);
        rows.left = std::max(rows.left, c.left);
        rows.top = std::max(rows.top, c.top);
        rows.right = std::min(rows.right, c.right);
        rows.bottom = std::min(rows.bottom, c.bottom);
    }
    // bits() would give a shared image its own copy of the pixels; the isDetached test at the top
    // rules that out here.
    rows.bits = reinterpret_cast<unsigned int*>(image_->bits());
    // Counted in pixels, not bytes, to match the pointer type that `bits` steps through.
    rows.stride = image_->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    rows_ = rows;
    rows_known_ = rows.bits != nullptr;
    return rows.bits != nullptr;
}

// Cuts the fill to the bounds. With left 0, x = -3 and w = 5 give pixels 0 and 1.
void DrawContext::PixelRows::fill(int x, int y, int w, int h, unsigned int argb) const {
    const int l = std::max(x, left), t = std::max(y, top);
    const int r = std::min(x + w, right), b = std::min(y + h, bottom);
    for (int row = t; row < b; ++row) {
        unsigned int* line = bits + row * stride;
        // For a fill wholly to one side r is less than l; the max makes the range empty instead of
        // running backwards.
        std::fill(line + l, line + std::max(l, r), argb);
    }
}

// A width of 0 or less means one pixel at any scale. Other widths follow the horizontal scale and
// never vanish: 10 units in LoMetric at 96 dpi are 3.8, so 4 pixels.
int DrawContext::device_pen_width() const {
    if (s_.pen.width <= 0) return 1;
    return std::max(1, std::abs(lp_to_dp(Size{s_.pen.width, 0}).cx));
}

// One-pixel lines on an image: Bresenham from `a` towards `b`, without `b`,
// painted in runs along the major axis. `pattern_pos` carries the dash
// position from one segment to the next.
void DrawContext::draw_thin_segment(Point a, Point b, int* pattern_pos) {
    const std::vector<int>* pattern =
        s_.pen.style == PenStyle::Solid ? nullptr : dash_pattern(s_.pen.style);
    int adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
    bool x_major = adx >= ady;
    int steps = std::max(adx, ady);
    int major = x_major ? adx : ady, minor = x_major ? ady : adx;
    // Starting at half the major length centres the steps. From (0,0) to (5,2) err runs 2, 0, -2
    // and so on, which paints (0,0), (1,0), (2,1), (3,1), (4,2): three runs of 2, 2 and 1 pixels.
    int err = major / 2;
    int x = a.x, y = a.y;
    int run_x = x, run_y = y, run_len = 0;
    bool run_on = true;
    // What fill_device would find for every run, found once a segment.
    PixelRows rows;
    // `rows` holds something usable only if this is true. It stays valid for the whole segment, as
    // nothing in the loop changes the clip or the image.
    const bool direct = d_->painter.isActive() && s_.rop2 == Rop2::CopyPen && pixel_rows(rows);
    const unsigned int pen_argb = qRgb(s_.pen.color.r, s_.pen.color.g, s_.pen.color.b);
    const unsigned int bk_argb = qRgb(s_.bk.r, s_.bk.g, s_.bk.b);
    auto fill = [&](int fx, int fy, int fw, int fh, bool on) {
        if (direct)
            rows.fill(fx, fy, fw, fh, on ? pen_argb : bk_argb);
        else
            fill_device(fx, fy, fw, fh, on ? s_.pen.color : s_.bk);
    };
    auto flush = [&] {
        if (run_len == 0) return;
        int rx = run_x, ry = run_y, rw = 1, rh = 1;
        if (x_major) {
            rw = run_len;
            // A run going left starts at its right end: from x = 9 with 4 pixels, the fill begins
            // at 9 - 4 + 1 = 6. The same holds for runs going up.
            if (sx < 0) rx = run_x - run_len + 1;
        } else {
            rh = run_len;
            if (sy < 0) ry = run_y - run_len + 1;
        }
        // Gaps of a dashed line are painted in the background colour in opaque mode and left alone
        // otherwise.
        if (run_on || s_.bk_mode == BkMode::Opaque) fill(rx, ry, rw, rh, run_on);
        run_len = 0;
    };
    for (int i = 0; i < steps; ++i) {
        // Advances once per painted or skipped pixel. As `b` is left out, the next segment starts
        // on that pixel with the right position.
        bool on = pattern_on(pattern, (*pattern_pos)++);
        bool same_line = x_major ? y == run_y : x == run_x;
        // A run ends when the line steps sideways or the pattern switches between on and off.
        if (run_len == 0 || !same_line || on != run_on) {
            flush();
            run_x = x;
            run_y = y;
            run_on = on;
        }
        ++run_len;
        if (x_major) {
            x += sx;
            err -= minor;
            if (err < 0) {
                y += sy;
                err += major;
            }
        } else {
            y += sy;
            err -= minor;
            if (err < 0) {
                x += sx;
                err += major;
            }
        }
    }
    // The loop flushes a run only when the next one starts, so the last is still waiting.
    flush();
}

void DrawContext::draw_segment(Point a, Point b, int* pattern_pos) {
    if (s_.pen.style == PenStyle::Null || !d_->painter.isActive()) return;
    Point da = lp_to_dp(a), db = lp_to_dp(b);
    int width = device_pen_width();
    // Lines of one pixel on an image are drawn here, for exact pixels and dashes; wide lines and
    // other devices go to the painter.
    if (image_ && width <= 1) {
        draw_thin_segment(da, db, pattern_pos);
        return;
    }
    QPainter& p = d_->painter;
    QPainter::CompositionMode mode;
    QColor colour;
    if (!composition(s_.rop2, image_ != nullptr, s_.pen.color, &mode, &colour)) return;
    p.setCompositionMode(mode);
    // Width 0 is Qt's cosmetic pen, one device pixel wide at any transform.
    QPen qpen(colour, width <= 1 ? 0 : width, Qt::SolidLine,
              width <= 1 ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
    // A wide pen draws solid whatever its dash style.
    if (const std::vector<int>* pattern = dash_pattern(s_.pen.style); pattern && width <= 1) {
        QList<qreal> dashes(pattern->begin(), pattern->end());
        qpen.setDashPattern(dashes);
    }
    p.setPen(qpen);
    p.setBackgroundMode(s_.bk_mode == BkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(qcolor(s_.bk));
    p.drawLine(QPoint(da.x, da.y), QPoint(db.x, db.y));
}

Point DrawContext::move_to(Point p) {
    return std::exchange(s_.cur, p);
}

// The dash pattern starts afresh with each call, and the current position moves even if a null pen
// draws nothing. Use polyline to carry dashes round corners.
void DrawContext::line_to(Point p) {
    int pos = 0;
    draw_segment(s_.cur, p, &pos);
    s_.cur = p;
}

void DrawContext::polyline(const std::vector<Point>& points) {
    if (points.size() < 2) return;
    if (device_pen_width() > 1 && s_.pen.style != PenStyle::Null && d_->painter.isActive()) {
        // Wide lines join as one path, so XOR paints each pixel once.
        QPainter& p = d_->painter;
        QPainter::CompositionMode mode;
        QColor colour;
        if (!composition(s_.rop2, image_ != nullptr, s_.pen.color, &mode, &colour)) return;
        p.setCompositionMode(mode);
        p.setPen(QPen(colour, device_pen_width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygon poly;
        for (Point pt : points) {
            Point d = lp_to_dp(pt);
            poly << QPoint(d.x, d.y);
        }
        p.drawPolyline(poly);
        return;
    }
    // One position for all segments lets the dashes run on. On an image each thin segment leaves
    // out its end, where the next begins, so XOR does not cancel the joints; the last point stays
    // unpainted.
    int pos = 0;
    for (std::size_t i = 1; i < points.size(); ++i) draw_segment(points[i - 1], points[i], &pos);
}

void DrawContext::rectangle(const Rect& r) {
    Rect d = normalised(lp_to_dp(r));
    QPainter& p = d_->painter;
    if (!p.isActive()) return;
    int width = device_pen_width();
    bool null_pen = s_.pen.style == PenStyle::Null;
    if (s_.brush.style != BrushStyle::Null) {
        // The right and bottom edges lie outside the rectangle. For device 0 to 10 a one-pixel
        // frame takes columns 0 and 9 and the fill 1 to 8; without a pen the fill takes 0 to 8.
        Rect inside = null_pen ? Rect{d.left, d.top, d.right - 1, d.bottom - 1}
                               : Rect{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1};
        if (s_.brush.style == BrushStyle::Solid) {
            fill_device(inside.left, inside.top, inside.width(), inside.height(), s_.brush.color);
        } else if (inside.width() > 0 && inside.height() > 0) {
            QPainter::CompositionMode mode;
            QColor colour;
            if (composition(s_.rop2, image_ != nullptr, s_.brush.color, &mode, &colour)) {
                p.setCompositionMode(mode);
                p.setBackgroundMode(s_.bk_mode == BkMode::Opaque ? Qt::OpaqueMode
                                                                 : Qt::TransparentMode);
                p.setBackground(qcolor(s_.bk));
                p.fillRect(qrect(inside), QBrush(colour, hatch_style(s_.brush.hatch)));
            }
        }
    }
    if (null_pen || d.width() <= 0 || d.height() <= 0) return;
    if (image_ && width <= 1) {
        int pos = 0;
        Point corners[] = {{d.left, d.top},
                           {d.right - 1, d.top},
                           {d.right - 1, d.bottom - 1},
                           {d.left, d.bottom - 1}};
        // Each side stops before its corner and the next starts on it, so a 10 x 6 frame paints 9
        // + 5 + 9 + 5 = 28 pixels, each once, and the dashes run on round it.
        for (int i = 0; i < 4; ++i) draw_thin_segment(corners[i], corners[(i + 1) % 4], &pos);
        return;
    }
    QPainter::CompositionMode mode;
    QColor colour;
    if (!composition(s_.rop2, image_ != nullptr, s_.pen.color, &mode, &colour)) return;
    p.setCompositionMode(mode);
    p.setPen(QPen(colour, width <= 1 ? 0 : width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more each way than its rectangle says, hence
    // the 1 taken off.
    p.drawRect(QRect(d.left, d.top, d.width() - 1, d.height() - 1));
}

// Uses the brush passed in, not the selected one, ignores the raster operation and covers the full
// rectangle, with no frame left out.
void DrawContext::fill_rect(const Rect& r, const Brush& brush) {
    QPainter& p = d_->painter;
    if (!p.isActive() || brush.style == BrushStyle::Null) return;
    Rect d = normalised(lp_to_dp(r));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (brush.style == BrushStyle::Solid) {
        p.fillRect(qrect(d), qcolor(brush.color));
        return;
    }
    p.setBackgroundMode(s_.bk_mode == BkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(qcolor(s_.bk));
    p.fillRect(qrect(d), QBrush(qcolor(brush.color), hatch_style(brush.hatch)));
}

// Needs an image, as it works on the pixels already there. A second call on the same rectangle
// undoes the first; the black passed to fillRect does not matter.
void DrawContext::invert_rect(const Rect& r) {
    QPainter& p = d_->painter;
    if (!p.isActive() || !image_) return;
    Rect d = normalised(lp_to_dp(r));
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(qrect(d), Qt::black);
}

void DrawContext::set_pixel(Point pt, Color c) {
    QPainter& p = d_->painter;
    if (!p.isActive()) return;
    Point d = lp_to_dp(pt);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(d.x, d.y, 1, 1), qcolor(c));
}

// Gives a default Color for a point outside the image or for a device that is no image. The clip
// plays no part in reading.
Color DrawContext::get_pixel(Point pt) const {
    Point d = lp_to_dp(pt);
    if (!image_ || !image_->valid(d.x, d.y)) return {};
    QRgb v = image_->pixel(d.x, d.y);
    return rgb(qRed(v), qGreen(v), qBlue(v));
}

// ---- text

namespace {
struct RealFont {
    QFont font;
    int ascent = 0, descent = 0;
};
}  // namespace

// Texts come in runs with one font, so the last font made is kept.
static RealFont realize(const Font& f, double scale) {
    // One cache per thread, so no lock is needed. The first scale of -1 can never match, as
    // callers pass absolute values.
    thread_local Font last_font;
    thread_local double last_scale = -1;
    thread_local RealFont last;
    if (scale == last_scale && f == last_font) return last;
    RealFont r;
    // The sign of the height chooses the lookup: a positive one goes to font_by_name, a negative
    // one to font_by_em without its sign, so -12 at scale 1.5 asks for 18. Height 0 takes 13,
    // unscaled.
    if (f.height > 0)
        r.font = font_by_name(f.face, std::max(1, round_half_up(f.height * scale)), f.weight,
                              f.underline, f.italic);
    else
        r.font = font_by_em(f.face, f.height < 0 ? round_half_up(-f.height * scale) : 13, f.weight,
                            f.underline, f.italic);
    QFontMetrics m(r.font);
    r.ascent = m.ascent();
    r.descent = m.descent();
    last_font = f;
    last_scale = scale;
    last = r;
    return r;
}

void DrawContext::text_out(Point pt, std::string_view text) {
    QPainter& p = d_->painter;
    if (!p.isActive()) return;
    // The vertical scale alone sets the font size, so text is not stretched when the two scales
    // differ.
    RealFont rf = realize(s_.font, std::fabs(double(s_.vp_ext.cy) / s_.win_ext.cy));
    QString s = to_qstring(text);
    int w = QFontMetrics(rf.font).horizontalAdvance(s);
    bool update_cp = (s_.align & align::kUpdateCp) != 0;
    Point ref = lp_to_dp(update_cp ? s_.cur : pt);
    int x = ref.x, base = ref.y + rf.ascent;
    // kCenter is also the mask for the horizontal choice, so the masked value must be compared
    // whole; testing single bits would confuse kCenter with kRight. kBaseline serves the vertical
    // choice in the same way.
    switch (s_.align & align::kCenter) {
        case align::kRight:
            x -= w;
            break;
        case align::kCenter:
            x -= w / 2;
            break;
        default:
            break;
    }
    // Finds the baseline, which drawText expects. With ascent 11, descent 3 and a reference y of
    // 100 it is 111 for top, 97 for bottom and 100 for baseline alignment.
    switch (s_.align & align::kBaseline) {
        case align::kBottom:
            base = ref.y - rf.descent;
            break;
        case align::kBaseline:
            base = ref.y;
            break;
        default:
            break;
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The background box must come before the glyphs, or it would cover them.
    if (s_.bk_mode == BkMode::Opaque)
        p.fillRect(QRect(x, base - rf.ascent, w, rf.ascent + rf.descent), qcolor(s_.bk));
    p.setFont(rf.font);
    p.setPen(qcolor(s_.text));
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(QPoint(x, base), s);
    if (update_cp) {
        // The width goes back to logical units because s_.cur is kept in them. Left-aligned text
        // moves the position to its end, right-aligned text to its start, and centred text leaves
        // it.
        int lw = std::abs(dp_to_lp(Size{w, 0}).cx);
        if ((s_.align & align::kCenter) == align::kLeft) s_.cur.x += lw;
        if ((s_.align & align::kCenter) == align::kRight) s_.cur.x -= lw;
    }
}

// Measures with the same font and decoding as text_out, so the size matches what is drawn, up to
// rounding to logical units.
Size DrawContext::text_extent(std::string_view text) const {
    RealFont rf = realize(s_.font, std::fabs(double(s_.vp_ext.cy) / s_.win_ext.cy));
    Size d{QFontMetrics(rf.font).horizontalAdvance(to_qstring(text)), rf.ascent + rf.descent};
    Size l = dp_to_lp(d);
    return {std::abs(l.cx), std::abs(l.cy)};
}

TextMetrics DrawContext::text_metrics() const {
    RealFont rf = realize(s_.font, std::fabs(double(s_.vp_ext.cy) / s_.win_ext.cy));
    QFontMetrics m(rf.font);
    auto lx = [&](int v) { return std::abs(dp_to_lp(Size{v, 0}).cx); };
    auto ly = [&](int v) { return std::abs(dp_to_lp(Size{0, v}).cy); };
    TextMetrics t;
    // Height is converted as a whole, so it may differ from ascent plus descent. At two pixels per
    // unit 11 and 3 give 6 and 2, but their sum 14 gives 7.
    t.height = ly(rf.ascent + rf.descent);
    t.ascent = ly(rf.ascent);
    t.descent = ly(rf.descent);
    t.internal_leading = ly(std::max(0, rf.ascent + rf.descent - rf.font.pixelSize()));
    t.external_leading = ly(std::max(0, m.leading()));
    t.ave_char_width = lx(m.averageCharWidth());
    t.max_char_width = lx(m.maxWidth());
    return t;
}

// ---- blocks

bool DrawContext::bit_blt(Point dst, Size size, const DrawContext& src, Point src_pt, Rop rop) {
    QPainter& p = d_->painter;
    if (!p.isActive()) return false;
    Rect d = normalised(lp_to_dp(Rect{dst.x, dst.y, dst.x + size.cx, dst.y + size.cy}));
    // These need no source, so they come before the test of src.image_ and work with any source
    // context.
    if (rop == Rop::Blackness || rop == Rop::Whiteness || rop == Rop::DstInvert) {
        if (rop == Rop::DstInvert && !image_) return false;
        p.setCompositionMode(rop == Rop::DstInvert ? QPainter::RasterOp_NotDestination
                                                   : QPainter::CompositionMode_Source);
        p.fillRect(qrect(d), rop == Rop::Whiteness ? Qt::white : Qt::black);
        return true;
    }
    if (!src.image_) return false;
    // The source point goes through the source's own mapping, but the size is the target's in
    // pixels, so nothing is scaled.
    Point s = src.lp_to_dp(src_pt);
    // Taking a copy first lets a context blit onto itself with overlapping areas.
    QImage part = src.image_->copy(s.x, s.y, d.width(), d.height());
    p.setCompositionMode(image_ ? blt_mode(rop) : QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(d.left, d.top), part);
    return true;
}

bool DrawContext::stretch_image(const Rect& dst, const QImage& image, const Rect& src, Rop rop) {
    QPainter& p = d_->painter;
    if (!p.isActive() || image.isNull()) return false;
    Rect d = lp_to_dp(dst);
    // Must be read before normalising, which removes the reversed order that asks for a mirror
    // image. A reversed source rectangle does not mirror.
    bool mirror_x = d.right < d.left, mirror_y = d.bottom < d.top;
    d = normalised(d);
    Rect s = normalised(src);
    // Besides having nothing to draw, an empty source must stop here because QImage::copy takes a
    // null rectangle to mean the whole image.
    if (d.width() == 0 || d.height() == 0 || s.width() == 0 || s.height() == 0) return false;
    QImage part = image.copy(qrect(s));
    if (mirror_x || mirror_y) part = part.mirrored(mirror_x, mirror_y);
    p.setCompositionMode(image_ ? blt_mode(rop) : QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(qrect(d), part);
    return true;
}

// Sizes below 1 become 1, so the image is not null for lack of size. It shares the target's format
// where there is one, and is filled because a new QImage holds undefined pixels.
QImage DrawContext::create_compatible_bitmap(int width, int height) const {
    QImage img(std::max(1, width), std::max(1, height),
               image_ ? image_->format() : QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// Remembers the place in device pixels, so restore_rect puts it back rightly even if the mapping
// has changed since. Empty for a device that is no image.
SavedRect DrawContext::save_rect(const Rect& r) const {
    if (!image_) return {};
    Rect d = normalised(lp_to_dp(r));
    if (d.width() <= 0 || d.height() <= 0) return {};
    return {image_->copy(qrect(d)), d.left, d.top};
}

void DrawContext::restore_rect(const SavedRect& saved) {
    QPainter& p = d_->painter;
    if (saved.empty() || !p.isActive()) return;
    // A plain copy whatever raster operation is selected, though the current clip still limits it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(saved.x, saved.y), saved.pixels);
}

}  // namespace ui

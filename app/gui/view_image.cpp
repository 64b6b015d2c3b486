#include "app/gui/view_image.h"

#include <QFont>
#include <QPainter>

#include "app/bmp.h"
#include "app/dir_files.h"
#include "app/gui/dib.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

// Lengths are computed in floating point and truncated.
int whole(double v) {
    return static_cast<int>(v);
}

}  // namespace

const QImage& view_image_logo() {
    static const QImage logo = [] {
        QImage img(444, 93, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.fillRect(QRect(0, 0, 12, 93), QColor(0, 0, 127));
        QFont big;
        big.setFamilies({"Liberation Sans"});
        big.setPixelSize(56);
        big.setBold(true);
        p.setFont(big);
        p.setPen(QColor(0, 0, 127));
        p.drawText(QRect(24, 0, 200, 70), Qt::AlignLeft | Qt::AlignVCenter, "Z950");
        QFont small = big;
        small.setPixelSize(20);
        small.setBold(false);
        p.setFont(small);
        p.setPen(Qt::black);
        p.drawText(QRect(24, 62, 420, 28), Qt::AlignLeft | Qt::AlignVCenter,
                   "Loudspeaker Test Station");
        return img;
    }();
    return logo;
}

ViewImageLayout view_image_layout(const ui::DeviceCaps& caps, int w, int h) {
    double dx = caps.logpixels_x, dy = caps.logpixels_y, W = caps.horz_res;
    int left = whole(dx * 0.5 / 2.54);
    int right = whole(dx * 0.2 / 2.54);
    int top = whole(dy * 0.5 / 2.54);
    int logo_w = whole(dx * 3.6 / 2.54);
    int logo_h = whole(dx * 0.7 / 2.54);
    int gap = whole(dx * 0.1 / 2.54);
    ViewImageLayout l;
    l.logo = {left, top, left + logo_w, top + logo_h};
    // The image spans the printable width; its bottom is its scaled height,
    // not added to its top, as the page has always been laid out.
    int bottom = w > 0 && dx > 0 ? whole(double(h) * W * dy / (double(w) * dx)) : 0;
    l.image = {left, logo_h + top + gap, caps.horz_res - right, bottom};
    return l;
}

void draw_view_image(ui::DrawContext& dc, std::FILE* stream, ui::Rect) {
    BmpRect r;
    std::optional<PackedDib> image = stream ? read_bmp_file(stream, &r) : std::nullopt;
    ViewImageLayout l = view_image_layout(dc.device_caps(), r.right, r.bottom);
    const QImage& logo = view_image_logo();
    dc.stretch_image(l.logo, logo, {0, 0, logo.width(), logo.height()});
    if (image) draw_dib_to_dc(dc, l.image, &*image, {0, 0, r.right, r.bottom}, nullptr);
}

void save_view_image(const ui::Window* window, std::string_view home_path) {
    std::optional<PackedDib> image = capture_window_dib(window, 2);
    std::string bytes;
    bmp_file_bytes(image ? &*image : nullptr, bytes);
    // Whole beside the old image, then in its place; an image that cannot be
    // written leaves none, so that no older one is printed instead.
    const std::string path = sys::join(home_path, kViewImageFile);
    if (sys::replace_whole(path, path + "~", bytes, "wb") != sys::WholeWrite::done)
        remove_file_in_dir(kViewImageFile, home_path);
}

void restore_view_image(ui::DrawContext& dc, const ui::Window* window, std::string_view home_path) {
    std::FILE* f = open_file_in_dir(kViewImageFile, "r+b", home_path);
    ui::Rect client = window ? window->client_rect() : ui::Rect{};
    draw_view_image(dc, f, client);
    if (f) std::fclose(f);
}

#pragma once
// The window image file V7V_DSPL.$$$: a view's print command stores the image
// of its client area there, and its print step draws it on the page under
// the logo. The file lives in the program folder, which callers pass.

#include <QImage>
#include <cstdio>
#include <string_view>

#include "platform/ui/draw.h"
#include "platform/ui/window.h"

namespace ui {
class Window;
}

inline constexpr const char* kViewImageFile = "V7V_DSPL.$$$";

// Stores the image of the window's client area. When the file cannot be
// written, no older image is left behind to be printed in its place.
void save_view_image(const ui::Window* window, std::string_view home_path);
// Draws the stored image with the logo; the logo alone when there is no
// readable image.
void restore_view_image(ui::DrawContext& dc, const ui::Window* window, std::string_view home_path);
// Draws the logo and the image read from `stream` (null: none) on a page in
// device pixels; `rect` is replaced by the page layout.
void draw_view_image(ui::DrawContext& dc, std::FILE* stream, ui::Rect rect);

// The page layout for an image of w x h pixels on a device.
struct ViewImageLayout {
    ui::Rect logo;
    ui::Rect image;
};
ViewImageLayout view_image_layout(const ui::DeviceCaps& caps, int w, int h);

// The logo bitmap, 444 x 93 pixels.
const QImage& view_image_logo();

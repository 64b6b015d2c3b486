#pragma once
// Device-independent bitmaps on the screen and the printer: CDib shows a BMP
// file in place, and the bitmap functions copy window images into packed
// bitmaps and draw them.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/bmp.h"
#include "platform/ui/draw.h"
#include "platform/ui/image.h"

namespace ui {
class Window;
}

// A BMP file mapped into memory and drawn stretched. Its header and pixels
// belong to the mapping.
class CDib {
  public:
    CDib();
    ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    void Clear();
    void ReleaseMapping();
    // 1 when the file was mapped; "Empty bitmap file" or "Invalid bitmap
    // file" otherwise. `share` asks for read sharing, which every open file
    // here allows.
    int MapBitmapFile(std::string_view file_name, int share);
    // Takes a header that another owner keeps, with `available` bytes from
    // the header on.
    int AttachHeader(const std::uint8_t* header, std::size_t available);
    // Image size and colour table of the header; false (with "AttachMemory
    // error") for a header that is not 40 bytes long.
    bool ComputeImageBytes();
    void ComputeColorTableEntries(int bits_per_pixel);
    int MakeTablePalette();
    int Draw(ui::DrawContext& dc, ui::Point origin, ui::Size size);
    ui::Size GetExtent() const;

    const std::uint8_t* header() const { return m_header; }
    const std::uint8_t* bits() const { return m_bits; }
    std::uint32_t image_bytes() const { return m_image_bytes; }
    int color_entries() const { return m_color_entries; }
    const ui::Palette* palette() const { return m_palette ? &*m_palette : nullptr; }

  private:
    const std::uint8_t* m_header = nullptr;
    const std::uint8_t* m_color_table = nullptr;
    const std::uint8_t* m_bits = nullptr;
    std::size_t m_available = 0;
    std::uint32_t m_image_bytes = 0;
    int m_color_entries = 0;
    std::optional<ui::Palette> m_palette;
    ui::MappedFile m_file;
};

// The packed bitmap's pixels as an image, top row first; a null image for a
// bitmap that cannot be drawn (`length` bytes from the header on).
QImage dib_to_image(const std::uint8_t* header, std::size_t length);

// Bitmap functions. A device-dependent bitmap is a QImage here; rectangles
// are left, top, right, bottom.
bool draw_bitmap_to_dc(ui::DrawContext& dc, const ui::Rect& target, const QImage& bitmap,
                       const ui::Rect& source, const ui::Palette* palette);
int draw_dib_to_dc(ui::DrawContext& dc, const ui::Rect& target, const PackedDib* block,
                   const ui::Rect& source, const ui::Palette* palette);
// which: 1 the whole window, 2 its client area. The window's own rendering,
// so what covers it on the screen does not appear.
QImage capture_window_bitmap(const ui::Window* window, int which);
std::optional<PackedDib> capture_window_dib(const ui::Window* window, int which);
std::optional<PackedDib> bitmap_to_dib(const QImage& bitmap, const ui::Palette* palette);
std::optional<ui::Palette> copy_system_palette();

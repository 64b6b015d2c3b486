/*
 * Reads device-independent bitmaps from a mapped file or from memory, draws them, and turns
 * windows and images back into packed bitmaps. CDib holds only pointers into the bitmap's bytes:
 * MapBitmapFile checks a file and passes its header to AttachHeader, which locates the colour
 * table and pixels and builds the palette that Draw selects. Drawing goes through dib_to_image,
 * which decodes the bytes into a QImage, and bitmap_to_dib does the reverse. The bytes must
 * therefore stay in place for as long as a CDib refers to them.
 */
#include "app/gui/dib.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/boxes.h"
#include "platform/sys/bytes.h"
#include "platform/ui/window.h"

namespace {

// The framework's message box: the program's title, OK, exclamation icon.
void dib_message(std::string_view text) {
    message_box(text, "Z950", BoxIcon::Warning, BoxButtons::Ok);
}

// Whether `available` bytes after the file header hold the information
// header and, for a 40-byte header, the colour table and the image.
bool holds_bitmap(const std::uint8_t* header, std::size_t available) {
    if (available < 4) return false;
    std::uint32_t size = sys::get32(header);
    if (size < kDibCoreHeaderSize || size > 124 || available < size) return false;
    if (size != kDibHeaderSize) return true;  // refused later, with its own message
    DibHeader h = DibHeader::read(header);
    // A negative height is allowed, as it marks an image stored from the top row down; only zero
    // is refused.
    if (h.width <= 0 || h.height == 0 || get_dib_color_count(header) > 256) return false;
    std::uint64_t table = get_dib_color_table_size(header);
    std::optional<std::uint64_t> image =
        h.compression == 0 ? dib_image_size(h.width, h.height, h.bit_count) : h.size_image;
    // The sum is made in 64 bits so that large header values cannot wrap round and appear to fit.
    // An uncompressed 8-bit image of 4 by 4 with 256 colours needs 40 + 1024 + 16 = 1080 bytes.
    return image && kDibHeaderSize + table + *image <= available;
}

}  // namespace

CDib::CDib() = default;
CDib::~CDib() {
    Clear();
}

// Forgets the bitmap but frees only a mapped file. Memory given to AttachHeader by a caller
// remains the caller's.
void CDib::Clear() {
    ReleaseMapping();
    m_header = m_color_table = m_bits = nullptr;
    m_available = 0;
    m_image_bytes = 0;
    m_color_entries = 0;
    m_palette.reset();
}

void CDib::ReleaseMapping() {
    if (!m_file.mapped()) return;
    // Nothing may point into a view that is gone.
    if (m_header >= m_file.data() && m_header < m_file.data() + m_file.size()) {
        m_header = m_color_table = m_bits = nullptr;
        m_available = 0;
    }
    m_file.release();
}

int CDib::MapBitmapFile(std::string_view file_name, int share) {
    // The new file is mapped into a local object, so a file refused by the checks below leaves the
    // present bitmap as it was.
    ui::MappedFile file;
    switch (file.map(file_name)) {
        case ui::MappedFile::Result::NoMapping:
            dib_message("Empty bitmap file");
            return 0;
        case ui::MappedFile::Result::NoView:
            return 0;
        case ui::MappedFile::Result::Mapped:
            break;
    }
    const std::uint8_t* view = file.data();
    if (file.size() < 2 || view[0] != 0x42 || view[1] != 0x4D ||
        !holds_bitmap(view + kBmpFileHeaderSize, file.size() - kBmpFileHeaderSize)) {
        dib_message("Invalid bitmap file");
        return 0;
    }
    // Attaching must come before the move: AttachHeader calls Clear, which releases whatever
    // m_file holds, and would unmap the new view if it were already there.
    AttachHeader(view + kBmpFileHeaderSize, file.size() - kBmpFileHeaderSize);
    m_file = std::move(file);
    return 1;
}

// The header must not lie in the file this object has mapped, since Clear unmaps that first. After
// a failure m_bits stays null, which makes Draw decline, though GetExtent may still answer from
// the header.
int CDib::AttachHeader(const std::uint8_t* header, std::size_t available) {
    Clear();
    m_header = header;
    m_available = header ? available : 0;
    if (!ComputeImageBytes()) return 0;
    ComputeColorTableEntries(DibHeader::read(m_header).bit_count);
    // The multiplication is done in 64 bits, so a huge colour count from the header is refused
    // here before MakeTablePalette would read past the end.
    if (kDibHeaderSize + std::uint64_t(m_color_entries) * 4 > m_available) {
        m_color_entries = 0;
        m_color_table = nullptr;
        return 0;
    }
    m_bits = m_color_table + m_color_entries * 4;
    MakeTablePalette();
    return 1;
}

bool CDib::ComputeImageBytes() {
    if (!m_header || m_available < kDibHeaderSize || sys::get32(m_header) != kDibHeaderSize) {
        dib_message("AttachMemory error");
        return false;
    }
    DibHeader h = DibHeader::read(m_header);
    m_image_bytes = h.size_image;
    // A stored image size of zero is replaced by one worked out from the dimensions; if that
    // cannot be done, it stays zero.
    if (m_image_bytes == 0)
        m_image_bytes =
            static_cast<std::uint32_t>(dib_image_size(h.width, h.height, h.bit_count).value_or(0));
    m_color_table = m_header + kDibHeaderSize;
    return true;
}

void CDib::ComputeColorTableEntries(int bits_per_pixel) {
    DibHeader h = DibHeader::read(m_header);
    // A count given in the header wins over the one the depth implies: an 8-bit image that states
    // 16 colours has a table of 64 bytes, and its pixels start right after it. The limit keeps the
    // count from turning negative as an int.
    if (h.clr_used != 0) {
        m_color_entries = static_cast<int>(std::min<std::uint32_t>(h.clr_used, 0x7FFFFFFF));
        return;
    }
    switch (bits_per_pixel) {
        case 1:
            m_color_entries = 2;
            break;
        case 4:
            m_color_entries = 16;
            break;
        case 8:
            m_color_entries = 256;
            break;
        default:
            m_color_entries = 0;
            break;
    }
}

int CDib::MakeTablePalette() {
    m_palette.reset();
    if (m_color_entries == 0 || !m_color_table) return 0;
    ui::Palette p;
    for (int i = 0; i < m_color_entries; ++i) {
        const std::uint8_t* quad = m_color_table + i * 4;
        // Table entries are stored blue, green, red and a fourth byte that is not used, hence the
        // reversed order.
        p.entries.push_back(ui::rgb(quad[2], quad[1], quad[0]));
    }
    m_palette = std::move(p);
    return 1;
}

int CDib::Draw(ui::DrawContext& dc, ui::Point origin, ui::Size size) {
    if (!m_header || !m_bits) return 0;
    // The image is decoded anew at each call, so a change in the underlying bytes shows at the
    // next drawing.
    QImage image = dib_to_image(m_header, m_available);
    if (image.isNull()) return 0;
    if (m_palette) dc.select_palette(&*m_palette, true);
    // The whole image is stretched to the given size: origin 10, 20 and size 100 by 50 fill the
    // rectangle from 10, 20 to 110, 70.
    dc.stretch_image({origin.x, origin.y, origin.x + size.cx, origin.y + size.cy}, image,
                     {0, 0, image.width(), image.height()});
    return 1;
}

ui::Size CDib::GetExtent() const {
    if (!m_header || m_available < kDibCoreHeaderSize) return {};
    return {get_dib_width(m_header), get_dib_height(m_header)};
}

QImage dib_to_image(const std::uint8_t* header, std::size_t length) {
    // The loops below index the rows without bounds checks of their own, so this test has to come
    // first.
    if (!dib_drawable_size(header, length)) return {};
    DibHeader h = DibHeader::read(header);
    int width = h.width, height = std::abs(h.height);
    std::uint32_t entries = get_dib_color_count(header);
    const std::uint8_t* table = header + kDibHeaderSize;
    const std::uint8_t* bits = table + entries * 4;
    std::uint32_t row_size = dib_row_size(h.width, h.bit_count);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    auto from_table = [&](std::uint32_t i) -> QRgb {
        // A pixel may name a colour beyond a short table. It becomes black, as reading on would
        // take pixel bytes for colours.
        if (i >= entries) return qRgb(0, 0, 0);
        return qRgb(table[i * 4 + 2], table[i * 4 + 1], table[i * 4]);
    };
    for (int y = 0; y < height; ++y) {
        // With a positive height the bottom row is stored first: in an image of 3 rows, y = 0
        // reads stored row 2. With a negative height the order is already top down.
        const std::uint8_t* row = bits + std::size_t(h.height < 0 ? y : height - 1 - y) * row_size;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (h.bit_count) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it by
                    // 5.
                    out[x] = from_table((row[x >> 3] >> (7 - (x & 7))) & 1);
                    break;
                case 4:
                    // An even x takes the high half of the byte and an odd x the low half, so x =
                    // 5 is the low half of byte 2.
                    out[x] = from_table((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
                    break;
                case 8:
                    out[x] = from_table(row[x]);
                    break;
                case 16: {
                    // Each colour has five bits, red highest, and the top bit is ignored. Scaling
                    // by 255 / 31 maps 31 to 255 and 16 to 131.
                    unsigned v = row[2 * x] | row[2 * x + 1] << 8;
                    out[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31,
                                  (v & 31) * 255 / 31);
                    break;
                }
                case 24:
                    out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                    break;
                default:
                    out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                    break;
            }
        }
    }
    return image;
}

bool draw_bitmap_to_dc(ui::DrawContext& dc, const ui::Rect& target, const QImage& bitmap,
                       const ui::Rect& source, const ui::Palette* palette) {
    if (bitmap.isNull()) return false;
    const ui::Palette* old = palette ? dc.select_palette(palette, true) : nullptr;
    if (palette) dc.realize_palette();
    bool done = dc.stretch_image(target, bitmap, source);
    // The former palette goes back whether or not the drawing succeeded, so the context does not
    // keep a pointer to the caller's palette.
    if (palette) dc.select_palette(old, false);
    return done;
}

int draw_dib_to_dc(ui::DrawContext& dc, const ui::Rect& target, const PackedDib* block,
                   const ui::Rect& source, const ui::Palette* palette) {
    if (!block) return 0;
    QImage image = dib_to_image(block->bytes.data(), block->bytes.size());
    if (!draw_bitmap_to_dc(dc, target, image, source, palette)) return 0;
    // The result is the height of the source rectangle, not a count of rows drawn; a source of
    // height zero therefore looks the same as a failure.
    return std::abs(source.height());
}

QImage capture_window_bitmap(const ui::Window* window, int which) {
    // Both accepted values of which give the same picture; any other value gives a null image.
    if (!window || (which != 1 && which != 2)) return {};
    return ui::render_window(window);
}

std::optional<PackedDib> capture_window_dib(const ui::Window* window, int which) {
    QImage bitmap = capture_window_bitmap(window, which);
    if (bitmap.isNull()) return std::nullopt;
    std::optional<ui::Palette> palette = copy_system_palette();
    return bitmap_to_dib(bitmap, palette ? &*palette : nullptr);
}

std::optional<PackedDib> bitmap_to_dib(const QImage& bitmap, const ui::Palette*) {
    if (bitmap.isNull()) return std::nullopt;
    bool indexed = bitmap.format() == QImage::Format_Mono ||
                   bitmap.format() == QImage::Format_MonoLSB ||
                   bitmap.format() == QImage::Format_Indexed8;
    // Indexed images keep their indices at 1 or 8 bits, and everything else is written as 24-bit
    // colour without a table.
    std::uint16_t bits = !indexed ? 24 : bitmap.depth() <= 1 ? 1 : 8;
    DibHeader h;
    h.width = bitmap.width();
    h.height = bitmap.height();
    h.bit_count = bits;
    h.size_image = dib_row_size(h.width, bits) * static_cast<std::uint32_t>(h.height);
    std::uint32_t entries = indexed ? (1u << bits) : 0;
    PackedDib dib = PackedDib::make(h, entries);
    std::uint8_t* table = dib.bytes.data() + kDibHeaderSize;
    QList<QRgb> colours = bitmap.colorTable();
    // The image may have fewer colours than the table has places, so the loop stops at the shorter
    // of the two.
    for (std::uint32_t i = 0; i < entries && i < std::uint32_t(colours.size()); ++i) {
        table[i * 4] = static_cast<std::uint8_t>(qBlue(colours[i]));
        table[i * 4 + 1] = static_cast<std::uint8_t>(qGreen(colours[i]));
        table[i * 4 + 2] = static_cast<std::uint8_t>(qRed(colours[i]));
    }
    std::uint8_t* pixels = table + entries * 4;
    std::uint32_t row_size = dib_row_size(h.width, bits);
    // Converting once gives a known pixel layout, so the rows can be read as QRgb whatever the
    // source format was.
    QImage rgb = indexed ? QImage() : bitmap.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h.height; ++y) {
        // Rows are written bottom up to match the positive height in the header, the order
        // dib_to_image undoes.
        std::uint8_t* row = pixels + std::size_t(h.height - 1 - y) * row_size;
        for (int x = 0; x < h.width; ++x) {
            if (!indexed) {
                QRgb v = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
                row[3 * x] = static_cast<std::uint8_t>(qBlue(v));
                row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(v));
                row[3 * x + 2] = static_cast<std::uint8_t>(qRed(v));
            } else if (bits == 1) {
                // Bits are only set here and never cleared, so the pixel bytes must start at zero.
                // For x = 10 the mask is 0x20 in byte 1.
                if (bitmap.pixelIndex(x, y))
                    row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            } else {
                row[x] = static_cast<std::uint8_t>(bitmap.pixelIndex(x, y));
            }
        }
    }
    return dib;
}

std::optional<ui::Palette> copy_system_palette() {
    // Only palette displays have a system palette to copy.
    int depth = ui::screen_depth();
    if (depth > 8) return std::nullopt;
    ui::Palette p;
    // There is one entry for each colour the depth can show, 256 at a depth of 8.
    p.entries.resize(std::size_t{1} << depth);
    return p;
}

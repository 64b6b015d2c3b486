/*
 * Turns the bytes of a BMP file into a packed block and back, and answers size and layout
 * questions about packed headers. Reading checks each size against what is left in the stream
 * before it allocates, then lays header, colour table and pixels end to end; writing puts a file
 * header in front of the same three parts. Both directions and the drawing check rest on one set
 * of size rules, computed in 64 bits so that large headers cannot wrap the image size. Nothing is
 * kept between calls.
 */
#include "app/bmp.h"

#include <cstdlib>
#include <cstring>

#include "platform/sys/bytes.h"

namespace {

using sys::get16;
using sys::get32;
using sys::put16;
using sys::put32;

// Colour count of a header by depth alone: the rule when biClrUsed says nothing.
std::uint32_t colors_for_depth(std::uint32_t bits) {
    // A table has one entry for each value a pixel can take, so 8 bits give 256. Pixels of 16, 24
    // and 32 bits hold their colours themselves and count no table.
    switch (bits) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

bool supported_depth(std::uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2;

// Bytes left in the stream from its position on, or -1 when it cannot seek.
long bytes_left(std::FILE* f) {
    // The position is put back before returning, because read_bmp_file reads on from it. At byte
    // 100 of a 1000-byte file the result is 900.
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

}  // namespace

// The caller must supply 40 readable bytes. Fixed offsets keep the result independent of how the
// struct is padded.
DibHeader DibHeader::read(const std::uint8_t* b) {
    DibHeader h;
    h.size = get32(b);
    h.width = static_cast<std::int32_t>(get32(b + 4));
    h.height = static_cast<std::int32_t>(get32(b + 8));
    h.planes = get16(b + 12);
    h.bit_count = get16(b + 14);
    h.compression = get32(b + 16);
    h.size_image = get32(b + 20);
    h.x_pels_per_meter = static_cast<std::int32_t>(get32(b + 24));
    h.y_pels_per_meter = static_cast<std::int32_t>(get32(b + 28));
    h.clr_used = get32(b + 32);
    h.clr_important = get32(b + 36);
    return h;
}

// The offsets must stay the same as in read. The casts keep the bits of signed fields, so a
// negative height survives a round trip.
void DibHeader::write(std::uint8_t* b) const {
    put32(b, size);
    put32(b + 4, static_cast<std::uint32_t>(width));
    put32(b + 8, static_cast<std::uint32_t>(height));
    put16(b + 12, planes);
    put16(b + 14, bit_count);
    put32(b + 16, compression);
    put32(b + 20, size_image);
    put32(b + 24, static_cast<std::uint32_t>(x_pels_per_meter));
    put32(b + 28, static_cast<std::uint32_t>(y_pels_per_meter));
    put32(b + 32, clr_used);
    put32(b + 36, clr_important);
}

// The header is stored as given, so color_entries must match the count get_dib_color_count derives
// from it, or get_dib_pixel_bits points to the wrong place. For 10 x 2 pixels of 8 bits and 256
// entries a row takes 12 bytes and the block 40 + 1024 + 24 = 1088. A width that has no valid row
// size gives a block without pixels.
PackedDib PackedDib::make(const DibHeader& header, std::uint32_t color_entries) {
    PackedDib dib;
    std::uint64_t image = dib_image_size(header.width, header.height, header.bit_count).value_or(0);
    dib.bytes.assign(kDibHeaderSize + std::size_t{color_entries} * 4 + image, 0);
    header.write(dib.bytes.data());
    return dib;
}

namespace {
// Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes with one of padding.
std::optional<std::uint64_t> row_bytes(std::int32_t width, std::uint32_t bits_per_pixel) {
    if (width < 0) return std::nullopt;
    std::uint64_t row = (std::uint64_t(width) * bits_per_pixel + 31) / 32 * 4;
    if (row > 0xFFFFFFFFu) return std::nullopt;
    return row;
}
}  // namespace

// A width of 0 also gives 0, so a caller that must tell it from a failure needs dib_image_size.
std::uint32_t dib_row_size(std::int32_t width, std::uint32_t bits_per_pixel) {
    return static_cast<std::uint32_t>(row_bytes(width, bits_per_pixel).value_or(0));
}

std::optional<std::uint64_t> dib_image_size(std::int32_t width, std::int32_t height,
                                            std::uint32_t bits_per_pixel) {
    std::optional<std::uint64_t> row = row_bytes(width, bits_per_pixel);
    if (!row) return std::nullopt;
    // The height is widened before abs because the magnitude of the lowest 32-bit value does not
    // fit in 32 bits. With a row below 2^32 and at most 2^31 rows, the product fits in 64 bits.
    return *row * static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)));
}

std::uint32_t get_dib_color_count(const std::uint8_t* header) {
    std::uint32_t size = get32(header);
    std::uint32_t bits;
    // The 12-byte header has its depth at offset 10 and no count of used colours, so depth alone
    // decides. In the longer header a count other than 0 wins over the depth and is returned as
    // stored, without an upper limit.
    if (size == kDibCoreHeaderSize) {
        bits = get16(header + 10);
    } else {
        std::uint32_t used = get32(header + 32);
        if (used != 0) return used;
        bits = get16(header + 14);
    }
    return colors_for_depth(bits);
}

std::uint32_t get_dib_color_table_size(const std::uint8_t* header) {
    // Entries are 3 bytes after a 12-byte header and 4 otherwise: 256 colours take 768 or 1024
    // bytes.
    return get_dib_color_count(header) * (get32(header) == kDibCoreHeaderSize ? 3u : 4u);
}

// The sign is kept, so rows stored top-down show as a negative height.
std::int32_t get_dib_height(const std::uint8_t* header) {
    if (get32(header) == kDibCoreHeaderSize) return static_cast<std::int16_t>(get16(header + 6));
    return static_cast<std::int32_t>(get32(header + 8));
}

std::int32_t get_dib_width(const std::uint8_t* header) {
    if (get32(header) == kDibCoreHeaderSize) return static_cast<std::int16_t>(get16(header + 4));
    return static_cast<std::int32_t>(get32(header + 4));
}

const std::uint8_t* get_dib_pixel_bits(const std::uint8_t* header) {
    // Holds only for a packed block, where the pixels follow the table without a gap. A 40-byte
    // header of 8 bits with no colour count gives 40 + 1024 = 1064.
    return header + get32(header) + get_dib_color_table_size(header);
}

std::optional<PackedDib> read_bmp_file(std::FILE* stream, BmpRect* rect) {
    if (!stream) return std::nullopt;
    // The bitmap may begin anywhere in the stream, and the pixel offset in its file header counts
    // from this position. A failure later on leaves the stream wherever reading stopped.
    long start = std::ftell(stream);
    long available = bytes_left(stream);
    if (start < 0 || available < long{kBmpFileHeaderSize + kDibHeaderSize}) return std::nullopt;

    std::uint8_t file_header[kBmpFileHeaderSize];
    std::uint8_t info[kDibHeaderSize];
    if (std::fread(file_header, 1, sizeof file_header, stream) != sizeof file_header)
        return std::nullopt;
    if (file_header[0] != 'B' || file_header[1] != 'M') return std::nullopt;
    std::uint32_t bit_offset = get32(file_header + 10);
    if (std::fread(info, 1, sizeof info, stream) != sizeof info) return std::nullopt;

    DibHeader h = DibHeader::read(info);
    if (h.size != kDibHeaderSize) return std::nullopt;
    // Only bottom-up bitmaps are read; dib_drawable_size is wider and takes a negative height too.
    if (h.width <= 0 || h.height <= 0 || !supported_depth(h.bit_count)) return std::nullopt;
    if (h.compression != kBiRgb && h.compression != kBiRle8 && h.compression != kBiRle4)
        return std::nullopt;

    std::uint32_t colors = h.clr_used != 0 ? h.clr_used : colors_for_depth(h.bit_count);
    if (colors > 256) return std::nullopt;
    std::optional<std::uint64_t> image = dib_image_size(h.width, h.height, h.bit_count);
    if (!image) return std::nullopt;
    std::uint64_t rows = *image;
    // An uncompressed image that states fewer bytes than its rows need would leave rows missing. A
    // larger size is accepted and read in full.
    if (h.compression == kBiRgb && h.size_image != 0 && h.size_image < rows) return std::nullopt;
    if (h.clr_used == 0) h.clr_used = colors;
    if (h.size_image == 0) {
        if (rows > 0xFFFFFFFFu) return std::nullopt;
        h.size_image = static_cast<std::uint32_t>(rows);
    }
    // Nothing larger than the file itself is allocated.
    std::uint64_t table = std::uint64_t{colors} * 4;
    if (kBmpFileHeaderSize + kDibHeaderSize + table > std::uint64_t(available)) return std::nullopt;
    std::uint64_t pixels_from =
        bit_offset != 0 ? bit_offset : kBmpFileHeaderSize + kDibHeaderSize + table;
    // Tested before the block is sized, so a header that claims more than the stream holds costs
    // no memory. Without a stored offset the pixels follow the table: for 256 colours at 14 + 40 +
    // 1024 = 1078.
    if (pixels_from + h.size_image > std::uint64_t(available)) return std::nullopt;

    PackedDib dib;
    dib.bytes.resize(kDibHeaderSize + table + h.size_image);
    h.write(dib.bytes.data());
    std::uint8_t* out = dib.bytes.data() + kDibHeaderSize;
    if (table != 0 && std::fread(out, 1, table, stream) != table) return std::nullopt;
    // Skips any gap between table and pixels; the packed block does not keep it.
    if (bit_offset != 0 && std::fseek(stream, start + long(bit_offset), SEEK_SET) != 0)
        return std::nullopt;
    if (h.size_image != 0 && std::fread(out + table, 1, h.size_image, stream) != h.size_image)
        return std::nullopt;
    if (rect) *rect = {0, 0, h.width, h.height};
    return dib;
}

int bmp_file_bytes(const PackedDib* block, std::string& out) {
    if (!block) return kBmpWriteNoBlock;
    const std::vector<std::uint8_t>& b = block->bytes;
    if (b.size() < 4) return kBmpWriteBadBlock;
    // Comes before the test for 40 bytes, so a block with a 12-byte header counts as done even
    // when it is shorter than that.
    if (get32(b.data()) != kDibHeaderSize) return kBmpWriteDone;
    if (b.size() < kDibHeaderSize) return kBmpWriteBadBlock;

    DibHeader h = DibHeader::read(b.data());
    std::uint64_t table = get_dib_color_table_size(b.data());
    std::uint64_t image;
    // Run-length rows have no fixed size, so only the header knows the image's length. For the
    // rest it is computed and put into the copy of the header, leaving the block itself unchanged.
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        image = h.size_image;
    } else {
        std::optional<std::uint64_t> rows = dib_image_size(h.width, h.height, h.bit_count);
        if (!rows || *rows > 0xFFFFFFFFu) return kBmpWriteBadBlock;
        image = *rows;
        h.size_image = static_cast<std::uint32_t>(image);
    }
    if (kDibHeaderSize + table + image > b.size()) return kBmpWriteBadBlock;
    std::uint64_t file_size = kBmpFileHeaderSize + kDibHeaderSize + table + image;
    // The file header stores this length in 32 bits.
    if (file_size > 0xFFFFFFFFu) return kBmpWriteBadBlock;

    std::uint8_t head[kBmpFileHeaderSize + kDibHeaderSize];
    head[0] = 'B';
    head[1] = 'M';
    put32(head + 2, static_cast<std::uint32_t>(file_size));
    put16(head + 6, 0);
    put16(head + 8, 0);
    put32(head + 10, static_cast<std::uint32_t>(kBmpFileHeaderSize + kDibHeaderSize + table));
    h.write(head + kBmpFileHeaderSize);
    // Nothing is appended until all checks have passed, so a refused block leaves the caller's
    // string as it was.
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    out.append(reinterpret_cast<const char*>(b.data() + kDibHeaderSize),
               static_cast<std::size_t>(table + image));
    return kBmpWriteDone;
}

int write_bmp_file(const PackedDib* block, std::FILE* stream) {
    std::string bytes;
    // Building the file in memory first means a bad block puts no byte into the stream. The count
    // from fwrite covers only what the stream accepted; buffered bytes can still fail when the
    // caller flushes or closes it.
    const int result = bmp_file_bytes(block, bytes);
    if (result != kBmpWriteDone) return result;
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() ? kBmpWriteDone
                                                                              : kBmpWriteFailed;
}

std::optional<std::size_t> dib_drawable_size(const std::uint8_t* header, std::size_t length) {
    if (!header || length < kDibHeaderSize) return std::nullopt;
    DibHeader h = DibHeader::read(header);
    if (h.size != kDibHeaderSize || h.width <= 0 || h.height == 0 || h.compression != kBiRgb ||
        !supported_depth(h.bit_count))
        return std::nullopt;
    std::uint64_t table = get_dib_color_table_size(header);
    std::optional<std::uint64_t> rows = dib_image_size(h.width, h.height, h.bit_count);
    // The colour count is checked by itself because the table size is a 32-bit product, which a
    // huge count could wrap to a small number.
    if (!rows || get_dib_color_count(header) > 256 || kDibHeaderSize + table + *rows > length)
        return std::nullopt;
    return static_cast<std::size_t>(*rows);
}

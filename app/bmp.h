#pragma once
// Packed device-independent bitmaps and BMP files. A packed bitmap is one
// block: the 40-byte information header, the colour table and the pixel rows
// (bottom-up, each padded to 4 bytes). Headless: the drawing side lives in
// app/gui/dib.h.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

constexpr std::uint32_t kDibHeaderSize = 40;      // BITMAPINFOHEADER
constexpr std::uint32_t kDibCoreHeaderSize = 12;  // BITMAPCOREHEADER
constexpr std::uint32_t kBmpFileHeaderSize = 14;

// The information header's fields, read from and written to bytes field by
// field (little-endian).
struct DibHeader {
    std::uint32_t size = kDibHeaderSize;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bit_count = 0;
    std::uint32_t compression = 0;
    std::uint32_t size_image = 0;
    std::int32_t x_pels_per_meter = 0;
    std::int32_t y_pels_per_meter = 0;
    std::uint32_t clr_used = 0;
    std::uint32_t clr_important = 0;

    static DibHeader read(const std::uint8_t* bytes);  // 40 bytes
    void write(std::uint8_t* bytes) const;             // 40 bytes
};

// The packed bitmap block; callers own the one they are given.
struct PackedDib {
    std::vector<std::uint8_t> bytes;

    DibHeader header() const { return DibHeader::read(bytes.data()); }
    // A new block for a 40-byte header; colour table and pixels zeroed.
    static PackedDib make(const DibHeader& header, std::uint32_t color_entries);
};

// Row size in bytes: (width * bits + 31) / 32 * 4; 0 for a negative width or
// a size that does not fit in 32 bits.
std::uint32_t dib_row_size(std::int32_t width, std::uint32_t bits_per_pixel);
// Row size times the number of rows (|height|); nothing for a negative width
// or a row whose size does not fit in 32 bits, which no file can hold.
std::optional<std::uint64_t> dib_image_size(std::int32_t width, std::int32_t height,
                                            std::uint32_t bits_per_pixel);

// The colour rules, on a header of 40 or 12 bytes.
std::uint32_t get_dib_color_count(const std::uint8_t* header);
std::uint32_t get_dib_color_table_size(const std::uint8_t* header);
std::int32_t get_dib_height(const std::uint8_t* header);
std::int32_t get_dib_width(const std::uint8_t* header);
const std::uint8_t* get_dib_pixel_bits(const std::uint8_t* header);

struct BmpRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Reads one BMP file from `stream` at its current position. Only 40-byte
// headers, 1..32 bits per pixel, sizes that the rest of the file can hold.
// `rect` is set to (0, 0, width, height) on success only.
std::optional<PackedDib> read_bmp_file(std::FILE* stream, BmpRect* rect = nullptr);

// write_bmp_file results.
constexpr int kBmpWriteDone = 0;
constexpr int kBmpWriteFailed = 1;    // the stream took fewer bytes than written
constexpr int kBmpWriteBadBlock = 3;  // the block is shorter than its header says
constexpr int kBmpWriteNoBlock = 20;
// Writes the block as a BMP file. A header that is not 40 bytes long writes
// nothing and counts as done.
int write_bmp_file(const PackedDib* block, std::FILE* stream);
// The same file's bytes appended to `out`, for a file written whole.
int bmp_file_bytes(const PackedDib* block, std::string& out);

// Checks that a packed bitmap in `length` bytes at `header` holds its 40-byte
// header, colour table and every pixel row, so that it can be drawn. Returns
// the image's byte count (row size * height), or nothing.
std::optional<std::size_t> dib_drawable_size(const std::uint8_t* header, std::size_t length);

/*
 * Checks the writing and reading of BMP files and the header arithmetic beneath them. The helpers
 * build headers and whole files byte by byte, so the expected bytes do not come from the code
 * under test. The write tests compare a temporary stream with such bytes, the read tests load them
 * into a stream first, and the header tests work on memory blocks alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/bmp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A temporary binary stream, closed with the object.
struct Stream {
    // The object owns the stream; a tmpfile is deleted when it is closed.
    std::FILE* f = std::tmpfile();
    ~Stream() { std::fclose(f); }
    Bytes contents() const {
        std::fflush(f);
        // The seek to the end comes first in the comma expression, which makes ftell return the
        // size in bytes.
        long end = (std::fseek(f, 0, SEEK_END), std::ftell(f));
        Bytes out(static_cast<std::size_t>(end));
        std::rewind(f);
        // An empty vector may hand out a null pointer, so nothing is read into it.
        if (!out.empty()) {
            EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
        }
        std::rewind(f);
        return out;
    }
    void put(const Bytes& b) {
        if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
        // Leaves the stream at its start for the reader, and is also the positioning call that a
        // stream needs between writing and reading.
        std::rewind(f);
    }
};

void append32(Bytes& b, std::uint32_t v) {
    // Lowest byte first, whatever the host's order: 0x12345678 gives 78 56 34 12.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The bytes follow the BITMAPINFOHEADER layout, not the parameter order: `size` is the last
// parameter but the first field. It changes that field alone, so 40 bytes are built even when it
// says 108.
Bytes info_header(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t size_image = 0,
                  std::uint32_t clr_used = 0, std::uint32_t compression = 0,
                  std::uint32_t size = 40) {
    Bytes b;
    append32(b, size);
    append32(b, static_cast<std::uint32_t>(w));
    // A negative height goes in as two's complement: -1 becomes FF FF FF FF, the mark of a
    // top-down image.
    append32(b, static_cast<std::uint32_t>(h));
    append16(b, 1);
    append16(b, bits);
    append32(b, compression);
    append32(b, size_image);
    append32(b, 2835);
    append32(b, 2835);
    append32(b, clr_used);
    append32(b, 0);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// `offset` is where the pixels start, counted from the start of these 14 bytes: 14 + 40 = 54 when
// there is no colour table.
Bytes file_header(std::uint32_t file_size, std::uint32_t offset) {
    Bytes b{'B', 'M'};
    append32(b, file_size);
    append32(b, 0);
    append32(b, offset);
    return b;
}

TEST(BmpWrite, TwentyFourBitFileIsByteExact) {
    // 2 x 2 pixels: 6 bytes of pixels and 2 of padding per row.
    Bytes pixels{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // The image size is left at 0 here. The writer has to work it out: 2 pixels of 24 bits are 48
    // bits, rounded up to 64, so 8 bytes a row and 16 in all. The file is then 54 + 16 = 70 bytes
    // long.
    PackedDib dib{cat({info_header(2, 2, 24), pixels})};
    Stream s;
    EXPECT_EQ(write_bmp_file(&dib, s.f), kBmpWriteDone);
    // The image size is filled in; everything else stands as in the block.
    Bytes expected = cat({file_header(70, 54), info_header(2, 2, 24, 16), pixels});
    EXPECT_EQ(s.contents(), expected);
}

TEST(BmpWrite, ColourTableFollowsTheColourRules) {
    // Two entries of 4 bytes, the full table for 1 bit. It moves the pixels to 14 + 40 + 8 = 62.
    Bytes table{0, 0, 0, 0, 255, 255, 255, 0};
    Bytes pixels{0x80, 0, 0, 0, 0x40, 0, 0, 0};  // 3 x 2 at 1 bit: rows of 4 bytes
    PackedDib one_bit{cat({info_header(3, 2, 1), table, pixels})};
    Stream s1;
    EXPECT_EQ(write_bmp_file(&one_bit, s1.f), kBmpWriteDone);
    EXPECT_EQ(s1.contents(),
              cat({file_header(14 + 40 + 8 + 8, 62), info_header(3, 2, 1, 8), table, pixels}));

    // biClrUsed wins over the depth.
    Bytes table3(12, 7);
    Bytes pixels8{0, 1, 2, 0};
    // By its depth the block would need 256 entries, 1024 bytes. The count of 3 makes the table 12
    // bytes long and puts the pixels at 14 + 40 + 12 = 66.
    PackedDib eight_bit{cat({info_header(3, 1, 8, 0, 3), table3, pixels8})};
    Stream s2;
    EXPECT_EQ(write_bmp_file(&eight_bit, s2.f), kBmpWriteDone);
    EXPECT_EQ(s2.contents(), cat({file_header(14 + 40 + 12 + 4, 66), info_header(3, 1, 8, 4, 3),
                                  table3, pixels8}));
}

TEST(BmpWrite, RunLengthImagesKeepTheirStoredSize) {
    Bytes table(16 * 4, 1);
    Bytes rle{0, 1, 0, 0, 1, 1};  // sizes of run-length data are not row * height
    // Uncompressed, 4 x 4 pixels at 4 bits would take 4 rows of 4 bytes, 16 in all. With
    // compression 2 the stored size of 6 must be used, giving 54 + 64 + 6 = 124 bytes.
    PackedDib dib{cat({info_header(4, 4, 4, 6, 0, 2), table, rle})};
    Stream s;
    EXPECT_EQ(write_bmp_file(&dib, s.f), kBmpWriteDone);
    EXPECT_EQ(s.contents(),
              cat({file_header(14 + 40 + 64 + 6, 118), info_header(4, 4, 4, 6, 0, 2), table, rle}));
}

TEST(BmpWrite, ScreenSizedTrueColourImage) {
    PackedDib dib = PackedDib::make(DibHeader{.width = 640, .height = 480, .bit_count = 24}, 0);
    Stream s;
    EXPECT_EQ(write_bmp_file(&dib, s.f), kBmpWriteDone);
    Bytes out = s.contents();
    // 640 pixels of 3 bytes make 1920, already a multiple of 4, so the rows have no padding. The
    // check is an ASSERT because the next line copies the first 14 bytes.
    ASSERT_EQ(out.size(), 14u + 40 + 1920 * 480);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 14), file_header(14 + 40 + 1920 * 480, 54));
}

TEST(BmpWrite, NothingIsWrittenForMissingOrUnwritableBlocks) {
    // The result and the empty stream are separate checks: the blocks whose header size is 12 or
    // 108 give kBmpWriteDone, yet nothing is written for them.
    struct Case {
        const char* what;
        std::optional<PackedDib> block;
        int result;
    };
    // A 12-byte core header with 16-bit fields: 2 x 2 pixels, one plane, 24 bits.
    Bytes core{12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 24, 0};
    // The bad blocks each lack something the header promises: 8 pixel bytes where 16 are due, or
    // no table where 8 bits need 1024 bytes. The width 0x60000000 times 24 is 0x900000000 bits,
    // whose low 32 bits are 0, so a 32-bit product would see an empty row and accept the block.
    Case cases[] = {
        {"no block", std::nullopt, kBmpWriteNoBlock},
        {"core header", PackedDib{core}, kBmpWriteDone},
        {"108-byte header", PackedDib{info_header(2, 2, 24, 0, 0, 0, 108)}, kBmpWriteDone},
        {"two bytes", PackedDib{Bytes{40, 0}}, kBmpWriteBadBlock},
        {"header cut short", PackedDib{Bytes{40, 0, 0, 0, 2, 0}}, kBmpWriteBadBlock},
        {"pixels missing", PackedDib{cat({info_header(2, 2, 24), Bytes(8, 0)})}, kBmpWriteBadBlock},
        {"table missing", PackedDib{info_header(1, 1, 8)}, kBmpWriteBadBlock},
        {"row wider than 32 bits", PackedDib{cat({info_header(0x60000000, 1, 24), Bytes(16, 0)})},
         kBmpWriteBadBlock},
    };
    for (const Case& c : cases) {
        Stream s;
        EXPECT_EQ(write_bmp_file(c.block ? &*c.block : nullptr, s.f), c.result) << c.what;
        EXPECT_TRUE(s.contents().empty()) << c.what;
    }
}

TEST(BmpRead, ReadsWhatTheWriterWrote) {
    Bytes table{10, 20, 30, 0, 40, 50, 60, 0};
    Bytes pixels{0xC0, 0, 0, 0, 0x40, 0, 0, 0};
    // Image size 8 and colour count 2 are already filled in, so the block read back can be
    // compared byte for byte.
    PackedDib dib{cat({info_header(2, 2, 1, 8, 2), table, pixels})};
    Stream s;
    std::fputs("lead", s.f);  // the stream need not start at 0
    ASSERT_EQ(write_bmp_file(&dib, s.f), kBmpWriteDone);
    // Skips the 4 bytes of "lead". The pixel offset in the file counts from the BMP's own start,
    // so the reader must add the position at which it began.
    std::fseek(s.f, 4, SEEK_SET);
    BmpRect r;
    std::optional<PackedDib> back = read_bmp_file(s.f, &r);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, dib.bytes);
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.bottom, 2);
}

TEST(BmpRead, FillsInColourCountAndImageSizeAndHonoursTheBitOffset) {
    // 8 bits with biClrUsed 0: a full table of 256; pixels after a gap.
    Bytes table(256 * 4, 9);
    Bytes gap(6, 0xEE);
    Bytes pixels{1, 2, 3, 0};
    // The table ends at 14 + 40 + 1024 = 1078 and the pixels start at 1084. A reader that ignored
    // the offset would take the first gap bytes as pixels.
    std::uint32_t offset = 14 + 40 + 1024 + 6;
    Stream s;
    s.put(cat({file_header(offset + 4, offset), info_header(3, 1, 8), table, gap, pixels}));
    std::optional<PackedDib> dib = read_bmp_file(s.f);
    ASSERT_TRUE(dib);
    DibHeader h = dib->header();
    EXPECT_EQ(h.clr_used, 256u);
    EXPECT_EQ(h.size_image, 4u);
    // The block in memory closes the gap: the pixels follow the table directly, and the two
    // filled-in fields are part of the bytes.
    EXPECT_EQ(dib->bytes, cat({info_header(3, 1, 8, 4, 256), table, pixels}));

    // 24 bits: no table.
    Stream s24;
    // A bit offset of 0 is accepted too. The one pixel takes 24 bits, padded to 4 bytes, so the
    // block is 40 + 4 = 44 bytes.
    s24.put(cat({file_header(14 + 40 + 4, 0), info_header(1, 1, 24), Bytes{1, 2, 3, 0}}));
    dib = read_bmp_file(s24.f);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->bytes.size(), 44u);
    EXPECT_EQ(get_dib_color_count(dib->bytes.data()), 0u);
}

TEST(BmpRead, RefusesBadFilesWithoutTouchingTheRectangle) {
    Bytes good_pixels{1, 2, 3, 0};
    struct Case {
        const char* what;
        Bytes file;
    };
    // The size 58 is 14 + 40 + 4, the length of a whole 1 x 1 file at 24 bits. Some cases have
    // fields that disagree: 4 pixels need 12 bytes, but the image size says 4. Others would
    // overflow: 60000 rows of 180000 bytes are 10.8 billion. Height -1 is refused here, although
    // dib_drawable_size takes top-down blocks.
    Case cases[] = {
        {"empty", {}},
        {"not BM", cat({Bytes{'B', 'A'}, Bytes(12, 0), info_header(1, 1, 24), good_pixels})},
        {"file header only", file_header(14, 0)},
        {"info header cut", cat({file_header(30, 0), Bytes(16, 40)})},
        {"core header",
         cat({file_header(26, 0), Bytes{12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0}, good_pixels})},
        {"pixels cut", cat({file_header(58, 0), info_header(1, 1, 24), Bytes{1, 2}})},
        {"table cut", cat({file_header(58, 0), info_header(1, 1, 8), Bytes(100, 0)})},
        {"huge size", cat({file_header(58, 0), info_header(60000, 60000, 24), good_pixels})},
        {"row wider than 32 bits",
         cat({file_header(58, 0), info_header(0x60000000, 1, 24), good_pixels})},
        {"huge image size field",
         cat({file_header(58, 0), info_header(1, 1, 24, 0x7FFFFFF0), good_pixels})},
        {"short image size field",
         cat({file_header(58, 0), info_header(4, 1, 24, 4), Bytes(12, 0)})},
        {"too many colours",
         cat({file_header(58, 0), info_header(1, 1, 8, 0, 100000), Bytes(400, 0)})},
        {"zero width", cat({file_header(58, 0), info_header(0, 1, 24), good_pixels})},
        {"top-down", cat({file_header(58, 0), info_header(1, -1, 24), good_pixels})},
        {"odd depth", cat({file_header(58, 0), info_header(1, 1, 7), good_pixels})},
        {"bit offset beyond the end",
         cat({file_header(58, 5000), info_header(1, 1, 24), good_pixels})},
    };
    for (const Case& c : cases) {
        Stream s;
        s.put(c.file);
        BmpRect r{1, 2, 3, 4};
        EXPECT_FALSE(read_bmp_file(s.f, &r)) << c.what;
        // The starting values 1, 2, 3 and 4 add up to 10.
        EXPECT_EQ(r.left + r.top + r.right + r.bottom, 10) << c.what;
    }
    EXPECT_FALSE(read_bmp_file(nullptr));
}

TEST(BmpHeaders, ColourRulesOnInfoAndCoreHeaders) {
    struct Case {
        Bytes header;
        // `count` is in entries and `table` in bytes. An info header's entries take 4 bytes, a
        // core header's 3, so 16 colours are 64 bytes in one and 48 in the other.
        std::uint32_t count, table;
        std::int32_t height;
    };
    Bytes core4{12, 0, 0, 0, 5, 0, 7, 0, 1, 0, 4, 0};
    Case cases[] = {
        {info_header(2, 3, 1), 2, 8, 3},
        {info_header(2, 3, 4), 16, 64, 3},
        {info_header(2, 3, 8), 256, 1024, 3},
        {info_header(2, 3, 8, 0, 5), 5, 20, 3},
        {info_header(2, 3, 24), 0, 0, 3},
        {info_header(2, 3, 24, 0, 2), 2, 8, 3},
        {core4, 16, 48, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_dib_color_count(c.header.data()), c.count);
        EXPECT_EQ(get_dib_color_table_size(c.header.data()), c.table);
        EXPECT_EQ(get_dib_height(c.header.data()), c.height);
        // Only the address is compared: the vectors hold headers, with no table or pixels behind
        // them.
        EXPECT_EQ(get_dib_pixel_bits(c.header.data()), c.header.data() + c.header.size() + c.table);
    }
    // Rows are rounded up to 32 bits: 640 x 24 bits are exactly 1920 bytes, 3 bits become 4 bytes
    // and 33 bits become 8.
    EXPECT_EQ(dib_row_size(640, 24), 1920u);
    EXPECT_EQ(dib_row_size(3, 1), 4u);
    EXPECT_EQ(dib_row_size(33, 1), 8u);
}

TEST(BmpHeaders, DrawableSizeNeedsEveryRow) {
    Bytes dib = cat({info_header(2, 2, 24), Bytes(16, 0)});
    EXPECT_EQ(dib_drawable_size(dib.data(), dib.size()), 16u);
    // Two rows of 8 bytes need 16; with one byte fewer there is no value at all, not a smaller
    // size.
    EXPECT_FALSE(dib_drawable_size(dib.data(), dib.size() - 1));
    Bytes top_down = cat({info_header(2, -2, 24), Bytes(16, 0)});
    EXPECT_EQ(dib_drawable_size(top_down.data(), top_down.size()), 16u);
    // A row too wide to count in 32 bits is no row of size 0.
    Bytes wide = cat({info_header(0x60000000, 1, 24), Bytes(16, 0)});
    EXPECT_FALSE(dib_drawable_size(wide.data(), wide.size()));
    // Two plain rows would take 8 bytes, but after the 1024-byte table the block holds 4 bytes of
    // run-length data, so it cannot be drawn row by row.
    Bytes rle = cat({info_header(2, 2, 8, 4, 0, 1), Bytes(1024 + 4, 0)});
    EXPECT_FALSE(dib_drawable_size(rle.data(), rle.size()));
}

}  // namespace

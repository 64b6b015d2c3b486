/*
 * Builds small packed bitmaps byte by byte and follows them through files, memory and drawing. In
 * the usual path picture() makes the bytes, write_file() stores them in the temporary station,
 * CDib maps the file and draws on a QImage, and pixel_at() reads the result. BoxScript catches the
 * messages that a refused file brings up. The last test goes the other way: it captures a window,
 * writes it, reads it back and draws it enlarged.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/gui/dib.h"
#include "app/testing/box_script.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/window.h"

namespace {

namespace fs = std::filesystem;

// A picture of 4 x 2 pixels; the top row red, the bottom row blue; in
// colour-table depths the table holds red at 1 and blue at 2.
PackedDib picture(std::uint16_t bits, std::uint32_t clr_used = 0) {
    DibHeader h{.width = 4, .height = 2, .bit_count = bits, .clr_used = clr_used};
    // A clr_used of 0 stands for the full table of the depth: 8 bits give 256 entries and 4 bits
    // give 16, while 24 bits have no table at all.
    std::uint32_t entries = clr_used ? clr_used : bits <= 8 ? 1u << bits : 0;
    PackedDib dib = PackedDib::make(h, entries);
    std::uint8_t* table = dib.bytes.data() + 40;
    // The layout is 40 header bytes, 4 bytes for each table entry, then the pixel rows. With 3
    // entries the rows start at 40 + 12 = 52.
    std::uint8_t* rows = table + entries * 4;
    // Rows are padded to a multiple of 4 bytes: four pixels take 12 bytes at 24 bits, and 4 bytes
    // at 1 bit although half a byte would hold them.
    std::uint32_t row = dib_row_size(4, bits);
    if (entries) {
        // An entry is stored as blue, green, red and a spare byte, so the red of entry 1 is at 4 +
        // 2 and the blue of entry 2 at 8 + 0. A table of two entries ends at byte 8, where writing
        // blue would land in the pixel rows.
        table[4 + 2] = 255;                   // 1: red
        if (entries > 2) table[8 + 0] = 255;  // 2: blue
    }
    for (int x = 0; x < 4; ++x) {
        std::uint8_t* bottom = rows;  // first row stored is the bottom one
        std::uint8_t* top = rows + row;
        switch (bits) {
            case 1:
                top[0] = 0xF0;
                break;  // index 1 everywhere on top, 0 (black) below
            case 4:
                // One byte holds two pixels, so x of 0 and 1 both write byte 0, with the same
                // index in both halves.
                top[x / 2] = 0x11, bottom[x / 2] = 0x22;
                break;
            case 8:
                top[x] = 1, bottom[x] = 2;
                break;
            case 24:
                // Pixels are stored blue first: offset 2 of a pixel is its red, offset 0 its blue.
                top[3 * x + 2] = 255, bottom[3 * x] = 255;
                break;
        }
    }
    return dib;
}

void write_file(const std::string& name, const PackedDib& dib) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    std::FILE* f = sys::open_file(name, "wb");
    ASSERT_TRUE(f);
    EXPECT_EQ(write_bmp_file(&dib, f), kBmpWriteDone);
    std::fclose(f);
}

QRgb pixel_at(const QImage& img, int x, int y) {
    // The mask drops the alpha byte, so results compare as plain 0xRRGGBB.
    return img.pixel(x, y) & 0xFFFFFF;
}

class DibTest : public ::testing::Test {
  protected:
    // The station has to exist before a test opens a file by its bare name.
    void SetUp() override { dir.make_station(); }
    sys::TempDir dir;
    BoxScript boxes;
};

TEST_F(DibTest, TrueColourPictureDrawsStretched) {
    write_file("Z950-1.bmp", picture(24));
    CDib dib;
    ASSERT_EQ(dib.MapBitmapFile("Z950-1.bmp", 1), 1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(dib.color_entries(), 0);
    EXPECT_EQ(dib.palette(), nullptr);
    EXPECT_EQ(dib.image_bytes(), 2u * 12);
    EXPECT_EQ(dib.GetExtent(), (ui::Size{4, 2}));

    QImage page(40, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    ui::DrawContext dc(&page);
    // Two source rows stretched over 20 give 10 each: red covers y 4 to 13 and blue 14 to 23, over
    // x 4 to 11. The points below sit on the last pixel inside and the first one outside those
    // edges.
    EXPECT_EQ(dib.Draw(dc, {4, 4}, {8, 20}), 1);
    EXPECT_EQ(pixel_at(page, 4, 4), 0xFF0000u);
    EXPECT_EQ(pixel_at(page, 11, 13), 0xFF0000u);
    EXPECT_EQ(pixel_at(page, 11, 14), 0x0000FFu);
    EXPECT_EQ(pixel_at(page, 12, 14), 0xFFFFFFu);
    EXPECT_EQ(pixel_at(page, 4, 24), 0xFFFFFFu);
}

TEST_F(DibTest, ColourTablePicturesGetTheirTablePalette) {
    struct Case {
        std::uint16_t bits;
        std::uint32_t clr_used;
        int entries;
        QRgb bottom;
    };
    // The second case shortens the 8-bit table to 3 entries, and the palette must shrink with it.
    // At 1 bit the bottom row is index 0, hence black instead of blue.
    Case cases[] = {
        {8, 0, 256, 0x0000FF}, {8, 3, 3, 0x0000FF}, {4, 0, 16, 0x0000FF}, {1, 0, 2, 0x000000}};
    for (const Case& c : cases) {
        write_file("P.BMP", picture(c.bits, c.clr_used));
        CDib dib;
        ASSERT_EQ(dib.MapBitmapFile("P.BMP", 1), 1) << c.bits;
        EXPECT_EQ(dib.color_entries(), c.entries);
        ASSERT_NE(dib.palette(), nullptr);
        EXPECT_EQ(dib.palette()->entries.size(), std::size_t(c.entries));
        EXPECT_EQ(dib.palette()->entries[1], ui::rgb(255, 0, 0));
        QImage page(4, 2, QImage::Format_RGB32);
        ui::DrawContext dc(&page);
        EXPECT_EQ(dib.Draw(dc, {0, 0}, {4, 2}), 1);
        EXPECT_EQ(pixel_at(page, 3, 0), 0xFF0000u) << c.bits;
        EXPECT_EQ(pixel_at(page, 3, 1), c.bottom) << c.bits;
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(DibTest, BadFilesGetTheirMessageAndDrawNothing) {
    std::string bytes24;
    {
        PackedDib good = picture(24);
        write_file("GOOD.BMP", good);
        bytes24 = *sys::read_all("GOOD.BMP");
    }
    std::string v4 = bytes24;
    // Byte 14 follows the 14-byte file header and is the low byte of the information header's own
    // size. The 68 bytes inserted are 108 - 40. This file still maps with result 1, but it brings
    // the AttachMemory message and draws nothing.
    v4[14] = 108;  // a longer information header
    v4.insert(14 + 40, std::string(68, '\0'));
    std::string wide = bytes24;
    // The width lies at bytes 4 to 7 of the information header, low byte first, so this sets its
    // top byte: 4 becomes 0x60000004, and three bytes for each pixel pass 32 bits.
    wide[14 + 7] = 0x60;  // a width whose rows do not fit in 32 bits
    struct Case {
        const char* what;
        std::optional<std::string> contents;  // none: no file
        const char* message;
        int result;
    };
    Case cases[] = {
        {"missing", std::nullopt, "Empty bitmap file", 0},
        {"empty", std::string(), "Empty bitmap file", 0},
        {"not a bitmap", std::string("GIF89a") + std::string(60, '\0'), "Invalid bitmap file", 0},
        {"one byte", std::string("B"), "Invalid bitmap file", 0},
        {"header cut", bytes24.substr(0, 30), "Invalid bitmap file", 0},
        {"pixels cut", bytes24.substr(0, bytes24.size() - 1), "Invalid bitmap file", 0},
        {"rows beyond 32 bits", wide, "Invalid bitmap file", 0},
        {"108-byte header", v4, "AttachMemory error", 1},
    };
    for (const Case& c : cases) {
        // Clears what the previous case wrote, so a case without contents really finds no file.
        sys::remove_file("PIC.BMP");
        if (c.contents) {
            ASSERT_TRUE(sys::write_all("PIC.BMP", *c.contents));
        }
        BoxScript script;
        script.answer(BoxAnswer::Ok);
        CDib dib;
        EXPECT_EQ(dib.MapBitmapFile("PIC.BMP", 1), c.result) << c.what;
        ASSERT_EQ(script.shown().size(), 1u) << c.what;
        EXPECT_EQ(script.shown()[0].text, c.message) << c.what;
        EXPECT_EQ(script.shown()[0].buttons, BoxButtons::Ok);
        QImage page(8, 8, QImage::Format_RGB32);
        page.fill(Qt::white);
        ui::DrawContext dc(&page);
        // Holds for the mapped 108-byte case as well: the result of mapping alone does not tell
        // whether there is something to draw.
        EXPECT_EQ(dib.Draw(dc, {0, 0}, {8, 8}), 0) << c.what;
        EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST_F(DibTest, ReadOnlyPictureCountsAsEmpty) {
    write_file("RO.BMP", picture(24));
    fs::path native = dir / "RO.BMP";
    fs::permissions(native, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Opening for append tries the write permission without changing the contents. An account that
    // may write regardless of the permission bits cannot set up this case, so the test is skipped.
    if (std::ofstream(native, std::ios::app).is_open())
        GTEST_SKIP() << "running with rights over every file";
    boxes.answer(BoxAnswer::Ok);
    CDib dib;
    EXPECT_EQ(dib.MapBitmapFile("RO.BMP", 1), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Empty bitmap file");
}

TEST_F(DibTest, EmptyAndClearedBitmaps) {
    CDib dib;
    QImage page(4, 4, QImage::Format_RGB32);
    ui::DrawContext dc(&page);
    EXPECT_EQ(dib.Draw(dc, {0, 0}, {4, 4}), 0);
    EXPECT_EQ(dib.GetExtent(), (ui::Size{0, 0}));
    write_file("A.BMP", picture(8));
    ASSERT_EQ(dib.MapBitmapFile("A.BMP", 1), 1);
    dib.Clear();
    EXPECT_EQ(dib.GetExtent(), (ui::Size{0, 0}));
    EXPECT_EQ(dib.palette(), nullptr);
    EXPECT_EQ(dib.Draw(dc, {0, 0}, {4, 4}), 0);
    // A header another owner keeps.
    PackedDib held = picture(24);
    EXPECT_EQ(dib.AttachHeader(held.bytes.data(), held.bytes.size()), 1);
    EXPECT_EQ(dib.Draw(dc, {0, 0}, {4, 2}), 1);
    EXPECT_EQ(pixel_at(page, 0, 0), 0xFF0000u);
    // A height that no picture can have draws nothing.
    held.bytes[11] = 0x80;
    // Bytes 8 to 11 are the height, low byte first; they now read 0x80000000, the lowest signed
    // 32-bit value, which has no positive counterpart. Attaching still returns 1, and it is Draw
    // that refuses.
    held.bytes[8] = held.bytes[9] = held.bytes[10] = 0;
    EXPECT_EQ(dib.AttachHeader(held.bytes.data(), held.bytes.size()), 1);
    EXPECT_EQ(dib.Draw(dc, {0, 0}, {4, 2}), 0);
}

class Swatch : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::blue);
        // The green corner is off centre in both directions, so an image flipped or mirrored on
        // the way would fail the pixel checks.
        p.fillRect(QRect(0, 0, 3, 2), Qt::green);
    }
};

TEST_F(DibTest, WindowImagesRoundTripThroughBmpFiles) {
    EXPECT_FALSE(capture_window_dib(nullptr, 2));
    ui::Window window(new Swatch);
    window.widget()->resize(13, 7);
    EXPECT_FALSE(capture_window_dib(&window, 3));
    std::optional<PackedDib> dib = capture_window_dib(&window, 2);
    ASSERT_TRUE(dib);
    DibHeader h = dib->header();
    EXPECT_EQ(h.bit_count, 24);
    EXPECT_EQ(h.width, 13);
    EXPECT_EQ(h.height, 7);
    // 13 pixels take 39 bytes, padded to 40 for each of the 7 rows.
    EXPECT_EQ(h.size_image, 40u * 7);

    std::FILE* f = sys::open_file("W.BMP", "w+b");
    ASSERT_EQ(write_bmp_file(&*dib, f), kBmpWriteDone);
    // The same stream is written and then read; C requires a reposition between the two, and
    // reading has to begin at the file header.
    std::rewind(f);
    std::optional<PackedDib> back = read_bmp_file(f);
    std::fclose(f);
    ASSERT_TRUE(back);
    QImage image = dib_to_image(back->bytes.data(), back->bytes.size());
    EXPECT_EQ(image, ui::render_window(&window));
    EXPECT_EQ(pixel_at(image, 2, 1), 0x00FF00u);
    EXPECT_EQ(pixel_at(image, 3, 2), 0x0000FFu);

    QImage page(26, 14, QImage::Format_RGB32);
    ui::DrawContext dc(&page);
    EXPECT_EQ(draw_dib_to_dc(dc, {0, 0, 26, 14}, nullptr, {0, 0, 13, 7}, nullptr), 0);
    // The result is the 7 source rows, not the 14 drawn. At double size the 3 x 2 green corner
    // covers 6 x 4, so (5, 3) is its last pixel and (6, 4) is already blue.
    EXPECT_EQ(draw_dib_to_dc(dc, {0, 0, 26, 14}, &*back, {0, 0, 13, 7}, nullptr), 7);
    EXPECT_EQ(pixel_at(page, 5, 3), 0x00FF00u);
    EXPECT_EQ(pixel_at(page, 6, 4), 0x0000FFu);
}

}  // namespace

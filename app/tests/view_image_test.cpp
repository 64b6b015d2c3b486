/*
 * Follows a window's picture from the screen to paper: save_view_image writes the client area to a
 * bitmap file in the home folder, and restore_view_image later draws a logo and that file's image,
 * stretched, onto a page. The file is the only link between the two steps, so tests save before
 * they print, or damage the file in between to see the logo printed alone. A two-colour widget
 * makes orientation and edges visible in single pixels. Layout is also checked by itself with
 * plain device numbers.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>

#include "app/bmp.h"
#include "app/gui/dib.h"
#include "app/gui/view_image.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/file_size_limit.h"
#include "platform/ui/print.h"
#include "platform/ui/window.h"

namespace {

// As an array, all four edges compare in one expectation and are printed when they differ.
std::array<int, 4> edges(const ui::Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Red, with a green top-left quarter.
class Swatch : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::red);
        p.fillRect(QRect(0, 0, width() / 2, height() / 2), Qt::green);
    }
};

QImage page_at(int dpi, int w, int h) {
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::white);
    // Qt keeps the resolution in dots per metre, so dots per inch are divided by 0.0254.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    return page;
}

QRgb rgb_at(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

class ViewImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs(home));
        // 80 pixels of 3 bytes make rows of 240 bytes, already a multiple of four, so these files
        // have no row padding.
        window.widget()->resize(80, 60);
    }
    sys::TempDir dir;
    std::string home = "C:\\V7";
    ui::Window window{new Swatch};
};

TEST(ViewImageLayout, PageLayoutAtSixHundredDpi) {
    ui::DeviceCaps caps{.horz_res = 4800, .vert_res = 6000, .logpixels_x = 600, .logpixels_y = 600};
    ViewImageLayout l = view_image_layout(caps, 640, 480);
    EXPECT_EQ(edges(l.logo), (std::array<int, 4>{118, 118, 118 + 850, 118 + 165}));
    // The bottom comes from the full page width, not from the narrower drawn width: 480 * 4800 /
    // 640 = 3600.
    EXPECT_EQ(edges(l.image), (std::array<int, 4>{118, 306, 4753, 3600}));
    // Unequal resolutions: the logo follows the horizontal one.
    caps.logpixels_y = 300;
    l = view_image_layout(caps, 640, 480);
    EXPECT_EQ(l.logo.top, 59);
    EXPECT_EQ(l.logo.height(), 165);
    // Half the vertical resolution halves the height in dots: 3600 * 300 / 600 = 1800.
    EXPECT_EQ(l.image.bottom, 1800);
}

TEST_F(ViewImageTest, TheFileHoldsTheClientAreaAsA24BitBmp) {
    save_view_image(&window, home);
    std::optional<std::string> bytes = sys::read_all("C:\\V7\\V7V_DSPL.$$$");
    ASSERT_TRUE(bytes);
    // A 14-byte file header and a 40-byte info header come before the pixels, hence the pixel
    // offset of 54 at byte 10; byte 28 holds the bits per pixel.
    ASSERT_EQ(bytes->size(), 14u + 40 + 240 * 60);
    EXPECT_EQ(bytes->substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[10]), 54);
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[28]), 24);
    // Bottom-up rows: the first stored row is the window's red bottom.
    EXPECT_EQ(bytes->substr(54, 3), std::string("\0\0\xFF", 3));
    // The last stored row is the top: green, then red.
    std::size_t top = 54 + 240 * 59;
    EXPECT_EQ(bytes->substr(top, 3), std::string("\0\xFF\0", 3));
    // Pixel 40 is the first one right of the green quarter.
    EXPECT_EQ(bytes->substr(top + 3 * 40, 3), std::string("\0\0\xFF", 3));

    // Each save overwrites the file.
    window.widget()->resize(10, 10);
    save_view_image(&window, home);
    // A 10-pixel row takes 30 bytes and is padded to 32.
    EXPECT_EQ(sys::file_size("C:\\V7\\V7V_DSPL.$$$"), 14u + 40 + 32 * 10);

    // An image the disk cannot take leaves none, and no part of one.
    window.widget()->resize(80, 60);
    {
        // The whole file needs 14454 bytes, so a limit of 1000 makes the save fail partway. The
        // limit ends with this block.
        sys::testing::FileSizeLimit full(1000);
        save_view_image(&window, home);
    }
    EXPECT_FALSE(sys::file_exists("C:\\V7\\V7V_DSPL.$$$"));
    EXPECT_FALSE(sys::file_exists("C:\\V7\\V7V_DSPL.$$$~"));
}

TEST_F(ViewImageTest, ThePrintedPageShowsTheLogoAndTheStretchedImage) {
    save_view_image(&window, home);
    QImage page = page_at(100, 800, 1100);
    {
        // The context is gone at the end of the block, so painting has finished before the pixels
        // are read.
        ui::DrawContext dc(&page, true);
        restore_view_image(dc, &window, home);
    }
    // Margins 19 (left, top) and 7 (right); logo 141 x 27; image from y 49
    // to 60 * 800 / 80 = 600.
    EXPECT_EQ(rgb_at(page, 18, 30), 0xFFFFFFu);
    // The probes sit on both sides of the edges: the logo covers y 19 to 45, the image x 19 to 792
    // and y 49 to 599. The one at 400, 320 lies just inside the green quarter, which ends near
    // 406, 324.
    EXPECT_EQ(rgb_at(page, 20, 30), 0x00007Fu);
    EXPECT_EQ(rgb_at(page, 20, 18), 0xFFFFFFu);
    EXPECT_EQ(rgb_at(page, 20, 48), 0xFFFFFFu);
    EXPECT_EQ(rgb_at(page, 19, 49), 0x00FF00u);
    EXPECT_EQ(rgb_at(page, 400, 320), 0x00FF00u);
    EXPECT_EQ(rgb_at(page, 792, 599), 0xFF0000u);
    EXPECT_EQ(rgb_at(page, 793, 599), 0xFFFFFFu);
    EXPECT_EQ(rgb_at(page, 792, 600), 0xFFFFFFu);
}

TEST_F(ViewImageTest, NoImagePrintsTheLogoAlone) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    ui::Window hidden{new Swatch};
    // A client area without pixels gives the save nothing to store.
    hidden.widget()->resize(0, 0);
    Case cases[] = {
        {"missing file", [] {}},
        {"empty window", [&] { save_view_image(&hidden, home); }},
        {"not a bitmap", [] { sys::write_all("C:\\V7\\V7V_DSPL.$$$", std::string(100, 'x')); }},
        {"truncated",
         [&] {
             save_view_image(&window, home);
             std::string b = *sys::read_all("C:\\V7\\V7V_DSPL.$$$");
             sys::write_all("C:\\V7\\V7V_DSPL.$$$", b.substr(0, b.size() / 2));
         }},
        {"rows beyond 32 bits",
         [&] {
             save_view_image(&window, home);
             std::string b = *sys::read_all("C:\\V7\\V7V_DSPL.$$$");
             // The width becomes 0x60000050. Times 24 bits that is 0x900000780, which cut to 32
             // bits leaves 1920 bits, or the 240 bytes of a sound row, so a 32-bit calculation
             // would not notice the damage.
             b[14 + 7] = 0x60;  // the width's top byte
             sys::write_all("C:\\V7\\V7V_DSPL.$$$", b);
         }},
    };
    for (const Case& c : cases) {
        // Removes what the case before left, so that no case prints an earlier image.
        sys::remove_file("C:\\V7\\V7V_DSPL.$$$");
        c.prepare();
        QImage page = page_at(100, 800, 1100);
        {
            ui::DrawContext dc(&page, true);
            restore_view_image(dc, &window, home);
        }
        EXPECT_EQ(rgb_at(page, 20, 30), 0x00007Fu) << c.what;
        int non_white = 0;
        // Samples every seventh pixel from y 49, where an image would begin, down to the foot of
        // the page.
        for (int y = 49; y < 1100; y += 7)
            for (int x = 0; x < 800; x += 7) non_white += rgb_at(page, x, y) != 0xFFFFFFu;
        EXPECT_EQ(non_white, 0) << c.what;
    }
}

TEST_F(ViewImageTest, AFolderThatCannotHoldTheFileLeavesNothing) {
    save_view_image(&window, "C:\\MISSING");
    EXPECT_FALSE(sys::file_exists("C:\\MISSING\\V7V_DSPL.$$$"));
}

// A plain view's print command and print step.
class PrintingView : public ui::Printable {
  public:
    PrintingView(ui::Window* w, std::string home) : window_(w), home_(std::move(home)) {}
    int printed = 0;
    void on_print(ui::DrawContext& dc, ui::PrintInfo&) override {
        restore_view_image(dc, window_, home_);
        ++printed;
    }

  private:
    // Not owned: the window must outlive the view.
    ui::Window* window_;
    std::string home_;
};

TEST_F(ViewImageTest, PrintsIntoAPdfPage) {
    save_view_image(&window, home);
    PrintingView view(&window, home);
    std::string pdf = (dir / "page.pdf").string();
    ASSERT_TRUE(ui::print_view_to_pdf(view, pdf, 300));
    // The print step ran exactly once. The size below is only a rough sign that the page has
    // content, not a check of its pixels.
    EXPECT_EQ(view.printed, 1);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

}  // namespace

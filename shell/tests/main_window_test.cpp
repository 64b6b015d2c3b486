#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include "app/app_state.h"
#include "app/boxes.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "platform/ui/testing/driver.h"
#include "shell/gui/main_window.h"
#include "shell/links.h"
#include "typedb/globals.h"

namespace {

namespace t = ui::testing;

TEST(MainWindow, ProgramShowsItsTitleAndEndsWhenTheWindowCloses) {
    sys::TempDir station;
    station.make_station();
    g_typedb_links = TypeDbLinks{};
    for (int serial : {0, 123456}) {
        // The serial comes from the station folder the program starts in.
        if (serial) {
            ASSERT_TRUE(sys::write_all("Z950-SN.CFG", "sn = " + std::to_string(serial) + "\r\n"));
        }
        CTavroApp app;
        std::string title;
        bool maximised = false;
        QImage view;
        QTimer::singleShot(0, [&] {
            title = app.frame()->text();
            maximised = app.frame()->placement().show_cmd == ui::kShowMaximized;
            view = t::render(*app.frame()->view());
            app.frame()->close();
        });
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(missing_links(), std::vector<std::string>{});
        EXPECT_EQ(title, main_window_title(serial));
        EXPECT_TRUE(maximised);
        // An empty view: nothing but its white background.
        ASSERT_FALSE(view.isNull());
        EXPECT_GT(view.width(), 1);
        QImage white(view.size(), view.format());
        white.fill(Qt::white);
        EXPECT_EQ(view, white);
        set_box_backend(nullptr);
    }
    g_instrument_serial = 0;
}

}  // namespace

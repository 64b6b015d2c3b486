/*
 * Drives the graph style dialog through the test driver and checks the outcome in memory and in
 * the text of Z950-SW.CFG. Each test queues its script with drv.next before it calls
 * run_graph_style, because the script has to be waiting when the dialog opens. The scripts click
 * and look at the boxes; the checks after the run compare g_settings, the file and the message
 * boxes that BoxScript collected.
 */
#include <algorithm>

#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "settings/gui/graph_style_dialog.h"
#include "settings/sw_config.h"
#include "settings_fixture.h"

namespace {

namespace t = ui::testing;

class GraphStyleDialog : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        copy_from_station("Z950-SW.CFG");
        read_sw_config(home);
    }
    // Gives the text between "pNN = " and the line end. For "p76 = 2\r\n" found at position a, the
    // head is 6 long and the line end is at a + 7, so the count is 1.
    std::string line(int key) {
        std::string text = get("Z950-SW.CFG");
        std::string head = "p" + std::to_string(key) + " = ";
        size_t at = text.find(head);
        if (at == std::string::npos) return "<none>";
        return text.substr(at + head.size(), text.find("\r\n", at) - at - head.size());
    }
    // Lists font sizes first, then fine and bold, whatever the click order; the expected vectors
    // rely on that.
    static std::vector<int> checked(ui::Dialog& d) {
        std::vector<int> out;
        for (int id : ids::graph_style::kFontSizes)
            if (d.is_checked(id)) out.push_back(id);
        for (int id : {ids::graph_style::kFine, ids::graph_style::kBold})
            if (d.is_checked(id)) out.push_back(id);
        return out;
    }
};

TEST_F(GraphStyleDialog, OkWithoutChangeRewritesTheFileQuietly) {
    // The same settings with other line ends: Ok writes the file anew.
    const std::string shipped = get("Z950-SW.CFG");
    std::string lf = shipped;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    put("Z950-SW.CFG", lf);
    BoxScript boxes;
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Graph Display");
        EXPECT_EQ(checked(d),
                  (std::vector<int>{ids::graph_style::kFontSizes[0], ids::graph_style::kFine}));
        t::click(d, ids::graph_style::kFontSizes[0]);  // the checked box stays checked
        EXPECT_TRUE(d.is_checked(ids::graph_style::kFontSizes[0]));
        t::key(d, ui::VK_RETURN);  // Enter neither saves nor closes
        EXPECT_TRUE(m.is_open());
        t::click(d, ids::graph_style::kOk);
    });
    run_graph_style(home);
    EXPECT_TRUE(boxes.shown().empty());
    // Only a real rewrite can bring back the CR characters taken out above.
    EXPECT_EQ(get("Z950-SW.CFG"), shipped);
}

TEST_F(GraphStyleDialog, NewFontSizeAsksForARestartOnce) {
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        t::click(d, ids::graph_style::kFontSizes[2]);
        // The second size has to clear the first, and bold has to clear fine; checked() would list
        // a leftover box too.
        t::click(d, ids::graph_style::kFontSizes[4]);
        t::click(d, ids::graph_style::kBold);
        EXPECT_EQ(checked(d),
                  (std::vector<int>{ids::graph_style::kFontSizes[4], ids::graph_style::kBold}));
        t::click(d, ids::graph_style::kOk);
    });
    run_graph_style(home);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Font Size Changed");
    EXPECT_EQ(boxes.shown()[0].text, "Restart Program to activate new Font size");
    EXPECT_EQ(g_settings.curve_style, 2);
    EXPECT_EQ(g_settings.font_size_setting, 4);
    EXPECT_EQ(line(76), "2");
    EXPECT_EQ(line(77), "4");
    // What was written is what the next start reads.
    g_settings.curve_style = 1;
    // Both fields now differ from the stored 2 and 4, so the checks after the read cannot pass on
    // old memory.
    g_settings.font_size_setting = 0;
    read_sw_config(home);
    EXPECT_EQ(g_settings.curve_style, 2);
    EXPECT_EQ(g_settings.font_size_setting, 4);

    // Opened again it shows the new size; Ok asks nothing more.
    drv.next([](t::Modal& m) {
        EXPECT_EQ(checked(*m.dialog()),
                  (std::vector<int>{ids::graph_style::kFontSizes[4], ids::graph_style::kBold}));
        t::click(*m.dialog(), ids::graph_style::kOk);
    });
    run_graph_style(home);
    // The count covers both runs, as boxes lives for the whole test: still the one box from the
    // first Ok.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(GraphStyleDialog, CancelAndEscapeChangeNothing) {
    const std::string before = get("Z950-SW.CFG");
    t::Driver drv;
    drv.next([](t::Modal& m) {
        t::click(*m.dialog(), ids::graph_style::kBold);
        t::click(*m.dialog(), ids::graph_style::kFontSizes[3]);
        t::click(*m.dialog(), ui::IDCANCEL);
    });
    // Two scripts are queued for the two runs below, the first leaving by Cancel, the second by
    // Escape.
    drv.next([](t::Modal& m) {
        t::click(*m.dialog(), ids::graph_style::kBold);
        t::key(*m.dialog(), ui::VK_ESCAPE);
    });
    run_graph_style(home);
    run_graph_style(home);
    EXPECT_EQ(g_settings.curve_style, 1);
    EXPECT_EQ(g_settings.font_size_setting, 0);
    EXPECT_EQ(get("Z950-SW.CFG"), before);
}

}  // namespace

/*
 * Checks the texts beside a channel's axis: top value, bottom value, unit and, for phase, an extra
 * text. make_channel_labels picks them from the channel's scale settings in g_typedb, unless the
 * selected code belongs to an extra test laid over that channel. Settings pile up within a test,
 * so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include "graph/labels.h"
#include "graph/tests/fixture.h"

namespace {

class Labels : public GraphTest {};

TEST_F(Labels, LevelTextsFollowOffsetRangeAndGain) {
    struct Case {
        int offset, range, gain;
        const char *top, *bottom;
    } cases[] = {
        {0, 0, 0, "  40", " -40"},  {2, 5, 0, "  20", " -10"},  // bottom row 3
        {5, 2, 0, " -10", " -40"},                              // offset above range: bottom row 0
        {0, 0, 17, " -50", "-130"},                             // gain 17 reads column 18
        {0, 0, 5, "  14", " -66"},
    };
    // Each offset step lowers the top by 10 dB, and the bottom rises 10 dB for each step of range
    // beyond the offset. Range 5 with offset 2 gives -40 + 3 * 10 = -10.
    for (const Case& c : cases) {
        g_typedb.loaded.setup.display_offset[0][0] = static_cast<short>(c.offset);
        g_typedb.loaded.setup.display_range[0][0] = static_cast<short>(c.range);
        g_typedb.loaded.setup.channel_gain[0][0] = static_cast<short>(c.gain);
        AxisTexts t;
        make_channel_labels(g_typedb.loaded, t, 0, 0, 3, 0);
        EXPECT_EQ(t.top, c.top) << c.offset << " " << c.range << " " << c.gain;
        EXPECT_EQ(t.bottom, c.bottom) << c.offset << " " << c.range << " " << c.gain;
        EXPECT_EQ(t.unit, "dBV");
    }
}

TEST_F(Labels, ChannelCasesPickTheirUnits) {
    AxisTexts t;
    // A channel that is switched off gets blanks of fixed width, not empty strings.
    g_typedb.loaded.setup.group_enabled[0][1] = 0;
    make_channel_labels(g_typedb.loaded, t, 1, 0, 3, 0);
    EXPECT_EQ(t.top, "   ");
    EXPECT_EQ(t.bottom, "    ");
    EXPECT_EQ(t.unit, "   ");

    make_channel_labels(g_typedb.loaded, t, 2, 0, 3, 0);
    EXPECT_EQ(t.unit, "dBR");
    EXPECT_EQ(t.top, "  50");
    EXPECT_EQ(t.bottom, "   0");

    g_typedb.loaded.setup.lin_log[0][3] = 1;
    g_typedb.loaded.setup.channel_gain[0][3] = 10;
    make_channel_labels(g_typedb.loaded, t, 3, 0, 3, 0);
    EXPECT_EQ(t.unit, " mV");
    EXPECT_EQ(t.top, "316");
    EXPECT_EQ(t.bottom, "  0");

    // The spectrum view spans 120 dB on channel A.
    make_channel_labels(g_typedb.loaded, t, 0, 1, 3, 0);
    EXPECT_EQ(t.top, "  40");
    EXPECT_EQ(t.bottom, " -80");

    // The SPL scale replaces dBV on channel A and keeps the 80 dB span, here from 180 to 100.
    g_typedb.loaded.setup.spl_scale[0][0] = 1;
    g_typedb.loaded.setup.spl_range[0][0] = 3;
    make_channel_labels(g_typedb.loaded, t, 0, 0, 3, 0);
    EXPECT_EQ(t.unit, "SPL");
    EXPECT_EQ(t.top, " 180");
    EXPECT_EQ(t.bottom, " 100");
}

TEST_F(Labels, ExtraTestsTakeOverTheirChannelPanel) {
    auto& su = g_typedb.loaded.setup;
    su.P_ON[0][0] = 1;
    su.P_CH[0][0] = 1;
    su.P_SCALE[0][0] = 2;  // 1440 degrees from the first point
    AxisTexts t;
    make_channel_labels(g_typedb.loaded, t, 1, 0, 44, 0);
    EXPECT_EQ(t.top, "1440");
    EXPECT_EQ(t.bottom, "1440");
    // The bottom is -1440, one character more than the value holds, so the sign goes into the
    // extra text.
    EXPECT_EQ(t.extra, "-   ");
    EXPECT_EQ(t.unit, "deg");

    // THD has no rule on channel A.
    su.T_ON[0][0] = 1;
    su.T_CH[0][0] = 0;
    make_channel_labels(g_typedb.loaded, t, 0, 0, 53, 0);
    EXPECT_EQ(t.unit, "dBV");

    // A test shown on its own panel does not take over its channel.
    g_graph.phase_own_panel = 1;
    make_channel_labels(g_typedb.loaded, t, 1, 0, 44, 0);
    EXPECT_EQ(t.unit, "dBV");
}

}  // namespace

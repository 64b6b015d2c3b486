/*
 * Checks how the tolerance and sensitivity records turn values in memory into stored integers and
 * back, with a RecordMap in place of a table. The encoders read system 0 of chain step 0, while
 * the decoders take the system and the chain step as arguments, in that order, and fill arrays
 * indexed the other way round, [step][system].
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "record_map.h"
#include "typedb/fave_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/text_fields.h"

namespace {

class AverageRecordsTest : public TypeDbState {};

TEST_F(AverageRecordsTest, ToleranceBoundsAsStored) {
    RecordMap r(fave_fields());
    // Each field gets a number of its own, 2001 to 2030, so a value that lands at the wrong index
    // shows up.
    for (int i = 1; i <= 30; ++i) r.set_number("TOL_" + std::to_string(i), 2000 + i);
    r.set_number("TOL_15", -1);
    decode_fave_record(g_typedb.loaded, r, 2, 3);
    EXPECT_EQ(g_typedb.loaded.setup.tol[3][2][0], 2001);
    EXPECT_EQ(g_typedb.loaded.setup.tol[3][2][14], -1);
    // Decoding into step 3 must leave step 0 alone.
    EXPECT_EQ(g_typedb.loaded.setup.tol[0][2][0], 0);

    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "TOL         ");
    g_typedb.loaded.setup.tol[0][0][29] = -1;
    g_typedb.loaded.setup.tol[0][0][0] = 2559;
    RecordMap w(fave_fields());
    encode_fave_record(g_typedb.loaded, w);
    EXPECT_EQ(w.number("TOL_30"), -1);
    EXPECT_EQ(w.number("TOL_1"), 2559);
    EXPECT_EQ(w.text("TYPE"), "TOL         ");
}

TEST_F(AverageRecordsTest, SensitivityValuesInHundredthsAndThousandths) {
    auto& t = g_typedb.loaded.setup;
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "SEN         ");
    t.sen_freq[0][0][0] = 99.994;
    t.sen_lower[0][0][4] = -3.456;
    // Of the seven slots, 0 to 4 go to the numbered fields and 5 and 6 to the AVE fields, so index
    // 6 here is stored as UP_AVE_2. In binary 0.29 * 100 comes out just below 29, and cutting it
    // off instead of rounding would store 28.
    t.sen_upper[0][0][6] = 0.29;
    t.SLP_UPPER[0][0] = 0.0124;
    t.SLP_LOWER[0][0] = -2.5;
    t.ave_include[0][0][9] = 1;
    t.sen_ok[0][0][6] = 1;
    t.SLP_END[0][0] = 20000;
    RecordMap w(s_ave_fields());
    encode_s_ave_record(g_typedb.loaded, w);
    EXPECT_EQ(w.number("FREQ_1"), 9999);
    // -3.456 is -345.6 hundredths, which rounds to -346.
    EXPECT_EQ(w.number("LOWER_5"), -346);
    EXPECT_EQ(w.number("UP_AVE_2"), 29);
    EXPECT_EQ(w.number("SLP_UPPER"), 12);
    EXPECT_EQ(w.number("SLP_LOWER"), -2500);
    EXPECT_EQ(w.number("AVE_5B"), 1);
    EXPECT_EQ(w.number("AVE_OK_2"), 1);
    EXPECT_EQ(w.number("SLP_END"), 20000);

    decode_s_ave_record(g_typedb.loaded, w, 1, 2);
    // What was rounded off on storing stays lost: 99.994 was stored as 9999 and comes back as
    // 99.99.
    EXPECT_DOUBLE_EQ(t.sen_freq[2][1][0], 99.99);
    EXPECT_DOUBLE_EQ(t.sen_lower[2][1][4], -3.46);
    EXPECT_DOUBLE_EQ(t.SLP_UPPER[2][1], 0.012);
    EXPECT_EQ(t.ave_include[2][1][9], 1);

    // Read and written again, every stored integer stays.
    std::swap(t.sen_freq[0][0], t.sen_freq[2][1]);
    // The encoder reads [0][0], so the decoded values are moved there first. The flags and SLP_END
    // still stand there from the first encode.
    for (int k : {0}) {
        for (int i = 0; i < 7; ++i) {
            t.sen_upper[k][0][i] = t.sen_upper[2][1][i];
            t.sen_lower[k][0][i] = t.sen_lower[2][1][i];
        }
        t.SLP_UPPER[k][0] = t.SLP_UPPER[2][1];
        t.SLP_LOWER[k][0] = t.SLP_LOWER[2][1];
    }
    RecordMap again(s_ave_fields());
    encode_s_ave_record(g_typedb.loaded, again);
    for (const auto& [name, value] : w.values) EXPECT_EQ(again.values[name], value) << name;
}

TEST_F(AverageRecordsTest, HalvesRoundAwayFromZero) {
    struct Case {
        double held;
        long hundredths;
        long thousandths;
    } cases[] = {{0.125, 13, 125},
                 {-0.125, -13, -125},
                 {0.0625, 6, 63},
                 {-0.0625, -6, -63},
                 {-2.625, -263, -2625}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        auto& t = g_typedb.loaded.setup;
        for (int i = 0; i < 5; ++i) t.sen_freq[0][0][i] = c.held;
        for (int i = 0; i < 7; ++i) t.sen_upper[0][0][i] = t.sen_lower[0][0][i] = c.held;
        t.SLP_UPPER[0][0] = t.SLP_LOWER[0][0] = c.held;
        RecordMap w(s_ave_fields());
        encode_s_ave_record(g_typedb.loaded, w);
        for (const char* name : {"FREQ_1", "FREQ_5", "UPPER_1", "UPPER_5", "LOWER_1", "LOWER_5",
                                 "UP_AVE_1", "UP_AVE_2", "LOW_AVE_1", "LOW_AVE_2"}) {
            EXPECT_EQ(w.number(name), c.hundredths) << name;
        }
        EXPECT_EQ(w.number("SLP_UPPER"), c.thousandths);
        EXPECT_EQ(w.number("SLP_LOWER"), c.thousandths);
    }
}

}  // namespace

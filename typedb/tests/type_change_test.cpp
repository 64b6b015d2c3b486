// The before-image of a change of types: taken from the open tables and
// written back over whatever the change left, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/sys/files.h"
#include "table_fixture.h"
#include "typedb/curve_text.h"
#include "typedb/ph_setup_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/type_change.h"

namespace {

class TypeImageTest : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        open_group_with_types({"ONE", "TWO"});
        for (const char* name : {"ONE", "TWO"})
            data_base_curve(padded_type_name(name).c_str(), 0, 0, 1);  // dc
        ASSERT_FALSE(dbase::failed(g_typedb.tables.curve.table->flush()));
    }

    // Every record of every open table as stored, in key order.
    static std::vector<std::string> all_records() {
        std::vector<std::string> out;
        for (dbase::Table* t : open_type_tables()) {
            std::vector<std::string> records;
            for (long r = 1; t && r <= t->record_count(); ++r) {
                EXPECT_EQ(t->go(r), dbase::Code::ok);
                records.push_back(t->record_bytes());
            }
            std::sort(records.begin(), records.end());
            out.insert(out.end(), records.begin(), records.end());
            out.push_back("|");
        }
        return out;
    }
};

TEST_F(TypeImageTest, EveryWayARecordWasChangedIsPutBack) {
    const std::vector<std::string> before = all_records();
    const TypeImage image = take_type_image({{"ONE"}, {}}, open_type_tables());
    const std::string one = padded_type_name("ONE");
    std::strcpy(g_typedb.loaded.type_name[0], one.c_str());  // the writers key some records by it
    // The setup changed, a curve deleted but not packed, another packed
    // away, and records added that the type did not have.
    ASSERT_TRUE(seek_key(g_typedb.tables.setup.table, one));
    g_typedb.tables.setup.table->field("MEMO")->assign("changed");
    ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, curve_key("ua", one)));
    ASSERT_FALSE(dbase::failed(g_typedb.tables.curve.table->delete_record()));
    ASSERT_EQ(delete_keyed_record(g_typedb.tables.curve.table, curve_key("dc", one)), 0);
    data_base_curve(one.c_str(), 0, 22, 1);  // bm, new
    ASSERT_EQ(delete_type_record(g_typedb.tables.f_ave.table, one.c_str()), 0);
    ASSERT_EQ(write_ph_setup_record(one.c_str()), 0);
    ASSERT_NE(all_records(), before);

    int changed = 0;
    ASSERT_TRUE(put_type_image(image, open_type_tables(), &changed));
    EXPECT_GT(changed, 3);
    EXPECT_EQ(all_records(), before);
    // Nothing left to put back: nothing written.
    ASSERT_TRUE(put_type_image(image, open_type_tables(), &changed));
    EXPECT_EQ(changed, 0);
    // The index finds each record again.
    for (const char* tag : {"ua", "dc"})
        EXPECT_TRUE(seek_key(g_typedb.tables.curve.table, curve_key(tag, one))) << tag;
    EXPECT_FALSE(seek_key(g_typedb.tables.curve.table, curve_key("bm", one)));
}

// The records of a type that a change added at the tables' ends are cut
// off again, which a full disk does not refuse: no table is written anew.
TEST_F(TypeImageTest, RecordsAddedAtTheEndAreCutOffWithoutATableWrittenAnew) {
    const std::vector<std::string> before = all_records();
    const TypeImage image = take_type_image({{"NEW"}, {}}, open_type_tables());
    const std::string name = padded_type_name("NEW");
    std::strcpy(g_typedb.loaded.type_name[0], name.c_str());
    ASSERT_EQ(write_setup_record(name.c_str()), 0);
    data_base_curve(name.c_str(), 0, 0, 1);   // dc
    data_base_curve(name.c_str(), 0, 22, 1);  // bm
    ASSERT_EQ(write_ph_setup_record(name.c_str()), 0);
    std::vector<std::optional<sys::FileKey>> files;
    for (dbase::Table* t : open_type_tables()) {
        if (t) {
            ASSERT_FALSE(dbase::failed(t->flush()));
        }
        files.push_back(t ? sys::file_key(t->name()) : std::nullopt);
    }
    ASSERT_NE(all_records(), before);

    ASSERT_TRUE(put_type_image(image, open_type_tables()));
    EXPECT_EQ(all_records(), before);
    std::size_t i = 0;
    for (dbase::Table* t : open_type_tables()) {
        if (t) {
            EXPECT_EQ(sys::file_key(t->name()), files[i]) << t->name();
        }
        ++i;
    }
    EXPECT_FALSE(seek_type(g_typedb.tables.setup.table, name.c_str()));
}

TEST_F(TypeImageTest, ATableThatWasNotOpenIsLeftAlone) {
    auto tables = open_type_tables();
    tables[TABLE_F_AVE] = nullptr;
    const TypeImage image = take_type_image({{"ONE"}, {}}, tables);
    EXPECT_FALSE(image.tables[TABLE_F_AVE].present);
    ASSERT_EQ(delete_type_record(g_typedb.tables.f_ave.table, "ONE"), 0);
    ASSERT_TRUE(put_type_image(image, open_type_tables()));
    EXPECT_FALSE(seek_type(g_typedb.tables.f_ave.table, "ONE"));
    // A table that has gone since cannot get its records back.
    const TypeImage all = take_type_image({{"TWO"}, {}}, open_type_tables());
    tables = open_type_tables();
    tables[TABLE_PH_SETUP] = nullptr;
    EXPECT_FALSE(put_type_image(all, tables));
}

TEST_F(TypeImageTest, KeysOfANameInEachTable) {
    const std::string two = padded_type_name("TWO");
    EXPECT_EQ(type_keys(TABLE_SETUP, two), std::vector<std::string>{two});
    const std::vector<std::string> curves = type_keys(TABLE_CURVE, two);
    EXPECT_EQ(curves.front(), "dc" + two);
    EXPECT_NE(std::find(curves.begin(), curves.end(), "hl" + two), curves.end());
    EXPECT_EQ(type_keys(TABLE_PH_CURVE, two).size(), 9u);
    const std::vector<std::string> ai = type_keys(TABLE_AI_CURVE, two);
    ASSERT_EQ(ai.size(), 18u);
    EXPECT_EQ(ai[0], "a0" + two);
    EXPECT_EQ(ai[17], "r9" + two);
    EXPECT_EQ(std::count(ai.begin(), ai.end(), "a7" + two), 0);
}

}  // namespace

// A type's records kept as read: its writers then write back only what
// changed, so a stored value the read repairs stays as stored and a record
// the type did not have is not added.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/sys/files.h"
#include "table_fixture.h"
#include "typedb/as_read.h"

namespace {

class AsReadTest : public TablesTest {
  protected:
    static constexpr const char* kType = "KEPT        ";

    // The type stored with its every table, one stored value its read
    // repairs (a sweep time of 0 reads as 4.2 s), and read back as Setup
    // loads it.
    void SetUp() override {
        TablesTest::SetUp();
        open_group_with_types({kType});
        set_stored("V7SETUP", "SWEEP_TIME", "0");
        read_type();
    }
    static void set_stored(const std::string& table, const char* field, const char* value) {
        dbase::Table* t = table == "V7S_AVE"    ? g_typedb.tables.s_ave.table
                          : table == "V7SETUP"  ? g_typedb.tables.setup.table
                          : table == "PH_SETUP" ? g_typedb.tables.ph_setup.table
                                                : nullptr;
        ASSERT_TRUE(t && seek_type(t, kType)) << table;
        ASSERT_EQ(t->field(field)->assign(value), dbase::Code::ok);
        ASSERT_FALSE(dbase::failed(t->flush()));
    }
    static void read_type() {
        ASSERT_EQ(read_setup_of_type(kType, 0, 0), 0);
        ASSERT_EQ(read_curves_of_type(kType, 0, 0, 0), 0);
        read_fave_record(kType, 0, 0);
        read_s_ave_record(kType, 0, 0);
        read_ph_setup_record(kType, 0, 0);
        read_ph_curves(kType, 0);
    }
    static void write_every_table() { write_type_tables(kType); }
    // The records kept as read, carried by the loaded type to its writers.
    void take() {
        g_typedb.loaded.as_read = &kept_;
        take_as_read(kept_, write_every_table);
    }
    TypeAsRead kept_;
    static std::string stored(dbase::Table* t, const char* field) {
        EXPECT_TRUE(seek_type(t, kType));
        return TableRecord(t).text(field).value_or("");
    }
    std::string file(const char* name) const { return sys::read_all(ref(name)).value_or(""); }
};

const char* const kFiles[] = {"V7SETUP.DBF", "V7CURVE.DBF",  "V7F_AVE.DBF",
                              "V7S_AVE.DBF", "PH_SETUP.DBF", "PH_CURVE.DBF",
                              "V7SETUP.MDX", "V7CURVE.MDX",  "V7S_AVE.MDX"};

TEST_F(AsReadTest, WritesOfWhatWasReadLeaveEveryFileAsItWas) {
    ASSERT_EQ(g_typedb.loaded.setup.SWEEP_TIME[0], 42);
    take();
    std::map<std::string, std::string> before;
    for (const char* f : kFiles) before[f] = file(f);
    write_every_table();
    for (const char* f : kFiles) EXPECT_TRUE(file(f) == before[f]) << f;
    EXPECT_EQ(stored(g_typedb.tables.setup.table, "SWEEP_TIME"), "  0");
}

TEST_F(AsReadTest, AChangedFieldIsWrittenAloneAndTheRepairedOneKept) {
    take();
    g_typedb.loaded.setup.SLP_START[0][0] = 200;
    g_typedb.loaded.setup.POINT[0] = 250;
    write_every_table();
    EXPECT_EQ(stored(g_typedb.tables.s_ave.table, "SLP_START"), "  200");
    EXPECT_EQ(stored(g_typedb.tables.setup.table, "POINT"), "250");
    EXPECT_EQ(stored(g_typedb.tables.setup.table, "SWEEP_TIME"), "  0");

    // Written again unchanged, nothing is written.
    const std::string setup = file("V7SETUP.DBF"), s_ave = file("V7S_AVE.DBF");
    write_every_table();
    EXPECT_TRUE(file("V7SETUP.DBF") == setup);
    EXPECT_TRUE(file("V7S_AVE.DBF") == s_ave);

    // A write undone since (the record put back as it was) is made again.
    set_stored("V7S_AVE", "SLP_START", "100");
    write_every_table();
    EXPECT_EQ(stored(g_typedb.tables.s_ave.table, "SLP_START"), "  200");
    // A value changed back to the one read gets back the bytes it was read
    // from.
    g_typedb.loaded.setup.POINT[0] = 50;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 30;
    write_every_table();
    g_typedb.loaded.setup.SWEEP_TIME[0] = 42;
    write_every_table();
    EXPECT_EQ(stored(g_typedb.tables.setup.table, "POINT"), " 50");
    EXPECT_EQ(stored(g_typedb.tables.setup.table, "SWEEP_TIME"), "  0");

    // Nothing kept, every field is written as memory holds it.
    g_typedb.loaded.as_read = nullptr;
    write_every_table();
    EXPECT_EQ(stored(g_typedb.tables.setup.table, "SWEEP_TIME"), " 42");
}

// The change log asks which fields a save leaves as stored: one changed by
// a save since the read and set back in memory to the value read is a
// change again, until the table holds its read bytes once more.
TEST_F(AsReadTest, AValueSetBackAfterASaveIsAChangeUntilItIsWritten) {
    dbase::Table* setup = g_typedb.tables.setup.table;
    take();
    const std::string key = kType;
    EXPECT_TRUE(number_kept_as_stored(&kept_, setup, key, "POINT", 50));
    EXPECT_TRUE(number_kept_as_stored(&kept_, setup, key, "SWEEP_TIME", 42));
    EXPECT_FALSE(number_kept_as_stored(&kept_, setup, key, "POINT", 250));

    g_typedb.loaded.setup.POINT[0] = 250;
    write_every_table();
    EXPECT_FALSE(number_kept_as_stored(&kept_, setup, key, "POINT", 50));
    EXPECT_TRUE(number_kept_as_stored(&kept_, setup, key, "SWEEP_TIME", 42));

    g_typedb.loaded.setup.POINT[0] = 50;
    write_every_table();
    EXPECT_EQ(stored(setup, "POINT"), " 50");
    EXPECT_TRUE(number_kept_as_stored(&kept_, setup, key, "POINT", 50));
}

TEST_F(AsReadTest, ARecordTheTypeLackedIsAddedOnlyWithAChange) {
    ASSERT_EQ(delete_s_ave_record(kType), 0);
    read_s_ave_record(kType, 0, 0);
    take();
    write_every_table();
    EXPECT_FALSE(seek_type(g_typedb.tables.s_ave.table, kType));

    // Once a field of it changes it goes in whole.
    g_typedb.loaded.setup.SLP_UPPER[0][0] = 2.5;
    write_every_table();
    ASSERT_TRUE(seek_type(g_typedb.tables.s_ave.table, kType));
    EXPECT_EQ(stored(g_typedb.tables.s_ave.table, "SLP_UPPER"), "    2500");
    EXPECT_EQ(stored(g_typedb.tables.s_ave.table, "SLP_START"), "  100");
    EXPECT_EQ(g_typedb.tables.s_ave.table->record_count(), 1);
}

TEST_F(AsReadTest, TakingTheRecordsWritesNothing) {
    std::map<std::string, std::string> before;
    for (const char* f : kFiles) before[f] = file(f);
    g_typedb.loaded.setup.POINT[0] = 99;
    take();
    for (const char* f : kFiles) EXPECT_TRUE(file(f) == before[f]) << f;
    EXPECT_EQ(stored(g_typedb.tables.setup.table, "POINT"), " 50");
}

}  // namespace

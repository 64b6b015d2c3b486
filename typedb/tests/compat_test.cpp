// The tables the type database writes open in other dBase readers:
// shapelib's dbfdump and the Perl XBase modules, which also walk the .MDX tag.

#include <gtest/gtest.h>

#include "platform/sys/testing/run_command.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/sys/paths.h"
#include "table_fixture.h"
#include "typedb/curve_table.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"

namespace {

class CompatTest : public TablesTest {
  protected:
    static std::string run(const std::string& command) {
        return sys::testing::run_command(command);
    }
    // The single quotes keep a path with spaces one word for the shell.
    static std::string native(const std::string& path) {
        return "'" + sys::to_native(path).string() + "'";
    }

    // Record number and key of every entry of TYPE_TAG, in the tag's order.
    std::string perl_walk(const std::string& table) {
        const std::string script = (dir / "walk.pl").string();
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before perl is started on it.
        std::ofstream(script) << R"(use strict; use XBase; use XBase::Index;
            my $t = XBase->new($ARGV[0]) or die XBase->errstr;
            my $i = XBase::Index->new($ARGV[1], dbf => $t, tag => 'TYPE_TAG') or die XBase::Index->errstr;
            $i->prepare_select;
            while (my ($key, $rec) = $i->fetch) { print "$rec|$key\n"; })";
        return run("perl '" + script + "' " + native(ref(table + ".DBF")) + " " +
                   native(ref(table + ".MDX")));
    }
};

TEST_F(CompatTest, OtherReadersReadTheStoredType) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_typedb.loaded.setup.MEMO[0], MEMO_SIZE, "read elsewhere");
    // ZETA is written first on purpose: the order of the records then differs from the order of
    // the keys, and a walk that ignored the tag would be noticed.
    for (const char* name : {"ZETA        ", "ALPHA       "}) {
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, name);
        write_type_tables(name);
    }
    // The tables are closed before other programs open their files.
    ASSERT_EQ(close_ref_tables(), 0);

    const std::string header = run("dbfdump -h " + native(ref("V7SETUP.DBF")));
    EXPECT_NE(header.find("Field 126: Type=N/Integer, Title=`OUT_MUTE', Width=2"),
              std::string::npos)
        << header;
    const std::string dump = run("dbfdump -m -r " + native(ref("V7SETUP.DBF")));
    EXPECT_NE(dump.find("MEMO: read elsewhere"), std::string::npos);
    EXPECT_NE(dump.find("OUT_LEVEL2: 950 \nOUT_CH: 0\n"), std::string::npos);

    for (const char* table : {"V7SETUP", "V7F_AVE", "V7S_AVE", "PH_SETUP"}) {
        // ALPHA comes first by key although it is record 2.
        EXPECT_EQ(perl_walk(table), "2|ALPHA       \n1|ZETA        \n") << table;
    }
    const std::string curves = perl_walk("V7CURVE");
    // Two types with 16 curves each make 32 entries.
    EXPECT_EQ(std::count(curves.begin(), curves.end(), '\n'), 32);
    // ZETA's curves take records 1 to 16 and ALPHA's 17 to 32, so record 26 is ALPHA's tenth
    // curve. Two characters stand before the type name in the key, so the entries are not grouped
    // by type first.
    EXPECT_EQ(curves.substr(0, 10), "26|2lALPHA");  // ALPHA's curves follow ZETA's 16
    const std::string ph_curves = perl_walk("PH_CURVE");
    // Nine entries for each of the two types.
    EXPECT_EQ(std::count(ph_curves.begin(), ph_curves.end(), '\n'), 18);
}

}  // namespace

// A change of a type cut short by a crash, in the real program: the next
// start puts the type back as it was and says so in the change log.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "platform/dbase/dbase.h"
#include "program_run.h"
#include "settings/settings_state.h"
#include "typedb/type_change.h"
#include "typedb/typedb_state.h"

namespace {

const char* const kExit = R"(wait " Z950  sn 210001"
timeout 60
key Alt+M
key X
wait "Divuva Devaruv"
key Enter
)";

// What a crash in a delete of SPEAKER-DEMO leaves: its mark, and its setup
// and limit curves already gone. The mark as it was written, and its list of
// names in `list`.
std::string delete_cut_short(StationCopy& st, std::string* list = nullptr) {
    const std::string home_was = g_app.home_path, ref_was = g_settings.ref_path;
    std::strcpy(g_app.home_path, st.home.c_str());
    std::strcpy(g_settings.ref_path, "C:\\V7\\REF\\");
    std::filesystem::create_directories(st.dir / "LOG");
    std::string mark;
    {
        dbase::Context setup_ctx, curve_ctx;
        g_typedb.tables.setup.table = setup_ctx.open("C:\\V7\\REF\\V7SETUP");
        g_typedb.tables.curve.table = curve_ctx.open("C:\\V7\\REF\\V7CURVE");
        EXPECT_TRUE(g_typedb.tables.setup.table && g_typedb.tables.curve.table);
        {
            TypeChange change(ChangeKind::del, {{"SPEAKER-DEMO"}, {}});
            EXPECT_TRUE(change.begun());
            mark = st.get("LOG/V7_TYPE.JNL");
            if (list) *list = st.get("LOG/V7_TYPE.LST");
            for (dbase::Table* t : {g_typedb.tables.setup.table, g_typedb.tables.curve.table}) {
                for (long r = 1; t && r <= t->record_count(); ++r) {
                    EXPECT_EQ(t->go(r), dbase::Code::ok);
                    if (t->field("TYPE")->text().find("SPEAKER-DEMO") != std::string::npos)
                        t->delete_record();
                }
                if (t) {
                    EXPECT_EQ(t->pack(), dbase::Code::ok);
                }
            }
            EXPECT_TRUE(change.finish());
        }
        g_typedb.tables.setup.table = g_typedb.tables.curve.table = nullptr;
    }
    std::strcpy(g_app.home_path, home_was.c_str());
    std::strcpy(g_settings.ref_path, ref_was.c_str());
    return mark;
}

TEST(TypeChangeProgram, ADeleteCutShortIsUndoneWhenTheProgramStarts) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string setup = "drives/c/V7/REF/V7SETUP.DBF";
    const std::string curves = "drives/c/V7/REF/V7CURVE.DBF";
    const std::string setup_before = st.get(setup), curves_before = st.get(curves);
    ASSERT_NE(setup_before.find("SPEAKER-DEMO"), std::string::npos);
    const std::string mark = delete_cut_short(st);
    ASSERT_FALSE(mark.empty());
    st.put("LOG/V7_TYPE.JNL", mark);
    ASSERT_EQ(st.get(setup).find("SPEAKER-DEMO"), std::string::npos);

    ProgramResult r = prog.run(kExit);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(st.exists("LOG/V7_TYPE.JNL"));
    const std::string setup_after = st.get(setup), curves_after = st.get(curves);
    // The records are back, as they were; only the table headers' dates of
    // the last change may differ.
    ASSERT_EQ(setup_after.size(), setup_before.size());
    EXPECT_EQ(setup_after.substr(32), setup_before.substr(32));
    ASSERT_EQ(curves_after.size(), curves_before.size());
    EXPECT_EQ(curves_after.substr(32), curves_before.substr(32));
    EXPECT_NE(st.get("LOG/V7_LOG.TXT")
                  .find("Type: SPEAKER-DEMO\r\nUnfinished delete of this type undone at start-up"),
              std::string::npos);
}

// The same mark cut to half by storage damage: the start says which tables
// of the type changed, in a box and in the change log, and leaves the type
// as it found it.
TEST(TypeChangeProgram, ADeleteWhoseMarkIsCutNamesTheTablesItChanged) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string mark = delete_cut_short(st);
    ASSERT_FALSE(mark.empty());
    st.put("LOG/V7_TYPE.JNL", mark.substr(0, mark.size() / 2));
    const std::string setup = st.get("drives/c/V7/REF/V7SETUP.DBF");

    ProgramResult r = prog.run(R"(timeout 60
wait "Error"
wait-text "SPEAKER-DEMO: it changed in V7SETUP, V7CURVE, perhaps only in part: restore it from a LOG backup"
key Enter
)" + std::string(kExit));
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(st.exists("LOG/V7_TYPE.JNL"));
    EXPECT_EQ(st.get("LOG/V7_TYPE.BAD"), mark.substr(0, mark.size() / 2));
    EXPECT_EQ(st.get("drives/c/V7/REF/V7SETUP.DBF").substr(32), setup.substr(32));
    EXPECT_NE(st.get("LOG/V7_LOG.TXT")
                  .find("Type: SPEAKER-DEMO\r\nUnfinished delete of this type not undone at "
                        "start-up, its mark being damaged (LOG\\V7_TYPE.BAD): it changed in "
                        "V7SETUP, V7CURVE, perhaps only in part"),
              std::string::npos);
}

// Storage damage that takes both copies of the names in the mark: the start
// names the type from the mark's list; with the list lost as well, it names
// the type the tables hold only in part.
TEST(TypeChangeProgram, AMarkThatLostItsNamesStillNamesTheTypeLeftInPart) {
    const struct Case {
        const char* what;
        bool list_kept;
        const char* said;
    } cases[] = {
        {"the mark cut to nothing", true,
         "it changed in V7SETUP, V7CURVE, perhaps only in part: restore it from a LOG backup"},
        {"the mark cut to nothing, its list lost", false,
         "it is not whole (not in V7SETUP, V7CURVE): no LOG backup of it is named in the change "
         "log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun prog;
        StationCopy& st = prog.station;
        std::string list;
        ASSERT_FALSE(delete_cut_short(st, &list).empty());
        ASSERT_FALSE(list.empty());
        st.put("LOG/V7_TYPE.JNL", "");
        if (c.list_kept) st.put("LOG/V7_TYPE.LST", list);

        ProgramResult r = prog.run("timeout 60\nwait \"Error\"\nwait-text \"SPEAKER-DEMO: " +
                                   std::string(c.said) + "\"\nkey Enter\n" + kExit);
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        for (const char* gone : {"LOG/V7_TYPE.JNL", "LOG/V7_TYPE.LST"})
            EXPECT_FALSE(st.exists(gone)) << gone;
        EXPECT_TRUE(st.exists("LOG/V7_TYPE.BAD"));
        EXPECT_NE(st.get("LOG/V7_LOG.TXT")
                      .find("Type: SPEAKER-DEMO\r\nUnfinished " +
                            std::string(c.list_kept ? "delete" : "change") +
                            " of this type not undone at start-up, its mark being damaged "
                            "(LOG\\V7_TYPE.BAD): " +
                            c.said),
                  std::string::npos)
            << st.get("LOG/V7_LOG.TXT");
    }
}

}  // namespace

// The Reference Utility's changes and the type import stopped at every
// write, on a station of three types in all eight tables: after the next
// start each type is as before the change or as after it, and a media set
// is the one that was there or the whole new one.

#include <gtest/gtest.h>

#include <filesystem>

#include "changelog/backup.h"
#include "changelog/tests/type_crash.h"
#include "curves/display.h"
#include "ref_utility_fixture.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "transfer/export.h"
#include "transfer/import.h"
#include "transfer/reference_utility.h"
#include "typedb/links.h"
#include "typedb/table_groups.h"

namespace {

class TransferCrash : public RefUtilityTest {
  protected:
    void SetUp() override {
        RefUtilityTest::SetUp();
        g_typedb_links.auto_range_channels = auto_range_channels;
        g_settings.code_list_disabled[kSetupList] = 1;
        set_code_entry([](const CodePromptRequest&) { return std::optional<std::string>("1"); });
        store("ALPHA", 1);
        store("BETA", 2);
        store("GAMMA", 3);
        ASSERT_TRUE(sys::make_dirs("C:\\SETS"));
        close_all();
    }
    void TearDown() override {
        close_all();
        set_code_entry({});
        g_settings.code_list_disabled[kSetupList] = 0;
        RefUtilityTest::TearDown();
    }

    static void open_all() {
        BoxScript quiet;
        ASSERT_EQ(open_util_tables(), 0);
        small_type("ALPHA");
    }
    static void close_all() {
        close_media_set();
        changelog::close_log_copies();
        close_ref_tables();
        close_ai_tables();
    }
    // The eight files of a set, read as they are (empty when missing).
    std::vector<std::string> set_files() const {
        std::vector<std::string> files;
        for (int k = 0; k < MEDIA_KINDS; ++k)
            files.push_back(
                sys::read_all(base + media_extension(static_cast<MediaKind>(k))).value_or(""));
        return files;
    }
    type_crash::Change plain(std::function<void()> run) {
        type_crash::Change c;
        c.open = [] { open_all(); };
        c.run = std::move(run);
        c.close = [] { close_all(); };
        return c;
    }
    const std::string base = "C:\\SETS\\LINE1";
};

TEST_F(TransferCrash, ACopyFromAMediaSetStoppedAtAnyWriteCopiesEachTypeWholeOrNotAtAll) {
    // The set holds the station's three types; the station then has ALPHA
    // changed and BETA no more, so the copy overwrites one and adds one.
    open_all();
    write_media_set("*", base, nullptr);
    store("ALPHA", 7);
    {
        BoxScript yes;
        yes.answer(BoxAnswer::Yes);
        ASSERT_EQ(delete_types_matching(g_typedb.loaded, "BETA"), 1);
    }
    close_all();
    type_crash::Change copy;
    copy.open = [this] {
        open_all();
        BoxScript quiet;
        ASSERT_TRUE(open_media_set(base));
    };
    copy.run = [this] {
        copy_types_from_media(g_typedb.loaded, "*", base,
                              [](char*) { return 2; });  // Overwrite All
    };
    copy.close = [] { close_all(); };
    EXPECT_GT(type_crash::stop_at_every_write(copy), 100);
}

TEST_F(TransferCrash, ACopyToAMediaSetStoppedAtAnyWriteLeavesTheOldSetOrTheNewOne) {
    // An older set of one type is there and is replaced.
    open_all();
    write_media_set("ALPHA", base, nullptr);
    close_all();
    const std::vector<std::string> old_set = set_files();
    std::vector<std::string> new_set;
    type_crash::Change copy = plain([this] { write_media_set("*", base, nullptr); });
    copy.changes_types = false;
    copy.check = [&](long stop) {
        const std::vector<std::string> now = set_files();
        if (stop < 0) {
            new_set = now;
            EXPECT_NE(new_set, old_set);
            return;
        }
        EXPECT_TRUE(now == old_set || now == new_set) << "a set of some tables only";
        EXPECT_FALSE(sys::dir_exists(media_work_folder(base)));
    };
    EXPECT_GT(type_crash::stop_at_every_write(copy), 30);
}

// The other changes of types go the same way; every few writes.
TEST_F(TransferCrash, RenameDeleteAndImportStoppedPartWayAreUndone) {
    open_all();
    ASSERT_TRUE(export_one_type_text(g_typedb.loaded, "GAMMA", "C:\\SETS\\GAMMA.TXT", 0, 0));
    close_all();
    std::string text = *sys::read_all("C:\\SETS\\GAMMA.TXT");
    const std::size_t memo = text.find("memo 3");
    ASSERT_NE(memo, std::string::npos);
    text.replace(memo, 6, "memo 9");
    ASSERT_TRUE(sys::write_all("C:\\SETS\\GAMMA.TXT", text));
    // The same type under a name the station does not hold: every record of
    // it, the adaptive one with its run flags too, is appended.
    std::string section = *sys::read_all(export_companion_path("C:\\SETS\\GAMMA.TXT"));
    for (std::string* file : {&text, &section}) {
        const std::string from = padded_type_name("GAMMA"), to = padded_type_name("DELTA");
        for (std::size_t at = file->find(from); at != std::string::npos; at = file->find(from))
            file->replace(at, from.size(), to);
    }
    ASSERT_TRUE(sys::write_all("C:\\SETS\\DELTA.TXT", text));
    ASSERT_TRUE(sys::write_all(export_companion_path("C:\\SETS\\DELTA.TXT"), section));

    struct Case {
        const char* what;
        std::function<void()> run;
        int step;
    } cases[] = {
        {"rename",
         [] {
             BoxScript yes;
             yes.answer(BoxAnswer::Yes);
             rename_type_as(g_typedb.loaded, "ALPHA", "DELTA");
         },
         3},
        {"delete by pattern",
         [] {
             BoxScript yes;
             yes.answer(BoxAnswer::Yes);
             delete_types_matching(g_typedb.loaded, "*");
         },
         5},
        {"import over a stored type",
         [] {
             BoxScript yes;
             yes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
             import_type_text_file(g_typedb.loaded, "C:\\SETS\\GAMMA.TXT");
         },
         3},
        {"import of a new type",
         [] {
             BoxScript quiet;
             import_type_text_file(g_typedb.loaded, "C:\\SETS\\DELTA.TXT");
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GT(type_crash::stop_at_every_write(plain(c.run), c.step), 10);
    }
}

}  // namespace

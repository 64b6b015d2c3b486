/*
 * Drives the modal list of stored types through choose_setup_type and checks both its result and
 * the name it leaves. The tests write setup records into a new table, queue a handler with
 * Driver::next and only then make the call, since the dialog is up for the length of that call and
 * the handler has to act inside it. A result of 'C' goes with a name written to
 * g_typedb.loaded.type_name, padded to 12 characters; 'X' leaves the name there as it was. The
 * default names in g_typedb decide what the dialog starts from.
 */
#include <gtest/gtest.h>

#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "table_fixture.h"
#include "typedb/gui/type_list_dialog.h"
#include "typedb/links.h"
#include "typedb/setup_table.h"

namespace {

namespace t = ui::testing;

class TypeListDialog : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        open_new_setup_group();
    }
    // The record is built in the loaded type itself, so a call leaves type_name[0] holding the
    // name just stored. A different name found there later was therefore written by the dialog:
    // the first test stores TWEETER2 last and then expects TWEET.
    void store(const char* name, const char* memo) {
        copy_text(g_typedb.loaded.setup.MEMO[0], MEMO_SIZE, memo);
        std::snprintf(g_typedb.loaded.type_name[0], NAME_SIZE, "%-12s", name);
        ASSERT_EQ(write_setup_record(g_typedb.loaded.type_name[0]), 0);
    }
    static std::vector<std::string> lines(ui::Dialog& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.count(ids::type_list::kList); ++i)
            out.push_back(d.item_string(ids::type_list::kList, i));
        return out;
    }
};

TEST_F(TypeListDialog, ListsStoredTypesInNameOrderAndStartsFromTheDefault) {
    store("WOOFER12", "12 inch woofer");
    store("DEFAULT", "factory values");
    store("TWEET", "dome tweeter");
    store("TWEETER2", "second tweeter");
    copy_text(g_typedb.default_type_name[0], NAME_SIZE, "TWEET");

    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Available Setup's");
        // Name and description as the table holds them, blank padded.
        auto line = [](std::string name, std::string memo) {
            name.resize(12, ' ');
            memo.resize(27, ' ');
            return name + "   " + memo;
        };
        // The lines follow the names, not the order of storing, and DEFAULT is stored but gets no
        // line. A line is 12 + 3 + 27 = 42 characters long.
        EXPECT_EQ(lines(d), (std::vector<std::string>{line("TWEET", "dome tweeter"),
                                                      line("TWEETER2", "second tweeter"),
                                                      line("WOOFER12", "12 inch woofer")}));
        // The first of the names beginning with the default, chosen already.
        EXPECT_EQ(d.cur_sel(ids::type_list::kList), 0);
        // The field opens with the default as it was set, not padded. The blanks up to 12
        // characters come with the result, or in the field once a line is selected.
        EXPECT_EQ(d.item_text(ids::type_list::kName), "TWEET");
        t::click(d, ui::IDOK);
    });
    EXPECT_EQ(choose_setup_type(g_typedb.tables.setup.table, 0), 'C');
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "TWEET       ");

    drv.next([](t::Modal& m) {
        t::select(*m.dialog(), ids::type_list::kList, 2);
        EXPECT_EQ(m.dialog()->item_text(ids::type_list::kName), "WOOFER12    ");
        t::key(*m.dialog(), ui::VK_RETURN);
    });
    EXPECT_EQ(choose_setup_type(g_typedb.tables.setup.table, 0), 'C');
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "WOOFER12    ");
}

TEST_F(TypeListDialog, AClickTakesALineAndADoubleClickChoosesIt) {
    store("TWEET", "dome tweeter");
    store("WOOFER12", "12 inch woofer");
    copy_text(g_typedb.default_type_name[0], NAME_SIZE, "TWEET");
    t::Driver drv;
    // A name typed over the selected default, then the default clicked again.
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        t::type(d, ids::type_list::kName, "TWEEET/");
        t::click_item(d, ids::type_list::kList, 0);
        EXPECT_EQ(d.item_text(ids::type_list::kName), "TWEET       ");
        t::click(d, ui::IDOK);
    });
    EXPECT_EQ(choose_setup_type(g_typedb.tables.setup.table, 0), 'C');
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "TWEET       ");

    drv.next([](t::Modal& m) { t::double_click_item(*m.dialog(), ids::type_list::kList, 1); });
    EXPECT_EQ(choose_setup_type(g_typedb.tables.setup.table, 0), 'C');
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "WOOFER12    ");
}

TEST_F(TypeListDialog, TypedNamesAreCheckedWhenLeftAndWhenConfirmed) {
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "KEPT        ");
    struct Case {
        const char* typed;
        bool leave_by_click;  // the field loses the focus before Ok
        char result;
        const char* name;
    } cases[] = {
        {"NEW-1 {x}", true, 'C', "NEW-1 {x}   "},
        {"NEW-1 {x}", false, 'C', "NEW-1 {x}   "},
        {"BAD/NAME", true, 'X', "KEPT        "},
        {"BAD/NAME", false, 'X', "KEPT        "},  // Enter in the field
        {"..\\..", false, 'X', "KEPT        "},
        {"    ", true, 'X', "KEPT        "},  // blanks name no type
        {"", true, 'X', "KEPT        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A default makes the result 'C' from the start.
        copy_text(g_typedb.default_type_name[0], NAME_SIZE, "DEF");
        t::Driver drv;
        drv.next([&c](t::Modal& m) {
            t::type(*m.dialog(), ids::type_list::kName, c.typed);
            if (c.leave_by_click)
                t::click(*m.dialog(), ui::IDOK);
            else
                t::key(*m.dialog(), ui::VK_RETURN);
        });
        EXPECT_EQ(choose_setup_type(g_typedb.tables.setup.table, 0), c.result);
        EXPECT_STREQ(g_typedb.loaded.type_name[0], c.name);
        // An accepted name has overwritten KEPT, so it is put back for the next case. After an 'X'
        // it must still be there by itself.
        if (c.result == 'C') copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "KEPT        ");
    }
}

TEST_F(TypeListDialog, CancelAndOtherSystemsAndAnEmptyTable) {
    // The call below asks for system 2, but the names are read and written at index 1, the slot
    // this link returns. Index 0 must stay empty.
    g_typedb_links.active_system_slot = [] { return 1; };
    copy_text(g_typedb.default_type_name[1], NAME_SIZE, "SYS2TYPE");
    t::Driver drv;
    drv.next([](t::Modal& m) {
        EXPECT_EQ(m.caption(), "Available Setup's for SYSTEM 2");
        EXPECT_EQ(m.dialog()->count(ids::type_list::kList), 0);
        EXPECT_EQ(m.dialog()->item_text(ids::type_list::kName), "SYS2TYPE");
        t::click(*m.dialog(), ui::IDOK);
    });
    EXPECT_EQ(choose_setup_type(g_typedb.tables.setup.table, 2), 'C');
    EXPECT_STREQ(g_typedb.loaded.type_name[1], "SYS2TYPE    ");
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "");

    drv.next([](t::Modal& m) {
        t::type(*m.dialog(), ids::type_list::kName, "OTHER");
        t::key(*m.dialog(), ui::VK_ESCAPE);
    });
    // No table is given here, and Escape drops the typed name. The slot is still 1, so the name
    // kept is the one the call before it chose.
    EXPECT_EQ(choose_setup_type(nullptr, 3), 'X');
    EXPECT_STREQ(g_typedb.loaded.type_name[1], "SYS2TYPE    ");
}

}  // namespace

// The Reference Utility's dialogs: the menu and its Setup code, the pattern
// field's rules, the rename dialog and the Overwrite / Rename question.

#include <gtest/gtest.h>

#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "ref_utility_fixture.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "transfer/gui/reference_utility_window.h"

namespace {

namespace t = ui::testing;

class RefUtilityDialogs : public RefUtilityTest {
  protected:
    void SetUp() override {
        RefUtilityTest::SetUp();
        g_settings.code_list_disabled[kSetupList] = 1;
        code_prompts_ = 0;
        set_code_entry([this](const CodePromptRequest&) {
            ++code_prompts_;
            return std::optional<std::string>("1");
        });
    }
    void TearDown() override {
        set_code_entry({});
        g_settings.code_list_disabled[kSetupList] = 0;
        RefUtilityTest::TearDown();
    }
    static std::vector<std::string> list(ui::Dialog& d, int id) {
        std::vector<std::string> out;
        for (int i = 0; i < d.count(id); ++i) out.push_back(d.item_string(id, i));
        return out;
    }
    int code_prompts_ = 0;
};

TEST_F(RefUtilityDialogs, DeleteThroughThePatternListAndEscapeLeavesTheMenu) {
    store("BETA", 2);
    store("ALPHA", 1);
    store("DEFAULT1", 3);
    BoxScript boxes;
    // The answers are used in the order the boxes appear: Ok for the refused empty name, then Yes
    // for the deletion.
    boxes.answer(BoxAnswer::Ok).answer(BoxAnswer::Yes);
    t::Driver drv;
    // The steps are queued before the utility runs, because that call returns only when the menu
    // is left. Each step serves one modal window, in the order they open.
    drv.next([](t::Modal& m) {
           EXPECT_EQ(m.caption(), "Reference Utility - Select ");
           m.click(ids::util_copy::kDelete);
       })
        .next([](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            EXPECT_EQ(d.text(), "Type list - Select Type to Delete");
            // The types were stored as BETA, ALPHA, DEFAULT1. The list is sorted and leaves
            // DEFAULT1 out, though the table still holds it at the end.
            EXPECT_EQ(list(d, ids::util_type_list2::kList),
                      (std::vector<std::string>{"ALPHA       ", "BETA        "}));
            EXPECT_EQ(d.item_text(ids::util_type_list2::kPattern), "");
            // Ok with nothing kept does not end the dialog, and says why.
            t::click(d, ids::util_type_list2::kOk);
            EXPECT_TRUE(m.is_open());
            EXPECT_EQ(d.focus_item(), ids::util_type_list2::kPattern);
            t::type(d, ids::util_type_list2::kPattern, "AB CD");
            // The pattern is checked when the field loses the focus, so moving to the list is what
            // triggers it. "AB CD" is cut at the blank to "AB", while "A.B" is replaced by twelve
            // blanks.
            t::focus(d, ids::util_type_list2::kList);
            EXPECT_EQ(d.item_text(ids::util_type_list2::kPattern), "AB");
            t::type(d, ids::util_type_list2::kPattern, "A.B");
            t::focus(d, ids::util_type_list2::kList);
            EXPECT_EQ(d.item_text(ids::util_type_list2::kPattern), "            ");
            t::double_click_item(d, ids::util_type_list2::kList, 0);
            EXPECT_EQ(d.item_text(ids::util_type_list2::kPattern), "ALPHA       ");
            t::click(d, ids::util_type_list2::kOk);
        })
        .next([](t::Modal& m) {
            // Escape after the delete must not delete again: it leaves.
            t::key(*m.dialog(), ui::VK_ESCAPE);
        });
    run_reference_utility(nullptr);
    // No step may be left over, as that would mean an expected window never opened.
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_TRUE(boxes.done()) << ::testing::PrintToString(box_texts(boxes));
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().front().text, "Not valid name");
    // Deleting asks for the code once, and leaving with Escape does not ask again.
    EXPECT_EQ(code_prompts_, 1);
    EXPECT_EQ(keys(g_typedb.tables.setup.table),
              (std::vector<std::string>{"BETA        ", "DEFAULT1    "}));
}

TEST_F(RefUtilityDialogs, RenameAsksTheCodeOnceAndMovesTheType) {
    store("ALPHA", 1);
    store("BETA", 2);
    BoxScript boxes;
    // Yes confirms the first rename, and Ok closes the message that refuses the second.
    boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Ok);
    t::Driver drv;
    drv.next([](t::Modal& m) { m.click(ids::util_copy::kRename); })
        .next([](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            EXPECT_EQ(d.text(), "Type list - Rename Type");
            t::click_item(d, ids::util_type_rename::kList, 0);
            EXPECT_EQ(d.item_text(ids::util_type_rename::kFrom), "ALPHA       ");
            t::type(d, ids::util_type_rename::kTo, "GAMMA");
            t::click(d, ui::IDOK);
        })
        .next([](t::Modal& m) { m.click(ids::util_copy::kRename); })
        .next([](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            // After the first rename the list holds BETA and GAMMA, so item 0 is now BETA, and
            // renaming it to GAMMA meets a stored type.
            t::click_item(d, ids::util_type_rename::kList, 0);
            t::type(d, ids::util_type_rename::kTo, "GAMMA");
            t::click(d, ui::IDOK);
        })
        .next([](t::Modal& m) { m.click(ids::util_copy::kExit); });
    run_reference_utility(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    // Two renames in one run of the menu need only one code, so the answer is remembered between
    // them.
    EXPECT_EQ(code_prompts_, 1);
    EXPECT_TRUE(boxes.done()) << ::testing::PrintToString(box_texts(boxes));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "New Type already present");
    // The refused rename leaves BETA as it was, and ALPHA is gone because its records moved to
    // GAMMA.
    EXPECT_EQ(keys(g_typedb.tables.setup.table),
              (std::vector<std::string>{"BETA        ", "GAMMA       "}));
}

TEST_F(RefUtilityDialogs, OverwriteQuestionRoundsUntilANewNameOrAChoice) {
    store("ALPHA", 1);
    store("BETA", 2);
    // The buffer holds twelve characters and the terminator. It is both input and output, since a
    // new name chosen in the dialog is written back into it.
    char name[13] = "NEWTYPE     ";
    EXPECT_EQ(ask_overwrite_rename(name), 0) << "a type not stored is not asked about";

    {
        BoxScript boxes;
        t::Driver drv;
        drv.next([](t::Modal& m) {
               ui::Dialog& d = *m.dialog();
               EXPECT_EQ(d.text(), "Overwrite / Rename");
               EXPECT_EQ(d.item_text(ids::util_overwrite::kName), "ALPHA       ");
               // Ok stays disabled until the name is edited. Once it is, Ok becomes available and
               // Overwrite is switched off, so an edited name can only be taken as a rename.
               EXPECT_FALSE(d.is_item_enabled(ids::util_overwrite::kOk));
               // Typing the name of another stored type shows it again.
               t::type(d, ids::util_overwrite::kName, "BETA");
               EXPECT_TRUE(d.is_item_enabled(ids::util_overwrite::kOk));
               EXPECT_FALSE(d.is_item_enabled(ids::util_overwrite::kOverwrite));
               // BETA is stored too, so the question closes and opens again for that name, which
               // is why a second step is needed.
               t::click(d, ids::util_overwrite::kOk);
           })
            .next([](t::Modal& m) {
                ui::Dialog& d = *m.dialog();
                EXPECT_EQ(d.item_text(ids::util_overwrite::kName), "BETA        ");
                t::type(d, ids::util_overwrite::kName, "../X");
                // An invalid name brings up the message box but keeps this same window open, so
                // the next name is typed in the same step.
                t::click(d, ids::util_overwrite::kOk);
                EXPECT_TRUE(m.is_open()) << "a name that is no type name is refused";
                t::type(d, ids::util_overwrite::kName, "DELTA");
                t::click(d, ids::util_overwrite::kOk);
            });
        boxes.answer(BoxAnswer::Ok);
        std::strcpy(name, "ALPHA       ");
        EXPECT_EQ(ask_overwrite_rename(name), 0);
        // The accepted name comes back padded to twelve characters, ready to be used as a key.
        EXPECT_STREQ(name, "DELTA       ");
        EXPECT_EQ(box_texts(boxes), (std::vector<std::string>{"Not valid name"}));
    }

    t::Driver escape;
    // Each of the two calls below opens one window: Escape answers the first and Overwrite All the
    // second.
    escape.next([](t::Modal& m) { t::key(*m.dialog(), ui::VK_ESCAPE); }).next([](t::Modal& m) {
        m.click(ids::util_overwrite::kOverwriteAll);
    });
    std::strcpy(name, "ALPHA       ");
    // Result 0 means go on with the name in the buffer, 1 comes from Escape and 2 from Overwrite
    // All. Neither of the last two changes the name.
    EXPECT_EQ(ask_overwrite_rename(name), 1);
    EXPECT_EQ(ask_overwrite_rename(name), 2);
    EXPECT_STREQ(name, "ALPHA       ");
}

}  // namespace

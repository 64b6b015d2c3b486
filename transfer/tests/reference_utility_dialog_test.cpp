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
    boxes.answer(BoxAnswer::Yes);
    t::Driver drv;
    drv.next([](t::Modal& m) {
           EXPECT_EQ(m.caption(), "Reference Utility - Select ");
           m.click(IDC_REF_DELETE);
       })
        .next([](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            EXPECT_EQ(d.text(), "Type list - Select Type to Delete");
            EXPECT_EQ(list(d, IDC_PATTERN_LIST),
                      (std::vector<std::string>{"ALPHA       ", "BETA        "}));
            EXPECT_EQ(d.item_text(IDC_PATTERN), "");
            // Ok with nothing kept does not end the dialog.
            t::click(d, IDC_PATTERN_OK);
            EXPECT_TRUE(m.is_open());
            t::type(d, IDC_PATTERN, "AB CD");
            t::focus(d, IDC_PATTERN_LIST);
            EXPECT_EQ(d.item_text(IDC_PATTERN), "AB");
            t::type(d, IDC_PATTERN, "A.B");
            t::focus(d, IDC_PATTERN_LIST);
            EXPECT_EQ(d.item_text(IDC_PATTERN), "            ");
            t::double_click_item(d, IDC_PATTERN_LIST, 0);
            EXPECT_EQ(d.item_text(IDC_PATTERN), "ALPHA       ");
            t::click(d, IDC_PATTERN_OK);
        })
        .next([](t::Modal& m) {
            // Escape after the delete must not delete again: it leaves.
            t::key(*m.dialog(), ui::VK_ESCAPE);
        });
    run_reference_utility(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_TRUE(boxes.done()) << ::testing::PrintToString(box_texts(boxes));
    EXPECT_EQ(code_prompts_, 1);
    EXPECT_EQ(keys(g_setup_table), (std::vector<std::string>{"BETA        ", "DEFAULT1    "}));
}

TEST_F(RefUtilityDialogs, RenameAsksTheCodeOnceAndMovesTheType) {
    store("ALPHA", 1);
    store("BETA", 2);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Ok);
    t::Driver drv;
    drv.next([](t::Modal& m) { m.click(IDC_REF_RENAME); })
        .next([](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            EXPECT_EQ(d.text(), "Type list - Rename Type");
            t::click_item(d, IDC_RENAME_LIST, 0);
            EXPECT_EQ(d.item_text(IDC_RENAME_FROM), "ALPHA       ");
            t::type(d, IDC_RENAME_TO, "GAMMA");
            t::click(d, ui::IDOK);
        })
        .next([](t::Modal& m) { m.click(IDC_REF_RENAME); })
        .next([](t::Modal& m) {
            ui::Dialog& d = *m.dialog();
            t::click_item(d, IDC_RENAME_LIST, 0);
            t::type(d, IDC_RENAME_TO, "GAMMA");
            t::click(d, ui::IDOK);
        })
        .next([](t::Modal& m) { m.click(IDC_REF_EXIT); });
    run_reference_utility(nullptr);
    EXPECT_EQ(drv.pending(), 0u);
    EXPECT_EQ(code_prompts_, 1);
    EXPECT_TRUE(boxes.done()) << ::testing::PrintToString(box_texts(boxes));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "New Type already present");
    EXPECT_EQ(keys(g_setup_table), (std::vector<std::string>{"BETA        ", "GAMMA       "}));
}

TEST_F(RefUtilityDialogs, OverwriteQuestionRoundsUntilANewNameOrAChoice) {
    store("ALPHA", 1);
    store("BETA", 2);
    char name[13] = "NEWTYPE     ";
    EXPECT_EQ(ask_overwrite_rename(name), 0) << "a type not stored is not asked about";

    {
        BoxScript boxes;
        t::Driver drv;
        drv.next([](t::Modal& m) {
               ui::Dialog& d = *m.dialog();
               EXPECT_EQ(d.text(), "Overwrite / Rename");
               EXPECT_EQ(d.item_text(IDC_OVERWRITE_NAME), "ALPHA       ");
               EXPECT_FALSE(d.is_item_enabled(IDC_OVERWRITE_OK));
               // Typing the name of another stored type shows it again.
               t::type(d, IDC_OVERWRITE_NAME, "BETA");
               EXPECT_TRUE(d.is_item_enabled(IDC_OVERWRITE_OK));
               EXPECT_FALSE(d.is_item_enabled(IDC_OVERWRITE));
               t::click(d, IDC_OVERWRITE_OK);
           })
            .next([](t::Modal& m) {
                ui::Dialog& d = *m.dialog();
                EXPECT_EQ(d.item_text(IDC_OVERWRITE_NAME), "BETA        ");
                t::type(d, IDC_OVERWRITE_NAME, "../X");
                t::click(d, IDC_OVERWRITE_OK);
                EXPECT_TRUE(m.is_open()) << "a name that is no type name is refused";
                t::type(d, IDC_OVERWRITE_NAME, "DELTA");
                t::click(d, IDC_OVERWRITE_OK);
            });
        boxes.answer(BoxAnswer::Ok);
        std::strcpy(name, "ALPHA       ");
        EXPECT_EQ(ask_overwrite_rename(name), 0);
        EXPECT_STREQ(name, "DELTA       ");
        EXPECT_EQ(box_texts(boxes), (std::vector<std::string>{"Not valid name"}));
    }

    t::Driver escape;
    escape.next([](t::Modal& m) { t::key(*m.dialog(), ui::VK_ESCAPE); }).next([](t::Modal& m) {
        m.click(IDC_OVERWRITE_ALL);
    });
    std::strcpy(name, "ALPHA       ");
    EXPECT_EQ(ask_overwrite_rename(name), 1);
    EXPECT_EQ(ask_overwrite_rename(name), 2);
    EXPECT_STREQ(name, "ALPHA       ");
}

}  // namespace

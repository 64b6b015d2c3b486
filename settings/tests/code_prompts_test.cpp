/*
 * Tests the key code prompts without any window: the fixture installs an entry function that
 * records each request in asked and replies from the queue answers. A test stores code lists with
 * codes(), queues a reply with type(), calls a prompt, then looks at the return value and at the
 * access flag, author and operator fields in g_settings. A reply of nullopt stands for Cancel,
 * which is not the same as an empty text.
 */
#include <cstring>
#include <deque>

#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "settings_fixture.h"

namespace {

std::string u16le(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

class CodePromptsTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        put(kManagerCodeFile,
            u16le(11) + u16le(0) + u16le(10) + u16le(0) + u16le(0) +
                std::string(reinterpret_cast<const char*>(kManagerCodeInitialPattern), 24));
        // Seven characters are copied without a terminating zero. The master code must be
        // scrambled and written before codes() can store lists under it.
        std::memcpy(g_settings.manager_code, "MANAGER", 7);
        scramble_manager_code();
        ASSERT_EQ(write_manager_code(home), 0);
        // The function captures this, so TearDown must take it out again before the fixture is
        // destroyed; the one it replaces is kept for that.
        previous_ =
            set_code_entry([this](const CodePromptRequest& r) -> std::optional<std::string> {
                asked.push_back(r);
                // A prompt with no reply queued is treated as cancelled, so a test that forgets
                // type() sees a refusal.
                if (answers.empty()) return std::nullopt;
                std::optional<std::string> a = answers.front();
                answers.pop_front();
                return a;
            });
    }
    void TearDown() override {
        set_code_entry(std::move(previous_));
        SettingsTest::TearDown();
    }
    // Writes the whole file each time: lists set by earlier calls stay in the member and are
    // stored again with the new one. The disabled flag is set in g_settings first, because that is
    // where the writer takes it from.
    void codes(int list, std::vector<std::string> list_codes, bool disabled = false) {
        lists[list] = std::move(list_codes);
        g_settings.code_list_disabled[list] = disabled;
        ASSERT_EQ(write_access_code_lists(home, lists), CodeListsWrite::Done);
    }
    void type(std::optional<std::string> code) { answers.push_back(std::move(code)); }

    CodeLists lists;
    std::deque<std::optional<std::string>> answers;
    std::vector<CodePromptRequest> asked;
    CodeEntry previous_;
};

TEST_F(CodePromptsTest, AccessPromptsGrantByTheirOwnListAndLeaveAsterisks) {
    codes(0, {"setupcode"});
    codes(5, {"glob"});
    // The author gets one asterisk for each typed character, even when the code is refused:
    // wrong77 leaves seven. A code of list 5 opens the Global prompt but not Setup or Hw Config.
    struct Case {
        AccessPrompt prompt;
        const char* label;
        std::optional<std::string> typed;
        short access;
        const char* author;
    } cases[] = {
        {&ask_setup_key_code, "Enter your Setup key code:", "setupcode", 1, "*********"},
        {&ask_setup_key_code, "Enter your Setup key code:", "wrong77", 0, "*******"},
        {&ask_setup_key_code, "Enter your Setup key code:", "glob", 0, "****"},  // list 5's code
        {&ask_setup_key_code, "Enter your Setup key code:", std::nullopt, 0, ""},
        {&ask_global_key_code, "Enter your Global key code:", "glob", 1, "****"},
        {&ask_hw_config_key_code, "Enter your Hw Config key code:", "glob", 0, "****"},
        {&ask_hw_calibration_key_code, "Enter your Hw Calbration key code:", "x", 0, "*"},
    };
    for (const Case& c : cases) {
        g_settings.setup_access = 1;  // every prompt starts from no access
        asked.clear();
        type(c.typed);
        c.prompt(home);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].label, c.label);
        EXPECT_EQ(asked[0].caption, "Divuva Devaruv");
        EXPECT_EQ(g_settings.setup_access, c.access) << c.label;
        EXPECT_STREQ(g_settings.change_author, c.author) << c.label;
    }
}

TEST_F(CodePromptsTest, CancelAtAnotherAccessPromptKeepsTheAuthor) {
    std::strcpy(g_settings.change_author, "********");
    type(std::nullopt);
    ask_global_key_code(home);
    // Access is taken away all the same, but only the Setup prompt's Cancel empties the author, as
    // the test above shows.
    EXPECT_EQ(g_settings.setup_access, 0);
    EXPECT_STREQ(g_settings.change_author, "********");
}

TEST_F(CodePromptsTest, DisabledListGrantsAnyTextButNotCancel) {
    codes(0, {"setupcode"}, true);
    g_settings.code_list_disabled[0] = 0;  // taken from the file by the check
    // With the list disabled even an empty text is granted, and the author becomes empty instead
    // of getting asterisks.
    for (std::string typed : {"", "anything"}) {
        std::strcpy(g_settings.change_author, "***");
        type(typed);
        ask_setup_key_code(home);
        EXPECT_EQ(g_settings.setup_access, 1);
        EXPECT_STREQ(g_settings.change_author, "");
    }
    type(std::nullopt);
    ask_setup_key_code(home);
    EXPECT_EQ(g_settings.setup_access, 0);
}

TEST_F(CodePromptsTest, MissingCodeFileOpensOnlyListsAlreadyDisabled) {
    type("x");
    ask_hw_config_key_code(home);
    EXPECT_EQ(g_settings.setup_access, 0);
    // No code file was written in this test, so the flag in memory decides. List 6 is the one
    // behind the Hw Config prompt, which now accepts any text.
    g_settings.code_list_disabled[6] = 1;
    type("x");
    ask_hw_config_key_code(home);
    EXPECT_EQ(g_settings.setup_access, 1);
}

TEST_F(CodePromptsTest, ProtectedActionsInsideAnotherAskNoCode) {
    codes(0, {"setupcode"});
    codes(7, {"calib"});
    int actions = 0;
    type("setupcode");
    {
        // The constructor asks for the code and the destructor takes the access back, so the
        // braces set how long it lasts. The inner object finds access already granted and asks
        // nothing, although list 7 has a code of its own.
        ProtectedAccess setup(&ask_setup_key_code, home);
        ASSERT_TRUE(setup.granted());
        {
            ProtectedAccess inner(&ask_hw_calibration_key_code, home);
            EXPECT_TRUE(inner.granted());
            ++actions;
        }
        EXPECT_EQ(g_settings.setup_access, 1);  // only the outermost takes it back
        ++actions;
    }
    EXPECT_EQ(g_settings.setup_access, 0);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(actions, 2);

    // The outer object is gone, so the next one asks again.
    type("wrong");
    {
        ProtectedAccess refused(&ask_hw_calibration_key_code, home);
        EXPECT_FALSE(refused.granted());
    }
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(CodePromptsTest, IdPromptKeepsTheIdAndNeedsAMatch) {
    type("OP-17");
    // The typed ID is kept in operator_id even when it is refused; only Cancel empties it, as the
    // end of the test shows.
    EXPECT_EQ(ask_id_code(home), 0);  // list 1 has no codes
    EXPECT_STREQ(g_settings.operator_id, "OP-17");
    codes(1, {"OP-17"});
    type("OP-17");
    EXPECT_EQ(ask_id_code(home), 1);
    EXPECT_EQ(asked.back().label, "Enter your ID code:");
    type("op-17");
    EXPECT_EQ(ask_id_code(home), 0);
    type(std::nullopt);
    EXPECT_EQ(ask_id_code(home), 0);
    EXPECT_STREQ(g_settings.operator_id, "");
}

// The operator is recorded by the ID's place in the list, never by the ID;
// a refused or cancelled ID leaves no operator.
TEST_F(CodePromptsTest, AcceptedIdGivesItsPlaceInTheIdList) {
    codes(0, {"SETUP"});
    codes(1, {"ANNA", "BERT", "CARLA"});
    const struct {
        std::optional<std::string> typed;
        int number;
    } cases[] = {{"BERT", 2},  {"CARLA", 3}, {"ANNA", 1},
                 {"SETUP", 0}, {"bert", 0},  {std::nullopt, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("(cancel)"));
        // 9 is no expected result, so a 0 shows that the prompt itself cleared the number.
        g_settings.operator_number = 9;
        type(c.typed);
        EXPECT_EQ(ask_id_code(home), c.number > 0 ? 1 : 0);
        EXPECT_EQ(g_settings.operator_number, c.number);
    }
}

TEST_F(CodePromptsTest, SecureKeyPromptSetsTheAdjustAuthor) {
    codes(2, {"adjust"});
    // No window exists at this address; the pointer may only be passed on into the request and
    // compared there, never followed.
    ui::Window* parent = reinterpret_cast<ui::Window*>(0x10);
    std::strcpy(g_settings.adjust_author, "**");
    type("wrong");
    EXPECT_EQ(ask_user_key_code(parent, home), 0);
    EXPECT_STREQ(g_settings.adjust_author, "**");
    EXPECT_EQ(asked.back().parent, parent);
    EXPECT_EQ(asked.back().label, "Enter your secure key code:");
    type("adjust");
    EXPECT_EQ(ask_user_key_code(parent, home), 1);
    EXPECT_STREQ(g_settings.adjust_author, "******");
    EXPECT_EQ(g_settings.setup_access, 0);
    type(std::nullopt);
    EXPECT_EQ(ask_user_key_code(parent, home), 0);
    codes(2, {"adjust"}, true);
    type("adjust");
    EXPECT_EQ(ask_user_key_code(parent, home), 1);
    EXPECT_STREQ(g_settings.adjust_author, "");
}

TEST_F(CodePromptsTest, MasterKeyPrompt) {
    codes(3, {"master"});
    std::strcpy(g_settings.change_author, "*");
    type("master");
    EXPECT_EQ(ask_master_key_code(home), 1);
    EXPECT_EQ(asked.back().label, "Enter your Master key code:");
    type("Master");
    EXPECT_EQ(ask_master_key_code(home), 0);
    type(std::nullopt);
    EXPECT_EQ(ask_master_key_code(home), 0);
    codes(3, {"master"}, true);
    type("x");
    EXPECT_EQ(ask_master_key_code(home), 1);
    // None of the calls above touched the author: not a match, a refusal, a Cancel or a disabled
    // list.
    EXPECT_STREQ(g_settings.change_author, "*");
}

TEST_F(CodePromptsTest, PromptResultIsCutToTwentyFourCharacters) {
    std::string result = "stale";
    type(std::string(30, 'a'));
    EXPECT_EQ(ask_code("L", "C", result), 1);
    EXPECT_EQ(result, std::string(24, 'a'));
    type(std::nullopt);
    EXPECT_EQ(ask_code("L", "C", result), 0);
    EXPECT_EQ(result, "");
    // Without a prompt installed every prompt is a Cancel.
    CodeEntry mine = set_code_entry(nullptr);
    EXPECT_EQ(ask_code("L", "C", result), 0);
    // Puts the fixture's own function back, so that TearDown finds things as SetUp left them.
    set_code_entry(std::move(mine));
}

}  // namespace

/*
 * Drives the code prompt, the master code dialogs and the code manager as a user would, by typing,
 * pressing keys and clicking. The windows are modal, so the step that handles a window is queued
 * on the driver before the call that opens it, and a step may queue another for a window it opens
 * itself. The master code and the lists live in two files; the lists are stored under the master
 * code, so that code must be written first. Results are checked in g_settings and by reading the
 * files back.
 */
#include <QLineEdit>
#include <cstring>

#include "platform/ui/keys.h"
#include "platform/ui/testing/driver.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "settings/gui/code_dialogs.h"
#include "settings_fixture.h"

namespace {

namespace t = ui::testing;

// Low byte first: u16le(11) gives the bytes 0B 00. Only the low 16 bits of v are kept.
std::string u16le(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Also false when the control is missing or is not a line edit, since the cast then gives null.
bool masked(ui::Dialog& d, int id) {
    auto* e = qobject_cast<QLineEdit*>(d.control(id));
    return e && e->echoMode() == QLineEdit::Password;
}

std::vector<std::string> items(ui::Dialog& d, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < d.count(id); ++i) out.push_back(d.item_string(id, i));
    return out;
}

class CodeDialogs : public SettingsTest {
  protected:
    // The master code file built here is 34 bytes long: five 16-bit words, then the 24 bytes of
    // the initial pattern. While that pattern is in place, the code manager asks for a new master
    // code instead of the existing one.
    void SetUp() override {
        SettingsTest::SetUp();
        // Z950.BIN as installed: no master code yet.
        put(kManagerCodeFile,
            u16le(11) + u16le(0) + u16le(10) + u16le(0) + u16le(0) +
                std::string(reinterpret_cast<const char*>(kManagerCodeInitialPattern), 24));
        // The order matters: this call hands back the entry function that was set before, for
        // TearDown to restore, and clears it. Made after the install, it would remove the dialog
        // prompt again.
        previous_ = set_code_entry({});
        install_code_entry();
    }
    void TearDown() override {
        set_code_entry(std::move(previous_));
        SettingsTest::TearDown();
    }
    // The field is zeroed first so that a short code leaves no tail of a longer one. The code must
    // fit in manager_code, as the copy has no check of its own, and it is scrambled before it is
    // written.
    void master(const std::string& code) {
        std::memset(g_settings.manager_code, 0, sizeof g_settings.manager_code);
        std::memcpy(g_settings.manager_code, code.data(), code.size());
        scramble_manager_code();
        ASSERT_EQ(write_manager_code(home), 0);
    }
    // The master code is read from its file first, so the lists are read with the code on disk and
    // not with one left in memory.
    CodeLists stored() {
        CodeLists lists;
        EXPECT_EQ(read_manager_code(home), 0);
        EXPECT_EQ(read_access_code_records(home, lists), 0);
        return lists;
    }
    // Opens the manager through the master code.
    void open_manager(t::Driver& drv, const std::string& code, t::Driver::Step manager) {
        // Two steps are queued: this one answers the password prompt with Enter, the next runs
        // inside the manager. The code is captured by copy because the step runs after this
        // function has returned. Nothing opens until the test calls run_code_manager.
        drv.next([code](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Enter Pass Word Code");
            t::type(*m.dialog(), ids::psw_enter::kCode, code);
            t::key(*m.dialog(), ui::VK_RETURN);
        });
        drv.next(std::move(manager));
    }

    CodeEntry previous_;
};

TEST_F(CodeDialogs, PromptShowsItsTextMaskedAndTakesAtMost24Characters) {
    CodeLists lists;
    lists[kSetupList] = {"setup-code-1"};
    lists[kGlobalMenuList] = {std::string(24, 'g')};
    // This has to come before the lists are written, as they are stored under the master code.
    master("MASTER1");
    ASSERT_EQ(write_access_code_lists(home, lists), CodeListsWrite::Done);

    t::Driver drv;
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Divuva Devaruv");
        EXPECT_EQ(d.item_text(ids::key_id::kLabel), "Enter your Global key code:");
        EXPECT_TRUE(masked(d, ids::key_id::kCode));
        t::type(d, ids::key_id::kCode, std::string(30, 'g'));
        EXPECT_EQ(d.item_text(ids::key_id::kCode), std::string(24, 'g'));
        t::key(d, ui::VK_RETURN);
    });
    ask_global_key_code(home);
    EXPECT_EQ(g_settings.setup_access, 1);
    EXPECT_STREQ(g_settings.change_author, std::string(24, '*').c_str());

    // Cancel after typing: no access, and the Setup prompt's author is empty.
    drv.next([](t::Modal& m) {
        // The text is a valid Setup code, so it is the Cancel alone that denies access.
        t::type(*m.dialog(), ids::key_id::kCode, "setup-code-1");
        t::click(*m.dialog(), ui::IDCANCEL);
    });
    ask_setup_key_code(home);
    EXPECT_EQ(g_settings.setup_access, 0);
    EXPECT_STREQ(g_settings.change_author, "");
}

TEST_F(CodeDialogs, CreatingTheMasterCodeChecksLengthConfirmationAndCharacters) {
    t::Driver drv;
    // With no master code set, the manager starts with the create dialog. One step walks through
    // every refusal, since the dialog stays open after each: five characters are too few, then the
    // two fields differ.
    drv.next([](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        EXPECT_EQ(m.caption(), "Create Pass Word Code");
        EXPECT_TRUE(masked(d, ids::psw_create::kCode));
        EXPECT_TRUE(masked(d, ids::psw_create::kConfirm));
        t::type(d, ids::psw_create::kCode, "abcde");
        t::type(d, ids::psw_create::kConfirm, "abcde");
        t::click(d, ids::psw_create::kOk);
        EXPECT_EQ(d.item_text(ids::psw_create::kMessage), "Min 6 Char.");
        t::type(d, ids::psw_create::kCode, "abcdef");  // typing clears the message
        EXPECT_EQ(d.item_text(ids::psw_create::kMessage), " ");
        // Enter in the confirmation presses Ok: checked, and kept open.
        t::type(d, ids::psw_create::kConfirm, "abcdefg");
        t::key(d, ui::VK_RETURN);
        EXPECT_EQ(d.item_text(ids::psw_create::kMessage), "Codes NOT identical");
        EXPECT_TRUE(m.is_open());
        // Characters outside the set vanish as they are typed.
        t::type(d, ids::psw_create::kConfirm, "ab/c#d?e~f");
        // The characters / # ? and ~ are dropped, so the confirmation now equals the abcdef still
        // in the code field and Enter can close the dialog.
        EXPECT_EQ(d.item_text(ids::psw_create::kConfirm), "abcdef");
        t::key(d, ui::VK_RETURN);
        EXPECT_FALSE(m.is_open());
    });
    run_code_manager(home);
    ASSERT_EQ(read_manager_code(home), 0);
    EXPECT_TRUE(is_manager_code_set());

    // The next Pw. mgr. asks it: its first six characters of a longer code,
    // and the code with one more character, are refused.
    struct Case {
        // The stored code is abcdef: one character less, one more, or capitals must not open the
        // manager.
        const char* typed;
        bool opens;
    } cases[] = {{"abcde", false}, {"abcdefg", false}, {"ABCDEF", false}, {"abcdef", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        drv.next([&c](t::Modal& m) {
            EXPECT_TRUE(masked(*m.dialog(), ids::psw_enter::kCode));
            t::type(*m.dialog(), ids::psw_enter::kCode, c.typed);
            t::click(*m.dialog(), ids::psw_enter::kOk);
        });
        // The manager's step is queued only for the right code. After the run, pending() at 0
        // shows that each queued window did open, so abcdef really reached the manager.
        if (c.opens)
            drv.next([](t::Modal& m) {
                EXPECT_EQ(m.caption(), "Pass Word Manager Setup");
                t::click(*m.dialog(), ids::psw_mgr::kCancel);
            });
        run_code_manager(home);
        EXPECT_EQ(drv.pending(), 0u);
    }
}

TEST_F(CodeDialogs, ManagerAddsAndDeletesCodesAndOkStoresListsAndFlags) {
    master("MASTER1");
    CodeLists lists;
    lists[kSetupList] = {"alpha", "beta"};
    lists[kHwConfigList] = {"hwcfg"};
    // The flag is 1 only while the lists are written, so it goes into the file. It is then cleared
    // in memory, and the checked box below can only come from what the manager read.
    g_settings.code_list_disabled[kHwConfigList] = 1;
    ASSERT_EQ(write_access_code_lists(home, lists), CodeListsWrite::Done);
    g_settings.code_list_disabled[kHwConfigList] = 0;

    t::Driver drv;
    open_manager(drv, "MASTER1", [](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        const int setup = ids::psw_mgr::kLists[kSetupList];
        EXPECT_EQ(items(d, setup), (std::vector<std::string>{"alpha", "beta"}));
        // The flag comes from the file; a disabled list's field is off.
        EXPECT_TRUE(d.is_checked(kPswDisableBoxes[kHwConfigList]));
        EXPECT_FALSE(d.is_item_enabled(ids::psw_mgr::kLists[kHwConfigList]));

        t::type(d, setup, "abc");  // too short: stays in the field
        t::key(d, ui::VK_RETURN);
        EXPECT_EQ(d.item_text(setup), "abc");
        t::type(d, setup, "gam/ma");
        EXPECT_EQ(d.item_text(setup), "gamma");
        t::key(d, ui::VK_RETURN);
        t::type(d, setup, "beta");  // already there
        t::key(d, ui::VK_RETURN);
        t::type(d, setup, "BETA");  // another case is another code
        t::key(d, ui::VK_RETURN);
        t::type(d, setup, std::string(24, 'z'));
        t::key(d, ui::VK_RETURN);
        // alpha and beta were there; gamma, BETA and the 24 z's were added, which makes five. The
        // short abc and the second beta were not taken.
        EXPECT_EQ(d.count(setup), 5);
        EXPECT_EQ(d.item_text(setup), "");

        // Deleting: select a code and erase the field at once.
        int alpha = d.find_string(setup, -1, "alpha");
        t::select(d, setup, alpha);
        // Emptying the field while a code is selected removes that code from the list, without
        // Enter or a button.
        t::type(d, setup, "");
        EXPECT_EQ(d.find_string(setup, -1, "alpha"), -1);
        EXPECT_EQ(d.count(setup), 4);

        // The User ID list has no Disable box; Global Menu gets disabled.
        t::click(d, kPswDisableBoxes[kGlobalMenuList]);
        EXPECT_FALSE(d.is_item_enabled(ids::psw_mgr::kLists[kGlobalMenuList]));
        // The click changes the flag in g_settings at once, before Ok, which is why Cancel has to
        // put flags back.
        EXPECT_EQ(g_settings.code_list_disabled[kGlobalMenuList], 1);
        t::click(d, kPswDisableBoxes[kHwConfigList]);
        EXPECT_TRUE(d.is_item_enabled(ids::psw_mgr::kLists[kHwConfigList]));
        t::click(d, ids::psw_mgr::kOk);
    });
    run_code_manager(home);

    CodeLists after = stored();
    std::vector<std::string> setup = after[kSetupList];
    // Sorted because the order in the file is not what is tested here; capitals sort before small
    // letters, so BETA comes first.
    std::sort(setup.begin(), setup.end());
    EXPECT_EQ(setup, (std::vector<std::string>{"BETA", "beta", "gamma", std::string(24, 'z')}));
    EXPECT_EQ(after[kHwConfigList], std::vector<std::string>{"hwcfg"});
    EXPECT_EQ(check_access_code(home, "hwcfg", kHwConfigList), 2);
    EXPECT_EQ(g_settings.code_list_disabled[kHwConfigList], 0);
}

TEST_F(CodeDialogs, CancelPutsBackFlagsAndMasterCodeAndWritesNoList) {
    master("MASTER1");
    CodeLists lists;
    lists[kSetupList] = {"alpha"};
    lists[kGlobalMenuList] = {"glob1"};
    ASSERT_EQ(write_access_code_lists(home, lists), CodeListsWrite::Done);
    const std::string codes_before = get(kAccessCodeFile);
    const std::string master_before = get(kManagerCodeFile);

    t::Driver drv;
    open_manager(drv, "MASTER1", [&drv](t::Modal& m) {
        ui::Dialog& d = *m.dialog();
        t::click(d, kPswDisableBoxes[kSetupList]);
        EXPECT_EQ(g_settings.code_list_disabled[kSetupList], 1);
        t::type(d, ids::psw_mgr::kLists[kGlobalMenuList], "glob2");
        t::key(d, ui::VK_RETURN);
        // Queued from inside the manager's step and before the click on kNewMaster, because that
        // click opens the create dialog and this step must be waiting for it. By the time Cancel
        // is clicked, a flag, a list and the master code have all been changed.
        drv.next([](t::Modal& create) {
            t::type(*create.dialog(), ids::psw_create::kCode, "NEWMASTER");
            t::type(*create.dialog(), ids::psw_create::kConfirm, "NEWMASTER");
            t::click(*create.dialog(), ids::psw_create::kOk);
        });
        t::click(d, ids::psw_mgr::kNewMaster);
        t::click(d, ids::psw_mgr::kCancel);
    });
    run_code_manager(home);
    EXPECT_EQ(g_settings.code_list_disabled[kSetupList], 0);
    EXPECT_EQ(get(kAccessCodeFile), codes_before);
    // The old master code is back, so the stored codes still read.
    EXPECT_EQ(get(kManagerCodeFile), master_before);
    EXPECT_EQ(stored()[kGlobalMenuList], std::vector<std::string>{"glob1"});
    EXPECT_EQ(check_access_code(home, "alpha", kSetupList), 2);
}

TEST_F(CodeDialogs, NewMasterCodeThenOkStoresTheListsUnderIt) {
    master("MASTER1");
    CodeLists lists;
    lists[kHwCalibrationList] = {"calib"};
    ASSERT_EQ(write_access_code_lists(home, lists), CodeListsWrite::Done);

    t::Driver drv;
    open_manager(drv, "MASTER1", [&drv](t::Modal& m) {
        drv.next([](t::Modal& create) {
            t::type(*create.dialog(), ids::psw_create::kCode, "NEWMASTER");
            t::type(*create.dialog(), ids::psw_create::kConfirm, "NEWMASTER");
            t::click(*create.dialog(), ids::psw_create::kOk);
        });
        // Ok comes after the master code has changed, so the lists must be stored again under the
        // new one. stored() then reads them with the code from the file, and the second opening
        // shows that NEWMASTER is accepted.
        t::click(*m.dialog(), ids::psw_mgr::kNewMaster);
        t::click(*m.dialog(), ids::psw_mgr::kOk);
    });
    run_code_manager(home);
    EXPECT_EQ(stored()[kHwCalibrationList], std::vector<std::string>{"calib"});
    open_manager(drv, "NEWMASTER",
                 [](t::Modal& m) { t::click(*m.dialog(), ids::psw_mgr::kCancel); });
    run_code_manager(home);
}

TEST_F(CodeDialogs, ManagerWriteFailuresAreReportedAndTheDialogCloses) {
    master("MASTER1");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    t::Driver drv;
    open_manager(drv, "MASTER1", [this](t::Modal& m) {
        // The new file cannot be made beside the old one.
        std::filesystem::create_directory(dir / (std::string(kAccessCodeFile) + "~"));
        t::click(*m.dialog(), ids::psw_mgr::kOk);
    });
    // No step clicks Cancel after the failed Ok, so the return of this call shows that the dialog
    // closed by itself.
    run_code_manager(home);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Data not saved!");
    EXPECT_EQ(boxes.shown()[0].caption, "Error Message");
    EXPECT_EQ(boxes.shown()[0].icon, BoxIcon::Error);
}

TEST_F(CodeDialogs, MissingMasterCodeFileMeansNothingHappens) {
    std::filesystem::remove(dir / kManagerCodeFile);
    t::Driver drv;  // no window may open
    run_code_manager(home);
    // The manager must not create the file anew when it is gone.
    EXPECT_FALSE(exists(kManagerCodeFile));
}

}  // namespace

// The script player (a test harness): what it reads, and an operator run
// through menus, a dialog, a message box and a mode window.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include <QTimer>

#include "platform/sys/temp_dir.h"
#include "platform/sys/timing.h"

#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/script_player.h"
#include "platform/ui/worker.h"

namespace {

using namespace ui;
namespace t = ui::testing;
using t::ScriptStep;

TEST(ScriptParse, ReadsEachCommand) {
    auto s = t::parse_script(
        "# a comment\r\n"
        "\n"
        "timeout 5\r\n"
        "  wait \"Global Menu \"   # caption with its space\n"
        "key Alt+M\n"
        "key ctrl+shift+d\n"
        "key Enter\n"
        "key F12\n"
        "key 7\n"
        "type \"say \\\"#1\\\" \\\\\"\n"
        "click 1\n"
        "menu 57665\n"
        "close\n"
        "wait-file \"/tmp/go\"\n"
        "wait-text \"cannot be written\"\n"
        "mouse 120 45\n"
        "touch \"/tmp/done\"\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.steps.size(), 15u);
    EXPECT_EQ(s.steps[0].kind, ScriptStep::Timeout);
    EXPECT_EQ(s.steps[0].number, 5);
    EXPECT_EQ(s.steps[1].kind, ScriptStep::Wait);
    EXPECT_EQ(s.steps[1].text, "Global Menu ");
    EXPECT_EQ(s.steps[1].line, 4);
    EXPECT_EQ(s.steps[2].number, 'M');
    EXPECT_EQ(s.steps[2].modifiers, kModAlt);
    EXPECT_EQ(s.steps[3].number, 'D');
    EXPECT_EQ(s.steps[3].modifiers, kModControl | kModShift);
    EXPECT_EQ(s.steps[4].number, VK_RETURN);
    EXPECT_EQ(s.steps[5].number, VK_F12);
    EXPECT_EQ(s.steps[6].number, '7');
    EXPECT_EQ(s.steps[7].kind, ScriptStep::Type);
    EXPECT_EQ(s.steps[7].text, "say \"#1\" \\");
    EXPECT_EQ(s.steps[8].kind, ScriptStep::Click);
    EXPECT_EQ(s.steps[9].kind, ScriptStep::Menu);
    EXPECT_EQ(s.steps[9].number, 57665);
    EXPECT_EQ(s.steps[10].kind, ScriptStep::Close);
    EXPECT_EQ(s.steps[10].line, 13);
    EXPECT_EQ(s.steps[11].kind, ScriptStep::WaitFile);
    EXPECT_EQ(s.steps[11].text, "/tmp/go");
    EXPECT_EQ(s.steps[12].kind, ScriptStep::WaitText);
    EXPECT_EQ(s.steps[12].text, "cannot be written");
    EXPECT_EQ(s.steps[13].kind, ScriptStep::Mouse);
    EXPECT_EQ(s.steps[13].number, 120);
    EXPECT_EQ(s.steps[13].y, 45);
    EXPECT_EQ(s.steps[14].kind, ScriptStep::Touch);
    EXPECT_EQ(s.steps[14].text, "/tmp/done");
}

TEST(ScriptParse, NamesTheFirstLineItCannotUse) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait \"A\"\npress 1\n", "line 2: unknown command \"press\""},
        {"Wait \"A\"", "line 1: unknown command \"Wait\""},
        {"wait A", "line 1: wait cannot take \"A\""},
        {"wait-file \"\"", "line 1: wait-file cannot take \"\"\"\""},
        {"wait \"A", "line 1: wait cannot take \"\"A\""},
        {"wait \"A\" \"B\"", "line 1: wait cannot take \"\"A\" \"B\"\""},
        {"type \"bad \\n\"", "line 1: type cannot take \"\"bad \\n\"\""},
        {"key", "line 1: key cannot take \"\""},
        {"key Meta+A", "line 1: key cannot take \"Meta+A\""},
        {"key AB", "line 1: key cannot take \"AB\""},
        {"key F13", "line 1: key cannot take \"F13\""},
        {"click OK", "line 1: click cannot take \"OK\""},
        {"menu 70000", "line 1: menu cannot take \"70000\""},
        {"wait-menu", "line 1: wait-menu cannot take \"\""},
        {"click 1 2", "line 1: click cannot take \"1 2\""},
        {"timeout 0", "line 1: timeout cannot take \"0\""},
        {"close now", "line 1: close cannot take \"now\""},
        {"idle now", "line 1: idle cannot take \"now\""},
        {"wait-text \"\"", "line 1: wait-text cannot take \"\"\"\""},
        {"touch done", "line 1: touch cannot take \"done\""},
        {"mouse 10", "line 1: mouse cannot take \"10\""},
        {"mouse 10 -1", "line 1: mouse cannot take \"10 -1\""},
    };
    for (const Case& c : cases) {
        auto s = t::parse_script(c.text);
        EXPECT_EQ(s.error, c.error) << c.text;
    }
}

constexpr int kMain = 9400;
constexpr int kDlg = 9401;
constexpr int kOpen = 200, kAsk = 201, kMode = 202, kExit = 203, kWork = 204, kLater = 205,
              kAside = 206;

void add_resources() {
    static std::once_flag once;
    std::call_once(once, [] {
        resources().add_text(R"(
MENU 9400
  POPUP "&File"
    ITEM 200 "&Open"
    ITEM 201 "Ask"
    ITEM 202 "Mode"
    ITEM 203 "E&xit"
    ITEM 204 "Work"
    ITEM 205 "Later"
    ITEM 206 "Aside"
  END
END
DIALOG 9401 9402 9403 100 50 "Script Dialog"
  EDITTEXT 10 "" 10 10 40 12
  DEFPUSHBUTTON 1 "OK" 10 30 40 14
  PUSHBUTTON 2 "Cancel" 60 30 40 14
  PUSHBUTTON 3 "Off" 60 10 30 14 DISABLED
END
)",
                             "script_player_test");
        ASSERT_TRUE(resources().errors().empty()) << resources().errors().front();
    });
}

// The bounds of the waits as the shipped program has them, for one test.
class UnscaledWaits {
  public:
    UnscaledWaits() { sys::set_wait_scale(1); }
    ~UnscaledWaits() { sys::set_wait_scale(static_cast<int>(factor_)); }
    UnscaledWaits(const UnscaledWaits&) = delete;
    UnscaledWaits& operator=(const UnscaledWaits&) = delete;

  private:
    const long long factor_ = sys::scaled_ms(1);
};

// A main window whose menu opens a dialog, a question and a mode window.
class ScriptRun : public ::testing::Test {
  protected:
    void SetUp() override {
        add_resources();
        // The player reports on its own; the strict hook would fail each box.
        strict_ = set_modal_hook({});
        make_main();
    }
    void TearDown() override { set_modal_hook(std::move(strict_)); }

    void make_main() {
        main_ = std::make_unique<Frame>(kMain);
        main_->set_text("Main");
        main_->on_command(kOpen, [this] {
            Dialog d(kDlg, main_.get());
            dialog_result = d.run_modal();
            typed = d.item_text(10);
        });
        main_->on_command(kAsk, [this] {
            touched_before_ask = !touched.empty() && std::filesystem::exists(touched);
            answer = message_box(main_.get(), "Go on?", "Question", MessageIcon::Question,
                                 MessageButtons::YesNo);
        });
        main_->on_command(kMode, [this] {
            Frame mode(kMain);
            mode.set_text("Mode");
            mode.on_command(kAsk, [&] { ++mode_commands; });
            run_mode_window(*main_, mode);
        });
        main_->on_command(kExit, [this] { main_->destroy_window(); });
        main_->on_command(kWork, [this] {
            run_on_worker([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
            ++worked;
        });
        // Enabled once the test says so, as a window enables a command when
        // the work it shows has ended.
        main_->on_command(kLater, [this] { ++later; });
        main_->on_update(kLater, [this](CommandState& st) { st.enable(later_enabled); });
        // Another window takes the keyboard: the main window's next key makes
        // it active again first.
        main_->on_command(kAside, [this] {
            aside_ = std::make_unique<QWidget>();
            aside_->show();
            aside_->activateWindow();
        });
        app_.set_main_window(main_.get());
        main_->show();
    }

    // Plays the script to its end or its first failure.
    void play(const char* text) {
        auto script = t::parse_script(text);
        ASSERT_EQ(script.error, "");
        t::ScriptPlayer player(script.steps, [this](int line, const std::string& what) {
            failed_line = line;
            failure = what;
            main_->destroy_window();
        });
        app_.run();
        done = player.done();
    }

    Application app_;
    std::unique_ptr<Frame> main_;
    std::unique_ptr<QWidget> aside_;
    ModalHook strict_;
    int dialog_result = 0, answer = 0, mode_commands = 0, worked = 0, later = 0;
    bool later_enabled = false;
    std::filesystem::path touched;  // a file the script creates
    bool touched_before_ask = false;
    std::string typed;
    int failed_line = 0;
    std::string failure;
    size_t done = 0;
};

TEST_F(ScriptRun, DrivesMenusDialogsBoxesAndModeWindows) {
    sys::TempDir dir;
    const auto go = dir / "go", typed_signal = dir / "typed";
    // The test's signal comes while the script waits for it.
    QTimer::singleShot(100, [&] { std::ofstream(go) << "go"; });
    touched = typed_signal;
    play(("wait-file \"" + go.string() + "\"\n" + R"(
wait "Main"
key Alt+F
key O
wait "Script Dialog"
type "ab#1"
key Enter
wait "Main"
touch ")" +
          typed_signal.string() + R"("
menu 201
wait "Question"
wait-text "Go on"
click 7
wait "Main"
menu 202
wait "Mode"
menu 201
menu 201
close
wait "Main"
key Alt+F
key X
)")
             .c_str());
    EXPECT_EQ(failure, "");
    EXPECT_EQ(done, 22u);
    EXPECT_EQ(dialog_result, IDOK);
    EXPECT_EQ(typed, "ab#1");
    EXPECT_TRUE(touched_before_ask) << "the script's signal comes once the dialog has ended";
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(mode_commands, 2);
    EXPECT_TRUE(main_->is_destroyed());
}

// On a busy machine the ticks fall due while a key's window is made active:
// the next key still waits until that one has reached the window, so it goes
// to the menu that one opens.
TEST_F(ScriptRun, AKeyGoesAfterTheOneBeforeItOnABusyMachine) {
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
    busy.start(0);
    play(R"(
wait "Main"
menu 206
key Alt+F
key X
)");
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(main_->is_destroyed());
}

// Keys given while the program works are dropped; idle holds the next ones
// back until the work has ended.
TEST_F(ScriptRun, IdleHoldsTheNextKeysUntilTheWorkEnds) {
    play(R"(
menu 204
idle
key Alt+F
key O
wait "Script Dialog"
click 2
wait "Main"
key Alt+F
key X
)");
    EXPECT_EQ(failure, "");
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(dialog_result, IDCANCEL);
    EXPECT_TRUE(main_->is_destroyed());
}

// wait-menu holds the script until the command is enabled; menu would end it.
TEST_F(ScriptRun, WaitMenuHoldsTheScriptUntilTheCommandIsEnabled) {
    QTimer::singleShot(100, [this] { later_enabled = true; });
    play(R"(
wait-menu 205
menu 205
menu 203
)");
    EXPECT_EQ(failure, "");
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(main_->is_destroyed());
}

TEST_F(ScriptRun, EndsAtTheLineThatCannotBeCarriedOut) {
    // Each "timeout 1" runs out, unscaled: what a wait finds there does not
    // depend on how busy the machine is, as each is set after the window the
    // failure names is there.
    const UnscaledWaits unscaled;
    const std::string second = "1 s";
    struct Case {
        const char* script;
        int line;
        std::string failure;
    } cases[] = {
        {"wait \"Main\"\nclick 1\n", 2, "\"Main\" has no button 1"},
        {"menu 999\n", 1, "the menu of \"Main\" has no enabled command 999"},
        {"menu 200\nwait \"Script Dialog\"\nmenu 200\n", 3, "\"Script Dialog\" has no menu"},
        {"menu 200\nwait \"Script Dialog\"\nclick 10\n", 3, "\"Script Dialog\" has no button 10"},
        {"menu 200\nwait \"Script Dialog\"\nclick 3\n", 3,
         "button 3 of \"Script Dialog\" cannot be pressed"},
        {"menu 200\nwait \"Script Dialog\"\ntimeout 1\nwait \"Other\"\n", 4,
         "waited " + second + " for \"Other\"; the window taking input is \"Script Dialog\""},
        {"timeout 1\nwait-file \"/nonexistent/go\"\n", 2,
         "waited " + second + " for the file \"/nonexistent/go\""},
        {"timeout 1\nwait \"Main\"\n", 2,
         "the script has ended, and the program still runs " + second + " later"},
        {"touch \"/nonexistent/done\"\n", 1, "cannot create the file \"/nonexistent/done\""},
        {"timeout 1\nwait-menu 205\n", 2,
         "waited " + second + " for the command 205 of \"Main\" to be enabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        failure.clear();
        make_main();
        play(c.script);
        EXPECT_EQ(failed_line, c.line);
        EXPECT_EQ(failure, c.failure);
        // A dialog the script left open ends with the program's loop.
    }
}

}  // namespace

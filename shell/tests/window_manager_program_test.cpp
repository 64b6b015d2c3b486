// Where the program's windows land under a real window manager, which the
// offscreen runs cannot show: the manager decorates each window, places it,
// maximises and restores it in answer to the program, and takes it off the
// screen while it is hidden. A virtual display runs one for the test; the
// positions are read from the display, as a user sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QRect>
#include <QStandardPaths>

#include "platform/sys/testing/eventually.h"
#include "program_run.h"
#include "utility/gui/stat_windows.h"
#include "utility/testing/stat_file_builder.h"

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// A virtual display with openbox managing it, for the life of the object.
class ManagedDisplay {
  public:
    ManagedDisplay() {
        for (const char* tool : {"Xvfb", "openbox", "wmctrl", "xwininfo", "xprop"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                unusable = std::string(tool) + " is not installed (scripts/setup installs it)";
                return;
            }
        // Now and then (once in a CI run, two tests starting their displays
        // together) an openbox that runs never manages its display; a
        // display started anew then does.
        for (int attempt = 0; attempt < 3; ++attempt) {
            stop();
            failure.clear();
            start();
            if (!unusable.empty() || failure.empty()) return;
        }
    }

    ~ManagedDisplay() { stop(); }

    // A window's frame as the window manager shows it, in screen coordinates.
    struct Shown {
        QRect frame;
        bool maximised = false;
    };

    // The window with exactly this title that the manager shows; none while
    // it is hidden or not yet managed.
    std::optional<Shown> shown(const std::string& title) {
        std::string list;
        if (!tool("wmctrl", {"-l"}, list)) return std::nullopt;
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            // "ID DESKTOP MACHINE TITLE", one blank before the title, which
            // may begin with blanks of its own.
            size_t at = 0;
            std::string id;
            for (int field = 0; field < 3 && at < line.size(); ++field) {
                at = std::min(line.find_first_not_of(' ', at), line.size());
                const size_t end = std::min(line.find(' ', at), line.size());
                if (field == 0) id = line.substr(at, end - at);
                at = end;
            }
            if (at + 1 > line.size() || line.substr(at + 1) != title) continue;
            if (auto s = frame_of(id)) return s;
        }
        return std::nullopt;
    }

    // As the manager's own restore (a double click on the title bar) does.
    bool restore(const std::string& title) {
        std::string out;
        return tool("wmctrl",
                    {"-F", "-r", QString::fromStdString(title), "-b",
                     "remove,maximized_vert,maximized_horz"},
                    out);
    }

    std::string unusable;  // why the test cannot run here
    std::string failure;   // what went wrong with a display that should run
    std::string name;

  private:
    void start() {
        // The server picks a free display and names it once it listens.
        server_.start(
            "Xvfb", {"-displayfd", "1", "-screen", "0",
                     QString("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight), "-nolisten", "tcp"});
        const bool named = sys::testing::eventually(
            [&] {
                if (server_.state() == QProcess::NotRunning) return true;
                server_.waitForReadyRead(50);
                return server_.canReadLine();
            },
            10000);
        if (!named || !server_.canReadLine()) {
            unusable = "Xvfb does not start: " + server_.readAllStandardError().toStdString();
            return;
        }
        name = ":" + server_.readLine().trimmed().toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(name));
        manager_.setProcessEnvironment(env);
        manager_.setStandardErrorFile(QProcess::nullDevice());
        manager_.start("openbox", {"--sm-disable"});
        // Managing once it names itself on the root window.
        std::string out;
        const bool ready = sys::testing::eventually(
            [&] { return manager_.state() == QProcess::NotRunning || tool("wmctrl", {"-m"}, out); },
            10000, {}, 20);
        if (manager_.state() == QProcess::NotRunning)
            unusable = "openbox does not run on " + name;
        else if (!ready)
            failure = "openbox runs on " + name + " but does not manage it";
    }

    void stop() {
        for (QProcess* p : {&manager_, &server_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(static_cast<int>(sys::scaled_ms(5000)))) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    bool tool(const char* program, const QStringList& args, std::string& out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(name));
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(static_cast<int>(sys::scaled_ms(10000)))) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        out = p.readAllStandardOutput().toStdString();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // "Label: value" of a tool's output, as a number.
    static std::optional<int> value(const std::string& text, const std::string& label) {
        const auto at = text.find(label);
        if (at == std::string::npos) return std::nullopt;
        try {
            return std::stoi(text.substr(at + label.size()));
        } catch (...) {
            return std::nullopt;
        }
    }

    std::optional<Shown> frame_of(const std::string& id) {
        std::string info, props;
        if (!tool("xwininfo", {"-id", QString::fromStdString(id)}, info) ||
            info.find("IsViewable") == std::string::npos ||
            !tool("xprop",
                  {"-id", QString::fromStdString(id), "_NET_FRAME_EXTENTS", "_NET_WM_STATE"},
                  props))
            return std::nullopt;
        const auto x = value(info, "Absolute upper-left X:"),
                   y = value(info, "Absolute upper-left Y:"), w = value(info, "Width:"),
                   h = value(info, "Height:");
        // left, right, top, bottom
        int extents[4] = {};
        const auto e = props.find("_NET_FRAME_EXTENTS(CARDINAL) =");
        if (!x || !y || !w || !h || e == std::string::npos) return std::nullopt;
        std::istringstream in(props.substr(props.find('=', e) + 1));
        char comma = 0;
        in >> extents[0] >> comma >> extents[1] >> comma >> extents[2] >> comma >> extents[3];
        if (!in) return std::nullopt;
        Shown s;
        s.frame = QRect(*x - extents[0], *y - extents[2], *w + extents[0] + extents[1],
                        *h + extents[2] + extents[3]);
        s.maximised = props.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
                      props.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
        return s;
    }

    QProcess server_, manager_;
};

std::string text_of(const std::optional<ManagedDisplay::Shown>& s) {
    if (!s) return "not shown";
    std::ostringstream out;
    out << s->frame.left() << "," << s->frame.top() << " " << s->frame.width() << "x"
        << s->frame.height() << (s->maximised ? " maximised" : "");
    return out.str();
}

// A display of its own under openbox for each test.
class WindowManagerProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // CI runs scripts/setup, which installs the tools: there a missing one
        // is a fault of the machine, not a reason to leave the test out.
        if (!display.unusable.empty()) {
            if (const char* ci = std::getenv("Z950_CI"); ci && *ci)
                FAIL() << display.unusable << " (Z950_CI is set)";
            GTEST_SKIP() << display.unusable;
        }
        ASSERT_TRUE(display.failure.empty()) << display.failure;
    }
    ManagedDisplay display;
};

// Utility Select opens at one place whatever ran before it (a Convert
// stopped at its file, an export stopped at its type list, the stepping and
// statistics windows, which hide the main window, stepped by hand or shown
// by the automatic collection), and a mode window and the
// main window restored from maximised come back to a normal rectangle with
// the frame, title bar and all, on the screen.
TEST_F(WindowManagerProgram, UtilitySelectStaysAndRestoredWindowsKeepTheirTitleBars) {
    ProgramRun prog;
    prog.environment = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.name}};
    prog.station.put("drives/c/V7/DATA/v7m_stat.dat", stat_testing::two_types_file(4, 10).str());

    // At each stop the program waits while the test looks at the display:
    // Run Mode, Utility Select at each of its five showings, the main window.
    auto stop = [&](int n) {
        return "touch \"" + prog.signal_path("at" + std::to_string(n)) + "\"\nwait-file \"" +
               prog.signal_path("go" + std::to_string(n)) + "\"\n";
    };
    std::string script = steps::start(60) + steps::into_run() + stop(1) + "key E\n" +
                         steps::main_window() + steps::into_utility(false) + stop(2) +
                         R"(click ids::utility_select::kConvertStat
wait "Open Statistical Data File"
key Escape
wait "Utility Select"
)" + stop(3) + R"(click ids::utility_select::kExportReference
wait "Type list - Export"
key Escape
wait "Utility Select"
)" + stop(4) + steps::into_statistics_window() +
                         R"(key S
key X
wait "Utility Select"
)" + stop(5) + steps::into_channel_choice() +
                         R"(click ids::ask_channel::kChannelA
wait "Statistical Data - Collect"
click ids::auto_step::kAutomatic
wait "Statistical Data - Display Collect"
click ids::display_collect::kDisplay
wait "Utility functions"
wait-menu )" + std::to_string(ID_UTIL_CONTINUE) +
                         R"(
key C
wait "Utility - Process Statistical Data"
key S
key X
wait "Utility Select"
)" + stop(6) + "click ids::utility_select::kExit\n" +
                         steps::main_window() + stop(7) + steps::exit_program();
    ASSERT_TRUE(prog.start(script));

    auto reached = [&](int n) {
        const std::string at = prog.signal_path("at" + std::to_string(n));
        const bool there = prog.wait_until([&] { return std::filesystem::exists(at); }, 60000);
        if (!there) ADD_FAILURE() << "stop " << n << ": " << prog.finish(1000).errors;
        return there;
    };
    const QRect screen(0, 0, kScreenWidth, kScreenHeight);
    std::optional<ManagedDisplay::Shown> s;
    // Polled until the window manager shows what is asked of it; what it
    // showed last is the failure's message.
    auto shows = [&](const std::string& title, const std::function<bool()>& as_asked) {
        return sys::testing::eventually([&] { return (s = display.shown(title)) && as_asked(); },
                                        5000, {}, 20);
    };
    // Restored to the main window's normal rectangle, which is centred.
    auto restores = [&](const std::string& title) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(shows(title, [&] { return s->maximised; })) << text_of(s);
        ASSERT_TRUE(display.restore(title));
        EXPECT_TRUE(shows(title, [&] {
            return !s->maximised && screen.contains(s->frame) && s->frame.width() >= 800 &&
                   s->frame.height() >= 600 &&
                   std::abs(s->frame.center().x() - screen.center().x()) <= 4;
        })) << text_of(s);
    };

    ASSERT_TRUE(reached(1));
    restores("Run Mode");
    prog.signal("go1");

    std::string first;
    for (int n = 2; n <= 6; ++n) {
        ASSERT_TRUE(reached(n));
        ASSERT_TRUE(shows("Utility Select", [] { return true; }));
        if (first.empty()) first = text_of(s);
        EXPECT_TRUE(screen.contains(s->frame)) << "stop " << n << ": " << text_of(s);
        EXPECT_EQ(text_of(s), first) << "stop " << n;
        prog.signal("go" + std::to_string(n));
    }

    ASSERT_TRUE(reached(7));
    restores(" Z950  sn 210001");
    prog.signal("go7");

    const ProgramResult r = prog.finish();
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

// The Edit window's tools open where the Edit window is, from its graph's
// commands as from its menu: maximised over the whole screen, not at the
// place of the graph inside it, and the Edit window comes back so.
TEST_F(WindowManagerProgram, TheEditToolsOpenWhereTheEditWindowIs) {
    ProgramRun prog;
    prog.environment = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.name}};
    prog.station.put("simulator.txt", replaced(prog.station.get("simulator.txt"),
                                               "pacing = realtime", "pacing = fast"));
    auto stop = [&](int n) {
        return "touch \"" + prog.signal_path("at" + std::to_string(n)) + "\"\nwait-file \"" +
               prog.signal_path("go" + std::to_string(n)) + "\"\n";
    };
    const std::string script = steps::start(90) + steps::into_edit_with_measurement() + stop(1) +
                               R"(menu 32825
wait " Z950 - Edit - Tolerance Mode"
)" + stop(2) + R"(key E
wait " Z950 - Edit Mode"
menu 32823
wait " Z950 - Edit - Convert Mode"
)" + stop(3) + R"(key E
wait " Z950 - Edit Mode"
)" + stop(4) + R"(key Escape
wait " Z950 - Reference  Mode"
key X
wait "Setup Of Parameters"
key Escape
)" + steps::exit_program();
    ASSERT_TRUE(prog.start(script));

    const QRect screen(0, 0, kScreenWidth, kScreenHeight);
    const char* shown_at[] = {" Z950 - Edit Mode", " Z950 - Edit - Tolerance Mode",
                              " Z950 - Edit - Convert Mode", " Z950 - Edit Mode"};
    for (int n = 1; n <= 4; ++n) {
        const std::string title = shown_at[n - 1];
        SCOPED_TRACE(title);
        const std::string at_file = prog.signal_path("at" + std::to_string(n));
        ASSERT_TRUE(prog.wait_until([&] { return std::filesystem::exists(at_file); }, 60000))
            << "stop " << n << ": " << prog.finish(1000).errors;
        std::optional<ManagedDisplay::Shown> s;
        EXPECT_TRUE(sys::testing::eventually(
            [&] { return (s = display.shown(title)) && s->maximised && s->frame == screen; }, 5000,
            {}, 20))
            << text_of(s);
        prog.signal("go" + std::to_string(n));
    }
    const ProgramResult r = prog.finish();
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

}  // namespace

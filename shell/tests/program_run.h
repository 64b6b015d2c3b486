#pragma once
// The real program, started as a station starts it: offscreen, in a copy of
// the station folder, an operator script (platform/ui/testing/script_player.h)
// driving its windows.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/build_paths.h"
#include "platform/sys/timing.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing/script_player.h"
#include "resources/testing/ids_headers.h"
#include "script_steps.h"
#include "shell/main/operator_script.h"
#include "station_copy.h"

struct ProgramResult {
    bool finished = false;  // false: killed after the bound
    int exit_code = -1;
    std::string errors;  // what it wrote to stderr
};

// The first box of a box log that holds the table engine's own words (its
// box's caption, an error number, the name of one of its steps), or empty:
// the station says a failure in words of its own.
inline std::string box_with_engine_text(const std::string& boxes) {
    static const char* const kEngineWords[] = {"CODEBASE",
                                               "(error -",
                                               "Opening a table",
                                               "Opening an index file",
                                               "Creating a table",
                                               "Creating an index",
                                               "Writing record",
                                               "Appending a record",
                                               "Rebuilding an index",
                                               "Reading record",
                                               "Updating the index",
                                               "Removing the last record"};
    std::size_t at = 0;
    while (at < boxes.size()) {
        std::size_t end = boxes.find("[end]\n", at);
        if (end == std::string::npos) end = boxes.size();
        const std::string box = boxes.substr(at, end - at);
        for (const char* word : kEngineWords)
            if (box.find(word) != std::string::npos) return box;
        at = end + 6;
    }
    return {};
}

// How many boxes and dialogs of a box log have the caption `caption`, or
// with `whole` false one that begins with it.
inline std::size_t boxes_captioned(const std::string& boxes, const std::string& caption,
                                   bool whole = true) {
    std::size_t n = 0;
    const std::string head = "[" + caption + (whole ? "]\n" : "");
    for (std::size_t at = 0; (at = boxes.find(head, at)) != std::string::npos; at += head.size())
        if (at == 0 || boxes[at - 1] == '\n') ++n;
    return n;
}

class ProgramRun {
  public:
    // Runs the program with `script` until it ends; kills it when it has not
    // ended within `bound_ms`. The bound lies past the scripts' usual
    // "timeout 60", so a wait that runs out ends the program first and its
    // line names the step it stuck at. Every
    // bound here scales with the test command's factor (sys::scaled_ms),
    // which the program inherits for its own waits. A test's guards in a row
    // stay under ctest's limit of a test (cmake/Z950.cmake): a wait_until and
    // a finish, or one longer run.
    ProgramResult run(const std::string& script, int bound_ms = 90000) {
        if (!start(script))
            return {
                false, -1,
                start_error_.empty() ? "cannot start " + std::string(Z950_PROGRAM) : start_error_};
        return finish(bound_ms);
    }

    // Scripts click controls only by their names in the resources' ids headers
    // ("click ids::util_list::kOk") or the standard box buttons ("click ui::IDYES").
    bool start(const std::string& script) {
        const auto script_file = files_ / "operator.txt";
        std::string numbered;
        if (!with_numbers(script, numbered)) return false;
        std::ofstream(script_file, std::ios::binary) << numbered;
        process_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("Z950_UI_SCRIPT", QString::fromStdString(script_file.string()));
        env.insert(ui::testing::kBoxLogVariable, QString::fromStdString(box_log().string()));
        for (const auto& [name, value] : environment)
            env.insert(QString::fromStdString(name), QString::fromStdString(value));
        process_->setProcessEnvironment(env);
        if (in_child) process_->setChildProcessModifier(in_child);
        process_->setWorkingDirectory(QString::fromStdString(home.empty() ? station.home : home));
        process_->setStandardOutputFile(QProcess::nullDevice());
        process_->start(Z950_PROGRAM, {});
        return process_->waitForStarted(scaled(30000));
    }

    // Polls `ready` while the program runs, for up to `bound_ms`.
    bool wait_until(const std::function<bool()>& ready, int bound_ms) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled(bound_ms));
        while (!ready()) {
            if (std::chrono::steady_clock::now() > end || process_->state() == QProcess::NotRunning)
                return false;
            process_->waitForFinished(50);
        }
        return true;
    }

    // Every box and dialog the program showed in its runs so far, as the
    // player logs them: "[CAPTION]", its texts a line each, "[end]".
    std::string boxes() const {
        std::ifstream in(box_log(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void forget_boxes() const { std::filesystem::remove(box_log()); }

    // A file the script's wait-file waits for, and the signal that makes it.
    std::string signal_path(const std::string& name) const { return (files_ / name).string(); }
    void signal(const std::string& name) const { std::ofstream(files_ / name) << "go"; }

    ProgramResult finish(int bound_ms = 60000) {
        ProgramResult r;
        r.finished = process_->waitForFinished(scaled(bound_ms));
        if (!r.finished) {
            process_->kill();
            process_->waitForFinished(scaled(10000));
        }
        r.exit_code = process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
        r.errors = process_->readAllStandardError().toStdString();
        return r;
    }

    // Sets a file's time back a day, so that a later write shows.
    void age(const std::string& name) const {
        auto path = station.dir / name;
        std::filesystem::last_write_time(
            path, std::filesystem::last_write_time(path) - std::chrono::hours(24));
    }
    bool written_since_aged(const std::string& name) const {
        auto t = std::filesystem::last_write_time(station.dir / name);
        return std::filesystem::file_time_type::clock::now() - t < std::chrono::hours(12);
    }

    // The process id while it runs.
    long long pid() const { return process_ ? process_->processId() : 0; }

    // For a test of the link's timeouts: a wait for the instrument runs out
    // a second after its run rather than five (times the factor either way).
    void shorten_link_slack() { environment[kLinkSlackVariable] = "1000"; }

    StationCopy station;
    // The program folder when not this run's own copy of the station.
    std::string home;
    // Set for the program over the test's own (QT_QPA_PLATFORM=xcb and a
    // DISPLAY put it on a display).
    std::map<std::string, std::string> environment;
    // Run in the program's process before it starts (a limit of its own);
    // only calls that are safe after a fork.
    std::function<void()> in_child;

  private:
    static int scaled(int ms) { return static_cast<int>(sys::scaled_ms(ms)); }
    std::filesystem::path box_log() const { return files_ / "boxes.txt"; }

    bool with_numbers(const std::string& script, std::string& out) {
        static const std::map<std::string, int> names = [] {
            auto m = ids_testing::qualified_ids(
                ids_testing::read_ids_headers(std::string(Z950_SOURCE_DIR) + "/resources"));
            m.insert({{"ui::IDOK", ui::IDOK},
                      {"ui::IDCANCEL", ui::IDCANCEL},
                      {"ui::IDYES", ui::IDYES},
                      {"ui::IDNO", ui::IDNO}});
            return m;
        }();
        out.clear();
        std::istringstream in(script);
        for (std::string line; std::getline(in, line); out += line + "\n") {
            if (!line.starts_with("click ")) continue;
            const std::string id = line.substr(6);
            // A number would go on clicking whatever control takes it after the
            // resources change; a name fails here instead.
            if (id.find("::") == std::string::npos) {
                start_error_ = "the script clicks a control by number, not by name: " + line;
                return false;
            }
            const auto found = names.find(id);
            if (found == names.end()) {
                start_error_ = "the script names no such control: " + line;
                return false;
            }
            line = "click " + std::to_string(found->second);
        }
        return true;
    }

    std::string start_error_;
    sys::TempDir files_;
    std::unique_ptr<QProcess> process_;
};

#pragma once
// The real program, started as a station starts it: offscreen, in a copy of
// the station folder, an operator script (platform/ui/testing/script_player.h)
// driving its windows.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/sys/temp_dir.h"
#include "station_copy.h"

struct ProgramResult {
    bool finished = false;  // false: killed after the bound
    int exit_code = -1;
    std::string errors;  // what it wrote to stderr
};

class ProgramRun {
  public:
    // Runs the program in the station copy with `script`; kills it when it
    // has not ended within `bound_ms` (the script's own waits end it sooner).
    ProgramResult run(const std::string& script, int bound_ms = 120000) {
        const auto script_file = scripts_ / "operator.txt";
        std::ofstream(script_file, std::ios::binary) << script;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("Z950_UI_SCRIPT", QString::fromStdString(script_file.string()));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(station.home));
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(Z950_PROGRAM, {});
        ProgramResult r;
        if (!p.waitForStarted(30000)) {
            r.errors = "cannot start " + std::string(Z950_PROGRAM);
            return r;
        }
        r.finished = p.waitForFinished(bound_ms);
        if (!r.finished) {
            p.kill();
            p.waitForFinished(10000);
        }
        r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.errors = p.readAllStandardError().toStdString();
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

    StationCopy station;

  private:
    sys::TempDir scripts_;
};

// No work of ours runs on a thread Qt starts: the thread check leaves those
// threads unchecked in every program of its build
// (platform/ui/sanitizer/qt_threads.cpp), so a race there would go unseen.
// Our work runs on std::threads (ui::run_on_worker), which it checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A QThread of our own, Qt's pool, QtConcurrent and what carries their
// results. Asking which thread runs, or handing an object to the GUI
// thread, starts none.
bool puts_work_on_a_qt_thread(std::string line) {
    if (const auto comment = line.find("//"); comment != std::string::npos) line.resize(comment);
    // The regex is slow: only lines that name one of them go through it.
    const char* const names[] = {"QThread", "QtConcurrent", "QRunnable", "QFuture", "QPromise"};
    if (std::none_of(std::begin(names), std::end(names),
                     [&](const char* n) { return line.find(n) != std::string::npos; }))
        return false;
    static const std::regex include_for_current(R"(^\s*#\s*include\s*<QThread>\s*$)");
    if (std::regex_match(line, include_for_current)) return false;
    static const std::regex refused(
        R"(\b(QThreadPool|QtConcurrent|QRunnable|QFuture\w*|QPromise)\b)"
        R"(|\bQThread\b(?!::(currentThread|currentThreadId|isMainThread)\b))");
    return std::regex_search(line, refused);
}

TEST(QtThreads, WhatPutsWorkOnAThreadQtStartsIsRecognised) {
    const struct {
        const char* line;
        bool refused;
    } cases[] = {
        {"QThreadPool::globalInstance()->start(task);", true},
        {"auto done = QtConcurrent::run([] { work(); });", true},
        {"#include <QtConcurrent>", true},
        {"class Reader : public QThread {", true},
        {"auto* t = QThread::create(work);", true},
        {"QFutureWatcher<int> watcher;", true},
        {"class Job : public QRunnable {", true},
        {"#include <QThread>", false},
        {"if (QThread::currentThread() != app->thread()) {", false},
        {"std::thread t(work);  // not QThreadPool", false},
        {"ui::run_on_worker([&] { measure(); });", false},
        {"courier->moveToThread(app->thread());", false},
    };
    for (const auto& c : cases) EXPECT_EQ(puts_work_on_a_qt_thread(c.line), c.refused) << c.line;
}

// Every C++ file of the tree but the check's own and the build folders.
std::vector<fs::path> our_sources(const fs::path& root) {
    const fs::path unchecked = root / "platform/ui/sanitizer";
    const fs::path self = root / "platform/ui/tests/qt_threads_test.cpp";
    std::vector<fs::path> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            if (p.filename().string().starts_with(".") || p == unchecked ||
                fs::exists(p / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if ((ext == ".cpp" || ext == ".h") && p != self) out.push_back(p);
    }
    return out;
}

TEST(QtThreads, NoWorkOfOursGoesToAThreadQtStarts) {
    const fs::path root = Z950_SOURCE_DIR;
    const std::vector<fs::path> sources = our_sources(root);
    ASSERT_GT(sources.size(), 100u) << "the sources are not under " << root;
    std::string found;
    for (const fs::path& p : sources) {
        std::ifstream in(p);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (puts_work_on_a_qt_thread(line))
                found += "\n  " + fs::relative(p, root).string() + ":" + std::to_string(number) +
                         ": " + line;
        }
    }
    EXPECT_TRUE(found.empty())
        << "Work put on a thread Qt starts (QThread, QThreadPool, QtConcurrent) escapes the "
           "thread check, which leaves those threads unchecked "
           "(platform/ui/sanitizer/qt_threads.cpp); run it on a std::thread, as "
           "ui::run_on_worker does:"
        << found;
}

}  // namespace

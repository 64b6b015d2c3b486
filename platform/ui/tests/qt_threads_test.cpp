// No work of ours runs on a thread Qt starts: the thread check leaves those
// threads unchecked in every program of its build
// (platform/ui/sanitizer/qt_threads.cpp), so a race there would go unseen.
// Our work runs on std::threads (ui::run_on_worker), which it checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/build_paths.h"

namespace {

namespace fs = std::filesystem;

bool identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Whether the R at `r`, followed by a quote, opens a raw string (with or
// without an encoding prefix) rather than ending a name.
bool opens_raw_string(const std::string& s, std::size_t r) {
    std::size_t start = r;
    if (start >= 2 && s.compare(start - 2, 2, "u8") == 0)
        start -= 2;
    else if (start >= 1 && (s[start - 1] == 'u' || s[start - 1] == 'U' || s[start - 1] == 'L'))
        start -= 1;
    return start == 0 || !identifier_char(s[start - 1]);
}

// Whether the quote at `q` separates digits (1'000) rather than opening a
// character literal: the token before it is a number.
bool separates_digits(const std::string& s, std::size_t q) {
    std::size_t start = q;
    while (start > 0 && (identifier_char(s[start - 1]) || s[start - 1] == '\'')) --start;
    return start < q && std::isdigit(static_cast<unsigned char>(s[start])) != 0;
}

// The source with every comment blanked (line ends kept, so lines keep their
// numbers) and every literal kept: a "//" or "/*" inside a string or a
// character literal starts no comment, and code after a comment's end counts.
std::string without_comments(const std::string& src) {
    enum class In { code, line_comment, block_comment, string, character, raw };
    std::string out = src;
    In in = In::code;
    std::string raw_end;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        const char next = i + 1 < src.size() ? src[i + 1] : '\0';
        switch (in) {
            case In::code:
                if (c == '/' && next == '/') {
                    in = In::line_comment;
                    out[i] = ' ';
                } else if (c == '/' && next == '*') {
                    in = In::block_comment;
                    out[i] = out[i + 1] = ' ';
                    ++i;
                } else if (c == '"' && i > 0 && src[i - 1] == 'R' && opens_raw_string(src, i - 1)) {
                    const std::size_t open = src.find('(', i);
                    if (open == std::string::npos) return out;
                    raw_end = ")" + src.substr(i + 1, open - i - 1) + "\"";
                    in = In::raw;
                    i = open;
                } else if (c == '"') {
                    in = In::string;
                } else if (c == '\'' && !separates_digits(src, i)) {
                    in = In::character;
                }
                break;
            case In::line_comment:
                if (c == '\n')
                    in = In::code;
                else
                    out[i] = ' ';
                break;
            case In::block_comment:
                if (c == '*' && next == '/') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                    in = In::code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
            case In::string:
            case In::character:
                if (c == '\\')
                    ++i;
                else if (c == '\n' || c == (in == In::string ? '"' : '\''))
                    in = In::code;
                break;
            case In::raw:
                if (src.compare(i, raw_end.size(), raw_end) == 0) {
                    i += raw_end.size() - 1;
                    in = In::code;
                }
                break;
        }
    }
    return out;
}

// A QThread of our own, Qt's pool, QtConcurrent, a future's continuation
// and what carries their results. Asking which thread runs, how many the
// machine has, sleeping on this one, or handing an object to the GUI thread
// starts none.
bool puts_work_on_a_qt_thread(const std::string& code_line) {
    // The regex is slow: only lines that name one of them go through it.
    const char* const names[] = {"QThread", "QtConcurrent", "QRunnable",
                                 "QFuture", "QPromise",     "QtFuture"};
    if (std::none_of(std::begin(names), std::end(names),
                     [&](const char* n) { return code_line.find(n) != std::string::npos; }))
        return false;
    static const std::regex include_for_current(R"(^\s*#\s*include\s*<QThread>\s*$)");
    if (std::regex_match(code_line, include_for_current)) return false;
    static const std::regex refused(
        R"(\b(QThreadPool|QtConcurrent|QRunnable|QFuture\w*|QPromise|QtFuture)\b)"
        R"(|\bQThread\b(?!::(currentThread|currentThreadId|isMainThread|idealThreadCount)"
        R"(|sleep|msleep|usleep|yieldCurrentThread)\b))");
    return std::regex_search(code_line, refused);
}

// The numbers of the source's lines that put work on a thread Qt starts.
std::vector<int> refused_lines(const std::string& source) {
    std::vector<int> out;
    std::istringstream in(without_comments(source));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (puts_work_on_a_qt_thread(line)) out.push_back(number);
    }
    return out;
}

TEST(QtThreads, WhatPutsWorkOnAThreadQtStartsIsRecognised) {
    const struct {
        const char* source;
        std::vector<int> refused;
    } cases[] = {
        {"QThreadPool::globalInstance()->start(task);", {1}},
        {"auto done = QtConcurrent::run([] { work(); });", {1}},
        {"#include <QtConcurrent>", {1}},
        {"class Reader : public QThread {", {1}},
        {"auto* t = QThread::create(work);", {1}},
        {"QFutureWatcher<int> watcher;", {1}},
        {"class Job : public QRunnable {", {1}},
        // A continuation launched on Qt's pool, of a future whose type the
        // line does not name.
        {"r.then(QtFuture::Launch::Async, work);", {1}},
        {"auto next = r.then(QtFuture::Launch::Inherit, [](int v) { return v + 1; });", {1}},
        // A "//" or "/*" inside a literal starts no comment.
        {"const char* url = \"http://host\"; QtConcurrent::run(work);", {1}},
        {"auto s = \"a\\\"//\"; auto t = QThread::create(work);", {1}},
        {"static const std::regex url(R\"x(^https?://)x\"); QtConcurrent::run(work);", {1}},
        {"auto text = R\"(\nhttp://host\n)\"; QtConcurrent::run(work);", {3}},
        // Code after a comment's end counts; what the comments say does not.
        {"/* see http://host */ QThreadPool::globalInstance()->start(task);", {1}},
        {"/* QThreadPool\n   QtConcurrent */ QThread::create(work);\nint n;", {2}},
        {"std::thread t(work);  // not QThreadPool", {}},
        {"int n = 1'000;  // not QThreadPool", {}},
        {"const char quote = '\"';  // not QThreadPool", {}},
        {"#include <QThread>", {}},
        {"if (QThread::currentThread() != app->thread()) {", {}},
        {"const int cores = QThread::idealThreadCount();", {}},
        {"QThread::msleep(20);", {}},
        {"QThread::usleep(5); QThread::sleep(1); QThread::yieldCurrentThread();", {}},
        {"ui::run_on_worker([&] { measure(); });", {}},
        {"courier->moveToThread(app->thread());", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_lines(c.source), c.refused) << c.source;
}

bool cpp_file(const fs::path& p) {
    static const char* const extensions[] = {".cpp", ".cc", ".cxx", ".h", ".hh", ".hpp", ".hxx"};
    const std::string ext = p.extension().string();
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](const char* e) { return ext == e; });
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
        if (cpp_file(p) && p != self) out.push_back(p);
    }
    return out;
}

// The refused lines of every source under `root`, one "path:line: text" each.
std::string refused_in_tree(const fs::path& root) {
    std::string found;
    for (const fs::path& p : our_sources(root)) {
        std::ifstream in(p, std::ios::binary);
        const std::string source{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> lines;
        std::istringstream split(source);
        for (std::string line; std::getline(split, line);) lines.push_back(line);
        for (int number : refused_lines(source))
            found += "\n  " + fs::relative(p, root).string() + ":" + std::to_string(number) + ": " +
                     lines[static_cast<std::size_t>(number - 1)];
    }
    return found;
}

TEST(QtThreads, EveryKindOfCppFileIsRead) {
    const sys::TempDir dir;
    const auto put = [&](const std::string& name) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << "QThreadPool::globalInstance()->start(task);\n";
    };
    for (const char* name : {"a/pool.hpp", "a/pool.cc", "b/pool.hxx", "b/pool.h", "pool.cpp"})
        put(name);
    put("notes.txt");
    put("build/pool.cpp");
    std::ofstream(dir / "build/CMakeCache.txt") << "";
    const std::string found = refused_in_tree(dir.path());
    for (const char* name :
         {"a/pool.hpp:1", "a/pool.cc:1", "b/pool.hxx:1", "b/pool.h:1", "pool.cpp:1"})
        EXPECT_NE(found.find(name), std::string::npos) << name << found;
    EXPECT_EQ(found.find("notes.txt"), std::string::npos) << found;
    EXPECT_EQ(found.find("build/"), std::string::npos) << "a build folder is no source" << found;
}

TEST(QtThreads, NoWorkOfOursGoesToAThreadQtStarts) {
    const fs::path root = Z950_SOURCE_DIR;
    ASSERT_GT(our_sources(root).size(), 100u) << "the sources are not under " << root;
    const std::string found = refused_in_tree(root);
    EXPECT_TRUE(found.empty())
        << "Work put on a thread Qt starts (QThread, QThreadPool, QtConcurrent, a future's "
           "continuation) escapes the thread check, which leaves those threads unchecked "
           "(platform/ui/sanitizer/qt_threads.cpp); run it on a std::thread, as "
           "ui::run_on_worker does:"
        << found;
}

}  // namespace

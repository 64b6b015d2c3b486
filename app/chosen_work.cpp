/*
 * Keeps a newline-separated list of paths on disk while a ChosenWork object lives, so that a list
 * left by an interrupted run can be read back by folder, without such an object.
 */
#include "app/chosen_work.h"

#include <optional>

#include "app/app_state.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/text_lines.h"

namespace {

std::string list_path(std::string_view home) {
    return sys::join(home, kChosenWorkList);
}

}  // namespace

ChosenWork::ChosenWork(std::vector<std::string> work) {
    if (g_app.home_path[0] == '\0' || work.empty()) return;
    std::string text;
    for (const std::string& path : work) text += path + "\n";
    const std::string list = list_path(g_app.home_path);
    // This stays false when the write fails, so the destructor removes only a list that this
    // object wrote.
    listed_ = sys::replace_whole(list, list + "~", text, "w") == sys::WholeWrite::done;
}

ChosenWork::~ChosenWork() {
    if (listed_) sys::remove_file(list_path(g_app.home_path));
}

std::vector<std::string> chosen_work_files(std::string_view home) {
    std::vector<std::string> files;
    const std::optional<std::string> text = sys::read_all(list_path(home));
    if (!text) return files;
    for (const std::string_view line : sys::text_lines(*text))
        if (!line.empty()) files.emplace_back(line);
    return files;
}

#pragma once
// Work files beside a file the operator chose (an export, a conversion, a
// curve list): each is written whole beside the file and renamed over it.
// Nothing at the start knows where such a file lies, so while its work files
// may exist the program folder's V7_WORK.TXT names them (written whole
// before the first of them): the start after a stop removes what it names
// and says so in the change log.

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kChosenWorkList = "V7_WORK.TXT";

class ChosenWork {
  public:
    // Lists the work files in the program folder (g_app.home_path); without
    // a program folder nothing is listed.
    explicit ChosenWork(std::vector<std::string> work);
    // The list goes once the work files have gone or been put in place.
    ~ChosenWork();
    ChosenWork(const ChosenWork&) = delete;
    ChosenWork& operator=(const ChosenWork&) = delete;

  private:
    bool listed_ = false;
};

// The work files the list in `home` names (none without a list).
std::vector<std::string> chosen_work_files(std::string_view home);

/*
 * Asks for access codes through one replaceable entry function and turns the answers into
 * permissions. The four setup-type prompts leave their result in g_settings.setup_access, which
 * ProtectedAccess opens and closes around a protected action; the other prompts return 1 or 0. A
 * list's Disable flag is read only after check_access_code, which refreshes it from the file.
 */
#include "settings/code_prompts.h"

#include "settings/access_codes.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"

using namespace settings;

namespace {

// A local static is built on first use, so it exists whenever set_code_entry is called. It is
// empty until then.
CodeEntry& code_entry() {
    static CodeEntry entry;
    return entry;
}

// Stands in for a typed code in the author fields, so that they keep its length but not its
// characters.
std::string stars(std::size_t n) {
    return std::string(n, '*');
}

// Steps shared by the Setup, Global, Hw Config and Hw Calibration prompts.
void ask_access(std::string_view home, const char* label, int list) {
    // Cleared before asking, so a cancelled prompt leaves no access from earlier.
    g_settings.setup_access = 0;
    std::string code;
    if (!ask_code(label, kCodePromptCaption, code)) {
        if (list == kSetupList) copy_text(g_settings.change_author, "");
        return;
    }
    if (check_access_code(home, code, list) == 2) g_settings.setup_access = 1;
    // With the list disabled, any confirmed entry gets access, and no author is noted.
    if (g_settings.code_list_disabled[list] == 1) {
        g_settings.setup_access = 1;
        copy_text(g_settings.change_author, "");
        return;
    }
    copy_text(g_settings.change_author, stars(code.size()));
}

}  // namespace

// Returns the former entry so that the caller can put it back.
CodeEntry set_code_entry(CodeEntry entry) {
    CodeEntry previous = std::move(code_entry());
    code_entry() = std::move(entry);
    return previous;
}

int ask_code_parent(ui::Window* parent, std::string_view label, std::string_view caption,
                    std::string& result) {
    result.clear();
    std::optional<std::string> typed;
    if (code_entry())
        typed = code_entry()(CodePromptRequest{std::string(label), std::string(caption), parent});
    // No entry function set counts as a cancelled prompt. A confirmed empty text still returns 1.
    if (!typed) return 0;
    // The prompt's result is a terminated text of at most 24 characters.
    result = typed->substr(0, std::min(typed->find('\0'), std::size_t{kMaxCodeLength}));
    return 1;
}

int ask_code(std::string_view label, std::string_view caption, std::string& result) {
    return ask_code_parent(nullptr, label, caption, result);
}

void ask_setup_key_code(std::string_view home) {
    ask_access(home, "Enter your Setup key code:", kSetupList);
}
void ask_global_key_code(std::string_view home) {
    ask_access(home, "Enter your Global key code:", kGlobalMenuList);
}
void ask_hw_config_key_code(std::string_view home) {
    ask_access(home, "Enter your Hw Config key code:", kHwConfigList);
}
void ask_hw_calibration_key_code(std::string_view home) {
    ask_access(home, "Enter your Hw Calbration key code:", kHwCalibrationList);
}

int ask_id_code(std::string_view home) {
    std::string id;
    int confirmed = ask_code("Enter your ID code:", kCodePromptCaption, id);
    // Stored even when the code is refused; after a cancel it is empty.
    copy_text(g_settings.operator_id, id);
    const bool accepted = confirmed && check_access_code(home, id, kUserIdList) == 2;
    // Needs the check before it, which loaded the manager code that access_code_position relies
    // on. 0 stands for nobody accepted.
    g_settings.operator_number = accepted ? access_code_position(home, id, kUserIdList) : 0;
    return accepted ? 1 : 0;
}

int ask_user_key_code(ui::Window* parent, std::string_view home) {
    std::string code;
    if (!ask_code_parent(parent, "Enter your secure key code:", kCodePromptCaption, code)) return 0;
    int result = 0;
    if (check_access_code(home, code, kUserAdjustList) == 2) {
        result = 1;
        copy_text(g_settings.adjust_author, stars(code.size()));
    }
    // Reached only after a confirmed entry, so cancelling refuses even when the list is disabled.
    if (g_settings.code_list_disabled[kUserAdjustList] == 1) {
        result = 1;
        copy_text(g_settings.adjust_author, "");
    }
    return result;
}

int ask_master_key_code(std::string_view home) {
    std::string code;
    if (!ask_code("Enter your Master key code:", kCodePromptCaption, code)) return 0;
    bool match = check_access_code(home, code, kMasterCurveList) == 2;
    return match || g_settings.code_list_disabled[kMasterCurveList] == 1 ? 1 : 0;
}

// Asks only when access is not already open. A guard inside another one neither prompts nor
// closes: it finds setup_access at 1, and the outer guard clears it at its own end.
ProtectedAccess::ProtectedAccess(AccessPrompt prompt, std::string_view home)
    : asked_(g_settings.setup_access == 0) {
    if (asked_) prompt(home);
}

ProtectedAccess::~ProtectedAccess() {
    if (asked_) g_settings.setup_access = 0;
}

bool ProtectedAccess::granted() const {
    return g_settings.setup_access == 1;
}

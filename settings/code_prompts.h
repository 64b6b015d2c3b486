#pragma once
// The code prompts that guard protected functions. The prompt dialog (KeyId,
// captioned "Divuva Devaruv") is reached through an installable code entry,
// so this logic runs headless; the window side installs the dialog.
// `home` is the program folder (g_app.home_path), where the code files live.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class Window;
}

inline constexpr const char* kCodePromptCaption = "Divuva Devaruv";

struct CodePromptRequest {
    std::string label;  // the prompt text, right-aligned beside the field
    std::string caption;
    ui::Window* parent = nullptr;  // owner window; none for ask_code
};

// Shows the prompt; the code typed on OK, nothing on Cancel.
using CodeEntry = std::function<std::optional<std::string>(const CodePromptRequest&)>;
// Installs the prompt (an empty entry answers every prompt with Cancel).
// Returns the previous one.
CodeEntry set_code_entry(CodeEntry entry);

// 1 on OK with the code typed (at most 24 characters) in `result`; 0 on
// Cancel with `result` empty.
int ask_code(std::string_view label, std::string_view caption, std::string& result);
int ask_code_parent(ui::Window* parent, std::string_view label, std::string_view caption,
                    std::string& result);

// The four access prompts set g_settings.setup_access and g_settings.change_author.
void ask_setup_key_code(std::string_view home);
void ask_global_key_code(std::string_view home);
void ask_hw_config_key_code(std::string_view home);
void ask_hw_calibration_key_code(std::string_view home);
// 1 when the operator ID (kept in g_settings.operator_id) is one of the ID codes.
int ask_id_code(std::string_view home);
// 1 on the secure key code or with its list disabled; sets g_settings.adjust_author.
int ask_user_key_code(ui::Window* parent, std::string_view home);
// 1 on the Master key code or with its list disabled.
int ask_master_key_code(std::string_view home);

// A protected action: asks the prompt only when no access is in force, and
// the caller that asked takes the access back when it is done, so protected
// actions started inside it ask no code again.
using AccessPrompt = void (*)(std::string_view home);
class ProtectedAccess {
  public:
    ProtectedAccess(AccessPrompt prompt, std::string_view home);
    ~ProtectedAccess();
    ProtectedAccess(const ProtectedAccess&) = delete;
    ProtectedAccess& operator=(const ProtectedAccess&) = delete;

    bool granted() const;

  private:
    bool asked_;
};

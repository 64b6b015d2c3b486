#pragma once
// The shared boxes as dialogs: Error_Box, YesNo, the modeless notes InfoBox
// and InfoBox1, and the box backend that shows them for app/boxes.h.

#include <string>

#include "platform/ui/dialog.h"

// "Error" / "Warning" box: text 1001, OK 919.
class Error_Box : public ui::Dialog {
  public:
    Error_Box(std::string caption, std::string text, ui::Window* owner = nullptr);
    bool on_init() override;

  private:
    std::string caption_, text_;
};

// The question box: YES 6 (default), NO 7, question 1053.
class YesNo : public ui::Dialog {
  public:
    YesNo(std::string text, std::string caption, ui::Window* owner = nullptr);
    bool on_init() override;
    // 0 for YES; 1 for NO, Escape or the close box.
    int answer() const { return answer_; }

  private:
    std::string text_, caption_;
    int answer_ = 1;
};

// A modeless note: shown by CreateModeless with the resource id it was made
// from, removed by DestroyWindow, and it may be created again.
class ModelessNote : public ui::Dialog {
  public:
    using Dialog::Dialog;
    bool CreateModeless(int resource_id);
    void DestroyWindow() { hide(); }
};

// The modeless one-line note ("\nPlease wait - working"), text 1335.
class InfoBox : public ModelessNote {
  public:
    explicit InfoBox(int resource_id, ui::Window* owner = nullptr)
        : ModelessNote(resource_id, owner) {}
    // Replaces the text, also while the note is shown.
    void set_message(std::string_view text);
    const std::string& message() const { return text_; }
    bool on_init() override;

  private:
    std::string text_;
};

// The modeless "Convert Utility" progress window: type 1336, output file
// 1338, progress bar 1339 (0..100).
class InfoBox1 : public ModelessNote {
  public:
    explicit InfoBox1(int resource_id, ui::Window* owner = nullptr)
        : ModelessNote(resource_id, owner) {}
    std::string type_text;
    std::string output_file;
    void set_progress(int percent);
    bool on_init() override;
};

// Makes the program's boxes real dialogs (instead of the headless default).
void install_gui_boxes();

#pragma once
// "Reference Curve Editor" (EditCurveList): the selected limit curve of the
// Edit mode as a table of points, its text files, and Replace.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/dialog.h"
#include "setupeditor/curve_list.h"

class EditCurveList : public ui::Dialog {
  public:
    explicit EditCurveList(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override {}

    // The file dialogs: the chosen path, or nullopt. Tests put their own.
    using ChooseFile = std::function<std::optional<std::string>(bool save, const std::string& title,
                                                                const std::string& proposed)>;
    static ChooseFile& choose_file();

    const CurveList& list() const { return list_; }

  private:
    void OnReadFile();
    void OnWriteFile();
    std::optional<std::string> ask_file(bool save, const std::string& title);

    CurveList list_;
    bool filling_ = false;
};

// Opens the editor for the curve selected in the graph, over `parent`.
void run_curve_editor(ui::Window* parent);

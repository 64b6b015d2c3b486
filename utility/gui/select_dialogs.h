#pragma once
// The Utility mode's small dialogs: the type in the statistics file, the
// processing menu, the number and date ranges, the extraction target's
// overwrite question, the delete of a type and the convert formats.
//
// Escape and the close box never repeat an action and never confirm a
// destructive one: where a dialog has a Cancel, they answer it.

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "resources/utility_ids.h"
#include "utility/stat_io.h"

// The selection dialogs' mode of the delete path.
inline constexpr int kDeleteSelection = 7;

// A dialog that answers one number: its buttons end it with theirs; Escape
// and the close box answer `escape`.
class AnswerDialog : public ui::Dialog {
  public:
    AnswerDialog(int resource, int escape)
        : ui::Dialog(resource), escape_(escape), result_(escape) {}
    void on_cancel() override { end_with(escape_, ui::IDCANCEL); }
    int answer() const { return result_; }

  protected:
    void end_with(int answer, int how = ui::IDOK) {
        result_ = answer;
        end_dialog(how);
    }
    void answer_on(int id, int answer) {
        on(id, ui::Notify::Clicked, [this, answer] { end_with(answer); });
    }

  private:
    int escape_;
    int result_;
};

// W3UtilList (`all_button` false) and W3UtilList1 (true): the names of the
// type scan. Results: 1 Ok / "Use Selected", 3 "Use All Listed", 2 Cancel,
// 0 Escape.
class W3UtilList : public AnswerDialog {
  public:
    W3UtilList(bool all_button, int count);
    bool on_init() override;
    const std::string& selected_name() const { return name_; }

  private:
    void take_selection();
    void close_with(int result, int how);
    bool all_button_;
    int count_;
    int list_;
    std::string name_;
};

// W3HowToProcess: the job, 0..5; Escape answers 4 (Cancel).
class W3HowToProcess : public AnswerDialog {
  public:
    W3HowToProcess();
};

// A selection range: from, to and the most records, which go into the
// selection as the fields lose the focus.
class RangeDialog : public AnswerDialog {
  public:
    struct Fields;
    RangeDialog(int resource, const Fields& fields, int escape, int mode);
    bool on_init() override;
    void on_cancel() override;

  private:
    void store_fields();
    const Fields& fields_;
    int mode_;
};

// UtilAskNumber: 0 Ok, 1 Cancel (also Escape).
class UtilAskNumber : public RangeDialog {
  public:
    explicit UtilAskNumber(int mode);
};

// UtilAskNumberField: 1 "Number Field Only", 0 "All Fields" (also Escape).
class UtilAskNumberField : public AnswerDialog {
  public:
    UtilAskNumberField();
};

// W3ListDate: 1 Ok, 0 Cancel (also Escape).
class W3ListDate : public RangeDialog {
  public:
    explicit W3ListDate(int mode);
};

// W3UtilOverWrite: 0 "Overwrite", 1 "Append", 2 "Cancel" (also Escape).
class W3UtilOverWrite : public AnswerDialog {
  public:
    explicit W3UtilOverWrite(std::string path);
    bool on_init() override;

  private:
    std::string path_;
};

// W3UtilDelStat: deletes the records of the chosen type in the chosen
// ranges from the open statistics file; after a delete `file` is the new
// file, opened for reading. True when the file was replaced.
class W3UtilDelStat : public ui::Dialog {
  public:
    W3UtilDelStat(StatInput& file, std::string path, std::string type12);
    bool on_init() override;
    void on_cancel() override;
    bool deleted() const { return deleted_; }

  private:
    void on_delete();
    StatInput& file_;
    std::string path_;
    std::string type_;
    bool busy_ = false;
    bool deleted_ = false;
};

// W3UtilSmooth: 0 "With Smoothing" (also Escape), 1 "Without Smoothing".
class W3UtilSmooth : public AnswerDialog {
  public:
    W3UtilSmooth();
};

// UtilLineRow: 0 Line (also Escape), 1 Row, 2 Exit.
class UtilLineRow : public AnswerDialog {
  public:
    UtilLineRow();
};

// UtilLineDelim: 0 Accept (also Escape), 1 Exit; delimiter 0 ',' 1 ';',
// line length 0 standard, 1 limited (not offered for rows).
class UtilLineDelim : public AnswerDialog {
  public:
    explicit UtilLineDelim(bool rows);
    bool on_init() override;
    int delimiter() const { return delimiter_; }
    int line_length() const { return line_length_; }

  private:
    bool rows_;
    int delimiter_ = 0;
    int line_length_ = 0;
};

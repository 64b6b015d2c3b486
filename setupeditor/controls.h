#pragma once
// The dialog's controls as the edit rules see them: addressed by id, no
// toolkit. The window side binds it to the real dialog; tests use
// ControlModel.

#include <map>
#include <string>
#include <string_view>
#include <vector>

class DialogControls {
  public:
    virtual ~DialogControls() = default;

    virtual std::string text(int id) const = 0;
    virtual void set_text(int id, std::string_view text) = 0;
    virtual bool checked(int id) const = 0;
    virtual void set_checked(int id, bool on) = 0;
    virtual bool enabled(int id) const = 0;
    virtual void enable(int id, bool on) = 0;

    // Lists: rows are appended in the order given, never sorted.
    virtual void clear_rows(int id) = 0;
    virtual void add_row(int id, std::string_view row) = 0;
    virtual void delete_row(int id, int row) = 0;
    virtual void insert_row(int id, int row, std::string_view text) = 0;
    virtual int row_count(int id) const = 0;
    virtual std::string row_text(int id, int row) const = 0;
    // -1: no row selected.
    virtual int selection(int id) const = 0;
    virtual void select(int id, int row) = 0;
    // Shows the first row at the top without changing the selection.
    virtual void scroll_to_top(int id) = 0;
};

// Every control as plain values; a control never touched reads empty,
// unchecked and enabled.
class ControlModel : public DialogControls {
  public:
    struct Control {
        std::string text;
        bool checked = false;
        bool enabled = true;
        std::vector<std::string> rows;
        int selection = -1;
    };

    std::string text(int id) const override { return get(id).text; }
    void set_text(int id, std::string_view text) override { at(id).text = text; }
    bool checked(int id) const override { return get(id).checked; }
    void set_checked(int id, bool on) override { at(id).checked = on; }
    bool enabled(int id) const override { return get(id).enabled; }
    void enable(int id, bool on) override { at(id).enabled = on; }
    void clear_rows(int id) override;
    void add_row(int id, std::string_view row) override { at(id).rows.emplace_back(row); }
    void delete_row(int id, int row) override;
    void insert_row(int id, int row, std::string_view text) override;
    int row_count(int id) const override { return static_cast<int>(get(id).rows.size()); }
    std::string row_text(int id, int row) const override;
    int selection(int id) const override { return get(id).selection; }
    void select(int id, int row) override;
    void scroll_to_top(int) override {}

    // The selected row's text, "" when none.
    std::string selected_text(int id) const;
    std::vector<std::string> rows(int id) const { return get(id).rows; }

  private:
    Control& at(int id) { return controls_[id]; }
    const Control& get(int id) const;
    std::map<int, Control> controls_;
};

#pragma once
// The "Reference Curve Editor": one working limit curve of system 0 edited
// as a list of test points, written to and read from its text file, and
// applied to the curve by Replace. Nothing reaches the curve before Replace.

#include <string>
#include <string_view>

#include "resources/modes2_ids.h"
#include "setupeditor/controls.h"

struct LoadedType;
namespace ui {
class Window;
}

int curve_list_resource();

inline constexpr char kCurveFileFilter[] = "Data Files(*.txt)|*.txt||";

class CurveList {
  public:
    static constexpr int kPoints = 500;
    // The list edits a limit curve of this type.
    explicit CurveList(LoadedType& loaded) : loaded_(loaded) { clear_points(); }

    // The curve code and group selected in the graph when the dialog opens.
    void open(DialogControls& c, int code, int group);

    void enter(DialogControls& c);
    void double_click(DialogControls& c, int row);
    void remove(DialogControls& c);
    void reset_all(DialogControls& c, ui::Window* parent);
    void load(DialogControls& c);
    // Applies the list to the target curve.
    void replace();
    void selection_changed(DialogControls& c);
    void slope_clicked(DialogControls& c);
    void frequency_changed(DialogControls& c);
    void value_changed(DialogControls& c);

    // The file the dialogs propose: folder (when it is a drive path), type
    // name and the curve's suffix, ".txt".
    std::string proposed_file_name() const;
    // Both report a file that cannot be opened or written, and a file that
    // holds no point; false then. CR LF, LF and CR end a line; a leading
    // byte-order mark is skipped. Write File warns when test points lie so
    // close that their file lines cannot tell them apart.
    bool write_file(DialogControls& c, const std::string& path);
    bool read_file(DialogControls& c, const std::string& path);
    // How many of the listed points a file written now gives back on their
    // own test points.
    int points_read_back() const;

    // The list box line of a listed point, and the text file line.
    std::string list_line(int i) const;
    std::string file_line(int i) const;
    // The point a frequency text names: the test point nearest to it.
    int frequency_to_point(std::string_view text);

    int target_curve() const { return target_; }
    int listed_count() const;

    int point_index[kPoints];
    int point_value[kPoints];
    int point_slope[kPoints];
    int slope_pending = 0;

  private:
    int nearest_point(double hz) const;
    void clear_points();
    void refresh(DialogControls& c) const;
    void set_slope(DialogControls& c, int on);
    // Applies the edits' character rule to what was typed in `id`.
    void filter_typed(DialogControls& c, int id, bool value);
    int read_target_point(int i) const;
    void write_target_point(int i, int value) const;
    // Physical value of a 12-bit point and back (nearest 12-bit point).
    double to_value(int i, int raw) const;
    int to_raw(int i, double x) const;
    bool linear_channel() const;
    bool high_gain() const;
    std::string value_text(int i, const char* linear_mv, const char* linear_v,
                           const char* other) const;

    LoadedType& loaded_;
    int code_ = 0;
    int group_ = 0;
    int target_ = 0;
};

// The decimal number a text holds whole, ',' read as '.' and the blanks
// around it skipped; false when the text is no number ("5abc", "1e3").
bool parse_decimal(std::string_view text, double& x);

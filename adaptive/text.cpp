#include "adaptive/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "adaptive/engine.h"
#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "platform/sys/files.h"
#include "platform/sys/number_text.h"
#include "platform/sys/text_lines.h"
#include "typedb/curve_text.h"
#include "typedb/record.h"
#include "typedb/typedb_state.h"

namespace {

constexpr const char* kPrefixes[AI_KINDS] = {"ChA",   "ChB", "ChC", "ChD", "Current",
                                             "Phase", "Thd", "Bl",  "R-23"};
// The words the import finds a kind's lines by.
constexpr const char* kWords[AI_KINDS] = {"cha",   "chb", "chc", "chd", "current",
                                          "phase", "thd", "bl",  "r-23"};
constexpr int kBreakAt = 126;
// What a curve row's value is limited to: the averages' scale, and one more.
constexpr int kAveragePointHighest = 4096;

// Only 1 is on: a flag holding any other value is off, and is written so.
const char* flag_text(std::int32_t v) {
    return v == 1 ? "ON " : "OFF";
}

void put(std::string& out, const char* fmt, auto... args) {
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    if (n > 0) out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

void curve_row(std::string& out, const char* prefix, const char* which, char d,
               const std::int16_t* points, int n, bool limited, bool first_row, bool util) {
    if (util && !first_row) out += "\r\n";
    put(out, "\r\n\"%s %s Ave \"%c\"     \"", prefix, which, d);
    for (int i = 0; i < n; ++i) {
        if (limited && i == kBreakAt) put(out, "\r\n\"%s %s Ave \"%c\"# 126\"", prefix, which, d);
        put(out, "%c%d", d, points[i]);
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One line of the file split into its delimited fields.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;  // the position after the line
    std::vector<std::string_view> fields;
};

// ';' when one stands among the first 40 characters of a line, else ','.
char delimiter(std::string_view s) {
    return s.substr(0, 40).find(';') != std::string_view::npos ? ';' : ',';
}

// The line at `at` (a section's last line ends at the section's end).
Line split_line(std::string_view text, std::size_t at, std::size_t end) {
    Line line;
    const std::optional<sys::TextLine> read = sys::line_at(text.substr(0, end), at);
    line.begin = read ? read->begin : at;
    line.end = read ? read->next : end;
    const std::string_view s = read ? read->text : std::string_view();
    const char d = delimiter(s);
    std::size_t from = 0;
    while (true) {
        const std::size_t p = s.find(d, from);
        line.fields.push_back(s.substr(from, p == std::string_view::npos ? s.npos : p - from));
        if (p == std::string_view::npos) break;
        from = p + 1;
    }
    return line;
}

bool contains(std::string_view text, std::string_view word) {
    return word.empty() || text.find(word) != std::string_view::npos;
}

// The label of a line as a search compares it: its first field, cut to 38
// characters and lowercased.
std::string search_label(std::string_view first_field) {
    return lower(first_field.substr(0, 38));
}

// The second field without its opening quote, cut to `length`.
std::string second_field(const Line& line, std::size_t length) {
    if (line.fields.size() < 2) return {};
    std::string_view v = line.fields[1];
    if (!v.empty() && v.front() == '"') v.remove_prefix(1);
    return std::string(v.substr(0, length));
}

// A type name as the section names it: up to its closing quote, blank
// padded to 12.
std::string section_type(const Line& line) {
    std::string v = second_field(line, 12);
    v = v.substr(0, v.find('"'));
    v.resize(12, ' ');
    return v;
}

// A whole number of a field, its quotes aside, as the section's reader
// reads it: up to its first other character (such as "12abc"), 0 where no
// digit starts it. `whole` when the characters say the number whole (or
// are blank).
struct SectionNumber {
    long value = 0;
    bool whole = true;
};
SectionNumber read_number(std::string_view field) {
    if (!field.empty() && field.front() == '"') field.remove_prefix(1);
    std::string_view bare = field;
    if (!bare.empty() && bare.back() == '"') bare.remove_suffix(1);
    const sys::NumberText n = sys::read_number(bare, sys::NumberForm::whole);
    if (n.kind != sys::NumberText::Kind::none)
        return {static_cast<long>(std::clamp(n.value, -1e12, 1e12)), true};
    return {sys::leading_whole(field).value_or(0), false};
}

class SectionReader {
  public:
    SectionReader(std::string_view text, std::size_t at, std::size_t end)
        : text_(text), at_(at), end_(end) {}

    // The first line from the current place whose label holds every word and
    // whose second field holds `second`; the place moves after it.
    std::optional<Line> find(std::initializer_list<std::string_view> words,
                             std::string_view second = {}) {
        for (std::size_t at = at_; at < end_;) {
            Line line = split_line(text_, at, end_);
            at = line.end;
            const std::string label = search_label(line.fields[0]);
            const std::string field = lower(second_field(line, 5));
            if (std::all_of(words.begin(), words.end(),
                            [&](std::string_view w) { return contains(label, w); }) &&
                contains(field, second)) {
                at_ = line.end;
                return line;
            }
        }
        return std::nullopt;
    }

  private:
    std::string_view text_;
    std::size_t at_, end_;
};

// The lines of a section by their number in the file, counted from where the
// section begins.
struct SectionLines {
    std::string_view text;
    const AiTextFile::Section& section;

    int number(std::size_t at) const {
        return section.first_line +
               sys::count_line_ends(text.substr(section.begin, at - section.begin));
    }
};

// `"ChA Run test:" 3000000000`: the label and value of a line as written.
std::string as_written(const Line& line) {
    std::string label(line.fields[0]);
    label.erase(std::remove(label.begin(), label.end(), '"'), label.end());
    std::string value = second_field(line, std::string::npos);
    value = value.substr(0, value.find('"'));
    const std::size_t b = value.find_first_not_of(' ');
    return "\"" + label + "\"" + (b == std::string::npos ? "" : " " + value.substr(b));
}

// A flag: off where its text holds "off", else on; a text that is neither
// word of the flag is named with the one stored.
void read_flag(SectionReader& r, const SectionLines& lines,
               std::initializer_list<std::string_view> words, std::int32_t& flag,
               AiTextRead& read) {
    auto line = r.find(words);
    if (!line) return;
    flag = contains(lower(second_field(*line, 5)), "off") ? 0 : 1;
    std::string text = lower(second_field(*line, std::string::npos));
    text = text.substr(0, text.find('"'));
    const std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    text = b == std::string::npos ? "" : text.substr(b, e - b + 1);
    if (text != "on" && text != "off")
        read.notes.push_back("Line " + std::to_string(lines.number(line->begin)) + " " +
                             as_written(*line) + ": stored as " + (flag == 1 ? "ON" : "OFF") +
                             "\n");
}

// A count as the section's reader reads it, the number its field begins
// with (named with a line where more characters follow), judged by its
// field's domain as the table read judges it: repaired with a line, or,
// when the field does not take it, the section is refused.
void read_count(SectionReader& r, const SectionLines& lines,
                std::initializer_list<std::string_view> words, const FieldDef& field,
                const RecordPlace& place, std::int32_t& count, AiTextRead& read) {
    auto line = r.find(words);
    if (!line || !read.refusal.empty()) return;
    const SectionNumber n = read_number(line->fields.size() > 1 ? line->fields[1] : "");
    const std::string at = "Line " + std::to_string(lines.number(line->begin));
    // Far beyond any count's digits either way: the domain refuses it.
    const long given = std::clamp(n.value, -1000000000000L, 1000000000000L);
    const FieldValue v = judge_number(field, given, NoRecord{}, place);
    if (v.refused()) {
        read.refusal = at + ", " + as_written(*line) + ": the count lies outside " +
                       std::to_string(v.lowest) + ".." + std::to_string(v.highest);
        return;
    }
    if (!n.whole)
        read.notes.push_back(at + " " + as_written(*line) + ": read as " + std::to_string(given) +
                             ", the number it begins with\n");
    if (v.repaired())
        read.notes.push_back(at + " " + as_written(*line) + ": " + describe(v) + "\n");
    count = static_cast<std::int32_t>(v.read);
}

// The values of a curve row into ai_row_values, as the section's reader
// reads them: each the number it begins with (0 where none; `not_whole`
// counts those with more characters), limited to what an average holds,
// 0..4096 (`limited` counts them). Their count.
int row_values(const Line& line, int& not_whole, int& limited) {
    int n = 0;
    for (std::size_t f = 2; f < line.fields.size() && n < AI_ROW_VALUES; ++f) {
        const SectionNumber v = read_number(line.fields[f]);
        if (!v.whole) ++not_whole;
        const long value = std::clamp(v.value, 0L, static_cast<long>(kAveragePointHighest));
        if (value != v.value) ++limited;
        g_adaptive.ai_row_values[n++] = static_cast<std::int32_t>(value);
    }
    return n;
}

void read_row(LoadedType& loaded, const SectionLines& lines, const Line& line, int first, int code,
              AiTextRead& read, int& n) {
    int not_whole = 0, limited = 0;
    n = row_values(line, not_whole, limited);
    store_ai_curve_values(loaded, g_adaptive.ai_row_values, n, first, code);
    const std::string at =
        "Line " + std::to_string(lines.number(line.begin)) + " " + as_written(line) + ": ";
    auto values = [](int k) { return std::to_string(k) + (k == 1 ? " value" : " values"); };
    if (not_whole > 0)
        read.notes.push_back(at + values(not_whole) + " not a whole number, read as the number " +
                             (not_whole == 1 ? "it begins" : "they begin") + " with (0: none)\n");
    if (limited > 0)
        read.notes.push_back(at + values(limited) + " outside 0.." +
                             std::to_string(kAveragePointHighest) + ", read as the nearer end\n");
}

void read_curve(LoadedType& loaded, SectionReader& r, const SectionLines& lines, const char* word,
                const char* which, int code, AiTextRead& read) {
    int n = 0;
    if (auto line = r.find({word, which, "ave"})) read_row(loaded, lines, *line, 0, code, read, n);
    if (n >= loaded.setup.POINT[0]) return;
    int more = 0;
    if (auto line = r.find({word, which, "ave"}, "126"))
        read_row(loaded, lines, *line, kBreakAt, code, read, more);
}

}  // namespace

std::string ai_text_path(std::string_view text_path) {
    std::string p(text_path);
    if (p.size() >= 2) p.replace(p.size() - 2, 2, "ai");
    return p;
}

void export_ai_text(const LoadedType& loaded, int first, std::string& out, int delimiter_option,
                    int line_length_option) {
    const char d = delimiter_option == 1 ? ';' : ',';
    const bool limited = line_length_option == 1;
    const int n = std::clamp<int>(loaded.setup.POINT[0], 0, AI_POINTS);
    if (first == 1) out += "\"Ai-Export Utility ver. 1.0\"\r\n\r\n";
    put(out, "\"Type:\"%c\"%s\"\r\n", d, loaded.type_name[0]);
    put(out, "\"Ai mode:\"%c\"%s\"\r\n", d, flag_text(loaded.setup.AI_ON[0]));
    for (int k = 0; k < AI_KINDS; ++k) {
        const char* p = kPrefixes[k];
        put(out, "\"%s Util active:\"%c\"%s\"\r\n", p, d,
            flag_text(loaded.setup.ai_kind_available[0][k]));
        put(out, "\"%s Run active:\"%c\"%s\"\r\n", p, d,
            flag_text(loaded.setup.ai_limits_on[0][k]));
        put(out, "\"%s Util test:\"%c\"%d\"\r\n", p, d, loaded.setup.ai_count_x[0][k]);
        put(out, "\"%s Run test:\"%c\"%d\"\r\n", p, d, loaded.setup.ai_count_r[0][k]);
    }
    // R-23 rows follow the others, so that a reader of the older sections,
    // which had none, still finds every row it knows where it was.
    if (loaded.curves.ai_ave_U_data[0] && loaded.curves.ai_ave_R_data[0]) {
        for (int k = 0; k < AI_KINDS; ++k) {
            const int at = k * AI_POINTS;
            curve_row(out, kPrefixes[k], "Util", d, loaded.curves.ai_ave_U_data[0] + at, n, limited,
                      k == 0, true);
            curve_row(out, kPrefixes[k], "Run", d, loaded.curves.ai_ave_R_data[0] + at, n, limited,
                      k == 0, false);
        }
    }
    out += "\r\n\r\n\r\n";
}

void load_ai_for_export(LoadedType& loaded, const char* type_name) {
    for (std::int16_t* block : {loaded.curves.ai_ave_U_data[0], loaded.curves.ai_ave_R_data[0]})
        if (block) std::fill(block, block + AI_KINDS * AI_POINTS, std::int16_t{0});
    read_ai_setup_record(loaded, type_name, 0);
    read_ai_curves(loaded, type_name, 0);
}

void store_ai_curve_values(LoadedType& loaded, const std::int32_t* values, int count, int first,
                           int code) {
    std::int16_t* block = nullptr;
    if (code >= 0 && code < AI_KINDS && loaded.curves.ai_ave_U_data[0])
        block = loaded.curves.ai_ave_U_data[0] + code * AI_POINTS;
    else if (code >= 10 && code < 10 + AI_KINDS && loaded.curves.ai_ave_R_data[0])
        block = loaded.curves.ai_ave_R_data[0] + (code - 10) * AI_POINTS;
    if (!block || first < 0) return;
    for (int i = 0; i < count && first + i < AI_POINTS; ++i)
        block[first + i] = static_cast<std::int16_t>(values[i]);
}

AiTextFile::AiTextFile(const std::string& path) {
    if (std::optional<std::string> bytes = sys::read_all(path)) text_ = std::move(*bytes);
    find_sections();
}

AiTextFile AiTextFile::of_text(std::string text) {
    AiTextFile file;
    file.text_ = std::move(text);
    file.find_sections();
    return file;
}

void AiTextFile::find_sections() {
    const std::string_view text = text_;
    // The section a "type" line began, while no other has ended it; a name's
    // first section is its own.
    Section* open = nullptr;
    int number = 1;
    for (auto line = sys::line_at(text, 0); line; line = sys::line_at(text, line->next), ++number) {
        const std::string_view s = line->text;
        if (contains(search_label(s.substr(0, s.find(delimiter(s)))), "type")) {
            if (open) open->end = line->begin;
            const auto [it, added] =
                sections_.try_emplace(section_type(split_line(text, line->begin, text.size())),
                                      Section{line->next, text.size(), number + 1});
            open = added ? &it->second : nullptr;
        }
    }
}

const AiTextFile::Section* AiTextFile::section(const std::string& type_name) const {
    const auto it = sections_.find(type_name);
    return it == sections_.end() ? nullptr : &it->second;
}

AiTextRead import_ai_text(LoadedType& loaded, const std::string& path, int imported) {
    if (imported != 1) return {};
    return import_ai_text(loaded, AiTextFile(path), imported);
}

AiTextRead import_ai_text(LoadedType& loaded, const AiTextFile& file, int imported) {
    AiTextRead read;
    if (imported != 1) return read;
    std::string name(loaded.type_name[0]);
    name.resize(12, ' ');
    const AiTextFile::Section* section = file.section(name);
    if (!section) return read;
    read.found = true;
    const std::string_view text = file.text();
    const SectionLines lines{text, *section};

    // The flags and counts are taken only once every count is one the
    // program keeps.
    TypeSetup& t = loaded.setup;
    struct {
        std::int32_t on;
        std::int32_t available[AI_KINDS], limits_on[AI_KINDS], count_x[AI_KINDS], count_r[AI_KINDS];
    } h;
    h.on = t.AI_ON[0];
    std::copy_n(t.ai_kind_available[0], AI_KINDS, h.available);
    std::copy_n(t.ai_limits_on[0], AI_KINDS, h.limits_on);
    std::copy_n(t.ai_count_x[0], AI_KINDS, h.count_x);
    std::copy_n(t.ai_count_r[0], AI_KINDS, h.count_r);
    SectionReader r(text, section->begin, section->end);
    read_flag(r, lines, {"ai", "mode"}, h.on, read);
    for (int k = 0; k < AI_KINDS; ++k) {
        const char* w = kWords[k];
        read_flag(r, lines, {w, "util", "active"}, h.available[k], read);
        read_flag(r, lines, {w, "run", "active"}, h.limits_on[k], read);
        // The setup record holds TYPE and AI_ON, then four fields a kind.
        const std::span<const FieldDef> fields = ai_setup_fields();
        const std::size_t first = 2 + 4 * static_cast<std::size_t>(k);
        // The member the count goes to judges what it can hold.
        const RecordPlace place{&loaded};
        read_count(r, lines, {w, "util", "test"}, fields[first], place, h.count_x[k], read);
        read_count(r, lines, {w, "run", "test"}, fields[first + 1], place, h.count_r[k], read);
    }
    if (!read.refusal.empty()) return read;
    t.AI_ON[0] = h.on;
    std::copy_n(h.available, AI_KINDS, t.ai_kind_available[0]);
    std::copy_n(h.limits_on, AI_KINDS, t.ai_limits_on[0]);
    std::copy_n(h.count_x, AI_KINDS, t.ai_count_x[0]);
    std::copy_n(h.count_r, AI_KINDS, t.ai_count_r[0]);
    for (int k = 0; k < AI_KINDS; ++k) {
        read_curve(loaded, r, lines, kWords[k], "util", k, read);
        read_curve(loaded, r, lines, kWords[k], "run", 10 + k, read);
    }
    return read;
}

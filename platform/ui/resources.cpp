/*
 * Turns line-based resource text into dialog, menu, string, accelerator, toolbar and icon tables
 * and answers lookups by id. Each line is cut into tokens, and the parser hands a definition's
 * first line to the method for its keyword, which, except for an icon, reads on to END and appends
 * the result to the Resources object. Errors are collected with origin and line number, and
 * parsing goes on. Lookups search from the newest entry back, so load order decides which
 * definition counts. The shared object is filled once, on first use.
 */
#include "platform/ui/resources.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include <QDirIterator>
#include <QFile>

#include "platform/ui/keys.h"

namespace ui {

namespace {

struct Token {
    std::string text;
    // Tells the string "END" from the word END where a caller checks it; to_int() refuses quoted
    // digits.
    bool quoted = false;
};

// Splits one line into words and "quoted strings" (with \n, \t, \" and \\);
// '#' outside a string starts a comment.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t;
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // Only n and t are translated; after a backslash any other character stands for
                // itself, so \" adds a quote without ending the string.
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
                t.text += d;
            }
            if (!closed) {
                error = "unterminated string";
                return false;
            }
            out.push_back(std::move(t));
        } else {
            // A word ends at white space or a quote, not at '#': A#1 is one word, while '#' where
            // a new token would start opens a comment.
            Token t;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
                   line[i] != '"')
                t.text += line[i++];
            out.push_back(std::move(t));
        }
    }
    return true;
}

// The whole word must be a number, or v stays untouched. Base 0 lets strtol read 0x1F as 31 and
// 010 as 8.
bool to_int(const Token& t, int& v) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    long n = std::strtol(t.text.c_str(), &end, 0);
    if (*end != '\0') return false;
    v = static_cast<int>(n);
    return true;
}

// Some keywords share a kind; dialog() adds the flag that sets DEFPUSHBUTTON, CTEXT and RTEXT
// apart.
const std::map<std::string, ControlKind>& control_kinds() {
    static const std::map<std::string, ControlKind> m = {
        {"PUSHBUTTON", ControlKind::PushButton}, {"DEFPUSHBUTTON", ControlKind::PushButton},
        {"CHECKBOX", ControlKind::CheckBox},     {"RADIOBUTTON", ControlKind::RadioButton},
        {"EDITTEXT", ControlKind::Edit},         {"LTEXT", ControlKind::Static},
        {"CTEXT", ControlKind::Static},          {"RTEXT", ControlKind::Static},
        {"GROUPBOX", ControlKind::GroupBox},     {"LISTBOX", ControlKind::ListBox},
        {"COMBOBOX", ControlKind::ComboBox},     {"SPIN", ControlKind::Spin},
        {"PROGRESS", ControlKind::Progress},     {"ICON", ControlKind::Icon},
        {"TREEVIEW", ControlKind::Tree},         {"SCROLLBAR", ControlKind::ScrollBar},
    };
    return m;
}

const std::map<std::string, unsigned>& flag_names() {
    static const std::map<std::string, unsigned> m = {
        {"HIDDEN", kHidden},     {"DISABLED", kDisabled},
        {"GROUP", kGroup},       {"READONLY", kReadOnly},
        {"PASSWORD", kPassword}, {"MULTILINE", kMultiLine},
        {"SORT", kSort},         {"NOTIFY", kNotify},
        {"DROPDOWN", kDropDown}, {"HORIZONTAL", kHorizontal},
        {"VISIBLE", kVisible},   {"NOCLOSE", kNoClose},
        {"CHECKED", kChecked},   {"DEFAULT", kDefault},
        {"WANTTAB", kWantTab},   {"WANTRETURN", kWantReturn},
    };
    return m;
}

// Key names of accelerator tables: "T", "1", or VK_ names.
int key_from_name(const Token& t) {
    if (t.quoted) {
        if (t.text.size() != 1) return 0;
        unsigned char c =
            static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(t.text[0])));
        // "t" and "T" give the same code. 0 means no key, and accelerators() refuses the line.
        return std::isalnum(c) ? c : 0;
    }
    static const std::map<std::string, int> names = {
        {"VK_BACK", VK_BACK},
        {"VK_TAB", VK_TAB},
        {"VK_RETURN", VK_RETURN},
        {"VK_ESCAPE", VK_ESCAPE},
        {"VK_SPACE", VK_SPACE},
        {"VK_PRIOR", VK_PRIOR},
        {"VK_NEXT", VK_NEXT},
        {"VK_END", VK_END},
        {"VK_HOME", VK_HOME},
        {"VK_LEFT", VK_LEFT},
        {"VK_UP", VK_UP},
        {"VK_RIGHT", VK_RIGHT},
        {"VK_DOWN", VK_DOWN},
        {"VK_INSERT", VK_INSERT},
        {"VK_DELETE", VK_DELETE},
        {"VK_ADD", VK_ADD},
        {"VK_SUBTRACT", VK_SUBTRACT},
    };
    auto it = names.find(t.text);
    if (it != names.end()) return it->second;
    if (t.text.size() >= 4 && t.text.rfind("VK_F", 0) == 0) {
        // VK_F5 gives n = 5 and so VK_F1 + 4; VK_F13 falls through to 0.
        int n = std::atoi(t.text.c_str() + 4);
        if (n >= 1 && n <= 12) return VK_F1 + n - 1;
    }
    return 0;
}

}  // namespace

// Works line by line: next_line() refills toks_, and the block methods call it themselves until
// their END, so run() then goes on with the next definition. The text and origin are held as views
// and must outlive run().
class ResourceParser {
  public:
    ResourceParser(Resources& r, std::string_view text, std::string_view origin)
        : r_(r), text_(text), origin_(origin) {}

    void run() {
        while (next_line()) {
            if (toks_.empty()) continue;
            const std::string& kw = toks_[0].text;
            if (kw == "DIALOG")
                dialog();
            else if (kw == "MENU")
                menu();
            else if (kw == "STRINGTABLE")
                strings();
            else if (kw == "ACCELERATORS")
                accelerators();
            else if (kw == "TOOLBAR")
                toolbar();
            else if (kw == "ICON")
                icon();
            else
                fail("unknown definition " + kw);
        }
    }

  private:
    // Loads the tokens of the next line. A line that cannot be split is reported and passed over;
    // a blank or comment line returns true with no tokens, so callers test toks_ before reading
    // toks_[0].
    bool next_line() {
        // The <= also admits the empty piece after a final newline: for "A\n" pos_ goes 0, 2, 3,
        // and 3 ends the loop.
        while (pos_ <= text_.size()) {
            size_t end = text_.find('\n', pos_);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            // Counted before the line is split, so fail() names the line just read, the first
            // being 1.
            ++line_no_;
            std::string error;
            if (!tokenize(line, toks_, error)) {
                fail(error);
                continue;
            }
            return true;
        }
        return false;
    }

    // Only records the error; whether the line or the whole block is dropped is up to the caller.
    void fail(const std::string& what) {
        r_.errors_.push_back(std::string(origin_) + ":" + std::to_string(line_no_) + ": " + what);
    }

    // Reads to the END of a block that had an error.
    void skip_block(int depth = 1) {
        // A POPUP has an END of its own: a menu with one popup inside takes depth from 1 to 2,
        // back to 1, then to 0.
        while (depth > 0 && next_line()) {
            if (toks_.empty()) continue;
            if (toks_[0].text == "END")
                --depth;
            else if (toks_[0].text == "POPUP")
                ++depth;
        }
    }

    // Adds to the bits already in flags, so those set from the keyword stay. Everything from first
    // to the end of the line must be a known, unquoted flag name.
    bool flags_from(size_t first, unsigned& flags) {
        for (size_t i = first; i < toks_.size(); ++i) {
            auto it = flag_names().find(toks_[i].text);
            if (toks_[i].quoted || it == flag_names().end()) {
                fail("unknown flag " + toks_[i].text);
                return false;
            }
            flags |= it->second;
        }
        return true;
    }

    // A failure midway leaves out partly written; the callers then discard the template being
    // read.
    bool ints(size_t first, size_t count, int* out) {
        if (toks_.size() < first + count) return false;
        for (size_t i = 0; i < count; ++i)
            if (!to_int(toks_[first + i], out[i])) return false;
        return true;
    }

    void dialog() {
        // DIALOG id0 id1 id2 cx cy "caption" [ICON id] [flags]
        DialogTemplate d;
        int v[5];
        // The keyword is token 0, the five numbers are 1 to 5 and the caption is 6, which leaves 7
        // onwards for ICON and flags.
        if (!ints(1, 5, v) || toks_.size() < 7 || !toks_[6].quoted) {
            fail("DIALOG id0 id1 id2 cx cy \"caption\" [flags] expected");
            return skip_block();
        }
        // One template answers to three ids; find_variant() reports which of them was asked for.
        d.ids = {v[0], v[1], v[2]};
        d.cx = v[3];
        d.cy = v[4];
        d.caption = toks_[6].text;
        d.origin = std::string(origin_);
        size_t first_flag = 7;
        // ICON and its id take tokens 7 and 8, which moves the first flag to 9.
        if (toks_.size() > 8 && toks_[7].text == "ICON" && !toks_[7].quoted) {
            if (!to_int(toks_[8], d.icon)) {
                fail("ICON id expected");
                return skip_block();
            }
            first_flag = 9;
        }
        // From here an error only clears ok. Reading goes on to END so that further errors in the
        // block are reported too, but the dialog is then not stored.
        bool ok = flags_from(first_flag, d.flags);
        while (next_line()) {
            if (toks_.empty()) continue;
            const std::string& kw = toks_[0].text;
            if (kw == "END") {
                if (ok) r_.dialogs_.push_back(std::move(d));
                return;
            }
            if (kw == "FONT") {
                // The sizes come all three or not at all; with the face alone, points keeps the
                // value it had.
                if (toks_.size() < 2 || !toks_[1].quoted ||
                    (toks_.size() > 2 && !ints(2, 3, d.points.data()))) {
                    fail("FONT \"face\" [pt0 pt1 pt2] expected");
                    ok = false;
                } else {
                    d.font = toks_[1].text;
                }
                continue;
            }
            auto kind = control_kinds().find(kw);
            ControlTemplate c;
            int n[5];
            // The id goes to n[0] and x, y, cx, cy from tokens 3 to 6 go to n[1] to n[4]. They are
            // read only once this whole test has passed.
            if (kind == control_kinds().end() || toks_.size() < 7 || !to_int(toks_[1], n[0]) ||
                !toks_[2].quoted || !ints(3, 4, n + 1)) {
                fail("control line KIND id \"text\" x y cx cy [flags] expected");
                ok = false;
                continue;
            }
            c.kind = kind->second;
            c.id = n[0];
            c.text = toks_[2].text;
            c.x = n[1];
            c.y = n[2];
            c.cx = n[3];
            c.cy = n[4];
            // These bits must be set before flags_from(), which adds the line's own flags to them.
            if (kw == "DEFPUSHBUTTON") c.flags |= kDefault;
            if (kw == "CTEXT") c.flags |= kCenter;
            if (kw == "RTEXT") c.flags |= kRight;
            if (!flags_from(7, c.flags)) ok = false;
            d.controls.push_back(std::move(c));
        }
        // Reached only when the text runs out; the unfinished dialog is dropped.
        fail("DIALOG without END");
    }

    // Reads items up to the END of its own level and calls itself for a POPUP. A bad line at any
    // depth makes the result false, and menu() then stores nothing, though the remaining lines are
    // still checked.
    bool menu_items(std::vector<MenuItemTemplate>& items) {
        bool ok = true;
        while (next_line()) {
            if (toks_.empty()) continue;
            const std::string& kw = toks_[0].text;
            if (kw == "END") return ok;
            MenuItemTemplate m;
            if (kw == "SEPARATOR") {
                m.kind = MenuItemTemplate::Separator;
            } else if (kw == "POPUP" && toks_.size() >= 2 && toks_[1].quoted) {
                m.kind = MenuItemTemplate::Popup;
                m.text = toks_[1].text;
                if (!flags_from(2, m.flags)) ok = false;
                // The nested call refills toks_, and kw refers into it, so the popup's text and
                // flags are taken before this point.
                if (!menu_items(m.items)) ok = false;
            } else if (kw == "ITEM" && toks_.size() >= 3 && to_int(toks_[1], m.id) &&
                       toks_[2].quoted) {
                m.text = toks_[2].text;
                if (!flags_from(3, m.flags)) ok = false;
            } else {
                fail("ITEM id \"text\", POPUP \"text\", SEPARATOR or END expected");
                ok = false;
                continue;
            }
            items.push_back(std::move(m));
        }
        fail("MENU without END");
        return false;
    }

    void menu() {
        MenuTemplate m;
        if (toks_.size() != 2 || !to_int(toks_[1], m.id)) {
            fail("MENU id expected");
            return skip_block();
        }
        if (menu_items(m.items)) r_.menus_.push_back(std::move(m));
    }

    // Unlike a dialog or menu, a string table keeps its good lines: each is stored as it is read,
    // and a bad one costs only itself.
    void strings() {
        while (next_line()) {
            if (toks_.empty()) continue;
            if (toks_[0].text == "END") return;
            int id;
            if (toks_.size() != 2 || !to_int(toks_[0], id) || !toks_[1].quoted) {
                fail("id \"text\" expected");
                continue;
            }
            r_.strings_.emplace_back(id, toks_[1].text);
        }
        fail("STRINGTABLE without END");
    }

    void accelerators() {
        int id;
        // The exact count also refuses extra words after the id.
        if (toks_.size() != 2 || !to_int(toks_[1], id)) {
            fail("ACCELERATORS id expected");
            return skip_block();
        }
        std::vector<Accelerator> table;
        while (next_line()) {
            if (toks_.empty()) continue;
            if (toks_[0].text == "END") {
                // The table is stored only at its END, without the lines that were reported.
                r_.accels_.emplace_back(id, std::move(table));
                return;
            }
            Accelerator a;
            a.vk = key_from_name(toks_[0]);
            if (!a.vk || toks_.size() < 2 || !to_int(toks_[1], a.command)) {
                fail("key command [CONTROL] [SHIFT] [ALT] expected");
                continue;
            }
            bool ok = true;
            // Modifiers may come in any order and are combined: "S" 100 CONTROL SHIFT sets both
            // bits. One unknown word drops the whole line.
            for (size_t i = 2; i < toks_.size(); ++i) {
                const std::string& m = toks_[i].text;
                if (m == "CONTROL")
                    a.modifiers |= kModControl;
                else if (m == "SHIFT")
                    a.modifiers |= kModShift;
                else if (m == "ALT")
                    a.modifiers |= kModAlt;
                else
                    ok = false;
            }
            if (ok)
                table.push_back(a);
            else
                fail("unknown modifier");
        }
        fail("ACCELERATORS without END");
    }

    void toolbar() {
        ToolbarTemplate t;
        // ints() makes sure of at least four tokens; the second test refuses more.
        if (!ints(1, 3, t.ids.data()) || toks_.size() != 4) {
            fail("TOOLBAR id0 id1 id2 expected");
            return skip_block();
        }
        while (next_line()) {
            if (toks_.empty()) continue;
            const std::string& kw = toks_[0].text;
            if (kw == "END") {
                r_.toolbars_.push_back(std::move(t));
                return;
            }
            ToolbarTemplate::Button b;
            if (kw == "SEPARATOR") {
                // A separator is a Button left at its default values.
                t.buttons.push_back(b);
            } else if (kw == "BUTTON" && toks_.size() == 3 && to_int(toks_[1], b.id) &&
                       toks_[2].quoted) {
                b.label = toks_[2].text;
                t.buttons.push_back(b);
            } else {
                // The bad line is left out, and the toolbar is still stored at END.
                fail("BUTTON id \"label\", SEPARATOR or END expected");
            }
        }
        fail("TOOLBAR without END");
    }

    // An icon is a single line without END, so an error returns at once; skip_block() would
    // swallow the definitions that follow.
    void icon() {
        int id;
        bool program = toks_.size() == 4 && toks_[3].text == "PROGRAM" && !toks_[3].quoted;
        if ((toks_.size() != 3 && !program) || !to_int(toks_[1], id) || !toks_[2].quoted) {
            fail("ICON id \"file\" [PROGRAM] expected");
            return;
        }
        // base_ is the folder of the file being loaded, set by resources(), so icon files are
        // named relative to their .rc file.
        r_.icons_.emplace_back(id, r_.base_ + toks_[2].text);
        // With several PROGRAM icons the last one read counts.
        if (program) r_.program_icon_ = id;
    }

    Resources& r_;
    std::string_view text_;
    std::string_view origin_;
    // Start of the next unread line; one more than the text's size once the last line is taken.
    size_t pos_ = 0;
    int line_no_ = 0;
    // Tokens of the current line; next_line() replaces them, so no reference into them may be used
    // after that call.
    std::vector<Token> toks_;
};

void Resources::add_text(std::string_view text, std::string_view origin) {
    ResourceParser(*this, text, origin).run();
}

namespace {
// Later definitions win, so a test can replace a template.
template <typename T>
const T* find_variant(const std::vector<T>& list, int id, int* variant) {
    // Searches from the last template back and tries its three ids in order. For ids 100, 101, 102
    // a request for 102 sets variant to 2. When nothing matches, variant is left as it was. The
    // pointer leads into the vector, so adding more text can invalidate it.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        for (int v = 0; v < 3; ++v) {
            if (it->ids[v] == id) {
                if (variant) *variant = v;
                return &*it;
            }
        }
    }
    return nullptr;
}
}  // namespace

const DialogTemplate* Resources::dialog(int id, int* variant) const {
    return find_variant(dialogs_, id, variant);
}

const MenuTemplate* Resources::menu(int id) const {
    for (auto it = menus_.rbegin(); it != menus_.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

// Gives a pointer into the stored list, to be fetched again after add_text().
const std::vector<Accelerator>* Resources::accelerators(int id) const {
    for (auto it = accels_.rbegin(); it != accels_.rend(); ++it)
        if (it->first == id) return &it->second;
    return nullptr;
}

const ToolbarTemplate* Resources::toolbar(int id, int* variant) const {
    return find_variant(toolbars_, id, variant);
}

// Returns a copy, and nullopt for an unknown id, which keeps a missing string apart from an empty
// one.
std::optional<std::string> Resources::string(int id) const {
    for (auto it = strings_.rbegin(); it != strings_.rend(); ++it)
        if (it->first == id) return it->second;
    return std::nullopt;
}

// An unknown id gives an empty path.
std::string Resources::icon_path(int id) const {
    for (auto it = icons_.rbegin(); it != icons_.rend(); ++it)
        if (it->first == id) return it->second;
    return {};
}

Resources& resources() {
    static Resources r;
    static std::once_flag once;
    // Concurrent first callers wait here until the loading is done.
    std::call_once(once, [] {
        QDirIterator it(":/z950", {"*.rc"}, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext()) files << it.next();
        // Sorting fixes the load order. As later definitions win, a file further on in path order
        // overrides an earlier one with the same id.
        files.sort();
        for (const QString& name : files) {
            QFile f(name);
            if (!f.open(QIODevice::ReadOnly)) continue;
            QByteArray bytes = f.readAll();
            // Keeps the final slash, so a file name can be appended directly: :/z950/a/b.rc gives
            // :/z950/a/.
            QString folder = name.left(name.lastIndexOf('/') + 1);
            r.base_ = folder.toStdString();
            r.add_text(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                       name.toStdString());
        }
        // Text added later through add_text() gets its icon names stored as written, not under the
        // last file's folder.
        r.base_.clear();
    });
    return r;
}

}  // namespace ui

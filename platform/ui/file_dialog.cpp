#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "platform/sys/files.h"
#include "platform/sys/folder_rule.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr auto npos = std::string_view::npos;

// Paths are the program's 8-bit text; Latin-1 keeps every byte as it is.
QString qstr(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

std::string sstr(const QString& s) {
    return s.toLatin1().toStdString();
}

bool is_sep(char c) {
    return c == '\\' || c == '/';
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

int icompare(std::string_view a, std::string_view b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return lower(a[i]) < lower(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::string trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

bool has_wildcard(std::string_view s) {
    return s.find_first_of("*?") != npos;
}

// No file or folder name holds these; '*' and '?' only in a pattern.
bool valid_name(std::string_view name, bool pattern = false) {
    return std::all_of(name.begin(), name.end(), [pattern](char c) {
        return sys::name_may_hold(c) || (pattern && (c == '*' || c == '?'));
    });
}

// '*' and '?' without regard to case.
bool matches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// A folder in the program's form: its drive and the names below the root.
struct Place {
    char drive = 'C';
    std::vector<std::string> names;

    // "C:\" for the root, "C:\V7\DATA" below it.
    std::string text() const {
        std::string out{drive, ':', '\\'};
        for (size_t i = 0; i < names.size(); ++i) {
            if (i) out += '\\';
            out += names[i];
        }
        return out;
    }
};

bool drive_exists(char drive) {
    return sys::dir_exists(std::string{drive, ':', '\\'});
}

// What was typed, taken from the folder shown: a full path with its drive
// ("D:\DATA", "D:" alone being its root) as the folder rule takes it, or
// names below the folder shown, where ".." goes up as far as the drive's
// root. nullopt when a name holds a character no name may hold, or when the
// rule refuses the path: then `why` (when given) says why, never another
// folder in its place.
std::optional<Place> resolve(const Place& from, std::string_view typed,
                             std::string* why = nullptr) {
    Place out = from;
    std::string_view rest = typed;
    if ((rest.size() >= 2 && rest[1] == ':') || (!rest.empty() && is_sep(rest[0]))) {
        if (std::string refused = sys::folder_refusal(rest); !refused.empty()) {
            if (why) *why = std::move(refused);
            return std::nullopt;
        }
        out.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        out.names.clear();
        rest.remove_prefix(2);
    }
    size_t at = 0;
    while (at <= rest.size()) {
        size_t end = at;
        while (end < rest.size() && !is_sep(rest[end])) ++end;
        const std::string name = trimmed(rest.substr(at, end - at));
        if (name == "..") {
            if (out.names.empty()) {
                if (why) *why = sys::folder_refusal(sys::FolderKind::outside, typed);
                return std::nullopt;
            }
            out.names.pop_back();
        } else if (!name.empty() && name != ".") {
            if (!valid_name(name)) return std::nullopt;
            out.names.push_back(name);
        }
        at = end + 1;
    }
    return out;
}

// The current directory when it lies on a drive; the program folder has no
// drive of its own, so then the root of drive C:, or of the first drive there is.
Place current_place() {
    const std::string here = sys::to_windows(sys::current_dir());
    if (sys::is_drive_folder(here))
        if (auto p = resolve(Place{}, here)) return *p;
    for (char d : std::string("CDEFGHIJKLMNOPQRSTUVWXYZAB"))
        if (drive_exists(d)) return Place{d, {}};
    return Place{};
}

// Where a dialog opens: the first of these folders that the folder rule
// takes and that exists, else the current one.
Place start_place(std::initializer_list<const std::string*> folders) {
    const Place here = current_place();
    for (const std::string* f : folders) {
        if (!f || !sys::is_drive_folder(*f)) continue;
        const std::optional<Place> p = resolve(here, *f);
        if (p && sys::dir_exists(p->text())) return *p;
    }
    return here;
}

// The nearest folder that exists, from `p` up to its drive's root.
Place existing_place(Place p) {
    while (!p.names.empty() && !sys::dir_exists(p.text())) p.names.pop_back();
    return p;
}

// The name as the folder spells it, when a file there has it in another
// letter case: the station's names match whatever their case.
std::string spelled_as_listed(const Place& folder, const std::string& name) {
    for (const std::string& listed : sys::list_dir(folder.text()))
        if (iequal(listed, name)) return listed;
    return name;
}

std::string size_text(std::uint64_t bytes) {
    std::string digits = std::to_string((bytes + 1023) / 1024);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
    return digits + " KB";
}

std::string type_text(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "File";
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext + " File";
}

struct Filter {
    std::string description;
    std::vector<std::string> patterns;
};

// "Data Files(*.txt)|*.txt|All(*.*)|*.*;*.dat||"
std::vector<Filter> parse_filter(const std::string& text) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t bar = text.find('|', at);
        parts.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    std::vector<Filter> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        Filter f{parts[i], {}};
        size_t p = 0;
        const std::string& list = parts[i + 1];
        while (p <= list.size()) {
            const size_t semi = std::min(list.find(';', p), list.size());
            const std::string one = trimmed(list.substr(p, semi - p));
            if (!one.empty()) f.patterns.push_back(one);
            p = semi + 1;
        }
        if (f.patterns.empty()) f.patterns.push_back("*");
        out.push_back(std::move(f));
    }
    return out;
}

enum Column { kName, kSize, kType, kDate, kColumns };
constexpr int kIsFolder = Qt::UserRole;

// One line of the list, with the values it sorts by.
struct Entry {
    std::string name;
    bool folder = false;
    std::uint64_t size = 0;
    std::optional<std::int64_t> mtime;
    std::string type() const { return folder ? "File folder" : type_text(name); }
};

template <typename T>
int compare(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Folders before files in either order; sizes and dates by value; equal
// keys by name.
bool sorts_before(const Entry& a, const Entry& b, int column, Qt::SortOrder order) {
    if (a.folder != b.folder) return a.folder;
    int c = 0;
    if (column == kSize) c = compare(a.size, b.size);
    if (column == kType) c = icompare(a.type(), b.type());
    if (column == kDate) c = compare(a.mtime, b.mtime);
    if (c == 0) c = icompare(a.name, b.name);
    return order == Qt::AscendingOrder ? c < 0 : c > 0;
}

// Why `p` cannot be a file or folder of the station, or empty: a name longer
// than a folder holds, or a path longer than the program's paths hold.
std::string too_long(const Place& p) {
    constexpr size_t kLongestName = 255, kLongestPath = 259;
    for (const std::string& n : p.names)
        if (n.size() > kLongestName)
            return "\nThe file name is too long.\nA name holds at most " +
                   std::to_string(kLongestName) + " characters.";
    if (p.text().size() > kLongestPath)
        return "\nThe file name is too long.\nA path holds at most " +
               std::to_string(kLongestPath) + " characters.";
    return {};
}

// The first character of `text` the station's names cannot hold: they are
// 8-bit Latin-1, where any other character would come out as '?', a
// wildcard. Empty when there is none.
QString unheld_character(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() <= 0xFF) continue;
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        return text.mid(i, pair ? 2 : 1);
    }
    return {};
}

// Enter in the list of completions with none of them chosen is for the
// dialog, as it is without the list: the name as typed opens or saves at
// once. A completion chosen by the keys is taken first, as the list does.
class EnterPassesTheList : public QObject {
  public:
    EnterPassesTheList(QAbstractItemView* list, std::function<void()> enter)
        : QObject(list), list_(list), enter_(std::move(enter)) {}

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == list_ && e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                !list_->currentIndex().isValid()) {
                list_->hide();
                enter_();
                return true;
            }
        }
        return false;
    }

  private:
    QAbstractItemView* list_;
    std::function<void()> enter_;
};

}  // namespace

struct FileDialog::Impl {
    explicit Impl(Mode m) : mode(m) {}

    Mode mode;
    QDialog dlg;
    QWidget* parent = nullptr;
    QComboBox* look_in = nullptr;
    QToolButton* up = nullptr;
    QToolButton* new_folder = nullptr;
    QTreeWidget* list = nullptr;
    QStringListModel* completions = nullptr;
    // The folder being named in the list, and its name before.
    QTreeWidgetItem* renaming = nullptr;
    std::string renamed_from;
    QLineEdit* name = nullptr;
    QLabel* types_label = nullptr;
    QComboBox* types = nullptr;
    std::string title;
    Place place;
    std::vector<Place> look_in_places;
    std::vector<Filter> filters;
    std::vector<std::string> patterns;
    std::vector<Entry> entries;
    int sort_column = kName;
    Qt::SortOrder sort_order = Qt::AscendingOrder;
    bool sized = false;
    std::string chosen;

    void build();
    void show_folder();
    void fill_list(bool keep_current);
    void fill_look_in();
    void fit_columns();
    void go_to(const Place& p);
    void go_up();
    void ok_pressed();
    void make_folder();
    void name_folder();
    void complete(const QString& typed);
    void choose(const std::string& path);
    // `text` in the program's 8-bit text, or in UTF-8 with message_box_utf8.
    void refuse(const std::string& text, decltype(&message_box) show = message_box);
    void place_on_screen(const QWidget* owner);
    bool is_folder(const QTreeWidgetItem* item) const {
        return item && item->data(kName, kIsFolder).toBool();
    }
};

void FileDialog::Impl::build() {
    dlg.setWindowTitle(qstr(title));
    // The look of the template dialogs: their face at the program's variant.
    const DialogTemplate look;
    dlg.setFont(font_by_points(look.font, look.points[current_variant()]));
    if (std::string icon = resources().icon_path(resources().program_icon()); !icon.empty())
        dlg.setWindowIcon(QIcon(QString::fromStdString(icon)));

    auto* grid = new QGridLayout(&dlg);
    grid->addWidget(new QLabel(mode == Save ? "Save in:" : "Look in:", &dlg), 0, 0);
    look_in = new QComboBox(&dlg);
    look_in->setObjectName("look_in");
    grid->addWidget(look_in, 0, 1);
    up = new QToolButton(&dlg);
    up->setObjectName("up");
    up->setIcon(dlg.style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip("Up One Level");
    new_folder = new QToolButton(&dlg);
    new_folder->setObjectName("new_folder");
    new_folder->setIcon(dlg.style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    new_folder->setToolTip("Create New Folder");
    new_folder->setVisible(mode != Open);
    auto* tools = new QHBoxLayout;
    tools->addWidget(up);
    tools->addWidget(new_folder);
    grid->addLayout(tools, 0, 2);

    list = new QTreeWidget(&dlg);
    list->setObjectName("files");
    list->setColumnCount(kColumns);
    list->setHeaderLabels({"Name", "Size", "Type", "Date Modified"});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionResizeMode(kName, QHeaderView::Stretch);
    for (int c : {kSize, kType, kDate})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // A click on a column sorts by it, a second one the other way round.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sort_column, sort_order);
    list->headerItem()->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(list, 1, 0, 1, 3);

    grid->addWidget(new QLabel(mode == Folder ? "Folder:" : "File name:", &dlg), 2, 0);
    name = new QLineEdit(&dlg);
    name->setObjectName("file_name");
    // What is typed is completed from the folder it names, as the names
    // there begin.
    completions = new QStringListModel(&dlg);
    auto* completer = new QCompleter(completions, &dlg);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    name->setCompleter(completer);
    QObject::connect(name, &QLineEdit::textEdited, &dlg, [this](const QString& t) { complete(t); });
    grid->addWidget(name, 2, 1);
    auto* ok = new QPushButton(mode == Open ? "&Open" : mode == Save ? "&Save" : "OK", &dlg);
    ok->setObjectName("ok");
    ok->setDefault(true);
    grid->addWidget(ok, 2, 2);

    types_label = new QLabel(mode == Save ? "Save as type:" : "Files of type:", &dlg);
    grid->addWidget(types_label, 3, 0);
    types = new QComboBox(&dlg);
    types->setObjectName("file_types");
    for (const Filter& f : filters) types->addItem(qstr(f.description));
    grid->addWidget(types, 3, 1);
    auto* cancel = new QPushButton("Cancel", &dlg);
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);
    grid->addWidget(cancel, 3, 2);
    if (mode == Folder) {
        types_label->hide();
        types->hide();
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // Backspace goes up wherever it edits no text.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Backspace), &dlg);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(back, &QShortcut::activated, &dlg, [this] { go_up(); });
    QObject::connect(up, &QToolButton::clicked, &dlg, [this] { go_up(); });
    // Desktop file dialogs make a folder on Ctrl+Shift+N.
    auto* make = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), &dlg);
    make->setEnabled(mode != Open);
    QObject::connect(make, &QShortcut::activated, &dlg, [this] { make_folder(); });
    QObject::connect(new_folder, &QToolButton::clicked, &dlg, [this] { make_folder(); });
    // Named once its editor closes, whether Enter, a click elsewhere or
    // Escape closed it; after the view has let the editor go.
    QObject::connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, &dlg,
                     [this] { QTimer::singleShot(0, &dlg, [this] { name_folder(); }); });
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, &dlg,
                     [this](int column, Qt::SortOrder order) {
                         sort_column = column;
                         sort_order = order;
                         fill_list(true);
                     });
    QObject::connect(look_in, &QComboBox::activated, &dlg, [this](int i) {
        if (i >= 0 && i < static_cast<int>(look_in_places.size())) go_to(look_in_places[i]);
    });
    QObject::connect(types, &QComboBox::activated, &dlg, [this](int i) {
        if (i < 0 || i >= static_cast<int>(filters.size())) return;
        patterns = filters[i].patterns;
        show_folder();
    });
    QObject::connect(list, &QTreeWidget::currentItemChanged, &dlg,
                     [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                         // A file names the choice; a folder only in the folder browser.
                         if (item && (mode == Folder) == is_folder(item))
                             name->setText(item->text(kName));
                     });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &dlg,
                     [this](QTreeWidgetItem* item, int) {
                         if (!item) return;
                         const std::string n = sstr(item->text(kName));
                         Place p = place;
                         p.names.push_back(n);
                         if (is_folder(item))
                             go_to(p);
                         else
                             choose(p.text());
                     });
    QObject::connect(ok, &QPushButton::clicked, &dlg, [this] { ok_pressed(); });
    // After the completer's own filter, so that this one sees the keys first.
    QAbstractItemView* offered = name->completer()->popup();
    offered->installEventFilter(new EnterPassesTheList(offered, [this] { ok_pressed(); }));
    QObject::connect(cancel, &QPushButton::clicked, &dlg, [this] { dlg.reject(); });
}

void FileDialog::Impl::fill_look_in() {
    look_in->clear();
    look_in_places.clear();
    int current = 0;
    for (char d = 'A'; d <= 'Z'; ++d) {
        if (d != place.drive && !drive_exists(d)) continue;
        Place p{d, {}};
        look_in_places.push_back(p);
        look_in->addItem(dlg.style()->standardIcon(QStyle::SP_DriveHDIcon), qstr(p.text()));
        if (d != place.drive) continue;
        current = look_in->count() - 1;
        for (const std::string& n : place.names) {
            p.names.push_back(n);
            look_in_places.push_back(p);
            look_in->addItem(dlg.style()->standardIcon(QStyle::SP_DirIcon), qstr(p.text()));
            current = look_in->count() - 1;
        }
    }
    look_in->setCurrentIndex(current);
}

void FileDialog::Impl::show_folder() {
    const std::string where = place.text();
    entries.clear();
    for (const std::string& n : sys::list_dir(where)) {
        if (n.empty() || n[0] == '.') continue;
        const std::string full = sys::join(where, n);
        Entry e;
        e.name = n;
        e.folder = sys::dir_exists(full);
        if (!e.folder) {
            if (mode == Folder || std::none_of(patterns.begin(), patterns.end(),
                                               [&](const std::string& p) { return matches(p, n); }))
                continue;
            e.size = sys::file_size(full).value_or(0);
        }
        e.mtime = sys::file_mtime(full);
        entries.push_back(std::move(e));
    }
    fill_list(false);
    fill_look_in();
    up->setEnabled(!place.names.empty());
}

void FileDialog::Impl::fill_list(bool keep_current) {
    std::stable_sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        return sorts_before(a, b, sort_column, sort_order);
    });
    const QTreeWidgetItem* was = list->currentItem();
    const QString current = keep_current && was ? was->text(kName) : QString();
    // The line picked stays picked; the name typed stays as typed.
    const QSignalBlocker quiet(list);
    list->clear();
    const QIcon folder_icon = dlg.style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon file_icon = dlg.style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry& e : entries) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(kName, qstr(e.name));
        item->setIcon(kName, e.folder ? folder_icon : file_icon);
        item->setData(kName, kIsFolder, e.folder);
        if (!e.folder) {
            item->setText(kSize, qstr(size_text(e.size)));
            item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setText(kType, qstr(e.type()));
        if (e.mtime)
            item->setText(kDate,
                          QDateTime::fromSecsSinceEpoch(*e.mtime).toString("yyyy-MM-dd HH:mm"));
        if (!current.isEmpty() && item->text(kName) == current) {
            list->setCurrentItem(item);
            list->scrollToItem(item);
        }
    }
    fit_columns();
}

void FileDialog::Impl::fit_columns() {
    // Size, type and date show whole: the list is never narrower than they
    // are beside a name column of some width; the name takes the rest.
    QHeaderView* header = list->header();
    int fixed = 0;
    for (int c : {kSize, kType, kDate})
        fixed += std::max(static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c),
                          header->sectionSizeHint(c));
    const int name_room = std::max(header->sectionSizeHint(kName),
                                   QFontMetrics(list->font()).averageCharWidth() * 16);
    list->setMinimumWidth(fixed + name_room + list->verticalScrollBar()->sizeHint().width() +
                          2 * list->frameWidth());
}

void FileDialog::Impl::go_up() {
    if (place.names.empty()) return;
    Place p = place;
    p.names.pop_back();
    go_to(p);
}

void FileDialog::Impl::go_to(const Place& p) {
    const Place from = place;
    place = existing_place(p);
    show_folder();
    if (mode == Folder) name->clear();
    // Up from a folder, the one the way came through is picked, to go back
    // into or on from; it names no choice, so the folder browser still
    // chooses the folder shown.
    if (place.drive != from.drive || place.names.size() >= from.names.size()) return;
    for (size_t i = 0; i < place.names.size(); ++i)
        if (!iequal(place.names[i], from.names[i])) return;
    const auto found =
        list->findItems(qstr(from.names[place.names.size()]), Qt::MatchFixedString, kName);
    if (found.isEmpty()) return;
    const QSignalBlocker quiet(list);
    list->setCurrentItem(found.front());
    list->scrollToItem(found.front());
}

void FileDialog::Impl::choose(const std::string& path) {
    // The file as it is spelled on its drive.
    std::string spelled = sys::to_windows(sys::to_native(path));
    chosen = sys::is_drive_folder(spelled) ? spelled : path;
    if (mode == Folder && chosen.size() > 3 && is_sep(chosen.back())) chosen.pop_back();
    dlg.accept();
}

void FileDialog::Impl::refuse(const std::string& text, decltype(&message_box) show) {
    show(nullptr, text, title, MessageIcon::Warning, MessageButtons::Ok);
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
}

void FileDialog::Impl::ok_pressed() {
    // Enter that names a new folder in the list is for the folder alone.
    if (renaming) return;
    // Enter on a folder of the list opens it, in the folder browser too,
    // where the button chooses.
    if (list->hasFocus() && is_folder(list->currentItem())) {
        Place p = place;
        p.names.push_back(sstr(list->currentItem()->text(kName)));
        go_to(p);
        return;
    }
    if (const QString c = unheld_character(name->text()); !c.isEmpty()) {
        const QString text = name->text().trimmed() + "\nThe file name is not valid.\n" +
                             "The station's file names cannot hold the character \"" + c + "\".";
        return refuse(text.toStdString(), message_box_utf8);
    }
    const std::string typed = trimmed(sstr(name->text()));
    if (typed.empty()) {
        if (mode == Folder) choose(place.text());
        return;
    }
    std::string folder_part = typed, pattern;
    if (has_wildcard(typed)) {
        const size_t cut = typed.find_last_of("\\/");
        pattern = cut == std::string::npos ? typed : typed.substr(cut + 1);
        folder_part = cut == std::string::npos ? std::string() : typed.substr(0, cut + 1);
        if (mode == Folder || !valid_name(pattern, true))
            return refuse(typed + "\nThe file name is not valid.");
    }
    std::string refused;
    const std::optional<Place> target = resolve(place, folder_part, &refused);
    if (!target && !refused.empty())
        return refuse(typed + "\nThe path " + refused + ".\nCheck the path and try again.");
    if (!target) return refuse(typed + "\nThe file name is not valid.");
    const std::string path = target->text();
    if (const std::string why = too_long(*target); !why.empty()) return refuse(path + why);
    if (!pattern.empty()) {
        if (!sys::dir_exists(path))
            return refuse(path + "\nPath does not exist.\nCheck the path and try again.");
        patterns = {pattern};
        place = *target;
        show_folder();
        name->setText(qstr(pattern));
        name->selectAll();
        return;
    }
    if (sys::dir_exists(path)) {
        if (mode == Folder) return choose(path);
        go_to(*target);
        name->clear();
        return;
    }
    Place folder = *target;
    folder.names.pop_back();
    if (mode == Folder || !sys::dir_exists(folder.text()))
        return refuse(path + "\nPath does not exist.\nCheck the path and try again.");
    if (mode == Open && !sys::file_exists(path))
        return refuse(path + "\nFile not found.\nCheck the file name and try again.");
    choose(path);
}

void FileDialog::Impl::make_folder() {
    if (mode == Open || renaming) return;
    std::string folder_name = "New Folder";
    for (int n = 2; sys::dir_exists(sys::join(place.text(), folder_name)) ||
                    sys::file_exists(sys::join(place.text(), folder_name));
         ++n)
        folder_name = "New Folder (" + std::to_string(n) + ")";
    const std::string path = sys::join(place.text(), folder_name);
    if (!sys::make_dir(path)) return refuse(path + "\nThe folder could not be made.");
    show_folder();
    const auto found = list->findItems(qstr(folder_name), Qt::MatchExactly, kName);
    if (found.isEmpty()) return;
    // Named at once, in the list, as a desktop file dialog does.
    renaming = found.front();
    renamed_from = folder_name;
    renaming->setFlags(renaming->flags() | Qt::ItemIsEditable);
    list->setCurrentItem(renaming);
    list->scrollToItem(renaming);
    list->setFocus(Qt::OtherFocusReason);
    list->editItem(renaming, kName);
}

void FileDialog::Impl::name_folder() {
    if (!renaming) return;
    const QString wanted = renaming->text(kName).trimmed();
    const std::string from = renamed_from;
    renaming = nullptr;
    Place target = place;
    target.names.push_back(sstr(wanted));
    std::string why;
    const QString unheld = unheld_character(wanted);
    if (!unheld.isEmpty()) {
        message_box_utf8(nullptr,
                         (wanted +
                          "\nThe folder name is not valid.\nThe station's file names "
                          "cannot hold the character \"" +
                          unheld + "\".")
                             .toStdString(),
                         title, MessageIcon::Warning, MessageButtons::Ok);
    } else if (const std::string to = sstr(wanted); to != from) {
        if (to.empty() || to == "." || to == ".." || !valid_name(to))
            why = to + "\nThe folder name is not valid.";
        else if (const std::string l = too_long(target); !l.empty())
            why = target.text() + l;
        else if (sys::dir_exists(target.text()) || sys::file_exists(target.text()))
            why = target.text() + "\nA file or folder of this name is there already.";
        else if (sys::rename_file(sys::join(place.text(), from), target.text()) != 0)
            why = target.text() + "\nThe folder could not be renamed.";
        if (!why.empty())
            message_box(nullptr, why, title, MessageIcon::Warning, MessageButtons::Ok);
    }
    const bool refused = !why.empty() || !unheld.isEmpty();
    // The folder was made for the name; a name refused leaves none behind.
    if (refused) sys::remove_empty_dir(sys::join(place.text(), from));
    const std::string now = refused ? std::string() : spelled_as_listed(place, sstr(wanted));
    show_folder();
    const auto found = list->findItems(qstr(now), Qt::MatchExactly, kName);
    if (now.empty() || found.isEmpty()) return;
    list->setCurrentItem(found.front());
    list->scrollToItem(found.front());
    list->setFocus(Qt::OtherFocusReason);
    if (mode == Folder) name->setText(qstr(now));
}

void FileDialog::Impl::complete(const QString& typed) {
    QStringList out;
    const std::string text = sstr(typed);
    if (unheld_character(typed).isEmpty() && !has_wildcard(text)) {
        const size_t cut = text.find_last_of("\\/");
        const std::string folder_part = cut == npos ? std::string() : text.substr(0, cut + 1);
        const std::string begun = cut == npos ? text : text.substr(cut + 1);
        const std::optional<Place> folder = resolve(place, folder_part);
        if (folder && drive_exists(folder->drive) && sys::dir_exists(folder->text())) {
            std::vector<std::string> names;
            for (const std::string& n : sys::list_dir(folder->text())) {
                if (n.empty() || n[0] == '.' || n.size() < begun.size() ||
                    !iequal(std::string_view(n).substr(0, begun.size()), begun))
                    continue;
                if (sys::dir_exists(sys::join(folder->text(), n)))
                    names.push_back(n + '\\');
                else if (mode != Folder &&
                         std::any_of(patterns.begin(), patterns.end(),
                                     [&](const std::string& p) { return matches(p, n); }))
                    names.push_back(n);
            }
            std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
                return icompare(a, b) < 0;
            });
            for (const std::string& n : names) out.push_back(qstr(folder_part + n));
        }
    }
    completions->setStringList(out);
}

void FileDialog::Impl::place_on_screen(const QWidget* owner) {
    if (owner && !owner->isVisible()) owner = nullptr;
    QSize size = dlg.size();
    if (!sized) {
        // Wide enough for a long name beside the other columns.
        const QFontMetrics fm(dlg.font());
        size =
            QSize(fm.averageCharWidth() * 80, fm.height() * 24).expandedTo(dlg.minimumSizeHint());
        sized = true;
    }
    // Frame and all within the screen, centred as the program's dialogs are.
    const QMargins frame = detail::frame_margins(&dlg, owner);
    dlg.resize(size.boundedTo(available_area(&dlg, owner).marginsRemoved(frame).size()));
    place_modal(&dlg, owner);
}

FileDialog::FileDialog(Mode mode, std::string title, std::string initial_name, std::string filter,
                       Window* parent, std::string* last_folder)
    : mode_(mode), title_(std::move(title)), last_folder_(last_folder), impl_(new Impl(mode)) {
    Impl& d = *impl_;
    d.parent = parent && parent->widget() ? parent->widget()->window() : nullptr;
    d.title = title_;
    if (mode != Folder) d.filters = parse_filter(filter);
    std::string folder = initial_name, name;
    if (mode != Folder) {
        const size_t cut = initial_name.find_last_of("\\/");
        folder = cut == std::string::npos ? std::string() : initial_name.substr(0, cut + 1);
        name = initial_name.substr(cut == std::string::npos ? 0 : cut + 1);
    }
    if (mode != Folder && has_wildcard(name)) {
        d.filters.insert(d.filters.begin(), Filter{name, {name}});
        name.clear();
    }
    d.patterns = d.filters.empty() ? std::vector<std::string>{"*"} : d.filters.front().patterns;
    d.place = start_place({&folder, last_folder});
    d.build();
    follow_focus(&d.dlg, [](QWidget* focus) { return focus; });
    if (!name.empty()) d.name->setText(qstr(spelled_as_listed(d.place, name)));
    d.show_folder();
}

FileDialog::~FileDialog() {
    delete impl_;
}

QWidget* FileDialog::widget() const {
    return &impl_->dlg;
}

int FileDialog::run_modal() {
    Impl& impl = *impl_;
    QDialog& d = impl.dlg;
    QWidget* parent = impl.parent ? impl.parent : QApplication::activeWindow();
    if (parent != &d) d.setParent(parent, d.windowFlags());
    for (;;) {
        impl.chosen.clear();
        // What changed in the folder since it was last shown.
        impl.go_to(impl.place);
        impl.name->setFocus(Qt::OtherFocusReason);
        impl.name->selectAll();
        impl.place_on_screen(parent != &d ? parent : nullptr);
        ModalInfo info;
        info.kind = ModalKind::FileDialog;
        info.widget = &d;
        info.file_dialog = this;
        info.caption = title_;
        detail::announce_modal(info);
        if (d.exec() != QDialog::Accepted || impl.chosen.empty()) break;
        path_ = impl.chosen;
        if (mode_ == Save && overwrite_prompt_ && sys::file_exists(path_) &&
            message_box(nullptr, path_ + " already exists.\nDo you want to replace it?", title_,
                        MessageIcon::Warning, MessageButtons::YesNo) != IDYES)
            continue;
        if (last_folder_) {
            const size_t cut = path_.find_last_of('\\');
            *last_folder_ = mode_ == Folder ? path_ : path_.substr(0, cut == 2 ? 3 : cut);
        }
        d.setParent(nullptr, d.windowFlags());
        return IDOK;
    }
    path_.clear();
    d.setParent(nullptr, d.windowFlags());
    return IDCANCEL;
}

std::optional<std::string> browse_folder(Window* owner, const std::string& title,
                                         const std::string& start, std::string* last_folder) {
    FileDialog d(FileDialog::Folder, title, start, "", owner, last_folder);
    if (d.run_modal() != IDOK) return std::nullopt;
    return d.path();
}

}  // namespace ui

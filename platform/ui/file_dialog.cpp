#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/resources.h"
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

bool is_windows_path(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool is_sep(char c) {
    return c == '\\' || c == '/';
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool iless(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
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
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32) return false;
        if (std::string_view(pattern ? "<>:\"|" : "<>:\"|?*").find(c) != npos) return false;
    }
    return true;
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
// ("D:\DATA", "D:" alone being its root), a path from the root of the drive
// shown ("\V7"), or names below the folder shown. ".." at a drive's root
// stays there. nullopt when a name holds a character no name may hold.
std::optional<Place> resolve(const Place& from, std::string_view typed) {
    Place out = from;
    std::string_view rest = typed;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(rest[0]))) return std::nullopt;
        out.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        out.names.clear();
        rest.remove_prefix(2);
    } else if (!rest.empty() && is_sep(rest[0])) {
        out.names.clear();
    }
    size_t at = 0;
    while (at <= rest.size()) {
        size_t end = at;
        while (end < rest.size() && !is_sep(rest[end])) ++end;
        const std::string name = trimmed(rest.substr(at, end - at));
        if (name == "..") {
            if (!out.names.empty()) out.names.pop_back();
        } else if (!name.empty() && name != ".") {
            if (!valid_name(name)) return std::nullopt;
            out.names.push_back(name);
        }
        at = end + 1;
    }
    return out;
}

// Where a dialog starts for a name without a folder: the current directory
// when it lies on a drive; the program folder has no drive of its own, so
// then the root of drive C:, or of the first drive there is.
Place start_place() {
    const std::string here = sys::to_windows(sys::current_dir());
    if (sys::is_program_path(here))
        if (auto p = resolve(Place{}, here)) return *p;
    for (char d : std::string("CDEFGHIJKLMNOPQRSTUVWXYZAB"))
        if (drive_exists(d)) return Place{d, {}};
    return Place{};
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

}  // namespace

struct FileDialog::Impl {
    explicit Impl(Mode m) : mode(m) {}

    Mode mode;
    QDialog dlg;
    QWidget* parent = nullptr;
    QComboBox* look_in = nullptr;
    QToolButton* up = nullptr;
    QTreeWidget* list = nullptr;
    QLineEdit* name = nullptr;
    QLabel* types_label = nullptr;
    QComboBox* types = nullptr;
    std::string title;
    Place place;
    std::vector<Place> look_in_places;
    std::vector<Filter> filters;
    std::vector<std::string> patterns;
    std::string chosen;

    void build();
    void show_folder();
    void fill_look_in();
    void fit_columns();
    void go_to(const Place& p);
    void ok_pressed();
    void choose(const std::string& path);
    void refuse(const std::string& text);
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
    up->setIcon(dlg.style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip("Up One Level");
    grid->addWidget(up, 0, 2);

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
    list->headerItem()->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(list, 1, 0, 1, 3);

    grid->addWidget(new QLabel(mode == Folder ? "Folder:" : "File name:", &dlg), 2, 0);
    name = new QLineEdit(&dlg);
    name->setObjectName("file_name");
    grid->addWidget(name, 2, 1);
    auto* ok = new QPushButton(mode == Open ? "&Open" : mode == Save ? "&Save" : "OK", &dlg);
    ok->setDefault(true);
    grid->addWidget(ok, 2, 2);

    types_label = new QLabel(mode == Save ? "Save as type:" : "Files of type:", &dlg);
    grid->addWidget(types_label, 3, 0);
    types = new QComboBox(&dlg);
    types->setObjectName("file_types");
    for (const Filter& f : filters) types->addItem(qstr(f.description));
    grid->addWidget(types, 3, 1);
    auto* cancel = new QPushButton("Cancel", &dlg);
    cancel->setAutoDefault(false);
    grid->addWidget(cancel, 3, 2);
    if (mode == Folder) {
        types_label->hide();
        types->hide();
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    QObject::connect(up, &QToolButton::clicked, &dlg, [this] {
        Place p = place;
        if (!p.names.empty()) p.names.pop_back();
        go_to(p);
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
    std::vector<std::string> folders, files;
    for (const std::string& n : sys::list_dir(where)) {
        if (n.empty() || n[0] == '.') continue;
        const std::string full = sys::join(where, n);
        if (sys::dir_exists(full))
            folders.push_back(n);
        else if (mode != Folder && std::any_of(patterns.begin(), patterns.end(),
                                               [&](const std::string& p) { return matches(p, n); }))
            files.push_back(n);
    }
    std::sort(folders.begin(), folders.end(), iless);
    std::sort(files.begin(), files.end(), iless);
    list->clear();
    const QIcon folder_icon = dlg.style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon file_icon = dlg.style()->standardIcon(QStyle::SP_FileIcon);
    auto add = [&](const std::string& n, bool folder) {
        const std::string full = sys::join(where, n);
        auto* item = new QTreeWidgetItem(list);
        item->setText(kName, qstr(n));
        item->setIcon(kName, folder ? folder_icon : file_icon);
        item->setData(kName, kIsFolder, folder);
        if (!folder) {
            item->setText(kSize, qstr(size_text(sys::file_size(full).value_or(0))));
            item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setText(kType, qstr(folder ? "File folder" : type_text(n)));
        if (auto t = sys::file_mtime(full))
            item->setText(kDate, QDateTime::fromSecsSinceEpoch(*t).toString("yyyy-MM-dd HH:mm"));
    };
    for (const std::string& n : folders) add(n, true);
    for (const std::string& n : files) add(n, false);
    fill_look_in();
    up->setEnabled(!place.names.empty());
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

void FileDialog::Impl::go_to(const Place& p) {
    place = existing_place(p);
    show_folder();
    if (mode == Folder) name->clear();
}

void FileDialog::Impl::choose(const std::string& path) {
    // The file as it is spelled on its drive.
    std::string spelled = sys::to_windows(sys::to_native(path));
    chosen = sys::is_program_path(spelled) ? spelled : path;
    if (mode == Folder && chosen.size() > 3 && is_sep(chosen.back())) chosen.pop_back();
    dlg.accept();
}

void FileDialog::Impl::refuse(const std::string& text) {
    message_box(nullptr, text, title, MessageIcon::Warning, MessageButtons::Ok);
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
}

void FileDialog::Impl::ok_pressed() {
    // Enter on a folder of the list opens it.
    if (list->hasFocus() && mode != Folder && is_folder(list->currentItem())) {
        Place p = place;
        p.names.push_back(sstr(list->currentItem()->text(kName)));
        go_to(p);
        return;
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
    const std::optional<Place> target = resolve(place, folder_part);
    if (!target) return refuse(typed + "\nThe file name is not valid.");
    const std::string path = target->text();
    if (!drive_exists(target->drive))
        return refuse(path + "\nThe drive " + std::string{target->drive, ':'} +
                      " does not exist.\nCheck the path and try again.");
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

FileDialog::FileDialog(Mode mode, std::string title, std::string initial_name, std::string filter,
                       Window* parent)
    : mode_(mode), title_(std::move(title)), impl_(new Impl(mode)) {
    Impl& d = *impl_;
    d.parent = parent && parent->widget() ? parent->widget()->window() : nullptr;
    d.title = title_;
    if (mode != Folder) d.filters = parse_filter(filter);
    std::string folder, name = initial_name;
    const size_t cut = initial_name.find_last_of("\\/");
    if (cut != std::string::npos) {
        folder = initial_name.substr(0, cut + 1);
        name = initial_name.substr(cut + 1);
    }
    if (mode != Folder && has_wildcard(name)) {
        d.filters.insert(d.filters.begin(), Filter{name, {name}});
        name.clear();
    }
    d.patterns = d.filters.empty() ? std::vector<std::string>{"*"} : d.filters.front().patterns;
    const Place start = start_place();
    d.place = existing_place(resolve(start, folder).value_or(start));
    d.build();
    if (!name.empty()) d.name->setText(qstr(spelled_as_listed(d.place, name)));
    d.show_folder();
    // Wide enough for a long name beside the other columns, within the screen.
    const QFontMetrics fm(d.dlg.font());
    QSize size =
        QSize(fm.averageCharWidth() * 80, fm.height() * 24).expandedTo(d.dlg.minimumSizeHint());
    const QWidget* over = d.parent ? d.parent : &d.dlg;
    if (const QScreen* s = over->screen() ? over->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size() - QSize(16, 48));
    d.dlg.resize(size);
}

FileDialog::~FileDialog() {
    delete impl_;
}

QWidget* FileDialog::widget() const {
    return &impl_->dlg;
}

std::string FileDialog::folder() const {
    return impl_->place.text();
}

int FileDialog::run_modal() {
    Impl& impl = *impl_;
    QDialog& d = impl.dlg;
    QWidget* parent = impl.parent ? impl.parent : QApplication::activeWindow();
    if (parent != &d) d.setParent(parent, d.windowFlags());
    for (;;) {
        finished_.reset();
        forced_ = false;
        impl.chosen.clear();
        // What changed in the folder since it was last shown.
        impl.go_to(impl.place);
        impl.name->setFocus(Qt::OtherFocusReason);
        impl.name->selectAll();
        ModalInfo info;
        info.kind = ModalKind::FileDialog;
        info.widget = &d;
        info.file_dialog = this;
        info.caption = title_;
        detail::announce_modal(info);
        int r = d.exec();
        if (forced_) {
            if (!finished_) break;
            path_ = is_windows_path(*finished_) ? *finished_ : sys::to_windows(*finished_);
        } else {
            if (r != QDialog::Accepted || impl.chosen.empty()) break;
            path_ = impl.chosen;
        }
        if (mode_ == Save && overwrite_prompt_ && sys::file_exists(path_) &&
            message_box(nullptr, path_ + " already exists.\nDo you want to replace it?", title_,
                        MessageIcon::Warning, MessageButtons::YesNo) != IDYES)
            continue;
        d.setParent(nullptr, d.windowFlags());
        return IDOK;
    }
    path_.clear();
    d.setParent(nullptr, d.windowFlags());
    return IDCANCEL;
}

void FileDialog::finish(const std::optional<std::string>& path) {
    finished_ = path;
    forced_ = true;
    impl_->dlg.done(path ? QDialog::Accepted : QDialog::Rejected);
}

std::optional<std::string> browse_folder(Window* owner, const std::string& title) {
    FileDialog d(FileDialog::Folder, title, "", "", owner);
    if (d.run_modal() != IDOK) return std::nullopt;
    return d.path();
}

}  // namespace ui

#include "platform/ui/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace ui {

namespace {

struct StandIn {
    const char* face;
    const char* family;
};
// Liberation faces share the metrics of the faces the layouts were made for.
constexpr StandIn kStandIns[] = {
    {"Courier New", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
};

constexpr std::string_view kBold = " Bold";

// "Courier New Bold" is "Courier New" at weight 700 or more.
std::string_view base_face(std::string_view face, int* weight) {
    // The name must be longer than the suffix, so a bare " Bold" stays as it is and never becomes
    // an empty face.
    if (face.size() > kBold.size() && face.substr(face.size() - kBold.size()) == kBold) {
        face.remove_suffix(kBold.size());
        if (weight) *weight = std::max(*weight, 700);
    }
    return face;
}

QFont drawing_font(const QString& family, int pixel_size, int weight, bool italic, bool underline) {
    QFont f;
    f.setFamilies({family});
    // Sizes below 1 and weights outside 100 to 900 are pulled into range here, so callers may pass
    // them unchecked.
    f.setPixelSize(std::max(1, pixel_size));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

int cell_height(const QFont& f) {
    QFontMetrics m(f);
    return m.ascent() + m.descent();
}

// The largest pixel size whose cell is no higher than `cell`.
int pixel_size_for_cell(const QString& family, int cell, int weight, bool italic) {
    static std::mutex m;
    static std::map<std::tuple<QString, int, int, bool>, int> cache;
    std::lock_guard lock(m);
    auto key = std::make_tuple(family, cell, weight, italic);
    auto hit = cache.find(key);
    if (hit != cache.end()) return hit->second;
    // Measures the cell at 100 pixels for a first guess, which the loops then correct, as real
    // heights do not scale evenly. If 100 pixels give a cell of 113, a cell of 16 starts at
    // floor(16 / 1.13 + 0.5) = 14. The result is at least 1, even if that cell is too high.
    double per_pixel = cell_height(drawing_font(family, 100, weight, italic, false)) / 100.0;
    int p =
        std::max(1, static_cast<int>(std::floor(cell / (per_pixel > 0 ? per_pixel : 1.0) + 0.5)));
    while (p > 1 && cell_height(drawing_font(family, p, weight, italic, false)) > cell) --p;
    while (cell_height(drawing_font(family, p + 1, weight, italic, false)) <= cell) ++p;
    cache.emplace(key, p);
    return p;
}

}  // namespace

void install_font_substitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const StandIn& s : kStandIns) QFont::insertSubstitution(s.face, s.family);
    });
}

QString font_family(std::string_view face) {
    static std::mutex m;
    static std::map<std::string, QString, std::less<>> cache;
    // Strips the suffix before the lookup, so "Arial" and "Arial Bold" share one cache entry.
    face = base_face(face, nullptr);
    std::lock_guard lock(m);
    auto hit = cache.find(face);
    if (hit != cache.end()) return hit->second;
    QString name = QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size()));
    for (const StandIn& s : kStandIns)
        if (face == s.face && !QFontDatabase::families().contains(name))
            name = QString::fromLatin1(s.family);
    cache.emplace(std::string(face), name);
    return name;
}

QFont font_by_name(std::string_view face, int cell_height, int weight, bool underline,
                   bool italic) {
    // Called only to raise the weight; the shortened name is dropped because font_family strips
    // the suffix again itself.
    base_face(face, &weight);
    QString family = font_family(face);
    return drawing_font(family,
                        pixel_size_for_cell(family, std::max(1, cell_height), weight, italic),
                        weight, italic, underline);
}

QFont font_by_em(std::string_view face, int em_height, int weight, bool underline, bool italic) {
    base_face(face, &weight);
    return drawing_font(font_family(face), em_height, weight, italic, underline);
}

QFont font_by_points(std::string_view face, int points) {
    int weight = 400;
    base_face(face, &weight);
    QFont f;
    f.setFamilies({font_family(face)});
    // Zero or a negative size becomes 8 points.
    f.setPointSize(points > 0 ? points : 8);
    if (weight >= 700) f.setBold(true);
    return f;
}

}  // namespace ui

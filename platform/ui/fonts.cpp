#include "platform/ui/fonts.h"

#include <mutex>

#include <QString>

namespace ui {

void install_font_substitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Liberation faces share the metrics of the faces the layouts were made for.
        QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
        QFont::insertSubstitution("Courier New", "Liberation Mono");
        QFont::insertSubstitution("Courier New Bold", "Liberation Mono");
        QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    });
}

namespace {
QFont named(std::string_view face) {
    install_font_substitutions();
    QString name = QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size()));
    bool bold_face = name.endsWith(" Bold");
    QFont f(name);
    if (bold_face) f.setBold(true);
    return f;
}
}  // namespace

QFont font_by_name(std::string_view face, int pixel_height, int weight, bool underline) {
    QFont f = named(face);
    f.setPixelSize(pixel_height > 0 ? pixel_height : 1);
    if (weight >= 600) f.setBold(true);
    f.setUnderline(underline);
    return f;
}

QFont font_by_points(std::string_view face, int points) {
    QFont f = named(face);
    f.setPointSize(points > 0 ? points : 8);
    return f;
}

}  // namespace ui

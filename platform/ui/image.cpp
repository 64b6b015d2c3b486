/*
 * Takes pictures of a widget and of the primary screen as 32-bit images, and owns one
 * memory-mapped file at a time. The mapping belongs to the open QFile, so the two are kept and
 * dropped together. The image functions report failure as a null image, map() as a Result.
 */
#include "platform/ui/image.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <utility>

#include "platform/sys/paths.h"

namespace ui {

MappedFile::MappedFile() = default;
MappedFile::~MappedFile() {
    release();
}

// The source is left with a null pointer and size 0, so its destructor has nothing to unmap.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : file_(std::move(other.file_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::move(other.file_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::Result MappedFile::map(std::string_view path) {
    // The former mapping goes first, so it is lost even when the new file fails to map.
    release();
    auto file = std::make_unique<QFile>(QString::fromStdString(sys::to_native(path).string()));
    if (!file->open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return Result::NoMapping;
    qint64 size = file->size();
    if (size <= 0) return Result::NoMapping;
    uchar* view = file->map(0, size);
    if (!view) return Result::NoView;
    // The members are set only after both steps have succeeded; on an earlier return the local
    // QFile closes itself.
    file_ = std::move(file);
    data_ = view;
    size_ = static_cast<std::size_t>(size);
    return Result::Mapped;
}

void MappedFile::release() {
    if (file_) {
        if (data_) file_->unmap(const_cast<uchar*>(data_));
        file_->close();
        file_.reset();
    }
    data_ = nullptr;
    size_ = 0;
}

QImage render_window(const Window* window) {
    QWidget* w = window ? window->widget() : nullptr;
    if (!w || w->width() <= 0 || w->height() <= 0) return {};
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QImage grab_screen(const Rect& r) {
    if (r.width() <= 0 || r.height() <= 0) return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // A rectangle hanging over the edge is cut: left -10, width 50 becomes x 0, width 40 on a
    // screen that starts at 0.
    QRect area = QRect(r.left, r.top, r.width(), r.height()).intersected(screen->geometry());
    if (area.isEmpty()) return {};
    QImage image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

int screen_depth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

}  // namespace ui

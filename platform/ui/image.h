#pragma once
// Images of windows and of the screen, and files mapped into memory for
// reading pictures in place.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/window.h"

class QFile;

namespace ui {

// A whole file mapped into memory. The file is opened for reading and
// writing, as a picture file is, so a read-only file does not map.
class MappedFile {
  public:
    enum class Result { Mapped, NoMapping, NoView };

    MappedFile();
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the file of a program path ("Z950-1.bmp", "C:\V7\..."). A file
    // that is missing, empty or cannot be opened gives NoMapping.
    Result map(std::string_view path);
    void release();

    bool mapped() const { return data_ != nullptr; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    std::unique_ptr<QFile> file_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The window's own rendering of its widget (client area), in true colour;
// a null image when there is no widget or it has no area. What covers the
// window on the screen does not appear.
QImage render_window(const Window* window);

// The screen's pixels inside `r` (screen coordinates), clipped to the
// screen; a null image when nothing of it is on a screen.
QImage grab_screen(const Rect& r);

// Bits per pixel of the screen.
int screen_depth();

}  // namespace ui

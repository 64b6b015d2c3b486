#pragma once
// While an Unchecked lives, the thread sanitizer ignores the memory accesses
// of this thread (its locks and waits still count). Only for Qt's own work
// that hands memory over through Qt's locks, which the sanitizer cannot see
// (DEVELOPERS.md, the thread check). Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#define Z950_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define Z950_THREAD_SANITIZER 1
#endif
#endif

#if defined(Z950_THREAD_SANITIZER)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace ui::sanitizer {

class Unchecked {
  public:
#if defined(Z950_THREAD_SANITIZER)
    Unchecked() {
        __tsan_ignore_thread_begin();
    }
    ~Unchecked() {
        __tsan_ignore_thread_end();
    }
#else
    Unchecked() {}
    ~Unchecked() {}
#endif
    Unchecked(const Unchecked&) = delete;
    Unchecked& operator=(const Unchecked&) = delete;
};

}  // namespace ui::sanitizer

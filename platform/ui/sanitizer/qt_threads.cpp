// Linked into every program of a ThreadSanitizer build (cmake/Z950.cmake).
//
// The threads Qt starts for itself (its pool, where the raster engine paints
// and converts images in slices; on a display, the reader of its events) run
// only Qt's code, which is not built with the sanitizer, and take their work
// through Qt's own futex locks, which it cannot see: what Qt allocates, frees
// and copies on them reads as races with the thread that handed the work
// over, and the frames of those reports carry no names to suppress them by.
// Their memory accesses are left unchecked; every access on our own threads
// (the GUI thread and the std::threads our code starts) is checked, Qt's
// copies of our memory made there included. Work of ours never goes to a
// thread of Qt's (QtThreads in platform/ui's tests).

#include "platform/ui/sanitizer/unchecked.h"

#if defined(Z950_THREAD_SANITIZER)

#include <dlfcn.h>
#include <pthread.h>

#include <cstring>

// The sanitizer's pthread_create, by the name that GCC's runtime (a shared
// library) and clang's (linked into the program) both give it: the plain name
// is only its weak alias, which the definition below takes over. The next
// pthread_create after the program's would be the C library's in a clang
// build, and a thread the sanitizer never saw start stops the program.
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*),
                                            void*);

namespace {

struct Start {
    void* (*routine)(void*);
    void* arg;
};

void* run_unchecked(void* p) {
    const Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    // Ends with the thread, however it ends: the sanitizer stops a program
    // whose thread finishes with its accesses still ignored.
    const ui::sanitizer::Unchecked unchecked;
    return start.routine(start.arg);
}

// QThread::start, in Qt Core, is where every thread Qt starts comes from.
bool started_by_qt(void* caller) {
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "/libQt6") != nullptr;
}

}  // namespace

// Takes the place of the sanitizer's pthread_create, which it then calls.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*routine)(void*), void* arg) {
    if (!started_by_qt(__builtin_return_address(0)))
        return __interceptor_pthread_create(thread, attr, routine, arg);
    auto* start = new Start{routine, arg};
    const int failed = __interceptor_pthread_create(thread, attr, run_unchecked, start);
    if (failed) delete start;
    return failed;
}

#endif

// Linked into every program of a ThreadSanitizer build (cmake/Z950.cmake).
//
// Qt starts a child program with clone(CLONE_VM | CLONE_VFORK), and probes
// once per process whether it may: the child runs on the parent's memory
// until it starts the program or ends, while the parent waits. Clang's
// sanitizer runtime takes every clone for a fork and runs its after-fork
// steps in that child, on the parent's own state, which stops the parent at
// once (a CHECK of its runtime). Such a clone goes to the C library as it is;
// every other clone to the sanitizer. GCC's runtime is left as it is.

#include "platform/ui/sanitizer/unchecked.h"

#if defined(Z950_THREAD_SANITIZER) && defined(__clang__)

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

// The sanitizer's clone, by its own name: the plain name is only its weak
// alias, which the definition below takes over.
extern "C" int __interceptor_clone(int (*)(void*), void*, int, void*, int*, void*, pid_t*);

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFunction c_library_clone() {
    static const CloneFunction f = [] {
        void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        return libc ? reinterpret_cast<CloneFunction>(dlsym(libc, "clone")) : nullptr;
    }();
    return f;
}

}  // namespace

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
    va_list more;
    va_start(more, arg);
    int* const parent_tid = va_arg(more, int*);
    void* const tls = va_arg(more, void*);
    pid_t* const child_tid = va_arg(more, pid_t*);
    va_end(more);
    constexpr int kVfork = CLONE_VM | CLONE_VFORK;
    if ((flags & kVfork) == kVfork)
        if (const CloneFunction real = c_library_clone())
            return real(fn, stack, flags, arg, parent_tid, tls, child_tid);
    return __interceptor_clone(fn, stack, flags, arg, parent_tid, tls, child_tid);
}

#endif

// Runs a program and kills it (SIGKILL) just before its N-th write to a file
// under one of the given folders: a write, a cut, a creation or removal, a
// rename or link. Every thread of the program is followed. Linux only, for
// scripts/kill-table.
//
//   z950_kill_at_write N FOLDER... -- PROGRAM ARG...
//
// N = 0 kills nothing and prints on stderr "writes: K", the count of such
// writes of the whole run. Otherwise prints "killed at write N: CALL PATH"
// when the kill came, and ends with the program's exit status (137 when
// killed).

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_folders;

std::string link_of(const std::string& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string fd_path(pid_t tid, long fd) {
    return link_of("/proc/" + std::to_string(tid) + "/fd/" + std::to_string(fd));
}

std::string read_text(pid_t tid, unsigned long long address) {
    std::string out;
    char buf[256];
    while (out.size() < 4096) {
        iovec local{buf, sizeof buf},
            remote{reinterpret_cast<void*>(address + out.size()), sizeof buf};
        const ssize_t n = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
        if (n <= 0) break;
        const void* end = std::memchr(buf, 0, static_cast<std::size_t>(n));
        if (end) return out + std::string(buf, static_cast<const char*>(end) - buf);
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// A path argument made absolute against the directory it is relative to.
std::string path_at(pid_t tid, long dirfd, unsigned long long address) {
    const std::string p = read_text(tid, address);
    if (p.empty() || p[0] == '/') return p;
    const std::string base =
        dirfd == AT_FDCWD ? link_of("/proc/" + std::to_string(tid) + "/cwd") : fd_path(tid, dirfd);
    return base + "/" + p;
}

bool watched(const std::string& path) {
    for (const std::string& f : g_folders)
        if (path.compare(0, f.size(), f) == 0) return true;
    return false;
}

// The files a system call is about to change; empty when it changes none.
std::vector<std::string> changed_by(pid_t tid, const __ptrace_syscall_info& info,
                                    std::string& call) {
    const auto& a = info.entry.args;
    const long nr = static_cast<long>(info.entry.nr);
    auto fd = [&](int i) {
        return std::vector<std::string>{fd_path(tid, static_cast<long>(a[i]))};
    };
    auto at = [&](int dir, int path) {
        return path_at(tid, static_cast<long>(static_cast<int>(a[dir])), a[path]);
    };
    auto opening = [&](const std::string& path,
                       unsigned long long flags) -> std::vector<std::string> {
        struct stat st;
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if (((flags & O_CREAT) && !exists) || ((flags & O_TRUNC) && exists && st.st_size > 0))
            return {path};
        return {};
    };
    switch (nr) {
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_pwritev:
        case SYS_pwritev2:
        case SYS_ftruncate:
        case SYS_fallocate:
            call = "write";
            return fd(0);
        case SYS_copy_file_range:
            call = "copy";
            return fd(2);
        case SYS_sendfile:
            call = "copy";
            return fd(0);
        case SYS_openat:
            call = "create";
            return opening(at(0, 1), a[2]);
        case SYS_renameat:
        case SYS_renameat2:
            call = "rename";
            return {at(0, 1), at(2, 3)};
        case SYS_linkat:
            call = "link";
            return {at(2, 3)};
        case SYS_unlinkat:
            call = "remove";
            return {at(0, 1)};
        case SYS_mkdirat:
            call = "mkdir";
            return {at(0, 1)};
#ifdef SYS_open
        case SYS_open:
            call = "create";
            return opening(path_at(tid, AT_FDCWD, a[0]), a[1]);
        case SYS_creat:
            call = "create";
            return opening(path_at(tid, AT_FDCWD, a[0]), O_CREAT | O_TRUNC);
        case SYS_truncate:
            call = "write";
            return {path_at(tid, AT_FDCWD, a[0])};
        case SYS_rename:
            call = "rename";
            return {path_at(tid, AT_FDCWD, a[0]), path_at(tid, AT_FDCWD, a[1])};
        case SYS_link:
            call = "link";
            return {path_at(tid, AT_FDCWD, a[1])};
        case SYS_unlink:
        case SYS_rmdir:
            call = "remove";
            return {path_at(tid, AT_FDCWD, a[0])};
        case SYS_mkdir:
            call = "mkdir";
            return {path_at(tid, AT_FDCWD, a[0])};
#endif
        default:
            return {};
    }
}

}  // namespace

int main(int argc, char** argv) {
    int sep = 1;
    while (sep < argc && std::strcmp(argv[sep], "--") != 0) ++sep;
    if (argc < 4 || sep >= argc - 1 || sep < 3) {
        std::fprintf(stderr, "usage: %s N FOLDER... -- PROGRAM ARG...\n", argv[0]);
        return 2;
    }
    const long kill_at = std::atol(argv[1]);
    for (int i = 2; i < sep; ++i) {
        char real[PATH_MAX];
        g_folders.push_back(::realpath(argv[i], real) ? real : argv[i]);
    }

    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::execvp(argv[sep + 1], argv + sep + 1);
        std::perror("exec");
        _exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
                 PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);

    long count = 0;
    int exit_status = 0;
    for (;;) {
        const pid_t tid = ::waitpid(-1, &status, __WALL);
        if (tid < 0) break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (tid == child)
                exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            continue;
        }
        if (!WIFSTOPPED(status)) continue;
        const int sig = WSTOPSIG(status);
        int deliver = 0;
        if (sig == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                std::string call;
                for (const std::string& path : changed_by(tid, info, call)) {
                    if (!watched(path)) continue;
                    if (++count == kill_at) {
                        std::fprintf(stderr, "killed at write %ld: %s %s\n", count, call.c_str(),
                                     path.c_str());
                        ::kill(child, SIGKILL);
                    }
                    break;
                }
            }
        } else if (sig != SIGTRAP && sig != SIGSTOP) {
            deliver = sig;  // the program's own signals go on to it
        } else if (sig == SIGSTOP && (status >> 16) == 0 && tid != child) {
            deliver = 0;  // a new thread's first stop
        }
        ::ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
    if (kill_at == 0) std::fprintf(stderr, "writes: %ld\n", count);
    return exit_status;
}

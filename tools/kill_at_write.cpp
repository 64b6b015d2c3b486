// Runs a program and kills it (SIGKILL) just before its N-th write to a file
// under one of the given folders: a write, a cut, a creation or removal, a
// rename or link. Every thread of the program is followed. Linux only, for
// scripts/kill-table.
//
//   z950_kill_at_write N [--full=FOLDER]... FOLDER... -- PROGRAM ARG...
//
// N = 0 kills nothing and prints on stderr "writes: K", the count of such
// writes of the whole run. Otherwise prints "killed at write N: CALL PATH"
// when the kill came, and ends with the program's exit status (137 when
// killed).
//
// A folder given as --full=FOLDER is a full disk (x86-64 only): a write that
// would make a file under it longer, and a cut or reservation that would,
// fails with ENOSPC, and the free space asked of it is none; writes within a
// file, cuts back, creations of empty files, renames and removals go
// through, as on a disk that has no room left.

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <sys/user.h>
#include <sys/vfs.h>
#endif

namespace {

std::vector<std::string> g_folders;
std::vector<std::string> g_full;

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

bool under(const std::vector<std::string>& folders, const std::string& path) {
    for (const std::string& f : folders)
        if (path.compare(0, f.size(), f) == 0) return true;
    return false;
}

bool watched(const std::string& path) {
    return under(g_folders, path);
}

// A number after "NAME:" in /proc/TID/fdinfo/FD (octal for flags).
unsigned long long fdinfo(pid_t tid, long fd, const char* name, int base) {
    std::FILE* f =
        std::fopen(("/proc/" + std::to_string(tid) + "/fdinfo/" + std::to_string(fd)).c_str(), "r");
    if (!f) return 0;
    char line[256];
    unsigned long long value = 0;
    const std::size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, name, n) == 0 && line[n] == ':')
            value = std::strtoull(line + n + 1, nullptr, base);
    }
    std::fclose(f);
    return value;
}

// The bytes of an iovec array in the program.
unsigned long long iov_bytes(pid_t tid, unsigned long long address, unsigned long long count) {
    unsigned long long total = 0;
    for (unsigned long long i = 0; i < count && i < 1024; ++i) {
        iovec one{};
        iovec local{&one, sizeof one},
            remote{reinterpret_cast<void*>(address + i * sizeof(iovec)), sizeof one};
        if (::process_vm_readv(tid, &local, 1, &remote, 1, 0) != sizeof one) break;
        total += one.iov_len;
    }
    return total;
}

// Whether a call would make a file under a full folder longer: the file
// system has no room for it.
bool needs_room(pid_t tid, const __ptrace_syscall_info& info) {
    if (g_full.empty()) return false;
    const auto& a = info.entry.args;
    const long nr = static_cast<long>(info.entry.nr);
    const long fd = static_cast<long>(static_cast<int>(a[0]));
    unsigned long long end = 0;
    switch (nr) {
        case SYS_write:
        case SYS_writev: {
            const unsigned long long bytes = nr == SYS_write ? a[2] : iov_bytes(tid, a[1], a[2]);
            if (bytes == 0) return false;
            const std::string path = fd_path(tid, fd);
            if (!under(g_full, path)) return false;
            struct stat st;
            if (::stat(path.c_str(), &st) != 0) return false;
            const bool append = (fdinfo(tid, fd, "flags", 8) & O_APPEND) != 0;
            const unsigned long long at =
                append ? static_cast<unsigned long long>(st.st_size) : fdinfo(tid, fd, "pos", 10);
            return at + bytes > static_cast<unsigned long long>(st.st_size);
        }
        case SYS_pwrite64:
            end = a[3] + a[2];
            break;
        case SYS_pwritev:
        case SYS_pwritev2:
            end = a[3] + iov_bytes(tid, a[1], a[2]);
            break;
        case SYS_ftruncate:
            end = a[1];
            break;
        case SYS_fallocate:
            end = a[2] + a[3];
            break;
        default:
            return false;
    }
    const std::string path = fd_path(tid, fd);
    if (!under(g_full, path)) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && end > static_cast<unsigned long long>(st.st_size);
}

#if defined(__x86_64__)
// Where a statfs of a path under a full folder puts its answer: the free
// blocks it reports are then made none.
unsigned long long full_statfs_buffer(pid_t tid, const __ptrace_syscall_info& info) {
    if (g_full.empty()) return 0;
    const auto& a = info.entry.args;
    const long nr = static_cast<long>(info.entry.nr);
    std::string path;
    if (nr == SYS_statfs)
        path = path_at(tid, AT_FDCWD, a[0]);
    else if (nr == SYS_fstatfs)
        path = fd_path(tid, static_cast<long>(static_cast<int>(a[0])));
    else
        return 0;
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real)) path = real;
    return under(g_full, path) ? a[1] : 0;
}

void report_no_room(pid_t tid, unsigned long long buffer) {
    const unsigned long long none[2] = {0, 0};
    static_assert(offsetof(struct statfs, f_bavail) ==
                  offsetof(struct statfs, f_bfree) + sizeof(none[0]));
    iovec local{const_cast<unsigned long long*>(none), sizeof none},
        remote{reinterpret_cast<void*>(buffer + offsetof(struct statfs, f_bfree)), sizeof none};
    ::process_vm_writev(tid, &local, 1, &remote, 1, 0);
}

// The call is not made (an invalid number takes its place); its exit then
// reports `err`.
void skip_call(pid_t tid) {
    user_regs_struct regs{};
    ::ptrace(PTRACE_GETREGS, tid, nullptr, &regs);
    regs.orig_rax = static_cast<unsigned long long>(-1);
    ::ptrace(PTRACE_SETREGS, tid, nullptr, &regs);
}
void fail_call(pid_t tid, int err) {
    user_regs_struct regs{};
    ::ptrace(PTRACE_GETREGS, tid, nullptr, &regs);
    regs.rax = static_cast<unsigned long long>(-static_cast<long long>(err));
    ::ptrace(PTRACE_SETREGS, tid, nullptr, &regs);
}
#endif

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
        std::fprintf(stderr, "usage: %s N [--full=FOLDER]... FOLDER... -- PROGRAM ARG...\n",
                     argv[0]);
        return 2;
    }
    const long kill_at = std::atol(argv[1]);
    for (int i = 2; i < sep; ++i) {
        const bool full = std::strncmp(argv[i], "--full=", 7) == 0;
        const char* folder = full ? argv[i] + 7 : argv[i];
        char real[PATH_MAX];
        (full ? g_full : g_folders).push_back(::realpath(folder, real) ? real : folder);
    }
#if !defined(__x86_64__)
    if (!g_full.empty()) {
        std::fprintf(stderr, "%s: --full needs x86-64\n", argv[0]);
        return 2;
    }
#endif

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
    // Threads whose call in progress was skipped: its exit reports no room;
    // and those asking for the free space of a full folder, with where the
    // answer goes.
    std::vector<pid_t> refused;
    std::vector<std::pair<pid_t, unsigned long long>> asking;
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
            const long got = ::ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info);
            if (got > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY) {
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
#if defined(__x86_64__)
                if (needs_room(tid, info)) {
                    skip_call(tid);
                    refused.push_back(tid);
                }
                if (const unsigned long long buffer = full_statfs_buffer(tid, info))
                    asking.emplace_back(tid, buffer);
#endif
            } else if (got > 0 && info.op == PTRACE_SYSCALL_INFO_EXIT) {
#if defined(__x86_64__)
                if (const auto it = std::find(refused.begin(), refused.end(), tid);
                    it != refused.end()) {
                    fail_call(tid, ENOSPC);
                    refused.erase(it);
                }
                for (auto it = asking.begin(); it != asking.end(); ++it) {
                    if (it->first != tid) continue;
                    if (static_cast<long long>(info.exit.rval) == 0)
                        report_no_room(tid, it->second);
                    asking.erase(it);
                    break;
                }
#endif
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

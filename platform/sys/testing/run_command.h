#pragma once
// Test support: runs a shell command (an independent reader of our files) and
// returns what it printed, stderr included.

#include <cstdio>
#include <string>

namespace sys::testing {

inline std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace sys::testing

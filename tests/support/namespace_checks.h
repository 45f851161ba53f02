#pragma once
// For tests that change routes and addresses: they run only inside a network namespace of
// their own (tests/support/with-demo-env), and read the system's state back as text.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ostrel::test {

inline std::string run_text(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof(buf), p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Whether this process's network namespace differs from the one the harness started in.
inline bool outside_the_root_namespace() {
    const char* root = std::getenv("OSTREL_TEST_ROOT_NETNS");
    struct stat self {};
    if (root == nullptr || stat("/proc/self/ns/net", &self) != 0) return false;
    return std::to_string(self.st_ino) != root;
}

}  // namespace ostrel::test

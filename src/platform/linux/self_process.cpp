/*
 * Finds the running executable and starts programs without waiting for them, passing on this
 * process's environment with chosen variables replaced.
 */
#include "platform/self_process.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace ostrel {

std::vector<std::string> process_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void attach_parent_console() {}

Result<std::string> current_executable_path() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a longer path without an error, so a result that fills all 4096 bytes may be
    // incomplete and counts as a failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
        return fail(std::string("cannot find the running executable: ") + std::strerror(errno));
    }
    path.resize(static_cast<std::size_t>(n));
    return path;
}

Status<> spawn_detached(const std::string& executable, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env_set) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : env_set) {
            // The "=" is part of the comparison: setting HOME replaces "HOME=/a" but leaves
            // "HOMEDIR=/b" alone.
            if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        }
        if (!replaced) env_strings.push_back(entry);
    }
    for (const auto& [name, value] : env_set) env_strings.push_back(name + "=" + value);

    std::vector<char*> argv;
    std::string program = executable;
    argv.push_back(program.data());
    std::vector<std::string> arg_copies = args;
    for (auto& a : arg_copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Pointers are taken only once env_strings is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv.data(), envp.data());
    // posix_spawn returns its error number instead of setting errno.
    if (rc != 0) return fail(std::string("cannot start ") + executable + ": " + std::strerror(rc));
    return ok_status();
}

}  // namespace ostrel

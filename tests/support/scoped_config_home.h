#pragma once
// A fresh temporary folder that is the configuration home ($XDG_CONFIG_HOME) while the object
// lives, so that a test never reads or writes the real session. At its end the variable is as it
// was before and the folder is gone.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace ostrel::test {

class ScopedConfigHome {
public:
    // The folder is /tmp/<prefix>-XXXXXX; the configuration home is `inside` it (the folder
    // itself when empty). `made()` is false when the folder cannot be made.
    explicit ScopedConfigHome(const std::string& prefix, const std::string& inside = {}) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        home_ = inside.empty() ? folder_ : folder_ / inside;
        if (const char* old = std::getenv(VARIABLE)) before_ = old;
        setenv(VARIABLE, home_.c_str(), 1);
    }
    ScopedConfigHome(ScopedConfigHome&& other) noexcept
        : folder_(std::exchange(other.folder_, {})), home_(std::move(other.home_)), before_(std::move(other.before_)) {}
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(ScopedConfigHome&&) = delete;
    ~ScopedConfigHome() {
        if (folder_.empty()) return;
        if (before_) {
            setenv(VARIABLE, before_->c_str(), 1);
        } else {
            unsetenv(VARIABLE);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    bool made() const { return !folder_.empty(); }
    // The temporary folder, removed at the end.
    const std::filesystem::path& folder() const { return folder_; }
    // The configuration home, as $XDG_CONFIG_HOME names it.
    const std::filesystem::path& home() const { return home_; }
    // Where the program keeps its session and key file under that home.
    std::filesystem::path config_dir() const { return home_ / "OstrelVPN" / "ostrel" / "config"; }

private:
    static constexpr const char* VARIABLE = "XDG_CONFIG_HOME";
    std::filesystem::path folder_;
    std::filesystem::path home_;
    std::optional<std::string> before_;
};

}  // namespace ostrel::test

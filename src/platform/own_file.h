#pragma once
// A file of this program's own in a shared folder (the temporary folder), opened for writing
// and emptied. A link in its place, a file with more than one name, something that is not a
// plain file or (Linux) a file of another user is refused, so that a name planted there cannot
// make this program write somewhere else. A new file gets access for its owner only.

#include <filesystem>
#include <memory>
#include <string_view>

#include "common/result.h"

namespace ostrel {

class OwnFile {
public:
    // Fails with the system's error text, or with "not a file of this program's own".
    static Result<std::unique_ptr<OwnFile>> open_empty(const std::filesystem::path& path);
    virtual ~OwnFile() = default;
    virtual Status<> write(std::string_view bytes) = 0;
};

inline constexpr const char* NOT_OWN_FILE = "not a file of this program's own";

}  // namespace ostrel

#pragma once
// Files that hold a secret for a system service and that no ordinary user may read.
// Windows: an access list that grants access to the Administrators group and the LocalSystem
// account only, set also on a folder or file that already exists. Linux: the owner only
// (folder 0700, file 0600). On both, a folder or file that is a link is refused.

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace ostrel {

// Creates the folder with its missing parents and protects the folder itself. Fails with the
// system's error text.
Status<> create_protected_dir(const std::filesystem::path& dir);

// Creates or replaces the file, protected, with the content. Fails with the system's error text.
Status<> write_protected_file(const std::filesystem::path& file, std::string_view content);

}  // namespace ostrel

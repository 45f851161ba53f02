#include "platform/wireguard_tools.h"

#include "common/path_text.h"

namespace ostrel {

std::string wg_tool_program(const std::filesystem::path& wireguard_exe) {
    return path_to_utf8(wireguard_exe.parent_path() / L"wg.exe");
}

}  // namespace ostrel

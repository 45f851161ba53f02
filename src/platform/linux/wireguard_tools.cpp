#include "platform/wireguard_tools.h"

namespace ostrel {

std::string wg_tool_program(const std::filesystem::path&) { return "wg"; }

}  // namespace ostrel

#include <string>

#include "platform/process_runner.h"

namespace ostrel {

std::chrono::milliseconds command_deadline(std::string_view program) {
    using std::chrono::seconds;
    if (program == "powershell") return seconds(20);
    if (program == "netsh" || program == "route" || program == "net") return seconds(10);
    // The statistics tool is read by the status poll, which must not stall behind it.
    if (program.ends_with("wg.exe") || program == "wg" || program.ends_with("/wg")) return seconds(5);
    return seconds(30);  // wireguard.exe installing or removing its tunnel service, and the rest
}

std::string deadline_text(std::string_view program, std::chrono::milliseconds deadline) {
    // Whole seconds as they are, anything shorter with its fraction ("0.25 s").
    const long long ms = deadline.count();
    std::string amount = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        amount += "." + fraction;
    }
    return std::string(program) + " did not finish in " + amount + " s";
}

}  // namespace ostrel

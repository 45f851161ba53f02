#pragma once
// Outside programs: started without a console window, input closed, both outputs captured,
// waited for; output read as UTF-8 with invalid sequences replaced.
// Windows: system programs ("netsh", "route", "powershell", "net") are started by full path
// from System32, never through the search path. Linux: the runner recognises exactly these
// Windows command shapes and performs the same change with iproute2 (and resolvectl for DNS).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace ostrel {

// The PowerShell text that prints the next hop of the IPv4 default route with the lowest route
// metric: run by the tunnel paths as "powershell" "-NoProfile" "-NonInteractive" "-Command" and it.
inline constexpr std::string_view GATEWAY_QUERY =
    "(Get-NetRoute -DestinationPrefix '0.0.0.0/0' -ErrorAction SilentlyContinue | Sort-Object "
    "RouteMetric | Select-Object -First 1).NextHop";

// The same for IPv6: prints the next hop and the interface index of the IPv6 default route with
// the lowest route metric, separated by a space (an IPv6 next hop is only known with its link).
inline constexpr std::string_view GATEWAY_QUERY_V6 =
    "Get-NetRoute -DestinationPrefix '::/0' -ErrorAction SilentlyContinue | Sort-Object RouteMetric | "
    "Select-Object -First 1 | ForEach-Object { $_.NextHop + ' ' + $_.ifIndex }";

struct CommandOutput {
    std::optional<int> exit_code;  // none when the program ended without one (killed)
    std::string out;
    std::string err;
    // Set when the program ran past its deadline and was killed with its children.
    std::optional<std::chrono::milliseconds> timed_out = std::nullopt;
    bool succeeded() const { return exit_code && *exit_code == 0 && !timed_out; }
};

// How long a program may run: a few seconds for the system's route, address and DNS commands,
// longer for PowerShell (slow to start) and for installing or removing a tunnel service.
std::chrono::milliseconds command_deadline(std::string_view program);

// "<program> did not finish in N s".
std::string deadline_text(std::string_view program, std::chrono::milliseconds deadline);

// `program` is a bare system program name as above, or a full path. Fails with a text when
// the program cannot be started. A program still running at its deadline is killed with every
// process it started (Linux: its process group; Windows: its job object) and the output says so.
Result<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args);
Result<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args,
                                  std::chrono::milliseconds deadline);

}  // namespace ostrel

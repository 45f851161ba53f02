#include "platform/process_runner.h"

#include <net/if.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/linux/process_spawn.h"

// Linux stand-in for the Windows system programs the tunnel code runs. The tunnel code builds
// the exact Windows argument lists; here each recognised shape is carried out with iproute2
// (routes) or resolvectl (DNS servers), and the outcome is reported the way the Windows program
// would: exit code 0 with its output, or a non-zero code with an error line.
namespace ostrel {
namespace {

using Args = std::vector<std::string>;

CommandOutput failed_with(std::string err, int code = 1) {
    return CommandOutput{code, "", std::move(err) + "\r\n"};
}

std::string_view after(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix) ? text.substr(prefix.size()) : std::string_view{};
}

bool is_ipv6(std::string_view address) { return address.find(':') != std::string_view::npos; }

// The interface name of a decimal index, as netsh accepts "interface=12" or "name=12".
std::optional<std::string> interface_name(std::string_view index_text) {
    unsigned index = 0;
    const auto [end, ec] = std::from_chars(index_text.data(), index_text.data() + index_text.size(), index);
    if (ec != std::errc{} || end != index_text.data() + index_text.size() || index == 0) return std::nullopt;
    char name[IF_NAMESIZE];
    if (::if_indextoname(index, name) == nullptr) return std::nullopt;
    return std::string(name);
}

const char* ip_program() {
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (::access(path, X_OK) == 0) return path;
    }
    return "ip";
}

std::optional<std::string> resolvectl_program() {
    for (const char* path : {"/usr/bin/resolvectl", "/bin/resolvectl"}) {
        if (::access(path, X_OK) == 0) return std::string(path);
    }
    return std::nullopt;
}

// The time left to the stand-ins of the Windows programs, for the programs they run in turn.
using Limit = std::chrono::milliseconds;

Result<CommandOutput> run_ip(const Args& args, Limit limit) { return spawn_and_wait(ip_program(), args, limit); }

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < line.size();) {
        const auto space = line.find(' ', i);
        const auto end = space == std::string_view::npos ? line.size() : space;
        if (end > i) words.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

// The "powershell" gateway queries: the next hop of the default route of the family with the
// lowest metric; for IPv6 followed by a space and the index of the interface it lies on.
Result<CommandOutput> default_gateway(bool v6, Limit limit) {
    auto shown = run_ip({v6 ? "-6" : "-4", "route", "show", "default"}, limit);
    if (!shown || !shown->succeeded()) return shown;
    std::optional<std::string> best;
    long best_metric = LONG_MAX;
    std::string_view rest = shown->out;
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        const auto words = words_of(line);
        std::optional<std::string_view> via, dev;
        long metric = 0;
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            if (words[i] == "via") via = words[i + 1];
            if (words[i] == "dev") dev = words[i + 1];
            if (words[i] == "metric") metric = std::strtol(std::string(words[i + 1]).c_str(), nullptr, 10);
        }
        if (!via || metric >= best_metric) continue;
        std::string hop(*via);
        if (v6) {
            const unsigned index = dev ? ::if_nametoindex(std::string(*dev).c_str()) : 0;
            if (index == 0) continue;
            hop += " " + std::to_string(index);
        }
        best = std::move(hop);
        best_metric = metric;
    }
    return CommandOutput{0, best ? *best + "\r\n" : "", ""};
}

// route add R mask 255.255.255.255 G metric 1 / route delete R [mask 255.255.255.255 G]
std::optional<Result<CommandOutput>> route_command(const Args& a, Limit limit) {
    if (a.size() == 7 && a[0] == "add" && a[2] == "mask" && a[3] == "255.255.255.255" && a[5] == "metric") {
        const bool v6 = is_ipv6(a[1]);
        return run_ip({v6 ? "-6" : "-4", "route", "add", a[1] + (v6 ? "/128" : "/32"), "via", a[4], "metric", a[6]}, limit);
    }
    if ((a.size() == 2 || (a.size() == 5 && a[2] == "mask" && a[3] == "255.255.255.255")) && a[0] == "delete") {
        const bool v6 = is_ipv6(a[1]);
        Args ip{v6 ? "-6" : "-4", "route", "del", a[1] + (v6 ? "/128" : "/32")};
        if (a.size() == 5) ip.insert(ip.end(), {"via", a[4]});
        return run_ip(ip, limit);
    }
    return std::nullopt;
}

// netsh interface ipv4|ipv6 add route prefix=P interface=I [nexthop=G] metric=1 store=active
// netsh interface ipv4|ipv6 delete route prefix=P interface=I [nexthop=G] store=active
std::optional<Result<CommandOutput>> netsh_route(const Args& a, Limit limit) {
    if (a.size() < 7 || a[3] != "route" || a.back() != "store=active") return std::nullopt;
    const bool add = a[2] == "add" && a[a.size() - 2] == "metric=1";
    const bool del = a[2] == "delete";
    const std::size_t fixed = add ? 8 : 7;  // without the next hop
    if (!(add || del) || (a.size() != fixed && a.size() != fixed + 1)) return std::nullopt;
    const std::string_view prefix = after(a[4], "prefix=");
    const std::string_view index = after(a[5], "interface=");
    const std::string_view hop = a.size() == fixed + 1 ? after(a[6], "nexthop=") : std::string_view{};
    if (prefix.empty() || index.empty() || (a.size() == fixed + 1 && hop.empty())) return std::nullopt;
    const auto name = interface_name(index);
    if (!name) return Result<CommandOutput>(failed_with("Element not found."));
    Args ip{a[1] == "ipv6" ? "-6" : "-4", "route", add ? "add" : "del", std::string(prefix)};
    if (!hop.empty()) ip.insert(ip.end(), {"via", std::string(hop)});
    ip.insert(ip.end(), {"dev", *name});
    if (add) ip.insert(ip.end(), {"metric", "1"});
    return run_ip(ip, limit);
}

// The DNS servers resolvectl reports for the interface, in order.
Result<Args> current_dns(const std::string& resolvectl, const std::string& name, Limit limit) {
    auto shown = spawn_and_wait(resolvectl, {"dns", name}, limit);
    if (!shown) return fail(shown.error());
    if (!shown->succeeded()) return fail(shown->err);
    Args servers;
    const std::string_view text = shown->out;
    const auto colon = text.find("):");
    std::string_view rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 2);
    while (!rest.empty()) {
        const auto begin = rest.find_first_not_of(" \n");
        if (begin == std::string_view::npos) break;
        const auto end = rest.find_first_of(" \n", begin);
        servers.emplace_back(rest.substr(begin, end == std::string_view::npos ? end : end - begin));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    return servers;
}

// netsh interface ipv4|ipv6 set dnsservers name=I static D primary validate=no
// netsh interface ipv4|ipv6 add dnsservers name=I D index=k validate=no
// netsh interface ipv4|ipv6 set dnsservers name=I dhcp
// resolvectl keeps one list for both families: each command changes only its family's part.
std::optional<Result<CommandOutput>> netsh_dns(const Args& a, Limit limit) {
    if (a.size() < 5 || a[3] != "dnsservers") return std::nullopt;
    const bool set_static = a.size() == 9 && a[2] == "set" && a[5] == "static" && a[7] == "primary" &&
                            a[8] == "validate=no";
    const bool add = a.size() == 8 && a[2] == "add" && a[6].starts_with("index=") && a[7] == "validate=no";
    const bool dhcp = a.size() == 6 && a[2] == "set" && a[5] == "dhcp";
    const std::string_view index = after(a[4], "name=");
    if (!(set_static || add || dhcp) || index.empty()) return std::nullopt;
    const bool v6 = a[1] == "ipv6";
    const auto name = interface_name(index);
    if (!name) return Result<CommandOutput>(failed_with("Element not found."));
    const auto resolvectl = resolvectl_program();
    if (!resolvectl) {
        return Result<CommandOutput>(
            failed_with("resolvectl is not installed: the DNS servers of " + *name + " were not changed."));
    }
    auto current = current_dns(*resolvectl, *name, limit);
    if (!current) return Result<CommandOutput>(failed_with(current.error()));
    Args servers;
    for (auto& server : *current) {
        if (add || is_ipv6(server) != v6) servers.push_back(std::move(server));
    }
    if (!dhcp) servers.push_back(a[set_static ? 6 : 5]);
    if (servers.empty()) return spawn_and_wait(*resolvectl, {"revert", *name}, limit);
    Args args{"dns", *name};
    args.insert(args.end(), servers.begin(), servers.end());
    return spawn_and_wait(*resolvectl, args, limit);
}

std::optional<Result<CommandOutput>> netsh_command(const Args& a, Limit limit) {
    if (a.size() < 4 || a[0] != "interface" || (a[1] != "ipv4" && a[1] != "ipv6")) return std::nullopt;
    if (auto r = netsh_route(a, limit)) return r;
    return netsh_dns(a, limit);
}

// "net session" succeeds only with administrator rights: here, for root.
CommandOutput net_session() {
    if (::geteuid() == 0) return CommandOutput{0, "There are no entries in the list.\r\n", ""};
    return failed_with("System error 5 has occurred.\r\n\r\nAccess is denied.", 2);
}

std::optional<Result<CommandOutput>> windows_command(const std::string& program, const Args& args, Limit limit) {
    if (program == "net" && args == Args{"session"}) return Result<CommandOutput>(net_session());
    for (const bool v6 : {false, true}) {
        const std::string query(v6 ? GATEWAY_QUERY_V6 : GATEWAY_QUERY);
        if (program == "powershell" && args == Args{"-NoProfile", "-NonInteractive", "-Command", query}) {
            return default_gateway(v6, limit);
        }
    }
    if (program == "route") return route_command(args, limit);
    if (program == "netsh") return netsh_command(args, limit);
    return std::nullopt;
}

bool is_windows_program(const std::string& program) {
    return program == "net" || program == "powershell" || program == "route" || program == "netsh";
}

}  // namespace

Result<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args) {
    return run_command(program, args, command_deadline(program));
}

Result<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args,
                                  std::chrono::milliseconds deadline) {
    if (auto emulated = windows_command(program, args, deadline)) return std::move(*emulated);
    if (is_windows_program(program)) {
        // A shape this stand-in does not know: fail the way an unknown command line would.
        return CommandOutput{1, "", "The syntax of this command is not supported on this system.\r\n"};
    }
    return spawn_and_wait(program, args, deadline);
}

}  // namespace ostrel

#include "platform/route_table.h"

#include <net/if.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os_error.h"

// The kernel's own listings of the main routing table of this network namespace.
namespace ostrel {
namespace {

template <class T>
bool hex(const std::string& text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc{} && end == text.data() + text.size();
}

// /proc/net/route: "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", addresses as
// the hexadecimal of the 32-bit word that holds them in network order.
void ipv4_routes(const std::string& name, std::vector<RoutePrefix>& out) {
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        std::uint32_t dest = 0, bits = 0;
        if (iface != name || !hex(destination, dest) || !hex(mask, bits)) continue;
        RoutePrefix prefix;
        std::memcpy(prefix.address.bytes.data(), &dest, 4);
        prefix.length = static_cast<unsigned>(std::popcount(bits));
        out.push_back(prefix);
    }
}

// /proc/net/ipv6_route: "destination prefix-length source source-length next-hop metric refcnt
// use flags iface", addresses as 32 hexadecimal digits in network order.
void ipv6_routes(const std::string& name, std::vector<RoutePrefix>& out) {
    std::ifstream in("/proc/net/ipv6_route");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string destination, length, source, source_length, hop, metric, refcnt, use, flags, iface;
        if (!(fields >> destination >> length >> source >> source_length >> hop >> metric >> refcnt >> use >> flags >>
              iface)) {
            continue;
        }
        RoutePrefix prefix;
        prefix.address.v6 = true;
        bool ok = iface == name && destination.size() == 32 && hex(length, prefix.length);
        for (std::size_t i = 0; ok && i < 16; ++i) ok = hex(destination.substr(2 * i, 2), prefix.address.bytes[i]);
        if (ok) out.push_back(prefix);
    }
}

}  // namespace

Result<std::vector<RoutePrefix>> interface_routes(std::uint32_t if_index) {
    char name[IF_NAMESIZE] = {};
    if (::if_indextoname(if_index, name) == nullptr) return fail(last_os_error_text());
    std::vector<RoutePrefix> routes;
    ipv4_routes(name, routes);
    ipv6_routes(name, routes);
    return routes;
}

}  // namespace ostrel

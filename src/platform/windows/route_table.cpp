/*
 * Lists the destination prefixes, IPv4 and IPv6, that the system's routing table holds for one
 * network interface. An interface without routes gives an empty list, not an error.
 */
#include "platform/route_table.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// winsock2.h before windows.h
#include <iphlpapi.h>
#include <netioapi.h>
#include <windows.h>

#include <cstring>

#include "platform/os_error.h"

namespace ostrel {

Result<std::vector<RoutePrefix>> interface_routes(std::uint32_t if_index) {
    PMIB_IPFORWARD_TABLE2 table = nullptr;
    if (const DWORD rc = GetIpForwardTable2(AF_UNSPEC, &table); rc != NO_ERROR) {
        return fail(os_error_text(static_cast<int>(rc)));
    }
    std::vector<RoutePrefix> routes;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPFORWARD_ROW2& row = table->Table[i];
        if (row.InterfaceIndex != if_index) continue;
        const SOCKADDR_INET& destination = row.DestinationPrefix.Prefix;
        RoutePrefix prefix;
        prefix.length = row.DestinationPrefix.PrefixLength;
        if (destination.si_family == AF_INET) {
            std::memcpy(prefix.address.bytes.data(), &destination.Ipv4.sin_addr, 4);
        } else if (destination.si_family == AF_INET6) {
            prefix.address.v6 = true;
            std::memcpy(prefix.address.bytes.data(), &destination.Ipv6.sin6_addr, 16);
        } else {
            continue;
        }
        routes.push_back(prefix);
    }
    // The system allocated the table, and it must be released with this call once the rows are
    // copied.
    FreeMibTable(table);
    return routes;
}

}  // namespace ostrel

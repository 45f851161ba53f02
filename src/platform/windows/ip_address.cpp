#include "platform/ip_address.h"

#include <memory>

#include "platform/os_error.h"
#include "platform/socket_convert.h"
#include "platform/windows/winsock.h"

namespace ostrel {

Result<std::vector<SocketAddress>> resolve_host(const std::string& host, std::uint16_t port) {
    if (auto ready = win::winsock_ready(); !ready) return fail(std::move(ready.error()));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // getaddrinfo answers with a Windows sockets error code, which has a system text.
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) return fail(os_error_text(rc));
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    return from_addrinfo(found, port);
}

}  // namespace ostrel

/*
 * Decides which URLs the API may be reached at. An https scheme is accepted whatever the host,
 * while for http the host is cut out of the URL and must be a loopback name or address.
 */
#include "service/base_url.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/ip_address.h"

namespace ostrel {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The host of an http URL's authority, without user information, port or IPv6 brackets.
std::string host_of(std::string_view rest) {
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // An IPv6 address contains colons itself, so its end is the bracket and not the first colon.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        return std::string(authority.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return lower(authority.substr(0, authority.find(':')));
}

bool is_loopback(const std::string& host) {
    if (host == "localhost") return true;
    const auto address = IpAddress::parse(host);
    if (!address) return false;
    if (!address->v6) return address->bytes[0] == 127;
    return *address == *IpAddress::parse("::1");
}

}  // namespace

Status<> check_api_base_url(std::string_view url) {
    const std::string scheme = lower(url.substr(0, url.find("://")));
    if (scheme == "https") return ok_status();
    // A text without "://" is taken whole as the scheme, so a bare "http" gets this far; the
    // second test stops it before 3 is added to npos.
    if (scheme == "http" && url.find("://") != std::string_view::npos &&
        is_loopback(host_of(url.substr(url.find("://") + 3)))) {
        return ok_status();
    }
    return fail("OSTREL_API must be an https URL (plain http only to this machine, whose traffic does not leave it): " +
                std::string(url));
}

}  // namespace ostrel

/*
 * Takes the TLS trust locations from the environment; a variable that is set but empty counts as
 * not set.
 */
#include "platform/tls_trust.h"

#include <cstdlib>

namespace ostrel {
namespace {

std::optional<std::string> non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

TlsTrust system_tls_trust() { return TlsTrust{non_empty_env("SSL_CERT_FILE"), non_empty_env("SSL_CERT_DIR"), false}; }

}  // namespace ostrel

#include "platform/tls_trust.h"

namespace ostrel {

// The HTTP client reads the certificates of the Windows store itself.
TlsTrust system_tls_trust() { return {std::nullopt, std::nullopt, true}; }

}  // namespace ostrel

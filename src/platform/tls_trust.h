#pragma once
// Where the TLS client finds the trusted certificate authorities of the system.

#include <optional>
#include <string>

namespace ostrel {

struct TlsTrust {
    std::optional<std::string> ca_file;  // a bundle of trusted certificates (PEM)
    std::optional<std::string> ca_dir;   // a folder of hashed certificates
    bool native_store = false;           // the operating system's own certificate store
};

// Linux: the usual OpenSSL settings SSL_CERT_FILE and SSL_CERT_DIR when set (the HTTP client's
// built-in bundle would otherwise win over them), else the HTTP client's system defaults.
// Windows: the system certificate store.
TlsTrust system_tls_trust();

}  // namespace ostrel

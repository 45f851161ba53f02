#pragma once
// The device key pair and the signed-in session kept in the session file.

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "common/secret.h"

namespace ostrel {

struct KeyPair {
    Secret private_key;
    std::string public_key;
};

// Move-only: its three secrets are wiped when it goes.
struct Session {
    Secret account_number;
    Secret token;
    Secret private_key;
    std::string public_key;
    std::int64_t device_id = 0;
    std::string device_name;
    std::string tunnel_ip;
    std::string tunnel_ip6;
    std::optional<std::int64_t> exit_id;
    bool operator==(const Session&) const = default;
    Session clone() const;
};

// What the window shows of a session: none of its secrets.
struct SessionIdentity {
    std::string device_name;
    std::string tunnel_ip;
    std::optional<std::int64_t> exit_id;
    bool operator==(const SessionIdentity&) const = default;
};

SessionIdentity identity_of(const Session& session);

inline constexpr const char* SESSION_FILE = "session.json";

Result<KeyPair> new_key_pair();
Result<std::string> config_dir();
std::optional<Session> load_session();
Status<> save_session(const Session& session);
Status<> remove_session();
// Removes the temporary files that saves killed halfway left beside the session file (each may
// hold a sealed session). Only at start, while no other copy of the program runs.
void remove_stale_session_files();

}  // namespace ostrel

#pragma once
// The device key pair and the signed-in session kept in the session file.

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"

namespace ostrel {

struct KeyPair {
    std::string private_key;
    std::string public_key;
};

struct Session {
    std::string account_number;
    std::string token;
    std::string private_key;
    std::string public_key;
    std::int64_t device_id = 0;
    std::string device_name;
    std::string tunnel_ip;
    std::string tunnel_ip6;
    std::optional<std::int64_t> exit_id;
    bool operator==(const Session&) const = default;
};

inline constexpr const char* SESSION_FILE = "session.json";

Result<KeyPair> new_key_pair();
Result<std::string> config_dir();
std::optional<Session> load_session();
Status<> save_session(const Session& session);
Status<> remove_session();

}  // namespace ostrel

/*
 * Callers obtain an ApiClient from one of its two factories and own it through the interface.
 * login needs no token and gives a Granted, whose token the account, exit and logout calls then
 * take. Failures come back as an ApiError, whose variant lets a caller tell an ended session from
 * a refusal and from a service that was not reached.
 */
#pragma once
// The client of the service's HTTPS JSON API: six blocking calls, each giving its result or
// an ApiError.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/result.h"
#include "service/records.h"

namespace ostrel {

inline constexpr const char* USER_AGENT = "ostrel-desktop/0.1.0";
// 20 seconds, the limit for a client made by create; with_timeout takes any other.
inline constexpr std::chrono::milliseconds API_TIMEOUT{20000};
inline constexpr std::chrono::milliseconds REFRESH_API_TIMEOUT{5000};

// Holds exactly one of the four cases. decode_json_response gives SessionExpired for status 401,
// Unreachable when sending or reading the body failed, and Service for a success reply it cannot
// parse; refused_error chooses the case for the remaining statuses.
struct ApiError {
    struct DeviceLimit {
        std::vector<std::string> device_names;
        bool operator==(const DeviceLimit&) const = default;
    };
    struct SessionExpired {
        // Even an empty case needs its own equality, because a std::variant can be compared only
        // if all its alternatives can.
        bool operator==(const SessionExpired&) const = default;
    };
    struct Service {
        std::string message;
        bool operator==(const Service&) const = default;
    };
    struct Unreachable {
        std::string http_error;
        bool operator==(const Unreachable&) const = default;
    };
    std::variant<DeviceLimit, SessionExpired, Service, Unreachable> value;
    bool operator==(const ApiError&) const = default;

    bool is_session_expired() const { return std::holds_alternative<SessionExpired>(value); }
};

std::string api_error_text(const ApiError& error);

template <class T>
using ApiResult = Result<T, ApiError>;

class ApiClient {
public:
    static Result<std::unique_ptr<ApiClient>> with_timeout(const std::string& base_url,
                                                           std::chrono::milliseconds timeout);
    static Result<std::unique_ptr<ApiClient>> create(const std::string& base_url);  // API_TIMEOUT
    // Virtual because the client is destroyed through a pointer to this base.
    virtual ~ApiClient() = default;

    // Comes without trailing slashes, so it can differ from the text given to the factory.
    virtual const std::string& base_url() const = 0;

    virtual ApiResult<Granted> login(const std::string& account_number, const std::string& public_key) = 0;
    virtual ApiResult<Account> get_account(const std::string& token) = 0;
    virtual ApiResult<std::vector<Relay>> list_relays() = 0;
    virtual ApiResult<std::vector<Exit>> list_exits(const std::string& token) = 0;
    virtual ApiResult<Unit> select_exit(const std::string& token, std::optional<std::int64_t> exit_id) = 0;
    virtual ApiResult<Unit> logout(const std::string& token) = 0;
};

}  // namespace ostrel

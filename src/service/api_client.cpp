/*
 * Implements the API client by sending JSON over HTTP. A call builds its path and, where it has
 * one, its body, and sends them with get or post through the one transport the client owns. The
 * outcome then goes to decode_json_response with the matching parser, or to check_empty_response
 * where the reply's content does not matter. The token travels as a pointer that is null for login
 * and the relay list.
 */
#include "service/api_client.h"

#include <nlohmann/json.hpp>

#include "service/account_records.h"
#include "service/api_response.h"
#include "service/exit_records.h"
#include "service/http_transport.h"

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

// By default dump throws on a string that is not valid UTF-8; with replace, the bad bytes become
// U+FFFD. An indent of -1 keeps the text on one line.
std::string compact(const Json& body) { return body.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string without_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

class CurlApiClient final : public ApiClient {
public:
    CurlApiClient(std::string base_url, std::unique_ptr<HttpTransport> transport)
        : base_url_(std::move(base_url)), transport_(std::move(transport)) {}

    const std::string& base_url() const override { return base_url_; }

    ApiResult<Granted> login(const std::string& account_number, const std::string& public_key) override {
        // An ordered_json keeps its keys in the order they are set, so account_number comes first
        // in the body.
        Json body;
        body["account_number"] = account_number;
        body["public_key"] = public_key;
        return decode_json_response(post("/api/v1/login", nullptr, compact(body)), parse_granted);
    }

    ApiResult<Account> get_account(const std::string& token) override {
        return decode_json_response(get("/api/v1/account", &token), parse_account);
    }

    ApiResult<std::vector<Relay>> list_relays() override {
        return decode_json_response(get("/api/v1/relays", nullptr), parse_relay_list);
    }

    ApiResult<std::vector<Exit>> list_exits(const std::string& token) override {
        return decode_json_response(get("/api/v1/exits", &token), parse_exit_list);
    }

    ApiResult<Unit> select_exit(const std::string& token, std::optional<std::int64_t> exit_id) override {
        Json body;
        // A missing exit is sent as {"exit_id":null}; the key is not left out.
        body["exit_id"] = exit_id ? Json(*exit_id) : Json(nullptr);
        return check_empty_response(post("/api/v1/exit", &token, compact(body)));
    }

    ApiResult<Unit> logout(const std::string& token) override {
        return check_empty_response(post("/api/v1/logout", &token, std::nullopt));
    }

private:
    // The token is passed on as a pointer to the caller's string, which has to stay alive until
    // send returns.
    HttpOutcome get(const char* path, const std::string* token) {
        return transport_->send({HttpRequest::Method::Get, base_url_ + path, token, std::nullopt});
    }

    HttpOutcome post(const char* path, const std::string* token, std::optional<std::string> body) {
        return transport_->send({HttpRequest::Method::Post, base_url_ + path, token, std::move(body)});
    }

    std::string base_url_;
    std::unique_ptr<HttpTransport> transport_;
};

}  // namespace

Result<std::unique_ptr<ApiClient>> ApiClient::with_timeout(const std::string& base_url,
                                                           std::chrono::milliseconds timeout) {
    return std::unique_ptr<ApiClient>(
        new CurlApiClient(without_trailing_slashes(base_url), std::make_unique<HttpTransport>(timeout)));
}

Result<std::unique_ptr<ApiClient>> ApiClient::create(const std::string& base_url) {
    return with_timeout(base_url, API_TIMEOUT);
}

}  // namespace ostrel

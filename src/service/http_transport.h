#pragma once
// One HTTP connection to the service over libcurl: a reused easy handle, the request time-out,
// and nothing of its own beyond what a call needs.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "service/api_response.h"

namespace ostrel {

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    const std::string* bearer_token = nullptr;  // not copied: the caller's token outlives the call
    std::optional<std::string> json_body;  // POST only; none sends an empty body without a type
};

// The most a reply body may hold; a longer body counts as one that could not be read.
inline constexpr std::size_t MAX_BODY_BYTES = 32u << 20;

class HttpTransport {
public:
    static Result<std::unique_ptr<HttpTransport>> create(std::chrono::milliseconds timeout);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Blocks until the reply and its body arrived, or the time-out passed.
    HttpOutcome send(const HttpRequest& request);

private:
    HttpTransport(void* easy, std::chrono::milliseconds timeout) : easy_(easy), timeout_(timeout) {}

    void* easy_;  // CURL*
    std::chrono::milliseconds timeout_;
};

// Whether the token can stand in a header value: no control character but tab, no byte 127.
bool is_header_safe(const std::string& value);

}  // namespace ostrel

#pragma once
// One HTTP connection to the service over libcurl: a reused easy handle, the request time-out,
// and nothing of its own beyond what a call needs. Nothing of libcurl is touched before the
// first call, so a client can be made at start without loading the library.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "service/api_response.h"

namespace ostrel {

struct CurlLibrary;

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
    explicit HttpTransport(std::chrono::milliseconds timeout) : timeout_(timeout) {}
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Blocks until the reply and its body arrived, or the time-out passed. The first call opens
    // the HTTP library and the connection handle; when that fails, so does the call, with a
    // "builder error".
    HttpOutcome send(const HttpRequest& request);

private:
    Status<> open_handle();

    const CurlLibrary* curl_ = nullptr;
    void* easy_ = nullptr;  // CURL*, made by the first call
    std::chrono::milliseconds timeout_;
};

// Whether the token can stand in a header value: no control character but tab, no byte 127.
bool is_header_safe(const std::string& value);

}  // namespace ostrel

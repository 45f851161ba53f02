#pragma once
// Turning one HTTP reply into a call's result or its ApiError.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/api_client.h"
#include "service/json_reader.h"

namespace ostrel {

// What came back for one request whose sending succeeded.
struct HttpReply {
    long status = 0;
    std::string body;
    // Set when reading the body failed: the HTTP client's text.
    std::optional<std::string> body_error;
};

// The reply, or the HTTP client's text when sending failed.
using HttpOutcome = Result<HttpReply>;

// "404 Not Found"; "<unknown status code>" stands for the reason of a code without one.
std::string status_text(long status);

std::vector<std::string> device_names(const std::vector<Device>& devices);

// Calls whose success body is a JSON record or list.
template <class T>
ApiResult<T> decode_json_response(const HttpOutcome& outcome, JsonResult<T> (*parse)(std::string_view));

// Calls whose success body is ignored.
ApiResult<Unit> check_empty_response(const HttpOutcome& outcome);

// The error of a status that is neither success nor 401 (shared by both decoders).
ApiError refused_error(const HttpReply& reply, bool device_limit_possible);

template <class T>
ApiResult<T> decode_json_response(const HttpOutcome& outcome, JsonResult<T> (*parse)(std::string_view)) {
    if (!outcome) return fail(ApiError{ApiError::Unreachable{outcome.error()}});
    const HttpReply& reply = *outcome;
    if (reply.body_error) return fail(ApiError{ApiError::Unreachable{*reply.body_error}});
    if (reply.status >= 200 && reply.status <= 299) {
        auto value = parse(reply.body);
        if (!value) return fail(ApiError{ApiError::Service{"unreadable response: " + value.error().text()}});
        return std::move(value).value();
    }
    if (reply.status == 401) return fail(ApiError{ApiError::SessionExpired{}});
    return fail(refused_error(reply, true));
}

}  // namespace ostrel

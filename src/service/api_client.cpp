#include "service/api_client.h"

// Interim: the HTTP client is not built yet; every client fails to start with a plain text.
namespace ostrel {

std::string api_error_text(const ApiError& error) {
    struct Text {
        std::string operator()(const ApiError::DeviceLimit& e) const {
            std::string text = "Device limit reached. Revoke one of these: ";
            for (std::size_t i = 0; i < e.device_names.size(); ++i) text += (i ? ", " : "") + e.device_names[i];
            return text;
        }
        std::string operator()(const ApiError::SessionExpired&) const { return "Session expired."; }
        std::string operator()(const ApiError::Service& e) const { return e.message; }
        std::string operator()(const ApiError::Unreachable& e) const { return "Service unreachable: " + e.http_error; }
    };
    return std::visit(Text{}, error.value);
}

Result<std::unique_ptr<ApiClient>> ApiClient::with_timeout(const std::string&, std::chrono::milliseconds) {
    return fail("the service client is not available in this build");
}

Result<std::unique_ptr<ApiClient>> ApiClient::create(const std::string& base_url) {
    return with_timeout(base_url, API_TIMEOUT);
}

}  // namespace ostrel

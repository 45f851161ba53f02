/*
 * Sends one blocking request over a reused libcurl handle and turns the outcome into an error or a
 * reply. send() checks the token, opens the handle on first use, sets its options afresh and runs
 * the transfer, while on_header and on_body fill the Transfer on its stack. Whether the final
 * headers had arrived decides how a failure is told: before them the call itself fails, after them
 * the caller gets the status with a body_error. The handle is reset after the transfer because its
 * options point at locals of send() and at the caller's token.
 */
#include "service/http_transport.h"

#include <cstring>

#include "platform/tls_trust.h"
#include "service/curl_library.h"

namespace ostrel {
namespace {

// What the callbacks learn while one transfer runs.
struct Transfer {
    long final_status = 0;
    bool headers_done = false;
    bool body_too_long = false;
    std::string body;
};

// libcurl passes one complete header line per call, line end included, and takes any return value
// but n as an order to abort. A line "HTTP/1.1 100 Continue" sets the status to 100, so the blank
// line after it leaves headers_done false; a following "HTTP/1.1 200 OK" sets 200, and its blank
// line then counts.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        const std::size_t space = line.find(' ');
        long status = 0;
        // A status line without a space starts the loop at n, which leaves the status 0.
        for (std::size_t i = space == std::string_view::npos ? n : space + 1; i < n && line[i] >= '0' && line[i] <= '9'; ++i) {
            status = status * 10 + (line[i] - '0');
        }
        t.final_status = status;
        t.headers_done = false;
    } else if ((line == "\r\n" || line == "\n") && t.final_status >= 200) {
        t.headers_done = true;  // the headers of the final reply are complete; 1xx replies precede it
    }
    return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Tested before the append, so the stored body stays within the limit; one of exactly
    // MAX_BODY_BYTES still passes.
    if (t.body.size() + n > MAX_BODY_BYTES) {
        t.body_too_long = true;
        return 0;  // ends the transfer
    }
    t.body.append(data, n);
    return n;
}

// Owns the header list, which libcurl does not copy: it has to stay alive until the transfer has
// ended.
struct HeaderList {
    const CurlLibrary& curl;
    curl_slist* list = nullptr;
    ~HeaderList() { curl.slist_free_all(list); }
    bool add(const char* line) {
        // A failed append returns null and leaves the old list intact, so list is replaced only on
        // success and the destructor can still free it.
        curl_slist* next = curl.slist_append(list, line);
        if (next == nullptr) return false;
        list = next;
        return true;
    }
};

std::string failure_text(const CurlLibrary& curl, const char* kind, const std::string& url, CURLcode code,
                         const char* detail) {
    return std::string(kind) + " for url (" + url + "): " + (detail[0] != '\0' ? detail : curl.easy_strerror(code));
}

void apply_tls_trust(const CurlLibrary& curl, CURL* easy) {
    // The paths may die with this local, since libcurl copies string options.
    const TlsTrust trust = system_tls_trust();
    if (trust.ca_file) curl.easy_setopt(easy, CURLOPT_CAINFO, trust.ca_file->c_str());
    if (trust.ca_dir) curl.easy_setopt(easy, CURLOPT_CAPATH, trust.ca_dir->c_str());
    if (trust.native_store) curl.easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
}

}  // namespace

bool is_header_safe(const std::string& value) {
    for (const char ch : value) {
        // Where char is signed, a byte such as 0xE9 would be negative and fall below 0x20 without
        // this cast.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
    return true;
}

HttpTransport::~HttpTransport() {
    if (easy_ != nullptr) curl_->easy_cleanup(static_cast<CURL*>(easy_));
}

// easy_ stays null after either failure, so the next send() tries again.
Status<> HttpTransport::open_handle() {
    if (easy_ != nullptr) return ok_status();
    auto curl = curl_library();
    if (!curl) return fail(std::move(curl).error());
    curl_ = *curl;
    easy_ = curl_->easy_init();
    if (easy_ == nullptr) return fail("the HTTP client cannot be created");
    return ok_status();
}

HttpOutcome HttpTransport::send(const HttpRequest& request) {
    if (request.bearer_token != nullptr && !is_header_safe(*request.bearer_token)) {
        return fail("builder error for url (" + request.url + "): the token cannot stand in a header");
    }
    if (auto opened = open_handle(); !opened) return fail("builder error for url (" + request.url + "): " + opened.error());
    const CurlLibrary& curl = *curl_;
    auto* easy = static_cast<CURL*>(easy_);
    // A reset keeps the open connections, the DNS and TLS session caches of the handle.
    curl.easy_reset(easy);
    Transfer transfer;
    char error_buffer[CURL_ERROR_SIZE] = {};
    HeaderList headers{curl};
    const std::string user_agent = std::string("user-agent: ") + USER_AGENT;
    // A name with nothing after the colon removes a header libcurl would add itself; the empty
    // "Content-Type:" below does the same for a POST without a body.
    bool listed = headers.add(user_agent.c_str()) && headers.add("Expect:");
    if (request.method == HttpRequest::Method::Post) {
        listed = listed && headers.add(request.json_body ? "content-type: application/json" : "Content-Type:");
    }
    if (!listed) return fail("builder error for url (" + request.url + "): out of memory");

    curl.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    curl.easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    // A redirect comes back to the caller as an ordinary 3xx reply.
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    apply_tls_trust(curl, easy);
    if (request.bearer_token != nullptr) {
        // libcurl's own credential option: kept out of its traces and never sent elsewhere.
        curl.easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BEARER);
        curl.easy_setopt(easy, CURLOPT_XOAUTH2_BEARER, request.bearer_token->c_str());
    }
    if (request.method == HttpRequest::Method::Post) {
        const std::string& body = request.json_body ? *request.json_body : std::string();
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
        // The size has to be set before the copy, because libcurl reads it to know how many bytes
        // to take.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl.easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }

    const CURLcode code = curl.easy_perform(easy);
    // The handle forgets the token and the buffers of this call, which end with it; its open
    // connection stays for the next call.
    curl.easy_reset(easy);
    if (code != CURLE_OK && !transfer.headers_done) {
        return fail(failure_text(curl, "error sending request", request.url, code, error_buffer));
    }
    HttpReply reply{transfer.final_status, std::move(transfer.body), std::nullopt};
    // Asked before the code, since the stopped transfer also ends with a write error that would
    // hide the reason.
    if (transfer.body_too_long) {
        reply.body_error = "error reading response body for url (" + request.url + "): the body is longer than " +
                           std::to_string(MAX_BODY_BYTES) + " bytes";
    } else if (code != CURLE_OK) {
        reply.body_error = failure_text(curl, "error reading response body", request.url, code, error_buffer);
    }
    return reply;
}

}  // namespace ostrel

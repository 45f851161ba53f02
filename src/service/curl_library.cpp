#include "service/curl_library.h"

#include <string>
#include <utility>

namespace ostrel {
namespace {

Result<CurlLibrary> set_up(Result<CurlLibrary> library) {
    if (!library) return fail("the HTTP library cannot be loaded: " + library.error());
    const CURLcode code = library->global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) return fail(std::string("the HTTP client cannot start: ") + library->easy_strerror(code));
    return library;
}

}  // namespace

Result<const CurlLibrary*> curl_library() {
    // Initialised once, also when threads ask at the same time; a failure is not retried.
    static const Result<CurlLibrary> library = set_up(curl_entry_points());
    if (!library) return fail(library.error());
    return &library.value();
}

}  // namespace ostrel

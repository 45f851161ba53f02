/*
 * Opens libcurl at run time and fills the function table by looking up each name. The caller gets
 * either the complete table or an error, never a table with gaps.
 */
#include <string>
#include <type_traits>

#include "platform/shared_library.h"
#include "service/curl_library.h"

namespace ostrel {
namespace {

// The library's name for the loader: the interface version that curl/curl.h describes.
constexpr char CURL_LIBRARY_FILE[] = "libcurl.so.4";

}  // namespace

Result<CurlLibrary> curl_entry_points() {
    auto library = open_shared_library(CURL_LIBRARY_FILE);
    if (!library) return fail(std::move(library).error());
    CurlLibrary curl{};
    std::string missing;
    // Once missing holds a text, later calls return at once. The error is therefore about the
    // first name not found, and a single check after the list is enough.
    auto take = [&](const char* name, auto& function) {
        if (!missing.empty()) return;
        auto address = shared_library_function(*library, name);
        if (!address) {
            missing = std::move(address).error();
            return;
        }
        // The cast takes its type from the table's member, and the compiler cannot check it
        // against the name, so each pair below must belong together.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(*address);
    };
    take("curl_global_init", curl.global_init);
    take("curl_easy_init", curl.easy_init);
    take("curl_easy_cleanup", curl.easy_cleanup);
    take("curl_easy_reset", curl.easy_reset);
    take("curl_easy_setopt", curl.easy_setopt);
    take("curl_easy_perform", curl.easy_perform);
    take("curl_easy_strerror", curl.easy_strerror);
    take("curl_slist_append", curl.slist_append);
    take("curl_slist_free_all", curl.slist_free_all);
    if (!missing.empty()) return fail(std::string(CURL_LIBRARY_FILE) + ": " + missing);
    return curl;
}

}  // namespace ostrel

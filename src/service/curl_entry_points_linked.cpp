/*
 * Fills the table with the addresses of the libcurl functions linked into the program, so this
 * variant has no failure to report.
 */
#include "service/curl_library.h"

namespace ostrel {

Result<CurlLibrary> curl_entry_points() {
    // Matched by position: the order must follow the members of CurlLibrary.
    return CurlLibrary{&::curl_global_init, &::curl_easy_init,     &::curl_easy_cleanup,
                       &::curl_easy_reset,  &::curl_easy_setopt,   &::curl_easy_perform,
                       &::curl_easy_strerror, &::curl_slist_append, &::curl_slist_free_all};
}

}  // namespace ostrel

#pragma once
// The functions of libcurl that the HTTP transport calls, through one table. Where libcurl is a
// shared library (Linux) it is opened on first use instead of with the program, so the window's
// start does not wait for it and the libraries it brings (TLS, Kerberos, LDAP, SSH, ...); where
// it is linked in (the Windows executable), the table holds its functions directly.

#include <curl/curl.h>

#include "common/result.h"

namespace ostrel {

struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// The library with its process-wide set-up (curl_global_init) done by the first call, from
// whichever thread makes it; every later call gives the same table, or the same error.
Result<const CurlLibrary*> curl_library();

// The library's functions as this build reaches them (curl_entry_points_*.cpp), not yet set up.
Result<CurlLibrary> curl_entry_points();

}  // namespace ostrel

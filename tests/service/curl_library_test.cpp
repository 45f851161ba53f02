#include "service/curl_library.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ostrel {
namespace {

// The first use may come from any thread, several at once: the library is opened and set up
// once, and every caller gets that one table.
TEST(CurlLibrary, ConcurrentFirstCallsShareOneSetUp) {
    constexpr int THREADS = 8;
    std::vector<Result<const CurlLibrary*>> seen(THREADS, fail("not called"));
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) threads.emplace_back([&seen, i] { seen[i] = curl_library(); });
    for (auto& t : threads) t.join();

    ASSERT_TRUE(seen[0]) << seen[0].error();
    for (const auto& s : seen) {
        ASSERT_TRUE(s);
        EXPECT_EQ(*s, *seen[0]);
    }
    const CurlLibrary& curl = **seen[0];
    CURL* easy = curl.easy_init();
    ASSERT_NE(easy, nullptr);
    EXPECT_EQ(curl.easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
    EXPECT_STREQ(curl.easy_strerror(CURLE_OK), "No error");
    curl.easy_cleanup(easy);
}

}  // namespace
}  // namespace ostrel

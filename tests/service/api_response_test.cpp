// Status texts, the mapping of replies to ApiError and the display texts.
#include <gtest/gtest.h>

#include "service/account_records.h"
#include "service/api_response.h"
#include "service/exit_records.h"

namespace ostrel {
namespace {

// A code with a known phrase shows it, and a code without one keeps its number in front of a fixed
// placeholder, so an unusual status can still be told apart in an error text.
TEST(StatusText, CodeAndReason) {
    const std::pair<long, const char*> cases[] = {
        {200, "200 OK"},
        {203, "203 Non Authoritative Information"},
        {226, "226 IM Used"},
        {403, "403 Forbidden"},
        {418, "418 I'm a teapot"},
        {451, "451 Unavailable For Legal Reasons"},
        {502, "502 Bad Gateway"},
        {511, "511 Network Authentication Required"},
        {209, "209 <unknown status code>"},
        {306, "306 <unknown status code>"},
        {419, "419 <unknown status code>"},
        {509, "509 <unknown status code>"},
        {599, "599 <unknown status code>"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(status_text(code), text);
}

TEST(ApiErrorText, EachCase) {
    EXPECT_EQ(api_error_text({ApiError::DeviceLimit{{"A", "B"}}}), "Device limit reached. Revoke one of these: A, B");
    // An empty device list adds nothing after the fixed sentence, so the trailing space is part of
    // the expected text.
    EXPECT_EQ(api_error_text({ApiError::DeviceLimit{{}}}), "Device limit reached. Revoke one of these: ");
    EXPECT_EQ(api_error_text({ApiError::SessionExpired{}}), "Session expired.");
    EXPECT_EQ(api_error_text({ApiError::Service{"Unknown exit."}}), "Unknown exit.");
    // The service's message passes through unchanged, even when empty: no default text takes its
    // place.
    EXPECT_EQ(api_error_text({ApiError::Service{""}}), "");
    EXPECT_EQ(api_error_text({ApiError::Unreachable{"error sending request for url (u)"}}),
              "Service unreachable: error sending request for url (u)");
}

TEST(DeviceNames, KeepsOrder) {
    // The names come out in the order of the list. Sorting them by name would give "a", "b" and
    // fail here.
    EXPECT_EQ(device_names({Device{1, "b", "", "", ""}, Device{2, "a", "", "", ""}}),
              (std::vector<std::string>{"b", "a"}));
}

// A body_error means that the status line arrived but reading the body failed. The body can then
// still hold the part that was received, such as the lone "[" of SuccessBodyBroken.
HttpOutcome reply(long status, std::string body, std::optional<std::string> body_error = std::nullopt) {
    return HttpReply{status, std::move(body), std::move(body_error)};
}

// Both devices carry all five fields. IncompleteDevice below shows that leaving out one of them
// makes a refusal lose its device list.
const std::string DEVICES = R"([{"id":1,"name":"A","public_key":"k","tunnel_ip":"i","tunnel_ip6":"j"},)"
                            R"({"id":2,"name":"B","public_key":"k","tunnel_ip":"i","tunnel_ip6":"j"}])";

struct Mapping {
    const char* name;
    HttpOutcome outcome;
    std::string decoded;  // the text of decode_json_response (a list of exits), or "ok"
    std::string checked;  // the text of check_empty_response, or "ok"
};

class ReplyMapping : public testing::TestWithParam<Mapping> {};

// Each outcome goes through both functions, because they deliberately differ in when they look at
// the body. A change to one of them must keep both columns of its row right.
TEST_P(ReplyMapping, GivesTheFixedText) {
    // A failed body read comes before the status here: a 401 whose body was cut reads "Service
    // unreachable", not "Session expired."
    const auto decoded = decode_json_response(GetParam().outcome, parse_exit_list);
    EXPECT_EQ(decoded ? "ok" : api_error_text(decoded.error()), GetParam().decoded);
    // Here the status decides first. Success is ok whatever the body holds, even if reading it
    // failed, and a 401 with a cut body is still an expired session. The 500 with a read error
    // gives the status text, although its partial body already holds the message "x".
    const auto checked = check_empty_response(GetParam().outcome);
    EXPECT_EQ(checked ? "ok" : api_error_text(checked.error()), GetParam().checked);
}

// In a 403 a device list beats the message when decoding, while the empty check shows the message.
// An empty list still counts as a device limit. One device without tunnel_ip6 spoils the whole
// body, so its message "e" is lost too and both texts fall back to the status. A 204 fails to
// decode because an empty body is not JSON. The row names become test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyMapping,
    testing::Values(
        Mapping{"SendFailed", HttpOutcome(fail("error sending request for url (u): refused")),
                "Service unreachable: error sending request for url (u): refused",
                "Service unreachable: error sending request for url (u): refused"},
        Mapping{"EmptyList", reply(200, "[]"), "ok", "ok"},
        Mapping{"EmptyBody", reply(200, ""), "unreadable response: EOF while parsing a value at line 1 column 0", "ok"},
        Mapping{"LetterAfterList", reply(200, "[]x"), "unreadable response: trailing characters at line 1 column 3", "ok"},
        Mapping{"NoContent", reply(204, ""), "unreadable response: EOF while parsing a value at line 1 column 0", "ok"},
        Mapping{"SuccessBodyBroken", reply(200, "[", "error reading response body for url (u): cut"),
                "Service unreachable: error reading response body for url (u): cut", "ok"},
        Mapping{"Expired", reply(401, "anything"), "Session expired.", "Session expired."},
        Mapping{"ExpiredBodyBroken", reply(401, "", "error reading response body for url (u): cut"),
                "Service unreachable: error reading response body for url (u): cut", "Session expired."},
        Mapping{"DeviceLimit", reply(403, R"({"error":"Too many.","devices":)" + DEVICES + "}"),
                "Device limit reached. Revoke one of these: A, B", "Too many."},
        Mapping{"DeviceLimitEmpty", reply(403, R"({"devices":[]})"), "Device limit reached. Revoke one of these: ",
                "the service answered 403 Forbidden"},
        Mapping{"IncompleteDevice", reply(403, R"({"error":"e","devices":[{"id":1,"name":"A","public_key":"k","tunnel_ip":"i"}]})"),
                "the service answered 403 Forbidden", "the service answered 403 Forbidden"},
        Mapping{"ServiceMessage", reply(404, R"({"error":"Unknown exit."})"), "Unknown exit.", "Unknown exit."},
        Mapping{"EmptyMessage", reply(400, R"({"error":""})"), "", ""},
        Mapping{"NoMessage", reply(409, "{}"), "the service answered 409 Conflict", "the service answered 409 Conflict"},
        Mapping{"Html", reply(502, "<html>bad gateway</html>"), "the service answered 502 Bad Gateway",
                "the service answered 502 Bad Gateway"},
        Mapping{"UnknownStatus", reply(599, ""), "the service answered 599 <unknown status code>",
                "the service answered 599 <unknown status code>"},
        Mapping{"RefusalBodyBroken", reply(500, R"({"error":"x"})", "error reading response body for url (u): cut"),
                "Service unreachable: error reading response body for url (u): cut",
                "the service answered 500 Internal Server Error"},
        Mapping{"Redirect", reply(302, ""), "the service answered 302 Found", "the service answered 302 Found"}),
    [](const testing::TestParamInfo<Mapping>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel

// The API client against the local demo service: each call's request byte for byte, results and
// errors of real replies, time-outs, connection reuse, redirects and header safety.
#include <gtest/gtest.h>

#include "demo_service_fixture.h"
#include "service/api_client.h"
#include "service/session.h"

namespace ostrel {
namespace {

using nlohmann::json;
using testing_support::DemoService;

// Each test gets its own service and client, so recorded requests, tokens and used device slots do
// not pass from one test to the next.
class ApiClientTest : public testing::Test {
protected:
    // Runs once, before the suite's first test. The proxy test below changes the same variable and
    // must put this value back, since the environment belongs to the whole process.
    static void SetUpTestSuite() {
        setenv("no_proxy", "127.0.0.1,localhost", 1);  // a developer's proxy must not take these
    }

    void SetUp() override {
        // The limit of two is what the device limit test fills with its two sign-ins.
        service_ = DemoService::start({"--max-devices", "2"});
        auto client = ApiClient::create(service_->base_url());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // client_ without checking it.
        ASSERT_TRUE(client) << client.error();
        client_ = std::move(client).value();
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(service_->port()); }

    // A refused login is recorded as a failure but does not stop the test, which goes on with an
    // empty Granted. Signing in under a further key takes another of the account's device slots.
    Granted sign_in(const std::string& public_key = PUBLIC_KEY) {
        auto granted = client_->login(service_->account(), public_key);
        EXPECT_TRUE(granted) << (granted ? "" : api_error_text(granted.error()));
        return granted ? *granted : Granted{};
    }

    // The one request the service recorded since the last clear.
    json only_request() {
        const json all = service_->requests();
        // The ASSERT macros need a function that returns void, so a wrong count is only recorded
        // here and the first request, if there is one, is still returned.
        EXPECT_EQ(all.size(), 1u) << all.dump();
        return all.empty() ? json::object() : all[0];
    }

    static constexpr const char* PUBLIC_KEY = "m1x0c+W7b0cWwQ1lkmLbLzz6Re0HgKV9aqU8Tv9LZ2k=";
    std::unique_ptr<DemoService> service_;
    std::unique_ptr<ApiClient> client_;
};

// Reduces a result to one string and discards its value, so that calls with different result types
// fit the same std::function in the tables below and compare with plain texts.
template <class T>
std::string text_of(const ApiResult<T>& r) {
    return r ? "ok" : api_error_text(r.error());
}

// Builds an array of [name, value] pairs and not an object, because a JSON object here would sort
// the names and merge repeated ones. Comparing arrays also checks the order and letter case of the
// headers. As out is already an array, the two strings in braces are appended as one inner array.
json headers(std::initializer_list<std::pair<const char*, std::string>> list) {
    json out = json::array();
    for (const auto& [name, value] : list) out.push_back({name, value});
    return out;
}

TEST_F(ApiClientTest, SendsEachCallByteForByte) {
    const Granted granted = sign_in();
    const std::string bearer = "Bearer " + granted.token;
    // Nothing has been cleared yet, so this is the request that sign_in made.
    json login = only_request();
    EXPECT_EQ(login["method"], "POST");
    EXPECT_EQ(login["path"], "/api/v1/login");
    // Plain concatenation gives valid JSON because the key holds only letters, digits, plus and
    // equals signs, which JSON writes unescaped. The fixed order of the fields is part of what is
    // checked.
    const std::string login_body = std::string(R"({"account_number":")") + service_->account() +
                                   R"(","public_key":")" + PUBLIC_KEY + R"("})";
    EXPECT_EQ(login["body"], login_body);
    EXPECT_EQ(login["headers"], headers({{"Host", host()},
                                         {"Accept", "*/*"},
                                         {"user-agent", "ostrel-desktop/0.1.0"},
                                         {"content-type", "application/json"},
                                         {"Content-Length", std::to_string(login_body.size())}}));

    // Each call is wrapped in a lambda so that it runs inside the loop, after the record has been
    // cleared. The lengths are those of the bodies: {"exit_id":101} has 15 bytes and the null form
    // 16, while a logout has no body and so a length of 0 and no content type. The logout must
    // stay last, as it ends the session whose token the calls before it use.
    const struct {
        std::function<std::string()> call;
        const char* method;
        const char* path;
        json headers;
        std::string body;
    } calls[] = {
        {[&] { return text_of(client_->get_account(granted.token)); }, "GET", "/api/v1/account",
         headers({{"Host", host()}, {"Authorization", bearer}, {"Accept", "*/*"}, {"user-agent", "ostrel-desktop/0.1.0"}}), ""},
        {[&] { return text_of(client_->list_relays()); }, "GET", "/api/v1/relays",
         headers({{"Host", host()}, {"Accept", "*/*"}, {"user-agent", "ostrel-desktop/0.1.0"}}), ""},
        {[&] { return text_of(client_->list_exits(granted.token)); }, "GET", "/api/v1/exits",
         headers({{"Host", host()}, {"Authorization", bearer}, {"Accept", "*/*"}, {"user-agent", "ostrel-desktop/0.1.0"}}), ""},
        {[&] { return text_of(client_->select_exit(granted.token, 101)); }, "POST", "/api/v1/exit",
         headers({{"Host", host()}, {"Authorization", bearer}, {"Accept", "*/*"}, {"user-agent", "ostrel-desktop/0.1.0"},
                  {"content-type", "application/json"}, {"Content-Length", "15"}}),
         R"({"exit_id":101})"},
        {[&] { return text_of(client_->select_exit(granted.token, std::nullopt)); }, "POST", "/api/v1/exit",
         headers({{"Host", host()}, {"Authorization", bearer}, {"Accept", "*/*"}, {"user-agent", "ostrel-desktop/0.1.0"},
                  {"content-type", "application/json"}, {"Content-Length", "16"}}),
         R"({"exit_id":null})"},
        {[&] { return text_of(client_->logout(granted.token)); }, "POST", "/api/v1/logout",
         headers({{"Host", host()}, {"Authorization", bearer}, {"Accept", "*/*"}, {"user-agent", "ostrel-desktop/0.1.0"},
                  {"Content-Length", "0"}}),
         ""},
    };
    for (const auto& c : calls) {
        service_->clear();
        EXPECT_EQ(c.call(), "ok") << c.path;
        const json request = only_request();
        EXPECT_EQ(request["method"], c.method) << c.path;
        EXPECT_EQ(request["path"], c.path);
        EXPECT_EQ(request["headers"], c.headers) << c.path;
        EXPECT_EQ(request["body"], c.body) << c.path;
    }
}

TEST_F(ApiClientTest, ReadsTheServiceAnswers) {
    const Granted granted = sign_in();
    EXPECT_EQ(granted.device.public_key, PUBLIC_KEY);
    EXPECT_FALSE(granted.device.name.empty());
    auto account = client_->get_account(granted.token);
    ASSERT_TRUE(account);
    EXPECT_EQ(*account, (Account{"2031-01-01T00:00:00Z", true, 1, 2}));
    auto relays = client_->list_relays();
    ASSERT_TRUE(relays);
    ASSERT_EQ(relays->size(), 1u);
    EXPECT_EQ(relays->at(0).port, 51820);
    auto exits = client_->list_exits(granted.token);
    ASSERT_TRUE(exits);
    EXPECT_EQ(exits->size(), 7u);
    // The accented name shows that text outside ASCII comes through unchanged. The index ties this
    // check to the order in which the service lists its exits.
    EXPECT_EQ(exits->at(4).city, "São Paulo");
    EXPECT_EQ(text_of(client_->select_exit(granted.token, 999)), "Unknown exit.");
    // The order matters from here: the logout ends the session, so the same token is then refused,
    // for a second logout too.
    EXPECT_EQ(text_of(client_->logout(granted.token)), "ok");
    EXPECT_EQ(text_of(client_->get_account(granted.token)), "Session expired.");
    EXPECT_EQ(text_of(client_->logout(granted.token)), "Session expired.");
}

// Two different keys use up both slots, so a third key is refused and the error names the devices
// in the order they signed in. An unknown account number gets its own text, with no device list.
TEST_F(ApiClientTest, DeviceLimitListsTheDevices) {
    const std::string first = sign_in("a").device.name;
    const std::string second = sign_in("b").device.name;
    EXPECT_EQ(text_of(client_->login(service_->account(), "c")),
              "Device limit reached. Revoke one of these: " + first + ", " + second);
    EXPECT_EQ(text_of(client_->login("0000000000000000", "c")), "Invalid account number.");
}

TEST_F(ApiClientTest, ExpiredTokens) {
    const Granted granted = sign_in();
    // The client is handed the token with each call, so it learns of the expiry only from the
    // reply. list_relays is left out because it takes no token.
    service_->expire_tokens();
    EXPECT_EQ(text_of(client_->get_account(granted.token)), "Session expired.");
    EXPECT_EQ(text_of(client_->list_exits(granted.token)), "Session expired.");
    EXPECT_EQ(text_of(client_->select_exit(granted.token, 101)), "Session expired.");
}

TEST_F(ApiClientTest, TrailingSlashesOfTheBaseUrlAreDropped) {
    for (const std::string suffix : {"/", "///"}) {
        auto client = ApiClient::create(service_->base_url() + suffix);
        ASSERT_TRUE(client);
        EXPECT_EQ((*client)->base_url(), service_->base_url());
        service_->clear();
        (*client)->login(service_->account(), PUBLIC_KEY);
        // With a slash left over, the path would begin with two. Only the path counts here; the
        // login's result is not looked at.
        EXPECT_EQ(only_request()["path"], "/api/v1/login");
    }
    // Only the slashes at the end go, and a path in the base stays: "/v2/" becomes "/v2", and the
    // call's own path is added to it. The service does not know that path, which gives the error
    // text.
    auto prefixed = ApiClient::create(service_->base_url() + "/v2/");
    service_->clear();
    EXPECT_EQ(text_of((*prefixed)->list_relays()), "No such call.");
    EXPECT_EQ(only_request()["path"], "/v2/api/v1/relays");
}

TEST_F(ApiClientTest, ScriptedFailuresGiveTheirTexts) {
    const Granted granted = sign_in();
    // The columns count from 1 in the scripted body. In [{"id":1} the object closes at column 9,
    // where the missing country is noticed before the unclosed array is, and in "[] x" the stray x
    // is character 4. An error reply without a readable message falls back to its status line, and
    // 599 has no standard reason phrase. A 200 answer to select_exit counts as success whatever
    // its body holds.
    const struct {
        json rule;
        std::function<std::string()> call;
        std::string expected;
    } cases[] = {
        {{{"path", "/api/v1/login"}, {"status", 401}}, [&] { return text_of(client_->login(service_->account(), PUBLIC_KEY)); },
         "Session expired."},
        {{{"path", "/api/v1/exits"}, {"status", 502}, {"body", "<html>Bad gateway</html>"}, {"content_type", "text/html"}},
         [&] { return text_of(client_->list_exits(granted.token)); }, "the service answered 502 Bad Gateway"},
        {{{"path", "/api/v1/exits"}, {"status", 200}, {"body", "[{\"id\":1}"}},
         [&] { return text_of(client_->list_exits(granted.token)); },
         "unreadable response: missing field `country` at line 1 column 9"},
        {{{"path", "/api/v1/relays"}, {"status", 200}, {"body", "[] x"}}, [&] { return text_of(client_->list_relays()); },
         "unreadable response: trailing characters at line 1 column 4"},
        {{{"path", "/api/v1/exit"}, {"status", 403}, {"json", {{"error", "No."}, {"devices", json::array()}}}},
         [&] { return text_of(client_->select_exit(granted.token, 101)); }, "No."},
        {{{"path", "/api/v1/exit"}, {"status", 200}, {"body", "not json"}},
         [&] { return text_of(client_->select_exit(granted.token, 101)); }, "ok"},
        {{{"path", "/api/v1/logout"}, {"status", 599}}, [&] { return text_of(client_->logout(granted.token)); },
         "the service answered 599 <unknown status code>"},
        {{{"path", "/api/v1/relays"}, {"status", 302}, {"headers", {{"Location", "/api/v1/exits"}}}},
         [&] { return text_of(client_->list_relays()); }, "the service answered 302 Found"},
    };
    for (const auto& c : cases) {
        // Clearing first keeps the sign-in and the earlier cases out of the count below.
        service_->clear();
        service_->script(c.rule);
        EXPECT_EQ(c.call(), c.expected) << c.rule.dump();
        // Following the 302 would add a second request, to /api/v1/exits, and repeating a failed
        // call would show here as well.
        EXPECT_EQ(service_->requests().size(), 1u) << "redirects are not followed";
    }
}

TEST_F(ApiClientTest, BodiesCutShort) {
    const Granted granted = sign_in();
    const std::string prefix = "Service unreachable: error reading response body for url (" + service_->base_url();
    service_->script({{"path", "/api/v1/account"}, {"status", 401}, {"body", "{\"error\":"}, {"truncate", true}});
    // A result of 0 from rfind with start 0 means that the text begins with the prefix. What
    // follows it is the transport's own wording, which is not compared.
    EXPECT_EQ(text_of(client_->get_account(granted.token)).rfind(prefix + "/api/v1/account): ", 0), 0u);
    service_->script({{"path", "/api/v1/exits"}, {"status", 200}, {"body", "[{\"id\":1"}, {"truncate", true}});
    EXPECT_EQ(text_of(client_->list_exits(granted.token)).rfind(prefix + "/api/v1/exits): ", 0), 0u);
    // For a logout the 401 status settles the result, so the cut body does not matter.
    service_->script({{"path", "/api/v1/logout"}, {"status", 401}, {"body", "{"}, {"truncate", true}});
    EXPECT_EQ(text_of(client_->logout(granted.token)), "Session expired.");
    // The scripted body is complete JSON, but the reply is cut short, so its "cut" message is not
    // used and the status line is reported.
    service_->script({{"path", "/api/v1/exit"}, {"status", 400}, {"body", "{\"error\":\"cut\"}"}, {"truncate", true}});
    EXPECT_EQ(text_of(client_->select_exit(granted.token, 1)), "the service answered 400 Bad Request");
    // The connection closed by the service is replaced for the next call.
    EXPECT_EQ(text_of(client_->list_relays()), "ok");
}

TEST_F(ApiClientTest, TimeOutsBoundTheWholeRequest) {
    EXPECT_EQ(API_TIMEOUT, std::chrono::seconds(20));
    EXPECT_EQ(REFRESH_API_TIMEOUT, std::chrono::seconds(5));
    // The short limit keeps the test quick, as the real limits checked above would take seconds to
    // pass. Both delays of 1.2 s are three times the 400 ms: waiting for the reply fails as a
    // sending error and waiting for the body as a reading error, so the one limit covers both
    // stages.
    auto quick = ApiClient::with_timeout(service_->base_url(), std::chrono::milliseconds(400));
    ASSERT_TRUE(quick);
    service_->script({{"path", "/api/v1/relays"}, {"delay", 1.2}, {"json", json::array()}});
    const std::string late = text_of((*quick)->list_relays());
    EXPECT_EQ(late.rfind("Service unreachable: error sending request for url (" + service_->base_url() + "/api/v1/relays): ", 0), 0u) << late;
    EXPECT_NE(late.find("timed out"), std::string::npos) << late;
    service_->script({{"path", "/api/v1/relays"}, {"body_delay", 1.2}, {"json", json::array()}});
    const std::string slow_body = text_of((*quick)->list_relays());
    EXPECT_EQ(slow_body.rfind("Service unreachable: error reading response body", 0), 0u) << slow_body;
    // A client with room enough waits for the same delay.
    auto patient = ApiClient::with_timeout(service_->base_url(), std::chrono::milliseconds(3000));
    // The 0.6 s is over the 400 ms of the quick client but well under the 3000 ms of this one, so
    // success shows that the limit is the client's own.
    service_->script({{"path", "/api/v1/relays"}, {"delay", 0.6}, {"json", json::array()}});
    EXPECT_EQ(text_of((*patient)->list_relays()), "ok");
}

// The login and the three calls after it make four requests. Their results are ignored, since only
// the connection that the service noted for each is compared.
TEST_F(ApiClientTest, ReusesOneConnection) {
    const Granted granted = sign_in();
    client_->list_relays();
    client_->list_exits(granted.token);
    client_->get_account(granted.token);
    const json all = service_->requests();
    ASSERT_EQ(all.size(), 4u);
    for (const json& r : all) EXPECT_EQ(r["connection"], all[0]["connection"]) << r.dump();
}

TEST_F(ApiClientTest, TokenThatCannotBeAHeaderIsNeverSent) {
    // The explicit length of 3 is needed because a string built from the literal alone would end
    // at the zero byte. These tokens hold line breaks, a zero byte or the delete character, and
    // the empty record shows that the call fails before anything is sent.
    for (const std::string& token : {std::string("a\r\nX-Injected: 1"), std::string("a\0b", 3), std::string("a\x7f"), std::string("a\nb")}) {
        service_->clear();
        const std::string text = text_of(client_->get_account(token));
        EXPECT_EQ(text, "Service unreachable: builder error for url (" + service_->base_url() +
                            "/api/v1/account): the token cannot stand in a header");
        EXPECT_TRUE(service_->requests().empty());
    }
    service_->clear();
    // A tab is a control character too, but HTTP allows it inside a header value. The token
    // therefore reaches the service, which does not know it. Authorization is at index 1 because
    // Host comes first.
    EXPECT_EQ(text_of(client_->get_account("tab\there")), "Session expired.");
    EXPECT_EQ(only_request()["headers"][1], json({"Authorization", "Bearer tab\there"}));
}

TEST_F(ApiClientTest, TakesTheProxyFromTheEnvironment) {
    // The demo service plays the proxy here. Names under .invalid never resolve, so an answer can
    // only have come through it.
    setenv("http_proxy", service_->base_url().c_str(), 1);
    setenv("no_proxy", "", 1);
    auto client = ApiClient::create("http://service.invalid");
    const std::string text = text_of((*client)->list_relays());
    // The variables are restored only after the call, so the test holds whether the client reads
    // them when it is created or when it sends.
    unsetenv("http_proxy");
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    EXPECT_EQ(text, "No such call.");
    // A request to an HTTP proxy names the full URL in its first line, where a direct one has only
    // the path.
    EXPECT_EQ(only_request()["path"], "http://service.invalid/api/v1/relays");
}

// Needs no service and so does without the fixture: the port is a free one, and the connection
// fails.
TEST(ApiClientUnreachable, NothingListening) {
    const std::string base = "http://127.0.0.1:" + std::to_string(testing_support::free_loopback_port());
    auto client = ApiClient::create(base);
    ASSERT_TRUE(client);
    const std::string text = text_of((*client)->list_relays());
    EXPECT_EQ(text.rfind("Service unreachable: error sending request for url (" + base + "/api/v1/relays): ", 0), 0u) << text;
    // create accepts this scheme, and the error comes only with the first call. The trailing slash
    // is dropped here as well, so the URL in the text has a single one before api.
    auto other = ApiClient::create("ftp://127.0.0.1/");
    EXPECT_EQ(text_of((*other)->list_relays()).rfind("Service unreachable: error sending request for url (ftp://127.0.0.1/api/v1/relays)", 0), 0u);
}

}  // namespace
}  // namespace ostrel

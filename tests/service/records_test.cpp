// Field rules of the exit, relay, device, login, account, refusal and session records.
#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"
#include "service/account_records.h"
#include "service/exit_records.h"
#include "service/session_record.h"

namespace ostrel {
namespace {

// "ok", or the message without its position.
template <class T>
std::string message(const JsonResult<T>& r) {
    // The position is dropped so that a case can state its expected text without counting lines
    // and columns. Where a test needs the full error for a failure report, it prints
    // error().text() instead.
    return r ? "ok" : r.error().message;
}

// Wraps the members as the one object of a list, because exits are parsed through the list reader.
// A list error is passed on unchanged, so message() sees what the reader said. Once parsing has
// succeeded, at(0) has an element to return, since the text holds exactly one object.
JsonResult<Exit> one_exit(const std::string& members) {
    auto list = parse_exit_list("[{" + members + "}]");
    if (!list) return fail(list.error());
    return list->at(0);
}

// Does for relays what one_exit does for exits. The members come without braces and without a
// leading or trailing comma.
JsonResult<Relay> one_relay(const std::string& members) {
    auto list = parse_relay_list("[{" + members + "}]");
    if (!list) return fail(list.error());
    return list->at(0);
}

// The five keys an exit can't do without, as a bare fragment. A test adds further members after it
// with a leading comma, or before it with a trailing one.
const std::string EXIT_KEYS = R"("id":7,"country":"France","city":"Paris","moniker":"seine-1","state":"provisioned")";
const std::string RELAY_KEYS = R"("country":"Sweden","city":"Stockholm","endpoint":"203.0.113.1","port":51820,"public_key":"k=")";

// Pins what an absent optional key turns into: an empty country code, zero peers, no value for
// residential and asn, and no coordinates. Zero peers therefore can't be told from a missing
// count, whereas residential false can be told from unknown.
TEST(ExitRecord, RequiredKeysOnlyGiveTheDefaults) {
    auto e = one_exit(EXIT_KEYS);
    ASSERT_TRUE(e) << e.error().text();
    EXPECT_EQ(*e, (Exit{7, "France", "", "Paris", "seine-1", "provisioned", 0, std::nullopt, std::nullopt, Coords{}}));
}

// The optional keys stand before the required ones and lon before lat, so a reader that relied on
// order would fail here. The whole number 48 is accepted as 48.0, a negative peer count is kept,
// and the lat inside the unknown extra object must not reach the exit's own coordinates.
TEST(ExitRecord, ReadsEveryField) {
    auto e = one_exit(R"("asn":"AS1","residential":true,"peers":-3,"country_code":"fr","lon":2.5,"lat":48,)" + EXIT_KEYS +
                      R"(,"extra":{"lat":1})");
    ASSERT_TRUE(e) << e.error().text();
    EXPECT_EQ(*e, (Exit{7, "France", "fr", "Paris", "seine-1", "provisioned", -3, true, "AS1", Coords{48.0, 2.5}}));
}

// One row of a parameterised test: members is the text between the braces, and expected is what
// message() returns for it. The name becomes part of the test's name, so it must be unique within
// its suite and made of letters and digits.
struct MessageCase {
    const char* name;
    std::string members;
    std::string expected;
};

// An empty fixture that ties the rows to one_exit. RelayMessage uses the same row type but a
// separate suite, so that its rows go through one_relay.
class ExitMessage : public testing::TestWithParam<MessageCase> {};
TEST_P(ExitMessage, Reads) { EXPECT_EQ(message(one_exit(GetParam().members)), GetParam().expected); }

// These rows fix which fault is reported when several are present. A wrong type in an ordinary
// field is reported where it stands, before missing keys are considered, but position values wait
// until the required keys are known to be there. A repeated key is reported before its second
// value is read, which is why "id":] gives a duplicate and not a syntax error. For i64,
// 9223372036854775808 is one above the maximum and gives an invalid value, while its negative is
// the minimum and is accepted. Null counts as an occurrence.
INSTANTIATE_TEST_SUITE_P(
    Fields, ExitMessage,
    testing::Values(
        MessageCase{"Empty", "", "missing field `id`"},
        MessageCase{"MissingMoniker", R"("id":1,"country":"c","city":"c","state":"s")", "missing field `moniker`"},
        MessageCase{"WrongTypeBeforeMissing", R"("country":5)", "invalid type: integer `5`, expected a string"},
        MessageCase{"MissingBeforePosition", R"("id":1,"country":"c","city":"c","state":"s","lat":"x")", "missing field `moniker`"},
        MessageCase{"NullCountryCode", EXIT_KEYS + R"(,"country_code":null)", "invalid type: null, expected a string"},
        MessageCase{"NullPeers", EXIT_KEYS + R"(,"peers":null)", "invalid type: null, expected i64"},
        MessageCase{"NullResidentialAndAsn", EXIT_KEYS + R"(,"residential":null,"asn":null)", "ok"},
        MessageCase{"IdString", R"("id":"7")", "invalid type: string \"7\", expected i64"},
        MessageCase{"IdFloat", R"("id":7.0)", "invalid type: floating point `7.0`, expected i64"},
        MessageCase{"IdNegativeZero", R"("id":-0)", "invalid type: floating point `-0.0`, expected i64"},
        MessageCase{"IdTooLarge", R"("id":9223372036854775808)", "invalid value: integer `9223372036854775808`, expected i64"},
        MessageCase{"IdSmallest", R"("id":-9223372036854775808,"country":"c","city":"c","moniker":"m","state":"s")", "ok"},
        MessageCase{"ResidentialString", EXIT_KEYS + R"(,"residential":"true")", "invalid type: string \"true\", expected a boolean"},
        MessageCase{"AsnNumber", EXIT_KEYS + R"(,"asn":13335)", "invalid type: integer `13335`, expected a string"},
        MessageCase{"DuplicateBeforeMalformed", R"("id":1,"id":])", "duplicate field `id`"},
        MessageCase{"DuplicateAfterNull", R"("residential":null,"residential":true)", "duplicate field `residential`"},
        MessageCase{"LatTwice", EXIT_KEYS + R"(,"latitude":1,"lat":2)", "duplicate field `latitude`"},
        MessageCase{"LonNullThenLong", EXIT_KEYS + R"(,"lon":null,"long":2)", "duplicate field `longitude`"},
        MessageCase{"LatString", EXIT_KEYS + R"(,"lat":"48.85")", "invalid type: string \"48.85\", expected f64"},
        MessageCase{"LngTrue", EXIT_KEYS + R"(,"lng":true)", "invalid type: boolean `true`, expected f64"},
        MessageCase{"LatArray", EXIT_KEYS + R"(,"lat":[])", "invalid type: sequence, expected f64"},
        MessageCase{"LatObject", EXIT_KEYS + R"(,"lat":{})", "invalid type: map, expected f64"},
        MessageCase{"FirstPositionFaultWins", EXIT_KEYS + R"(,"lat":"x","latitude":1)", "invalid type: string \"x\", expected f64"},
        MessageCase{"DuplicateBeforeLaterType", EXIT_KEYS + R"(,"lat":1,"latitude":"x")", "duplicate field `latitude`"},
        MessageCase{"EscapedKey", R"("\u0069d":1,"country":"c","city":"c","moniker":"m","state":"s")", "ok"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Several spellings feed one coordinate: lat and latitude for one, lon, lng, long and longitude
// for the other. Matching is case-sensitive, so Lat and LONG are ignored as unknown keys. Null
// leaves the coordinate empty, each coordinate may be present without the other, and no geographic
// range is applied: a latitude of 100 is kept as it is.
TEST(ExitRecord, PositionKeysAndAliases) {
    const struct {
        std::string members;
        Coords coords;
    } cases[] = {
        {R"(,"latitude":1.5,"longitude":-2)", {1.5, -2.0}},
        {R"(,"lat":1,"lng":2)", {1.0, 2.0}},
        {R"(,"lon":3)", {std::nullopt, 3.0}},
        {R"(,"long":4,"lat":null)", {std::nullopt, 4.0}},
        {R"(,"Lat":1,"LONG":2,"nested":{"lat":5})", {}},
        {R"(,"lat":100,"lon":-1e3)", {100.0, -1000.0}},
    };
    for (const auto& c : cases) {
        auto e = one_exit(EXIT_KEYS + c.members);
        ASSERT_TRUE(e) << c.members << ": " << e.error().text();
        EXPECT_EQ(e->coords, c.coords) << c.members;
    }
}

// The list is accepted or refused as a whole: one bad entry after two good ones gives an error and
// not a list of two. An entry must be an object here, so the array form that the granted, account,
// refusal and session records accept is refused for exits.
TEST(ExitList, ShapesAndWholeListFailure) {
    EXPECT_EQ(message(parse_exit_list("[]")), "ok");
    EXPECT_TRUE(parse_exit_list(" [ ] ")->empty());
    EXPECT_EQ(message(parse_exit_list("{}")), "invalid type: map, expected a sequence");
    EXPECT_EQ(message(parse_exit_list("null")), "invalid type: null, expected a sequence");
    EXPECT_EQ(message(parse_exit_list("[[]]")), "invalid type: sequence, expected struct Exit");
    EXPECT_EQ(message(parse_exit_list(R"(["x"])")), "invalid type: string \"x\", expected struct Exit");
    EXPECT_EQ(message(parse_exit_list("[] x")), "trailing characters");
    const std::string good = "{" + EXIT_KEYS + "}";
    EXPECT_EQ(message(parse_exit_list("[" + good + "," + good + ",{\"id\":true}]")),
              "invalid type: boolean `true`, expected i64");
    auto two = parse_exit_list("[" + good + ",\n" + good + "]");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), 2u);
}

class RelayMessage : public testing::TestWithParam<MessageCase> {};
TEST_P(RelayMessage, Reads) { EXPECT_EQ(message(one_relay(GetParam().members)), GetParam().expected); }

// The port is limited to 16 bits and nothing more: 0 and 65535 pass, while 65536 and -1 are whole
// numbers outside the range and give an invalid value. A fraction or a string is an invalid type
// instead. The failing port rows leave out the other keys on purpose, since the port's own fault
// is reported before the missing ones.
INSTANTIATE_TEST_SUITE_P(
    Fields, RelayMessage,
    testing::Values(
        MessageCase{"Complete", RELAY_KEYS, "ok"},
        MessageCase{"Empty", "", "missing field `country`"},
        MessageCase{"NoPort", R"("country":"c","city":"c","endpoint":"e")", "missing field `port`"},
        MessageCase{"PortHighest", R"("port":65535,"country":"c","city":"c","endpoint":"e","public_key":"k")", "ok"},
        MessageCase{"PortZero", R"("port":0,"country":"c","city":"c","endpoint":"e","public_key":"k")", "ok"},
        MessageCase{"PortTooLarge", R"("port":65536)", "invalid value: integer `65536`, expected u16"},
        MessageCase{"PortNegative", R"("port":-1)", "invalid value: integer `-1`, expected u16"},
        MessageCase{"PortFraction", R"("port":51820.5)", "invalid type: floating point `51820.5`, expected u16"},
        MessageCase{"PortString", R"("port":"51820")", "invalid type: string \"51820\", expected u16"},
        MessageCase{"PortNull", R"("port":null)", "invalid type: null, expected u16"},
        MessageCase{"KeyNull", R"("public_key":null)", "invalid type: null, expected a string"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Mixes the long spelling of one coordinate with a short spelling of the other, and checks that
// the whole number 18 is read as 18.0. Like an exit, a relay has no array form.
TEST(RelayRecord, ReadsEveryField) {
    auto r = one_relay(RELAY_KEYS + R"(,"latitude":59.3,"lng":18)");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Relay{"Sweden", "Stockholm", "203.0.113.1", 51820, "k=", Coords{59.3, 18.0}}));
    EXPECT_EQ(message(parse_relay_list(R"([["Sweden","Stockholm","e",1,"k"]])")), "invalid type: sequence, expected struct Relay");
}

// Unlike the key fragments above, this is a complete object with its braces, so it can stand
// directly as a value or a list element.
const std::string DEVICE = R"({"id":5,"name":"A","public_key":"pk","tunnel_ip":"10.64.0.2","tunnel_ip6":"fc00::2"})";

TEST(GrantedRecord, Fields) {
    // Cutting off the last character removes the closing brace, so that an unknown member can be
    // added inside the device before it is closed again. The device also comes before the token
    // here, the reverse of the array order.
    auto g = parse_granted(R"({"device":)" + DEVICE.substr(0, DEVICE.size() - 1) + R"(,"extra":1},"token":"t"})");
    ASSERT_TRUE(g) << g.error().text();
    EXPECT_EQ(*g, (Granted{"t", Device{5, "A", "pk", "10.64.0.2", "fc00::2"}}));
    // In array form the values follow the order of the struct's members, for the outer record and
    // for the nested device alike. The result must equal the one read from the object form.
    auto positional = parse_granted(R"(["t",[5,"A","pk","10.64.0.2","fc00::2"]])");
    ASSERT_TRUE(positional);
    EXPECT_EQ(*positional, *g);
    EXPECT_EQ(message(parse_granted(R"({"token":"t"})")), "missing field `device`");
    EXPECT_EQ(message(parse_granted("{}")), "missing field `token`");
    EXPECT_EQ(message(parse_granted(R"({"token":"t","token":)")), "duplicate field `token`");
    // An array that is too short is reported with the number of elements found, and the nested
    // device has its own length check with its own name in the message.
    EXPECT_EQ(message(parse_granted(R"(["t"])")), "invalid length 1, expected struct Granted with 2 elements");
    EXPECT_EQ(message(parse_granted(R"({"token":"t","device":[1]})")), "invalid length 1, expected struct Device with 5 elements");
    EXPECT_EQ(message(parse_granted(R"({"token":"t","device":{"id":"5"}})")), "invalid type: string \"5\", expected i64");
    EXPECT_EQ(message(parse_granted(R"({"token":"t","device":{"id":9223372036854775808}})")),
              "invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(message(parse_granted(R"({"token":"t","device":{"name":null}})")), "invalid type: null, expected a string");
    EXPECT_EQ(message(parse_granted(R"({"token":"t","device":true})")), "invalid type: boolean `true`, expected struct Device");
}

// Every text the window shows is made safe as it is read: a mebibyte is cut to the display
// limit, overrides and isolates that would reorder a row are replaced, line breaks become
// spaces. Texts that are used, not shown (keys, the relay's endpoint, the token), are kept.
TEST(ShownTexts, AreCutAndCleanedAsTheyAreRead) {
    // In JSON: an override, "ab", a line feed, "c", an isolate, then a mebibyte.
    const std::string q = R"(")" + std::string(R"(\u202eab\nc\u2066)") + std::string(1 << 20, 'x') + R"(")";
    // The limit counts characters, not bytes, and includes the closing ellipsis. Six characters
    // come before the run of x: a replacement mark, a, b, a space, c and another mark. With the
    // ellipsis that makes seven, hence DISPLAY_TEXT_LIMIT - 7 for the run.
    const std::string shown = "\uFFFD" "ab c\uFFFD" + std::string(DISPLAY_TEXT_LIMIT - 7, 'x') + "\u2026";

    auto e = one_exit(R"("id":7,"state":"provisioned","country":)" + q + R"(,"city":)" + q + R"(,"moniker":)" + q +
                      R"(,"country_code":)" + q + R"(,"asn":)" + q);
    ASSERT_TRUE(e) << e.error().text();
    // The asn is optional, so its address is taken through the dereferenced value. That is valid
    // here because the input gives it a string.
    for (const std::string* text : {&e->country, &e->city, &e->moniker, &e->country_code, &*e->asn}) {
        EXPECT_EQ(*text, shown);
    }
    auto r = one_relay(R"("country":)" + q + R"(,"city":)" + q +
                       R"(,"endpoint":"203.0.113.1","port":51820,"public_key":"k\nk")");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->country, shown);
    EXPECT_EQ(r->city, shown);
    EXPECT_EQ(r->public_key, "k\nk");
    // The token goes back to the service and must keep its exact characters, override included.
    // The tunnel address is treated as shown text: its line feed becomes a space, and that
    // trailing space is not trimmed.
    auto g = parse_granted(R"({"token":"t\u202e","device":{"id":5,"name":)" + q +
                           R"(,"public_key":"pk","tunnel_ip":"10.64.0.2\n","tunnel_ip6":"fc00::2"}})");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->device.name, shown);
    EXPECT_EQ(g->device.tunnel_ip, "10.64.0.2 ");
    EXPECT_EQ(g->token, "t\u202e");
    auto a = parse_account(R"({"max_devices":5,"devices":2,"active":true,"expires_at":)" + q + "}");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->expires_at, shown);
}

// The object lists its keys in another order than the struct, while the array form must follow the
// struct: expiry, active, devices, limit. A negative device count is read as it stands.
TEST(AccountRecord, Fields) {
    auto a = parse_account(R"({"max_devices":5,"devices":-2,"active":false,"expires_at":"2031-02-03T04:05:06Z"})");
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (Account{"2031-02-03T04:05:06Z", false, -2, 5}));
    EXPECT_EQ(*parse_account(R"(["d",true,2,5])"), (Account{"d", true, 2, 5}));
}

// Both fields are optional and null means the same as absent, but an empty device list stays
// distinct from no list at all. The array form can't leave anything out: a null has to hold the
// place, and an empty array is a length error.
TEST(RefusalRecord, Fields) {
    EXPECT_EQ(*parse_refusal("{}"), (Refusal{}));
    EXPECT_EQ(*parse_refusal(R"({"error":null,"devices":null})"), (Refusal{}));
    EXPECT_EQ(*parse_refusal(R"(["no",null])"), (Refusal{"no", std::nullopt}));
    EXPECT_EQ(*parse_refusal(R"({"error":"e","devices":[]})"), (Refusal{"e", std::vector<Device>{}}));
    auto two = parse_refusal(R"({"devices":[)" + DEVICE + "," + DEVICE + "]}");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->devices->size(), 2u);
    EXPECT_EQ(message(parse_refusal(R"({"devices":{}})")), "invalid type: map, expected a sequence");
    EXPECT_EQ(message(parse_refusal(R"({"devices":[{"id":1,"name":"A","public_key":"k","tunnel_ip":"i"}]})")),
              "missing field `tunnel_ip6`");
    EXPECT_EQ(message(parse_refusal("[]")), "invalid length 0, expected struct Refusal with 2 elements");
    EXPECT_EQ(message(parse_refusal(R"({"error":5})")), "invalid type: integer `5`, expected a string");
}

// Holds the eight required keys. The ninth field, exit_id, is left out so that a test can add it
// as null, as a number or with a wrong type.
const std::string SESSION_KEYS =
    R"("account_number":"1234","token":"t","private_key":"p","public_key":"k","device_id":3,"device_name":"d","tunnel_ip":"i4","tunnel_ip6":"i6")";

TEST(SessionRecord, Fields) {
    const Session base{"1234", "t", "p", "k", 3, "d", "i4", "i6", std::nullopt};
    EXPECT_EQ(*parse_session("{" + SESSION_KEYS + "}"), base);
    EXPECT_EQ(*parse_session("{" + SESSION_KEYS + R"(,"exit_id":null})"), base);
    // The copy leaves base unchanged for comparison, and the negative id shows that exit ids are
    // not limited to positive numbers.
    Session with_exit = base.clone();
    with_exit.exit_id = -7;
    EXPECT_EQ(*parse_session("{" + SESSION_KEYS + R"(,"exit_id":-7,"later":[1]})"), with_exit);
    EXPECT_EQ(*parse_session(R"(["1234","t","p","k",3,"d","i4","i6",-7])"), with_exit);
    // An exit_id that may be absent from an object may not be absent from an array: eight elements
    // are refused, although the object with the same eight values loads.
    EXPECT_EQ(message(parse_session(R"(["1234","t","p","k",3,"d","i4","i6"])")),
              "invalid length 8, expected struct Session with 9 elements");
    EXPECT_EQ(message(parse_session("{" + SESSION_KEYS + R"(,"exit_id":1.5})")),
              "invalid type: floating point `1.5`, expected i64");
    EXPECT_EQ(message(parse_session(R"({"token":"t","token":"u"})")), "duplicate field `token`");
    EXPECT_EQ(message(parse_session(R"({"account_number":"1"})")), "missing field `token`");
    // The length error comes first, because the record is completed before the text after it is
    // looked at.
    EXPECT_EQ(message(parse_session("[]x")), "invalid length 0, expected struct Session with 9 elements");
}

}  // namespace
}  // namespace ostrel

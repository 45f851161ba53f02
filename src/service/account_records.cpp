/*
 * Turns the JSON of sign-in, account and refusal replies into records. Each record type has a
 * constant table that pairs a key with a function reading its value into the struct, and
 * read_plain_record runs such a table. The parsers of whole bodies wrap this in read_whole_text,
 * while parse_device works on a reader already in place, so that the granted record and the
 * refusal's device list can both reuse it.
 */
#include "service/account_records.h"

#include <array>

#include "service/record_reader.h"

namespace ostrel {
namespace {

// The functions capture nothing and write only through the references they are given, so one
// constant table serves every parse.
constexpr std::array<Field<Device>, 5> DEVICE_FIELDS{{
    {"id", true, [](JsonReader& r, Device& d) { return read_i64(r, d.id); }},
    {"name", true, [](JsonReader& r, Device& d) { return read_shown_text(r, d.name); }},
    {"public_key", true, [](JsonReader& r, Device& d) { return read_text(r, d.public_key); }},
    {"tunnel_ip", true, [](JsonReader& r, Device& d) { return read_shown_text(r, d.tunnel_ip); }},
    {"tunnel_ip6", true, [](JsonReader& r, Device& d) { return read_shown_text(r, d.tunnel_ip6); }},
}};

constexpr std::array<Field<Granted>, 2> GRANTED_FIELDS{{
    {"token", true, [](JsonReader& r, Granted& g) { return read_text(r, g.token); }},
    {"device", true,
     [](JsonReader& r, Granted& g) -> JsonStatus {
         // The nested record is read into a value of its own, so g.device is assigned only after
         // the whole device was read without error.
         auto device = parse_device(r);
         if (!device) return fail(std::move(device).error());
         g.device = std::move(device).value();
         return json_ok();
     }},
}};

constexpr std::array<Field<Account>, 4> ACCOUNT_FIELDS{{
    {"expires_at", true, [](JsonReader& r, Account& a) { return read_shown_text(r, a.expires_at); }},
    {"active", true, [](JsonReader& r, Account& a) { return read_bool(r, a.active); }},
    {"devices", true, [](JsonReader& r, Account& a) { return read_i64(r, a.devices); }},
    {"max_devices", true, [](JsonReader& r, Account& a) { return read_i64(r, a.max_devices); }},
}};

constexpr std::array<Field<Refusal>, 2> REFUSAL_FIELDS{{
    {"error", false, [](JsonReader& r, Refusal& x) { return read_optional_text(r, x.error); }},
    {"devices", false,
     [](JsonReader& r, Refusal& x) -> JsonStatus {
         // Three cases are told apart: a reading error, a null, and another value, which must then
         // be a list. Null clears the optional, so it stays distinct from an empty list, which
         // sets it to a vector with no elements.
         auto is_null = read_null(r);
         if (!is_null) return fail(std::move(is_null).error());
         if (*is_null) {
             x.devices.reset();
             return json_ok();
         }
         auto devices = read_list<Device>(r, parse_device);
         if (!devices) return fail(std::move(devices).error());
         x.devices = std::move(devices).value();
         return json_ok();
     }},
}};

template <class T, std::size_t N>
JsonResult<T> read_plain_record(JsonReader& r, const RecordNames& names, const std::array<Field<T>, N>& fields) {
    // The fourth argument handles keys outside the table and the fifth runs once the keys are
    // complete; these records need no work of their own at either point.
    return read_record(r, names, fields, skip_unknown, nothing_after_close<T>);
}

}  // namespace

JsonResult<Device> parse_device(JsonReader& reader) {
    // The count in the second text repeats the size of the field table, so adding a field means
    // changing both.
    return read_plain_record(reader, {"struct Device", "struct Device with 5 elements"}, DEVICE_FIELDS);
}

JsonResult<Granted> parse_granted(std::string_view body) {
    return read_whole_text<Granted>(body, [](JsonReader& r) {
        return read_plain_record(r, {"struct Granted", "struct Granted with 2 elements"}, GRANTED_FIELDS);
    });
}

JsonResult<Account> parse_account(std::string_view body) {
    return read_whole_text<Account>(body, [](JsonReader& r) {
        return read_plain_record(r, {"struct Account", "struct Account with 4 elements"}, ACCOUNT_FIELDS);
    });
}

JsonResult<Refusal> parse_refusal(std::string_view body) {
    return read_whole_text<Refusal>(body, [](JsonReader& r) {
        return read_plain_record(r, {"struct Refusal", "struct Refusal with 2 elements"}, REFUSAL_FIELDS);
    });
}

}  // namespace ostrel

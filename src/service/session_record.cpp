/*
 * Reads the session file's text into a Session by way of one field table, and makes copies of a
 * Session, either whole or without its secrets. Values come out as the file holds them: sealed
 * ones keep their marker until the loader unseals them.
 */
#include "service/session_record.h"

#include <array>

#include "service/record_reader.h"

namespace ostrel {
namespace {

// Read as a text, then kept as a secret (which wipes the text it takes).
JsonStatus read_secret(JsonReader& r, Secret& out) {
    std::string text;
    auto status = read_text(r, text);
    // Runs on failure too: text is then still empty, so out becomes an empty secret and the status
    // carries the error.
    out = Secret(std::move(text));
    return status;
}

// The order here is also the order of the positional form, so moving an entry changes how arrays
// are read. exit_id may be missing only from an object: an array of 8 values fails with "invalid
// length 8, expected struct Session with 9 elements".
constexpr std::array<Field<Session>, 9> SESSION_FIELDS{{
    {"account_number", true, [](JsonReader& r, Session& s) { return read_secret(r, s.account_number); }},
    {"token", true, [](JsonReader& r, Session& s) { return read_secret(r, s.token); }},
    {"private_key", true, [](JsonReader& r, Session& s) { return read_secret(r, s.private_key); }},
    {"public_key", true, [](JsonReader& r, Session& s) { return read_text(r, s.public_key); }},
    {"device_id", true, [](JsonReader& r, Session& s) { return read_i64(r, s.device_id); }},
    {"device_name", true, [](JsonReader& r, Session& s) { return read_text(r, s.device_name); }},
    {"tunnel_ip", true, [](JsonReader& r, Session& s) { return read_text(r, s.tunnel_ip); }},
    {"tunnel_ip6", true, [](JsonReader& r, Session& s) { return read_text(r, s.tunnel_ip6); }},
    {"exit_id", false, [](JsonReader& r, Session& s) { return read_optional_i64(r, s.exit_id); }},
}};

}  // namespace

// The record's own operations live beside its reader, which every build has.
Session Session::clone() const {
    // The values must follow the declaration order in Session; swapping two texts such as
    // tunnel_ip and tunnel_ip6 would still compile.
    return Session{account_number.clone(), token.clone(), private_key.clone(), public_key, device_id,
                   device_name,            tunnel_ip,     tunnel_ip6,          exit_id};
}

SessionIdentity identity_of(const Session& session) {
    return SessionIdentity{session.device_name, session.tunnel_ip, session.exit_id};
}

JsonResult<Session> parse_session(std::string_view text) {
    return read_whole_text<Session>(text, [](JsonReader& r) {
        return read_record(r, RecordNames{"struct Session", "struct Session with 9 elements"}, SESSION_FIELDS,
                           skip_unknown, nothing_after_close<Session>);
    });
}

}  // namespace ostrel

/*
 * Reads the lists of exits and relays. Ordinary keys go through a field table, while a position
 * may come under several key names and is handled apart: read_positioned_record collects those
 * pairs as they turn up, and parse_coords makes Coords of them after the keys have been read.
 */
#include "service/exit_records.h"

#include <array>

#include "service/record_reader.h"

namespace ostrel {
namespace {

// The position keys are not listed here, which is what sends them to keep_position as other keys.
constexpr std::array<Field<Exit>, 9> EXIT_FIELDS{{
    {"id", true, [](JsonReader& r, Exit& e) { return read_i64(r, e.id); }},
    {"country", true, [](JsonReader& r, Exit& e) { return read_shown_text(r, e.country); }},
    {"country_code", false, [](JsonReader& r, Exit& e) { return read_shown_text(r, e.country_code); }},
    {"city", true, [](JsonReader& r, Exit& e) { return read_shown_text(r, e.city); }},
    {"moniker", true, [](JsonReader& r, Exit& e) { return read_shown_text(r, e.moniker); }},
    {"state", true, [](JsonReader& r, Exit& e) { return read_shown_text(r, e.state); }},
    {"peers", false, [](JsonReader& r, Exit& e) { return read_i64(r, e.peers); }},
    {"residential", false, [](JsonReader& r, Exit& e) { return read_optional_bool(r, e.residential); }},
    {"asn", false, [](JsonReader& r, Exit& e) { return read_optional_shown_text(r, e.asn); }},
}};

constexpr std::array<Field<Relay>, 5> RELAY_FIELDS{{
    {"country", true, [](JsonReader& r, Relay& x) { return read_shown_text(r, x.country); }},
    {"city", true, [](JsonReader& r, Relay& x) { return read_shown_text(r, x.city); }},
    {"endpoint", true, [](JsonReader& r, Relay& x) { return read_text(r, x.endpoint); }},
    {"port", true, [](JsonReader& r, Relay& x) { return read_port(r, x.port); }},
    {"public_key", true, [](JsonReader& r, Relay& x) { return read_text(r, x.public_key); }},
}};

// Exits and relays: other keys are read whole (each level counts towards the nesting limit);
// the position keys are kept, the rest dropped. The position is read once the keys are complete.
template <class T, std::size_t N>
JsonResult<T> read_positioned_record(JsonReader& r, std::string_view expecting, const std::array<Field<T>, N>& fields) {
    // Created anew for each record, so the position of one exit cannot carry over to the next.
    // Both functions below share it by reference.
    std::vector<PositionPair> pairs;
    const auto keep_position = [&pairs](JsonReader& reader, std::string&& key) -> JsonStatus {
        // The value is read even when its key is dropped, since the reader has to get past it to
        // reach the next key.
        auto value = reader.read_any_value();
        if (!value) return fail(std::move(value).error());
        if (is_position_key(key)) pairs.push_back({std::move(key), std::move(value).value()});
        return json_ok();
    };
    const auto read_position = [&pairs](JsonReader& reader, T& record) -> JsonStatus {
        auto coords = parse_coords(pairs);
        // parse_coords returns bare text, as it does not know the reader; the reader makes a JSON
        // error of it where it stands now, after the keys and not at the faulty value.
        if (!coords) return fail(reader.error_here(std::move(coords).error()));
        record.coords = *coords;
        return json_ok();
    };
    return read_record(r, RecordNames{expecting, {}}, fields, keep_position, read_position);
}

}  // namespace

bool is_position_key(std::string_view key) {
    return key == "lat" || key == "latitude" || key == "lng" || key == "lon" || key == "long" || key == "longitude";
}

// Makes one position out of the pairs, in which "lat" and "latitude" fill one axis and the other
// four names the other. An axis without a pair stays unset, so a record with only "lat" gives a
// latitude and no longitude, and no pairs at all give empty Coords without an error.
Result<Coords> parse_coords(std::span<const PositionPair> pairs) {
    Coords coords;
    bool seen_latitude = false;
    bool seen_longitude = false;
    for (const PositionPair& pair : pairs) {
        // Needed because the next test takes every key that is not a latitude for a longitude.
        if (!is_position_key(pair.key)) continue;
        const bool latitude = pair.key == "lat" || pair.key == "latitude";
        // Tracked apart from the value, because null leaves the axis empty: "lat": null followed
        // by "latitude": 5 is still a duplicate. Two spellings of one axis clash just as a
        // repeated key does, and the message names the long form.
        bool& seen = latitude ? seen_latitude : seen_longitude;
        if (seen) return fail(std::string("duplicate field `") + (latitude ? "latitude" : "longitude") + "`");
        seen = true;
        std::optional<double>& axis = latitude ? coords.latitude : coords.longitude;
        switch (pair.value.kind) {
            case JsonValueSummary::Kind::Null: axis.reset(); break;
            case JsonValueSummary::Kind::Number: axis = pair.value.number; break;
            case JsonValueSummary::Kind::Other:
                // Text, booleans, lists and the like end the whole parse; a number written as a
                // string is not converted.
                return fail("invalid type: " + pair.value.found + ", expected " + std::string(NUMBER_TYPE));
        }
    }
    return coords;
}

JsonResult<Exit> parse_exit(JsonReader& reader) { return read_positioned_record(reader, "struct Exit", EXIT_FIELDS); }

JsonResult<Relay> parse_relay(JsonReader& reader) {
    return read_positioned_record(reader, "struct Relay", RELAY_FIELDS);
}

// The list is the top level of the body, with no object around it.
JsonResult<std::vector<Exit>> parse_exit_list(std::string_view body) {
    return read_whole_text<std::vector<Exit>>(body, [](JsonReader& r) { return read_list<Exit>(r, parse_exit); });
}

JsonResult<std::vector<Relay>> parse_relay_list(std::string_view body) {
    return read_whole_text<std::vector<Relay>>(body, [](JsonReader& r) { return read_list<Relay>(r, parse_relay); });
}

}  // namespace ostrel

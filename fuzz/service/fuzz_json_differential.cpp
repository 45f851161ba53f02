// Fuzz target: the reader accepts exactly the texts that nlohmann-json accepts as one JSON value
// (skipping has no nesting limit, and both refuse numbers beyond the double range;
// texts with a NUL byte are left out).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "service/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // nlohmann-json takes a NUL byte outside a string for the end of the input.
    if (input.find('\0') != std::string_view::npos) return 0;
    ostrel::JsonReader reader(input);
    auto read = reader.skip_value();
    if (read) read = reader.finish();
    if (read.ok() != nlohmann::json::accept(input)) std::abort();
    return 0;
}

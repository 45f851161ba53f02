// Fuzz target: the reader on any value at any depth, counted and skipped, then the whole-text check.
#include <cstddef>
#include <cstdint>

#include "fuzz_records.h"
#include "service/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const bool counted : {true, false}) {
        ostrel::JsonReader reader(input);
        ostrel::JsonStatus read = counted ? ostrel::JsonStatus(ostrel::json_ok()) : reader.skip_value();
        if (counted) {
            auto value = reader.read_any_value();
            read = value ? ostrel::json_ok() : ostrel::JsonStatus(ostrel::fail(value.error()));
        }
        if (read) read = reader.finish();
        ostrel::check_outcome(read, input);
    }
    return 0;
}

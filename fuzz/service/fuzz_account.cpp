// Fuzz target: parse_account over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_records.h"
#include "service/account_records.h"

// A parsed account passes at once; a refusal must carry a message and a position within the
// input's bounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ostrel::check_outcome(ostrel::parse_account(input), input);
    return 0;
}

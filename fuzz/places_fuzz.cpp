// Place texts come from the service: any bytes must give well-formed results inside the map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/places.h"
#include "common/utf8.h"
#include "flags/flag_codes.h"

// The first NUL byte parts the country code from the place text, so later NULs stay in the text
// and both halves can hold malformed UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view code = input.substr(0, split);
    // Without a NUL the whole input is the code and the text is empty.
    const std::string_view text = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

    if (!ostrel::is_valid_utf8(ostrel::normalize_place_name(text))) std::abort();
    const std::string_view trimmed = ostrel::trim_white_space(text);
    // The result must be a view into the text itself, even when nothing is left after trimming.
    if (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size()) std::abort();
    if (const auto resolved = ostrel::resolve_country_code(code, text); resolved && resolved->empty()) std::abort();
    (void)ostrel::display_country_name(code, text);
    if (const auto position = ostrel::map_position(code, text)) {
        // Written as a negated range test so that a NaN aborts too.
        if (!(position->x >= 0 && position->x <= 1 && position->y >= 0 && position->y <= 1)) std::abort();
    }
    if (const auto index = ostrel::flag_index(code); index && *index >= ostrel::FLAG_COUNT) std::abort();
    return 0;
}

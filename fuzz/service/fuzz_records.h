#pragma once
// Checks shared by the fuzz targets of the record readers: a failure carries a sane position.

#include <cstdlib>
#include <string_view>

#include "service/json_reader.h"

namespace ostrel {

template <class T>
void check_outcome(const JsonResult<T>& result, std::string_view input) {
    if (result) return;
    const JsonError& e = result.error();
    if (e.message.empty() || e.line == 0 || e.line > input.size() + 1 || e.column > input.size()) std::abort();
}

}  // namespace ostrel

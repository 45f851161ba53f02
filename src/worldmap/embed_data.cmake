# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P embed_data.cmake
# Writes a C++ source that holds the bytes of INPUT as ostrel::SYMBOL (a std::span of bytes).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line per 32 bytes keeps the source readable for the compiler's diagnostics.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} at build time; do not edit.\n"
  "#include <cstddef>\n#include <cstdint>\n#include <span>\n"
  "namespace ostrel {\n"
  "namespace {\nalignas(4) constexpr std::uint8_t bytes[${byte_count}] = {\n${bytes}};\n}  // namespace\n"
  "extern const std::span<const std::uint8_t> ${SYMBOL}(bytes, ${byte_count});\n"
  "}  // namespace ostrel\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

# Built-in data: turns a file under data/ into a C++ source that defines one accessor function.
#
#   ostrel_embed_data(<out var> DATA <file> HEADER <include> FUNCTION <name> KIND <kind>
#                     [ROW_TYPE <type> COLUMNS <text|number>...])
#
# KIND text   : `std::string_view FUNCTION()` over the file's bytes, unchanged.
# KIND binary : `std::span<const std::uint8_t> FUNCTION()` over the file's bytes, unchanged.
# KIND rows   : `std::span<const ROW_TYPE> FUNCTION()` over a tab-separated table, one
#               aggregate per line; text columns become string literals (checked to hold only
#               letters, digits, spaces and hyphens), number columns are copied verbatim
#               (checked to be plain decimals).
# The accessor lives in namespace ostrel and is declared in HEADER. The generated source is
# appended to <out var>; it is remade when the data file or this script changes.
#
# Run with -P, this script is the generator itself (the build calls it that way).

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(OSTREL_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

  function(ostrel_embed_data out_var)
    cmake_parse_arguments(ARG "" "DATA;HEADER;FUNCTION;KIND;ROW_TYPE" "COLUMNS" ${ARGN})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${ARG_FUNCTION}.cpp)
    string(REPLACE ";" "," columns "${ARG_COLUMNS}")
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DDATA=${ARG_DATA} -DOUTPUT=${output} -DHEADER=${ARG_HEADER}
              -DFUNCTION=${ARG_FUNCTION} -DKIND=${ARG_KIND} -DROW_TYPE=${ARG_ROW_TYPE}
              -DCOLUMNS=${columns} -P ${OSTREL_EMBED_SCRIPT}
      DEPENDS ${ARG_DATA} ${OSTREL_EMBED_SCRIPT}
      COMMENT "Embedding ${ARG_DATA}"
      VERBATIM)
    set(${out_var} ${${out_var}} ${output} PARENT_SCOPE)
  endfunction()
  return()
endif()

function(embed_bytes out_body)
  file(READ ${DATA} hex HEX)
  string(LENGTH "${hex}" hex_length)
  if(hex_length EQUAL 0)
    message(FATAL_ERROR "${DATA} is empty")
  endif()
  # Sixteen bytes a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  if(KIND STREQUAL "text")
    set(type "std::string_view")
    set(value "{reinterpret_cast<const char*>(bytes), sizeof bytes}")
  else()
    set(type "std::span<const std::uint8_t>")
    set(value "bytes")
  endif()
  set(${out_body} "namespace {\nalignas(8) constexpr std::uint8_t bytes[] = {\n${bytes}};\n}  // namespace\n\n${type} ${FUNCTION}() { return ${value}; }\n" PARENT_SCOPE)
endfunction()

function(embed_rows out_body)
  string(REPLACE "," ";" columns "${COLUMNS}")
  list(LENGTH columns width)
  file(STRINGS ${DATA} lines)
  set(rows "")
  foreach(line IN LISTS lines)
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL width)
      message(FATAL_ERROR "${DATA}: ${count} fields where ${width} are expected: ${line}")
    endif()
    set(values "")
    foreach(field column IN ZIP_LISTS fields columns)
      if(column STREQUAL "text")
        if(NOT field MATCHES "^[A-Za-z0-9 -]+$")
          message(FATAL_ERROR "${DATA}: unexpected text field '${field}'")
        endif()
        list(APPEND values "\"${field}\"")
      elseif(field MATCHES "^-?[0-9]+(\\.[0-9]+)?$")
        list(APPEND values "${field}")
      else()
        message(FATAL_ERROR "${DATA}: '${field}' is not a plain decimal")
      endif()
    endforeach()
    string(REPLACE ";" ", " values "${values}")
    string(APPEND rows "    {${values}},\n")
  endforeach()
  set(${out_body} "namespace {\nconstexpr ${ROW_TYPE} rows[] = {\n${rows}};\n}  // namespace\n\nstd::span<const ${ROW_TYPE}> ${FUNCTION}() { return rows; }\n" PARENT_SCOPE)
endfunction()

if(KIND STREQUAL "rows")
  embed_rows(body)
elseif(KIND STREQUAL "text" OR KIND STREQUAL "binary")
  embed_bytes(body)
else()
  message(FATAL_ERROR "unknown kind '${KIND}'")
endif()

get_filename_component(data_name ${DATA} NAME)
file(WRITE ${OUTPUT}.tmp "// Generated from data/${data_name} by tools/embed.cmake.\n#include \"${HEADER}\"\n\n#include <cstdint>\n\nnamespace ostrel {\n\n${body}\n}  // namespace ostrel\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})

# cmake -DINPUTS=a|b|... -DOUTPUT=out.cpp -P embed.cmake
# Writes one C++ source holding each input file as a byte array, and the table
# that embedded.cpp serves by file name.
string(REPLACE "|" ";" inputs "${INPUTS}")

set(arrays "")
set(entries "")
set(index 0)
foreach(input IN LISTS inputs)
  get_filename_component(name ${input} NAME)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hex_length)
  if(hex_length EQUAL 0)
    message(FATAL_ERROR "embedded resource ${input} is empty")
  endif()
  # Sixteen bytes a line, each as 0xNN.
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
         "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "alignas(16) constexpr std::uint8_t resource${index}[] = {\n${bytes}\n};\n\n")
  string(APPEND entries "    {\"${name}\", resource${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.tmp
"// Generated at build time by resources/embed.cmake from the files in resources/. Do not edit.
#include \"resources/embedded.h\"

namespace {

${arrays}} // namespace

extern const EmbeddedResource embeddedResourceTable[];
extern const std::size_t      embeddedResourceCount;

constexpr EmbeddedResource embeddedResourceTable[] = {
${entries}};
constexpr std::size_t embeddedResourceCount = sizeof embeddedResourceTable / sizeof embeddedResourceTable[0];
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})

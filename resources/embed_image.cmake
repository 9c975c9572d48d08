# Turns one RGBA PAM image into a C++ source holding its pixels as 0xAARRGGBB
# words and a platform::Image named NAME in namespace resources::embedded.
# Usage: cmake -DINPUT=<file.pam> -DOUTPUT=<file.cpp> -DNAME=<identifier> -P embed_image.cmake
file(READ "${INPUT}" bytes HEX)
string(FIND "${bytes}" "454e444844520a" header_end)  # "ENDHDR\n"
if(header_end LESS 0)
  message(FATAL_ERROR "${INPUT}: not a PAM image")
endif()
math(EXPR header_bytes "${header_end} / 2 + 7")
file(READ "${INPUT}" header LIMIT ${header_bytes})
foreach(field WIDTH HEIGHT DEPTH MAXVAL TUPLTYPE)
  if(NOT header MATCHES "\n${field} ([A-Z_0-9]+)\n")
    message(FATAL_ERROR "${INPUT}: no ${field} in the header")
  endif()
  set(${field} "${CMAKE_MATCH_1}")
endforeach()
if(NOT (DEPTH EQUAL 4 AND MAXVAL EQUAL 255 AND TUPLTYPE STREQUAL "RGB_ALPHA"))
  message(FATAL_ERROR "${INPUT}: must be 8-bit RGB_ALPHA")
endif()
math(EXPR pixel_hex "${WIDTH} * ${HEIGHT} * 8")
math(EXPR start "${header_bytes} * 2")
string(SUBSTRING "${bytes}" ${start} -1 pixels)
string(LENGTH "${pixels}" length)
if(NOT length EQUAL pixel_hex)
  message(FATAL_ERROR "${INPUT}: ${length} hex digits of pixels, expected ${pixel_hex}")
endif()
set(x "[0-9a-f][0-9a-f]")
string(REGEX REPLACE "(${x})(${x})(${x})(${x})" "0x\\4\\1\\2\\3u," words "${pixels}")
string(REGEX REPLACE "((0x[0-9a-f]+u,)(0x[0-9a-f]+u,)(0x[0-9a-f]+u,)(0x[0-9a-f]+u,)(0x[0-9a-f]+u,)(0x[0-9a-f]+u,)(0x[0-9a-f]+u,)(0x[0-9a-f]+u,))"
       "    \\1\n" words "${words}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include \"platform/platform.h\"

namespace resources::embedded {
namespace {
const uint32_t pixels[${WIDTH} * ${HEIGHT}] = {
${words}};
}  // namespace
extern const platform::Image ${NAME};
const platform::Image ${NAME}{${WIDTH}, ${HEIGHT}, 0, 0, pixels};
}  // namespace resources::embedded
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

# Writes OUTPUT, a C++ source that registers the bytes of INPUT as the form text NAME.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
math(EXPR size "${length} / 2")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.\n"
"#include \"forms/App.h\"\n\n"
"namespace {\n"
"const unsigned char kText[${size} + 1] = {\n    ${bytes}0x00};\n"
"const forms::FormTextRegistration kRegistration(\"${NAME}\", reinterpret_cast<const char*>(kText), ${size});\n"
"}  // namespace\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

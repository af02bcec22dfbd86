# Writes the bytes of IN into OUT as a C++ array named NAME.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}
"// Generated from ${IN}; do not edit.
#include <cstdint>
#include <span>
extern const std::uint8_t ${NAME}Data[] = {
${bytes}0};
extern const std::span<const std::uint8_t> ${NAME}(${NAME}Data, ${size});
")

/*
 * Turns a virtual key and the Shift, Ctrl and Caps Lock states into the character it types. It
 * uses one fixed layout in which shifted digits give ")!@#$%^&*(" and punctuation keys come from
 * the kOem table. The result is a character code, or 0 when the key types nothing in that state.
 */
#include "Keyboard.h"

#include "user/VirtualKeys.h"

namespace user::detail {

namespace {

// One punctuation key, with the character it gives unshifted and with Shift.
struct OemKey {
    win::UINT vk;
    char plain;
    char shifted;
};

constexpr OemKey kOem[] = {
    {win::VK_OEM_1, ';', ':'},     {win::VK_OEM_PLUS, '=', '+'},   {win::VK_OEM_COMMA, ',', '<'},
    {win::VK_OEM_MINUS, '-', '_'}, {win::VK_OEM_PERIOD, '.', '>'}, {win::VK_OEM_2, '/', '?'},
    {win::VK_OEM_3, '`', '~'},     {win::VK_OEM_4, '[', '{'},      {win::VK_OEM_5, '\\', '|'},
    {win::VK_OEM_6, ']', '}'},     {win::VK_OEM_7, '\'', '"'},
};

}  // namespace

// Ctrl on a letter gives its control code, 1 for A through 26 for Z, so Ctrl+C returns 3.
// Otherwise the case is Shift XOR Caps Lock, so Shift with Caps Lock on gives lowercase.
int VkToChar(win::UINT vk, bool shift, bool ctrl, bool capsLock) {
    using namespace win;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return static_cast<int>(vk - 'A' + 1);
        const bool upper = shift != capsLock;
        return static_cast<int>(upper ? vk : vk - 'A' + 'a');
    }
    // With Ctrl, only the keys listed yield a code; digits, space and every other key give 0.
    if (ctrl) {
        switch (vk) {
            case VK_RETURN:
                return '\n';
            case VK_BACK:
                return 0x7F;
            case VK_ESCAPE:
                return 0x1B;
            case VK_OEM_4:
                return 0x1B;
            case VK_OEM_5:
                return 0x1C;
            case VK_OEM_6:
                return 0x1D;
            default:
                return 0;
        }
    }
    if (vk >= '0' && vk <= '9') {
        static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
        // Example: Shift+2 indexes position 2 and returns '@'.
        return shift ? kShiftedDigits[vk - '0'] : static_cast<int>(vk);
    }
    // Numeric keypad digits ignore Shift.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_TAB:
            return '\t';
        case VK_BACK:
            return 0x08;
        case VK_ESCAPE:
            return 0x1B;
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        default:
            break;
    }
    // Punctuation keys are found by a linear search of kOem, and keys not found fall through to 0.
    for (const OemKey& k : kOem) {
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    }
    return 0;
}

}  // namespace user::detail

/*
 * Turns an SDL key symbol into a virtual-key code. The letter, digit, function and keypad-digit
 * ranges are computed, named keys are looked up in kKeys, and anything left falls back to the
 * physical key position for letters and digits. SdlKeyToVk is the only entry point.
 */
#include "SdlKeys.h"

#include "user/VirtualKeys.h"

namespace display::detail {

namespace {

struct KeyPair {
    SDL_Keycode sym;
    win::UINT vk;
};

// Several symbols share a code: keypad Enter and Return both give VK_RETURN, and the application
// and menu keys both give VK_APPS. Each symbol appears once, so the order does not matter.
constexpr KeyPair kKeys[] = {
    {SDLK_RETURN, win::VK_RETURN},
    {SDLK_ESCAPE, win::VK_ESCAPE},
    {SDLK_BACKSPACE, win::VK_BACK},
    {SDLK_TAB, win::VK_TAB},
    {SDLK_SPACE, win::VK_SPACE},
    {SDLK_DELETE, win::VK_DELETE},
    {SDLK_INSERT, win::VK_INSERT},
    {SDLK_HOME, win::VK_HOME},
    {SDLK_END, win::VK_END},
    {SDLK_PAGEUP, win::VK_PRIOR},
    {SDLK_PAGEDOWN, win::VK_NEXT},
    {SDLK_LEFT, win::VK_LEFT},
    {SDLK_RIGHT, win::VK_RIGHT},
    {SDLK_UP, win::VK_UP},
    {SDLK_DOWN, win::VK_DOWN},
    {SDLK_LSHIFT, win::VK_LSHIFT},
    {SDLK_RSHIFT, win::VK_RSHIFT},
    {SDLK_LCTRL, win::VK_LCONTROL},
    {SDLK_RCTRL, win::VK_RCONTROL},
    {SDLK_LALT, win::VK_LMENU},
    {SDLK_RALT, win::VK_RMENU},
    {SDLK_LGUI, win::VK_LWIN},
    {SDLK_RGUI, win::VK_RWIN},
    {SDLK_APPLICATION, win::VK_APPS},
    {SDLK_MENU, win::VK_APPS},
    {SDLK_CAPSLOCK, win::VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, win::VK_NUMLOCK},
    {SDLK_SCROLLLOCK, win::VK_SCROLL},
    {SDLK_PRINTSCREEN, win::VK_SNAPSHOT},
    {SDLK_PAUSE, win::VK_PAUSE},
    {SDLK_KP_ENTER, win::VK_RETURN},
    {SDLK_KP_MULTIPLY, win::VK_MULTIPLY},
    {SDLK_KP_PLUS, win::VK_ADD},
    {SDLK_KP_MINUS, win::VK_SUBTRACT},
    {SDLK_KP_PERIOD, win::VK_DECIMAL},
    {SDLK_KP_DIVIDE, win::VK_DIVIDE},
    {SDLK_SEMICOLON, win::VK_OEM_1},
    {SDLK_EQUALS, win::VK_OEM_PLUS},
    {SDLK_COMMA, win::VK_OEM_COMMA},
    {SDLK_MINUS, win::VK_OEM_MINUS},
    {SDLK_PERIOD, win::VK_OEM_PERIOD},
    {SDLK_SLASH, win::VK_OEM_2},
    {SDLK_BACKQUOTE, win::VK_OEM_3},
    {SDLK_LEFTBRACKET, win::VK_OEM_4},
    {SDLK_BACKSLASH, win::VK_OEM_5},
    {SDLK_RIGHTBRACKET, win::VK_OEM_6},
    {SDLK_QUOTE, win::VK_OEM_7},
};

// Keys whose symbol is not ASCII on the current layout fall back to their position on a US
// keyboard.
win::UINT FromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    // SDL's scancodes run 1 to 9 and then 0, so 0 is checked on its own. The Q position gives 'Q'
    // whatever the layout prints.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    return 0;
}

}  // namespace

win::UINT SdlKeyToVk(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    // Lower-case symbols become upper-case codes, so SDLK_q gives 'Q'.
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<win::UINT>('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<win::UINT>('0' + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return win::VK_F1 + static_cast<win::UINT>(sym - SDLK_F1);
    // F13 to F24 run on from 0x7C, so F15 gives 0x7E.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return 0x7C + static_cast<win::UINT>(sym - SDLK_F13);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return win::VK_NUMPAD1 + static_cast<win::UINT>(sym - SDLK_KP_1);
    // The keypad runs 1 to 9 and then 0, so 0 is handled on its own.
    if (sym == SDLK_KP_0) return win::VK_NUMPAD0;
    for (const KeyPair& k : kKeys) {
        if (k.sym == sym) return k.vk;
    }
    // Only letters and digits are recovered here; anything else gives 0.
    return FromScancode(key.scancode);
}

}  // namespace display::detail

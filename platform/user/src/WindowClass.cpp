/*
 * Keeps the registry of window classes as a vector of heap-owned records, found by
 * case-insensitive name or by atom. Add checks a WNDCLASSEXA, refuses a name Find already knows
 * and hands out atoms counting up from 0xC000. Remove and RemoveProgramClasses drop only classes
 * that have no live windows, and both keep built-in classes. A returned pointer stays valid until
 * its record is erased, because each record lives behind its own unique_ptr.
 */
#include "WindowClass.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>

namespace user::detail {

WindowClass* ClassRegistry::Find(const char* nameOrAtom) const {
    if (!nameOrAtom) return nullptr;
    // An integer atom passed in the pointer's place is matched against each class's atom, never
    // against a name.
    if (win::IS_INTRESOURCE(nameOrAtom)) {
        const auto atom = static_cast<win::ATOM>(reinterpret_cast<std::uintptr_t>(nameOrAtom));
        for (const auto& c : classes_) {
            if (c->atom == atom) return c.get();
        }
        return nullptr;
    }
    for (const auto& c : classes_) {
        // strcasecmp makes "Button" and "BUTTON" find the same class.
        if (strcasecmp(c->name.c_str(), nameOrAtom) == 0) return c.get();
    }
    return nullptr;
}

WindowClass* ClassRegistry::Add(const win::WNDCLASSEXA& wc, bool system) {
    // The name must be a real, non-empty string, because atom names are refused. A window
    // procedure is required, and both extra byte counts must lie in 0..4096.
    if (!wc.lpszClassName || win::IS_INTRESOURCE(wc.lpszClassName) || !wc.lpszClassName[0] ||
        !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 4096 ||
        wc.cbWndExtra > 4096) {
        return nullptr;
    }
    // A name that already exists in any case is refused, not replaced.
    if (Find(wc.lpszClassName)) return nullptr;
    auto c = std::make_unique<WindowClass>();
    c->name = wc.lpszClassName;
    c->atom = nextAtom_++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    // Integer-resource menu names are not kept, so menuName stays empty for them.
    if (wc.lpszMenuName && !win::IS_INTRESOURCE(wc.lpszMenuName)) c->menuName = wc.lpszMenuName;
    c->extra.assign(static_cast<std::size_t>(wc.cbClsExtra), 0);
    c->system = system;
    classes_.push_back(std::move(c));
    return classes_.back().get();
}

bool ClassRegistry::Remove(const char* nameOrAtom) {
    WindowClass* c = Find(nameOrAtom);
    // Built-in classes and classes with live windows stay registered.
    if (!c || c->windows > 0 || c->system) return false;
    classes_.erase(std::find_if(classes_.begin(), classes_.end(),
                                [c](const auto& p) { return p.get() == c; }));
    return true;
}

void ClassRegistry::RemoveProgramClasses() {
    std::erase_if(classes_, [](const auto& c) { return !c->system && c->windows == 0; });
}

}  // namespace user::detail

/*
 * Picks the whole display scale factor from, in order, the LQ_SCALE environment variable,
 * GDK_SCALE, and the X server's Xft.dpi resource, with 1 as the fallback. ChooseScale holds the
 * rule, and ScaleForDisplay gathers its inputs, opening an X connection only when neither variable
 * gives a factor. Every result lies between 1 and kMaxScale.
 */
#include "display/Scale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if __has_include(<X11/Xlib.h>) && __has_include(<X11/Xresource.h>)
#include <X11/Xlib.h>
#define LQ_HAVE_XLIB 1
#endif

namespace display {

namespace {

// A whole factor from a text such as "2" or "2.5"; 0 when the text says nothing usable.
int FactorFrom(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Text that parses to nothing, infinity, NaN or less than 1 gives 0, so "0.5" is ignored while
    // "2.5" truncates to 2.
    if (end == text || !std::isfinite(v) || v < 1) return 0;
    return v >= kMaxScale ? kMaxScale : static_cast<int>(v);
}

}  // namespace

double XftDpiFromResources(std::string_view resources) {
    constexpr std::string_view kKey = "Xft.dpi:";
    std::size_t at = 0;
    while ((at = resources.find(kKey, at)) != std::string_view::npos) {
        // A key counts only at the start of a line, so a longer resource name that ends in the key
        // is skipped.
        if (at == 0 || resources[at - 1] == '\n') {
            const std::string value(resources.substr(at + kKey.size(), 32));
            char* end = nullptr;
            const double dpi = std::strtod(value.c_str(), &end);
            if (end != value.c_str() && std::isfinite(dpi) && dpi > 0) return dpi;
        }
        at += kKey.size();
    }
    return 0;
}

namespace {

double XftDpi() {
#ifdef LQ_HAVE_XLIB
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const char* resources = XResourceManagerString(display);
    const double dpi = resources ? XftDpiFromResources(resources) : 0;
    XCloseDisplay(display);
    return dpi;
#else
    return 0;
#endif
}

}  // namespace

int ChooseScale(const char* lqScale, const char* gdkScale, double xftDpi) {
    if (const int f = FactorFrom(lqScale)) return f;
    if (const int f = FactorFrom(gdkScale)) return f;
    // Whole multiples of 96 dpi: 192 gives 2, 144 gives 1, and anything under 96 falls through to
    // 1.
    if (xftDpi >= 96) return xftDpi >= 96.0 * kMaxScale ? kMaxScale : static_cast<int>(xftDpi / 96);
    return 1;
}

int ScaleForDisplay(bool x11) {
    const char* lq = std::getenv("LQ_SCALE");
    if (!x11) return ChooseScale(lq, nullptr, 0);
    if (FactorFrom(lq) || FactorFrom(std::getenv("GDK_SCALE")))
        return ChooseScale(lq, std::getenv("GDK_SCALE"), 0);
    return ChooseScale(nullptr, nullptr, XftDpi());
}

}  // namespace display

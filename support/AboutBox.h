// The about box and version text every control library carries. The code is compiled into each
// library with hidden symbols, so each keeps its own box.
#pragma once

#include <string>

namespace support {

// The library's version data, as its version resource gives it.
struct LibraryVersion {
    const char* productName;
    int major;
    int minor;
    int revision;
};

// "major.minor.revision" in plain decimals, for example "2.0.0".
std::string VersionText(const LibraryVersion& v);

// Shows the library's about box modally; returns when it is closed. One box per library: a call
// while the box is up returns at once.
void ShowAboutBox(const LibraryVersion& v);

}  // namespace support

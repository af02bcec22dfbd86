// The picture object's dispatch interface: the members of the host's StdPicture, read-only.
#include "ole/ClassBuilder.h"
#include "ole/Picture.h"

namespace ole {

namespace {
// Class, interface and type library identifiers under which the dispatch class is registered.
constexpr Guid kClsidStdPicture = core::MakeGuid("{0BE35204-8F91-11CE-9DE3-00AA004BB851}");
constexpr Guid kIidPictureDisp = core::MakeGuid("{7BF80981-BF32-101A-8BBB-00AA00300CAB}");
constexpr Guid kLibStdOle = core::MakeGuid("{00020430-0000-0000-C000-000000000046}");
}  // namespace

// Every Picture shares the one ClassDef that Class() builds.
Picture::Picture() : DispatchObject(Class()) {}

const ClassDef& Picture::Class() {
    // Built once, on the first call, as a function-local static. Each property is read-only,
    // Handle is the default member and hPal always reads 0. Width and Height return the HIMETRIC
    // size, not pixels.
    static const ClassDef def =
        ClassBuilder<Picture>("StdPicture")
            .Clsid(kClsidStdPicture)
            .TypeLib({kLibStdOle, "stdole", 2, 0, "OLE Automation"})
            .Interface("Picture", kIidPictureDisp, 0)
            // Handles are 32-bit values; the host shows them as signed integers.
            .ReadOnlyProperty(
                "Handle", [](const Picture& p) { return static_cast<std::int32_t>(p.Handle()); })
            .DefaultMember()
            .ReadOnlyProperty("hPal", [](const Picture&) { return std::int32_t{0}; })
            .Id(2)
            .ReadOnlyProperty("Type", &Picture::Type)
            .Id(3)
            .ReadOnlyProperty("Width", &Picture::Width)
            .Id(4)
            .Help("Width in HIMETRIC units")
            .ReadOnlyProperty("Height", &Picture::Height)
            .Id(5)
            .Help("Height in HIMETRIC units")
            .Build();
    return def;
}

}  // namespace ole

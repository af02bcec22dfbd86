/*
 * Shows a picture with one colour transparent, or embossed when disabled, in the pctImage picture
 * box, taking the source from the hidden imgSource box and drawing through a PaintEffects painter.
 * Property setters store their value, mark it changed and then refresh pctImage or run
 * UserControl_Resize, which sizes pctImage, and with AutoSize the control, from the picture's own
 * pixel size. The embossed paint is slow, so its result is kept in m_Embossed and put back when
 * the inputs and the destination samples are unchanged. After each paint, DrawChecks recolours
 * pixels to show or remove a check pattern. The flags m_SettingFromURL and m_ClearingURL let
 * SetPicture and SetURLPicture call each other without looping or clearing each other's work.
 */
#include "TransImg.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/AboutBox.h"
#include "forms/MsgBox.h"
#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"
#include "ole/ClassBuilder.h"
#include "ole/PropertyBag.h"

namespace clearpane {

namespace {

// Class() and TypeLibrary() register the control, its dispatch interface and its event interface
// under these identities.
constexpr ole::Guid kTransImgLibId = core::MakeGuid("{6C1D2A40-8E37-4B59-A2F1-3D5C7E9B1A01}");
constexpr ole::Guid kTransImgClsid = core::MakeGuid("{6C1D2A40-8E37-4B59-A2F1-3D5C7E9B1A02}");
constexpr ole::Guid kTransImgIid = core::MakeGuid("{6C1D2A40-8E37-4B59-A2F1-3D5C7E9B1A03}");
constexpr ole::Guid kTransImgEventsIid = core::MakeGuid("{6C1D2A40-8E37-4B59-A2F1-3D5C7E9B1A04}");

// Name and version numbers shown by AboutBox and returned as text by Version.
constexpr support::LibraryVersion kVersion{"Halcyrix Transparent Image ActiveX Control", 2, 0, 0};

// Factors from pixels to twips, used by UserControl_Resize because Move and Size take twips while
// the picture's size is read in pixels.
constexpr int kTwipsPerPixelX = forms::UserControl::TwipsPerPixelX;
constexpr int kTwipsPerPixelY = forms::UserControl::TwipsPerPixelY;

// Default MaskColor: the fallback when reading it and the default given when writing it, so the
// two stay in step.
constexpr core::OleColor kDefaultMask{0xC0C0C0u};

// Shown in design mode only, when checks are turned on and the control is over 150 x 150 pixels
// (IsLarge).
constexpr const char* kChecksTooSlow =
    "For performance reasons, checks are not recommended on images this large";
// Shown by SetPicture, in design mode only, when it refuses a picture of another type.
constexpr const char* kNotIconOrBitmap = "The Picture property must be an icon or bitmap.";

// The control's own form data. pctImage is disabled so that the mouse over it reaches the
// control; imgSource's size with no picture is what a new control takes with AutoSize on.
// picDither holds the 8 x 8 grey and white dither bitmap.
constexpr const char* kForm = R"(UserControl TransImg {
    BackColor = 0x8000000F
    PictureBox pctImage {
        Left = 0  Top = 0  Width = 480  Height = 480
        BorderStyle = 0  AutoRedraw = false  Enabled = false  TabStop = false
    }
    PictureBox imgSource {
        Left = 0  Top = 0  Width = 480  Height = 480
        Visible = false  BorderStyle = 0  AutoSize = true
    }
    PictureBox picDither {
        Left = 0  Top = 0  Width = 120  Height = 120
        Visible = false  BorderStyle = 0  AutoSize = true
        Picture = base64("Qk1eAAAAAAAAAD4AAAAoAAAACAAAAAgAAAABAAEAAAAAACAAAAATCwAAEwsAAAIAAAACAAAAgICAAP///wCqAAAAVQAAAKoAAABVAAAAqgAAAFUAAACqAAAAVQAAAA==")
    }
})";

}  // namespace

// Built once on first call; Class() attaches the control to this library description.
const ole::TypeLibInfo& TypeLibrary() {
    static const ole::TypeLibInfo lib{kTransImgLibId, "HalcyrixTransImg", 2, 0,
                                      "Halcyrix Transparent Image Control"};
    return lib;
}

namespace {

// Used to read URLPicture as a string, with an empty string when the stored value is not text.
template <class T>
T Or(const core::Result<T>& r, T fallback) {
    return r ? *r : fallback;
}

// A colour as painted now (a system colour as it is set at the moment); a colour that cannot
// be translated gives a value no real colour has.
win::COLORREF Resolved(core::OleColor color) {
    win::COLORREF out = 0;
    // 0xFFFFFFFF lies outside the 24-bit RGB range, so in EmbossInputs an untranslatable colour
    // never equals a real one.
    return win::OleTranslateColor(color, 0, &out) == 0 ? out : 0xFFFFFFFFu;
}

// Frees a kept bitmap and resets it to empty, so a second call finds nothing and does nothing.
void Free(KeptBitmap& kept) {
    // The DC's old bitmap is selected back first, so the kept bitmap is no longer selected when
    // DeleteObject is called on it.
    if (kept.dc) {
        win::SelectObject(kept.dc, kept.old);
        win::DeleteDC(kept.dc);
    }
    if (kept.bitmap) win::DeleteObject(kept.bitmap);
    kept = KeptBitmap{};
}

// Makes `kept` width x height unless it is already; false (and nothing kept) on failure.
bool Fit(KeptBitmap& kept, int width, int height) {
    // Same size means reuse: a repaint at 300 x 200 after one at 300 x 200 keeps the objects,
    // while 300 x 201 frees and rebuilds them.
    if (kept.dc && kept.width == width && kept.height == height) return true;
    Free(kept);
    // The screen DC is the model, so the bitmap and the memory DC take the display's colour
    // format.
    const win::HDC screen = win::GetDC(0);
    kept.bitmap = win::CreateCompatibleBitmap(screen, width, height);
    kept.dc = win::CreateCompatibleDC(screen);
    win::ReleaseDC(0, screen);
    // If only one of the two was created, Free releases it, so a failure leaves nothing half made.
    if (!kept.bitmap || !kept.dc) {
        Free(kept);
        return false;
    }
    // The old bitmap is kept so that Free can select it back before deleting.
    kept.old = win::SelectObject(kept.dc, kept.bitmap);
    kept.width = width;
    kept.height = height;
    return true;
}

// Compares two kept bitmaps row by row through pixel views; no bitmap, a failed view or different
// sizes all count as different, so any doubt forces a new emboss.
bool SamePixels(const KeptBitmap& a, const KeptBitmap& b) {
    gdi::PixelView va, vb;
    if (!a.bitmap || !b.bitmap || !gdi::GetPixelView(a.bitmap, &va) ||
        !gdi::GetPixelView(b.bitmap, &vb) || va.width != vb.width || va.height != vb.height)
        return false;
    // Only width x 4 bytes of each row are compared, each pixel taken as 32 bits, because the
    // stride can be longer than the pixels; a width of 3 compares 12 bytes.
    const std::size_t row = static_cast<std::size_t>(va.width) * sizeof(std::uint32_t);
    for (int y = 0; y < va.height; ++y)
        if (std::memcmp(va.pixels + static_cast<std::ptrdiff_t>(y) * va.stride,
                        vb.pixels + static_cast<std::ptrdiff_t>(y) * vb.stride, row) != 0)
            return false;
    return true;
}

// Whether a paint on `hdc` reaches every pixel of its w x h area (nothing covers the box).
bool DrawsEverywhere(win::HDC hdc, int w, int h) {
    // A simple rectangular clip whose box reaches from 0,0 to w,h means nothing was cut away; a
    // complex region counts as not everywhere even when its box covers the area.
    win::RECT box{};
    return win::GetClipBox(hdc, &box) == win::SIMPLEREGION && box.left <= 0 && box.top <= 0 &&
           box.right >= w && box.bottom >= h;
}

}  // namespace

// Builds, once, the description the OLE layer uses: identities, property pages, properties with
// their getters, setters, ids and help text, the methods and the events.
const ole::ClassDef& TransImg::Class() {
    using ole::ValueType;
    // Shared by MouseDown, MouseMove and MouseUp; the handlers below cast Button and Shift to 16
    // bits to match these types in this order.
    const std::vector<ole::ParamInfo> mouseArgs{{"Button", ValueType::Int16},
                                                {"Shift", ValueType::Int16},
                                                {"x", ValueType::Single},
                                                {"y", ValueType::Single}};
    static const ole::ClassDef def =
        ole::ClassBuilder<TransImg>("TransImg")
            .Clsid(kTransImgClsid)
            .ProgId(kTransImgProgId)
            .TypeLib(TypeLibrary())
            .Control()
            .PropertyPages({"General", "StandardPicture", "StandardColor"})
            .Interface("_TransImg", kTransImgIid)
            .EventInterface("__TransImg", kTransImgEventsIid)
            .Enum("eBorderStyle", {{"None", 0}, {"FixedSingle", 1}})
            .Property("AutoSize", &TransImg::AutoSize, &TransImg::SetAutoSize)
            .Help("Sizes the control to its picture")
            .Property("BackColor", &TransImg::BackColor, &TransImg::SetBackColor)
            .Id(-501)
            .Help("The colour behind the picture")
            .Property("BorderStyle", &TransImg::BorderStyle, &TransImg::SetBorderStyle)
            .OfEnum("eBorderStyle")
            .Id(-504)
            .Property("CheckColor", &TransImg::CheckColor, &TransImg::SetCheckColor)
            .Help("The colour of the check pattern")
            .Property("DrawCheckPattern", &TransImg::DrawCheckPattern,
                      &TransImg::SetDrawCheckPattern)
            .Help("Draws a check pattern where the background shows through")
            .Property("Enabled", &TransImg::Enabled, &TransImg::SetEnabled)
            .Id(-514)
            .Property("MaskColor", &TransImg::MaskColor, &TransImg::SetMaskColor)
            .Help("The colour of the picture that is transparent")
            .Property("MouseIcon", &TransImg::MouseIcon, &TransImg::SetMouseIcon)
            .Id(-522)
            .Property("MousePointer", &TransImg::MousePointer, &TransImg::SetMousePointer)
            .Id(-521)
            .Property("Picture", &TransImg::Picture, &TransImg::SetPicture)
            .Help("The bitmap or icon shown")
            .Property("Stretch", &TransImg::Stretch, &TransImg::SetStretch)
            .Help("Stretches the picture to the control")
            .Property("ToolTipText", &TransImg::ToolTipText, &TransImg::SetToolTipText)
            .Property("URLPicture", &TransImg::URLPicture, &TransImg::SetURLPicture)
            .Help("Where the picture is downloaded from")
            .Method("AboutBox", &TransImg::AboutBox)
            .Id(-552)
            .Method("Cls", &TransImg::Cls)
            .Method("Point", &TransImg::Point, {"x", "y"})
            .Method("PiSet", &TransImg::PiSet, {"x", "y", "Color"})
            .Method("Version", &TransImg::Version)
            .Event("MouseDown", mouseArgs)
            .Event("MouseMove", mouseArgs)
            .Event("MouseUp", mouseArgs)
            .Event("Click")
            .Event("DblClick")
            .Event("RightClick")
            .Event("Resize", {{"Width", ValueType::Int32}, {"Height", ValueType::Int32}})
            .Build();
    return def;
}

// Loads the form, keeps pointers to its three picture boxes and routes pctImage's paint to
// pctImage_Paint; the painter only exists after UserControl_Initialize, hence the m_Painter check
// there.
TransImg::TransImg() : ToolTipControl(Class()) {
    (void)LoadConstituents(kForm);
    pctImage = Get<forms::PictureBox>("pctImage");
    imgSource = Get<forms::PictureBox>("imgSource");
    picDither = Get<forms::PictureBox>("picDither");
    pctImage->Paint = [this] { pctImage_Paint(); };
}

// Frees any kept emboss bitmaps; after Terminate the copy is already empty and this does nothing.
TransImg::~TransImg() { DropEmbossed(); }

// Answers the object safety interface itself and passes every other request on to the tool tip
// base.
ole::HRESULT TransImg::QueryInterface(const ole::Guid& iid, void** out) {
    if (!out) return ole::E_POINTER;
    if (iid == ole::ObjectSafety::kIid) return Offer<ole::ObjectSafety>(this, out);
    return ToolTipControl::QueryInterface(iid, out);
}

// ---- Life ----------------------------------------------------------------------------------

void TransImg::UserControl_Initialize() {
    // Lives until UserControl_Terminate; while it is null, paints clear the box and draw no
    // picture.
    m_Painter = std::make_unique<PaintEffects>();
    m_Painter->KeepSamples(true);  // only SetPicture changes the picture shown
}

// The kept copy is freed before the painter, then the tool tip is shut down.
void TransImg::UserControl_Terminate() {
    DropEmbossed();
    m_Painter.reset();
    TerminateToolTip();
}

// Defaults for a new control; SetAutoSize(true) also runs a resize, and SetStretch(false) changes
// nothing because Stretch starts false.
void TransImg::UserControl_InitProperties() {
    SetAutoSize(true);
    SetDrawCheckPattern(false);
    SetStretch(false);
    SetEnabled(true);
    // Copies the control surface's back colour onto pctImage, which is where BackColor() reads it.
    SetBackColor(UserControl::BackColor());
    SetCheckColor(forms::vb3DHighlight);
    SetToolTipText("");
}

// Each property falls back to its default when the key is missing or the read fails; a value that
// cannot be converted leaves the property untouched.
void TransImg::UserControl_ReadProperties(const ole::PropertyBag& PropBag) {
    auto read = [&PropBag](const char* key, core::Variant fallback) {
        auto v = PropBag.ReadProperty(key, fallback);
        return v ? *v : fallback;
    };
    if (auto v = read("AutoSize", core::Variant(true)).ToBool()) SetAutoSize(*v);
    if (auto v = read("BackColor", core::Variant(forms::vbButtonFace)).ToColor()) SetBackColor(*v);
    if (auto v = read("BorderStyle", core::Variant(std::int32_t{0})).ToInt32())
        SetBorderStyle(static_cast<eBorderStyle>(*v));
    if (auto v = read("CheckColor", core::Variant(forms::vb3DHighlight)).ToColor())
        SetCheckColor(*v);
    if (auto v = read("DrawCheckPattern", core::Variant(false)).ToBool())
        SetDrawCheckPattern(*v);
    if (auto v = read("Enabled", core::Variant(true)).ToBool()) SetEnabled(*v);
    if (auto v = read("MaskColor", core::Variant(kDefaultMask)).ToColor()) SetMaskColor(*v);
    {
        const core::Variant icon = read("MouseIcon", core::Variant::Nothing());
        if (auto p = ole::ValueTraits<ole::PicturePtr>::From(icon)) SetMouseIcon(*p);
    }
    if (auto v = read("MousePointer", core::Variant(std::int16_t{0})).ToInt16())
        SetMousePointer(*v);
    // SetStretch(true) clears m_AutoSize, so a saved Stretch of true overrides the AutoSize read
    // above.
    if (auto v = read("Stretch", core::Variant(false)).ToBool()) SetStretch(*v);
    const std::string url = Or(read("URLPicture", core::Variant(std::string())).ToString(),
                               std::string());
    // A saved URL starts a download and the stored picture is ignored; without a URL only a
    // non-empty stored picture is applied.
    if (!url.empty()) {
        SetURLPicture(url);
    } else {
        const core::Variant stored = read("Picture", core::Variant::Nothing());
        if (auto p = ole::ValueTraits<ole::PicturePtr>::From(stored); p && *p) SetPicture(*p);
    }
    if (auto v = read("ToolTipText", core::Variant(std::string())).ToString())
        SetToolTipText(*v);
    // Set up after ToolTipText, so the tool tip starts with the saved text.
    SetupToolTip();
}

void TransImg::UserControl_WriteProperties(ole::PropertyBag& PropBag) {
    (void)PropBag.WriteProperty("AutoSize", core::Variant(m_AutoSize), core::Variant(true));
    (void)PropBag.WriteProperty("BackColor", core::Variant(BackColor()),
                                core::Variant(forms::vbButtonFace));
    (void)PropBag.WriteProperty("BorderStyle",
                                core::Variant(static_cast<std::int32_t>(BorderStyle())),
                                core::Variant(std::int32_t{0}));
    (void)PropBag.WriteProperty("CheckColor", core::Variant(m_CheckColor),
                                core::Variant(forms::vb3DHighlight));
    (void)PropBag.WriteProperty("DrawCheckPattern", core::Variant(m_DrawCheckPattern),
                                core::Variant(false));
    (void)PropBag.WriteProperty("Enabled", core::Variant(m_Enabled), core::Variant(true));
    (void)PropBag.WriteProperty("MaskColor", core::Variant(MaskColor()),
                                core::Variant(kDefaultMask));
    (void)PropBag.WriteProperty("MouseIcon", core::Variant(MouseIcon()), core::Variant::Nothing());
    (void)PropBag.WriteProperty("MousePointer", core::Variant(MousePointer()),
                                core::Variant(std::int16_t{0}));
    (void)PropBag.WriteProperty("Stretch", core::Variant(m_Stretch), core::Variant(false));
    (void)PropBag.WriteProperty("ToolTipText", core::Variant(m_ToolTipText),
                                core::Variant(std::string()));
    // A picture that came from a URL is saved as its URL only.
    if (!m_URLPicture.empty())
        (void)PropBag.WriteProperty("URLPicture", core::Variant(m_URLPicture));
    else
        (void)PropBag.WriteProperty("Picture", core::Variant(Picture()), core::Variant::Nothing());
}

// ---- Rendering -----------------------------------------------------------------------------

void TransImg::pctImage_Paint() {
    // Clears the box so the sample below reads the back colour as the surface draws it, not a
    // pixel of the last picture.
    pctImage->Cls();
    // With a single border, 2,2 is read so the sample falls inside the border; DrawChecks later
    // matches or paints this value.
    m_BackSample = BorderStyle() == eBorderStyle::FixedSingle ? pctImage->Point(2, 2)
                                                              : pctImage->Point(0, 0);
    if (m_Painter) {
        const win::HDC hdc = pctImage->hDC();
        const ole::PicturePtr source = imgSource->Picture();
        // Source size comes from imgSource, which sizes itself to the picture, and the shown size
        // from pctImage; the painter stretches one to the other.
        const int width = imgSource->ScaleWidth(), height = imgSource->ScaleHeight();
        const int wanted = pctImage->ScaleWidth(), hWanted = pctImage->ScaleHeight();
        if (m_Enabled) {
            // No palette is passed (0).
            m_Painter->PaintTransparentStdPic(hdc, 0, 0, width, height, source.Get(), 0, 0,
                                              wanted, hWanted, MaskColor(), 0);
        } else {
            PaintEmbossed(hdc, source.Get(), width, height, wanted, hWanted);
        }
    }
    // Runs with false too, so turning checks off turns pixels of CheckColor back to the back
    // colour.
    DrawChecks(m_DrawCheckPattern);
}

// The embossed look works at the picture's own size (it looks at neighbours), so a large
// picture takes most of a second; a repaint from the same inputs puts the last paint's pixels
// back instead. Besides the inputs, the painter reads the destination, over the picture's size
// (past the box, around the control) but only where its two stretches of that area, one pixel
// apart, take their samples: those samples are compared each time.
void TransImg::PaintEmbossed(win::HDC hdc, const ole::Picture* source, int width, int height,
                             int wanted, int hWanted) {
    // Everything the emboss depends on besides the destination: picture and handle, both sizes,
    // border, colours as set and as resolved now, so a change to a system colour also invalidates
    // the copy.
    const EmbossInputs inputs{source,
                              source ? source->Handle() : 0,
                              width,
                              height,
                              wanted,
                              hWanted,
                              static_cast<int>(BorderStyle()),
                              MaskColor(),
                              BackColor(),
                              Resolved(MaskColor()),
                              Resolved(BackColor()),
                              Resolved(forms::vb3DHighlight),
                              Resolved(forms::vbButtonShadow)};
    EmbossedCopy& kept = m_Embossed;
    // The copy takes five bitmaps of the size shown; a box larger than a large screen embosses
    // every time instead.
    constexpr long long kMostKept = 2560 * 1600;
    // Sampling needs a DC, a picture, positive sizes, an area within the limit and a spare bitmap
    // twice the shown height; at 200 x 100 shown the spare is 200 x 200, upper half for the
    // stretch from 0,0, lower for the one from 1,1.
    const bool sampled = hdc && source && width > 0 && height > 0 && wanted > 0 && hWanted > 0 &&
                         static_cast<long long>(wanted) * hWanted <= kMostKept &&
                         Fit(kept.spare, wanted, 2 * hWanted);
    if (sampled) {
        // Samples the painter finds no pixel for stay black, as in its new work bitmaps.
        win::PatBlt(kept.spare.dc, 0, 0, wanted, 2 * hWanted, win::BLACKNESS);
        win::StretchBlt(kept.spare.dc, 0, 0, wanted, hWanted, hdc, 0, 0, width, height,
                        win::SRCCOPY);
        win::StretchBlt(kept.spare.dc, 0, hWanted, wanted, hWanted, hdc, 1, 1, width, height,
                        win::SRCCOPY);
        // Puts the kept pixels back only when a copy is valid, the inputs are equal and the
        // samples just taken match those taken before the kept paint.
        if (kept.valid && kept.inputs == inputs && SamePixels(kept.spare, kept.under)) {
            win::BitBlt(hdc, 0, 0, wanted, hWanted, kept.pixels.dc, 0, 0, win::SRCCOPY);
            return;
        }
    }
    // From here the copy no longer matches what is on screen.
    kept.valid = false;
    // No picture is an error here, and ignored.
    const bool painted =
        !m_Painter->PaintDisabledStdPic(hdc, 0, 0, width, height, source, 0, 0, wanted, hWanted,
                                        MaskColor(), forms::vb3DHighlight, forms::vbButtonShadow,
                                        0);
    // A box partly covered was painted only in part: nothing to keep.
    if (!painted || !sampled || !DrawsEverywhere(hdc, wanted, hWanted) ||
        !Fit(kept.pixels, wanted, hWanted)) {
        DropEmbossed();
        return;
    }
    // Copies the finished paint from the destination into the kept pixels.
    win::BitBlt(kept.pixels.dc, 0, 0, wanted, hWanted, hdc, 0, 0, win::SRCCOPY);
    // The samples taken before this paint become the reference, and the old reference becomes the
    // next spare, so no bitmap is rebuilt while the size stays the same.
    std::swap(kept.under, kept.spare);
    kept.inputs = inputs;
    kept.valid = true;
}

// Frees all three bitmaps and resets inputs and the valid flag; called on a new picture, on
// enabling, on Terminate and when a paint cannot be kept.
void TransImg::DropEmbossed() {
    Free(m_Embossed.pixels);
    Free(m_Embossed.under);
    Free(m_Embossed.spare);
    m_Embossed = EmbossedCopy{};
}

// Every pixel of pctImage that has one colour is recoloured, through a checkerboard mask for
// the pattern, in one pass over the surface: on a large control that pass is most of the cost.
void TransImg::DrawChecks(bool bDraw) {
    const int width = pctImage->ScaleWidth(), height = pctImage->ScaleHeight();
    if (width <= 0 || height <= 0) return;
    // A pixel read gives an RGB value: a failed sample, or a check colour that is a system
    // colour, matches no pixel.
    if (m_BackSample < 0) return;
    // Drawing turns pixels of the sampled back colour into CheckColor through the mask; clearing
    // turns every pixel of CheckColor back to the sample, with no mask.
    win::COLORREF match = 0, paint = 0;
    if (bDraw) {
        match = static_cast<win::COLORREF>(m_BackSample);
        // A check colour that cannot be translated leaves the surface as it is.
        if (win::OleTranslateColor(m_CheckColor, 0, &paint) != 0) return;
    } else {
        // Above 0xFFFFFF the value is not plain RGB, so no pixel can equal it and clearing is
        // skipped.
        if (m_CheckColor > 0xFFFFFFu) return;
        match = m_CheckColor;
        paint = static_cast<win::COLORREF>(m_BackSample);
    }
    const win::HDC hdc = pctImage->hDC();
    // Without a DC there is nothing to recolour.
    if (!hdc) return;

    win::HBITMAP checker = 0;
    win::HBRUSH mask = 0;
    if (bDraw) {
        // 1 where x + y is odd; rows are word-aligned.
        static constexpr std::uint8_t kBits[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0,
                                                   0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
        // A one-bit 8 x 8 bitmap; the pattern brush made from it tiles the mask over the whole
        // area.
        checker = win::CreateBitmap(8, 8, 1, 1, kBits);
        mask = win::CreatePatternBrush(checker);
    }
    // Without a mask brush every pixel of the colour is recoloured.
    if (!bDraw || mask) gdi::RecolorMatching(hdc, 0, 0, width, height, match, mask, paint);
    // The brush is deleted before the bitmap it was made from.
    if (mask) win::DeleteObject(mask);
    if (checker) win::DeleteObject(checker);
}

void TransImg::UserControl_Resize() {
    // Move and Size below can raise Resize again; the flag makes that nested call return at once.
    if (m_InResize) return;
    m_InResize = true;
    const int naturalWidth = imgSource->ScaleWidth(), naturalHeight = imgSource->ScaleHeight();
    // pctImage always starts at the picture's own size; only Stretch, below, enlarges it to the
    // control.
    pctImage->Move(0, 0, naturalWidth * kTwipsPerPixelX, naturalHeight * kTwipsPerPixelY);
    if (m_AutoSize) {
        // A single border adds 4 pixels, 2 per side: a 32 x 32 picture gives a 36 x 36 pixel
        // control, 36 times the twips per pixel on each axis.
        const int border = BorderStyle() == eBorderStyle::FixedSingle ? 4 : 0;
        Size((naturalWidth + border) * kTwipsPerPixelX, (naturalHeight + border) * kTwipsPerPixelY);
    } else if (m_Stretch) {
        pctImage->Move(0, 0, ScaleWidth() * kTwipsPerPixelX, ScaleHeight() * kTwipsPerPixelY);
    }
    // Clears the control surface, repaints pctImage and reports the new size in pixels.
    UserControl::Cls();
    pctImage->Refresh();
    RaiseEvent("Resize", std::int32_t{ScaleWidth()}, std::int32_t{ScaleHeight()});
    m_InResize = false;
}

// ---- Properties ------------------------------------------------------------------------------

bool TransImg::IsLarge() const { return ScaleWidth() > 150 && ScaleHeight() > 150; }

// Ambient UserMode false means the control is in a designer.
bool TransImg::InDesignMode() const { return !Ambient().UserMode; }

void TransImg::WarnChecksOnLargeImage() { forms::MsgBox(kChecksTooSlow, forms::vbOKOnly); }

// AutoSize and Stretch exclude each other: turning AutoSize on clears Stretch; both are marked
// changed and the resize applies the result.
void TransImg::SetAutoSize(bool New_AutoSize) {
    m_AutoSize = New_AutoSize;
    if (New_AutoSize) m_Stretch = false;
    PropertyChanged("AutoSize");
    PropertyChanged("Stretch");
    UserControl_Resize();
}

// BackColor lives on pctImage, not on the control surface.
core::OleColor TransImg::BackColor() const { return pctImage->BackColor(); }

void TransImg::SetBackColor(core::OleColor NewColor) {
    pctImage->SetBackColor(NewColor);
    PropertyChanged("BackColor");
    pctImage->Refresh();
}

eBorderStyle TransImg::BorderStyle() const {
    return static_cast<eBorderStyle>(UserControl::BorderStyle());
}

void TransImg::SetBorderStyle(eBorderStyle New_BorderStyle) {
    // A value outside the enumeration is refused by the surface; the steps after it still run.
    (void)UserControl::SetBorderStyle(static_cast<int>(New_BorderStyle));
    PropertyChanged("BorderStyle");
    UserControl_Resize();
}

// Repaints only when checks are shown, as the colour is used nowhere else.
void TransImg::SetCheckColor(core::OleColor NewColor) {
    m_CheckColor = NewColor;
    PropertyChanged("CheckColor");
    if (m_DrawCheckPattern) pctImage->Refresh();
}

void TransImg::SetDrawCheckPattern(bool bChecksRequired) {
    // The warning does not stop the change; the value is stored either way.
    if (bChecksRequired && IsLarge() && InDesignMode()) WarnChecksOnLargeImage();
    m_DrawCheckPattern = bChecksRequired;
    PropertyChanged("DrawCheckPattern");
    pctImage->Refresh();
}

void TransImg::SetEnabled(bool New_Enabled) {
    m_Enabled = New_Enabled;
    // Only the disabled paint uses the kept emboss copy, so enabling frees it; TabStop follows
    // Enabled.
    if (New_Enabled) DropEmbossed();
    pctImage->SetTabStop(New_Enabled);
    PropertyChanged("Enabled");
    pctImage->Refresh();
}

void TransImg::SetMaskColor(core::OleColor New_MaskColor) {
    // Stored on the control surface; the painter reads it through MaskColor() on every paint.
    UserControl::SetMaskColor(New_MaskColor);
    PropertyChanged("MaskColor");
    pctImage->Refresh();
}

ole::PicturePtr TransImg::MouseIcon() const { return UserControl::MouseIcon(); }

void TransImg::SetMouseIcon(ole::PicturePtr New_MouseIcon) {
    UserControl::SetMouseIcon(std::move(New_MouseIcon));
    PropertyChanged("MouseIcon");
}

std::int16_t TransImg::MousePointer() const {
    return static_cast<std::int16_t>(UserControl::MousePointer());
}

void TransImg::SetMousePointer(std::int16_t New_MousePointer) {
    (void)UserControl::SetMousePointer(New_MousePointer);
    PropertyChanged("MousePointer");
}

// An empty picture object is returned in place of null, so callers always get an object.
ole::PicturePtr TransImg::Picture() const {
    const ole::PicturePtr& p = imgSource->Picture();
    return p ? p : ole::Picture::Empty();
}

void TransImg::SetPicture(ole::PicturePtr New_Picture) {
    // Null is allowed and clears the picture; any type other than bitmap or icon is refused and
    // nothing changes.
    if (New_Picture && New_Picture->Type() != ole::PICTYPE_BITMAP &&
        New_Picture->Type() != ole::PICTYPE_ICON) {
        if (InDesignMode()) forms::MsgBox(kNotIconOrBitmap, forms::vbOKOnly, "TransImg");
        return;
    }
    // A picture set directly drops the URL; m_ClearingURL stops SetURLPicture from starting a read
    // or calling SetPicture back, while a picture from a download keeps its URL.
    if (!m_SettingFromURL) {
        m_ClearingURL = true;
        SetURLPicture("");
        m_ClearingURL = false;
    }
    // A picture with no handle is stored as none.
    if (New_Picture && New_Picture->Handle() == 0) New_Picture = nullptr;
    // Both caches go before the new picture is set, so no samples or emboss copy of the old
    // picture are used.
    if (m_Painter) m_Painter->DropSamples();
    DropEmbossed();
    imgSource->SetPicture(std::move(New_Picture));
    PropertyChanged("Picture");
    pctImage->Refresh();
    UserControl_Resize();
    // Warns here too, since a new picture can make the control large.
    if (m_DrawCheckPattern && IsLarge() && InDesignMode()) WarnChecksOnLargeImage();
}

void TransImg::SetStretch(bool bNewValue) {
    // An unchanged value returns without marking or resizing.
    if (bNewValue == m_Stretch) return;
    m_Stretch = bNewValue;
    if (bNewValue) m_AutoSize = false;
    PropertyChanged("Stretch");
    PropertyChanged("AutoSize");
    UserControl_Resize();
}

void TransImg::SetToolTipText(const std::string& NewToolTip) {
    m_ToolTipText = NewToolTip;
    // Only a non-empty text sets m_HasOwnToolTip.
    if (!NewToolTip.empty()) m_HasOwnToolTip = true;
    PropertyChanged("ToolTipText");
}

// ---- Picture download ------------------------------------------------------------------------

void TransImg::SetURLPicture(const std::string& Url) {
    // The same URL returns at once, so a call back from SetPicture ends here.
    if (Url == m_URLPicture) return;
    // True unless SetPicture is clearing the URL; SetPicture(nullptr) below then keeps the empty
    // URL.
    m_SettingFromURL = !m_ClearingURL;
    m_URLPicture = Url;
    PropertyChanged("URLPicture");
    if (!m_ClearingURL) {
        // A target refused at once ends the step quietly.
        // A new read supersedes one still under way; an empty URL drops it, so an older
        // download can never bring back a picture the URL no longer names.
        if (!Url.empty()) {
            (void)AsyncRead(Url, forms::vbAsyncTypePicture, "Picture");
        } else {
            CancelAsyncRead("Picture");
            SetPicture(nullptr);
        }
    }
    // Reset so later direct SetPicture calls clear the URL again.
    m_SettingFromURL = false;
}

void TransImg::UserControl_AsyncReadComplete(const forms::AsyncProp& AsyncProp) {
    // Only the picture read is handled here.
    if (AsyncProp.PropertyName() != "Picture") return;
    // Makes SetPicture keep m_URLPicture while applying the downloaded picture.
    m_SettingFromURL = true;
    // A failed download has no value to read, and the old picture stays.
    if (auto value = AsyncProp.Value())
        if (auto picture = ole::ValueTraits<ole::PicturePtr>::From(*value)) SetPicture(*picture);
    m_SettingFromURL = false;
}

// ---- Methods ---------------------------------------------------------------------------------

void TransImg::AboutBox() { support::ShowAboutBox(kVersion); }

std::string TransImg::Version() { return support::VersionText(kVersion); }

void TransImg::Cls() { pctImage->Cls(); }

std::int32_t TransImg::Point(std::int32_t x, std::int32_t y) {
    // A surface that cannot be read fails the call, which leaves the result 0.
    const core::Result<std::int32_t> colour =
        pctImage->ReadPoint(static_cast<float>(x), static_cast<float>(y));
    return colour ? *colour : 0;
}

void TransImg::PiSet(std::int32_t x, std::int32_t y, std::int32_t Color) {
    // Coordinates are passed to the surface as floats.
    pctImage->PSet(static_cast<float>(x), static_cast<float>(y), Color, true);
}

// ---- Events ----------------------------------------------------------------------------------

void TransImg::UserControl_MouseDown(int Button, int Shift, float x, float y) {
    // A disabled control raises no mouse events.
    if (!m_Enabled) return;
    RaiseEvent("MouseDown", static_cast<std::int16_t>(Button), static_cast<std::int16_t>(Shift), x,
               y);
}

void TransImg::UserControl_MouseMove(int Button, int Shift, float x, float y) {
    if (!m_Enabled) return;
    RaiseEvent("MouseMove", static_cast<std::int16_t>(Button), static_cast<std::int16_t>(Shift), x,
               y);
    // RightClick comes from each move with the right button held, once per MouseMove.
    if (Button == forms::vbRightButton) RaiseEvent("RightClick");
}

void TransImg::UserControl_MouseUp(int Button, int Shift, float x, float y) {
    if (!m_Enabled) return;
    RaiseEvent("MouseUp", static_cast<std::int16_t>(Button), static_cast<std::int16_t>(Shift), x,
               y);
}

void TransImg::UserControl_Click() {
    // Click and DblClick, like the mouse events, are raised only while enabled.
    if (m_Enabled) RaiseEvent("Click");
}

void TransImg::UserControl_DblClick() {
    if (m_Enabled) RaiseEvent("DblClick");
}

}  // namespace clearpane

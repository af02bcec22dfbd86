/*
 * Implements a flat button control that draws a border only while the pointer hovers or the button
 * is pressed. The constructor loads a constituent form holding an image object and four border
 * lines, then routes the image's mouse events into the button's own mouse handlers with shifted
 * coordinates. Those handlers drive SetState through states 0 (flat, no border), 1 (raised) and 2
 * (pressed), and each state recolours and shows the lines, moves and swaps the picture, plays
 * sounds and redraws the caption. Pictures and sounds can be set directly or by URL, with
 * downloads landing in UserControl_AsyncReadComplete. The flags m_InstallingDownload,
 * m_ClearingURL, m_SwappingPicture and s_InResize keep the setters and resize handlers from
 * re-entering one another.
 */
#include "FlatBttn.h"

#include "modFlatBttn.h"

#include <cmath>

#include "core/Ansi.h"
#include "core/Strings.h"
#include "forms/Font.h"
#include "forms/MsgBox.h"
#include "gdi/DcState.h"
#include "gdi/Gdi.h"
#include "ole/ClassBuilder.h"
#include "ole/PropertyBag.h"
#include "sound/Sound.h"
#include "support/AboutBox.h"
#include "user/User.h"

namespace hoverpad {

namespace {

// Identities for the type library, the control class, its dual interface and its event interface;
// the class id is also turned into the safety-category registration at initialize.
constexpr ole::Guid kFlatBttnLibId = core::MakeGuid("{8A4F2C10-5B3E-4D71-9C62-2E7F1B0D4A01}");
constexpr ole::Guid kFlatBttnClsid = core::MakeGuid("{8A4F2C10-5B3E-4D71-9C62-2E7F1B0D4A02}");
constexpr ole::Guid kFlatBttnIid = core::MakeGuid("{8A4F2C10-5B3E-4D71-9C62-2E7F1B0D4A03}");
constexpr ole::Guid kFlatBttnEventsIid = core::MakeGuid("{8A4F2C10-5B3E-4D71-9C62-2E7F1B0D4A04}");

// Shown by AboutBox and formatted by Version.
constexpr support::LibraryVersion kVersion{"Halcyrix Flat Button Control", 1, 5, 0};

// Constituent positions and sizes are in twips; these convert them to and from the pixel values
// used for layout, with integer division truncating.
constexpr int kTwipsPerPixelX = forms::UserControl::TwipsPerPixelX;
constexpr int kTwipsPerPixelY = forms::UserControl::TwipsPerPixelY;

// Each default serves as both the read fallback in ReadProperties and the write default in
// WriteProperties, so the two stay in step; kDefaultMask is also what MaskColor returns when there
// is no picture object.
constexpr core::OleColor kDefaultBack{0x8000000Fu};
constexpr core::OleColor kDefaultText{0x80000012u};
constexpr core::OleColor kDefaultHighlight{0x80000014u};
constexpr core::OleColor kDefaultShadow{0x80000010u};
constexpr core::OleColor kDefaultMask{0xC0C0C0u};

// Shown only at design time, when a picture that is neither an icon nor a bitmap is assigned; the
// assignment is then refused and nothing changes.
constexpr const char* kNotAPicture =
    "Picture properties must be an icon, bitmap, metafile, GIF or JPEG.";

// The control's own form data. The picture sizes itself to what it shows; the lines are drawn
// in the order top, left, bottom, right, so that the top-right and bottom-left corner pixels
// are the right and bottom edges'. Lines take no mouse input (disabled), so the pointer over
// the border is the button's.
constexpr const char* kForm = R"(UserControl FlatBttn {
    BackColor = 0x8000000F
    ForeColor = 0x80000012
    AutoRedraw = true
    Control imgPicture "HalcyrixTransImg.TransImg" {
        Left = 30  Top = 30  Width = 480  Height = 480
        AutoSize = true
    }
    Line lnBorder0 { X1 = 0  Y1 = 0  X2 = 525  Y2 = 0  BorderColor = 0x80000014  Visible = false  Enabled = false }
    Line lnBorder2 { X1 = 0  Y1 = 0  X2 = 0  Y2 = 525  BorderColor = 0x80000014  Visible = false  Enabled = false }
    Line lnBorder1 { X1 = 0  Y1 = 525  X2 = 525  Y2 = 525  BorderColor = 0x80000010  Visible = false  Enabled = false }
    Line lnBorder3 { X1 = 525  Y1 = 0  X2 = 525  Y2 = 540  BorderColor = 0x80000010  Visible = false  Enabled = false }
})";

// Both tables are indexed by PictureSlot, in the same order as the member arrays in SetPictureOf,
// SetURLPictureOf and WriteProperties; reordering one without the others would attach names to the
// wrong picture.
constexpr const char* kPictureNames[3] = {"Picture", "PictureOver", "PictureDown"};
constexpr const char* kURLNames[3] = {"URLPicture", "URLPictureOver", "URLPictureDown"};

}  // namespace

// Built once, on the first call, as a function-local static, and shared by Class() through the
// builder's TypeLib call.
const ole::TypeLibInfo& TypeLibrary() {
    static const ole::TypeLibInfo lib{kFlatBttnLibId, "HalcyrixFlatBttn", 2, 1,
                                      "Halcyrix Flat Button Control", 0x0409,
                                      ole::kTypeLibControl};
    return lib;
}

namespace {

// Unwraps a conversion result, giving the fallback when the result holds an error instead of the
// value.
template <class T>
T Or(const core::Result<T>& r, T fallback) {
    return r ? *r : fallback;
}

// An event argument that does not convert becomes zero, so a malformed event still reaches the
// handler rather than being dropped.
float Coordinate(const core::Variant& v) { return Or(v.ToSingle(), 0.0f); }
int ButtonArg(const core::Variant& v) { return Or(v.ToInt32(), std::int32_t{0}); }

}  // namespace

// Built once in a function-local static; the constructor passes it to ToolTipControl, so the
// definition exists before the base is constructed. Each property pairs a getter with its setter,
// so a write from a container goes through the same setter paths as the code's own calls.
const ole::ClassDef& FlatBttn::Class() {
    using ole::ValueType;
    static const ole::ClassDef def =
        ole::ClassBuilder<FlatBttn>("FlatBttn")
            .Clsid(kFlatBttnClsid)
            .ProgId(kFlatBttnProgId)
            .TypeLib(TypeLibrary())
            .Control()
            .PropertyPages({"pagGeneral", "pagURLs", "StandardColor", "StandardPicture"})
            .Interface("_FlatBttn", kFlatBttnIid,
                       ole::kInterfaceDual | ole::kInterfaceHidden | ole::kInterfaceNonExtensible)
            .EventInterface("__FlatBttn", kFlatBttnEventsIid, ole::kInterfaceHidden)
            .Enum("fbStyle", {{"Normal", 0}, {"Check", 1}, {"Separator", 2}})
            .Property("BackColor", &FlatBttn::BackColor, &FlatBttn::SetBackColor)
            .Property("Caption", &FlatBttn::Caption, &FlatBttn::SetCaption)
            .Property("Enabled", &FlatBttn::Enabled, &FlatBttn::SetEnabled)
            .Property("HighlightColor", &FlatBttn::HighlightColor, &FlatBttn::SetHighlightColor)
            .Property("MaskColor", &FlatBttn::MaskColor, &FlatBttn::SetMaskColor)
            .Property("Picture", &FlatBttn::Picture, &FlatBttn::SetPicture)
            .Property("PictureOver", &FlatBttn::PictureOver, &FlatBttn::SetPictureOver)
            .Property("PictureDown", &FlatBttn::PictureDown, &FlatBttn::SetPictureDown)
            .Property("PlaySounds", &FlatBttn::PlaySounds, &FlatBttn::SetPlaySounds)
            .Property("ShadowColor", &FlatBttn::ShadowColor, &FlatBttn::SetShadowColor)
            .Property("SoundClickURL", &FlatBttn::SoundClickURL, &FlatBttn::SetSoundClickURL)
            .Property("SoundEnterURL", &FlatBttn::SoundEnterURL, &FlatBttn::SetSoundEnterURL)
            .Property("SoundLeaveURL", &FlatBttn::SoundLeaveURL, &FlatBttn::SetSoundLeaveURL)
            .Property("UseSystemSounds", &FlatBttn::UseSystemSounds, &FlatBttn::SetUseSystemSounds)
            .Property("TextColor", &FlatBttn::TextColor, &FlatBttn::SetTextColor)
            .Property("ToolTipText", &FlatBttn::ToolTipText, &FlatBttn::SetToolTipText)
            .Property("URLPicture", &FlatBttn::URLPicture, &FlatBttn::SetURLPicture)
            .Property("URLPictureDown", &FlatBttn::URLPictureDown, &FlatBttn::SetURLPictureDown)
            .Property("URLPictureOver", &FlatBttn::URLPictureOver, &FlatBttn::SetURLPictureOver)
            .Method("AboutBox", &FlatBttn::AboutBox)
            .Method("Version", &FlatBttn::Version)
            .Property("Style", &FlatBttn::Style, &FlatBttn::SetStyle)
            .OfEnum("fbStyle")
            .Event("Click")
            .Event("RightClick")
            .Event("Resize", {{"Width", ValueType::Int32, true}, {"Height", ValueType::Int32, true}})
            .Build();
    return def;
}

// LoadConstituents' result is ignored, so any constituent may be missing; Get can then yield null,
// and every later use of imgPicture or a border line checks for it first.
FlatBttn::FlatBttn() : ToolTipControl(Class()) {
    (void)LoadConstituents(kForm);
    imgPicture = Get<forms::OleControlHost>("imgPicture");
    // Indexed 0 top, 1 bottom, 2 left, 3 right, going by the form's coordinates; SetState and the
    // colour setters colour 0 and 2 together and 1 and 3 together.
    lnBorder = {Get<forms::Line>("lnBorder0"), Get<forms::Line>("lnBorder1"),
                Get<forms::Line>("lnBorder2"), Get<forms::Line>("lnBorder3")};
    // Without the image library the button goes on without a picture: the picture's empty
    // place must not take the mouse, and the library is not looked for again at every look.
    if (imgPicture && !imgPicture->Object()) {
        imgPicture->SetVisible(false);
        // Makes Picture_ return null from now on, so every property read or write on the image
        // object is skipped rather than attempted.
        m_PictureMissing = true;
    }
    if (imgPicture) {
        // Each mouse handler accepts only the four-argument form of button, shift, x and y; a call
        // with any other count is ignored.
        imgPicture->On("MouseDown", [this](std::span<core::Variant> a) {
            if (a.size() == 4)
                imgPicture_MouseDown(ButtonArg(a[0]), ButtonArg(a[1]), Coordinate(a[2]),
                                     Coordinate(a[3]));
        });
        imgPicture->On("MouseMove", [this](std::span<core::Variant> a) {
            if (a.size() == 4)
                imgPicture_MouseMove(ButtonArg(a[0]), ButtonArg(a[1]), Coordinate(a[2]),
                                     Coordinate(a[3]));
        });
        imgPicture->On("MouseUp", [this](std::span<core::Variant> a) {
            if (a.size() == 4)
                imgPicture_MouseUp(ButtonArg(a[0]), ButtonArg(a[1]), Coordinate(a[2]),
                                   Coordinate(a[3]));
        });
        // A change in the picture's size lays the whole button out again, unless a look's picture
        // is just being swapped in.
        imgPicture->On("Resize", [this](std::span<core::Variant>) { imgPicture_Resize(); });
    }
}

FlatBttn::~FlatBttn() = default;

// A null out pointer is refused before anything else; object safety is offered here, and every
// other interface is left to the base.
ole::HRESULT FlatBttn::QueryInterface(const ole::Guid& iid, void** out) {
    if (!out) return ole::E_POINTER;
    if (iid == ole::ObjectSafety::kIid) return Offer<ole::ObjectSafety>(this, out);
    return ToolTipControl::QueryInterface(iid, out);
}

// ---- imgPicture --------------------------------------------------------------------------------

ole::Dispatch* FlatBttn::Picture_() const {
    // The single gate to the image object: null when the host is missing or its library was not
    // found at construction.
    return imgPicture && !m_PictureMissing ? imgPicture->Object() : nullptr;
}

// Reads the image object's Picture property; null when there is no object, the read fails, or the
// value is not a picture.
ole::PicturePtr FlatBttn::ShownPicture() const {
    ole::Dispatch* p = Picture_();
    if (!p) return nullptr;
    auto v = p->Get("Picture");
    if (!v) return nullptr;
    return v->ObjectAs<ole::Picture>();
}

// A null picture is passed as Nothing, which clears what the image shows; a failed set is ignored.
void FlatBttn::ShowPicture(const ole::PicturePtr& P) {
    if (ole::Dispatch* p = Picture_())
        (void)p->Set("Picture", P ? core::Variant(P) : core::Variant::Nothing());
}

// For example, a Left of 30 twips at 15 twips per pixel gives 2 pixels; a missing image counts as
// 0 in every direction.
int FlatBttn::PictureLeft() const { return imgPicture ? imgPicture->Left() / kTwipsPerPixelX : 0; }
int FlatBttn::PictureTop() const { return imgPicture ? imgPicture->Top() / kTwipsPerPixelY : 0; }
int FlatBttn::PictureWidth() const {
    return imgPicture ? imgPicture->Width() / kTwipsPerPixelX : 0;
}
int FlatBttn::PictureHeight() const {
    return imgPicture ? imgPicture->Height() / kTwipsPerPixelY : 0;
}

// Offsets are in pixels. SetState places the picture at (2, 2) when flat or raised and at (3, 3)
// when pressed, so the pressed look moves it one pixel down and right.
void FlatBttn::MovePicture(int left, int top) {
    if (!imgPicture) return;
    imgPicture->SetLeft(left * kTwipsPerPixelX);
    imgPicture->SetTop(top * kTwipsPerPixelY);
}

// ---- Life --------------------------------------------------------------------------------------

void FlatBttn::UserControl_Initialize() {
    // The class id's text is braced; the first and last characters are dropped, so "{ABC}" becomes
    // "ABC".
    const std::string braced = kFlatBttnClsid.ToString();
    support::RegisterSafeCategories(braced.substr(1, braced.size() - 2));
}

// Tears down the tool tip set up at the end of ReadProperties.
void FlatBttn::UserControl_Terminate() { TerminateToolTip(); }

// ---- State and input ---------------------------------------------------------------------------

void FlatBttn::SetState(std::int32_t NewState) {
    // An unchanged state does nothing, so repeated moves inside the button cost no redraw. The
    // state is recorded before the Enabled check below, so a refused 1 or 2 still counts as
    // current.
    if (NewState == m_State) return;
    m_State = NewState;
    // Puts the first colour on top and left and the second on bottom and right: highlight first
    // for raised, shadow first for pressed.
    auto colour = [this](core::OleColor top, core::OleColor bottom) {
        for (int i : {0, 2})
            if (lnBorder[i]) lnBorder[i]->SetBorderColor(top);
        for (int i : {1, 3})
            if (lnBorder[i]) lnBorder[i]->SetBorderColor(bottom);
    };
    auto show = [this](bool visible) {
        for (int i : {0, 2, 1, 3})
            if (lnBorder[i]) lnBorder[i]->SetVisible(visible);
    };
    // Any value other than 0, 1 or 2 only records the state; UserMouseUp stores -1 that way so
    // that the next request always acts.
    switch (NewState) {
        case 1:
            if (!m_Enabled) return;
            colour(m_HighlightColor, m_ShadowColor);
            show(true);
            MovePicture(2, 2);
            SwapPicture(m_PictureOver);
            // The enter sound plays at most once per hover, at run time only; it is armed again
            // only when the pointer leaves with the button up.
            if (UserMode() && m_PlaySounds && !m_EnterSoundDone) {
                PlaySound(Sound::Enter);
                m_EnterSoundDone = true;
            }
            // Entering arms the leave sound, so the next flat state plays it once.
            m_LeaveSoundDone = false;
            ClearSurface();
            DrawCaption();
            break;
        case 2:
            if (!m_Enabled) return;
            colour(m_ShadowColor, m_HighlightColor);
            show(true);
            MovePicture(3, 3);
            SwapPicture(m_PictureDown);
            ClearSurface();
            DrawCaption();
            break;
        case 0:
            show(false);
            MovePicture(2, 2);
            SwapPicture(m_Picture);
            // Mirrors the enter sound: a flat state plays the leave sound once, then stays quiet
            // until a raised state arms it again.
            if (UserMode() && m_PlaySounds && !m_LeaveSoundDone) {
                PlaySound(Sound::Leave);
                m_LeaveSoundDone = true;
            }
            ClearSurface();
            DrawCaption();
            break;
        default:
            break;
    }
}

// A look with no picture of its own keeps what is already shown; for example, with no PictureOver,
// hovering keeps the normal picture.
void FlatBttn::SwapPicture(const ole::PicturePtr& P) {
    if (!P) return;
    const ole::PicturePtr shown = ShownPicture();
    // A picture already shown (same nonzero handle) is not set again, which avoids a redraw on
    // every state change.
    if (shown && shown->Handle() != 0 && shown->Handle() == P->Handle()) return;
    // A look's own picture is swapped in without laying the button out again, whatever its size.
    m_SwappingPicture = true;
    SetAutoRedraw(false);
    ShowPicture(P);
    SetAutoRedraw(true);
    m_SwappingPicture = false;
}

// Bounds are inclusive and in scale units: with ScaleWidth 28, X = 28 hits but X = 28.5 misses. A
// disabled button never hits.
bool FlatBttn::HitTest(float X, float Y) const {
    if (!m_Enabled) return false;
    return X >= 0 && X <= static_cast<float>(ScaleWidth()) && Y >= 0 &&
           Y <= static_cast<float>(ScaleHeight());
}

// Only a left press inside the button presses it; the other buttons are left to MouseUp.
void FlatBttn::UserControl_MouseDown(int Button, int Shift, float X, float Y) {
    (void)Shift;
    if (!m_Enabled || !(Button & forms::vbLeftButton)) return;
    if (!HitTest(X, Y)) return;
    m_MouseDown = true;
    SetState(2);
}

void FlatBttn::UserControl_MouseMove(int Button, int Shift, float X, float Y) {
    (void)Shift;
    if (!m_Enabled) return;
    m_MouseInside = HitTest(X, Y);
    // Follows the button mask of this move, not the earlier MouseDown, so a press that began
    // elsewhere and is dragged in shows as pressed.
    m_MouseDown = (Button & forms::vbLeftButton) != 0;
    if (m_MouseInside) {
        SetState(m_MouseDown ? 2 : 1);
        // The first move inside takes the mouse capture, so that later moves outside still arrive
        // here and the leave is seen.
        if (!m_Captured) {
            win::SetCapture(hWnd());
            m_Captured = true;
        }
    } else {
        if (m_MouseDown) {
            // Pressed on the button and dragged off it: raised, and the capture stays. No
            // sound is due while the button is held, so the enter sound is not armed again
            // until the pointer leaves with the button up.
            SetState(1);
        } else {
            SetState(0);
            if (m_Captured) {
                m_Captured = false;
                win::ReleaseCapture();
            }
            // Leaving with the button up is the only path that arms the enter sound again.
            m_EnterSoundDone = false;
        }
    }
}

// A capture taken away by anything but the button itself (a dialog disabling the form, a
// menu, another button's Enabled) would otherwise leave the button believing it still sees
// every move, so it would stay raised after the pointer has gone and never take the capture
// again. It goes flat, silently, unless the pointer is still over it; then the next move
// inside takes the capture again.
void FlatBttn::ControlCaptureChanged(win::HWND newOwner) {
    const win::HWND own = hWnd();
    // Nothing to do when the button held no capture, or when the capture went to its own window.
    if (!m_Captured || (own && newOwner == own)) return;
    m_Captured = false;
    // The capture is now forgotten; if the pointer is still over the button the look stays as it
    // is, and the next move inside takes the capture again.
    if (PointerOverButton()) return;
    m_MouseDown = false;
    m_MouseInside = false;
    // Marking the leave sound as done makes SetState(0) silent; restoring the old flag afterwards
    // keeps a later real leave audible.
    const bool leaveDone = m_LeaveSoundDone;
    m_LeaveSoundDone = true;
    SetState(0);
    m_LeaveSoundDone = leaveDone;
}

// True only when the window under the cursor is the control or one of its children, and each
// window from the control up to and including its root is enabled.
bool FlatBttn::PointerOverButton() const {
    const win::HWND own = hWnd();
    if (!own) return false;
    win::POINT pt{};
    if (!win::GetCursorPos(&pt)) return false;
    const win::HWND under = win::WindowFromPoint(pt);
    if (!under || (under != own && !win::IsChild(own, under))) return false;
    // Up to the top-level window, not beyond it to an owner.
    const win::HWND root = win::GetAncestor(own, win::GA_ROOT);
    // The loop stops after testing the root: reaching it sets the next window to 0.
    for (win::HWND w = own; w; w = w == root ? 0 : win::GetParent(w))
        if (!win::IsWindowEnabled(w)) return false;
    return true;
}

// Handles both the left and right buttons; the capture is taken back after every release,
// whichever button it was.
void FlatBttn::UserControl_MouseUp(int Button, int Shift, float X, float Y) {
    (void)Shift;
    if (!m_Enabled) return;
    if (Button & forms::vbLeftButton) {
        m_MouseDown = false;
        m_MouseInside = HitTest(X, Y);
        // Both sounds are marked done so that the state change on release is silent.
        m_EnterSoundDone = true;
        m_LeaveSoundDone = true;
        SetState(m_MouseInside ? 1 : 0);
    }
    // The capture is taken again after every release, so that leaving is still seen.
    m_Captured = true;
    // Forces the next SetState to act even when it asks for the state just drawn.
    m_State = -1;
    win::SetCapture(hWnd());
    // Click needs exactly the left button, with no other button held, and a release inside the
    // button as measured above.
    if (Button == forms::vbLeftButton && m_MouseInside) {
        if (m_PlaySounds) PlaySound(Sound::Click);
        RaiseEvent("Click");
    } else if (Button == forms::vbRightButton) {
        // The bounds are tested inline rather than through HitTest; right releases leave
        // m_MouseInside untouched.
        if (X >= 0 && X <= static_cast<float>(ScaleWidth()) && Y >= 0 &&
            Y <= static_cast<float>(ScaleHeight()))
            RaiseEvent("RightClick");
    }
    // After a release inside, the pointer is already in, so no enter sound is due; the leave sound
    // is armed.
    m_EnterSoundDone = true;
    m_LeaveSoundDone = false;
}

// The picture's mouse events, in the button's own coordinates. A Click handler may unload the
// form and with it this button, so the button holds itself until the event is handled.
void FlatBttn::imgPicture_MouseDown(int Button, int Shift, float x, float y) {
    core::RefPtr<FlatBttn> keep(this);
    // The picture reports points relative to itself; adding its pixel position converts them, so a
    // point (5, 7) on a picture at (2, 2) becomes (7, 9).
    UserControl_MouseDown(Button, Shift, static_cast<float>(PictureLeft()) + x,
                          static_cast<float>(PictureTop()) + y);
}

void FlatBttn::imgPicture_MouseMove(int Button, int Shift, float x, float y) {
    core::RefPtr<FlatBttn> keep(this);
    UserControl_MouseMove(Button, Shift, static_cast<float>(PictureLeft()) + x,
                          static_cast<float>(PictureTop()) + y);
}

void FlatBttn::imgPicture_MouseUp(int Button, int Shift, float x, float y) {
    core::RefPtr<FlatBttn> keep(this);
    UserControl_MouseUp(Button, Shift, static_cast<float>(PictureLeft()) + x,
                        static_cast<float>(PictureTop()) + y);
}

// The sounds of the button's moments: the system's menu sounds, or the downloaded ones. The
// sound service copies the bytes at the call, so a later download or the button's end may
// release them while they play. A failed sound is not the button's concern.
void FlatBttn::PlaySound(Sound which) {
    if (m_UseSystemSounds) {
        // Leave has no system sound; its null name returns without playing anything.
        const char* name = which == Sound::Enter   ? "MenuPopup"
                           : which == Sound::Click ? "MenuCommand"
                                                   : nullptr;
        if (name)
            (void)win::PlaySoundA(core::Utf8ToAnsi(name).c_str(), 0,
                                  win::SND_ASYNC | win::SND_NODEFAULT);
        return;
    }
    // The bytes and the presence flag are chosen by the same sound, so they always describe the
    // same download.
    const std::vector<std::uint8_t>& bytes = which == Sound::Enter   ? m_SoundEnter
                                             : which == Sound::Leave ? m_SoundLeave
                                                                     : m_SoundClick;
    const bool have = which == Sound::Enter   ? m_HaveSoundEnter
                      : which == Sound::Leave ? m_HaveSoundLeave
                                              : m_HaveSoundClick;
    // Present but empty: a failed download of a sound never downloaded before.
    if (!have || bytes.empty()) return;
    (void)sound::PlaySoundMemory(bytes.data(), bytes.size(),
                                 win::SND_ASYNC | win::SND_NODEFAULT | win::SND_MEMORY);
}

void FlatBttn::StartDownload(const std::string& target, int asyncType,
                             const std::string& propertyName) {
    // A target refused at once (malformed) is ignored: the URL stays and nothing downloads.
    (void)AsyncRead(target, asyncType, propertyName);
}

void FlatBttn::UserControl_AsyncReadComplete(const forms::AsyncProp& AsyncProp) {
    const std::string& name = AsyncProp.PropertyName();
    // Compared exactly: a name differing only in case is none of ours.
    const PictureSlot pictures[3] = {kNormal, kDown, kOver};
    // Paired by index with the slots above, in an order that differs from kPictureNames; the two
    // arrays must change together.
    const char* pictureNames[3] = {"Picture", "PictureDown", "PictureOver"};
    for (int i = 0; i < 3; ++i) {
        if (name != pictureNames[i]) continue;
        // The setter keeps the URL that brought the picture; a failed download or a value
        // that is no picture leaves the old picture.
        m_InstallingDownload = true;
        if (auto value = AsyncProp.Value())
            if (auto picture = ole::ValueTraits<ole::PicturePtr>::From(*value))
                SetPictureOf(pictures[i], *picture);
        m_InstallingDownload = false;
        return;
    }
    struct SoundTarget {
        const char* name;
        std::vector<std::uint8_t>* bytes;
        bool* have;
    };
    // Each name is the property name given to StartDownload by SetSoundURL, so a finished download
    // finds its own buffer and flag.
    const SoundTarget sounds[3] = {{"SoundClickURL", &m_SoundClick, &m_HaveSoundClick},
                                   {"SoundEnterURL", &m_SoundEnter, &m_HaveSoundEnter},
                                   {"SoundLeaveURL", &m_SoundLeave, &m_HaveSoundLeave}};
    for (const SoundTarget& t : sounds) {
        if (name != t.name) continue;
        // Unreadable data keeps the old bytes; the sound is present either way.
        if (auto value = AsyncProp.Value())
            if (auto bytes = value->ToBytes()) *t.bytes = std::move(*bytes);
        *t.have = true;
        break;
    }
    // Reached also for a name that matches no picture and no sound, leaving the flag down in every
    // case.
    m_InstallingDownload = false;
}

// ---- Layout and painting -----------------------------------------------------------------------

namespace {

// The caption's text in the code page, and the font it is measured and drawn in.
struct CaptionText {
    // The font is selected into the DC only while an instance lives, so each measure or draw keeps
    // one in scope around its GDI calls.
    CaptionText(win::HDC dc, const forms::Font& font)
        : font(dc, forms::CreateGdiFont(font), true) {}
    gdi::Selected font;
};

}  // namespace

// The button's size follows its content: height is the picture, plus 4 pixels of border and gap,
// plus the caption's height; width is the picture plus 4, with a minimum of 10 pixels.
void FlatBttn::LayoutButton() {
    const int PH = PictureHeight();
    // Measured before the size changes: a new size makes a new persistent image and DC.
    int TH = 0;
    if (!m_Caption.empty()) {
        const win::HDC dc = hDC();
        CaptionText selected(dc, GetFont());
        MeasureText(dc, m_Caption, &TH);
    }
    // For example, a 16-pixel picture with a 13-pixel caption gives 33 pixels of height, and 20
    // pixels without a caption.
    if (!m_Caption.empty()) SetHeight((PH + 4 + TH) * kTwipsPerPixelY);
    else SetHeight((PH + 4) * kTwipsPerPixelY);
    SetWidth((PictureWidth() + 4) * kTwipsPerPixelX);
    // The minimum is tested after the width is set, so a missing picture (width 0) still yields a
    // 10-pixel button rather than 4.
    if (ScaleWidth() < 10) SetWidth(10 * kTwipsPerPixelX);

    const int W = ScaleWidth(), H = ScaleHeight();
    auto tx = [](int px) { return px * kTwipsPerPixelX; };
    auto ty = [](int px) { return px * kTwipsPerPixelY; };
    // Lines are placed in twips from the pixel size. With W = H = 20: top runs from x 0 to 19 at y
    // 0, bottom from x 0 to 19 at y 19, and left from y 0 to 19 at x 0.
    if (forms::Line* top = lnBorder[0]) {
        top->SetX1(0);
        top->SetX2(tx(W - 1));
        top->SetY1(0);
        top->SetY2(top->Y1());
    }
    if (forms::Line* bottom = lnBorder[1]) {
        if (lnBorder[0]) {
            bottom->SetX1(lnBorder[0]->X1());
            bottom->SetX2(lnBorder[0]->X2());
        }
        bottom->SetY1(ty(H - 1));
        bottom->SetY2(bottom->Y1());
    }
    if (forms::Line* left = lnBorder[2]) {
        if (lnBorder[0]) {
            left->SetX1(lnBorder[0]->X1());
            left->SetY1(lnBorder[0]->Y1());
        }
        left->SetX2(left->X1());
        if (lnBorder[1]) left->SetY2(lnBorder[1]->Y2());
    }
    if (forms::Line* right = lnBorder[3]) {
        if (lnBorder[0]) right->SetX1(lnBorder[0]->X2());
        right->SetX2(right->X1());
        if (lnBorder[2]) {
            right->SetY1(lnBorder[2]->Y1());
            // The right line runs one pixel past the bottom (y 0 to 20 in the example), so it also
            // covers the bottom-right corner pixel.
            right->SetY2(lnBorder[2]->Y2() + ty(1));
        }
    }
    MovePicture(2, 2);

    m_DisplayCaption = m_Caption;
    // The caption gets the width less 6 pixels, and ShortenCaption fits the display text to it
    // using the font selected into the DC.
    m_CaptionWidth = static_cast<std::int16_t>(ScaleWidth() - 6);
    {
        const win::HDC hdc = hDC();
        CaptionText selected(hdc, GetFont());
        ShortenCaption(hdc, m_DisplayCaption, m_CaptionWidth);
    }
    // Centred: a width of 14 on a 20-pixel button gives floor(6 / 2) = 3.
    m_CaptionLeft = static_cast<std::int16_t>(
        std::floor((ScaleWidth() - m_CaptionWidth) / 2.0));
    DrawCaption();
}

void FlatBttn::DrawCaption() {
    // The caption sits 2 pixels below the picture; when pressed it shifts one pixel down and
    // right, like the picture.
    int y = PictureHeight() + 2;
    int x = m_CaptionLeft;
    if (m_State == 2) {
        ++x;
        ++y;
    }
    const win::HDC hdc = hDC();
    if (!hdc) return;
    CaptionText selected(hdc, GetFont());
    win::COLORREF colour = 0;
    // A colour that fails translation falls back to 0; a disabled button draws in the system's
    // button-shadow colour instead of the text colour.
    if (m_Enabled) {
        if (win::OleTranslateColor(UserControl::ForeColor(), 0, &colour) != 0) colour = 0;
    } else {
        colour = win::GetSysColor(win::COLOR_BTNSHADOW);
    }
    win::SetTextColor(hdc, colour);
    win::SetBkMode(hdc, win::TRANSPARENT);
    const std::string ansi = core::Utf8ToAnsi(m_DisplayCaption);
    // Returns with nothing drawn when there is no DC or the text is empty in the code page.
    if (ansi.empty()) return;
    // Text is drawn with smoothed edges, so the same caption drawn again over itself would
    // come out heavier: a caption already on the surface since it was last cleared is left.
    const DrawnCaption drawn{ansi, x, y, colour};
    if (m_CaptionOnSurface && *m_CaptionOnSurface == drawn) return;
    m_CaptionOnSurface = drawn;
    win::TextOutA(hdc, x, y, ansi.data(), static_cast<int>(ansi.size()));
    // Drawn on the persistent image: the window shows it at its next paint.
    if (const win::HWND h = hWnd()) win::InvalidateRect(h, nullptr, win::FALSE);
}

// Every path that clears the surface must forget the drawn caption as well; otherwise DrawCaption
// would skip a caption that is no longer there.
void FlatBttn::ClearSurface() {
    Cls();
    m_CaptionOnSurface.reset();
}

void FlatBttn::UserControl_Resize() {
    // Skipped while a picture is being swapped, and while a resize is already under way, so any
    // Resize raised while LayoutButton sets the size returns at once.
    if (m_SwappingPicture || s_InResize) return;
    s_InResize = true;
    // A new size may have cut the caption off (a narrower or shorter surface keeps only what
    // fits), so the caption drawn before is no longer trusted to be whole: cleared and drawn
    // again by the layout.
    ClearSurface();
    LayoutButton();
    RaiseEvent("Resize", std::int32_t{ScaleWidth()}, std::int32_t{ScaleHeight()});
    s_InResize = false;
}

// Like the button's own Resize, it is ignored during a swap; the clear before it is repeated
// inside UserControl_Resize.
void FlatBttn::imgPicture_Resize() {
    if (m_SwappingPicture) return;
    ClearSurface();
    UserControl_Resize();
}

// ---- Properties --------------------------------------------------------------------------------

core::OleColor FlatBttn::BackColor() const { return UserControl::BackColor(); }

void FlatBttn::SetBackColor(core::OleColor New_Color) {
    UserControl::SetBackColor(New_Color);
    // Passes the same colour to the image object, when there is one, so the picture's background
    // follows the button's.
    if (ole::Dispatch* p = Picture_()) (void)p->Let("BackColor", core::Variant(New_Color));
    ClearSurface();
    DrawCaption();
    PropertyChanged("BackColor");
}

core::OleColor FlatBttn::TextColor() const { return UserControl::ForeColor(); }

void FlatBttn::SetTextColor(core::OleColor New_Color) {
    UserControl::SetForeColor(New_Color);
    ClearSurface();
    DrawCaption();
    PropertyChanged("TextColor");
}

// The highlight sits on top and left, or on bottom and right while the mouse is held, matching
// what SetState drew.
void FlatBttn::SetHighlightColor(core::OleColor New_Color) {
    m_HighlightColor = New_Color;
    for (int i : m_MouseDown ? std::array{1, 3} : std::array{0, 2})
        if (lnBorder[i]) lnBorder[i]->SetBorderColor(New_Color);
    ClearSurface();
    DrawCaption();
    PropertyChanged("HighlightColor");
}

// The shadow sits on the opposite pair from the highlight.
void FlatBttn::SetShadowColor(core::OleColor New_Color) {
    m_ShadowColor = New_Color;
    for (int i : m_MouseDown ? std::array{0, 2} : std::array{1, 3})
        if (lnBorder[i]) lnBorder[i]->SetBorderColor(New_Color);
    ClearSurface();
    DrawCaption();
    PropertyChanged("ShadowColor");
}

// Read back from the image object, not from a member; without the object this is always the
// default.
core::OleColor FlatBttn::MaskColor() const {
    if (ole::Dispatch* p = Picture_())
        if (auto v = p->Get("MaskColor"))
            if (auto c = v->ToColor()) return *c;
    return kDefaultMask;
}

// Without an image object the colour is not kept anywhere, and MaskColor then reports the default.
void FlatBttn::SetMaskColor(core::OleColor New_MaskColor) {
    if (ole::Dispatch* p = Picture_()) (void)p->Let("MaskColor", core::Variant(New_MaskColor));
    PropertyChanged("MaskColor");
}

// The caption adds to the height, so a new caption lays the button out again.
void FlatBttn::SetCaption(const std::string& NewCaption) {
    m_Caption = NewCaption;
    ClearSurface();
    LayoutButton();
    PropertyChanged("Caption");
}

// Any capture is dropped and the look is redrawn in the colour matching the new state (text colour
// when enabled, shadow colour when not).
void FlatBttn::SetEnabled(bool bNewValue) {
    if (ole::Dispatch* p = Picture_()) (void)p->Let("Enabled", core::Variant(bNewValue));
    m_Enabled = bNewValue;
    m_Captured = false;
    win::ReleaseCapture();
    ClearSurface();
    DrawCaption();
    // The hover in progress makes no enter or leave sound.
    m_EnterSoundDone = true;
    m_LeaveSoundDone = true;
    // Flat at run time, raised in the designer, so the border stays visible while designing.
    SetState(UserMode() ? 0 : 1);
    PropertyChanged("Enabled");
}

void FlatBttn::SetToolTipText(const std::string& NewToolTip) {
    m_ToolTipText = NewToolTip;
    // The picture's own library shows the same tip over the picture.
    if (imgPicture) imgPicture->SetToolTipText(NewToolTip);
    // Set by a non-empty tip only; an empty tip never clears the flag here.
    if (!NewToolTip.empty()) m_HasOwnToolTip = true;
    PropertyChanged("ToolTipText");
}

void FlatBttn::SetPlaySounds(bool bNewValue) {
    m_PlaySounds = bNewValue;
    PropertyChanged("PlaySounds");
}

void FlatBttn::SetUseSystemSounds(bool bNewValue) {
    m_UseSystemSounds = bNewValue;
    PropertyChanged("UseSystemSounds");
}

void FlatBttn::SetStyle(std::int32_t iNewStyle) {
    m_Style = iNewStyle;
    PropertyChanged("Style");
}

// ---- Pictures and their URLs -------------------------------------------------------------------

void FlatBttn::SetPicture(ole::PicturePtr New_Picture) { SetPictureOf(kNormal, std::move(New_Picture)); }
void FlatBttn::SetPictureOver(ole::PicturePtr New_Picture) {
    SetPictureOf(kOver, std::move(New_Picture));
}
void FlatBttn::SetPictureDown(ole::PicturePtr New_Picture) {
    SetPictureOf(kDown, std::move(New_Picture));
}
void FlatBttn::SetURLPicture(const std::string& Url) { SetURLPictureOf(kNormal, Url); }
void FlatBttn::SetURLPictureOver(const std::string& Url) { SetURLPictureOf(kOver, Url); }
void FlatBttn::SetURLPictureDown(const std::string& Url) { SetURLPictureOf(kDown, Url); }

// Assigns one picture slot. Empty-typed pictures become null, types other than icon and bitmap are
// refused, and a picture with a zero handle is stored as null.
void FlatBttn::SetPictureOf(PictureSlot slot, ole::PicturePtr New_Picture) {
    // Empty is handled by setting the slot to null through the same path.
    if (New_Picture && New_Picture->Type() == ole::PICTYPE_NONE) {
        SetPictureOf(slot, nullptr);
        return;
    }
    if (New_Picture && New_Picture->Type() != ole::PICTYPE_ICON &&
        New_Picture->Type() != ole::PICTYPE_BITMAP) {
        if (!UserMode()) forms::MsgBox(kNotAPicture, forms::vbOKOnly, "FlatBttn");
        return;
    }
    // A picture set directly replaces any URL for its slot: the URL is emptied and a download
    // still under way is cancelled. A picture that arrives from a download keeps its URL.
    if (!m_InstallingDownload) {
        m_ClearingURL = true;
        SetURLPictureOf(slot, "");
        m_ClearingURL = false;
    }
    if (New_Picture && New_Picture->Handle() == 0) New_Picture = nullptr;
    ole::PicturePtr* members[3] = {&m_Picture, &m_PictureOver, &m_PictureDown};
    *members[slot] = New_Picture;
    // The normal picture is shown at run time, or in the designer when there is no hover picture;
    // the hover picture is shown only in the designer; the pressed picture is shown only by
    // SetState.
    switch (slot) {
        case kNormal:
            if (UserMode() || !m_PictureOver) {
                ClearSurface();
                const ole::PicturePtr shown = ShownPicture();
                const bool same = shown && New_Picture && shown->Handle() != 0 &&
                                  shown->Handle() == New_Picture->Handle();
                if (!same) ShowPicture(New_Picture);
            }
            break;
        case kOver:
            if (!UserMode() && m_PictureOver) {
                ClearSurface();
                ShowPicture(m_PictureOver);
            }
            break;
        case kDown:
            break;
    }
    // Laid out even for slots that are not shown, since a new picture may change the picture's
    // size.
    LayoutButton();
    PropertyChanged(kPictureNames[slot]);
}

// Sets one picture URL. A changed URL starts a download, while an empty one clears the slot's
// picture. Called with m_ClearingURL set, only the URL is changed and any pending download is
// cancelled.
void FlatBttn::SetURLPictureOf(PictureSlot slot, const std::string& Url) {
    std::string* members[3] = {&m_URLPicture, &m_URLPictureOver, &m_URLPictureDown};
    std::string& member = *members[slot];
    if (Url != member) {
        // While set, the SetPictureOf call below does not call back here to clear the URL, which
        // would otherwise recurse.
        m_InstallingDownload = !m_ClearingURL;
        member = Url;
        PropertyChanged(kURLNames[slot]);
        // A download still under way for the old URL must not land now.
        if (Url.empty()) CancelAsyncRead(kPictureNames[slot]);
        if (!m_ClearingURL) {
            // The picture itself is replaced only when the download completes; until then the old
            // one stays.
            if (!Url.empty()) StartDownload(Url, forms::vbAsyncTypePicture, kPictureNames[slot]);
            else SetPictureOf(slot, nullptr);
        }
    }
    // Always lowered on the way out, even when the URL did not change.
    m_InstallingDownload = false;
}

void FlatBttn::SetSoundClickURL(const std::string& Url) { SetSoundURL(Sound::Click, Url); }
void FlatBttn::SetSoundEnterURL(const std::string& Url) { SetSoundURL(Sound::Enter, Url); }
void FlatBttn::SetSoundLeaveURL(const std::string& Url) { SetSoundURL(Sound::Leave, Url); }

// Same as the picture URLs, for sounds: the same URL does nothing, so reading the same bag twice
// downloads nothing new. A new URL starts a download while the old bytes keep playing until new
// ones land.
void FlatBttn::SetSoundURL(Sound which, const std::string& Url) {
    std::string& member = which == Sound::Enter   ? m_SoundEnterURL
                          : which == Sound::Leave ? m_SoundLeaveURL
                                                  : m_SoundClickURL;
    bool& have = which == Sound::Enter   ? m_HaveSoundEnter
                 : which == Sound::Leave ? m_HaveSoundLeave
                                         : m_HaveSoundClick;
    const char* name = which == Sound::Enter   ? "SoundEnterURL"
                       : which == Sound::Leave ? "SoundLeaveURL"
                                               : "SoundClickURL";
    if (Url == member) return;
    member = Url;
    PropertyChanged(name);
    if (Url.empty()) {
        // The old bytes stay but are not played; a download still under way must not land.
        have = false;
        CancelAsyncRead(name);
        return;
    }
    StartDownload(Url, forms::vbAsyncTypeByteArray, name);
}

// ---- Persistence -------------------------------------------------------------------------------

void FlatBttn::UserControl_InitProperties() {
    m_Captured = false;
    m_LeaveSoundDone = true;
    m_State = 2;
    SetStyle(static_cast<std::int32_t>(fbStyle::Normal));
    SetCaption("");
    SetPlaySounds(true);
    SetEnabled(true);
    SetUseSystemSounds(true);
    SetHighlightColor(kDefaultHighlight);
    SetShadowColor(kDefaultShadow);
    SetPicture(nullptr);
    // Repeats the state SetEnabled already set, after the colour setters, so the look matches the
    // final colours.
    SetState(UserMode() ? 0 : 1);
}

// Each value is read with a fallback equal to its write default, so a value left out of the bag
// comes back as that default.
void FlatBttn::UserControl_ReadProperties(const ole::PropertyBag& PropBag) {
    // A failed read gives the fallback, not an error.
    auto read = [&PropBag](const char* key, core::Variant fallback) {
        auto v = PropBag.ReadProperty(key, fallback);
        return v ? *v : fallback;
    };
    auto readString = [&read](const char* key) {
        return Or(read(key, core::Variant(std::string())).ToString(), std::string());
    };
    auto readPicture = [&read](const char* key) -> ole::PicturePtr {
        const core::Variant stored = read(key, core::Variant::Nothing());
        if (auto p = ole::ValueTraits<ole::PicturePtr>::From(stored)) return *p;
        return nullptr;
    };

    // Clears the normal picture and its URL first, so a bag that has neither leaves no earlier
    // picture behind.
    SetPicture(nullptr);
    m_Captured = false;
    m_LeaveSoundDone = true;
    m_State = 2;
    // Style, PlaySounds and UseSystemSounds are stored directly, bypassing their setters and the
    // PropertyChanged notices they would send.
    if (auto v = read("Style", core::Variant(std::int16_t{0})).ToInt32()) m_Style = *v;
    if (auto v = read("PlaySounds", core::Variant(true)).ToBool()) m_PlaySounds = *v;
    if (auto v = read("UseSystemSounds", core::Variant(true)).ToBool()) m_UseSystemSounds = *v;
    // Each non-empty URL starts its download; an empty one matches the empty URL a fresh control
    // has, and so does nothing.
    SetSoundEnterURL(readString("SoundEnterURL"));
    SetSoundLeaveURL(readString("SoundLeaveURL"));
    SetSoundClickURL(readString("SoundClickURL"));
    // The hover picture first, so that a designer shows it when there is one.
    for (PictureSlot slot : {kOver, kNormal, kDown}) {
        const std::string url = readString(kURLNames[slot]);
        // A URL takes precedence over a stored picture, matching WriteProperties, which saves only
        // one of the two.
        if (!url.empty()) {
            SetURLPictureOf(slot, url);
        } else if (ole::PicturePtr p = readPicture(kPictureNames[slot])) {
            SetPictureOf(slot, p);
        }
    }
    // Uses the setter so the image object receives the tip as well.
    if (auto v = read("ToolTipText", core::Variant(std::string())).ToString()) SetToolTipText(*v);
    if (auto v = read("BackColor", core::Variant(kDefaultBack)).ToColor()) SetBackColor(*v);
    if (auto v = read("MaskColor", core::Variant(kDefaultMask)).ToColor()) SetMaskColor(*v);
    if (auto v = read("HighlightColor", core::Variant(kDefaultHighlight)).ToColor())
        SetHighlightColor(*v);
    if (auto v = read("ShadowColor", core::Variant(kDefaultShadow)).ToColor()) SetShadowColor(*v);
    // Without a default: a bag that lacks the caption leaves it as it is.
    if (auto stored = PropBag.ReadProperty("Caption"))
        if (auto v = stored->ToString()) SetCaption(*v);
    // Set after Caption, which clears the surface, so the caption is drawn once more in the text
    // colour just read.
    if (auto v = read("TextColor", core::Variant(std::int16_t{0})).ToColor()) SetTextColor(*v);
    // SetEnabled also resets capture and sound flags and draws a state.
    if (auto v = read("Enabled", core::Variant(true)).ToBool()) SetEnabled(*v);
    SetState(UserMode() ? 0 : 1);
    // After ToolTipText is read, so the tool tip is set up with the stored text.
    SetupToolTip();
}

// Writes every property, each with the same default ReadProperties uses as its fallback. Caption
// and ToolTipText have no default, so they are always written, which lets ReadProperties tell a
// missing caption from an empty one.
void FlatBttn::UserControl_WriteProperties(ole::PropertyBag& PropBag) {
    // Always written, with no default: True as the default would equal -1, which would then be
    // left out and read back as 0.
    (void)PropBag.WriteProperty("Style", core::Variant(Style()));
    (void)PropBag.WriteProperty("Enabled", core::Variant(Enabled()), core::Variant(true));
    (void)PropBag.WriteProperty("PlaySounds", core::Variant(PlaySounds()), core::Variant(true));
    (void)PropBag.WriteProperty("UseSystemSounds", core::Variant(UseSystemSounds()),
                                core::Variant(true));
    (void)PropBag.WriteProperty("SoundEnterURL", core::Variant(SoundEnterURL()),
                                core::Variant(std::string()));
    (void)PropBag.WriteProperty("SoundLeaveURL", core::Variant(SoundLeaveURL()),
                                core::Variant(std::string()));
    (void)PropBag.WriteProperty("SoundClickURL", core::Variant(SoundClickURL()),
                                core::Variant(std::string()));
    (void)PropBag.WriteProperty("BackColor", core::Variant(BackColor()), core::Variant(kDefaultBack));
    (void)PropBag.WriteProperty("Caption", core::Variant(Caption()));
    (void)PropBag.WriteProperty("ToolTipText", core::Variant(ToolTipText()));
    (void)PropBag.WriteProperty("MaskColor", core::Variant(MaskColor()), core::Variant(kDefaultMask));
    (void)PropBag.WriteProperty("TextColor", core::Variant(TextColor()),
                                core::Variant(std::int16_t{0}));
    (void)PropBag.WriteProperty("HighlightColor", core::Variant(HighlightColor()),
                                core::Variant(kDefaultHighlight));
    (void)PropBag.WriteProperty("ShadowColor", core::Variant(ShadowColor()),
                                core::Variant(kDefaultShadow));
    // A picture that comes from a URL is saved as its URL only.
    const ole::PicturePtr pictures[3] = {Picture(), PictureOver(), PictureDown()};
    const std::string* urls[3] = {&m_URLPicture, &m_URLPictureOver, &m_URLPictureDown};
    // Each slot writes either its URL or its picture, never both; a slot with neither writes
    // Nothing under the picture name.
    for (PictureSlot slot : {kNormal, kOver, kDown}) {
        if (!urls[slot]->empty())
            (void)PropBag.WriteProperty(kURLNames[slot], core::Variant(*urls[slot]),
                                        core::Variant(std::string()));
        else
            (void)PropBag.WriteProperty(
                kPictureNames[slot],
                pictures[slot] ? core::Variant(pictures[slot]) : core::Variant::Nothing(),
                core::Variant::Nothing());
    }
}

// ---- Methods -----------------------------------------------------------------------------------

void FlatBttn::AboutBox() { support::ShowAboutBox(kVersion); }

// Formats the version held for the About box.
std::string FlatBttn::Version() { return support::VersionText(kVersion); }

}  // namespace hoverpad

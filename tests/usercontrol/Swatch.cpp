/*
 * Defines two test user controls and the server module that exports them. Swatch describes its
 * properties, events and methods through a ClassBuilder definition built once. Its constructor
 * loads a form holding one line, its lifecycle callbacks append their names to a space-separated
 * log, and Redraw paints its colour inside a margin. Panel loads a form hosting a Swatch named
 * swInner, counts that constituent's Click events and reports its Caption, Tip and Log joined by
 * '|'. Both classes share one type library id and are served through Module().
 */
#include "Swatch.h"

#include "gdi/Gdi.h"
#include "hosting/ControlHost.h"
#include "ole/ClassBuilder.h"
#include "ole/ComServer.h"
#include "ole/Picture.h"

namespace uctest {

namespace {

// kSwatchLibId is also Panel's type library id, so both classes are described in one library.
constexpr ole::Guid kSwatchLibId = core::MakeGuid("{0B6F3A10-52D4-4E8B-9C61-2F7A8D90E111}");
constexpr ole::Guid kSwatchClsid = core::MakeGuid("{0B6F3A10-52D4-4E8B-9C61-2F7A8D90E112}");
constexpr ole::Guid kSwatchIid = core::MakeGuid("{0B6F3A10-52D4-4E8B-9C61-2F7A8D90E113}");
constexpr ole::Guid kSwatchEventsIid = core::MakeGuid("{0B6F3A10-52D4-4E8B-9C61-2F7A8D90E114}");

// The swatch's own form data: a blue line along its top edge.
constexpr const char* kSwatchForm = R"(UserControl Swatch {
    BackColor = 0xFFFFFF
    Line lnTop { X1 = 0  Y1 = 0  X2 = 300  Y2 = 0  BorderColor = 0xFF0000 }
})";

}  // namespace

const ole::ClassDef& Swatch::Class() {
    using ole::ValueType;
    // Built once, on the first call, as a function-local static. Only Caption and Color are
    // followed by Persist, each with a default of its own type. Grow maps straight onto Size with
    // its two arguments.
    static const ole::ClassDef def =
        ole::ClassBuilder<Swatch>("Swatch")
            .Clsid(kSwatchClsid)
            .ProgId(kSwatchProgId)
            .TypeLib({kSwatchLibId, "LqTestControls", 1, 0, "User-control test library"})
            .Control()
            .Interface("_Swatch", kSwatchIid)
            .EventInterface("__Swatch", kSwatchEventsIid)
            .Property("Caption", &Swatch::Caption, &Swatch::SetCaption)
            .Persist("")
            .Property("Color", &Swatch::Color, &Swatch::SetColor)
            .Persist(core::OleColor(0x0000FFu))
            .Property("Border", &Swatch::Border, &Swatch::SetBorder)
            .ReadOnlyProperty("Log", [](Swatch& s) { return s.Log(); })
            .ReadOnlyProperty("UserMode", [](Swatch& s) { return s.Ambient().UserMode; })
            .ReadOnlyProperty("Tip", [](Swatch& s) { return s.Extender().ToolTipText(); })
            .ReadOnlyProperty("ScaleWidth",
                              [](Swatch& s) { return std::int32_t{s.ScaleWidth()}; })
            .ReadOnlyProperty("ScaleHeight",
                              [](Swatch& s) { return std::int32_t{s.ScaleHeight()}; })
            .Method("Grow", [](Swatch& s, std::int32_t w, std::int32_t h) { s.Size(w, h); },
                    {"Width", "Height"})
            .Method("Fetch", &Swatch::Fetch, {"Target", "Type"})
            .Event("Click")
            .Event("MouseDown", {{"Button", ValueType::Int16},
                                 {"Shift", ValueType::Int16},
                                 {"x", ValueType::Single},
                                 {"y", ValueType::Single}})
            .Event("Resize", {{"Width", ValueType::Int32}, {"Height", ValueType::Int32}})
            .Event("ReadDone", {{"Name", ValueType::String},
                                {"Ok", ValueType::Bool},
                                {"Detail", ValueType::Int32}})
            .Build();
    return def;
}

// Class() runs in the base initializer, so the definition exists before any Swatch is complete.
// The result of LoadConstituents is discarded.
Swatch::Swatch() : UserControl(Class()) {
    SetAutoRedraw(true);
    (void)LoadConstituents(kSwatchForm);
}

// Separates entries with one space and adds none before the first; for example, InitProperties
// followed by Resize gives "InitProperties Resize".
void Swatch::Note(const char* what) {
    if (!log_.empty()) log_ += ' ';
    log_ += what;
}

// A caption change only reports the property. SetColor also repaints, because Redraw paints with
// the colour.
void Swatch::SetCaption(const std::string& caption) {
    caption_ = caption;
    PropertyChanged("Caption");
}

void Swatch::SetColor(core::OleColor color) {
    color_ = color;
    PropertyChanged("Color");
    Redraw();
}

void Swatch::UserControl_InitProperties() {
    Note("InitProperties");
    // Sets the field directly, so no PropertyChanged is raised for the initial caption.
    caption_ = "New";
}

void Swatch::UserControl_ReadProperties(const ole::PropertyBag& bag) {
    Note("ReadProperties");
    // The note is logged before the base class reads the bag.
    UserControl::UserControl_ReadProperties(bag);
}

void Swatch::UserControl_Resize() {
    Note("Resize");
    // Repaints before raising Resize, so a handler of the event finds the new size already
    // painted. The event carries ScaleWidth and ScaleHeight as Int32, matching its declaration.
    Redraw();
    RaiseEvent("Resize", std::int32_t{ScaleWidth()}, std::int32_t{ScaleHeight()});
}

void Swatch::UserControl_MouseDown(int button, int shift, float x, float y) {
    // The 16-bit casts match the Int16 parameters declared for MouseDown.
    RaiseEvent("MouseDown", static_cast<std::int16_t>(button), static_cast<std::int16_t>(shift),
               x, y);
}

void Swatch::UserControl_Click() { RaiseEvent("Click"); }

core::Error Swatch::Fetch(const std::string& target, std::int16_t type) {
    // The read is filed under the property name "Data", which comes back as the Name of ReadDone.
    return AsyncRead(target, type, "Data");
}

void Swatch::UserControl_AsyncReadComplete(const forms::AsyncProp& prop) {
    auto value = prop.Value();
    // On failure, ReadDone reports Ok as false and the error's number as Detail.
    if (!value) {
        RaiseEvent("ReadDone", prop.PropertyName(), false, std::int32_t{value.GetError().Number()});
        return;
    }
    std::int32_t detail = 0;
    // A picture reports its pixel width and raw bytes report their count, so three bytes give a
    // Detail of 3. Any other value leaves Detail at 0.
    if (auto picture = value->ObjectAs<ole::Picture>()) detail = picture->PixelWidth();
    else if (const auto* bytes = value->BytesIf()) detail = static_cast<std::int32_t>(bytes->size());
    RaiseEvent("ReadDone", prop.PropertyName(), true, detail);
}

// Everything inside a two-pixel margin in the swatch's colour.
void Swatch::Redraw() {
    Cls();
    // Inset by two on every side; for example, a 100 by 50 scale area fills (2,2)-(98,48).
    const win::RECT r{2, 2, ScaleWidth() - 2, ScaleHeight() - 2};
    const win::HBRUSH brush = win::CreateSolidBrush(color_);
    win::FillRect(hDC(), &r, brush);
    win::DeleteObject(brush);
}

namespace {

constexpr ole::Guid kPanelClsid = core::MakeGuid("{0B6F3A10-52D4-4E8B-9C61-2F7A8D90E115}");
constexpr ole::Guid kPanelIid = core::MakeGuid("{0B6F3A10-52D4-4E8B-9C61-2F7A8D90E116}");
constexpr ole::Guid kPanelEventsIid = core::MakeGuid("{0B6F3A10-52D4-4E8B-9C61-2F7A8D90E117}");

// Places one Swatch constituent with its own Caption and a ToolTipText set by the panel.
constexpr const char* kPanelForm = R"(UserControl Panel {
    Control swInner "LqTest.Swatch" { Left = 150  Top = 150  Width = 300  Height = 300
                                      Caption = "inner"  ToolTipText = "from the panel" }
})";

}  // namespace

const ole::ClassDef& Panel::Class() {
    static const ole::ClassDef def =
        ole::ClassBuilder<Panel>("Panel")
            .Clsid(kPanelClsid)
            .ProgId(kPanelProgId)
            .TypeLib({kSwatchLibId, "LqTestControls", 1, 0, "User-control test library"})
            .Control()
            .Interface("_Panel", kPanelIid)
            .EventInterface("__Panel", kPanelEventsIid)
            .ReadOnlyProperty("InnerClicks",
                              [](Panel& p) { return std::int32_t{p.InnerClicks()}; })
            .ReadOnlyProperty("InnerLog", [](Panel& p) { return p.InnerLog(); })
            .Build();
    return def;
}

Panel::Panel() : UserControl(Class()) {
    (void)LoadConstituents(kPanelForm);
    // The Click handler is attached only when the constituent was found, and it counts each inner
    // Click in innerClicks_.
    if (auto* inner = Get<forms::OleControlHost>("swInner"))
        inner->On("Click", [this](std::span<core::Variant>) { ++innerClicks_; });
}

std::string Panel::InnerLog() {
    auto* inner = Get<forms::OleControlHost>("swInner");
    // Falls back to "(none)" when the constituent or its object is missing.
    if (!inner || !inner->Object()) return "(none)";
    auto caption = inner->Object()->Get("Caption");
    auto tip = inner->Object()->Get("Tip");
    auto log = inner->Object()->Get("Log");
    // Joins the inner control's Caption, Tip and Log with '|'.
    return *caption->ToString() + "|" + *tip->ToString() + "|" + *log->ToString();
}

}  // namespace uctest

namespace {
ole::ServerModule& Module() {
    // One module, built on first use, serving both Swatch and Panel.
    static ole::ServerModule module(
        {ole::ServerClassOf<uctest::Swatch>(), ole::ServerClassOf<uctest::Panel>()});
    return module;
}
}  // namespace

// Passes Module() to the export macro.
LQ_DEFINE_SERVER_EXPORTS(Module())

// The base of every control on a form: name, container, position and size in twips,
// visibility, enabled state, tab order, colours, font, mouse pointer, the common events, and
// the name-keyed properties. A windowed control owns a child window while its form is loaded;
// a windowless one (label, image, line) is drawn by its container and gets its mouse input
// from it. Controls live as long as their form object, unless the form removes one
// (Form::RemoveControl); unloading the form destroys their windows and returns their
// properties to the form file's values.
#pragma once

#include <string>
#include <vector>

#include "forms/Colors.h"
#include "forms/Event.h"
#include "forms/Font.h"
#include "forms/FormSite.h"
#include "forms/Forward.h"
#include "forms/MouseEvent.h"
#include "forms/PropertyObject.h"
#include "forms/Units.h"
#include "ole/Picture.h"

namespace forms {

class Form;
class Control;

// MousePointer values.
enum MousePointerValue : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbIconPointer = 4,
    vbSizePointer = 5,
    vbSizeNESW = 6,
    vbSizeNS = 7,
    vbSizeNWSE = 8,
    vbSizeWE = 9,
    vbUpArrow = 10,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
    vbCustom = 99,
};

class Control : public PropertyObject {
public:
    ~Control() override;

    const std::string& Name() const { return name_; }
    virtual const char* Kind() const = 0;
    Form* GetForm() const { return form_; }
    Control* Container() const;  // nullptr: the form itself
    // The container, or the form's client area for a control on the form itself.
    Control* Parent() const { return parent_; }
    const std::vector<Control*>& Children() const { return children_; }

    // ---- Position and size, in twips, in the container's coordinates ----
    int Left() const { return props_.left; }
    int Top() const { return props_.top; }
    int Width() const { return props_.width; }
    int Height() const { return props_.height; }
    void SetLeft(int v) { Move(v, props_.top, props_.width, props_.height); }
    void SetTop(int v) { Move(props_.left, v, props_.width, props_.height); }
    void SetWidth(int v) { Move(props_.left, props_.top, v, props_.height); }
    void SetHeight(int v) { Move(props_.left, props_.top, props_.width, v); }
    virtual void Move(int left, int top, int width, int height);

    // ---- State ----
    bool Visible() const { return props_.visible; }
    void SetVisible(bool visible);
    bool Enabled() const { return props_.enabled; }
    void SetEnabled(bool enabled);
    int TabIndex() const { return props_.tabIndex; }
    void SetTabIndex(int index) { props_.tabIndex = index; }
    bool TabStop() const { return props_.tabStop; }
    void SetTabStop(bool stop) { props_.tabStop = stop; }
    OleColor BackColor() const { return props_.backColor; }
    void SetBackColor(OleColor color);
    OleColor ForeColor() const { return props_.foreColor; }
    void SetForeColor(OleColor color);
    const forms::Font& GetFont() const { return props_.font; }
    void SetFont(const forms::Font& font);
    int MousePointer() const { return props_.mousePointer; }
    void SetMousePointer(int pointer) { props_.mousePointer = pointer; }
    const ole::PicturePtr& MouseIcon() const { return props_.mouseIcon; }
    void SetMouseIcon(ole::PicturePtr icon) { props_.mouseIcon = std::move(icon); }
    const std::string& Tag() const { return props_.tag; }
    void SetTag(const std::string& tag) { props_.tag = tag; }
    // Shown in a tooltip while the pointer rests on the control (controls on forms).
    const std::string& ToolTipText() const { return props_.toolTipText; }
    void SetToolTipText(const std::string& text);

    // ---- Methods ----
    void SetFocus();
    bool HasFocus() const;
    void Refresh();
    // 0 brings it to the front of its siblings, 1 sends it to the back.
    void ZOrder(int position = 0);
    win::HWND hWnd() const { return hwnd_; }
    // Where it is on the screen, in pixels (tests aim the mouse with it).
    win::RECT ScreenRect() const;

    // ---- Events common to the controls that raise them ----
    Event<void()> Click;
    Event<void()> DblClick;
    Event<void()> GotFocus;
    Event<void()> LostFocus;
    Event<void(int button, int shift, float x, float y)> MouseDown;
    Event<void(int button, int shift, float x, float y)> MouseMove;
    Event<void(int button, int shift, float x, float y)> MouseUp;
    Event<void(int& keyCode, int shift)> KeyDown;
    Event<void(int& keyCode, int shift)> KeyUp;
    Event<void(int& keyAscii)> KeyPress;

    // ---- What the form asks of its controls ----
    virtual bool IsWindowless() const { return false; }
    virtual bool IsContainer() const { return false; }
    // Takes the focus when visible and enabled (labels, frames, images and lines never do).
    virtual bool Focusable() const { return !IsWindowless(); }
    // Visible and enabled along with every container up to the form.
    bool Usable() const;
    // The access key of the caption, 0 for none.
    virtual char32_t AccessKey() const { return 0; }
    // Pressing the access key: labels and frames pass the focus on, buttons click.
    virtual void OnAccessKey();
    // Whether plain letters are typed into it (then access keys need Alt).
    virtual bool WantsChars() const { return false; }
    // Whether it takes a key the form would otherwise use (Enter, Escape, Tab) right now.
    virtual bool WantsKey(win::UINT vk) const {
        (void)vk;
        return false;
    }
    // Option buttons group by container.
    virtual bool IsOptionButton() const { return false; }
    virtual bool OptionValue() const { return false; }

    // The pixel rectangle in the container window's client area.
    win::RECT PixelRect() const;
    // The container's window and the offset of the container's coordinate origin in it.
    win::HWND ContainerHwnd() const;

protected:
    explicit Control(std::string name);
    // A control that is part of the form itself (its client area).
    Control(std::string name, Form& form);

    // Back to the defaults of the kind, before the form file's values are applied again.
    virtual void ResetState();

    // ---- Windowed controls ----
    virtual const char* WindowClass() const { return "LqControl"; }
    virtual win::DWORD WindowStyle() const;
    virtual win::DWORD WindowExStyle() const { return 0; }
    virtual std::string WindowText() const { return {}; }
    virtual win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT DefaultProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    virtual void OnCreated() {}
    virtual void OnDestroyed() {}
    virtual void OnFocus(bool gained) { (void)gained; }

    // Paints the control: windowed ones into their client area, windowless ones at PixelRect()
    // into the container's DC.
    virtual void Draw(win::HDC hdc) { (void)hdc; }

    // Mouse input in client pixels (windowless: relative to PixelRect()); true when it was
    // used. The base raises the mouse events, Click on a left release inside (not after a
    // double click) and DblClick on the second press.
    virtual bool OnMouse(const MouseEvent& e);
    // Where the mouse events of OnMouse go: a control raises its own events in twips; the
    // form's client area and user controls raise theirs.
    virtual void RaiseMouseEvent(const MouseEvent& e);
    virtual void RaiseClick() { Click(); }
    virtual void RaiseDblClick() { DblClick(); }
    // Whether a release at client point (x, y) is over the control, so that it clicks.
    virtual bool MouseInside(int x, int y) const;
    virtual void OnKeyDown(win::UINT vk, int shift) {
        (void)vk;
        (void)shift;
    }
    virtual void OnChar(char32_t ch) { (void)ch; }
    virtual void OnEnabledChanged() {}
    virtual void OnFontChanged() {}
    virtual void OnColorsChanged() { Invalidate(); }
    virtual void OnMoved() {}
    virtual bool HandlesClickItself() const { return false; }

    // The cursor this control shows, 0 for the class's own.
    virtual win::HCURSOR Cursor() const;
    // The system cursor of the window class when MousePointer is the default.
    virtual const char* DefaultCursor() const { return win::IDC_ARROW; }
    // Paints the visible windowless children that meet `clip`, bottom first.
    void PaintWindowlessChildren(win::HDC hdc, const win::RECT& clip);
    // The topmost visible and enabled windowless child at client point (x, y).
    Control* WindowlessChildAt(int x, int y) const;
    // Creates the window (windowed controls) and those of the children, under `parent`.
    void CreateWindowTree(win::HWND parent);
    // The form (or null) as the controls see it.
    FormSite* Site() const;
    // The form's client area: the container of the controls placed on the form itself.
    virtual bool IsFormClient() const { return false; }

    // Redraws the control.
    void Invalidate();
    // The window takes WindowExStyle() again, with its frame (a border that came or went).
    void ExStyleChanged();
    // The GDI font for drawing (made on first use, freed when the form unloads).
    win::HFONT HFont();
    // The form's twips from the control's pixels, for event arguments.
    static float ToTwips(int pixels) { return static_cast<float>(PixelsToTwips(pixels)); }

    // Offset of the children's origin inside a container's client area (a border).
    virtual win::POINT ChildOrigin() const { return {0, 0}; }

public:
    // ---- The containers' side (forms, frames, picture boxes, user controls) ----
    // Takes `child` among this container's children: it lies on this container's form (if
    // any), takes its font, and gets its windows at once when this container has a window.
    void Adopt(Control& child, int creationOrder = 0);
    // Lets go of every child (a user control going away), down the whole tree.
    void ReleaseChildren();
    // Controls on no form (a property page's, shown in a sheet) take their keys, focus and tab
    // order from `site` instead; it passes down to every child, now and later. Null: none.
    void SetSite(FormSite* site);
    // Back to the defaults of its kind, with the container's font, before the form file's
    // values are applied again.
    void ReturnToDefaults();
    // The container's font again (unless the form file sets one).
    void InheritFont();
    // Frees the GDI font made for drawing (the windows are gone).
    void ReleaseResources();
    int CreationOrder() const { return order_; }
    // The shift keys held now, as the key events report them.
    static int ShiftState();
    // Whether, with the focus, it answers Enter itself (then it also looks like the default).
    virtual bool AnswersEnter() const { return false; }

    // ---- Taking a control away (Form::RemoveControl) ----
    // Lets go of one child: it is no longer drawn, hit or pressed here.
    void Disown(Control& child);
    // From now on the control raises no events and asks nothing of its form; its window stays
    // until the form destroys it.
    void Retire() { retired_ = true; }
    bool Retired() const { return retired_; }
    // Whether one of its messages or events is being handled now, so it cannot go yet.
    bool Busy() const { return busy_ > 0; }

protected:
    // Held while the control raises events from outside its own window's messages (a
    // component's): a handler that removes the control does not pull it from under the caller.
    class BusyScope {
    public:
        explicit BusyScope(Control& c) : c_(c) { ++c_.busy_; }
        ~BusyScope() { c_.LeaveBusy(); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Control& c_;
    };

    bool fontFromFile_ = false;

private:
    win::LRESULT HandleMessage(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam);
    void HandleMouse(const MouseEvent& e, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    // Mouse input at a client point of this container: true when a windowless child took it.
    bool RouteToWindowless(const MouseEvent& e);
    void ForgetWindowless(const Control* child);
    // The end of a message or event; a removed control may go once none is left.
    void LeaveBusy();

    std::string name_;
    Form* form_ = nullptr;
    FormSite* site_ = nullptr;  // in place of the form's, for controls on no form
    Control* parent_ = nullptr;  // the container, or the form's client area
    std::vector<Control*> children_;
    int order_ = 0;  // creation order, for ties in the tab order

    // What a form file sets, at the defaults of a control just placed; ResetState brings these
    // back when the form unloads.
    struct Properties {
        int left = 0;
        int top = 0;
        int width = 1215;
        int height = 495;
        bool visible = true;
        bool enabled = true;
        int tabIndex = 0;
        bool tabStop = true;
        OleColor backColor = vbButtonFace;
        OleColor foreColor = vbButtonText;
        forms::Font font;
        int mousePointer = vbDefault;
        ole::PicturePtr mouseIcon;
        std::string tag;
        std::string toolTipText;
    };
    Properties props_;

    win::HWND hwnd_ = 0;
    win::HFONT hfont_ = 0;
    // Over windowless children: the one holding the mouse while a button is down.
    Control* windowlessPressed_ = nullptr;
    bool afterDoubleClick_ = false;  // the release that ends a double click does not click
    bool retired_ = false;           // removed from its form, its window not yet destroyed
    int busy_ = 0;                   // messages and events of it being handled now
};

}  // namespace forms

// The base of every control on a form: name, container, position and size in twips,
// visibility, enabled state, tab order, colours, font, mouse pointer, the common events, and
// the name-keyed properties. A windowed control owns a child window while its form is loaded;
// a windowless one (label, image, line) is drawn by its container and gets its mouse input
// from it. Controls live as long as their form object; unloading the form destroys their
// windows and returns their properties to the form file's values.
#pragma once

#include <string>
#include <vector>

#include "forms/Colors.h"
#include "forms/Event.h"
#include "forms/Font.h"
#include "forms/PropertyObject.h"
#include "forms/Units.h"
#include "ole/Picture.h"
#include "user/User.h"

namespace forms {

class Form;
class Control;

// A container's mouse state over its windowless children: the one holding the mouse while a
// button is down, and the one under the pointer.
struct WindowlessMouse {
    Control* pressed = nullptr;
    Control* hover = nullptr;
};

// Mouse buttons and shift keys as the mouse and key events report them.
constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

// The shift keys and the buttons held, as the mouse events report them, from the key state a
// mouse message carries (Alt is read from the keyboard: messages do not carry it).
int MouseShiftState(int keys);
int MouseButtonState(int keys);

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
    Control* Container() const { return container_; }  // nullptr: the form itself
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

    // Mouse input in client pixels (windowless: relative to PixelRect()). The base raises the
    // mouse events and Click on a left release inside.
    virtual void OnMouse(win::UINT msg, int x, int y, int keys);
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
    win::HCURSOR Cursor() const;

    // Redraws the control.
    void Invalidate();
    // The window takes WindowExStyle() again, with its frame (a border that came or went).
    void ExStyleChanged();
    // The GDI font for drawing (made on first use, freed when the form unloads).
    win::HFONT HFont();
    // The form's twips from the control's pixels, for event arguments.
    static float ToTwips(int pixels) { return static_cast<float>(PixelsToTwips(pixels)); }
    static int ShiftState();

    // Offset of the children's origin inside a container's client area (a border).
    virtual win::POINT ChildOrigin() const { return {0, 0}; }

    bool fontFromFile_ = false;

private:
    friend class Form;
    friend class WindowlessHost;
    friend class UserControlSurface;  // a user control's constituents live in its surface
    friend win::LRESULT ControlWindowProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

    void CreateWindowTree(win::HWND parent);
    void ReleaseResources();

    std::string name_;
    Form* form_ = nullptr;
    Control* container_ = nullptr;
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
    WindowlessMouse windowless_;
    bool suppressClick_ = false;
};

}  // namespace forms

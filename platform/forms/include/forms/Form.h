// A form: a top-level window with an optional menu bar, its controls and its events.
//
// A form is described by a form file compiled into the program and found by name, or built
// in code. A program's form is a class:
//
//   class frmOptions : public forms::Form {
//   public:
//       frmOptions() : Form("frmOptions") {
//           optdesk->Click = [this] { optdesk_Click(); };
//       }
//       forms::OptionButton* optdesk = Get<forms::OptionButton>("optdesk");
//   protected:
//       void Form_Load() override { ... }
//   };
//
// The base constructor builds every control and menu item of the file, so members can look
// them up in their initialisers. Nothing is on the screen until Load or Show.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "forms/Colors.h"
#include "forms/Control.h"
#include "forms/Font.h"
#include "forms/FormFile.h"
#include "forms/FormSite.h"
#include "forms/Forward.h"
#include "forms/Menu.h"
#include "forms/MenuTracker.h"
#include "forms/PropertyObject.h"
#include "ole/Picture.h"

namespace forms {

class CommandButton;
class MenuBarWindow;
class ToolTipRelay;

// Removing a control the form does not hold.
constexpr int kErrControlNotFound = 730;

constexpr int vbModeless = 0;
constexpr int vbModal = 1;

// Why a form unloads (QueryUnload's unloadMode).
constexpr int vbFormControlMenu = 0;  // the close box
constexpr int vbFormCode = 1;         // Unload from code
constexpr int vbAppWindows = 2;
constexpr int vbAppTaskManager = 3;
constexpr int vbFormOwner = 5;

// BorderStyle values.
constexpr int vbBSNone = 0;
constexpr int vbFixedSingle = 1;
constexpr int vbSizable = 2;
constexpr int vbFixedDialog = 3;
constexpr int vbFixedToolWindow = 4;
constexpr int vbSizableToolWindow = 5;

// StartUpPosition values.
constexpr int vbStartUpManual = 0;
constexpr int vbStartUpOwner = 1;
constexpr int vbStartUpScreen = 2;
constexpr int vbStartUpWindowsDefault = 3;

class Form : public PropertyObject, public MenuHost, public FormSite {
public:
    // An empty form, to be built in code.
    Form();
    // The form whose text was compiled in under `formName` (see FormText.h).
    explicit Form(std::string_view formName);
    // A form from form-file text.
    struct FromText {
        std::string_view text;
    };
    explicit Form(FromText source);
    ~Form() override;

    const std::string& Name() const { return name_; }
    // Anything wrong with the form file: a parse error, an unknown kind or property, a control
    // a Get<T> asked for that the file lacks. Ok for a sound form.
    const core::Error& LoadError() const { return loadError_; }

    // ---- Life cycle ----
    // Creates the windows (hidden) and raises Form_Load; nothing when already loaded.
    void Load();
    // Loads if needed and shows. Modal: returns when the form is hidden or unloaded, the
    // other forms disabled meanwhile. `owner` stays below a modal form (default: the active one).
    void Show(int modal = vbModeless, Form* owner = nullptr);
    void Hide();
    // QueryUnload and Unload may cancel; otherwise the windows go and every property returns
    // to its form-file value. True when the form is unloaded afterwards.
    bool Unload();
    bool Loaded() const { return loaded_; }
    bool Visible() const;

    // ---- Properties (twips for positions and sizes) ----
    const std::string& Caption() const { return props_.caption; }
    void SetCaption(const std::string& caption);
    const ole::PicturePtr& Icon() const { return props_.icon; }
    void SetIcon(ole::PicturePtr icon);
    int BorderStyle() const { return props_.borderStyle; }
    void SetBorderStyle(int style) { props_.borderStyle = style; }
    bool MinButton() const { return props_.minButton; }
    void SetMinButton(bool on) { props_.minButton = on; }
    bool MaxButton() const { return props_.maxButton; }
    void SetMaxButton(bool on) { props_.maxButton = on; }
    bool ControlBox() const { return props_.controlBox; }
    void SetControlBox(bool on) { props_.controlBox = on; }
    bool ShowInTaskbar() const { return props_.showInTaskbar; }
    void SetShowInTaskbar(bool on) { props_.showInTaskbar = on; }
    int StartUpPosition() const { return props_.startUpPosition; }
    void SetStartUpPosition(int pos) { props_.startUpPosition = pos; }
    int Left() const;
    int Top() const;
    int Width() const;   // outer
    int Height() const;  // outer, caption and menu bar included
    void SetLeft(int twips);
    void SetTop(int twips);
    void SetWidth(int twips);
    void SetHeight(int twips);
    void Move(int left, int top, int width = -1, int height = -1);
    int ClientWidth() const { return props_.clientWidth; }  // ScaleWidth
    int ClientHeight() const { return props_.clientHeight; }
    void SetClientWidth(int twips);
    void SetClientHeight(int twips);
    OleColor BackColor() const { return props_.backColor; }
    void SetBackColor(OleColor color);
    OleColor ForeColor() const { return props_.foreColor; }
    void SetForeColor(OleColor color) { props_.foreColor = color; }
    const forms::Font& GetFont() const { return props_.font; }
    void SetFont(const forms::Font& font);
    const ole::PicturePtr& Picture() const { return props_.picture; }
    void SetPicture(ole::PicturePtr picture);
    bool KeyPreview() const { return props_.keyPreview; }
    void SetKeyPreview(bool on) { props_.keyPreview = on; }
    bool Enabled() const { return props_.enabled; }
    void SetEnabled(bool enabled);
    int WindowState() const { return props_.windowState; }
    void SetWindowState(int state);
    int MousePointer() const { return props_.mousePointer; }
    void SetMousePointer(int pointer) { props_.mousePointer = pointer; }
    const std::string& Tag() const { return props_.tag; }
    void SetTag(const std::string& tag) { props_.tag = tag; }

    // ---- Controls and menus ----
    // The control of that name and kind. Never null: a missing one is made (hidden) and
    // recorded in LoadError(), so a bad form file cannot crash the program.
    template <class T>
    T* Get(std::string_view name) {
        if (Control* c = FindControl(name))
            if (T* t = dynamic_cast<T*>(c)) return t;
        return static_cast<T*>(AddMissing(name, std::make_unique<T>(MissingName(name))));
    }
    Control* FindControl(std::string_view name) const;
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
    // The window of the controls' tooltips, 0 before one was needed (tests look at it).
    win::HWND ToolTipWindow() const;
    // Adds a control in code; `container` is a frame or picture box, or null for the form.
    template <class T>
    T* Add(std::string name, Control* container = nullptr) {
        return static_cast<T*>(AddControl(std::make_unique<T>(std::move(name)), container));
    }
    // Adds a control made elsewhere (CreateControl of forms/ControlKinds.h, a designer placing
    // one); it gets its windows at once when the form is loaded.
    Control* AddControl(std::unique_ptr<Control> control, Control* container = nullptr);
    // Takes a control off the form for good, with every control inside it: as at an unload,
    // its windows go and a control by ProgID shuts down and lets its object go, but it raises
    // nothing (no LostFocus); it leaves the name lookup, the tab order, and the focus, default
    // and cancel roles, so its name is free at once. Removed from inside one of its own (or its
    // controls') handlers, it is hidden at once and destroyed after the handler returns.
    // Error 730 for a name or control the form does not hold.
    core::Error RemoveControl(std::string_view name);
    core::Error RemoveControl(Control* control);
    // The menu item of that name; never null (see Get).
    Menu* GetMenu(std::string_view name);
    // The invisible root whose items are the menu bar's titles; add to it in code.
    Menu& MenuRoot() { return menuRoot_; }
    // The control with the focus, or null.
    Control* ActiveControl() const;

    win::HWND hWnd() const { return topHwnd_; }
    win::HWND ClientHwnd() const;  // the client area below the menu bar
    win::HWND MenuBarHwnd() const;
    // The screen position of a point in the client area given in twips (tests).
    win::POINT ClientToScreenTwips(int x, int y) const;
    // The screen rectangle of a menu-bar title or an item of an open drop-down (tests).
    bool MenuItemScreenRect(const Menu& item, win::RECT* rect) const;
    MenuTracker& Tracker() { return tracker_; }

    // ---- What the form offers its controls (FormSite; not for programs) ----
    bool PreviewKeyDown(Control* from, win::UINT vk, bool sys) override;
    bool PreviewChar(Control* from, char32_t ch) override;
    void ControlFocused(Control* control) override;
    void NavigateTab(Control* from, bool forward) override;
    void RelayToolTip(const Control* target, win::HWND window, win::UINT msg, win::WPARAM wParam,
                      win::LPARAM lParam) override;
    void ToolTipChanged(const Control* control) override;
    void ButtonRoleChanged(Control* button, ButtonRole role, bool on) override;
    // A removed control's last message or event returned: it may be destroyed now.
    void RemovedControlIdle();

    // A form that shows controls of its own beside those on it (a property sheet's pages) looks
    // among them too.
    virtual bool TryAccessKey(char32_t ch, bool fromMenuKey);
    std::vector<Control*> TabOrder() const;
    // The usable default and cancel buttons, if any.
    CommandButton* DefaultButton() const;
    CommandButton* CancelButton() const;

protected:
    // ---- Events: override in a form class ----
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode) {
        (void)cancel;
        (void)unloadMode;
    }
    virtual void Form_Unload(int& cancel) { (void)cancel; }
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_Paint() {}
    virtual void Form_Click() {}
    virtual void Form_DblClick() {}
    virtual void Form_MouseDown(int button, int shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void Form_MouseMove(int button, int shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void Form_MouseUp(int button, int shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void Form_KeyDown(int& keyCode, int shift) { (void)keyCode, (void)shift; }
    virtual void Form_KeyPress(int& keyAscii) { (void)keyAscii; }
    virtual void Form_KeyUp(int& keyCode, int shift) { (void)keyCode, (void)shift; }

    // MenuHost
    void MenuChanged(Menu& item) override;

private:
    // The client area below the menu bar: the container of the controls on the form itself.
    class Client;

    void RegisterProperties();
    void ResetState();
    void Build(std::string_view text);
    void ApplyNode(const FormNode& node);
    void BuildChildren(const FormNode& node, Control* container);
    void BuildMenus(const FormNode& node, Menu& parent);
    void ApplyProperties(PropertyObject& target, const FormNode& node);
    void NoteError(const std::string& what);
    std::string MissingName(std::string_view name) const;
    Control* AddMissing(std::string_view name, std::unique_ptr<Control> control);
    void ResetAll();
    bool UnloadWith(int unloadMode);

    void CreateWindows();
    void DestroyWindows();
    void Layout();
    int MenuBarHeightPx() const;
    bool HasMenuBar() const;
    win::DWORD Style() const;
    win::DWORD ExStyle() const;
    void RestoreFocus();
    void FinishRemovals();
    void ForgetNode(const std::string& name);
    void RunMenuItem(Menu* item);
    bool OwnsMenuItem(const Menu* item) const;
    void UpdateWindowGeometry();
    void ReadWindowGeometry();
    void PaintClient(win::HDC hdc, const win::RECT& clip);

    win::LRESULT HandleTopMessage(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam);
    win::LRESULT TopProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT ClientKey(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

    std::string name_;
    FormNode design_;  // the form file's description, applied again after each unload
    core::Error loadError_;
    std::unique_ptr<Client> client_;
    std::vector<std::unique_ptr<Control>> controls_;
    // Controls removed while one of them was busy: out of controls_, waiting to be destroyed.
    std::vector<std::unique_ptr<Control>> removing_;
    bool finishingRemovals_ = false;
    bool finishPosted_ = false;
    Menu menuRoot_{"(menu bar)"};
    MenuTracker tracker_{menuRoot_};
    std::unique_ptr<MenuBarWindow> menuBar_;
    std::unique_ptr<ToolTipRelay> toolTips_;

    // Properties, with their defaults: written once, here; an unload puts them back.
    struct Properties {
        std::string caption;
        ole::PicturePtr icon;
        int borderStyle = vbSizable;
        bool minButton = true;
        bool maxButton = true;
        bool controlBox = true;
        bool showInTaskbar = true;
        int startUpPosition = vbStartUpWindowsDefault;
        int left = 0;
        int top = 0;
        int clientWidth = 4680;
        int clientHeight = 3195;
        OleColor backColor = vbButtonFace;
        OleColor foreColor = vbButtonText;
        forms::Font font;
        ole::PicturePtr picture;
        bool keyPreview = false;
        bool enabled = true;
        int windowState = 0;
        int mousePointer = 0;
        std::string tag;
    };
    Properties props_;

    // While loaded.
    bool loaded_ = false;
    bool loading_ = false;
    bool unloading_ = false;
    int modalDepth_ = 0;
    bool shownOnce_ = false;  // placed by StartUpPosition; later shows keep the place
    win::HWND topHwnd_ = 0;
    win::HICON hicon_ = 0;
    Control* lastFocus_ = nullptr;
    Control* defaultButton_ = nullptr;
    Control* cancelButton_ = nullptr;
    char32_t swallowChar_ = 0;
    int nextOrder_ = 0;
};

}  // namespace forms

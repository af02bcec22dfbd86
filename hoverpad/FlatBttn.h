// The flat toolbar button: at rest only its picture and caption on its background; raised by a
// one-pixel border while the pointer is over it; sunken, with its contents one pixel further
// right and down, while the left button is held over it. Each of the three looks may have its
// own picture. Leaving is seen through the mouse capture the button takes when the pointer comes
// onto it.
//
// The picture is the constituent imgPicture, a TransImg of the image library made by ProgID
// from this control's form data; the border is the four lines lnBorder[0..3] (top, bottom,
// left, right). The caption is drawn on the persistent surface whenever the look changes: the
// control has no paint handler.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosting/ControlHost.h"
#include "hosting/UserControl.h"
#include "forms/Line.h"
#include "support/ObjectSafety.h"
#include "support/ToolTip.h"

namespace hoverpad {

constexpr const char* kFlatBttnProgId = "HalcyrixFlatBttn.FlatBttn";

// The library's type library, which holds the button and its pages pagGeneral and pagURLs.
const ole::TypeLibInfo& TypeLibrary();

enum class fbStyle : std::int32_t { Normal = 0, Check = 1, Separator = 2 };

class FlatBttn : public support::ToolTipControl, public support::SafeControl {
public:
    static const ole::ClassDef& Class();
    FlatBttn();
    ~FlatBttn() override;

    ole::HRESULT QueryInterface(const ole::Guid& iid, void** out) override;

    // ---- Properties ----
    core::OleColor BackColor() const;
    void SetBackColor(core::OleColor New_Color);
    const std::string& Caption() const { return m_Caption; }
    void SetCaption(const std::string& NewCaption);
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool bNewValue);
    core::OleColor HighlightColor() const { return m_HighlightColor; }
    void SetHighlightColor(core::OleColor New_Color);
    core::OleColor MaskColor() const;
    void SetMaskColor(core::OleColor New_MaskColor);
    ole::PicturePtr Picture() const { return m_Picture; }
    void SetPicture(ole::PicturePtr New_Picture);
    ole::PicturePtr PictureOver() const { return m_PictureOver; }
    void SetPictureOver(ole::PicturePtr New_Picture);
    ole::PicturePtr PictureDown() const { return m_PictureDown; }
    void SetPictureDown(ole::PicturePtr New_Picture);
    bool PlaySounds() const { return m_PlaySounds; }
    void SetPlaySounds(bool bNewValue);
    core::OleColor ShadowColor() const { return m_ShadowColor; }
    void SetShadowColor(core::OleColor New_Color);
    const std::string& SoundClickURL() const { return m_SoundClickURL; }
    void SetSoundClickURL(const std::string& Url);
    const std::string& SoundEnterURL() const { return m_SoundEnterURL; }
    void SetSoundEnterURL(const std::string& Url);
    const std::string& SoundLeaveURL() const { return m_SoundLeaveURL; }
    void SetSoundLeaveURL(const std::string& Url);
    bool UseSystemSounds() const { return m_UseSystemSounds; }
    void SetUseSystemSounds(bool bNewValue);
    core::OleColor TextColor() const;
    void SetTextColor(core::OleColor New_Color);
    const std::string& ToolTipText() const { return m_ToolTipText; }
    void SetToolTipText(const std::string& NewToolTip);
    const std::string& URLPicture() const { return m_URLPicture; }
    void SetURLPicture(const std::string& Url);
    const std::string& URLPictureDown() const { return m_URLPictureDown; }
    void SetURLPictureDown(const std::string& Url);
    const std::string& URLPictureOver() const { return m_URLPictureOver; }
    void SetURLPictureOver(const std::string& Url);
    std::int32_t Style() const { return m_Style; }
    void SetStyle(std::int32_t iNewStyle);

    // ---- Methods ----
    void AboutBox();
    std::string Version();

protected:
    void UserControl_Initialize() override;
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const ole::PropertyBag& PropBag) override;
    void UserControl_WriteProperties(ole::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;
    void UserControl_MouseDown(int Button, int Shift, float X, float Y) override;
    void UserControl_MouseMove(int Button, int Shift, float X, float Y) override;
    void UserControl_MouseUp(int Button, int Shift, float X, float Y) override;
    void UserControl_AsyncReadComplete(const forms::AsyncProp& AsyncProp) override;
    bool HasOwnToolTip() const override { return m_HasOwnToolTip; }
    std::string OwnToolTipText() const override { return m_ToolTipText; }
    void ControlCaptureChanged(win::HWND newOwner) override;

private:
    // The three pictures share one set procedure and the three picture URLs one let; a pair is
    // named by its slot.
    enum PictureSlot { kNormal = 0, kOver = 1, kDown = 2 };
    enum class Sound { Enter, Leave, Click };

    void SetState(std::int32_t NewState);
    bool HitTest(float X, float Y) const;
    // The pointer is over the button's window (or its picture), and that window takes input.
    bool PointerOverButton() const;
    void LayoutButton();
    void DrawCaption();
    // Cls, and the caption is no longer on the surface.
    void ClearSurface();
    void SwapPicture(const ole::PicturePtr& P);
    void SetPictureOf(PictureSlot slot, ole::PicturePtr New_Picture);
    void SetURLPictureOf(PictureSlot slot, const std::string& Url);
    void SetSoundURL(Sound which, const std::string& Url);
    // Where a URL's download begins and where a sound is played.
    void StartDownload(const std::string& target, int asyncType, const std::string& propertyName);
    void PlaySound(Sound which);

    void imgPicture_MouseDown(int Button, int Shift, float x, float y);
    void imgPicture_MouseMove(int Button, int Shift, float x, float y);
    void imgPicture_MouseUp(int Button, int Shift, float x, float y);
    void imgPicture_Resize();

    // imgPicture through its container (position, size, tooltip) and its own properties.
    ole::Dispatch* Picture_() const;
    ole::PicturePtr ShownPicture() const;
    void ShowPicture(const ole::PicturePtr& P);
    int PictureLeft() const;   // pixels
    int PictureTop() const;    // pixels
    int PictureWidth() const;  // pixels
    int PictureHeight() const; // pixels
    void MovePicture(int left, int top);
    bool UserMode() const { return Ambient().UserMode; }

    forms::OleControlHost* imgPicture = nullptr;
    bool m_PictureMissing = false;  // the image library could not make it
    std::array<forms::Line*, 4> lnBorder{};

    std::int32_t m_Style = 0;
    std::string m_Caption;
    std::string m_ToolTipText;
    bool m_Enabled = false;
    bool m_PlaySounds = false;
    bool m_UseSystemSounds = false;
    std::string m_SoundEnterURL, m_SoundLeaveURL, m_SoundClickURL;
    std::vector<std::uint8_t> m_SoundEnter, m_SoundLeave, m_SoundClick;
    bool m_HaveSoundEnter = false, m_HaveSoundLeave = false, m_HaveSoundClick = false;
    bool m_EnterSoundDone = false;
    bool m_LeaveSoundDone = false;
    std::int32_t m_State = 0;
    std::int16_t m_CaptionLeft = 0;
    std::int16_t m_CaptionWidth = 0;
    std::string m_DisplayCaption;
    core::OleColor m_HighlightColor{0};
    core::OleColor m_ShadowColor{0};
    bool m_SwappingPicture = false;
    ole::PicturePtr m_Picture, m_PictureOver, m_PictureDown;
    std::string m_URLPicture, m_URLPictureOver, m_URLPictureDown;
    bool m_InstallingDownload = false;
    bool m_MouseDown = false;
    bool m_MouseInside = false;
    bool m_Captured = false;
    bool m_ClearingURL = false;
    bool m_HasOwnToolTip = false;
    bool s_InResize = false;

    struct DrawnCaption {
        std::string text;
        int x, y;
        win::COLORREF colour;
        bool operator==(const DrawnCaption&) const = default;
    };
    std::optional<DrawnCaption> m_CaptionOnSurface;
};

}  // namespace hoverpad

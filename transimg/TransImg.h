// The transparent image control: shows a bitmap or icon with its mask colour transparent,
// stretched to the control or sizing the control to the picture, embossed when disabled, and
// optionally with a check pattern over what shows through. Its picture may come from a URL.
//
// Everything the user sees is painted on the constituent pctImage whenever it needs painting;
// imgSource holds the picture at its natural size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PaintEffects.h"
#include "forms/PictureBox.h"
#include "hosting/UserControl.h"
#include "support/ObjectSafety.h"
#include "support/ToolTip.h"

namespace clearpane {

constexpr const char* kTransImgProgId = "HalcyrixTransImg.TransImg";

// The library's type library, which holds the control and its page General.
const ole::TypeLibInfo& TypeLibrary();

// A screen-compatible bitmap the control keeps, selected into a DC of its own.
struct KeptBitmap {
    win::HBITMAP bitmap = 0;
    win::HDC dc = 0;
    win::HGDIOBJ old = 0;
    int width = 0, height = 0;
};

enum class eBorderStyle : std::int32_t { None = 0, FixedSingle = 1 };

class TransImg : public support::ToolTipControl, public support::SafeControl {
public:
    static const ole::ClassDef& Class();
    TransImg();
    ~TransImg() override;

    ole::HRESULT QueryInterface(const ole::Guid& iid, void** out) override;

    // ---- Properties ----
    bool AutoSize() const { return m_AutoSize; }
    void SetAutoSize(bool New_AutoSize);
    core::OleColor BackColor() const;
    void SetBackColor(core::OleColor NewColor);
    eBorderStyle BorderStyle() const;
    void SetBorderStyle(eBorderStyle New_BorderStyle);
    core::OleColor CheckColor() const { return m_CheckColor; }
    void SetCheckColor(core::OleColor NewColor);
    bool DrawCheckPattern() const { return m_DrawCheckPattern; }
    void SetDrawCheckPattern(bool bChecksRequired);
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool New_Enabled);
    core::OleColor MaskColor() const { return UserControl::MaskColor(); }
    void SetMaskColor(core::OleColor New_MaskColor);
    ole::PicturePtr MouseIcon() const;
    void SetMouseIcon(ole::PicturePtr New_MouseIcon);
    std::int16_t MousePointer() const;
    void SetMousePointer(std::int16_t New_MousePointer);
    ole::PicturePtr Picture() const;
    void SetPicture(ole::PicturePtr New_Picture);
    bool Stretch() const { return m_Stretch; }
    void SetStretch(bool bNewValue);
    const std::string& ToolTipText() const { return m_ToolTipText; }
    void SetToolTipText(const std::string& NewToolTip);
    const std::string& URLPicture() const { return m_URLPicture; }
    void SetURLPicture(const std::string& Url);

    // ---- Methods ----
    void AboutBox();
    void Cls();
    std::int32_t Point(std::int32_t x, std::int32_t y);
    void PiSet(std::int32_t x, std::int32_t y, std::int32_t Color);
    std::string Version();

protected:
    void UserControl_Initialize() override;
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const ole::PropertyBag& PropBag) override;
    void UserControl_WriteProperties(ole::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;
    void UserControl_MouseDown(int Button, int Shift, float x, float y) override;
    void UserControl_MouseMove(int Button, int Shift, float x, float y) override;
    void UserControl_MouseUp(int Button, int Shift, float x, float y) override;
    void UserControl_Click() override;
    void UserControl_DblClick() override;
    void UserControl_AsyncReadComplete(const forms::AsyncProp& AsyncProp) override;
    bool HasOwnToolTip() const override { return m_HasOwnToolTip; }
    std::string OwnToolTipText() const override { return m_ToolTipText; }

private:
    void pctImage_Paint();
    // The disabled look, from the kept copy when nothing it depends on has changed.
    void PaintEmbossed(win::HDC hdc, const ole::Picture* source, int width, int height, int wanted,
                       int hWanted);
    void DropEmbossed();
    void DrawChecks(bool bDraw);
    // Larger than 150 pixels both ways: the check pattern is slow there.
    bool IsLarge() const;
    bool InDesignMode() const;
    void WarnChecksOnLargeImage();

    forms::PictureBox* pctImage = nullptr;
    forms::PictureBox* imgSource = nullptr;
    forms::PictureBox* picDither = nullptr;

    std::unique_ptr<PaintEffects> m_Painter;

    // Everything the embossed look is painted from besides the destination's pixels.
    struct EmbossInputs {
        const ole::Picture* picture = nullptr;
        win::HANDLE handle = 0;
        int width = 0, height = 0, wanted = 0, hWanted = 0, border = 0;
        core::OleColor mask{}, back{};
        win::COLORREF maskRgb = 0, backRgb = 0, highlight = 0, shadow = 0;
        bool operator==(const EmbossInputs&) const = default;
    };
    // The last disabled paint, before the check pattern: its pixels at the size shown, its
    // inputs, and the destination's pixels the painter read (`under`; `spare` takes the next
    // paint's for the comparison). Embossing a large picture takes most of a second.
    struct EmbossedCopy {
        KeptBitmap pixels, under, spare;
        EmbossInputs inputs;
        bool valid = false;
    } m_Embossed;
    bool m_AutoSize = false;
    bool m_Stretch = false;
    bool m_InResize = false;
    bool m_Enabled = false;
    bool m_DrawCheckPattern = false;
    std::string m_URLPicture;
    std::string m_ToolTipText;
    std::int32_t m_BackSample = 0;
    core::OleColor m_CheckColor;
    bool m_ClearingURL = false;
    bool m_SettingFromURL = false;
    // Once the control has had a tooltip text of its own, its tooltip shows that text rather
    // than the container's.
    bool m_HasOwnToolTip = false;
};

}  // namespace clearpane

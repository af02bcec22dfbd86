// The painter of the transparent image control: paints a DC image or a picture object with one
// colour transparent, opaquely, or embossed in the disabled look. Everything is done with GDI
// calls on memory DCs; each call creates and frees its own work objects, and only the halftone
// palette lives as long as the painter.
#pragma once

#include "core/Error.h"
#include "core/WinTypes.h"
#include "ole/Picture.h"

namespace clearpane {

// The painter's own interface. The picture-object and disabled methods reach the DC methods
// through it, so the order of the members is part of the contract.
class IPaintEffects {
public:
    virtual ~IPaintEffects() = default;

    virtual core::Error PaintDisabledStdPic(win::HDC hdcDest, int xDest, int yDest, int Width,
                                            int Height, const ole::Picture* picSource, int xSrc,
                                            int ySrc, int wRequired, int hRequired,
                                            win::OLE_COLOR clrMask, win::OLE_COLOR clrHighlight,
                                            win::OLE_COLOR clrShadow, win::HPALETTE hPal) = 0;
    virtual void PaintDisabledDC(win::HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                 win::HDC hdcSrc, int xSrc, int ySrc, int wRequired, int hRequired,
                                 win::OLE_COLOR clrMask, win::OLE_COLOR clrHighlight,
                                 win::OLE_COLOR clrShadow, win::HPALETTE hPal) = 0;
    virtual void PaintTransparentDC(win::HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                    win::HDC hdcSrc, int xSrc, int ySrc, int wRequired,
                                    int hRequired, win::OLE_COLOR clrMask, win::HPALETTE hPal) = 0;
    virtual void PaintTransparentStdPic(win::HDC hdcDest, int xDest, int yDest, int Width,
                                        int Height, const ole::Picture* picSource, int xSrc,
                                        int ySrc, int wRequired, int hRequired,
                                        win::OLE_COLOR clrMask, win::HPALETTE hPal) = 0;
    virtual core::Error PaintNormalStdPic(win::HDC hdcDest, int xDest, int yDest, int Width,
                                          int Height, const ole::Picture* picSource, int xSrc,
                                          int ySrc, int wRequired, int hRequired,
                                          win::HPALETTE hPal) = 0;
};

class PaintEffects final : public IPaintEffects {
public:
    PaintEffects();
    ~PaintEffects() override;
    PaintEffects(const PaintEffects&) = delete;
    PaintEffects& operator=(const PaintEffects&) = delete;

    // Error 481 for a missing picture or one that is neither a bitmap nor an icon.
    core::Error PaintDisabledStdPic(win::HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                    const ole::Picture* picSource, int xSrc, int ySrc,
                                    int wRequired, int hRequired, win::OLE_COLOR clrMask,
                                    win::OLE_COLOR clrHighlight, win::OLE_COLOR clrShadow,
                                    win::HPALETTE hPal) override;
    void PaintDisabledDC(win::HDC hdcDest, int xDest, int yDest, int Width, int Height,
                         win::HDC hdcSrc, int xSrc, int ySrc, int wRequired, int hRequired,
                         win::OLE_COLOR clrMask, win::OLE_COLOR clrHighlight,
                         win::OLE_COLOR clrShadow, win::HPALETTE hPal) override;
    void PaintTransparentDC(win::HDC hdcDest, int xDest, int yDest, int Width, int Height,
                            win::HDC hdcSrc, int xSrc, int ySrc, int wRequired, int hRequired,
                            win::OLE_COLOR clrMask, win::HPALETTE hPal) override;
    void PaintTransparentStdPic(win::HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                const ole::Picture* picSource, int xSrc, int ySrc, int wRequired,
                                int hRequired, win::OLE_COLOR clrMask,
                                win::HPALETTE hPal) override;
    // Error 481 for a missing picture or one that is neither a bitmap nor an icon.
    core::Error PaintNormalStdPic(win::HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                  const ole::Picture* picSource, int xSrc, int ySrc, int wRequired,
                                  int hRequired, win::HPALETTE hPal) override;

    win::HPALETTE HalftonePalette() const { return m_hPalHalftone; }

    // How a transparent paint composes its picture. Automatic: over the part of the size shown
    // that the destination's clip lets through, when that is smaller than the source, else at
    // source size; so a paint costs what it shows, whatever the picture's size. Both give the
    // same pixels (the composition is per pixel and the stretch picks whole pixels, so sampling
    // first commutes with it); tests force one or the other to prove it.
    enum class Composition { Automatic, AtSourceSize, AtShownSize };
    static void SetComposition(Composition how);

    // For a caller that repaints the same picture object, unchanged, again and again (the
    // image control): a bitmap picture composed at the size shown keeps its samples from one
    // paint to the next, so that a repaint reads the pixels shown instead of the picture. They
    // are taken again when the picture, its handle or the geometry changes; DropSamples lets
    // them go at once (a new picture, a picture drawn on). Off by default.
    void KeepSamples(bool keep);
    void DropSamples();

private:
    // PaintTransparentDC; when `sampled` is not 0 it holds the picture already sampled to the
    // size shown, as the composition at that size takes it.
    void PaintTransparent(win::HDC hdcDest, int xDest, int yDest, int Width, int Height,
                          win::HDC hdcSrc, int xSrc, int ySrc, int wRequired, int hRequired,
                          win::OLE_COLOR clrMask, win::HPALETTE hPal, win::HDC sampled);
    // The kept samples of `pic` for this paint, taken now if they are missing or stale; 0 if
    // they cannot be made.
    win::HDC Samples(const ole::Picture& pic, win::HDC work, int xSrc, int ySrc, int Width,
                     int Height, int wRequired, int hRequired, const win::RECT& part,
                     int offsetX, int offsetY);

    win::HPALETTE m_hPalHalftone = 0;
    bool m_KeepSamples = false;
    struct SampleCache {
        win::HBITMAP bitmap = 0;
        win::HDC dc = 0;
        win::HGDIOBJ oldBitmap = 0;
        const ole::Picture* picture = nullptr;
        win::HANDLE handle = 0;
        int xSrc = 0, ySrc = 0, width = 0, height = 0, wRequired = 0, hRequired = 0;
        int offsetX = 0, offsetY = 0, partW = 0, partH = 0;  // the visible part sampled
    } m_Samples;
};

}  // namespace clearpane

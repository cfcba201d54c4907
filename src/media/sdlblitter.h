#pragma once
// The 2-D drawing back end on SDL 1.2 software surfaces: every graphic owns an
// SDL_Surface, images come from SDL_image and texts from SDL_ttf.
#include "media/blitter.h"

namespace zf {

class TLBlitterSDL : public virtual TLBlitter {
public:
    // Opens the video mode and sets the caller's screen variable to it. Throws
    // std::runtime_error with SDL's text when the mode cannot be opened.
    TLBlitterSDL(TLGraphic*& screen, int32_t w, int32_t h, int32_t bpp, uint32_t flags);

    TLGraphic* SetVideoMode(int32_t w, int32_t h, int32_t bpp, uint32_t flags) override;
    TLGraphic* CreateGraphic(int32_t w, int32_t h, uint8_t bpp) override;
    TLGraphic* LoadGraphic(const std::string& fileName) override;
    TLGraphic* MakeSurface(void* data, int32_t kind) override;
    uint32_t GetPixel(TLGraphic* g, uint16_t x, uint16_t y) override;
    TLGraphic* LoadGraphicFromMemory(const void* data, int32_t size) override;
    uint32_t MapColor(TLGraphic* graphic, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    bool ToggleFullScreen(TLGraphic*& screen) override;
    TLGraphic* RenderText(TLFont* font, const std::string& text, TLColor color) override;
    void GetRGBA(TLGraphic* graphic, uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b,
                 uint8_t& a) override;
    void PutPixel(TLGraphic* g, uint16_t x, uint16_t y, uint32_t pixel) override;
    void Lock(TLGraphic* g) override;
    void Unlock(TLGraphic* g) override;
    void Blit(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect,
              const TLRect* dstRect) override;
    void FreeGraphic(TLGraphic* g) override;
    void Flip(TLGraphic* screen) override;
    void UpdateRect(TLGraphic* screen, const TLRect& rect) override;
    void FillRect(TLGraphic* target, const TLRect* rect, uint32_t color) override;
    void SetAlpha(TLGraphic* g, uint8_t alpha) override;
    void ShowCursor(bool visible) override;

    // The video flags of the current mode; also the flags of new surfaces.
    uint32_t Flags = 0;
};

// Raw pixel access on a surface (1 to 4 bytes per pixel); points outside read
// as 0 and are not written. Shared by both back ends.
uint32_t SurfaceGetPixel(SDL_Surface* s, int32_t x, int32_t y);
void SurfacePutPixel(SDL_Surface* s, int32_t x, int32_t y, uint32_t pixel);

// A new surface of w x h in the screen's format with an alpha channel, made
// with the hardware bit of the video flags; null when SDL cannot make it.
SDL_Surface* NewAlphaSurface(uint32_t flags, int32_t w, int32_t h, int32_t bpp);

// The value handed to TTF_SetFontStyle: the bitwise OR of the member numbers.
int TTFStyleOf(TLFontStyle style);

}  // namespace zf

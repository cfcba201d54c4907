#pragma once
// The drawing interface: every picture the game shows goes through the one
// global Blitter. Graphics and fonts are handed out by it and given back to it.
#include <SDL.h>

#include <cstdint>
#include <string>

namespace zf {

// A colour of four bytes R, G, B, A, laid out like SDL_Color (text rendering
// ignores the fourth byte).
struct TLColor {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t A = 0;
};
static_assert(sizeof(TLColor) == sizeof(SDL_Color), "TLColor must match SDL_Color");

// The rectangle of the drawing interface: x, y signed 16-bit, w, h unsigned
// 16-bit, in screen pixels. It is SDL's own rectangle; a null pointer means
// the whole graphic wherever an operation allows it.
using TLRect = SDL_Rect;

inline TLRect MakeRect(int16_t x, int16_t y, uint16_t w, uint16_t h) {
    TLRect r;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    return r;
}

// An image handed out by the drawing interface. Data is the back end's picture
// (an SDL_Surface in 2-D, a TLGLTexture in OpenGL).
class TLGraphic {
public:
    TLGraphic() = default;  // Alpha 255, everything else zero
    virtual ~TLGraphic() = default;
    TLGraphic(const TLGraphic&) = delete;
    TLGraphic& operator=(const TLGraphic&) = delete;

    void* Data = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t BitsPerPixel = 0;
    uint8_t Alpha = 255;
};

// A set of the font style members 1, 2 and 3: bit (m - 1) is set for member m.
using TLFontStyle = uint8_t;
constexpr TLFontStyle FontStyleNone = 0;
constexpr TLFontStyle FontStyleBold = 1;  // the set {1}

// A TrueType font. Handle is the SDL_ttf font (TTF_Font*).
struct TLFont {
    void* Handle = nullptr;
    uint16_t Height = 0;  // Size + Size / 2 of the point size it was opened with
    TLColor Color;
    TLFontStyle Style = FontStyleNone;
};

// The abstract drawing class. Its virtual operations are, in order, those of the
// drawing interface; ILMyBlitter adds DrawColored.
class TLBlitter {
public:
    TLBlitter();  // records the new object in CurrentBlitter
    virtual ~TLBlitter();
    TLBlitter(const TLBlitter&) = delete;
    TLBlitter& operator=(const TLBlitter&) = delete;

    virtual bool GetFullScreen();
    virtual void SetFullScreen(bool value);
    virtual TLGraphic* SetVideoMode(int32_t w, int32_t h, int32_t bpp, uint32_t flags) = 0;
    // The font and text operations work the same in both back ends (SDL_ttf,
    // and RenderText and Blit for the picture); they are defined here once.
    virtual TLFont* LoadFont(const std::string& fileName, uint16_t size);
    virtual TLFont* LoadFont(const std::string& fileName, uint16_t size, TLColor color);
    virtual TLGraphic* CreateGraphic(int32_t w, int32_t h, uint8_t bpp) = 0;
    virtual TLGraphic* LoadGraphic(const std::string& fileName) = 0;
    // Wraps foreign picture data; only kind 1 (an SDL_Surface, which the caller
    // keeps) is accepted, anything else throws std::runtime_error.
    virtual TLGraphic* MakeSurface(void* data, int32_t kind) = 0;
    virtual uint16_t TextWidth(TLFont* font, const std::string& text);
    virtual uint16_t TextHeight(TLFont* font);
    virtual uint32_t GetPixel(TLGraphic* g, uint16_t x, uint16_t y) = 0;
    virtual TLGraphic* LoadGraphicFromMemory(const void* data, int32_t size) = 0;
    virtual uint32_t MapColor(TLGraphic* graphic, uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
    // True when the window system switched the mode in place. Otherwise the 2-D
    // back end re-creates the mode and replaces the caller's screen variable.
    virtual bool ToggleFullScreen(TLGraphic*& screen) = 0;
    // Closes the font, frees it and sets the variable to null; null is allowed.
    virtual void FreeFont(TLFont*& font);
    virtual void DrawText(TLFont* font, int32_t x, int32_t y, const std::string& text);
    virtual void DrawText(TLFont* font, int32_t x, int32_t y, const std::string& text,
                          TLColor color);
    // A new graphic exactly the size of the text, anti-aliased on a transparent
    // background. Null for a null font, a font without handle or an empty text:
    // callers must tolerate a missing text graphic.
    virtual TLGraphic* RenderText(TLFont* font, const std::string& text, TLColor color) = 0;
    virtual void DrawTextTo(TLGraphic* target, TLFont* font, int32_t x, int32_t y,
                            const std::string& text, TLColor color);
    virtual void SetFontColor(TLFont* font, TLColor color);
    virtual void SetFontStyle(TLFont* font, TLFontStyle style);
    virtual void GetRGBA(TLGraphic* graphic, uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b,
                         uint8_t& a) = 0;
    virtual void PutPixel(TLGraphic* g, uint16_t x, uint16_t y, uint32_t pixel) = 0;
    virtual void Lock(TLGraphic* g);
    virtual void Unlock(TLGraphic* g);
    // Draws srcRect of src (all of it when null) unscaled at dstRect's x, y
    // ((0, 0) when null) with src's Alpha. The caller's rectangles are never
    // changed. A null source or destination draws nothing. Callers fill in
    // dstRect's w and h with the size to draw (OpenGL draws the smaller of the
    // source part and dstRect's size).
    virtual void Blit(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect,
                      const TLRect* dstRect) = 0;
    // Frees g's picture and g; null is allowed; the caller's variable is untouched.
    virtual void FreeGraphic(TLGraphic* g) = 0;
    virtual void Flip(TLGraphic* screen) = 0;
    virtual void UpdateRect(TLGraphic* screen, const TLRect& rect) = 0;
    // Fills with the opaque colour $00BBGGRR (R in the lowest byte).
    virtual void FillRect(TLGraphic* target, const TLRect* rect, uint32_t color) = 0;
    virtual uint8_t GetAlpha(TLGraphic* g);
    virtual void SetAlpha(TLGraphic* g, uint8_t alpha);
    virtual void ShowCursor(bool visible) = 0;

    TLGraphic* Screen = nullptr;  // the screen graphic of the last SetVideoMode
    bool FullScreen = false;

protected:
    // SetVideoMode's common end: g (new) becomes the screen graphic of the
    // opened video surface, w x h, and FullScreen follows the flags.
    TLGraphic* AdoptVideoSurface(TLGraphic* g, SDL_Surface* video, int32_t w, int32_t h, uint32_t flags);
};

// The game's drawing interface: TLBlitter plus the player colouring.
class ILMyBlitter : public virtual TLBlitter {
public:
    ~ILMyBlitter() override;  // a freed game blitter is no longer Blitter
    // Draws like Blit, with the reddish parts of src recoloured for the player
    // colour index 0 red, 1 green, 2 blue, 3 yellow, 4 cyan, 5 magenta; any other
    // index draws the sprite unchanged.
    virtual void DrawColored(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect,
                             const TLRect* dstRect, int32_t index) = 0;
};

// The blitter object created last; the only reference through which it is freed.
extern TLBlitter* CurrentBlitter;
// The active game blitter; set when the video starts.
extern ILMyBlitter* Blitter;
// The screen graphic, from the start of the video to Shutdown.
extern TLGraphic* Screen;
// The font of the menus, widgets and game texts.
extern TLFont* ScreenFont;

// Frees the object in CurrentBlitter (the very end of the program); also runs
// at exit when nobody called it.
void FreeCurrentBlitter();

// All four bytes equal value.
TLColor UniformColor(uint8_t value);
// R, G and B each raised by amount and capped at 0..255; A unchanged.
TLColor BrightenColor(TLColor color, int32_t amount);

// The colour $00BBGGRR of FillRect.
constexpr uint32_t PackColor(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

}  // namespace zf

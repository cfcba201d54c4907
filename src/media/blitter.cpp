/*
 * Keeps the drawing globals and the blitter behaviour that needs no particular back end. A blitter
 * enters itself in CurrentBlitter on construction and leaves it on destruction, so
 * FreeCurrentBlitter can end it at shutdown or at process exit. Text passes from DrawText to
 * DrawTextTo, which renders a temporary graphic, blits it and frees it; while Screen is null
 * nothing is drawn.
 */
#include "media/blitter.h"

#include <algorithm>

#include "media/fontcommon.h"

namespace zf {

TLBlitter* CurrentBlitter = nullptr;
ILMyBlitter* Blitter = nullptr;
TLGraphic* Screen = nullptr;
TLFont* ScreenFont = nullptr;

TLBlitter::TLBlitter() { CurrentBlitter = this; }

TLBlitter::~TLBlitter() {
    // A blitter that is freed (or whose constructor failed) must not stay behind
    // as the current one.
    if (CurrentBlitter == this) CurrentBlitter = nullptr;
}

ILMyBlitter::~ILMyBlitter() {
    // The comparison matters when a newer blitter is already installed: freeing the older one then
    // leaves Blitter alone.
    if (Blitter == this) Blitter = nullptr;
}

bool TLBlitter::GetFullScreen() { return FullScreen; }
// Only records the flag; the video mode itself is not touched here.
void TLBlitter::SetFullScreen(bool value) { FullScreen = value; }
void TLBlitter::Lock(TLGraphic*) {}
void TLBlitter::Unlock(TLGraphic*) {}
uint8_t TLBlitter::GetAlpha(TLGraphic* g) { return g ? g->Alpha : 0; }
void TLBlitter::SetAlpha(TLGraphic* g, uint8_t alpha) {
    if (g) g->Alpha = alpha;
}

TLFont* TLBlitter::LoadFont(const std::string& fileName, uint16_t size) {
    return OpenFontFile(fileName, size, UniformColor(0));
}

TLFont* TLBlitter::LoadFont(const std::string& fileName, uint16_t size, TLColor color) {
    return OpenFontFile(fileName, size, color);
}

uint16_t TLBlitter::TextWidth(TLFont* font, const std::string& text) { return FontTextWidth(font, text); }
uint16_t TLBlitter::TextHeight(TLFont* font) { return FontTextHeight(font); }
void TLBlitter::FreeFont(TLFont*& font) { CloseFont(font); }

void TLBlitter::DrawText(TLFont* font, int32_t x, int32_t y, const std::string& text) {
    // The font's own colour is read next, so a null font has to stop here.
    if (!font) return;
    DrawText(font, x, y, text, font->Color);
}

void TLBlitter::DrawText(TLFont* font, int32_t x, int32_t y, const std::string& text, TLColor color) {
    DrawTextTo(Screen, font, x, y, text, color);
}

void TLBlitter::DrawTextTo(TLGraphic* target, TLFont* font, int32_t x, int32_t y, const std::string& text,
                           TLColor color) {
    if (!target || !font || !font->Handle || text.empty()) return;
    TLGraphic* g = RenderText(font, text, color);
    if (!g) return;
    // The rectangle holds 16-bit values, so x and y must lie within -32768 to 32767.
    TLRect r = MakeRect(int16_t(x), int16_t(y), uint16_t(g->Width), uint16_t(g->Height));
    Blit(g, target, nullptr, &r);
    FreeGraphic(g);
}

void TLBlitter::SetFontColor(TLFont* font, TLColor color) { StoreFontColor(font, color); }
void TLBlitter::SetFontStyle(TLFont* font, TLFontStyle style) { ApplyFontStyle(font, style); }

TLGraphic* TLBlitter::AdoptVideoSurface(TLGraphic* g, SDL_Surface* video, int32_t w, int32_t h, uint32_t flags) {
    constexpr uint32_t FullScreenBit = 0x80000000u;
    // 0x80004000 gives true, 0x00004000 gives false.
    FullScreen = (flags & FullScreenBit) != 0;
    g->Width = w;
    g->Height = h;
    g->Data = video;
    g->BitsPerPixel = video->format->BitsPerPixel;
    // The graphic Screen held before is replaced, not freed.
    Screen = g;
    return g;
}

void FreeCurrentBlitter() {
    TLBlitter* b = CurrentBlitter;
    CurrentBlitter = nullptr;
    delete b;
}

namespace {
// Frees the blitter at the very end of the run when the program did not.
struct BlitterAtExit {
    // After a normal shutdown CurrentBlitter is already null, and deleting null does nothing.
    ~BlitterAtExit() { FreeCurrentBlitter(); }
} blitterAtExit;
}  // namespace

TLColor UniformColor(uint8_t value) { return TLColor{value, value, value, value}; }

// Each channel stops at its limits and alpha is kept: with amount 50, 220 becomes 255 and 100
// becomes 150; a negative amount darkens.
TLColor BrightenColor(TLColor color, int32_t amount) {
    auto up = [amount](uint8_t c) { return uint8_t(std::clamp<int32_t>(int32_t(c) + amount, 0, 255)); };
    return TLColor{up(color.R), up(color.G), up(color.B), color.A};
}

}  // namespace zf

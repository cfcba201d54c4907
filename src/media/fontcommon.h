#pragma once
// Font and text operations that the two back ends share word for word.
#include <SDL.h>

#include "media/blitter.h"

namespace zf {

// Starts SDL_ttf once for the run (both back ends rely on it).
void EnsureTTF();
// Null for a missing file or one SDL_ttf cannot open.
TLFont* OpenFontFile(const std::string& fileName, uint16_t size, TLColor color);
// Texts are measured and drawn through fonttext.h: any bytes at all, never a
// write outside the rendered surface.
uint16_t FontTextWidth(TLFont* font, const std::string& text);
uint16_t FontTextHeight(TLFont* font);
void CloseFont(TLFont*& font);
void ApplyFontStyle(TLFont* font, TLFontStyle style);
void StoreFontColor(TLFont* font, TLColor color);
// The text rendered anti-aliased on a transparent background in the screen's
// format with alpha; null for a null font or handle, an empty text or a failed
// render.
SDL_Surface* RenderTextSurface(TLFont* font, const std::string& text, TLColor color);

}  // namespace zf

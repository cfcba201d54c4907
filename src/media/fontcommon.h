#pragma once
// Font and text operations that the two back ends share word for word.
#include <SDL.h>

#include <string_view>

#include "media/blitter.h"
#include "shell/texts.h"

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
// True when the font has a glyph of its own for the character (a font that
// lacks one draws a box instead).
bool FontHasGlyph(TLFont* font, uint16_t character);
// The mark of a cut text in the font: "\u2026", or "..." where it lacks that
// glyph.
std::string_view CutMarkOf(TLFont* font);
// A text a person typed or a peer sent, as it is drawn in the font: in reading
// order (VisualOrder) and, for a MaxWidth above 0, cut to that many pixels
// with the font's cut mark (CutMarkOf). The
// cut takes the text's end, so a right-to-left text keeps its start on the
// right and shows the mark on its left, where it was cut. Measured through
// Blitter as everything drawn is; Direction Auto is the whole text's own.
std::string DrawnPersonText(TLFont* font, std::string_view text, int32_t maxWidth,
                            TTextDirection direction = TTextDirection::Auto);

// The text rendered anti-aliased on a transparent background in the screen's
// format with alpha; null for a null font or handle, an empty text or a failed
// render.
SDL_Surface* RenderTextSurface(TLFont* font, const std::string& text, TLColor color);

}  // namespace zf

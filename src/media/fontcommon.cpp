/*
 * Carries the SDL_ttf work for fonts, from opening a file to measuring, styling, rendering and
 * closing. Opening a font starts the library on demand, and a static object ends it at program
 * exit. Text is turned into 16-bit characters before it is measured or rendered, so both see the
 * same characters. Text typed by people is additionally cut and reordered for display.
 */
#include "media/fontcommon.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "media/fonttext.h"
#include "media/sdlblitter.h"
#include "platform/osfiles.h"

namespace zf {

namespace {
// SDL_ttf lives from the start of the program to its end.
struct TTFLifetime {
    bool started = false;
    void Start() {
        // Stays false when the library was already running, so the destructor ends only a start
        // made here.
        if (!started && TTF_WasInit() == 0) started = TTF_Init() == 0;
    }
    ~TTFLifetime() {
        if (started) TTF_Quit();
    }
} ttfLifetime;
}  // namespace

void EnsureTTF() { ttfLifetime.Start(); }

TLFont* OpenFontFile(const std::string& fileName, uint16_t size, TLColor color) {
    if (!FileExists(fileName)) return nullptr;
    EnsureTTF();
    TTF_Font* handle = TTF_OpenFont(fileName.c_str(), size);
    if (!handle) return nullptr;
    auto* font = new TLFont;
    font->Handle = handle;
    // Integer division rounds down: size 15 gives 15 + 7 = 22.
    font->Height = uint16_t(size + size / 2);
    font->Color = color;
    font->Style = FontStyleNone;
    return font;
}

uint16_t FontTextWidth(TLFont* font, const std::string& text) {
    if (!font || !font->Handle || text.empty()) return 0;
    int w = 0, h = 0;
    if (!FontCharactersSize(static_cast<TTF_Font*>(font->Handle), FontCharacters(text), w, h)) return 0;
    return uint16_t(std::clamp(w, 0, 65535));
}

bool FontHasGlyph(TLFont* font, uint16_t character) {
    return font && font->Handle && TTF_GlyphIsProvided(static_cast<TTF_Font*>(font->Handle), character) != 0;
}

std::string_view CutMarkOf(TLFont* font) { return FontHasGlyph(font, 0x2026) ? CutMark : PlainCutMark; }

std::string DrawnPersonText(TLFont* font, std::string_view text, int32_t maxWidth, TTextDirection direction) {
    if (text.empty()) return {};
    // Fixed from the whole text before cutting, since a shortened text could resolve to another
    // direction.
    if (direction == TTextDirection::Auto) direction = ParagraphDirection(text);
    const auto width = [font](const std::string& drawn) -> int32_t {
        return Blitter ? Blitter->TextWidth(font, drawn) : FontTextWidth(font, drawn);
    };
    if (maxWidth <= 0) return VisualText(text, direction);
    // The cut works on reading order but measures each candidate as reordered; reordering first
    // would make it remove the wrong end.
    const std::string cut = CutToWidth(
        text, maxWidth, [&](const std::string& logical) { return width(VisualText(logical, direction)); },
        CutMarkOf(font));
    return VisualText(cut, direction);
}

uint16_t FontTextHeight(TLFont* font) { return font ? font->Height : 0; }

void CloseFont(TLFont*& font) {
    TLFont* f = font;
    font = nullptr;
    if (!f) return;
    // A font may outlive the library at exit; then only the record is freed.
    if (f->Handle && TTF_WasInit()) TTF_CloseFont(static_cast<TTF_Font*>(f->Handle));
    delete f;
}

void ApplyFontStyle(TLFont* font, TLFontStyle style) {
    if (!font) return;
    font->Style = style;
    if (font->Handle) TTF_SetFontStyle(static_cast<TTF_Font*>(font->Handle), TTFStyleOf(style));
}

void StoreFontColor(TLFont* font, TLColor color) {
    if (font) font->Color = color;
}

SDL_Surface* RenderTextSurface(TLFont* font, const std::string& text, TLColor color) {
    if (!font || !font->Handle || text.empty()) return nullptr;
    SDL_Color c;
    c.r = color.R;
    c.g = color.G;
    c.b = color.B;
    c.unused = color.A;
    SDL_Surface* rendered = RenderFontCharacters(static_cast<TTF_Font*>(font->Handle), FontCharacters(text), c);
    if (!rendered) return nullptr;
    // SDL_DisplayFormatAlpha needs a video mode to convert to. The caller owns whichever surface
    // is returned.
    SDL_Surface* converted = SDL_GetVideoSurface() ? SDL_DisplayFormatAlpha(rendered) : nullptr;
    if (!converted) return rendered;  // no video mode: keep SDL_ttf's own 32-bit surface
    SDL_FreeSurface(rendered);
    return converted;
}

int TTFStyleOf(TLFontStyle style) {
    int v = 0;
    // Member numbers are or-ed as values, not as bits: style 4 (member 3) gives 3, as does style 3
    // (1 | 2).
    for (int member = 1; member <= 3; ++member)
        if (style & (1u << (member - 1))) v |= member;
    return v;
}

}  // namespace zf

#include "media/fonttext.h"

#include <algorithm>

namespace zf {

namespace {

constexpr Uint16 Replacement = 0xFFFD;
constexpr Uint16 ByteOrderMark = 0xFEFF;
constexpr Uint16 SwappedByteOrderMark = 0xFFFE;

// Where one glyph of a text goes in the library's layout: Pen is the pen
// position (the sum of the earlier advances and kerning), the rest are the
// glyph's metrics as TTF_GlyphMetrics reports them.
struct PlacedGlyph {
    Uint16 Char;
    int Pen;
    int MinX;
    int MaxX;
};

// The library's layout of a text, rebuilt from the glyph metrics the way its
// measuring and its renderers walk the text: MinX and MaxX bound the glyphs
// and the advances, with the pen's start (0) inside the bounds.
struct TextLayout {
    std::vector<PlacedGlyph> Glyphs;
    int MinX = 0;
    int MaxX = 0;
};

bool LayOut(TTF_Font* font, const std::vector<Uint16>& chars, TextLayout& layout) {
    const bool kerning = TTF_GetFontKerning(font) != 0;
    int pen = 0;
    int prevIndex = 0;
    for (const Uint16 c : chars) {
        if (c == 0) break;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics(font, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
        const int index = TTF_GlyphIsProvided(font, c);
        if (kerning && prevIndex && index) pen += TTF_GetFontKerningSize(font, prevIndex, index);
        layout.Glyphs.push_back(PlacedGlyph{c, pen, minx, maxx});
        layout.MinX = std::min(layout.MinX, pen + minx);
        layout.MaxX = std::max(layout.MaxX, pen + std::max(advance, maxx));
        pen += advance;
        prevIndex = index;
    }
    return true;
}

// The same layout as the library's, with the library's surface size.
bool LayOutChecked(TTF_Font* font, const std::vector<Uint16>& chars, TextLayout& layout, int& w, int& h) {
    if (!FontCharactersSize(font, chars, w, h)) return false;
    return LayOut(font, chars, layout) && layout.MaxX - layout.MinX == w;
}

constexpr Uint32 RedMask = 0x00FF0000, GreenMask = 0x0000FF00, BlueMask = 0x000000FF, AlphaMask = 0xFF000000;

}  // namespace

std::vector<Uint16> FontCharacters(std::string_view text) {
    std::vector<Uint16> out;
    out.reserve(text.size() + 1);
    const size_t n = text.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t i = 0;
    while (i < n && at(i) != 0) {
        const unsigned b0 = at(i);
        if (b0 < 0x80) {
            out.push_back(Uint16(b0));
            ++i;
            continue;
        }
        // the length of the sequence and the range of its second byte, which
        // shuts out overlong forms, surrogates and values past U+10FFFF
        int need = 0;
        unsigned lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        }
        if (need == 0) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        uint32_t cp = b0 & (0x3Fu >> need);
        size_t k = 1;
        for (; k <= size_t(need); ++k) {
            if (i + k >= n) break;
            const unsigned b = at(i + k);
            if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (k <= size_t(need)) {
            // a malformed sequence: its valid beginning becomes one replacement
            out.push_back(Replacement);
            i += k;
            continue;
        }
        i += k;
        if (cp == ByteOrderMark) continue;
        if (cp > 0xFFFF || cp == SwappedByteOrderMark) cp = Replacement;
        out.push_back(Uint16(cp));
    }
    out.push_back(0);
    return out;
}

bool FontCharactersSize(TTF_Font* font, const std::vector<Uint16>& chars, int& w, int& h) {
    w = h = 0;
    if (!font || chars.empty() || chars.back() != 0) return false;
    return TTF_SizeUNICODE(font, chars.data(), &w, &h) == 0;
}

bool LibraryKeepsInside(TTF_Font* font, const std::vector<Uint16>& chars) {
    TextLayout layout;
    int w = 0, h = 0;
    if (!LayOutChecked(font, chars, layout, w, h)) return false;
    if (layout.Glyphs.empty()) return true;
    // The renderer moves the whole text right by the first glyph's overhang to
    // the left, and by nothing else: every later glyph must reach no further.
    const int shift = -std::min(0, layout.Glyphs.front().MinX);
    for (const PlacedGlyph& g : layout.Glyphs) {
        if (g.MaxX <= g.MinX) continue;  // no ink
        if (g.Pen + shift + g.MinX < 0) return false;
        if (g.Pen + shift + g.MaxX > w) return false;
    }
    return true;
}

SDL_Surface* RenderGlyphByGlyph(TTF_Font* font, const std::vector<Uint16>& chars, SDL_Color color) {
    TextLayout layout;
    int w = 0, h = 0;
    if (!font || !FontCharactersSize(font, chars, w, h) || w <= 0 || h <= 0) return nullptr;
    if (!LayOut(font, chars, layout)) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, RedMask, GreenMask, BlueMask, AlphaMask);
    if (!out) return nullptr;
    // as the library does: the text colour everywhere, with no opacity, and
    // each glyph's coverage or-ed into the alpha byte
    const Uint32 pixel = (Uint32(color.r) << 16) | (Uint32(color.g) << 8) | Uint32(color.b);
    SDL_FillRect(out, nullptr, pixel);
    auto* dstPixels = static_cast<Uint32*>(out->pixels);
    const int dstStride = out->pitch / 4;
    for (const PlacedGlyph& g : layout.Glyphs) {
        if (g.MaxX <= g.MinX) continue;
        const Uint16 one[2] = {g.Char, 0};
        SDL_Surface* glyph = TTF_RenderUNICODE_Blended(font, one, color);
        if (!glyph) continue;
        // a single glyph has its pen where the library starts the text; the
        // text's pen for it lies at Pen - MinX of the layout
        const int origin = -std::min(0, g.MinX);
        const int dx = g.Pen - layout.MinX - origin;
        const int rows = std::min(glyph->h, h);
        const int from = std::max(0, -dx);
        const int to = std::min(glyph->w, w - dx);
        const auto* srcPixels = static_cast<const Uint32*>(glyph->pixels);
        const int srcStride = glyph->pitch / 4;
        for (int y = 0; y < rows; ++y)
            for (int x = from; x < to; ++x) dstPixels[y * dstStride + dx + x] |= srcPixels[y * srcStride + x];
        SDL_FreeSurface(glyph);
    }
    return out;
}

SDL_Surface* RenderFontCharacters(TTF_Font* font, const std::vector<Uint16>& chars, SDL_Color color) {
    if (!font || chars.size() < 2 || chars.back() != 0) return nullptr;
    if (LibraryKeepsInside(font, chars)) return TTF_RenderUNICODE_Blended(font, chars.data(), color);
    return RenderGlyphByGlyph(font, chars, color);
}

}  // namespace zf

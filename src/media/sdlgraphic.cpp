/*
 * Wraps an SDL_Surface with a faded copy that FadedSurface builds on demand and reuses while
 * surface and alpha stay the same; PixelsChanged must be called when the pixels change, or the old
 * copy would still be drawn.
 */
#include "media/sdlgraphic.h"

namespace zf {

// Data is not freed here; that is left to the blitter's FreeGraphic.
TLSDLGraphic::~TLSDLGraphic() {
    if (Faded) SDL_FreeSurface(Faded);
}

TLSDLGraphic* NewSDLGraphic(SDL_Surface* s, int32_t w, int32_t h, uint8_t bpp) {
    auto* g = new TLSDLGraphic;
    g->Data = s;
    g->Width = w;
    g->Height = h;
    g->BitsPerPixel = bpp;
    return g;
}

void PixelsChanged(TLGraphic* g) {
    auto* sg = dynamic_cast<TLSDLGraphic*>(g);
    if (!sg) return;
    sg->ReddishKnown = false;
    sg->Reddish.clear();
    // Enough to make the next match in FadedSurface fail, which then frees the old copy.
    sg->FadedFrom = nullptr;
}

SDL_Surface* FadedSurface(TLGraphic* g, SDL_Surface* s) {
    if (!s || g->Alpha == 255 || s->format->Amask == 0 || s->format->BytesPerPixel != 4) return s;
    auto* sg = dynamic_cast<TLSDLGraphic*>(g);
    if (!sg) return s;
    if (sg->Faded && sg->FadedFrom == s && sg->FadedAlpha == g->Alpha) return sg->Faded;
    if (sg->Faded) SDL_FreeSurface(sg->Faded);
    sg->Faded = nullptr;

    SDL_Surface* copy = SDL_ConvertSurface(s, s->format, SDL_SWSURFACE);
    // Out of memory: draw unfaded rather than not at all.
    if (!copy) return s;
    SDL_LockSurface(copy);
    const uint32_t amask = copy->format->Amask;
    const uint8_t ashift = copy->format->Ashift;
    const uint32_t alpha = g->Alpha;
    for (int y = 0; y < copy->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(copy->pixels) + y * copy->pitch);
        for (int x = 0; x < copy->w; ++x) {
            const uint32_t a = (row[x] & amask) >> ashift;
            // Adding 127 rounds to nearest: a = 255 with alpha = 128 gives 32767 / 255 = 128.
            const uint32_t faded = (a * alpha + 127) / 255;
            row[x] = (row[x] & ~amask) | (faded << ashift);
        }
    }
    SDL_UnlockSurface(copy);
    // The fading is now in the pixels, so the surface-wide alpha must be full.
    SDL_SetAlpha(copy, SDL_SRCALPHA, 255);
    sg->Faded = copy;
    sg->FadedFrom = s;
    sg->FadedAlpha = g->Alpha;
    return copy;
}

}  // namespace zf

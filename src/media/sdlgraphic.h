#pragma once
// The graphic of the 2-D back end: an SDL_Surface, plus a faded copy for
// surfaces with an alpha channel (SDL ignores per-surface alpha on those).
#include <SDL.h>

#include <vector>

#include "media/blitter.h"

namespace zf {

// One reddish pixel of a player sprite: where it is and its colour.
struct TReddishPixel {
    int16_t X, Y;
    uint8_t R, G, B;
};

class TLSDLGraphic : public TLGraphic {
public:
    ~TLSDLGraphic() override;

    SDL_Surface* Faded = nullptr;  // Data with every alpha value scaled by FadedAlpha
    SDL_Surface* FadedFrom = nullptr;
    uint8_t FadedAlpha = 255;

    // The reddish pixels of the picture, found at its first coloured draw and
    // forgotten whenever something is drawn into it.
    std::vector<TReddishPixel> Reddish;
    SDL_Surface* ReddishFrom = nullptr;
    bool ReddishKnown = false;
};

// A new graphic holding s (which it then owns), with the given size and depth.
TLSDLGraphic* NewSDLGraphic(SDL_Surface* s, int32_t w, int32_t h, uint8_t bpp);

// Forgets what was derived from g's pixels (they are about to change).
void PixelsChanged(TLGraphic* g);

// The surface to blit for g: s itself, or for an alpha-channel surface drawn
// with Alpha below 255, a copy faded by Alpha (kept until Alpha changes).
SDL_Surface* FadedSurface(TLGraphic* g, SDL_Surface* s);

}  // namespace zf

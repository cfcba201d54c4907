#pragma once
// The graphic of the 2-D back end: an SDL_Surface, plus a faded copy for
// surfaces with an alpha channel (SDL ignores per-surface alpha on those).
#include <SDL.h>

#include "media/blitter.h"

namespace zf {

class TLSDLGraphic : public TLGraphic {
public:
    ~TLSDLGraphic() override;

    SDL_Surface* Faded = nullptr;  // Data with every alpha value scaled by FadedAlpha
    SDL_Surface* FadedFrom = nullptr;
    uint8_t FadedAlpha = 255;
};

// The surface to blit for g: s itself, or for an alpha-channel surface drawn
// with Alpha below 255, a copy faded by Alpha (kept until Alpha changes).
SDL_Surface* FadedSurface(TLGraphic* g, SDL_Surface* s);

}  // namespace zf

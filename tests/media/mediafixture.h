/*
 * Gives each test an SDL video start and a 2-D blitter, published through the globals Blitter,
 * Screen, ResX and ResY, and takes them down again in reverse order, with helpers that read pixels
 * back from the surfaces.
 */
#pragma once
// A 2-D game blitter on the dummy video driver for the media tests.
#include <gtest/gtest.h>

#include "media/gameblitter.h"
#include "media/loader.h"
#include "shell/config.h"
#include "testimages.h"

namespace zf::testimg {

class SdlFixture : public ::testing::Test {
protected:
    void Open(uint16_t w, uint16_t h) {
        ResX = w;
        ResY = h;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        blitter = new TLMyBlitterSDL(Screen, w, h, 32, 0);
        Blitter = blitter;
    }
    void SetUp() override { Open(1024, 768); }
    void TearDown() override {
        FreeSpriteTables();
        // GoogleTest calls TearDown even when the assertion in Open has failed, and then there is
        // no blitter yet.
        if (blitter) {
            blitter->FreeGraphic(Screen);
            Screen = nullptr;
            delete blitter;
            blitter = nullptr;
        }
        SDL_Quit();
        ResX = 800;
        ResY = 600;
    }
    SDL_Surface* ScreenSurface() { return static_cast<SDL_Surface*>(Screen->Data); }
    RGBA At(TLGraphic* g, int x, int y) { return ReadRGBA(static_cast<SDL_Surface*>(g->Data), x, y); }

    TLMyBlitterSDL* blitter = nullptr;
    TempDir dir;
};

inline bool SameRGB(RGBA a, RGBA b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace zf::testimg

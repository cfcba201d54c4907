/*
 * Draws 2-D graphics through SDL 1.2 by unwrapping each TLGraphic to the SDL_Surface in its Data.
 * The creating and loading methods make a surface, mostly convert it to the display's format and
 * hand it to NewSDLGraphic. A video mode has to be set before them, because SDL_DisplayFormat
 * needs one. The drawing methods call PixelsChanged before they touch a graphic other than the
 * screen, so that a stale faded copy is not blitted later. TLBlitter::Screen and Flags are the
 * shared state: ToggleFullScreen rebuilds the mode from them and replaces the screen graphic.
 */
#include "media/sdlblitter.h"

#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>

#include "media/fontcommon.h"
#include "media/sdlgraphic.h"
#include "platform/osfiles.h"
#include "shell/config.h"

namespace zf {

namespace {

// Same bit as SDL_FULLSCREEN; ToggleFullScreen sets or clears it and leaves the other video flags
// alone.
constexpr uint32_t FullScreenBit = 0x80000000u;

// The cast is unchecked, so Data must hold an SDL_Surface or null. The methods here treat a null
// result as nothing to do.
SDL_Surface* SurfaceOf(TLGraphic* g) { return g ? static_cast<SDL_Surface*>(g->Data) : nullptr; }

// The flags SDL_CreateRGBSurface understands out of the video flags.
uint32_t SurfaceFlags(uint32_t flags) { return flags & (SDL_HWSURFACE | SDL_SRCCOLORKEY | SDL_SRCALPHA); }

}  // namespace

// The result is in the surface's own pixel format, not plain RGB. Rows are stepped by pitch
// because they may be padded: with 3 bytes per pixel, width 10 and pitch 32, the point (2, 1)
// starts at byte 32 + 6 = 38.
uint32_t SurfaceGetPixel(SDL_Surface* s, int32_t x, int32_t y) {
    // An encoded surface has no pixels until it is locked.
    if (!s || !s->pixels || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    const int bpp = s->format->BytesPerPixel;
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
    switch (bpp) {
        case 1: return *p;
        case 2: return *reinterpret_cast<const uint16_t*>(p);
        case 3:
            // A shift divided by 8 is the channel's byte offset in little-endian order, so Rshift
            // 16 means that red is byte 2.
            return SDL_MapRGB(s->format, p[s->format->Rshift / 8], p[s->format->Gshift / 8],
                              p[s->format->Bshift / 8]);
        case 4: return *reinterpret_cast<const uint32_t*>(p);
        default: return 0;
    }
}

// Does no locking: a surface that needs it must be locked by the caller. The pixel value must
// already be in the surface's format; at 1 or 2 bytes per pixel the higher bits are cut off.
void SurfacePutPixel(SDL_Surface* s, int32_t x, int32_t y, uint32_t pixel) {
    if (!s || !s->pixels || x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    const int bpp = s->format->BytesPerPixel;
    uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
    switch (bpp) {
        case 1: *p = uint8_t(pixel); break;
        case 2: *reinterpret_cast<uint16_t*>(p) = uint16_t(pixel); break;
        case 3: {
            uint8_t r, g, b;
            SDL_GetRGB(pixel, s->format, &r, &g, &b);
            p[s->format->Rshift / 8] = r;
            p[s->format->Gshift / 8] = g;
            p[s->format->Bshift / 8] = b;
            break;
        }
        case 4: *reinterpret_cast<uint32_t*>(p) = pixel; break;
        default: break;
    }
}

SDL_Surface* NewAlphaSurface(uint32_t flags, int32_t w, int32_t h, int32_t bpp) {
    SDL_Surface* tmp = SDL_CreateRGBSurface(flags & SDL_HWSURFACE, w, h, bpp, 0, 0, 0, 0);
    if (!tmp) return nullptr;
    // The first surface only supplies the size. SDL makes a new 32-bit one from it, whatever bpp
    // was, and the first is freed even when that fails.
    SDL_Surface* s = SDL_DisplayFormatAlpha(tmp);
    SDL_FreeSurface(tmp);
    return s;
}

TLBlitterSDL::TLBlitterSDL(TLGraphic*& screen, int32_t w, int32_t h, int32_t bpp, uint32_t flags) {
    EnsureTTF();
    screen = SetVideoMode(w, h, bpp, flags);
}

TLGraphic* TLBlitterSDL::SetVideoMode(int32_t w, int32_t h, int32_t bpp, uint32_t flags) {
    SDL_Surface* video = SDL_SetVideoMode(w, h, bpp, flags);
    if (!video) throw std::runtime_error(SDL_GetError());
    // Stored only after success, so a mode that fails to open leaves the earlier flags for
    // ToggleFullScreen to go back to.
    Flags = flags;
    return AdoptVideoSurface(new TLSDLGraphic, video, w, h, flags);
}

TLGraphic* TLBlitterSDL::CreateGraphic(int32_t w, int32_t h, uint8_t bpp) {
    SDL_Surface* video = SurfaceOf(TLBlitter::Screen);
    const SDL_PixelFormat* f = video ? video->format : nullptr;
    // Borrows the screen's channel masks; with masks of 0 SDL chooses its defaults for the depth.
    SDL_Surface* tmp = SDL_CreateRGBSurface(SurfaceFlags(Flags), w, h, bpp, f ? f->Rmask : 0,
                                            f ? f->Gmask : 0, f ? f->Bmask : 0, f ? f->Amask : 0);
    if (!tmp) return nullptr;
    SDL_Surface* s = SDL_DisplayFormat(tmp);
    SDL_FreeSurface(tmp);
    if (!s) return nullptr;
    // BitsPerPixel records the depth asked for, which can differ from that of the converted
    // surface.
    return NewSDLGraphic(s, w, h, bpp);
}

TLGraphic* TLBlitterSDL::LoadGraphic(const std::string& fileName) {
    if (!FileExists(fileName)) return nullptr;
    SDL_Surface* image = IMG_Load(fileName.c_str());
    if (!image) return nullptr;
    SDL_Surface* s = SDL_DisplayFormat(image);
    // Size and depth come from the decoded image, so it may be freed only after this.
    TLGraphic* g = s ? NewSDLGraphic(s, image->w, image->h, image->format->BitsPerPixel) : nullptr;
    SDL_FreeSurface(image);
    return g;
}

TLGraphic* TLBlitterSDL::MakeSurface(void* data, int32_t kind) {
    if (kind != 1)
        throw std::runtime_error("SDL blitter can only accept SDL_Surface as data for MakeSurface()");
    auto* src = static_cast<SDL_Surface*>(data);
    if (!src) return nullptr;
    // The graphic gets a converted copy; the surface passed in stays with the caller.
    SDL_Surface* s = SDL_DisplayFormat(src);
    if (!s) return nullptr;
    return NewSDLGraphic(s, src->w, src->h, src->format->BitsPerPixel);
}


uint32_t TLBlitterSDL::GetPixel(TLGraphic* g, uint16_t x, uint16_t y) { return SurfaceGetPixel(SurfaceOf(g), x, y); }

TLGraphic* TLBlitterSDL::LoadGraphicFromMemory(const void* data, int32_t size) {
    if (!data || size <= 0) return nullptr;
    // The 1 makes SDL_image close the stream, on failure too. No display conversion follows, so an
    // alpha channel in the image survives for FadedSurface to work on.
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(data, size), 1);
    if (!s) return nullptr;
    return NewSDLGraphic(s, s->w, s->h, s->format->BitsPerPixel);
}

uint32_t TLBlitterSDL::MapColor(TLGraphic* graphic, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    SDL_Surface* s = SurfaceOf(graphic);
    return s ? SDL_MapRGBA(s->format, r, g, b, a) : 0;
}

// Returns true only when SDL switched the window in place. False also covers a successful rebuild,
// after which screen points to a new graphic and pointers to the old one are no longer valid.
bool TLBlitterSDL::ToggleFullScreen(TLGraphic*& screen) {
    if (!TLBlitter::Screen || !screen) return false;
    const bool switched = SDL_WM_ToggleFullScreen(SurfaceOf(screen)) == 1;
    // Flipped before the result is looked at, because the rebuild below reads it as the wanted
    // state.
    FullScreen = !FullScreen;
    if (switched) return true;

    // Re-create the mode, keeping the picture.
    TLGraphic* copy = CreateGraphic(screen->Width, screen->Height, screen->BitsPerPixel);
    // Read now, since the old wrapper is deleted before the new mode is set.
    const int32_t w = screen->Width, h = screen->Height, bpp = screen->BitsPerPixel;
    if (copy) Blit(TLBlitter::Screen, copy, nullptr, nullptr);
    // The old screen graphic wraps SDL's video surface, which the new mode
    // replaces: only the wrapper goes.
    TLGraphic* old = screen;
    if (TLBlitter::Screen == old) TLBlitter::Screen = nullptr;
    delete old;
    screen = nullptr;
    // Flags may lag behind after an in-place switch, which changes only FullScreen. The bit is
    // therefore worked out anew each time.
    const uint32_t flags = FullScreen ? (Flags | FullScreenBit) : (Flags & ~FullScreenBit);
    try {
        SetVideoMode(w, h, bpp, flags);
    } catch (const std::runtime_error&) {
        // The other mode is not available: go back to the one we had.
        FullScreen = !FullScreen;
        try {
            SetVideoMode(w, h, bpp, FullScreen ? (Flags | FullScreenBit) : (Flags & ~FullScreenBit));
        } catch (const std::runtime_error& e) {
            FatalError(std::string("Unable to set the video mode: ") + e.what());
        }
    }
    // Without a copy the switch still goes through, only the picture is not restored.
    if (copy) {
        Blit(copy, TLBlitter::Screen, nullptr, nullptr);
        Flip(TLBlitter::Screen);
        FreeGraphic(copy);
    }
    screen = TLBlitter::Screen;
    return false;
}

TLGraphic* TLBlitterSDL::RenderText(TLFont* font, const std::string& text, TLColor color) {
    SDL_Surface* s = RenderTextSurface(font, text, color);
    if (!s) return nullptr;
    return NewSDLGraphic(s, s->w, s->h, s->format->BitsPerPixel);
}


void TLBlitterSDL::GetRGBA(TLGraphic* graphic, uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
    SDL_Surface* s = SurfaceOf(graphic);
    // With no surface the outputs keep their old values, so the caller should preset them.
    if (s) SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
}

void TLBlitterSDL::PutPixel(TLGraphic* g, uint16_t x, uint16_t y, uint32_t pixel) {
    if (g != TLBlitter::Screen) PixelsChanged(g);
    SurfacePutPixel(SurfaceOf(g), x, y, pixel);
}

// Locks only where SDL asks for it, as with hardware or RLE surfaces. Pair each call with Unlock
// before blitting, because SDL refuses to blit a locked surface.
void TLBlitterSDL::Lock(TLGraphic* g) {
    SDL_Surface* s = SurfaceOf(g);
    if (s && SDL_MUSTLOCK(s)) SDL_LockSurface(s);
}

void TLBlitterSDL::Unlock(TLGraphic* g) {
    SDL_Surface* s = SurfaceOf(g);
    if (s && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void TLBlitterSDL::Blit(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect, const TLRect* dstRect) {
    SDL_Surface* s = SurfaceOf(src);
    SDL_Surface* d = SurfaceOf(dst);
    if (!s || !d) return;
    // SDL clips the rectangles it is handed and writes them back: it gets copies.
    SDL_Rect sr, dr;
    if (srcRect) sr = *srcRect;
    // SDL uses only x and y of the destination and takes the size from the source, so a null
    // dstRect means the top left corner.
    dr = dstRect ? *dstRect : MakeRect(0, 0, 0, 0);
    if (dst != TLBlitter::Screen) PixelsChanged(dst);
    SDL_Surface* from = FadedSurface(src, s);
    SDL_UpperBlit(from, srcRect ? &sr : nullptr, d, &dr);
}

void TLBlitterSDL::FreeGraphic(TLGraphic* g) {
    if (!g) return;
    SDL_Surface* s = SurfaceOf(g);
    // The video surface belongs to SDL.
    if (s && s != SDL_GetVideoSurface() && g != TLBlitter::Screen) SDL_FreeSurface(s);
    if (g == TLBlitter::Screen) TLBlitter::Screen = nullptr;
    // The destructor frees the faded copy but not Data, which is why the surface had to go first.
    delete g;
}

void TLBlitterSDL::Flip(TLGraphic* screen) {
    SDL_Surface* s = SurfaceOf(screen);
    if (s) SDL_Flip(s);
}

// Clips to the screen, as SDL_UpdateRect does not. On a screen 800 wide, x = -10 with w = 50
// becomes x = 0 with w = 40, and x = 780 with w = 50 is cut to w = 20.
void TLBlitterSDL::UpdateRect(TLGraphic* screen, const TLRect& rect) {
    SDL_Surface* s = SurfaceOf(screen);
    TLGraphic* scr = TLBlitter::Screen;
    if (!s || !scr) return;
    int32_t x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    if (x >= scr->Width || y >= scr->Height) return;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // An empty rectangle must stop here: SDL reads a width or height of 0 as the full screen size.
    if (w <= 0 || h <= 0) return;
    w = std::min(w, scr->Width - x);
    h = std::min(h, scr->Height - y);
    SDL_UpdateRect(s, x, y, uint32_t(w), uint32_t(h));
}

void TLBlitterSDL::FillRect(TLGraphic* target, const TLRect* rect, uint32_t color) {
    SDL_Surface* d = SurfaceOf(target);
    if (!d) return;
    SDL_Surface* fmt = SurfaceOf(TLBlitter::Screen);
    if (!fmt) fmt = d;
    // Red is the lowest byte of color, then green, then blue: 0x0000FF is pure red. The top byte
    // is ignored.
    const uint32_t mapped = SDL_MapRGB(fmt->format, uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16));
    SDL_Rect r;
    if (rect) r = *rect;
    if (target != TLBlitter::Screen) PixelsChanged(target);
    SDL_FillRect(d, rect ? &r : nullptr, mapped);
}

void TLBlitterSDL::SetAlpha(TLGraphic* g, uint8_t alpha) {
    TLBlitter::SetAlpha(g, alpha);
    SDL_Surface* s = SurfaceOf(g);
    // RLE encoding happens at a later blit, after which the pixels can be reached only between
    // Lock and Unlock.
    if (s) SDL_SetAlpha(s, SDL_SRCALPHA | SDL_RLEACCEL, alpha);
}

void TLBlitterSDL::ShowCursor(bool visible) { SDL_ShowCursor(visible ? 1 : 0); }

}  // namespace zf

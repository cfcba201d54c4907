/*
 * Loads pictures scaled to the screen resolution and draws sprites with their reddish pixels
 * turned into a player's colour. The 2-D class recolours while drawing: an opaque 32-bit sprite is
 * blitted and then patched from a cached pixel list, anything else goes through a recoloured copy.
 * The OpenGL class prepares at load time instead, moving the reddish pixels into a separate mask
 * texture when there is no GLSL. An image that cannot be loaded or scaled ends the program through
 * FatalError.
 */
#include "media/gameblitter.h"

#include <SDL_image.h>
#include <SDL_rotozoom.h>

#include <stdexcept>

#include "media/sdlgraphic.h"
#include "platform/osfiles.h"
#include "shell/config.h"

namespace zf {

bool HasGLSL = false;
GLuint ShaderProgram = 0;
// Read by BuildColorMask while an image loads, so it must be set before LoadGraphic; changing it
// later does not affect graphics already loaded.
bool LoadingPlayerSprite = false;

// Swaps or copies channels instead of setting a fixed colour, which keeps the shading: (200, 30,
// 20) becomes (30, 200, 20) for index 1 and (200, 200, 20) for index 3. The originals are saved
// first because r is overwritten before it is read again.
void PermuteColor(int32_t index, uint8_t& r, uint8_t& g, uint8_t& b) {
    const uint8_t R = r, G = g, B = b;
    switch (index) {
        case 1: r = G; g = R; b = B; break;
        case 2: r = B; g = G; b = R; break;
        case 3: r = R; g = R; b = B; break;
        case 4: r = G; g = R; b = R; break;
        case 5: r = R; g = G; b = R; break;
        default: break;
    }
}

// Matches PermuteColor applied to pure red (255, 0, 0), so both ways of colouring agree on the hue
// of an index.
TLColor PlayerTint(int32_t index) {
    switch (index) {
        case 1: return TLColor{0, 255, 0, 255};
        case 2: return TLColor{0, 0, 255, 255};
        case 3: return TLColor{255, 255, 0, 255};
        case 4: return TLColor{0, 255, 255, 255};
        case 5: return TLColor{255, 0, 255, 255};
        default: return TLColor{255, 0, 0, 255};
    }
}

namespace {

// Loads an image file or ends the program naming the file and the reason.
SDL_Surface* LoadImageOrDie(const std::string& fileName) {
    if (!FileExists(fileName)) FatalError("ERROR: File not found: " + fileName);
    SDL_Surface* image = IMG_Load(fileName.c_str());
    if (!image) FatalError("ERROR: Cannot load image " + fileName + ": " + IMG_GetError());
    return image;
}

// Takes over work in both outcomes. ScaleToScreen leaves the surface alive when it fails, so it is
// freed here before the program ends.
SDL_Surface* ScaleOrDie(SDL_Surface* work, const std::string& fileName) {
    SDL_Surface* scaled = ScaleToScreen(work);
    if (!scaled) {
        SDL_FreeSurface(work);
        FatalError("ERROR: Cannot scale image " + fileName + ": " + SDL_GetError());
    }
    return scaled;
}

}  // namespace

// On success the caller owns only the returned surface, which may be work itself when no scaling
// is needed. On failure the result is null and work still belongs to the caller.
SDL_Surface* ScaleToScreen(SDL_Surface* work) {
    if (!work) return nullptr;
    if (ResX == DesignWidth && ResY == DesignHeight) return work;
    // The axes scale independently: at 1280 x 768 the factors are 1.25 and 1.0, so a 100 x 40
    // image becomes 125 x 40.
    const double fx = double(ResX) / 1024.0, fy = double(ResY) / 768.0;
    SDL_Surface* scaled = zoomSurface(work, fx, fy, SMOOTHING_ON);
    if (!scaled) return nullptr;
    SDL_FreeSurface(work);
    return scaled;
}

// ---------------------------------------------------------------- 2-D blitter

TLGraphic* TLMyBlitterSDL::CreateGraphic(int32_t w, int32_t h, uint8_t bpp) {
    SDL_Surface* s = NewAlphaSurface(Flags, w, h, bpp);
    if (!s) return nullptr;
    // Filling with the key colour makes the new graphic start out fully transparent once the key
    // is set.
    SDL_FillRect(s, nullptr, ColorKey);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, ColorKey);
    return NewSDLGraphic(s, w, h, bpp);
}

TLGraphic* TLMyBlitterSDL::LoadGraphic(const std::string& fileName) {
    SDL_Surface* image = LoadImageOrDie(fileName);
    SDL_Surface* work = NewAlphaSurface(Flags, image->w, image->h, image->format->BitsPerPixel);
    if (!work) {
        SDL_FreeSurface(image);
        FatalError("ERROR: Cannot load image " + fileName + ": " + SDL_GetError());
    }
    // Transparent parts show the key colour, partly transparent ones blend with it.
    // The image goes into the work surface's own format first: SDL blends that
    // pair exactly (opaque pixels keep their colour).
    SDL_FillRect(work, nullptr, ColorKey);
    SDL_Surface* same = SDL_DisplayFormatAlpha(image);
    SDL_UpperBlit(same ? same : image, nullptr, work, nullptr);
    if (same) SDL_FreeSurface(same);
    SDL_FreeSurface(image);
    work = ScaleOrDie(work, fileName);

    // Read after scaling, so the graphic reports its size on screen and not that of the file; work
    // is freed before these values are used.
    const int32_t w = work->w, h = work->h;
    const uint8_t bpp = work->format->BitsPerPixel;
    SDL_Surface* s = SDL_DisplayFormat(work);
    SDL_FreeSurface(work);
    if (!s) FatalError("ERROR: Cannot load image " + fileName + ": " + SDL_GetError());
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, ColorKey);
    return NewSDLGraphic(s, w, h, bpp);
}

namespace {

// The reddish pixels of an opaque keyed sprite, read once.
const std::vector<TReddishPixel>& ReddishPixels(TLSDLGraphic* g, SDL_Surface* s) {
    // The list belongs to one surface: a different Data pointer forces a new scan. Code that
    // changes pixels of the same surface in place has to reset ReddishKnown, or the old list is
    // reused.
    if (g->ReddishKnown && g->ReddishFrom == s) return g->Reddish;
    g->Reddish.clear();
    // Locking also unpacks a run-length encoded surface, without which its pixels could not be
    // read directly.
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint8_t r, gg, b;
            SDL_GetRGB(SurfaceGetPixel(s, x, y), s->format, &r, &gg, &b);
            if (IsReddish(r, gg, b)) g->Reddish.push_back(TReddishPixel{int16_t(x), int16_t(y), r, gg, b});
        }
    SDL_UnlockSurface(s);
    g->ReddishFrom = s;
    g->ReddishKnown = true;
    return g->Reddish;
}

}  // namespace

void TLMyBlitterSDL::DrawColored(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect, const TLRect* dstRect,
                                 int32_t index) {
    auto* from = src ? static_cast<SDL_Surface*>(src->Data) : nullptr;
    auto* d = dst ? static_cast<SDL_Surface*>(dst->Data) : nullptr;
    if (!from || !d) return;
    if (index < 1 || index > 5) {  // red, or an index that names no colour: as it is
        Blit(src, dst, srcRect, dstRect);
        return;
    }
    auto* sg = dynamic_cast<TLSDLGraphic*>(src);
    // Opaque means no fading of the graphic, no alpha per pixel and no surface alpha below 255.
    // With any of these the result depends on the background, and overwriting target pixels would
    // lose the blend.
    const bool opaque = src->Alpha == 255 && from->format->Amask == 0 &&
                        (!(from->flags & SDL_SRCALPHA) || from->format->alpha == 255);
    if (sg && opaque && from->format->BytesPerPixel == 4 && d->format->BytesPerPixel == 4 && src != dst) {
        // An opaque sprite lands on the target pixel for pixel: draw it as it is,
        // then give its reddish pixels the player's colour where they landed.
        const std::vector<TReddishPixel>& reddish = ReddishPixels(sg, from);
        Blit(src, dst, srcRect, dstRect);
        // Without a source rectangle the whole sprite is the source part.
        int sx = 0, sy = 0, sw = from->w, sh = from->h;
        if (srcRect) {
            sx = srcRect->x;
            sy = srcRect->y;
            sw = srcRect->w;
            sh = srcRect->h;
        }
        const int dx = dstRect ? dstRect->x : 0, dy = dstRect ? dstRect->y : 0;
        const SDL_Rect& clip = d->clip_rect;
        const SDL_PixelFormat* f = d->format;
        if (SDL_MUSTLOCK(d)) SDL_LockSurface(d);
        for (const TReddishPixel& p : reddish) {
            // Skips reddish pixels outside the part that was drawn; the list covers the whole
            // sprite.
            if (p.X < sx || p.Y < sy || p.X >= sx + sw || p.Y >= sy + sh || p.X >= from->w || p.Y >= from->h) continue;
            // From sprite to target coordinates: with sx 10 and dx 100, the pixel at X 14 lands at
            // 104.
            const int tx = dx + p.X - sx, ty = dy + p.Y - sy;
            // These writes bypass SDL's clipping, so the target's clip rectangle is applied by
            // hand; it also keeps the address inside the surface.
            if (tx < clip.x || ty < clip.y || tx >= clip.x + clip.w || ty >= clip.y + clip.h) continue;
            uint8_t r = p.R, g = p.G, b = p.B;
            PermuteColor(index, r, g, b);
            // Packs the colour by hand in the target's format, dropping the bits a channel lacks
            // and setting any alpha bits to opaque.
            const uint32_t pixel = (uint32_t(r >> f->Rloss) << f->Rshift) | (uint32_t(g >> f->Gloss) << f->Gshift) |
                                   (uint32_t(b >> f->Bloss) << f->Bshift) | f->Amask;
            *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d->pixels) + ty * d->pitch + tx * 4) = pixel;
        }
        if (SDL_MUSTLOCK(d)) SDL_UnlockSurface(d);
        return;
    }

    // Anything else (a faded sprite, other depths): recolour a copy and draw it.
    SDL_Surface* s = SDL_DisplayFormat(from);  // the colour key and alpha come with it
    if (!s) return;
    // Drawn once: not worth run-length encoding.
    if (s->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(s, SDL_SRCCOLORKEY, s->format->colorkey);
    // A temporary wrapper on the stack, so that Lock and Blit can treat the recoloured surface
    // like any other graphic. It carries the source's Alpha, which keeps a faded sprite faded.
    TLSDLGraphic copy;
    copy.Data = s;
    copy.Width = s->w;
    copy.Height = s->h;
    copy.BitsPerPixel = s->format->BitsPerPixel;
    copy.Alpha = src->Alpha;

    Lock(&copy);
    for (int x = 0; x < copy.Width; ++x)
        for (int y = 0; y < copy.Height; ++y) {
            const uint32_t p = SurfaceGetPixel(s, x, y);
            uint8_t r = 0, g = 0, b = 0, a = 0;
            SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
            if (!IsReddish(r, g, b)) continue;
            PermuteColor(index, r, g, b);
            SurfacePutPixel(s, x, y, SDL_MapRGBA(s->format, r, g, b, a));
        }
    Unlock(&copy);
    Blit(&copy, dst, srcRect, dstRect);
    SDL_FreeSurface(s);
    // The surface is gone, so the wrapper must not still point to it when it is destroyed.
    copy.Data = nullptr;
}

// ------------------------------------------------------------- OpenGL blitter

TLGraphic* TLMyBlitterGL::CreateGraphic(int32_t w, int32_t h, uint8_t bpp) {
    return TLBlitterGL::CreateGraphic(w, h, bpp);
}

TLGraphic* TLMyBlitterGL::LoadGraphic(const std::string& fileName) {
    SDL_Surface* image = LoadImageOrDie(fileName);
    SDL_Surface* s = SDL_DisplayFormatAlpha(image);
    SDL_FreeSurface(image);
    if (!s) FatalError("ERROR: Cannot load image " + fileName + ": " + SDL_GetError());
    s = ScaleOrDie(s, fileName);
    // The mask has to come first: BuildColorMask blanks the reddish pixels in s, and the main
    // texture must be made from what remains. Overlay stays null when no mask was needed.
    TLGraphic* mask = BuildColorMask(s);
    TLGraphic* g = GraphicFromSurface(s);
    static_cast<TLGLTexture*>(g->Data)->Overlay = mask;
    return g;
}

// Copies the reddish, not fully transparent pixels into a grey texture of their own and erases
// them from the surface. Drawn tinted over the main texture, the mask fills the holes. The caller
// keeps the surface, now changed.
TLGraphic* TLMyBlitterGL::BuildColorMask(SDL_Surface* surface) {
    if (!LoadingPlayerSprite || HasGLSL || !surface) return nullptr;
    const uint32_t clear = SDL_MapRGBA(surface->format, 0, 0, 0, 0);
    int32_t pw = surface->w, ph = surface->h;
    // This target needs power-of-two sides: 100 x 60 is padded to 128 x 64, and the padding stays
    // transparent.
    if (TextureTarget == GLTexture2D) {
        pw = NextPowerOfTwo(pw);
        ph = NextPowerOfTwo(ph);
    }
    std::string mask(size_t(pw) * size_t(ph) * 4, '\0');  // grey, grey, grey, alpha
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            const uint32_t p = SurfaceGetPixel(surface, x, y);
            uint8_t r, g, b, a;
            SDL_GetRGBA(p, surface->format, &r, &g, &b, &a);
            if (!(IsReddish(r, g, b) && a > 0)) continue;
            // Rows are pw pixels wide, not the width of the surface, because of the padding.
            uint8_t* m = reinterpret_cast<uint8_t*>(&mask[(size_t(y) * size_t(pw) + size_t(x)) * 4]);
            // Red serves as the brightness: grey 200 multiplied by a green tint (0, 255, 0) gives
            // (0, 200, 0).
            m[0] = m[1] = m[2] = r;
            m[3] = a;
            SurfacePutPixel(surface, x, y, clear);
        }
    SDL_UnlockSurface(surface);

    auto* t = new TLGLTexture;
    // The share of the texture the image really covers: 100 of 128 gives U = 0.78125, 60 of 64
    // gives V = 0.9375.
    t->U = float(surface->w) / float(pw);
    t->V = float(surface->h) / float(ph);
    t->TexID = UploadTexture(pw, ph, 4, GLFormatRGBA, mask.data());
    auto* g = new TLGraphic;
    g->Width = surface->w;
    g->Height = surface->h;
    g->BitsPerPixel = surface->format->BitsPerPixel;
    g->Data = t;
    return g;
}

}  // namespace zf

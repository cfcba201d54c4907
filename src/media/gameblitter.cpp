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
bool LoadingPlayerSprite = false;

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

SDL_Surface* ScaleOrDie(SDL_Surface* work, const std::string& fileName) {
    SDL_Surface* scaled = ScaleToScreen(work);
    if (!scaled) {
        SDL_FreeSurface(work);
        FatalError("ERROR: Cannot scale image " + fileName + ": " + SDL_GetError());
    }
    return scaled;
}

}  // namespace

SDL_Surface* ScaleToScreen(SDL_Surface* work) {
    if (!work) return nullptr;
    if (ResX == DesignWidth && ResY == DesignHeight) return work;
    const double fx = double(ResX) / 1024.0, fy = double(ResY) / 768.0;
    SDL_Surface* scaled = zoomSurface(work, fx, fy, SMOOTHING_ON);
    if (!scaled) return nullptr;
    SDL_FreeSurface(work);
    return scaled;
}

// ---------------------------------------------------------------- 2-D blitter

TLGraphic* TLMyBlitterSDL::CreateGraphic(int32_t w, int32_t h, uint8_t bpp) {
    SDL_Surface* tmp = SDL_CreateRGBSurface(Flags & SDL_HWSURFACE, w, h, bpp, 0, 0, 0, 0);
    if (!tmp) return nullptr;
    SDL_Surface* s = SDL_DisplayFormatAlpha(tmp);
    SDL_FreeSurface(tmp);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, ColorKey);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, ColorKey);
    auto* g = new TLSDLGraphic;
    g->Data = s;
    g->Width = w;
    g->Height = h;
    g->BitsPerPixel = bpp;
    return g;
}

TLGraphic* TLMyBlitterSDL::LoadGraphic(const std::string& fileName) {
    SDL_Surface* image = LoadImageOrDie(fileName);
    SDL_Surface* tmp = SDL_CreateRGBSurface(Flags & SDL_HWSURFACE, image->w, image->h,
                                            image->format->BitsPerPixel, 0, 0, 0, 0);
    SDL_Surface* work = tmp ? SDL_DisplayFormatAlpha(tmp) : nullptr;
    if (tmp) SDL_FreeSurface(tmp);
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

    auto* g = new TLSDLGraphic;
    g->Width = work->w;
    g->Height = work->h;
    g->BitsPerPixel = work->format->BitsPerPixel;
    SDL_Surface* s = SDL_DisplayFormat(work);
    SDL_FreeSurface(work);
    if (!s) {
        delete g;
        FatalError("ERROR: Cannot load image " + fileName + ": " + SDL_GetError());
    }
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, ColorKey);
    g->Data = s;
    return g;
}

void TLMyBlitterSDL::DrawColored(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect, const TLRect* dstRect,
                                 int32_t index) {
    auto* from = src ? static_cast<SDL_Surface*>(src->Data) : nullptr;
    if (!from || !dst) return;
    if (index < 1 || index > 5) {  // red, or an index that names no colour: as it is
        Blit(src, dst, srcRect, dstRect);
        return;
    }
    SDL_Surface* s = SDL_DisplayFormat(from);  // the colour key and alpha come with it
    if (!s) return;
    // Drawn once: not worth run-length encoding.
    if (s->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(s, SDL_SRCCOLORKEY, s->format->colorkey);
    TLSDLGraphic copy;
    copy.Data = s;
    copy.Width = s->w;
    copy.Height = s->h;
    copy.BitsPerPixel = s->format->BitsPerPixel;
    copy.Alpha = src->Alpha;

    Lock(&copy);
    const SDL_PixelFormat* f = s->format;
    if (f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0) {
        // The screen's usual format: straight through the rows.
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const uint32_t p = row[x];
                uint8_t r = uint8_t((p & f->Rmask) >> f->Rshift);
                uint8_t g = uint8_t((p & f->Gmask) >> f->Gshift);
                uint8_t b = uint8_t((p & f->Bmask) >> f->Bshift);
                if (!IsReddish(r, g, b)) continue;
                PermuteColor(index, r, g, b);
                row[x] = (p & ~(f->Rmask | f->Gmask | f->Bmask)) | (uint32_t(r) << f->Rshift) |
                         (uint32_t(g) << f->Gshift) | (uint32_t(b) << f->Bshift);
            }
        }
    } else {
        for (int x = 0; x < copy.Width; ++x)
            for (int y = 0; y < copy.Height; ++y) {
                const uint32_t p = GetPixel(&copy, uint16_t(x), uint16_t(y));
                uint8_t r = 0, g = 0, b = 0, a = 0;
                GetRGBA(&copy, p, r, g, b, a);
                if (!IsReddish(r, g, b)) continue;
                PermuteColor(index, r, g, b);
                PutPixel(&copy, uint16_t(x), uint16_t(y), MapColor(&copy, r, g, b, a));
            }
    }
    Unlock(&copy);
    Blit(&copy, dst, srcRect, dstRect);
    SDL_FreeSurface(s);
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
    TLGraphic* mask = BuildColorMask(s);
    TLGraphic* g = GraphicFromSurface(s);
    static_cast<TLGLTexture*>(g->Data)->Overlay = mask;
    return g;
}

TLGraphic* TLMyBlitterGL::BuildColorMask(SDL_Surface* surface) {
    if (!LoadingPlayerSprite || HasGLSL || !surface) return nullptr;
    const uint32_t clear = SDL_MapRGBA(surface->format, 0, 0, 0, 0);
    int32_t pw = surface->w, ph = surface->h;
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
            uint8_t* m = reinterpret_cast<uint8_t*>(&mask[(size_t(y) * size_t(pw) + size_t(x)) * 4]);
            m[0] = m[1] = m[2] = r;
            m[3] = a;
            SurfacePutPixel(surface, x, y, clear);
        }
    SDL_UnlockSurface(surface);

    auto* t = new TLGLTexture;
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

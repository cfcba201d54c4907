/*
 * Draws through OpenGL by turning pictures into textures and blits into quads. Loading, text and
 * surface wrapping end in GraphicFromSurface, which uploads through SurfaceToTexture; Blit later
 * reads the texture record left in Data. The constructor has to run first, because it makes the GL
 * context and fixes TextureTarget, on which uploads, binds and texture coordinates depend. The
 * screen graphic is the exception: its Data is the SDL video surface, so Blit and FreeGraphic keep
 * it away from the texture code. Drawing shares the current GL colour, whose RGB should be white
 * between calls.
 */
#include "media/glblitter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "media/fontcommon.h"
#include "media/sdlblitter.h"
#include "platform/osfiles.h"

#ifndef GL_TEXTURE_RECTANGLE_ARB
#define GL_TEXTURE_RECTANGLE_ARB 0x84F5
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace zf {

GLenum TextureTarget = GLTexture2D;

namespace {

bool EnvSwitch(const char* name) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, "1") == 0;
}

// Compares whole words, because a plain substring search would also accept a longer extension name
// that merely begins with this one. Without a current GL context the list is null and the answer
// is false.
bool HasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    std::istringstream words(list);
    std::string w;
    while (words >> w)
        if (w == name) return true;
    return false;
}

TLGLTexture* TextureOf(TLGraphic* g) { return g ? static_cast<TLGLTexture*>(g->Data) : nullptr; }

// A decoded image in the screen's format with alpha; the image itself is freed.
// Null for a null image or a failed conversion.
SDL_Surface* DisplayAlphaOf(SDL_Surface* image) {
    if (!image) return nullptr;
    SDL_Surface* s = SDL_DisplayFormatAlpha(image);
    SDL_FreeSurface(image);
    return s;
}

}  // namespace

bool GLForcePowerOfTwo() { return EnvSwitch("ZF_GL_FORCE_POT"); }
bool GLNoGLSL() { return EnvSwitch("ZF_GL_NO_GLSL"); }

// Only four-byte pixels are judged by their masks. A surface with red mask 0x00FF0000 and blue
// mask 0x000000FF lies in memory as B, G, R, A and so gives GL_BGRA.
GLenum TextureFormatFor(const SDL_PixelFormat* format, GLenum fallback) {
    if (!format || format->BytesPerPixel != 4) return fallback;
    // Bytes in memory on a little-endian machine: the mask of the lowest byte
    // names the first channel.
    if (format->Rmask == 0x000000FFu && format->Bmask == 0x00FF0000u) return GLFormatRGBA;
    if (format->Bmask == 0x000000FFu && format->Rmask == 0x00FF0000u) return GLFormatBGRA;
    return fallback;
}

// Doubles from 2 until n fits: 100 gives 128, 128 stays 128, and 0 or 1 gives 2.
int32_t TLBlitterGL::NextPowerOfTwo(int32_t n) {
    int32_t p = 2;
    while (p < n) p *= 2;
    return p;
}

TLBlitterGL::TLBlitterGL(TLGraphic*& screen, int32_t w, int32_t h, int32_t bpp, uint32_t flags) {
    EnsureTTF();
    Flags = flags;
    // SDL 1.2 cannot take OpenGL attributes before its video is up.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(SDL_GetError());
    // Has to precede SetVideoMode, since SDL applies GL attributes when it creates the context.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The GL calls below need the context this makes. A virtual call from a constructor stays in
    // this class, so an override in a derived class would not be used here.
    screen = SetVideoMode(w, h, bpp, flags);

    TextureTarget = (!GLForcePowerOfTwo() && HasExtension("GL_ARB_texture_rectangle")) ? GLTextureRectangle
                                                                                         : GLTexture2D;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (std::max(w, h) > maxSize) {
        // The screen graphic goes with the failed blitter.
        delete TLBlitter::Screen;
        TLBlitter::Screen = nullptr;
        screen = nullptr;
        throw std::runtime_error("Your card can't use textures of required size");
    }

    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(TextureTarget);
    glClearColor(0, 0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the top left, so Blit and FillRect can pass screen
    // coordinates straight to glVertex2i.
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The texture is multiplied by the current colour, so white shows pictures unchanged.
    glColor4ub(255, 255, 255, 255);
}

TLGraphic* TLBlitterGL::SetVideoMode(int32_t w, int32_t h, int32_t bpp, uint32_t flags) {
    SDL_Surface* video = SDL_SetVideoMode(w, h, bpp, flags | SDL_OPENGL);
    if (!video) throw std::runtime_error(SDL_GetError());
    return AdoptVideoSurface(new TLGraphic, video, w, h, flags);
}

// A null surface gives a null graphic, so a failed load, conversion or text rendering passes
// through here without a check in the callers. The surface is consumed.
TLGraphic* TLBlitterGL::GraphicFromSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    auto* g = new TLGraphic;
    g->Width = surface->w;
    g->Height = surface->h;
    g->BitsPerPixel = surface->format->BitsPerPixel;
    // Comes last because it frees the surface whose size and depth are read above.
    g->Data = SurfaceToTexture(surface, GLFormatBGRA, true);
    return g;
}

TLGraphic* TLBlitterGL::CreateGraphic(int32_t w, int32_t h, uint8_t bpp) {
    SDL_Surface* s = NewAlphaSurface(Flags, w, h, bpp);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, 0);  // transparent black
    TLGraphic* g = GraphicFromSurface(s);
    g->Width = w;
    g->Height = h;
    g->BitsPerPixel = bpp;
    return g;
}

TLGraphic* TLBlitterGL::LoadGraphic(const std::string& fileName) {
    if (!FileExists(fileName)) return nullptr;
    return GraphicFromSurface(DisplayAlphaOf(IMG_Load(fileName.c_str())));
}

// The caller keeps its surface: the conversion makes a new one, and only that copy is freed after
// the upload.
TLGraphic* TLBlitterGL::MakeSurface(void* data, int32_t kind) {
    if (kind != 1)
        throw std::runtime_error("GL blitter can only accept SDL_Surface as data for MakeSurface()");
    auto* src = static_cast<SDL_Surface*>(data);
    if (!src) return nullptr;
    return GraphicFromSurface(SDL_DisplayFormatAlpha(src));
}

// Textures are not read back, so the pixel calls of this back end answer zero or do nothing.
uint32_t TLBlitterGL::GetPixel(TLGraphic*, uint16_t, uint16_t) { return 0; }

TLGraphic* TLBlitterGL::LoadGraphicFromMemory(const void* data, int32_t size) {
    // Uploaded as a texture, so that it can be drawn like any other graphic.
    if (!data || size <= 0) return nullptr;
    // The 1 makes SDL_image close the stream. The caller's bytes are needed only during this call,
    // as the picture is decoded before it returns.
    return GraphicFromSurface(DisplayAlphaOf(IMG_Load_RW(SDL_RWFromConstMem(data, size), 1)));
}

uint32_t TLBlitterGL::MapColor(TLGraphic*, uint8_t, uint8_t, uint8_t, uint8_t) { return 0; }

bool TLBlitterGL::ToggleFullScreen(TLGraphic*& screen) {
    if (!TLBlitter::Screen || !screen) return false;
    // SDL answers 1 only when the switch worked, so FullScreen keeps its value after a refusal.
    if (SDL_WM_ToggleFullScreen(static_cast<SDL_Surface*>(screen->Data)) != 1) return false;
    FullScreen = !FullScreen;
    return true;
}

TLGraphic* TLBlitterGL::RenderText(TLFont* font, const std::string& text, TLColor color) {
    return GraphicFromSurface(RenderTextSurface(font, text, color));
}


void TLBlitterGL::GetRGBA(TLGraphic*, uint32_t, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
    r = g = b = a = 0;
}

void TLBlitterGL::PutPixel(TLGraphic*, uint16_t, uint16_t, uint32_t) {}
void TLBlitterGL::Lock(TLGraphic*) {}
void TLBlitterGL::Unlock(TLGraphic*) {}

// Draws one quad at a scale of 1:1, cropping and never stretching: a 64-wide source part with a
// 40-wide dstRect shows its first 40 columns. dst supplies only the size limit where dstRect is
// null. The alpha comes from src, while the RGB of the current colour stays in force, which is how
// DrawColored tints a mask.
void TLBlitterGL::Blit(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect, const TLRect* dstRect) {
    TLGLTexture* t = TextureOf(src);
    if (!src || !dst || !t || src == TLBlitter::Screen) return;
    int32_t sx, sy, sw, sh;
    if (srcRect) {
        sx = srcRect->x;
        sy = srcRect->y;
        sw = srcRect->w;
        sh = srcRect->h;
    } else {
        sx = sy = 0;
        sw = std::min(src->Width, dst->Width);
        sh = std::min(src->Height, dst->Height);
    }
    int32_t dx = dstRect ? dstRect->x : 0;
    int32_t dy = dstRect ? dstRect->y : 0;
    int32_t dw = std::min(sw, dstRect ? int32_t(dstRect->w) : dst->Width);
    int32_t dh = std::min(sh, dstRect ? int32_t(dstRect->h) : dst->Height);
    // A source part reaching outside the picture is cut to it, as in 2-D (the
    // texture holds nothing there, or only padding).
    if (sx < 0) {
        // Moves the target by the part cut off, so the visible rest stays in place: sx = -3 with a
        // width of 10 becomes sx = 0, a width of 7 and dx three pixels further right.
        dx -= sx;
        dw += sx;
        sw += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        dh += sy;
        sh += sy;
        sy = 0;
    }
    dw = std::min(dw, src->Width - sx);
    dh = std::min(dh, src->Height - sy);
    // Keeps the source part as large as the quad; otherwise the texture would be squeezed into it.
    sw = std::min(sw, dw);
    sh = std::min(sh, dh);
    if (dw <= 0 || dh <= 0) return;

    float u0 = float(sx), v0 = float(sy), u1 = float(sx + sw), v1 = float(sy + sh);
    if (TextureTarget == GLTexture2D) {
        // Rectangle textures take texel coordinates as they are, but GL_TEXTURE_2D wants 0..1 over
        // the padded texture. A 100-wide picture in a 128-wide texture has U = 0.78125, so fu is
        // 1/128 and column 100 maps to 0.78125, the edge of the picture.
        const float fu = t->U / float(src->Width), fv = t->V / float(src->Height);
        u0 *= fu;
        u1 *= fu;
        v0 *= fv;
        v1 *= fv;
    }
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    // Only the alpha is replaced; a tint set by the caller survives.
    glColor4f(current[0], current[1], current[2], float(src->Alpha) / 255.0f);
    glBindTexture(TextureTarget, t->TexID);
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    glVertex2i(dx, dy);
    glTexCoord2f(u1, v0);
    glVertex2i(dx + dw, dy);
    glTexCoord2f(u1, v1);
    glVertex2i(dx + dw, dy + dh);
    glTexCoord2f(u0, v1);
    glVertex2i(dx, dy + dh);
    glEnd();
    glBindTexture(TextureTarget, 0);
}

// Frees the graphic with its texture and its colour mask, which goes through this same method. The
// screen loses only its TLGraphic here, and the blitter's pointer to it is cleared so that it does
// not dangle.
void TLBlitterGL::FreeGraphic(TLGraphic* g) {
    if (!g) return;
    if (g != TLBlitter::Screen && g->Data) {
        TLGLTexture* t = TextureOf(g);
        if (t->Overlay) FreeGraphic(t->Overlay);
        if (t->TexID) glDeleteTextures(1, &t->TexID);
        delete t;
        g->Data = nullptr;
    }
    if (g == TLBlitter::Screen) TLBlitter::Screen = nullptr;
    delete g;
}

void TLBlitterGL::Flip(TLGraphic*) { SDL_GL_SwapBuffers(); }
// Swapping buffers presents the whole frame, so the rectangle plays no part.
void TLBlitterGL::UpdateRect(TLGraphic* screen, const TLRect&) { Flip(screen); }

// Reads the colour with red in the lowest byte, so 0x000000FF fills red; the top byte is ignored
// and the fill is opaque.
void TLBlitterGL::FillRect(TLGraphic* target, const TLRect* rect, uint32_t color) {
    if (!target) return;
    const int32_t x = rect ? rect->x : 0;
    const int32_t y = rect ? rect->y : 0;
    const int32_t w = rect ? int32_t(rect->w) : target->Width;
    const int32_t h = rect ? int32_t(rect->h) : target->Height;
    // With texturing left on, the quad would take its colour from a texture instead of being
    // plain.
    glDisable(TextureTarget);
    glColor4ub(uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), 255);
    glBegin(GL_QUADS);
    glVertex2i(x, y);
    glVertex2i(x + w, y);
    glVertex2i(x + w, y + h);
    glVertex2i(x, y + h);
    glEnd();
    glEnable(TextureTarget);
    // Blit keeps the current RGB, so without this the next picture would be tinted with the fill
    // colour.
    glColor4ub(255, 255, 255, 255);
}

void TLBlitterGL::ShowCursor(bool visible) { SDL_ShowCursor(visible ? 1 : 0); }

GLuint TLBlitterGL::UploadTexture(int32_t w, int32_t h, int32_t components, GLenum format, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(TextureTarget, id);
    // Rows are read without padding bytes. With GL's default alignment of 4, a row of five 3-byte
    // pixels would be taken as 16 bytes instead of 15 and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(TextureTarget, 0, components, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    // GL's default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and would not show.
    glTexParameteri(TextureTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(TextureTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(TextureTarget, 0);
    return id;
}

// The caller owns the record returned. A null surface still gives one, with TexID 0, which
// FreeGraphic accepts.
TLGLTexture* TLBlitterGL::SurfaceToTexture(SDL_Surface* surface, GLenum format, bool freeSurface) {
    auto* t = new TLGLTexture;
    if (!surface) return t;
    const GLenum uploadFormat = TextureFormatFor(surface->format, format);
    const int bpp = surface->format->BytesPerPixel;
    SDL_LockSurface(surface);
    if (TextureTarget == GLTexture2D) {
        const int32_t pw = NextPowerOfTwo(surface->w), ph = NextPowerOfTwo(surface->h);
        t->U = float(surface->w) / float(pw);
        t->V = float(surface->h) / float(ph);
        // A padded copy, transparent black outside the picture; rows are tight.
        std::string padded(size_t(pw) * size_t(ph) * size_t(bpp), '\0');
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&padded[size_t(y) * size_t(pw) * size_t(bpp)],
                        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch, size_t(surface->w) * bpp);
        t->TexID = UploadTexture(pw, ph, bpp, uploadFormat, padded.data());
    } else {
        // The row length counts pixels, not bytes: a pitch of 400 at 4 bytes per pixel is 100. It
        // is set back to 0 afterwards because it is GL state that would distort later uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch / bpp);
        t->TexID = UploadTexture(surface->w, surface->h, bpp, uploadFormat, surface->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    SDL_UnlockSurface(surface);
    if (freeSurface) SDL_FreeSurface(surface);
    return t;
}

}  // namespace zf

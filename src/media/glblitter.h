#pragma once
// The OpenGL drawing back end: every graphic but the screen holds a texture, and
// a blit is one textured quad in a pixel-exact projection (y grows downwards).
#include <GL/gl.h>

#include "media/blitter.h"

namespace zf {

// What a graphic's Data points to in this back end.
struct TLGLTexture {
    float U = 1.0f;  // used width / texture width
    float V = 1.0f;  // used height / texture height
    GLuint TexID = 0;
    TLGraphic* Overlay = nullptr;  // the colour mask of a player sprite; freed with its owner
};

// GL_TEXTURE_2D (padded to power-of-two sides) or GL_TEXTURE_RECTANGLE_ARB,
// fixed by the constructor.
extern GLenum TextureTarget;

constexpr GLenum GLTexture2D = 0x0DE1;
constexpr GLenum GLTextureRectangle = 0x84F5;
constexpr GLenum GLFormatBGRA = 0x80E1;
constexpr GLenum GLFormatRGBA = 0x1908;

// Test switches read by the constructor (never set by players):
//   ZF_GL_FORCE_POT=1  use power-of-two padded 2-D textures even when the
//                      driver offers rectangle textures;
//   ZF_GL_NO_GLSL=1    CheckGLSL reports the shader extensions missing.
bool GLForcePowerOfTwo();
bool GLNoGLSL();

class TLBlitterGL : public virtual TLBlitter {
public:
    // Opens an OpenGL video mode, sets the caller's screen variable, picks the
    // texture target and sets up the projection. Throws std::runtime_error when
    // the mode cannot be opened or the screen is larger than the largest texture
    // ("Your card can't use textures of required size").
    TLBlitterGL(TLGraphic*& screen, int32_t w, int32_t h, int32_t bpp, uint32_t flags);

    TLGraphic* SetVideoMode(int32_t w, int32_t h, int32_t bpp, uint32_t flags) override;
    TLGraphic* CreateGraphic(int32_t w, int32_t h, uint8_t bpp) override;
    TLGraphic* LoadGraphic(const std::string& fileName) override;
    TLGraphic* MakeSurface(void* data, int32_t kind) override;
    uint32_t GetPixel(TLGraphic* g, uint16_t x, uint16_t y) override;
    TLGraphic* LoadGraphicFromMemory(const void* data, int32_t size) override;
    uint32_t MapColor(TLGraphic* graphic, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    bool ToggleFullScreen(TLGraphic*& screen) override;
    TLGraphic* RenderText(TLFont* font, const std::string& text, TLColor color) override;
    void GetRGBA(TLGraphic* graphic, uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b,
                 uint8_t& a) override;
    void PutPixel(TLGraphic* g, uint16_t x, uint16_t y, uint32_t pixel) override;
    void Lock(TLGraphic* g) override;
    void Unlock(TLGraphic* g) override;
    void Blit(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect,
              const TLRect* dstRect) override;
    void FreeGraphic(TLGraphic* g) override;
    void Flip(TLGraphic* screen) override;
    void UpdateRect(TLGraphic* screen, const TLRect& rect) override;
    void FillRect(TLGraphic* target, const TLRect* rect, uint32_t color) override;
    void ShowCursor(bool visible) override;

    // Uploads level 0 of a new texture on TextureTarget (linear filters) and
    // returns its name; the texture is unbound again.
    virtual GLuint UploadTexture(int32_t w, int32_t h, int32_t components, GLenum format,
                                 const void* pixels);
    // Turns a surface into a texture record (padded to power-of-two sides with
    // GL_TEXTURE_2D). The upload format follows the surface's colour masks;
    // format is the one used for a surface whose masks say nothing.
    virtual TLGLTexture* SurfaceToTexture(SDL_Surface* surface, GLenum format, bool freeSurface);

    // 2 for 1 and 2, else the smallest power of two at least n.
    static int32_t NextPowerOfTwo(int32_t n);

    // The flags given to the constructor (without SDL_OPENGL).
    uint32_t Flags = 0;

protected:
    // Makes a graphic of a surface with an alpha channel (freed here).
    TLGraphic* GraphicFromSurface(SDL_Surface* surface);
};

// The upload format for a 32-bit surface's masks: GL_BGRA when red is the third
// byte in memory, GL_RGBA when it is the first; fallback otherwise.
GLenum TextureFormatFor(const SDL_PixelFormat* format, GLenum fallback);

}  // namespace zf

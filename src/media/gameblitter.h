#pragma once
// The game's two blitters: images are scaled once at load from the 1024 x 768
// design space to the screen, and player sprites are drawn in the player's colour.
#include "media/glblitter.h"
#include "media/sdlblitter.h"

namespace zf {

// The raw 32-bit value the 2-D blitter fills with and keys out
// (R 0x11, G 0x23, B 0x31 in the usual screen format).
constexpr uint32_t ColorKey = 0x00112331;

// True once CheckGLSL found all four shader extensions.
extern bool HasGLSL;
// The linked player-colouring program made by BuildPlayerShader.
extern GLuint ShaderProgram;
// True only while the sprite loader loads a player sprite.
extern bool LoadingPlayerSprite;

// The recolouring rule shared by all three forms. A pixel is reddish when its
// red is above the threshold and above both green and blue (82 for the 2-D
// blitter and the mask builder: R > 82).
inline bool IsReddish(uint8_t r, uint8_t g, uint8_t b) { return r > 82 && r > g && r > b; }
// The colour a reddish (r, g, b) takes for the colour index: 0 unchanged,
// 1 (g, r, b), 2 (b, g, r), 3 (r, r, b), 4 (g, r, r), 5 (r, g, r); any other
// index leaves it unchanged.
void PermuteColor(int32_t index, uint8_t& r, uint8_t& g, uint8_t& b);
// The tint of the mask path for the index 0..5 (outside: red, as index 0).
TLColor PlayerTint(int32_t index);

class TLMyBlitterSDL : public TLBlitterSDL, public ILMyBlitter {
public:
    TLMyBlitterSDL(TLGraphic*& screen, int32_t w, int32_t h, int32_t bpp, uint32_t flags)
        : TLBlitterSDL(screen, w, h, bpp, flags) {}

    // A graphic filled with ColorKey, keyed out.
    TLGraphic* CreateGraphic(int32_t w, int32_t h, uint8_t bpp) override;
    // Flattens the image onto ColorKey and scales it to the screen. A missing or
    // undecodable file is fatal (FatalError naming the file).
    TLGraphic* LoadGraphic(const std::string& fileName) override;
    void DrawColored(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect, const TLRect* dstRect,
                     int32_t index) override;
};

class TLMyBlitterGL : public TLBlitterGL, public ILMyBlitter {
public:
    TLMyBlitterGL(TLGraphic*& screen, int32_t w, int32_t h, int32_t bpp, uint32_t flags)
        : TLBlitterGL(screen, w, h, bpp, flags) {}

    TLGraphic* CreateGraphic(int32_t w, int32_t h, uint8_t bpp) override;
    // Keeps the alpha channel and scales to the screen; a player sprite loaded
    // without GLSL gets its colour mask. Missing or undecodable files are fatal.
    TLGraphic* LoadGraphic(const std::string& fileName) override;
    void DrawColored(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect, const TLRect* dstRect,
                     int32_t index) override;
    // The grey mask of the reddish parts (which it clears in the surface), or
    // null unless a player sprite is being loaded and GLSL is missing.
    TLGraphic* BuildColorMask(SDL_Surface* surface);
};

// Tests the four shader extensions in order; logs the first one missing.
void CheckGLSL();
// Compiles and links the player shader; throws std::runtime_error
// ("Shader object error: " + the driver's log) on failure.
void BuildPlayerShader();

// The video start's choice of back end: with useOpenGL, a TLMyBlitterGL with
// its texture log line, the GLSL test and the shader; when any of that fails, the
// error is logged, the OpenGL blitter is freed, a TLMyBlitterSDL takes over and
// "Options/Video/OpenGL" is switched off in Config. Without useOpenGL the 2-D
// blitter directly. Sets Blitter and Screen (W x H = ResX x ResY, 32 bits).
// When the 2-D video mode cannot be opened either, the error is fatal
// ("Unable to set the video mode: " + SDL's text).
void StartGameBlitter(bool useOpenGL, uint32_t flags);

// Scales a surface from the design space to the screen (ResX x ResY) with
// SDL_gfx smoothing; returns the surface itself at 1024 x 768. On a new result
// the input is freed. Null when the zoom fails (the input is then kept).
SDL_Surface* ScaleToScreen(SDL_Surface* work);

}  // namespace zf

/*
 * Runs each test in a fresh OpenGL window and lets it check single pixels of the result. Open
 * passes the wanted paths to the blitter through environment variables, creates it, then sets up
 * the shader; TearDown undoes this together with the global state. Test pictures are written as
 * PNG files and loaded through the blitter's normal loader.
 */
#pragma once
// An OpenGL game blitter in an Xvfb window, with read-back of the frame.
#include <GL/gl.h>

#include "../media/testimages.h"
#include "media/gameblitter.h"
#include "shell/config.h"
#include "xvfb.h"

namespace zf::testgl {

using testimg::RGBA;

struct GLMode {
    bool powerOfTwo;  // force padded 2-D textures
    bool noGLSL;      // force the tinted-mask colouring
};

inline std::string ModeName(const ::testing::TestParamInfo<GLMode>& info) {
    return std::string(info.param.powerOfTwo ? "Padded" : "Rect") + (info.param.noGLSL ? "Mask" : "Shader");
}

class GLFixture : public ::testing::Test {
protected:
    void Open(GLMode mode, int w = 256, int h = 256) {
        // Both variables must be settled before the blitter is created, and are cleared when not
        // wanted so that no earlier setting leaks in.
        if (mode.powerOfTwo) setenv("ZF_GL_FORCE_POT", "1", 1);
        else unsetenv("ZF_GL_FORCE_POT");
        if (mode.noGLSL) setenv("ZF_GL_NO_GLSL", "1", 1);
        else unsetenv("ZF_GL_NO_GLSL");
        ResX = 1024;
        ResY = 768;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError() << " on " << std::getenv("DISPLAY");
        blitter = new TLMyBlitterGL(Screen, w, h, 32, 0);
        Blitter = blitter;
        CheckGLSL();
        if (HasGLSL) BuildPlayerShader();
        height = h;
    }
    void TearDown() override {
        if (blitter) {
            blitter->FreeGraphic(Screen);
            Screen = nullptr;
            delete blitter;
            blitter = nullptr;
        }
        // The program belonged to the context that is now gone, so later tests must not find its
        // name.
        HasGLSL = false;
        ShaderProgram = 0;
        SDL_Quit();
        unsetenv("ZF_GL_FORCE_POT");
        unsetenv("ZF_GL_NO_GLSL");
    }
    RGBA Pixel(int x, int y) {
        RGBA c{};
        // OpenGL counts rows from the bottom: y = 0 in a frame 256 high is row 255.
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &c);
        return c;
    }
    TLGraphic* LoadPattern(const std::string& name, int w, int h,
                           const std::function<RGBA(int, int)>& pixel, bool playerSprite = false) {
        const std::string path = dir.str() + name;
        testimg::WritePNG(path, w, h, pixel);
        LoadingPlayerSprite = playerSprite;
        TLGraphic* g = blitter->LoadGraphic(path);
        LoadingPlayerSprite = false;
        return g;
    }
    TLGLTexture* Texture(TLGraphic* g) { return static_cast<TLGLTexture*>(g->Data); }

    TLMyBlitterGL* blitter = nullptr;
    int height = 0;
    testimg::TempDir dir;
};

// Alpha is not compared, so the alpha of an expected colour has no effect.
inline bool Near(RGBA a, RGBA b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Show(RGBA c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

}  // namespace zf::testgl

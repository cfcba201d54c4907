/*
 * Opens the video back end and leaves it in Blitter and Screen. The OpenGL steps depend on their
 * order: the constructor makes the context and fixes the texture target, CheckGLSL fetches the
 * shader entry points, and BuildPlayerShader calls them. Missing GLSL alone is no failure, but a
 * std::exception from one of these steps leads to the 2-D blitter.
 */
#include <stdexcept>

#include "media/gameblitter.h"
#include "shell/config.h"

namespace zf {

namespace {

// The 2-D blitter; without it there is no picture at all.
TLMyBlitterSDL* OpenTwoD(uint32_t flags) {
    try {
        return new TLMyBlitterSDL(Screen, ResX, ResY, 32, flags);
    } catch (const std::exception& e) {
        FatalError(std::string("Unable to set the video mode: ") + e.what());
    }
}

}  // namespace

void StartGameBlitter(bool useOpenGL, uint32_t flags) {
    if (useOpenGL) {
        // Stays null when the constructor throws, so the handler then has no object to free; a
        // throw from BuildPlayerShader arrives with it set.
        TLMyBlitterGL* gl = nullptr;
        try {
            gl = new TLMyBlitterGL(Screen, ResX, ResY, 32, flags);
            Blitter = gl;
            Log(0, TextureTarget == GLTexture2D ? "Using normal 2D textures with padding"
                                                : "Using rectangle textures extension");
            CheckGLSL();
            Log(0, std::string("Has GLSL: ") + (HasGLSL ? "True" : "False"));
            if (HasGLSL) BuildPlayerShader();
            return;
        } catch (const std::exception& e) {
            Log(2, std::string("Error creating OpenGL context: ") + e.what());
            // The OpenGL blitter is given up: its screen graphic and the object go.
            if (gl) {
                delete gl->TLBlitter::Screen;
                gl->TLBlitter::Screen = nullptr;
                delete gl;
            }
            Blitter = nullptr;
            Screen = nullptr;
            Blitter = OpenTwoD(flags);
            if (Config) Config->SetValue("Options/Video/OpenGL", false);
            Log(1, "Reverting to SDL video backend");
            return;
        }
    }
    Blitter = OpenTwoD(flags);
}

}  // namespace zf

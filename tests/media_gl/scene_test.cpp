// The OpenGL start with its log lines, and one test scene drawn by every back
// end (a background, a player sprite in all six colours and a faded text),
// saved as screenshots and compared.
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../media/startfixture.h"
#include "glfixture.h"

namespace zf::testgl {
namespace {

::testing::Environment* const xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

class GLStart : public testimg::StartFixture {
protected:
    void SetUp() override { Start(640, 480); }
    void TearDown() override {
        // The base class shuts the game down first; the OpenGL globals and variables are reset
        // afterwards, so that later tests start from the defaults.
        StartFixture::TearDown();
        HasGLSL = false;
        ShaderProgram = 0;
        unsetenv("ZF_GL_FORCE_POT");
        unsetenv("ZF_GL_NO_GLSL");
    }
};

TEST_F(GLStart, OpenGLStartsAndLogsItsTexturesAndShaders) {
    struct Case {
        bool pot, noGLSL;
        // The expected log lines in their order; an empty string fills an unused place and is
        // skipped.
        const char* lines[3];
    };
    const Case cases[] = {
        {false, false, {"STATUS: Using rectangle textures extension\r\n", "STATUS: Has GLSL: True\r\n", ""}},
        {true, true,
         {"STATUS: Using normal 2D textures with padding\r\n",
          "WARNING: Extension GL_ARB_SHADER_OBJECTS not fund, disabling GLSL coloring\r\n",
          "STATUS: Has GLSL: False\r\n"}},
    };
    for (const Case& c : cases) {
        // The variables are only set here and stay set until TearDown, so the case without them
        // has to come first.
        if (c.pot) setenv("ZF_GL_FORCE_POT", "1", 1);
        if (c.noGLSL) setenv("ZF_GL_NO_GLSL", "1", 1);
        StartLog();
        StartGameBlitter(true, 0);
        ASSERT_NE(dynamic_cast<TLMyBlitterGL*>(Blitter), nullptr);
        EXPECT_EQ(CurrentBlitter, static_cast<TLBlitter*>(Blitter));
        EXPECT_EQ(Screen->Width, 640);
        EXPECT_EQ(HasGLSL, !c.noGLSL);
        EXPECT_EQ(HasGLSL, ShaderProgram != 0);
        const std::string log = LogText();
        // Each search starts at the previous match, so the lines must appear in the given order.
        // After a miss the position stays put and the remaining lines are still checked.
        size_t at = 0;
        for (const char* line : c.lines) {
            if (!*line) continue;
            const size_t found = log.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "in\n" << log;
            at = found == std::string::npos ? at : found;
        }
        EXPECT_TRUE(Config->GetValue("Options/Video/OpenGL", true));
        // The screen is released through the blitter, so it goes first. The globals are then
        // cleared for the next start in this loop.
        Blitter->FreeGraphic(Screen);
        Screen = nullptr;
        FreeCurrentBlitter();
        HasGLSL = false;
        ShaderProgram = 0;
    }
}

// ----------------------------------------------------------------- the scene

RGBA Mix(RGBA a, RGBA b, float t) {
    // t = 0 gives the first colour and t = 1 the second: 0 and 200 at 0.25 give 50. t is not
    // clamped, so callers must keep the result within a byte.
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return RGBA{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// A sewer floor in the design size: blue-grey tiles with dark mortar and a wet sheen.
RGBA Floor(int x, int y) {
    const RGBA mortar{0x1d, 0x22, 0x26, 255}, tileA{0x3a, 0x44, 0x4c, 255}, tileB{0x56, 0x62, 0x6b, 255};
    // Tiles repeat every 128 pixels, and the first 4 columns and rows of each are mortar.
    const int tx = x % 128, ty = y % 128;
    if (tx < 4 || ty < 4) return mortar;
    // The tile's column plus its row decides the shade, as on a chessboard: (130, 10) is in column
    // 1, row 0, so it is odd and takes tileA.
    const bool odd = ((x / 128) + (y / 128)) % 2 != 0;
    RGBA c = odd ? tileA : tileB;
    // The sheen peaks at a quarter at (700, 250) and fades smoothly; some 245 pixels away it is
    // down to about 0.09.
    const float sheen = 0.25f * std::exp(-((x - 700.0f) * (x - 700.0f) + (y - 250.0f) * (y - 250.0f)) / 60000.0f);
    c = Mix(c, RGBA{0x7d, 0x8a, 0x92, 255}, sheen);
    // The distance to the nearest border of the 1024 x 768 picture, in units of 120 pixels. At 30
    // pixels it is 0.25, so three quarters of the dark border colour are mixed in.
    const float edge = std::min({x, y, 1023 - x, 767 - y}) / 120.0f;
    return edge < 1.0f ? Mix(RGBA{0x12, 0x15, 0x18, 255}, c, edge) : c;
}

// A crew member from above, facing up: red armour plates take the player colour.
RGBA Figure(int x, int y) {
    // Distances are taken from the pixel's centre, hence the half. The parts are tested from front
    // to back and the first hit wins, so the order of the checks decides what covers what.
    auto d = [x, y](float cx, float cy) { return std::hypot(x + 0.5f - cx, y + 0.5f - cy); };
    const RGBA none{0, 0, 0, 0};
    const RGBA outline{0x12, 0x15, 0x18, 255};
    // The weapon, ahead of the figure.
    if (x >= 46 && x < 54 && y >= 4 && y < 34) {
        if (y < 8) return RGBA{0x8b, 0xe0, 0x4e, 255};
        return (x == 46 || x == 53) ? outline : RGBA{0x6f, 0x7a, 0x80, 255};
    }
    const float body = d(50, 54);
    if (body < 30) {
        const float helmet = d(50, 46);
        if (helmet < 15) {
            if (helmet > 13.5f) return outline;
            if (y < 44 && std::abs(x - 50) < 10) return RGBA{0x6f, 0xa3, 0xb0, 255};  // visor
            return Mix(RGBA{0xa9, 0xb3, 0xb8, 255}, RGBA{0x6f, 0x7a, 0x80, 255}, (x + y - 80) / 40.0f);
        }
        // The shoulder plates sit at x = 26 and 74 inside the body's circle test, so whatever
        // reaches beyond radius 30 is cut off.
        for (float cx : {26.0f, 74.0f}) {
            const float plate = d(cx, 52);
            if (plate < 13) {
                if (plate > 11.5f) return outline;
                // The shade runs from 0 at the upper left through 0.5 at the plate's centre to 1
                // at the lower right.
                const float light = std::clamp((x - cx + y - 52) / 26.0f + 0.5f, 0.0f, 1.0f);
                return Mix(RGBA{0xff, 0x4a, 0x3a, 255}, RGBA{0x8a, 0x10, 0x10, 255}, light);
            }
        }
        if (y > 68 && std::abs(x - 50) < 10) return RGBA{0x6f, 0x7a, 0x80, 255};  // tank
        if (body > 28) return outline;
        return Mix(RGBA{0x56, 0x62, 0x6b, 255}, RGBA{0x3a, 0x44, 0x4c, 255}, (x + y - 60) / 80.0f);
    }
    const float shadow = d(55, 59);
    // The shadow is centred 5 pixels right of and below the body and thins out towards its rim: at
    // distance 22 the alpha is 90 / 3 = 30. This gives the comparison some soft blending.
    if (shadow < 33) return RGBA{0, 0, 0, uint8_t(90 * (1 - shadow / 33))};
    return none;
}

SDL_Surface* ReadFrame(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    std::vector<uint8_t> rows(size_t(w) * h * 3);
    // Rows are packed without padding. With a wider alignment, a width whose rows are not a
    // multiple of 4 bytes would write past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    SDL_LockSurface(s);
    // OpenGL delivers the bottom row first, so the rows are turned over. They are copied one by
    // one because the surface's pitch may be larger than w * 3.
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &rows[size_t(h - 1 - y) * w * 3], size_t(w) * 3);
    SDL_UnlockSurface(s);
    return s;
}

class SceneTest : public GLFixture {
protected:
    static std::string ShotDir() {
        const char* env = std::getenv("ZF_SCREENSHOT_DIR");
        const std::string d = env ? env : (std::filesystem::current_path() / "screenshots").string();
        std::filesystem::create_directories(d);
        return d + "/";
    }
    // Draws the scene with Blitter onto Screen and gives back the frame (24-bit).
    SDL_Surface* DrawScene(bool gl) {
        const std::string bg = dir.str() + "floor.png", fig = dir.str() + "figure.png";
        testimg::WritePNG(bg, 1024, 768, Floor);
        testimg::WritePNG(fig, 100, 100, Figure);
        TLGraphic* floor = Blitter->LoadGraphic(bg);
        // The flag is raised for the figure alone, so the red-free floor and the text are loaded
        // as ordinary graphics.
        LoadingPlayerSprite = true;
        TLGraphic* figure = Blitter->LoadGraphic(fig);
        LoadingPlayerSprite = false;
        TLFont* font = Blitter->LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 48,
                                         TLColor{220, 220, 100, 0});

        Blitter->FillRect(Screen, nullptr, 0);
        TLRect all = MakeRect(0, 0, uint16_t(floor->Width), uint16_t(floor->Height));
        Blitter->Blit(floor, Screen, nullptr, &all);
        for (int i = 0; i < 6; ++i) {
            TLRect at = MakeRect(int16_t(ScaleX(int16_t(40 + i * 160))), int16_t(ScaleY(220)),
                                 uint16_t(figure->Width), uint16_t(figure->Height));
            Blitter->DrawColored(figure, Screen, nullptr, &at, i);
        }
        TLGraphic* text = Blitter->RenderText(font, "Round over", font->Color);
        Blitter->SetAlpha(text, 128);
        TLRect textAt = MakeRect(int16_t(ScaleX(260)), int16_t(ScaleY(520)), uint16_t(text->Width),
                                 uint16_t(text->Height));
        Blitter->Blit(text, Screen, nullptr, &textAt);
        Blitter->FreeGraphic(text);
        Blitter->FreeFont(font);
        Blitter->FreeGraphic(figure);
        Blitter->FreeGraphic(floor);

        SDL_Surface* frame;
        if (gl) {
            // The frame is read before Flip, since the back buffer's content is undefined after a
            // swap.
            frame = ReadFrame(Screen->Width, Screen->Height);
        } else {
            SDL_Surface* video = static_cast<SDL_Surface*>(Screen->Data);
            // The copy has the same 24-bit layout as ReadFrame's surface, so the saved shots can
            // be compared byte by byte.
            frame = SDL_CreateRGBSurface(SDL_SWSURFACE, video->w, video->h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
            SDL_BlitSurface(video, nullptr, frame, nullptr);
        }
        Blitter->Flip(Screen);
        return frame;
    }
    void TearDown() override {
        // The test calls this after every run and the framework calls it once more at the end.
        // Cleared pointers keep the second call from freeing anything twice. The SDL blitter must
        // go before the base class calls SDL_Quit.
        if (sdl) {
            sdl->FreeGraphic(Screen);
            Screen = nullptr;
            delete sdl;
            sdl = nullptr;
            Blitter = nullptr;
        }
        GLFixture::TearDown();
    }
    TLMyBlitterSDL* sdl = nullptr;
};

// Averages the absolute difference over all colour bytes, on a scale of 0 to 255. Both surfaces
// must be 24-bit, and b at least as large as a.
double MeanDifference(SDL_Surface* a, SDL_Surface* b) {
    double sum = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w * 3; ++x)
            sum += std::abs(int(static_cast<uint8_t*>(a->pixels)[y * a->pitch + x]) -
                            int(static_cast<uint8_t*>(b->pixels)[y * b->pitch + x]));
    return sum / (double(a->w) * a->h * 3);
}

SDL_Surface* LoadShot(const std::string& path) { return SDL_LoadBMP(path.c_str()); }

TEST_F(SceneTest, EveryBackEndDrawsTheSameScene) {
    const std::string shots = ShotDir();
    struct Run {
        const char* name;
        bool gl, noGLSL;
    };
    const Run runs[] = {{"scene-2d.bmp", false, false}, {"scene-gl-shader.bmp", true, false},
                        {"scene-gl-mask.bmp", true, true}};
    for (const Run& run : runs) {
        if (run.gl) {
            Open(GLMode{false, run.noGLSL}, 640, 480);
            // These come after Open, which sets the resolution to 1024 x 768 itself; the positions
            // scaled in DrawScene must fit the 640 x 480 window.
            ResX = 640;
            ResY = 480;
        } else {
            ResX = 640;
            ResY = 480;
            ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
            sdl = new TLMyBlitterSDL(Screen, 640, 480, 32, 0);
            Blitter = sdl;
        }
        SDL_Surface* frame = DrawScene(run.gl);
        ASSERT_EQ(SDL_SaveBMP(frame, (shots + run.name).c_str()), 0);
        SDL_FreeSurface(frame);
        // Each back end is taken down completely before the next starts, as they share Screen,
        // Blitter and SDL's video.
        TearDown();
    }
    SDL_Surface* flat = LoadShot(shots + "scene-2d.bmp");
    SDL_Surface* shader = LoadShot(shots + "scene-gl-shader.bmp");
    SDL_Surface* mask = LoadShot(shots + "scene-gl-mask.bmp");
    ASSERT_TRUE(flat && shader && mask);
    // Small differences in rounding and filtering are allowed. The mask gets a wider limit because
    // it tints instead of swapping channels, for the first player too.
    EXPECT_LT(MeanDifference(flat, shader), 3.0);
    EXPECT_LT(MeanDifference(flat, mask), 4.0);
    SDL_FreeSurface(flat);
    SDL_FreeSurface(shader);
    SDL_FreeSurface(mask);
}

}  // namespace
}  // namespace zf::testgl

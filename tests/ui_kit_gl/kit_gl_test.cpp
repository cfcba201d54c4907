// The modal pieces of the kit on the OpenGL back end, read back from the
// presented frame: the key prompt over a freshly drawn screen and the message
// box. OpenGL keeps nothing of the last frame after a flip, so whatever the
// prompt shows must have been drawn for it.
#include <GL/gl.h>

#include <cstring>

#include "../media_gl/xvfb.h"
#include "../ui_kit/kit_fixture.h"
#include "ui/inputs.h"
#include "ui/messagebox.h"

namespace zf::kittest {
namespace {

::testing::Environment* const xvfb = ::testing::AddGlobalTestEnvironment(new testgl::XvfbEnvironment);

// A presented frame: rows from the top, 0xRRGGBB.
struct CapturedFrame {
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[size_t(y) * 1024 + size_t(x)]; }
    // How many pixels of a rectangle are near the colour.
    int CountNear(int x0, int y0, int w, int h, uint32_t rgb) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint32_t p = At(x, y);
                int d = 0;
                for (int s = 0; s < 24; s += 8)
                    d = std::max(d, std::abs(int((p >> s) & 0xFF) - int((rgb >> s) & 0xFF)));
                n += d <= 24;
            }
        return n;
    }
};

// The back buffer as it is presented.
CapturedFrame ReadBack() {
    std::vector<uint8_t> raw(size_t(1024) * 768 * 4);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    CapturedFrame f;
    f.Pixels.resize(size_t(1024) * 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const uint8_t* c = &raw[(size_t(767 - y) * 1024 + size_t(x)) * 4];
            f.Pixels[size_t(y) * 1024 + size_t(x)] = (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
        }
    return f;
}

// Keeps every presented frame, and then fills the back buffer with blue: what
// OpenGL leaves there after a swap is undefined, so nothing drawn before a
// flip may show after it.
class CapturingBlitter : public TLMyBlitterGL {
public:
    using TLMyBlitterGL::TLMyBlitterGL;
    std::vector<CapturedFrame> Presented;
    void Flip(TLGraphic* screen) override {
        Presented.push_back(ReadBack());
        TLMyBlitterGL::Flip(screen);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

class KitGLTest : public ::testing::Test {
public:
    static inline fs::path Root;

    void SetUp() override {
        char pattern[] = "/tmp/zf_uikit_gl_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        SetGameDir(Root.string() + "/");
        ConfigDir = Root.string() + "/user/";
        fs::create_directories(ConfigDir);
        EndOfRunProc = nullptr;
        GfxDir = Root.string() + "/gfx/";
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        WriteFrames(fs::path(GfxDir) / "menu" / "buttons" / "keys", "button", 0, 3, 90, 36, 0xC0A030);
        ResX = 1024;
        ResY = 768;
        blitter = new CapturingBlitter(Screen, 1024, 768, 32, 0);
        Blitter = blitter;
        ScreenFont = Blitter->LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20,
                                       TLColor{240, 240, 60, 0});
        ASSERT_NE(ScreenFont, nullptr);
        SoundEnabled = false;
        StartLog();
        UiPollEvent = [this](SDL_Event* e) {
            // a loop that never ends its wait fails the test instead of hanging
            if (++totalPolls > 100000) {
                ADD_FAILURE() << "the loop did not end";
                *e = KeyDown(SDLK_RETURN, 13);
                return 1;
            }
            if (events.empty() && onIdle) onIdle();
            if (events.empty()) return 0;
            *e = events.front();
            events.pop_front();
            return 1;
        };
        UiDelay = [](uint32_t) {};
    }

    void TearDown() override {
        ResetUiSeams();
        Blitter->FreeFont(ScreenFont);
        blitter->FreeGraphic(Screen);
        Screen = nullptr;
        Blitter = nullptr;
        delete blitter;
        SDL_Quit();
        std::error_code ec;
        fs::remove_all(Root, ec);
    }

    static void Save(const CapturedFrame& f, const std::string& name) {
        const char* dir = std::getenv("ZF_UIKIT_SHOTS");
        if (!dir) return;
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1024, 768, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        for (int y = 0; y < 768; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &f.Pixels[size_t(y) * 1024], 1024 * 4);
        SDL_SaveBMP(s, (std::string(dir) + "/" + name).c_str());
        SDL_FreeSurface(s);
    }

    CapturingBlitter* blitter = nullptr;
    std::deque<SDL_Event> events;
    std::function<void()> onIdle;
    int totalPolls = 0;
};

TEST_F(KitGLTest, KeyPromptDrawsOverAFreshScreen) {
    class Form : public TLBaseForm {};
    Form form;
    auto* edit = new TLEdit(nullptr, form.Widgets.get(), 200);
    edit->BackColor = TLColor{200, 30, 30, 0};
    edit->Place(100, 100, emAny, "");
    // a frame of another screen was presented last
    Blitter->FillRect(Screen, nullptr, PackColor(0, 0, 255));
    Blitter->Flip(Screen);
    Blitter->FillRect(Screen, nullptr, PackColor(0, 0, 255));
    Blitter->Flip(Screen);

    // the backdrop every screen starts its frame with
    WriteImage(Root / "menu.png", 1024, 768, 0x303030);
    MenuBackground = Blitter->LoadGraphic((Root / "menu.png").string());

    TLKeyMessage prompt("Press a key");
    uint32_t editPixel = 0;
    int textPixels = 0, bluePixels = 0, polls = 0;
    onIdle = [&] {
        if (++polls != 1) return;  // the prompt is up: look, then press the key
        ASSERT_FALSE(blitter->Presented.empty());
        const CapturedFrame& f = blitter->Presented.back();
        editPixel = f.At(edit->X + 3, edit->Y + 3);
        textPixels = f.CountNear(prompt.X + 50, prompt.Y + 3, 160, 28, 0xF0F03C);
        bluePixels = f.CountNear(0, 0, 1024, 768, 0x0000FF);
        Save(f, "keyprompt_gl.bmp");
        events.push_back(KeyDown(SDLK_q, 'q'));
    };
    EXPECT_EQ(prompt.Execute(500, 450, &form), SDLK_q);
    EXPECT_EQ(editPixel, 0xC81E1Eu);  // the screen below, drawn for the prompt
    EXPECT_GT(textPixels, 30);        // and the prompt over it
    EXPECT_EQ(bluePixels, 0);         // nothing of the old frame
    Blitter->FreeGraphic(MenuBackground);
    MenuBackground = nullptr;
}

TEST_F(KitGLTest, MessageBoxFrame) {
    TLMessage box;
    int frames = 0;
    uint32_t inBox = 0, outside = 0;
    int buttonPixels = 0, textPixels = 0;
    onIdle = [&] {
        if (++frames != 2) return;  // after the first frame
        ASSERT_FALSE(blitter->Presented.empty());
        const CapturedFrame& f = blitter->Presented.back();
        inBox = f.At(box.X + 4, box.Y + 4);
        outside = f.At(box.X - 4, box.Y - 4);
        buttonPixels = f.CountNear(box.ButtonRect.x, box.ButtonRect.y, box.ButtonRect.w, box.ButtonRect.h, 0xC0A030);
        const TLRect& line = box.LineRects.at(0);
        textPixels = f.CountNear(line.x, line.y, line.w, line.h, 0xF0F03C);
        Save(f, "messagebox_gl.bmp");
        events.push_back(KeyDown(SDLK_RETURN, 13));
    };
    box.Show(512, 384, "Host closed the game", false);
    EXPECT_EQ(inBox, 0x005032u);
    EXPECT_EQ(outside, 0x000000u);
    EXPECT_GT(buttonPixels, 100);
    EXPECT_GT(textPixels, 30);
}

}  // namespace
}  // namespace zf::kittest

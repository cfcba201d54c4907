// Choosing the back end at the start of the video.
#include <sys/wait.h>

#include <fstream>

#include "mediafixture.h"
#include "startfixture.h"

namespace zf {
namespace {

class StartBlitterTest : public testimg::StartFixture {
protected:
    void SetUp() override { Start(800, 600); }
};

TEST_F(StartBlitterTest, WithoutOpenGLTheTwoDBlitterTakesOverAndTheOptionGoesOff) {
    // The dummy video driver has no OpenGL.
    StartGameBlitter(true, 0x4000);
    ASSERT_NE(Blitter, nullptr);
    EXPECT_NE(dynamic_cast<TLMyBlitterSDL*>(Blitter), nullptr);
    EXPECT_EQ(CurrentBlitter, static_cast<TLBlitter*>(Blitter));
    ASSERT_NE(Screen, nullptr);
    EXPECT_EQ(Screen->Width, 800);
    EXPECT_EQ(Screen->Height, 600);
    // The fresh configuration has no such option and would return the default true, so false
    // proves that the fallback stored it.
    EXPECT_FALSE(Config->GetValue("Options/Video/OpenGL", true));
    const std::string log = LogText();
    const size_t error = log.find("ERROR: Error creating OpenGL context: ");
    const size_t revert = log.find("WARNING: Reverting to SDL video backend");
    EXPECT_NE(error, std::string::npos);
    EXPECT_NE(revert, std::string::npos);
    // The reason has to stand in the log before the notice of the switch.
    EXPECT_LT(error, revert);
}

TEST_F(StartBlitterTest, TwoDOnRequestLeavesTheOptionAlone) {
    StartGameBlitter(false, 0x4000);
    EXPECT_NE(dynamic_cast<TLMyBlitterSDL*>(Blitter), nullptr);
    // Here true is also the default, so this shows that no false was stored.
    EXPECT_TRUE(Config->GetValue("Options/Video/OpenGL", true));
    EXPECT_EQ(LogText().find("OpenGL"), std::string::npos);
}

// The statement runs in the child process, so the changed driver variable does not reach other
// tests. With an unknown driver SDL has no video, and the 2-D fallback fails as well.
TEST(StartWithoutVideo, NoVideoModeAtAllIsFatalAndSaysWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            StartGameBlitter(true, 0);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        "Unable to set the video mode: .+");
}

TEST(BlitterLifetime, AFreedBlitterIsNoLongerCurrent) {
    {
        // The constructor fills in this variable, so the global Screen stays out of the test.
        TLGraphic* screen = nullptr;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        auto* b = new TLMyBlitterSDL(screen, 64, 64, 32, 0);
        EXPECT_EQ(CurrentBlitter, static_cast<TLBlitter*>(b));
        b->FreeGraphic(screen);
        delete b;
        EXPECT_EQ(CurrentBlitter, nullptr);
        SDL_Quit();
    }
    // The smallest result is 2, even for 1. Exact powers stay as they are, and anything else goes
    // up: 600 to 1024, 1025 to 2048.
    EXPECT_EQ(TLBlitterGL::NextPowerOfTwo(1), 2);
    EXPECT_EQ(TLBlitterGL::NextPowerOfTwo(2), 2);
    EXPECT_EQ(TLBlitterGL::NextPowerOfTwo(3), 4);
    EXPECT_EQ(TLBlitterGL::NextPowerOfTwo(600), 1024);
    EXPECT_EQ(TLBlitterGL::NextPowerOfTwo(1024), 1024);
    EXPECT_EQ(TLBlitterGL::NextPowerOfTwo(1025), 2048);
}

}  // namespace
}  // namespace zf

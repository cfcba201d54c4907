// A player's evening with the real game in its own X server, once with each
// drawing back end: the splashes, the main menu, a local game of two people
// and a computer player, the final scores, the settings (a key rebound, the
// sound volume changed), the credits and the closing sequence. Afterwards the
// configuration holds the new key and volume and the log holds no error.
//
// Every screen is photographed on the way into tests/window/shots/<back end>/
// of the build folder.
#include <gtest/gtest.h>

#include <SDL/SDL_ttf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../platform/testutil.h"
#include "game_window.h"

namespace zf::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Milliseconds from a key on a splash until a photograph shows the change.
constexpr long long SplashSkipBound = 2500;

class PlayTest : public ::testing::TestWithParam<bool>, protected GameWindow {
protected:
    void SetUp() override { PrepareHome(GetParam(), GetParam() ? "opengl" : "sdl"); }
    void TearDown() override { StopGame(); }
};

TEST_P(PlayTest, AnEveningFromTheSplashesToTheClosingSequence) {
    Start();
    ASSERT_GT(pid, 0) << "the game did not start\n" << Log() << ReadFile(home / "stderr.txt");
    ASSERT_TRUE(WaitFor([&] { return Log().find("Use OpenGL: ") != std::string::npos; }, 30s))
        << Log() << ReadFile(home / "stderr.txt");
    EXPECT_NE(Log().find(std::string("Use OpenGL: ") + (GetParam() ? "True" : "False")),
              std::string::npos);

    // The maker's logo, then the title: a key skips each at once (each would
    // stay for 5000 ms otherwise). Either back end takes the key within a
    // frame; the title shows some 300 ms after the key on the logo, the menu
    // (built when the title has gone) within a second of the key on the title
    // on a busy machine. The bound adds the photographs and stays below the
    // time a splash that ignored the key would still show: the key comes as
    // soon as a photograph shows the picture.
    const std::string logo = PhotoOfSplash("splash-logo", "velmora.jpg", 30s);
    auto pressed = std::chrono::steady_clock::now();
    Key("space");
    EXPECT_LT(MillisUntilChange(logo, 8s, pressed), SplashSkipBound) << "the key did not skip the logo";
    const std::string title = PhotoOfSplash("splash-title", "title.jpg");
    pressed = std::chrono::steady_clock::now();
    Key("space");
    EXPECT_LT(MillisUntilChange(title, 8s, pressed), SplashSkipBound) << "the key did not skip the title";
    Keep(logo);
    std::string shot = Keep(title);
    shot = ShotOfNew("main-menu", shot, 15s);

    // Single player: three players, the third a computer, the third level,
    // a frag limit of 30.
    Size mode = ImageSize(Buttons + "sm/double00.png");
    ASSERT_GT(mode.W, 0);
    Click(370 + mode.W / 4, mode.H / 2);
    shot = ShotOfNew("single-setup", shot);
    Click(350 + 40, 300 + 2 * LineHeight + LineHeight / 2);  // "3 Players"
    Size icon = ImageSize(Buttons + "iconai0.png");
    Click(320 + icon.W / 2, 360 + icon.H / 2);  // player 3: a computer
    Size arrow = ImageSize(Buttons + "arrows/arrowup.png");
    Click(500 + arrow.W + 30, 300 + 2 * LineHeight + LineHeight / 2);  // the third level
    Key("Tab");  // into the frag field
    Key("BackSpace BackSpace");
    Type("30");
    Key("Tab");
    shot = ShotOfNew("single-setup-chosen", shot, 5s, Small);
    ClickButton("play", "button0.png", 96, 336);
    shot = ShotOfNew("game", shot, 20s, 0.02, 1.0);  // the players move
    shot = ShotOfNew("game-later", shot, 10s, Small, 1.0);

    // Escape ends the game; the final scores take keys after 3000 ms.
    Key("Escape");
    shot = ShotOfNew("final-scores", shot);
    EXPECT_TRUE(PressUntilChange("space", shot, 20s)) << "the final scores never closed";
    // The status lines type themselves in again (from 1000 ms on, a line a
    // second); the photograph waits until the screen has been still for
    // longer than the pause between two lines.
    shot = ShotOfNew("main-menu-again", shot, 25s, 0.02, 0.003, 1500ms);

    // Settings: player 1's Up on "p", the sound volume at a quarter, OK.
    ClickButton("settings", "button0.png", 61, 316);
    shot = ShotOfNew("settings-controls", shot);
    ClickButton("keys", "button0.png", 420, 293);
    shot = ShotOfNew("settings-key-prompt", shot, 5s, Small);
    Key("p");
    shot = ShotOfNew("settings-key-bound", shot, 5s, Small);
    const char* pages[] = {"Controls", "Video", "Audio", "Language"};
    int cell = 0;
    for (const char* p : pages) cell = std::max(cell, TextWidth(p));
    cell += 10;  // the spacing of the page cells
    Click(320 + 2 * cell + cell / 2, 250 + LineHeight / 2);
    shot = ShotOfNew("settings-audio", shot);
    Click(320 + 50, 300 + LineHeight / 2);  // a quarter of the bar: volume 32
    shot = ShotOfNew("settings-audio-changed", shot, 5s, Small);
    ClickButton("ok", "button0.png", 110, 300);
    shot = ShotOfNew("main-menu-after-settings", shot);

    // Credits until a key.
    ClickButton("credits", "button0.png", 782, 318);
    shot = ShotOfNew("credits", shot);
    Key("space");
    shot = ShotOfNew("main-menu-after-credits", shot);

    // Quit: the closing lines, then the closing picture, then the end.
    ClickButton("quit", "button0.png", 440, 617);
    // The menu as the click left it; the closing lines type in over it from
    // 1000 ms on.
    const std::string clicked = (shots / "quit-clicked.png").string();
    Sh("import -window root -crop 1024x768+0+0 +repage '" + clicked + "' 2>/dev/null");
    shot = ShotOfNew("quit-sequence", clicked, 5s, Small, 1.0);
    fs::remove(clicked);
    Keep(PhotoOfSplash("closing-splash", "www.jpg"));

    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20s))
        << "the game did not end";
    pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string config = ReadFile(user + "config.xml");
    EXPECT_NE(config.find("<Player1 Up=\"112\""), std::string::npos) << config;
    EXPECT_NE(config.find("SoundVolume=\"32\""), std::string::npos) << config;
    EXPECT_EQ(config.find("OpenGL=\"False\"") == std::string::npos, GetParam()) << config;
    const std::string log = Log();
    EXPECT_EQ(log.find("ERROR: "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PlayTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OpenGL" : "SDL"; });

}  // namespace
}  // namespace zf::test

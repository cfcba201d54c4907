// The game in a real X window (Xvfb with Mesa): it starts the OpenGL back end,
// shows its splash, and a close request ends it in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "../../platform/testutil.h"
#include "platform/osfiles.h"

namespace zf {
namespace {

using test::ChildProcess;
using test::ReadFile;
using test::TempDir;
using test::XServer;

const std::string GameExe = std::string(ZF_GAME_DIR) + "/zorbinfray";

bool WaitForText(const std::string& file, const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// How much the screen's pixels differ: 0 for a screen of one colour.
double ScreenSpread(const std::string& display, const std::string& shot) {
    const std::string cmd = "import -display " + display + " -window root '" + shot +
                            "' && convert '" + shot + "' -colorspace Gray -format '%[fx:standard_deviation]' info:";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[64] = {0};
    const size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    return n ? std::atof(buf) : -1;
}

TEST(GameWindow, OpensWithOpenGLShowsTheSplashAndClosesInOrder) {
    ASSERT_TRUE(FileExists(GameExe));
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    TempDir home;
    const std::string user = home / "xdg/zorbinfray/";
    const std::string log = user + "zorbinfray.log";
    // The deadlines are generous: the whole test suite runs in parallel, and
    // Mesa draws in software.
    ChildProcess game(ChildProcess::Fork());
    if (game.pid() == 0) {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "xdg").c_str(), 1);
        setenv("DISPLAY", x.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);  // the X window or nothing
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LC_ALL", "C", 1);
        if (!freopen((home / "stderr.txt").c_str(), "w", stderr)) _exit(126);
        execl(GameExe.c_str(), GameExe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_TRUE(WaitForText(log, "Has GLSL: ", 120)) << ReadFile(log) << ReadFile(home / "stderr.txt");
    // the splash fades in: after a moment the screen is no longer one colour
    double spread = 0;
    const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (spread <= 0.02 && std::chrono::steady_clock::now() < shown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        spread = ScreenSpread(x.display(), home / "shot.png");
    }
    EXPECT_GT(spread, 0.02) << "nothing shows on the screen";

    kill(game.pid(), SIGTERM);
    int status = 0;
    ASSERT_TRUE(game.Wait(120, status)) << "the game did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(log);

    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("STATUS: Use OpenGL: True\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Reverting to SDL video backend"), std::string::npos) << text;
    // the OpenGL start worked: the option stays on
    EXPECT_EQ(ReadFile(user + "config.xml").find("OpenGL=\"False\""), std::string::npos);
    EXPECT_TRUE(FileExists(user + "CONFIG_VERSION"));
}

}  // namespace
}  // namespace zf

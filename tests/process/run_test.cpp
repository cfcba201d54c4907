// Starts the real game with a temporary home folder and checks how it comes
// up and goes down: the files it leaves, its log and its exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../platform/testutil.h"
#include "platform/osfiles.h"

namespace zf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const std::string GameExe = std::string(ZF_GAME_DIR) + "/zorbinfray";

// The game started by a test; killed when the test ends before it did.
struct GameRun {
    test::ChildProcess process;
    std::string errFile;
};

// Starts Exe with HOME and XDG_CONFIG_HOME inside Home and the dummy SDL
// drivers; standard error goes to a file in Home.
void Start(GameRun& r, const std::string& exe, const TempDir& home, const char* videoDriver = "dummy") {
    r.errFile = home / "stderr.txt";
    const pid_t pid = test::ChildProcess::Fork();
    if (pid == 0) {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "xdg").c_str(), 1);
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LC_ALL", "C", 1);
        if (!freopen(r.errFile.c_str(), "w", stderr)) _exit(126);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    r.process.reset(pid);
}

// Waits for the game to end (the deadline is generous: the whole test suite
// runs in parallel); its wait status, or -1 when it did not end (it is then
// killed).
int WaitFor(GameRun& r) {
    int status = 0;
    if (r.process.Wait(120, status)) return status;
    r.process.Kill();
    return -1;
}

bool WaitForText(const std::string& file, const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string UserDir(const TempDir& home) { return home / "xdg/zorbinfray/"; }

// A copy of the executable in a game folder of its own, with only the files
// given (so start-up failures can be provoked without touching the run tree).
std::string LonelyGame(const TempDir& home) {
    const std::string dir = home / "game/";
    ForceDirectories(dir);
    const std::string exe = dir + "zorbinfray";
    const std::string cmd = "cp '" + GameExe + "' '" + exe + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return exe;
}

TEST(GameProcess, ClosingTheWindowEndsInOrderWithExitCodeZero) {
    ASSERT_TRUE(FileExists(GameExe));
    TempDir home;
    GameRun run;
    Start(run, GameExe, home);
    const std::string log = UserDir(home) + "zorbinfray.log";
    // once the video has started, SDL turns SIGTERM into a close request
    ASSERT_TRUE(WaitForText(log, "Video driver: ", 120)) << ReadFile(run.errFile);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(run.process.pid(), SIGTERM);
    const int status = WaitFor(run);
    ASSERT_NE(status, -1) << "the game did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(log) << ReadFile(run.errFile);

    const std::string text = ReadFile(log);
    const std::string head = "STATUS: Starting log\r\nSTATUS: Game Directory: " + std::string(ZF_GAME_DIR) +
                             "/\r\nSTATUS: Config Directory: " + UserDir(home) + "\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(ReadFile(UserDir(home) + "CONFIG_VERSION"), "1.1.0\r\n");
    EXPECT_TRUE(FileExists(UserDir(home) + "config.xml"));

    // The dummy driver has no OpenGL: the start falls back to the 2-D back
    // end and the option, switched off, reaches the file at the end of the run.
    // the dummy driver allows every mode: all eight sizes are available
    EXPECT_NE(text.find("STATUS: Video driver: dummy\r\nSTATUS: Use OpenGL: True\r\nSTATUS: All modes possible\r\n"),
              std::string::npos)
        << text;
    const size_t use = text.find("STATUS: Use OpenGL: True\r\n");
    const size_t error = text.find("ERROR: Error creating OpenGL context: ");
    const size_t revert = text.find("WARNING: Reverting to SDL video backend\r\n");
    ASSERT_NE(use, std::string::npos) << text;
    EXPECT_LT(use, error);
    EXPECT_LT(error, revert);
    EXPECT_NE(revert, std::string::npos) << text;
    const std::string saved = ReadFile(UserDir(home) + "config.xml");
    EXPECT_NE(saved.find("OpenGL=\"False\""), std::string::npos) << saved;
}

TEST(GameProcess, StartUpFailuresEndWithANonZeroCodeAndSayWhy) {
    {
        // no default configuration beside the executable
        TempDir home;
        GameRun run;
        Start(run, LonelyGame(home), home);
        const int status = WaitFor(run);
        ASSERT_TRUE(status != -1 && WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_NE(ReadFile(run.errFile).find("config.xml"), std::string::npos) << ReadFile(run.errFile);
    }
    {
        // a user's configuration that is not XML: fatal before any window
        TempDir home;
        const std::string exe = LonelyGame(home);
        WriteFile(home / "game/config.xml", "<CONFIG/>");
        ForceDirectories(UserDir(home));
        WriteFile(UserDir(home) + "CONFIG_VERSION", "1.1.0");
        WriteFile(UserDir(home) + "config.xml", "<CONFIG><Options></CONFIG>");
        GameRun run;
        Start(run, exe, home);
        const int status = WaitFor(run);
        ASSERT_TRUE(status != -1 && WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_NE(ReadFile(run.errFile).find("LoadXML: "), std::string::npos) << ReadFile(run.errFile);
        EXPECT_NE(ReadFile(UserDir(home) + "zorbinfray.log").find("ERROR: LoadXML: "), std::string::npos);
        // the broken file is the user's: it is left as it was
        EXPECT_EQ(ReadFile(UserDir(home) + "config.xml"), "<CONFIG><Options></CONFIG>");
    }
    {
        // SDL cannot start its video
        TempDir home;
        const std::string exe = LonelyGame(home);
        WriteFile(home / "game/config.xml", "<CONFIG/>");
        GameRun run;
        Start(run, exe, home, "no-such-driver");
        const int status = WaitFor(run);
        ASSERT_TRUE(status != -1 && WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        const std::string log = ReadFile(UserDir(home) + "zorbinfray.log");
        EXPECT_NE(log.find("STATUS: Config Directory: "), std::string::npos);
        EXPECT_NE(log.find("ERROR: "), std::string::npos) << log;
        EXPECT_EQ(log.find("Video driver: "), std::string::npos);
    }
}

}  // namespace
}  // namespace zf

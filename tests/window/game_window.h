#pragma once
// The real game in an X server of the test's own: a temporary home with the
// shipped configuration (the back end chosen, a 1024 x 768 window), the start
// on a fresh server, the log, and photographs of the splash pictures.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/testutil.h"
#include "screen.h"

namespace zf::test {

class GameWindow : protected ScreenDriver {
protected:
    const std::string GameDir = std::string(ZF_GAME_DIR) + "/";
    const std::string GameExe = GameDir + "zorbinfray";
    const std::string Buttons = GameDir + "data/gfx/menu/buttons/";

    // The user folder with the shipped configuration, the back end under test,
    // a window of the design size and the further settings given (attribute,
    // value); the photographs go to tests/window/shots/<Folder>/.
    void PrepareHome(bool openGL, const std::string& folder,
                     const std::vector<std::pair<std::string, std::string>>& settings = {}) {
        ASSERT_TRUE(std::filesystem::exists(GameExe)) << GameExe;
        shots = std::filesystem::path(ZF_GAME_DIR).parent_path() / "tests/window/shots" / folder;
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        user = home / "xdg/zorbinfray/";
        std::filesystem::create_directories(user);
        std::string config = ReadFile(GameDir + "config.xml");
        auto set = [&](const std::string& key, const std::string& value) {
            size_t at = config.find(" " + key + "=\"");
            ASSERT_NE(at, std::string::npos) << key;
            size_t start = at + key.size() + 3, end = config.find('"', start);
            config.replace(start, end - start, value);
        };
        set("OpenGL", openGL ? "True" : "False");
        set("FullScreen", "False");
        set("ResX", "1024");
        set("ResY", "768");
        for (const auto& [key, value] : settings) set(key, value);
        WriteFile(user + "config.xml", config);
        WriteFile(user + "CONFIG_VERSION", "1.1.0\r\n");
    }

    // Ends the game when it still runs.
    void StopGame() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
        StopHolder();
    }

    // Starts the game on a fresh X server; a game that cannot open its display
    // (a server that went away under a busy machine) gets another server.
    void Start() {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 3; ++attempt) {
            StopHolder();
            x.reset();
            x = std::make_unique<XServer>();
            if (x->display().empty()) continue;
            HoldServer(x->display());
            if (!WaitFor([&] { return Reachable(x->display()); }, 10s)) continue;
            setenv("DISPLAY", x->display().c_str(), 1);
            std::filesystem::remove(user + "zorbinfray.log");
            StartGame();
            int status = 0;
            bool exited = false;
            WaitFor(
                [&] {
                    exited = exited || waitpid(pid, &status, WNOHANG) == pid;
                    return exited || Log().find("Use OpenGL: ") != std::string::npos;
                },
                30s);
            if (!exited) return;
            pid = -1;
            if (Log().find("Couldn't open") == std::string::npos) return;
        }
    }

    std::string Log() const { return ReadFile(user + "zorbinfray.log"); }

    // A splash picture stays for 5000 ms at most, and a key on it is to be
    // answered well within that: each photograph is compared with the picture
    // itself (drawn at the design size, which is the window's) until one shows
    // it. The photographs are uncompressed, quick to write; the one that showed
    // the picture is returned, and Keep files it among the numbered ones.
    std::string PhotoOfSplash(const std::string& name, const std::string& picture,
                              std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        const std::string image = GameDir + "data/gfx/menu/" + picture;
        const std::string file = (shots / (name + ".ppm")).string();
        const bool shown = WaitFor(
            [&] {
                Photograph(file);
                return Difference(file, image) < 0.05;
            },
            limit);
        EXPECT_TRUE(shown) << name << ": " << picture << " did not show";
        return file;
    }
    // Files a splash photograph among the numbered ones, as a PNG.
    std::string Keep(const std::string& photo) {
        char n[16];
        std::snprintf(n, sizeof n, "%02d-", ++shotCount);
        const std::string file =
            (shots / (n + std::filesystem::path(photo).stem().string() + ".png")).string();
        Sh("convert '" + photo + "' '" + file + "'");
        std::filesystem::remove(photo);
        return file;
    }

    std::unique_ptr<XServer> x;
    TempDir home;
    std::string user;
    pid_t pid = -1;

private:
    void StartGame() {
        pid = ChildProcess::Fork();  // a test killed on its time-out takes the game along
        if (pid == 0) {
            setenv("HOME", home.path().c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "xdg").c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);  // never a text-terminal driver
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LC_ALL", "C", 1);
            if (!freopen((home / "stderr.txt").c_str(), "w", stderr)) _exit(126);
            execl(GameExe.c_str(), GameExe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
};

}  // namespace zf::test

#pragma once
// Looking at and playing on the game's window in an X server of the test's
// own: photographs and how far two of them differ, waiting for a screen to
// settle on something new, keys, typing and clicks at design points (the
// window is 1024 x 768: design points are pixels).
#include <SDL/SDL_ttf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../platform/testutil.h"

namespace zf::test {

inline const std::string& GameDirOfBuild() {
    static const std::string dir = std::string(ZF_GAME_DIR) + "/";
    return dir;
}

// The screen font at 1024 x 768: point size 768 / 40, line height size * 3 / 2.
constexpr int FontSize = 19;
constexpr int LineHeight = FontSize + FontSize / 2;
// How much a screen must change when only a caption or a bar changes on it.
constexpr double Small = 0.002;
// Two photographs of a screen that no longer fades are at most this far apart
// (a typewriter line adds a letter or two between them).
constexpr double Settled = 0.012;

struct Size {
    int W = 0, H = 0;
};

// Waits until Ready answers true, looking every 100 ms, at most Limit.
inline bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ready();
}

// The width of a text in the screen font, in pixels.
inline int TextWidth(const std::string& text) {
    if (!TTF_WasInit() && TTF_Init() != 0) return 0;
    TTF_Font* font = TTF_OpenFont((GameDirOfBuild() + "data/gfx/font.ttf").c_str(), FontSize);
    if (!font) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    TTF_CloseFont(font);
    return w;
}

class ScreenDriver {
public:
    // The X server's display; empty: the one DISPLAY names.
    std::string display;
    // Where the photographs go, numbered in order.
    std::filesystem::path shots;
    int shotCount = 0;

    ~ScreenDriver() { StopHolder(); }

    // Output of a shell command (its standard output) on this display. A
    // helper stuck on a server that stopped answering is ended after 30 s.
    std::string Sh(const std::string& cmd) const {
        std::string out;
        const std::string env = display.empty() ? std::string() : "DISPLAY=" + display + " ";
        if (std::FILE* p = popen((env + "timeout -k 5 30 " + cmd).c_str(), "r")) {
            char buf[256];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        return out;
    }

    Size ImageSize(const std::string& file) const {
        Size s;
        std::sscanf(Sh("identify -format '%w %h' '" + file + "' 2>/dev/null").c_str(), "%d %d", &s.W,
                    &s.H);
        return s;
    }

    // A client that stays connected for the server's whole life, so that the
    // server never resets when a short-lived helper (xdotool, import) leaves.
    void HoldServer(const std::string& server) {
        StopHolder();
        holder = ChildProcess::Fork();
        if (holder == 0) {
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
            execlp("xprop", "xprop", "-display", server.c_str(), "-root", "-spy",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    void StopHolder() {
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
        holder = -1;
    }
    static bool Reachable(const std::string& server) {
        return std::system(("xdpyinfo -display " + server + " >/dev/null 2>&1").c_str()) == 0;
    }

    // A photograph of the game's window into File.
    void Photograph(const std::string& file) const {
        Sh("import -window root -crop 1024x768+0+0 +repage '" + file + "' 2>/dev/null");
    }

    // A photograph of the game's window under the next number.
    std::string Shot(const std::string& name) {
        char n[16];
        std::snprintf(n, sizeof n, "%02d-", ++shotCount);
        std::string file = (shots / (n + name + ".png")).string();
        Photograph(file);
        return file;
    }

    // How much a picture's pixels differ: 0 for a picture of one colour. A
    // crop (WxH+X+Y) looks at that part only.
    double Spread(const std::string& file, const std::string& crop = "") const {
        const std::string part = crop.empty() ? "" : " -crop " + crop + " +repage";
        return std::atof(Sh("convert '" + file + "'" + part +
                            " -colorspace Gray -format '%[fx:standard_deviation]' info: 2>/dev/null")
                             .c_str());
    }

    // How far two pictures differ, 0 (same) to 1; a crop (WxH+X+Y) looks at
    // that part only.
    double Difference(const std::string& a, const std::string& b, const std::string& crop = "") const {
        const std::string part = crop.empty() ? "" : "-extract " + crop + " ";
        std::string out = Sh("compare -metric RMSE " + part + "'" + a + "' '" + b + "' null: 2>&1");
        size_t open = out.find('(');
        return open == std::string::npos ? 1.0 : std::atof(out.c_str() + open + 1);
    }

    // Waits until the screen has settled (two photographs Still apart are
    // alike: fades are over) on something drawn that differs from the last
    // photograph, and keeps that photograph under the name.
    std::string ShotOfNew(const std::string& name, const std::string& previous,
                          std::chrono::milliseconds limit = std::chrono::seconds(10),
                          double change = 0.02, double settled = Settled,
                          std::chrono::milliseconds still = std::chrono::milliseconds(300)) {
        std::string file;
        const std::string before = (shots / "settling.png").string();
        bool ok = WaitFor(
            [&] {
                Photograph(before);
                std::this_thread::sleep_for(still);
                file = Shot(name);
                --shotCount;
                return Difference(file, before) < settled && Spread(file) > 0.02 &&
                       (previous.empty() || Difference(file, previous) > change);
            },
            limit);
        ++shotCount;
        std::filesystem::remove(before);
        EXPECT_TRUE(ok) << name << ": the screen did not settle on something new";
        EXPECT_GT(Spread(file), 0.02) << name << ": nothing drawn";
        if (!previous.empty()) {
            EXPECT_GT(Difference(file, previous), change) << name << ": no change";
        }
        return file;
    }

    // Milliseconds from Since (taken before the key or click that is to change
    // the screen) until a photograph first shows the screen differing from the
    // photograph From: until that photograph is in hand, the comparing not
    // counted. The photographs are uncompressed: a detailed picture takes a
    // second and more to write as a PNG on a busy machine, a PPM a tenth of
    // that. Past Limit without a change: more than Limit.
    long long MillisUntilChange(const std::string& from, std::chrono::milliseconds limit,
                                std::chrono::steady_clock::time_point since) {
        const std::string now = (shots / "changing.ppm").string();
        const auto end = std::chrono::steady_clock::now() + limit;
        auto seen = end;
        // A pass runs two programs: the count only backs the time limit up.
        for (int pass = 0; pass < 1000 && std::chrono::steady_clock::now() < end; ++pass) {
            Photograph(now);
            const auto taken = std::chrono::steady_clock::now();
            if (Difference(now, from) > 0.05) {
                seen = taken;
                break;
            }
        }
        std::filesystem::remove(now);
        return std::chrono::duration_cast<std::chrono::milliseconds>(seen - since).count();
    }

    // Presses the key every half second until the screen differs from the
    // photograph (a screen that takes keys only after a while).
    bool PressUntilChange(const std::string& key, const std::string& from,
                          std::chrono::milliseconds limit) {
        const std::string now = (shots / "changing.png").string();
        bool changed = WaitFor(
            [&] {
                Key(key);
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                Photograph(now);
                return Difference(now, from) > 0.05;
            },
            limit);
        std::filesystem::remove(now);
        return changed;
    }

    void Key(const std::string& keys) const { Sh("xdotool key " + keys); }
    void Type(const std::string& text) const { Sh("xdotool type --delay 60 '" + text + "'"); }
    void MoveTo(int x, int y) const {
        Sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    void Click(int x, int y) const {
        MoveTo(x, y);
        Sh("xdotool click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // The middle of a button whose frames lie in the folder, placed at a
    // design point.
    void ClickButton(const std::string& folder, const std::string& frame, int x, int y) const {
        Size s = ImageSize(GameDirOfBuild() + "data/gfx/menu/buttons/" + folder + "/" + frame);
        ASSERT_GT(s.W, 0) << folder;
        Click(x + s.W / 2, y + s.H / 2);
    }

private:
    pid_t holder = -1;
};

}  // namespace zf::test

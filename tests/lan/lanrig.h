#pragma once
// Test hosts on a network of their own: every host is a network namespace
// with one address on a bridge, and the bridge lives in a namespace of its
// own. No namespace has a name: each is held by a process of the test (which
// dies with the test process), so that when the test ends in any way the
// namespaces, their links and the bridge go with their last process. Nothing
// connects them to the machine's own network; traffic stays between them.
//
// Each host runs the real game from the build's run tree in an X server of
// its own, with a configuration folder of its own, and is driven through the
// menus with keys and clicks as a player would.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../platform/testutil.h"
#include "../window/screen.h"

namespace zf::lan {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ChildProcess;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The test network: 10.77.0.0/24, hosts from .1 up, the bridge's own
// address (the default gateway, which routes nowhere) .254.
inline std::string HostAddress(int i) { return "10.77.0." + std::to_string(i + 1); }
inline const std::string Gateway = "10.77.0.254";
inline const std::string Broadcast = "10.77.0.255";

// Why network namespaces cannot be made here (empty when they can).
inline std::string NamespacesUnavailable() {
    if (geteuid() != 0) return "network namespaces need root";
    if (std::system("unshare --net true >/dev/null 2>&1") != 0) return "unshare --net failed";
    if (std::system("command -v ip >/dev/null 2>&1") != 0) return "ip (iproute2) is missing";
    return {};
}

// A network namespace held by a sleeping child process.
class Namespace {
public:
    Namespace() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t pid = ChildProcess::Fork();
        if (pid == 0) {
            close(fds[0]);
            char ok = unshare(CLONE_NEWNET) == 0 ? '1' : '0';
            if (write(fds[1], &ok, 1) != 1) _exit(1);
            close(fds[1]);
            for (;;) pause();
        }
        close(fds[1]);
        char ok = 0;
        if (pid > 0 && read(fds[0], &ok, 1) == 1 && ok == '1') holder_.reset(pid);
        else if (pid > 0) ChildProcess(pid).Kill();
        close(fds[0]);
        if (holder_.running()) Run("ip link set lo up");
    }
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;

    bool ok() const { return holder_.running(); }
    pid_t pid() const { return holder_.pid(); }
    std::string path() const { return "/proc/" + std::to_string(pid()) + "/ns/net"; }

    // A shell command inside the namespace; true when it succeeded.
    bool Run(const std::string& cmd) const {
        return ok() && std::system(("timeout -k 5 30 nsenter --net=" + path() + " sh -c '" + cmd +
                                    "' >/dev/null 2>&1")
                                       .c_str()) == 0;
    }
    // In a child process just forked: moves it into the namespace.
    bool Enter() const {
        const int fd = open(path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool entered = setns(fd, CLONE_NEWNET) == 0;
        close(fd);
        return entered;
    }
    void Stop() { holder_.Kill(); }

private:
    ChildProcess holder_;
};

// The bridge and the hosts on it.
class Network {
public:
    explicit Network(int hosts) {
        if (!bridge_.ok() || !bridge_.Run("ip link add br0 type bridge && ip link set br0 up && "
                                          "ip addr add " + Gateway + "/24 dev br0")) {
            error = "the bridge could not be made";
            return;
        }
        for (int i = 0; i < hosts; ++i) {
            hosts_.push_back(std::make_unique<Namespace>());
            Namespace& h = *hosts_.back();
            const std::string port = "vh" + std::to_string(i);
            if (!h.ok() ||
                !bridge_.Run("ip link add " + port + " type veth peer name eth0 netns " +
                             std::to_string(h.pid()) + " && ip link set " + port + " master br0 up") ||
                !h.Run("sysctl -qw net.ipv6.conf.all.disable_ipv6=1; ip addr add " + HostAddress(i) +
                       "/24 brd + dev eth0 && ip link set eth0 up")) {
                error = "host " + std::to_string(i) + " could not be made";
                return;
            }
        }
        SetDefaultRoutes(true);
    }
    ~Network() { Stop(); }

    // Ends every host and the bridge; true when nothing of them is left.
    bool Stop() {
        std::vector<pid_t> pids{bridge_.pid()};
        for (auto& h : hosts_) {
            pids.push_back(h->pid());
            h->Stop();
        }
        bridge_.Stop();
        for (pid_t p : pids)
            if (p > 0 && kill(p, 0) == 0) return false;
        return true;
    }

    int size() const { return static_cast<int>(hosts_.size()); }
    const Namespace& host(int i) const { return *hosts_.at(static_cast<size_t>(i)); }
    const Namespace& bridge() const { return bridge_; }

    // Every host with or without a default route (through the bridge, which
    // forwards nothing).
    bool SetDefaultRoutes(bool on) {
        bool ok = true;
        for (auto& h : hosts_)
            ok = h->Run(on ? "ip route replace default via " + Gateway : "ip route del default || true") && ok;
        return ok;
    }

    // Cuts host I off the network (every packet in and out dropped) or lets
    // it through again.
    bool Cut(int i, bool off) const {
        return off ? host(i).Run("nft add table inet cut && "
                                 "nft add chain inet cut in { type filter hook input priority 0 \\; policy drop \\; } && "
                                 "nft add chain inet cut out { type filter hook output priority 0 \\; policy drop \\; }")
                   : host(i).Run("nft delete table inet cut");
    }

    std::string error;

private:
    Namespace bridge_;
    std::vector<std::unique_ptr<Namespace>> hosts_;
};

// Design points of the screens, in the 1024 x 768 window.
namespace at {
inline constexpr int ListTop = 350 + 2 * test::LineHeight;  // the browser's server list
inline constexpr int ParticipantsTop = 300;                 // the lobby's participant list
}  // namespace at

// One host's player: an X server, a configuration folder and the game,
// started in the host's namespace.
class Machine : public test::ScreenDriver {
public:
    Machine(const Namespace& ns, const std::string& name, const fs::path& shotRoot)
        : ns_(ns), name_(name) {
        shots = shotRoot / name;
        fs::remove_all(shots);
        fs::remove(Reference());
        fs::create_directories(shots);
        user_ = home_ / "xdg/zorbinfray/";
    }
    ~Machine() { Stop(); }

    const std::string& name() const { return name_; }
    pid_t pid() const { return game_.pid(); }
    std::string Log() const { return ReadFile(user_ + "zorbinfray.log"); }
    std::string Stderr() const { return ReadFile(home_ / "stderr.txt"); }
    // The log and the standard error, for a failure's message.
    std::string Says() const { return name_ + "'s log:\n" + Log() + name_ + "'s stderr:\n" + Stderr(); }

    // Starts the game on a fresh X server and a fresh configuration; false
    // when it did not start. Processes die with the thread that started them:
    // call it from the test's own thread.
    bool Launch() {
        Stop();
        fs::remove_all(user_);
        fs::create_directories(user_);
        std::string config = ReadFile(test::GameDirOfBuild() + "config.xml");
        for (auto [key, value] : {std::pair{"OpenGL", "False"}, {"FullScreen", "False"},
                                  {"ResX", "1024"}, {"ResY", "768"}}) {
            const size_t found = config.find(std::string(" ") + key + "=\"");
            if (found == std::string::npos) return false;
            const size_t start = found + std::string(key).size() + 3, end = config.find('"', start);
            config.replace(start, end - start, value);
        }
        WriteFile(user_ + "config.xml", config);
        WriteFile(user_ + "CONFIG_VERSION", "1.1.0\r\n");
        for (int attempt = 0; attempt < 3 && !game_.running(); ++attempt) {
            StopHolder();
            x_ = std::make_unique<test::XServer>();
            display = x_->display();
            if (display.empty()) continue;
            HoldServer(display);
            if (!test::WaitFor([&] { return Reachable(display); }, 10s)) continue;
            fs::remove(user_ + "zorbinfray.log");
            Fork();
            int status = 0;
            bool exited = false;
            test::WaitFor(
                [&] {
                    exited = game_.Wait(0, status);
                    return exited || Log().find("Use OpenGL: ") != std::string::npos;
                },
                30s);
            if (exited && Log().find("Couldn't open") == std::string::npos) return false;
        }
        return game_.running();
    }

    // Waits until the screen has settled (two looks Still apart at most
    // Settled apart) on something at least Change away from Previous (when
    // given); keeps that screen under the name and returns its photograph,
    // empty when it never came.
    std::string Await(const std::string& name, const std::string& previous, std::chrono::milliseconds limit,
                      double change = 0.02, double settled = test::Settled) {
        std::string now;
        const bool came = test::WaitFor(
            [&] {
                const std::string before = Look("await-a");
                std::this_thread::sleep_for(200ms);
                now = Look("await-b");
                return Difference(before, now) < settled &&
                       (previous.empty() || Difference(now, previous) > change);
            },
            limit);
        EXPECT_TRUE(came) << name_ << ": " << name << " never showed";
        if (!came) return {};
        const std::string file = Keep(now, name);
        return file;
    }

    // Keeps a look as the next numbered photograph.
    std::string Keep(const std::string& look, const std::string& name) {
        char n[16];
        std::snprintf(n, sizeof n, "%02d-", ++shotCount);
        const std::string file = (shots / (n + name + ".png")).string();
        Sh("convert '" + look + "' '" + file + "'");
        return file;
    }

    // From the splashes to the main menu: true when it showed. The first
    // machine to get there presses a key on every screen that settles until
    // one stays, the menu, and keeps it as the picture that the others (and
    // later returns) are known by; the others press keys until their screen
    // shows it.
    bool ToMenu() {
        if (!game_.running()) return false;
        if (!referenceTaken_.exchange(true)) {
            // A splash goes on a key; the menu stays.
            const std::string now = (shots / "menu-now.png").string();
            return test::WaitFor(
                [&] {
                    const std::string shot = Await("settled", "", 20s);
                    Key("space");
                    const bool stays = !test::WaitFor(
                        [&] {
                            Photograph(now);
                            return Difference(now, shot, MenuBand) > 0.01;
                        },
                        3s);
                    if (stays) {
                        fs::copy_file(shot, Reference(), fs::copy_options::overwrite_existing);
                        menu = shot;
                    }
                    return stays;
                },
                60s);
        }
        return AtMenu(60s, true);
    }

    // Whether the screen shows the main menu within Limit (its top band as
    // in the picture the menu is known by); Skipping presses a key at every
    // look, past the splashes.
    bool AtMenu(std::chrono::milliseconds limit, bool skipping = false) {
        MoveTo(1010, 5);  // off every button
        std::string now;
        const bool shown = test::WaitFor(
            [&] {
                if (skipping) Key("space");
                now = Look("menu-now");
                return fs::exists(Reference()) && Difference(now, Reference(), MenuBand) < 0.01;
            },
            limit);
        if (shown) menu = Keep(now, "main-menu");
        return shown;
    }

    // Cancel on the lobby: true when the browser shows again.
    bool LeaveLobby() {
        ClickButton("cancel", "button0.png", 782, 317);
        return test::WaitFor([&] { return Difference(Look("browser-now"), browser) < 0.08; }, 10s);
    }
    // Cancel on the browser: true when the main menu shows again.
    bool LeaveBrowser() {
        ClickButton("cancel", "button0.png", 782, 317);
        return AtMenu(10s);
    }

    // The main menu's Multi button: the server browser.
    bool OpenBrowser(const std::string& player) {
        test::Size mode = ImageSize(test::GameDirOfBuild() + "data/gfx/menu/buttons/sm/double00.png");
        Click(370 + mode.W * 3 / 4, mode.H / 2);
        // the list empties and fills again every second
        browser = Await("browser", menu, 10s, 0.02, 0.04);
        Click(380 + 20, 250 + test::LineHeight / 2);  // the name
        Type(player);
        Key("Tab");
        return !browser.empty();
    }

    // Create: the lobby as host, with the frag limit typed in.
    std::string CreateGame(int frags) {
        ClickButton("create", "button0.png", 400, 664);
        lobby = Await("lobby-host", browser, 10s);
        const int fragsX = 330 + test::TextWidth("Frags");
        Click(fragsX + 10, 500 + test::LineHeight / 2);
        Key("BackSpace BackSpace BackSpace");
        Type(std::to_string(frags));
        Key("Tab");
        return lobby = Await("lobby-frags", lobby, 5s, test::Small);
    }

    // Picks row Row of the server list.
    void Pick(int row) { Click(342 + 10, at::ListTop + row * test::LineHeight + test::LineHeight / 2); }

    // The row of the server list drawn as selected (blue), or -1.
    int SelectedServer(const std::string& look) {
        // the start of each row, which the highlight always covers
        const std::string crop = "16x" + std::to_string(8 * test::LineHeight) + "+344+" + std::to_string(at::ListTop);
        const std::string out = Sh("convert '" + look + "' -crop " + crop + " +repage -crop 16x" +
                                   std::to_string(test::LineHeight) + " -format '%[fx:mean.b-mean.r]\\n' info: 2>/dev/null");
        int row = 0;
        for (size_t at = 0; at < out.size(); ++row) {
            if (std::atof(out.c_str() + at) > 0.3) return row;
            at = out.find('\n', at);
            if (at == std::string::npos) break;
            ++at;
        }
        return -1;
    }

    // Picks row Row of the server list and joins that server: true when the
    // lobby shows.
    bool Join(int row) {
        Pick(row);
        return JoinPicked();
    }
    bool JoinPicked() {
        ClickButton("join", "button0.png", 37, 304);
        lobby = Await("lobby-client", browser, 10s);
        return Participants() >= 2;
    }

    // The client's ready box.
    void TickReady() {
        test::Size box = ImageSize(test::GameDirOfBuild() + "data/gfx/menu/buttons/check/checkoff.png");
        Click(66 + box.W / 2, 356 + box.H / 2);
    }

    // Play, on the host.
    void Play() { ClickButton("play", "button0.png", 66, 356); }

    // Waits until the game shows: the lobby is gone (its top band with it),
    // for the arena or, after a short game, the final scores.
    bool InGame() {
        const bool shown = test::WaitFor(
            [&] { return Difference(Look("game"), lobby, LobbyBand) > 0.05; }, 20s);
        if (shown) Keep((shots / "game.ppm").string(), "game");
        return shown;
    }

    // How many rows of the lobby's chat show a line.
    int ChatLines() {
        int rows = 0;
        for (int w : RowWidths(Look("chat"), 59, 564, 340, 5))
            if (w > 0) ++rows;
        return rows;
    }

    // Whether the screen moves (a game going on) within Limit.
    bool Moving(std::chrono::milliseconds limit = 5s) {
        return test::WaitFor(
            [&] {
                const std::string a = Look("moving-a");
                std::this_thread::sleep_for(300ms);
                return Difference(a, Look("moving-b")) > test::Small && Spread(a, "120x60+0+0") > 0.001;
            },
            limit);
    }

    // Waits for the final scores: their photograph, empty when they never
    // came.
    std::string FinalScores(std::chrono::milliseconds limit) {
        const bool shown = test::WaitFor(
            [&] {
                // the final scores stand still on black
                const std::string file = Look("final");
                if (Spread(file, "120x60+0+0") > 0.001) return false;
                std::this_thread::sleep_for(500ms);
                return Difference(file, Look("final-later")) < 0.001;
            },
            limit);
        return shown ? Keep((shots / "final.ppm").string(), "final-scores") : std::string();
    }

    // From the final scores (which take keys after 3000 ms) back to the main
    // menu: true when it shows.
    bool BackToMenu(const std::string& final) {
        return PressUntilChange("space", final, 15s) && AtMenu(15s);
    }

    // Presses Key until the log holds Text (a message box logs its text as
    // it shows), from byte From of the log on; false when it never came.
    bool PressUntilLogged(const std::string& key, const std::string& text, std::chrono::milliseconds limit,
                          size_t from = 0) {
        return test::WaitFor(
            [&] {
                if (Log().find(text, from) != std::string::npos) return true;
                Key(key);
                return false;
            },
            limit);
    }

    // The main menu's Quit; the game's wait status once it has ended, or -1.
    int Quit() {
        ClickButton("quit", "button0.png", 440, 617);
        return WaitExit(30s);
    }

    // How many rows of the server list hold a name, and how wide each is.
    std::vector<int> ListedServers() { return ListedServers(Look("list")); }
    std::vector<int> ListedServers(const std::string& look) {
        std::vector<int> widths;
        for (int w : RowWidths(look, 320, at::ListTop, 400, 8)) {
            if (w <= 0) break;
            widths.push_back(w);
        }
        return widths;
    }

    // How many rows of the lobby's participant list hold a name.
    int Participants() {
        int rows = 0;
        for (int w : RowWidths(Look("participants"), 350, at::ParticipantsTop, 140, 5)) {
            if (w <= 0) break;
            ++rows;
        }
        return rows;
    }

    // Whether row Row of the participant list carries the ready mark.
    bool MarkedReady(int row) {
        const int x = 350 + test::TextWidth("[");
        const int w = test::TextWidth("[*") - test::TextWidth("[");
        return RowWidths(Look("ready"), x, at::ParticipantsTop + row * test::LineHeight, w, 1, 1)[0] > 0;
    }

    // A photograph of the screen for a look only (overwritten by the next
    // look of the same kind).
    std::string Look(const std::string& kind) {
        const std::string file = (shots / (kind + ".ppm")).string();
        Photograph(file);
        return file;
    }

    // For Rows rows of text from (X, Y), each W wide: the width of what is
    // drawn brighter than the background in each, 0 for an empty row (or one
    // narrower than Least).
    std::vector<int> RowWidths(const std::string& file, int x, int y, int w, int rows, int least = 4) const {
        const std::string crop = std::to_string(w) + "x" + std::to_string(rows * test::LineHeight) + "+" +
                                 std::to_string(x) + "+" + std::to_string(y);
        std::string out = Sh("convert '" + file + "' -crop " + crop +
                             " +repage -colorspace Gray -threshold 60% -crop " + std::to_string(w) + "x" +
                             std::to_string(test::LineHeight) + " -format '%[fx:mean] %@\\n' info: 2>/dev/null");
        std::vector<int> widths(static_cast<size_t>(rows), 0);
        size_t at = 0;
        for (int row = 0; row < rows && at < out.size(); ++row) {
            double mean = 0;
            int width = 0;
            if (std::sscanf(out.c_str() + at, "%lf %d", &mean, &width) == 2 && mean > 0 && width >= least)
                widths[static_cast<size_t>(row)] = width;
            at = out.find('\n', at);
            if (at == std::string::npos) break;
            ++at;
        }
        return widths;
    }

    // Kill -9, or an X server and a game that end with the machine.
    void Kill() { game_.Kill(); }
    // Waits for the game to end by itself; its wait status, or -1.
    int WaitExit(std::chrono::seconds limit) {
        int status = 0;
        return game_.Wait(static_cast<double>(limit.count()), status) ? status : -1;
    }
    // Starts the game anew and goes on to the main menu in the background,
    // while the test goes on with the other machines; Started() waits for it.
    void Restart() {
        Launch();
        starter_ = std::thread([this] { restarted_ = ToMenu(); });
    }
    // Whether a restart is under way.
    bool Restarting() const { return starter_.joinable(); }
    bool Started() {
        if (starter_.joinable()) starter_.join();
        return restarted_;
    }

    void Stop() {
        if (starter_.joinable()) starter_.join();
        game_.Kill();
        StopHolder();
        x_.reset();
    }

    std::string menu;     // the main menu as it first showed
    std::string browser;  // the server browser as it first showed
    std::string lobby;    // the lobby as it last showed

private:
    void Fork() {
        game_.reset(ChildProcess::Fork());
        if (game_.pid() == 0) {
            if (!ns_.Enter()) _exit(124);
            setenv("HOME", home_.path().c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home_ / "xdg").c_str(), 1);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LC_ALL", "C", 1);
            if (!freopen((home_ / "stderr.txt").c_str(), "w", stderr)) _exit(126);
            const std::string exe = test::GameDirOfBuild() + "zorbinfray";
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    static inline const std::string MenuBand = "1024x130+0+0";
    static inline const std::string LobbyBand = "1024x210+0+0";  // down to the lobby's title
    static inline std::atomic<bool> referenceTaken_{false};
    std::string Reference() const { return (shots.parent_path() / "main-menu.png").string(); }

    const Namespace& ns_;
    std::string name_;
    TempDir home_;
    std::string user_;
    std::unique_ptr<test::XServer> x_;
    ChildProcess game_;
    std::thread starter_;
    bool restarted_ = false;
};

}  // namespace zf::lan

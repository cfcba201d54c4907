// LAN games between test hosts, played through the menus as people play
// them: discovery by broadcast, a whole game of a host, a client and three
// computer players, peers killed mid-game and a cut in the network. Every
// screen is photographed on the way into
// tests/lan/shots/<machine>/ of the build folder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include "lanrig.h"

namespace zf::lan {
namespace {

// The frag limit of the games: low, so that the computer players end a game
// in seconds.
constexpr int Frags = 3;
constexpr uint16_t GamePort = 4665;  // the shipped settings' port

// Host 0 is the client's, 1 and 2 host games.
class Lan : public ::testing::Environment {
public:
    void SetUp() override {
        unavailable = NamespacesUnavailable();
        if (!unavailable.empty()) {
            std::printf("LAN tests skipped: %s\n", unavailable.c_str());
            return;
        }
        net = std::make_unique<Network>(3);
        ASSERT_TRUE(net->error.empty()) << net->error;
        const fs::path shots = fs::path(ZF_GAME_DIR).parent_path() / "tests/lan/shots";
        const char* names[] = {"Ann", "Bartholomew", "Cy"};
        for (int i = 0; i < 3; ++i) machines.push_back(std::make_unique<Machine>(net->host(i), names[i], shots));
    }
    void TearDown() override {
        machines.clear();
        if (net) EXPECT_TRUE(net->Stop()) << "a namespace outlived its holder";
        net.reset();
    }

    static inline std::string unavailable;
    static inline std::unique_ptr<Network> net;
    static inline std::vector<std::unique_ptr<Machine>> machines;
};

const auto* const lan = ::testing::AddGlobalTestEnvironment(new Lan);

// Runs F for every machine at once and waits for all; true when every one
// answered true.
template <class F>
bool EachAtOnce(std::initializer_list<Machine*> list, F f) {
    std::vector<char> ok(list.size(), 0);
    std::vector<std::thread> runs;
    size_t i = 0;
    for (Machine* m : list) {
        runs.emplace_back([m, &ok, i, &f] { ok[i] = f(*m); });
        ++i;
    }
    for (auto& t : runs) t.join();
    i = 0;
    for (Machine* m : list) {
        EXPECT_TRUE(ok[i]) << m->name() << "\n" << m->Says();
        ++i;
    }
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

// Every scenario starts with its machines at the main menu: games that a
// scenario before left there are played on, others are started anew.
class LanGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Lan::unavailable.empty()) GTEST_SKIP() << Lan::unavailable;
        ASSERT_TRUE(Lan::net && Lan::net->error.empty());
    }
    void TearDown() override { Lan::net->SetDefaultRoutes(true); }

    // Machines at their main menu, started anew where needed.
    static bool AtMenus(std::initializer_list<Machine*> list) {
        std::vector<Machine*> fresh;
        for (Machine* m : list) {
            if (m->Restarting() && !m->Started()) ADD_FAILURE() << m->name() << " did not restart\n" << m->Says();
            if (m->pid() <= 0 || !m->AtMenu(1500ms)) fresh.push_back(m);
        }
        for (Machine* m : fresh)
            if (!m->Launch()) ADD_FAILURE() << m->name() << " did not start\n" << m->Says();
        std::vector<std::thread> runs;
        std::vector<char> ok(fresh.size(), 0);
        for (size_t i = 0; i < fresh.size(); ++i)
            runs.emplace_back([&, i] { ok[i] = fresh[i]->ToMenu(); });
        for (auto& t : runs) t.join();
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_TRUE(ok[i]) << fresh[i]->name() << " never reached the main menu\n" << fresh[i]->Says();
        return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
    }

    // The host creates a game, each client finds it, joins and is ready, the
    // host plays: true when all show the game.
    static bool PlayedTogether(Machine& host, Machine& client, int frags) {
        return PlayedTogether(host, {&client}, frags);
    }
    static bool PlayedTogether(Machine& host, std::initializer_list<Machine*> clients, int frags) {
        if (!host.OpenBrowser(host.name()) || host.CreateGame(frags).empty()) return false;
        int joined = 1;
        for (Machine* c : clients) {
            Machine& client = *c;
            if (!client.OpenBrowser(client.name())) return false;
            const int width = test::TextWidth(host.name());
            if (!test::WaitFor(
                    [&] {
                        const auto listed = client.ListedServers();
                        return listed.size() == 1 && std::abs(listed[0] - width) <= 3;
                    },
                    10s)) {
                ADD_FAILURE() << client.name() << " does not list " << host.name();
                return false;
            }
            EXPECT_TRUE(client.Join(0)) << client.Says();
            ++joined;
            if (!test::WaitFor([&] { return host.Participants() == joined; }, 10s)) {
                ADD_FAILURE() << client.name() << " is not in " << host.name() << "'s lobby\n" << host.Says();
                return false;
            }
            client.TickReady();
            if (!test::WaitFor([&] { return host.MarkedReady(joined - 1); }, 10s)) {
                ADD_FAILURE() << client.name() << " never showed ready on " << host.name();
                return false;
            }
        }
        host.Play();
        std::vector<Machine*> all{&host};
        all.insert(all.end(), clients.begin(), clients.end());
        std::vector<char> shown(all.size(), 0);
        std::vector<std::thread> runs;
        for (size_t i = 0; i < all.size(); ++i) runs.emplace_back([&, i] { shown[i] = all[i]->InGame(); });
        for (auto& t : runs) t.join();
        for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(shown[i]) << all[i]->name() << "\n" << all[i]->Says();
        return std::all_of(shown.begin(), shown.end(), [](char c) { return c != 0; });
    }

    // Both reach the final scores, and the same ones (names and frags; the
    // pings are each side's own).
    static void SameFinalScores(Machine& host, Machine& client, std::chrono::seconds limit) {
        std::string finals[2];
        EachAtOnce({&host, &client}, [&](Machine& m) {
            finals[&m == &host ? 0 : 1] = m.FinalScores(limit);
            return !finals[&m == &host ? 0 : 1].empty();
        });
        if (finals[0].empty() || finals[1].empty()) return;
        EXPECT_LT(host.Difference(finals[0], finals[1], "420x160+260+330"), 0.001)
            << "the final scores differ: " << finals[0] << " " << finals[1];
        EachAtOnce({&host, &client}, [&](Machine& m) { return m.BackToMenu(finals[&m == &host ? 0 : 1]); });
    }

    static Machine& client() { return *Lan::machines[0]; }
    static Machine& host() { return *Lan::machines[1]; }
    static Machine& other() { return *Lan::machines[2]; }
};

// The rows of the client's server list that show Names, in the order
// listed; empty until each name shows once and nothing else does.
std::vector<int> RowsOf(Machine& client, const std::vector<std::string>& names, const std::string& look = "") {
    const std::vector<int> listed = look.empty() ? client.ListedServers() : client.ListedServers(look);
    if (listed.size() != names.size()) return {};
    std::vector<int> rows;
    for (const std::string& name : names) {
        const int width = test::TextWidth(name);
        const auto found = std::find_if(listed.begin(), listed.end(), [&](int w) { return std::abs(w - width) <= 3; });
        if (found == listed.end()) return {};
        rows.push_back(static_cast<int>(found - listed.begin()));
    }
    return rows[0] != rows[1] ? rows : std::vector<int>{};
}

TEST_F(LanGame, TheBrowserListsEveryHostAndJoinsThePickedOneAlsoWithoutADefaultRoute) {
    ASSERT_TRUE(AtMenus({&client(), &host(), &other()}));
    ASSERT_TRUE(EachAtOnce({&host(), &other()},
                           [](Machine& m) { return m.OpenBrowser(m.name()) && !m.CreateGame(Frags).empty(); }));
    const std::vector<std::string> names{host().name(), other().name()};
    std::vector<int> rows;
    ASSERT_TRUE(client().OpenBrowser(client().name()));
    ASSERT_TRUE(test::WaitFor([&] { return !(rows = RowsOf(client(), names)).empty(); }, 10s))
        << "the browser does not list both hosts";
    client().Keep(client().Look("list"), "both-listed");

    // The host in the second row, picked while the list is built anew every
    // second (in the order the answers came), stays selected through the
    // next rebuilds and is the one joined.
    client().Pick(1);
    Machine* picked = nullptr;
    const auto watched = std::chrono::steady_clock::now() + 2500ms;  // two rebuilds at least
    int looks = 0;
    while (std::chrono::steady_clock::now() < watched || looks < 2) {
        const std::string look = client().Look("picked");  // one look for the rows and the selection
        const int selected = client().SelectedServer(look);
        rows = RowsOf(client(), names, look);
        if (rows.empty()) continue;  // caught between a clearing and the answers
        ++looks;
        Machine* now = rows[0] == selected ? &host() : rows[1] == selected ? &other() : nullptr;
        ASSERT_NE(now, nullptr) << "no server selected";
        if (!picked) picked = now;
        ASSERT_EQ(now, picked) << "the selection moved from " << picked->name() << " to " << now->name();
    }
    Machine& passed = picked == &host() ? other() : host();
    ASSERT_TRUE(client().JoinPicked());
    EXPECT_TRUE(test::WaitFor([&] { return picked->Participants() == 2; }, 10s))
        << client().name() << " is not in the lobby of " << picked->name() << ", the one picked";
    EXPECT_EQ(passed.Participants(), 1) << client().name() << " joined " << passed.name();

    // Without a default route the hosts are found all the same.
    ASSERT_TRUE(Lan::net->SetDefaultRoutes(false));
    ASSERT_TRUE(client().LeaveLobby());
    ASSERT_TRUE(client().LeaveBrowser());
    ASSERT_TRUE(client().OpenBrowser(client().name()));
    EXPECT_TRUE(test::WaitFor([&] { return !RowsOf(client(), names).empty(); }, 10s))
        << "without a default route the browser does not list both hosts";
    client().Keep(client().Look("list"), "both-listed-without-default-route");

    EXPECT_TRUE(client().LeaveBrowser());
    EXPECT_TRUE(EachAtOnce({&host(), &other()}, [](Machine& m) { return m.LeaveLobby() && m.LeaveBrowser(); }));
}

TEST_F(LanGame, AClientKilledMidGameEndsTheHostsGame) {
    ASSERT_TRUE(AtMenus({&host(), &client()}));
    ASSERT_TRUE(PlayedTogether(host(), client(), 50));
    EXPECT_TRUE(host().Moving());
    client().Kill();
    client().Restart();  // for the scenarios after this one
    // the final scores, then the message
    EXPECT_TRUE(host().PressUntilLogged("space", "Lost connection", 15s)) << host().Says();
    host().Shot("lost-connection");
    host().Key("Return");
    EXPECT_TRUE(host().AtMenu(10s)) << "the host is not back at the menu";
}

TEST_F(LanGame, AHostKilledMidGameEndsTheClientsGameAtOnce) {
    ASSERT_TRUE(AtMenus({&host(), &client()}));
    ASSERT_TRUE(PlayedTogether(host(), client(), 50));
    EXPECT_TRUE(client().Moving());
    host().Kill();
    const auto killed = std::chrono::steady_clock::now();
    // the final scores, which take a key after 3000 ms, then the message
    EXPECT_TRUE(client().PressUntilLogged("space", "Lost connection", 10s)) << client().Says();
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 5s);
    host().Restart();  // for the scenarios after this one
    client().Shot("lost-connection");
    client().Key("Return");
    EXPECT_TRUE(client().AtMenu(10s)) << "the client is not back at the menu";
}

TEST_F(LanGame, AGameGoesOnAfterTheNetworkWasCutForFiveSeconds) {
    ASSERT_TRUE(AtMenus({&host(), &client()}));
    ASSERT_TRUE(PlayedTogether(host(), client(), 8));
    ASSERT_TRUE(Lan::net->Cut(0, true));
    const auto cut = std::chrono::steady_clock::now();
    client().Shot("cut");
    std::this_thread::sleep_until(cut + 5s);  // the length of the cut itself
    ASSERT_TRUE(Lan::net->Cut(0, false));
    // The client's game moves again, or, when the computer players reached
    // the frag limit in the meantime, it shows its final scores at once.
    EXPECT_TRUE(client().Moving(10s) || !client().FinalScores(2s).empty()) << "the client's game stands still";
    SameFinalScores(host(), client(), 120s);
}

// Ann and Cy play in Bartholomew's game; Ann is cut off for good. Within the
// silence deadline and a few seconds her game ends with "Lost connection" and
// she is back at the main menu; the host gives her up with a log line, and
// Bartholomew and Cy play on to the same final scores.
TEST_F(LanGame, AClientCutOffPastTheDeadlineLeavesAndTheOthersPlayOn) {
    ASSERT_TRUE(AtMenus({&host(), &client(), &other()}));
    const size_t logged[2] = {host().Log().size(), client().Log().size()};
    ASSERT_TRUE(PlayedTogether(host(), {&client(), &other()}, 16));
    ASSERT_TRUE(Lan::net->Cut(0, true));
    const auto cut = std::chrono::steady_clock::now();
    client().Shot("cut-for-good");
    // her final scores, which take a key after 3000 ms, then the message
    EXPECT_TRUE(client().PressUntilLogged("space", "Lost connection", 30s, logged[1])) << client().Says();
    EXPECT_LT(std::chrono::steady_clock::now() - cut, 22s);
    client().Shot("lost-connection-after-cut");
    client().Key("Return");
    EXPECT_TRUE(client().AtMenu(10s)) << "the client is not back at the menu";
    EXPECT_TRUE(test::WaitFor(
        [&] { return host().Log().find("A client is silent (", logged[0]) != std::string::npos; }, 10s))
        << host().Says();
    EXPECT_TRUE(other().Moving()) << "the other client's game stands still";
    ASSERT_TRUE(Lan::net->Cut(0, false));
    SameFinalScores(host(), other(), 150s);
}

// A stranger on the third host: what it does runs in a child process in that
// host's namespace, so that its sockets are that host's.
class Stranger {
public:
    template <class Deed>
    Stranger(const Namespace& ns, Deed deed) : process_(ChildProcess::Fork()) {
        if (process_.pid() == 0) {
            if (!ns.Enter()) _exit(124);
            deed();
            _exit(0);
        }
    }
    // Waits for the deed to be done: true when it ended well.
    bool Done(double seconds) {
        int status = 0;
        return process_.Wait(seconds, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // A connection to the host's game port; -1 when none came within 5 s.
    // ReceiveBuffer, when set, keeps what the kernel takes in for us small,
    // so that a stranger who reads nothing is soon felt by the host.
    static int Connect(int receiveBuffer = 0) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(GamePort);
        inet_pton(AF_INET, HostAddress(1).c_str(), &to.sin_addr);
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLOUT, 0};
        int err = 1;
        socklen_t len = sizeof err;
        if (poll(&p, 1, 5000) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(fd);
            return -1;
        }
        fcntl(fd, F_SETFL, 0);
        timeval limit{5, 0};  // a send that the host no longer takes gives up
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        return fd;
    }
    // One lobby message: its type, its length with the header, its text.
    static std::string LobbyMessage(uint8_t type, const std::string& text) {
        const size_t length = text.size() + 3;
        return std::string{static_cast<char>(type), static_cast<char>(length & 0xFF),
                           static_cast<char>(length >> 8)} +
               text;
    }
    static bool SendAll(int fd, const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

private:
    ChildProcess process_;
};

TEST_F(LanGame, AStrangerFloodingTheLobbyAndTheGamePortLeavesThePlayersPlaying) {
    ASSERT_TRUE(AtMenus({&host(), &client()}));
    const size_t logged[2] = {host().Log().size(), client().Log().size()};
    ASSERT_TRUE(host().OpenBrowser(host().name()) && !host().CreateGame(Frags).empty());
    ASSERT_TRUE(client().OpenBrowser(client().name()));
    ASSERT_TRUE(test::WaitFor([&] { return client().ListedServers().size() == 1; }, 10s));
    ASSERT_TRUE(client().Join(0));
    client().TickReady();
    ASSERT_TRUE(test::WaitFor([&] { return host().MarkedReady(1); }, 10s));

    // It joins, then chats far more than it ever reads (it reads nothing),
    // and stays connected. The host hands every line to every participant,
    // the stranger too: 12000 lines of about 60 bytes are well past what the
    // host lets wait for one connection, even with what both kernels hold.
    Stranger flood(Lan::net->host(2), [] {
        const int fd = Stranger::Connect(4096);
        if (fd < 0) _exit(1);
        if (!Stranger::SendAll(fd, Stranger::LobbyMessage(0, "Stranger") + Stranger::LobbyMessage(1, "1.1.0")))
            _exit(2);
        std::string lines;
        for (int i = 0; i < 12000; ++i)
            lines += Stranger::LobbyMessage(3, "Stranger: line " + std::to_string(i) + " " + std::string(40, 'x'));
        Stranger::SendAll(fd, lines);  // the host may drop it on the way
        for (;;) pause();
    });
    // The flood shows in the chat, the host itself gives up the stranger
    // (nobody kicks it), and the lobby goes on with the two players: Play
    // starts the game.
    EXPECT_TRUE(test::WaitFor([&] { return host().ChatLines() > 0; }, 20s)) << "no chat came";
    EXPECT_TRUE(test::WaitFor(
        [&] { return host().Log().find("Lobby: Stranger reads nothing (", logged[0]) != std::string::npos; }, 60s))
        << "the host did not give up the stranger who reads nothing";
    EXPECT_TRUE(test::WaitFor([&] { return host().Participants() == 2; }, 10s))
        << "the stranger stays in the lobby";
    host().Keep(host().Look("lobby"), "lobby-after-flood");
    ASSERT_TRUE(test::WaitFor([&] { return host().MarkedReady(1); }, 10s));
    host().Play();
    ASSERT_TRUE(EachAtOnce({&host(), &client()}, [](Machine& m) { return m.InGame(); }))
        << "the host's lobby did not start the game";

    // Mid-game: random bytes, then 200 connections at once.
    Stranger garbage(Lan::net->host(2), [] {
        std::string bytes(65536, '\0');
        uint32_t x = 2463534242u;
        for (char& c : bytes) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = static_cast<char>(x);
        }
        const int fd = Stranger::Connect();
        if (fd >= 0) {
            Stranger::SendAll(fd, bytes);
            close(fd);
        }
        // all at once; whatever has not connected within 5 s is given up
        std::vector<pollfd> many;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(GamePort);
        inet_pton(AF_INET, HostAddress(1).c_str(), &to.sin_addr);
        for (int i = 0; i < 200; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(c, reinterpret_cast<sockaddr*>(&to), sizeof to);
            many.push_back({c, POLLOUT, 0});
        }
        const auto end = std::chrono::steady_clock::now() + 5s;
        for (size_t done = 0; done < many.size() && std::chrono::steady_clock::now() < end;) {
            if (poll(many.data(), many.size(), 100) <= 0) continue;
            for (pollfd& p : many)
                if (p.revents & (POLLOUT | POLLERR | POLLHUP)) {
                    send(p.fd, bytes.data(), 16, MSG_NOSIGNAL | MSG_DONTWAIT);
                    p.events = 0;
                    p.revents = 0;
                    ++done;
                }
        }
        for (const pollfd& p : many) close(p.fd);
    });
    EXPECT_TRUE(garbage.Done(30)) << "the stranger's deed did not end";
    SameFinalScores(host(), client(), 120s);
    for (Machine* m : {&host(), &client()}) {
        const std::string log = m->Log().substr(logged[m == &host() ? 0 : 1]);
        EXPECT_EQ(log.find("ERROR: "), std::string::npos) << m->name() << ":\n" << log;
    }
}

TEST_F(LanGame, AGameToTheFragLimitEndsAlikeOnBothSidesAndBothQuitCleanly) {
    ASSERT_TRUE(AtMenus({&host(), &client()}));
    // what the scenarios before wrote to the logs is theirs
    const size_t logged[2] = {host().Log().size(), client().Log().size()};
    ASSERT_TRUE(PlayedTogether(host(), client(), Frags));
    SameFinalScores(host(), client(), 120s);
    int status[2] = {-1, -1};
    EachAtOnce({&host(), &client()}, [&](Machine& m) {
        status[&m == &host() ? 0 : 1] = m.Quit();
        return true;
    });
    for (Machine* m : {&host(), &client()}) {
        const int s = status[m == &host() ? 0 : 1];
        EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << m->name() << " ended with status " << s;
        EXPECT_EQ(m->Log().find("ERROR: ", logged[m == &host() ? 0 : 1]), std::string::npos) << m->Says();
    }
}

}  // namespace
}  // namespace zf::lan

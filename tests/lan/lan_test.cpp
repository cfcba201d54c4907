// LAN games between test hosts, played through the menus as people play
// them: discovery by broadcast, a whole game of a host, a client and three
// computer players, peers killed mid-game and a cut in the network. Every
// screen is photographed on the way into
// tests/lan/shots/<machine>/ of the build folder.
#include <gtest/gtest.h>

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

    // The host creates a game, the client finds it, joins and is ready, the
    // host plays: true when both show the game.
    static bool PlayedTogether(Machine& host, Machine& client, int frags) {
        if (!host.OpenBrowser(host.name()) || host.CreateGame(frags).empty()) return false;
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
        if (!test::WaitFor([&] { return host.Participants() == 2; }, 10s)) {
            ADD_FAILURE() << client.name() << " is not in " << host.name() << "'s lobby\n" << host.Says();
            return false;
        }
        client.TickReady();
        if (!test::WaitFor([&] { return host.MarkedReady(1); }, 10s)) {
            ADD_FAILURE() << client.name() << " never showed ready on " << host.name();
            return false;
        }
        host.Play();
        return EachAtOnce({&host, &client}, [](Machine& m) { return m.InGame(); });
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
    EXPECT_TRUE(client().Moving(10s)) << "the client's game stands still";
    SameFinalScores(host(), client(), 120s);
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

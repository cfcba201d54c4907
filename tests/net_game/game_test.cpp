// A network game between two processes over 127.0.0.1: this test process
// hosts level 1, a second copy of the test binary joins as the client. The
// client presses keys; its player walks and shoots on the host; the host's
// players, bullets, a pick-up and the ping table reach the client; then one
// side presses Escape and both games end the way a player would see it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/program.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "rig.h"
#include "shell/random.h"
#include "shell/texts.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/popups.h"
#include "world/scoreboard.h"

namespace zf {
namespace {

constexpr uint32_t kGameLimitMs = 20000;  // a game that runs longer counts as stuck

TGameSetup TwoPlayers(TNetMode mode) {
    return nettest::NetPlayers(mode, 50, {"Host", "Guest"}, mode == nmServer ? 0 : 1);
}

void PushKey(SDLKey key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// The game's network with a script that runs at every poll, between world
// steps, where the game may be looked at and changed safely.
class TScriptedNet : public TGameNet {
public:
    TScriptedNet(TMainWindow& game, std::function<void(TMainWindow&, TGameNet&)> script)
        : TGameNet(game), game_(game), script_(std::move(script)) {}
    void Poll(uint32_t timeoutMs) override {
        if (script_) script_(game_, *this);
        TGameNet::Poll(timeoutMs);
    }

private:
    TMainWindow& game_;
    std::function<void(TMainWindow&, TGameNet&)> script_;
};

// Runs one game to its end: the script at every poll, a key for the final
// scores, and a time limit. Returns the game's end message.
struct TGameRun {
    std::string EndMessage;
    bool Started = false;
    bool TimedOut = false;
    uint32_t ShutdownMs = 0;  // from the end of the game to the final scores
};

TGameRun RunGame(TNetMode mode, std::function<void(TMainWindow&, TGameNet&, uint32_t)> script) {
    TGameRun run;
    uint32_t offset = 0;
    bool keyForFinal = false;
    uint32_t start = 0, ended = 0;
    TMainWindow* current = nullptr;
    uint32_t calls = 0;
    SetGameTickSource([&] {
        if (current && current->EndGame && ended == 0) ended = SDL_GetTicks();
        // The client's clock also counts its own readings, so that a round
        // trip on loopback never measures 0 ms.
        return SDL_GetTicks() + offset + (mode == nmClient ? ++calls : 0);
    });
    SetWorldDelay([&](uint32_t ms) {
        if (current && current->ScoreBoard && current->ScoreBoard->Visible && !keyForFinal) {
            run.ShutdownMs = SDL_GetTicks() - ended;
            offset += 3000;  // the final scores' wait is over at once
            PushKey(SDLK_SPACE, true);
            keyForFinal = true;
        }
        SDL_Delay(ms);
    });
    MakeGameNetwork = [&](TMainWindow& g) -> std::unique_ptr<IGameNetwork> {
        return std::make_unique<TScriptedNet>(g, [&](TMainWindow& game, TGameNet& net) {
            const uint32_t now = SDL_GetTicks();
            if (start == 0) start = now;
            if (game.EndGame) return;
            if (now - start > kGameLimitMs) {
                run.TimedOut = true;
                game.EndGame = true;
                return;
            }
            script(game, net, now - start);
        });
    };
    RandSeed(mode == nmServer ? 1234 : 99);
    auto game = std::make_unique<TMainWindow>();
    current = game.get();
    run.Started = game->StartGame(nettest::Level1(), TwoPlayers(mode));
    EXPECT_TRUE(run.Started) << game->EndMessage;
    if (run.Started) {
        game->GameLoop();
        run.EndMessage = game->EndMessage;
    }
    current = nullptr;
    game.reset();
    InstallGameNetwork();
    SetWorldDelay({});
    SetGameTickSource({});
    return run;
}

// What a client saw, written to a file for the host's test to read.
using TFacts = std::map<std::string, long>;

void WriteFacts(const std::string& path, const TFacts& facts) {
    std::ofstream out(path);
    for (const auto& [k, v] : facts) out << k << " " << v << "\n";
}

std::string Describe(const TFacts& facts) {
    std::string text = "the client saw:";
    for (const auto& [k, v] : facts) text += " " + k + "=" + std::to_string(v);
    return text;
}

TFacts ReadFacts(const std::string& path) {
    TFacts facts;
    std::ifstream in(path);
    std::string k;
    long v;
    while (in >> k >> v) facts[k] = v;
    return facts;
}

// A damaged copy of level 1 (its first half), as a peer may have it.
std::string DamagedLevel() {
    std::ifstream in(nettest::Level1(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char path[] = "/tmp/zf_net_level_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    close(fd);
    std::ofstream(path, std::ios::binary) << text.substr(0, text.size() / 2);
    return path;
}

// Waits up to timeoutMs for a byte or the end on fd; true for a byte.
bool WaitOnPipe(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return poll(&p, 1, timeoutMs) == 1 && read(fd, &c, 1) == 1;
}

// ------------------------------------------------------------- the client

bool PickupWentAgain(const TFacts& facts) {
    for (const auto& [key, v] : facts)
        if (key.rfind("popup", 0) == 0 && key.size() > 4 && key.compare(key.size() - 4, 4, "Gone") == 0)
            return true;
    return false;
}

// Runs only as the second process of NetGame tests (it needs their host).
TEST(NetGameChild, Client) {
    const char* port = getenv("ZF_NET_CHILD_PORT");
    const char* out = getenv("ZF_NET_CHILD_OUT");
    if (!port || !out) GTEST_SKIP() << "runs as the client of the NetGame tests";
    const bool pressEscape = getenv("ZF_NET_CHILD_ESCAPE") != nullptr;

    StartNetwork();
    ASSERT_TRUE(NetConnection->Connect("127.0.0.1", static_cast<uint16_t>(std::atoi(port))));
    for (int i = 0; i < 5000 && !NetConnection->Connected(); ++i) {
        NetConnection->Timeout = 1;
        NetConnection->CallAction();
    }
    ASSERT_TRUE(NetConnection->Connected());

    TFacts facts;
    if (const char* hold = getenv("ZF_NET_CHILD_HOLD")) {
        // This copy of the level is damaged: the game the menu starts fails
        // at once. The program then sits in its message box and menu, which
        // poll nothing of the connection, until the host's test is done.
        const int fd = std::atoi(hold);
        ASSERT_TRUE(WaitOnPipe(fd, 20000)) << "the host never got ready";
        const std::string level = DamagedLevel();
        PlayGame(level, TwoPlayers(nmClient));
        unlink(level.c_str());
        facts["started"] = 0;
        WriteFacts(out, facts);
        WaitOnPipe(fd, 30000);
        StopNetwork();
        return;
    }
    int phase = 0;
    uint32_t phaseAt = 0;
    int16_t xBefore = 0;
    const TGameRun run = RunGame(nmClient, [&](TMainWindow& game, TGameNet& net, uint32_t t) {
        TPlayer* me = game.Players[1];
        if (net.FramesReceived > 0) facts["frames"] = net.FramesReceived;
        if (game.Bullets->Count() > 0) facts["bullets"] = 1;
        // Every pick-up seen, and those that went again: the host's own
        // pick-ups may come and go beside the one its test puts down.
        std::set<long> present;
        for (int i = 0; i < game.PopupCount(); ++i) present.insert(game.Popups->Items(i)->Id);
        for (long id : present) facts["popup" + std::to_string(id)] = 1;
        for (const auto& [key, v] : TFacts(facts))
            if (key.rfind("popup", 0) == 0 && key.find("Gone") == std::string::npos &&
                !present.count(std::stol(key.substr(5))))
                facts[key + "Gone"] = 1;
        if (game.ScoreBoard->GetScore(1).Ping > 0) facts["ping"] = game.ScoreBoard->GetScore(1).Ping;
        switch (phase) {
            case 0:  // the host's full state has come
                if (net.FramesReceived == 0) return;
                xBefore = me->Rect.x;
                PushKey(SDLK_RIGHT, true);
                phase = 1;
                phaseAt = t;
                return;
            case 1:
                if (me->Facing == paRight) facts["facingRight"] = 1;
                if (t - phaseAt < 800) return;
                PushKey(SDLK_RIGHT, false);
                PushKey(SDLK_RCTRL, true);
                phase = 2;
                phaseAt = t;
                return;
            case 2:
                if (t - phaseAt < 300) return;
                PushKey(SDLK_RCTRL, false);
                phase = 3;
                phaseAt = t;
                return;
            case 3:
                facts["moved"] = me->Rect.x != xBefore;
                if (!pressEscape) return;  // the host ends this game
                if (facts.count("ping") && PickupWentAgain(facts) && facts.count("bullets")) {
                    PushKey(SDLK_ESCAPE, true);
                    phase = 4;
                } else if (t - phaseAt > 12000) {
                    PushKey(SDLK_ESCAPE, true);
                    phase = 4;
                }
                return;
            default: return;
        }
    });
    facts["started"] = run.Started;
    facts["timedOut"] = run.TimedOut;
    facts["endedByHost"] = run.EndMessage == mr17;
    facts["endMessageEmpty"] = run.EndMessage.empty();
    facts["lostConnection"] = run.EndMessage == mr07;
    WriteFacts(out, facts);
    StopNetwork();
}

// --------------------------------------------------------------- the host

class NetGame : public ::testing::Test {
protected:
    // Starts the client process against a host that listens on 127.0.0.1.
    // With clientLevelDamaged the client's game cannot start; it waits for
    // Release before it leaves.
    void StartClient(bool clientPressesEscape, bool clientLevelDamaged = false) {
        int hold[2] = {-1, -1};
        if (clientLevelDamaged) ASSERT_EQ(pipe(hold), 0);
        hold_ = hold[1];
        StartNetwork();
        ASSERT_TRUE(NetConnection->Listen(0, "127.0.0.1"));
        const uint16_t port = NetConnection->Sockets()[0]->LocalPort();
        char path[] = "/tmp/zf_net_client_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        factsFile_ = path;
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            setenv("ZF_NET_CHILD_PORT", std::to_string(port).c_str(), 1);
            setenv("ZF_NET_CHILD_OUT", path, 1);
            if (clientPressesEscape) setenv("ZF_NET_CHILD_ESCAPE", "1", 1);
            if (clientLevelDamaged) {
                close(hold[1]);
                setenv("ZF_NET_CHILD_HOLD", std::to_string(hold[0]).c_str(), 1);
            }
            execl("/proc/self/exe", "zf_net_game_tests", "--gtest_filter=NetGameChild.Client", nullptr);
            _exit(127);
        }
        // The lobby's part: the connection and the player it was given.
        TLSocket* client = nullptr;
        NetConnection->OnAccept = [&](TLSocket* s) { client = s; };
        for (int i = 0; i < 20000 && !client; ++i) {
            NetConnection->Timeout = 1;
            NetConnection->CallAction();
        }
        ASSERT_NE(client, nullptr) << "the client never connected";
        NetConnection->ClearEvents();
        SetConnectionPlayer(client, 1);
        if (clientLevelDamaged) {
            close(hold[0]);
            ASSERT_EQ(write(hold_, "g", 1), 1);  // the host is ready for its game
        }
    }

    // Lets a held client process go on to its end.
    void Release() {
        if (hold_ >= 0) close(hold_);
        hold_ = -1;
    }

    // Waits for the client process (at most 30 s) and reads what it saw.
    TFacts ClientFacts() {
        Release();
        int status = -1;
        for (int i = 0; i < 3000; ++i) {
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                break;
            }
            usleep(10000);
        }
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, &status, 0);
            child_ = -1;
            ADD_FAILURE() << "the client process did not end";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client status " << status;
        TFacts facts = ReadFacts(factsFile_);
        unlink(factsFile_.c_str());
        return facts;
    }

    void TearDown() override {
        Release();
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        StopNetwork();
    }

    pid_t child_ = -1;
    int hold_ = -1;
    std::string factsFile_;
};

struct THostSaw {
    bool rightHeld = false, facingRight = false, moved = false, bullet = false;
    long ping = 0;
    int16_t x = 0;
    bool xKnown = false;
    uint16_t popupId = 0;
    int popupStage = 0;
};

// The host's side of both games: watches the client's player, puts a
// pick-up on the field and takes it away again.
void HostScript(THostSaw& saw, TMainWindow& game, uint32_t t) {
    TPlayer* guest = game.Players[1];
    if (guest->KeyList->Contains(paRight)) {
        saw.rightHeld = true;
        if (!saw.xKnown) {
            saw.x = guest->Rect.x;
            saw.xKnown = true;
        }
    }
    if (guest->Facing == paRight) saw.facingRight = true;
    if (saw.xKnown && guest->Rect.x != saw.x) saw.moved = true;
    for (int i = 0; i < game.Bullets->Count(); ++i)
        if (game.Bullets->Items(i)->OwnerNumber == 1) saw.bullet = true;
    if (guest->Ping > 0) saw.ping = guest->Ping;
    if (saw.popupStage == 0 && t > 1000) {
        auto* p = new TShieldPopup();
        game.AddPopup(p);
        saw.popupId = p->Id;
        saw.popupStage = 1;
    } else if (saw.popupStage == 1 && t > 2500) {
        game.RemovePopup(saw.popupId);
        saw.popupStage = 2;
    }
}

TEST_F(NetGame, ClientKeysSteerItsPlayerOnTheHostTheWorldReachesTheClientAndItsEscapeEndsTheHostsGame) {
    StartClient(true);
    THostSaw saw;
    const TGameRun run = RunGame(nmServer, [&](TMainWindow& game, TGameNet&, uint32_t t) { HostScript(saw, game, t); });
    const TFacts client = ClientFacts();
    SCOPED_TRACE(Describe(client));
    std::printf("%s\n", Describe(client).c_str());

    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.EndMessage, mr07);  // the client left: "Lost connection"
    EXPECT_TRUE(saw.rightHeld);
    EXPECT_TRUE(saw.facingRight);
    EXPECT_TRUE(saw.moved);
    EXPECT_TRUE(saw.bullet);
    EXPECT_GT(saw.ping, 0);
    // The host does not wait for a client that has gone already.
    EXPECT_LT(run.ShutdownMs, 1000u);

    EXPECT_EQ(client.count("started") ? client.at("started") : 0, 1);
    EXPECT_EQ(client.count("timedOut") ? client.at("timedOut") : 1, 0);
    EXPECT_EQ(client.count("endMessageEmpty") ? client.at("endMessageEmpty") : 0, 1);  // its own Escape
    EXPECT_GT(client.count("frames") ? client.at("frames") : 0, 1);
    EXPECT_EQ(client.count("facingRight"), 1u);
    EXPECT_EQ(client.count("moved") ? client.at("moved") : 0, 1);
    EXPECT_EQ(client.count("bullets"), 1u);
    const std::string popup = "popup" + std::to_string(saw.popupId);
    EXPECT_EQ(client.count(popup), 1u);
    EXPECT_EQ(client.count(popup + "Gone"), 1u);
    EXPECT_GT(client.count("ping") ? client.at("ping") : 0, 0);
}

TEST_F(NetGame, HostsEscapeEndsTheClientsGameWithHostClosed) {
    StartClient(false);
    THostSaw saw;
    bool escaped = false;
    const TGameRun run = RunGame(nmServer, [&](TMainWindow& game, TGameNet&, uint32_t t) {
        HostScript(saw, game, t);
        if (!escaped && saw.bullet && t > 1500) {
            PushKey(SDLK_ESCAPE, true);
            escaped = true;
        }
    });
    const TFacts client = ClientFacts();
    SCOPED_TRACE(Describe(client));
    EXPECT_TRUE(escaped);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_TRUE(run.EndMessage.empty());
    // The host waited for the client to see the end and leave, not 5000 ms.
    EXPECT_LT(run.ShutdownMs, 4000u);
    EXPECT_EQ(client.count("endedByHost") ? client.at("endedByHost") : 0, 1);
    EXPECT_EQ(client.count("timedOut") ? client.at("timedOut") : 1, 0);
}

// A game that cannot start on one side (a damaged copy of the level) closes
// that side's connection at once: the other side's game sees the departure as
// any other and ends with "Lost connection", long before its time limit.
TEST_F(NetGame, AClientWhoseGameCannotStartLeavesTheHostsGameAtOnce) {
    StartClient(false, true);
    const TGameRun run = RunGame(nmServer, [](TMainWindow&, TGameNet&, uint32_t) {});
    const TFacts client = ClientFacts();
    SCOPED_TRACE(Describe(client));
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.EndMessage, mr07);
    EXPECT_EQ(client.count("started") ? client.at("started") : 1, 0);
}

TEST_F(NetGame, AHostWhoseGameCannotStartLeavesItsClientsAtOnce) {
    StartClient(false);
    const std::string level = DamagedLevel();
    const uint32_t before = SDL_GetTicks();
    PlayGame(level, TwoPlayers(nmServer));
    // No wait for clients to leave: they were never in a game.
    EXPECT_LT(SDL_GetTicks() - before, 2500u);
    unlink(level.c_str());
    EXPECT_EQ(GameWindow, nullptr);
    const TFacts client = ClientFacts();
    SCOPED_TRACE(Describe(client));
    EXPECT_EQ(client.count("timedOut") ? client.at("timedOut") : 1, 0);
    EXPECT_EQ(client.count("lostConnection") ? client.at("lostConnection") : 0, 1);
}

}  // namespace
}  // namespace zf

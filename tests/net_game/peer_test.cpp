// The host's game facing clients that misbehave, each a plain socket of the
// test on the loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "../net_lobby/scripted_peer.h"
#include "net/mainnet.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "rig.h"
#include "shell/config.h"
#include "shell/texts.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/scoreboard.h"

namespace zf {
namespace {

using test::LogLinesWith;
using test::ScriptedPeer;

// The game's connection listening on the loopback, with the host's ends of
// the peers' connections.
struct HostRig {
    std::vector<TLSocket*> Accepted;
    HostRig() {
        NetConnection = std::make_unique<TLTcp>();
        NetConnection->SetSocketClass<TZorbinSocket>();
        InstallGameNetwork();
        NetConnection->Listen(0, "127.0.0.1");
        NetConnection->OnAccept = [this](TLSocket* s) { Accepted.push_back(s); };
    }
    ~HostRig() {
        NetConnection.reset();
        ClearConnectionPlayers();
    }
    uint16_t Port() const { return NetConnection->Sockets()[0]->LocalPort(); }
    bool AcceptUntil(size_t n) {
        for (int i = 0; i < 2000 && Accepted.size() < n; ++i) {
            NetConnection->Timeout = 1;
            NetConnection->CallAction();
        }
        return Accepted.size() == n;
    }
};

TEST(GamePeerTest, AClientThatReadsNothingIsDroppedAndTheOthersPlayOn) {
    HostRig rig;
    ScriptedPeer silent(rig.Port(), 4096);
    silent.Reading = false;
    TLTcp reader;
    ASSERT_TRUE(reader.Connect("127.0.0.1", rig.Port()));
    ASSERT_TRUE(rig.AcceptUntil(2));
    for (int i = 0; i < 200 && !reader.Connected(); ++i) reader.CallAction();
    TLSocket* toSilent = rig.Accepted[0]->PeerPort() == silent.LocalPort() ? rig.Accepted[0] : rig.Accepted[1];
    TLSocket* toReader = toSilent == rig.Accepted[0] ? rig.Accepted[1] : rig.Accepted[0];
    const int small = 4096;
    setsockopt(toSilent->Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    SetConnectionPlayer(toSilent, 1);
    SetConnectionPlayer(toReader, 2);

    auto game = std::make_unique<TMainWindow>();
    ASSERT_TRUE(game->StartGame(nettest::Level1(), nettest::NetPlayers(nmServer, 10, {"P1", "P2", "P3"}, 0)));
    auto* net = dynamic_cast<TGameNet*>(game->Network());
    ASSERT_NE(net, nullptr);
    net->PrepareBuffers();
    net->SetNetEvents();
    ASSERT_EQ(net->SendBuffers.size(), 2u);
    const int silentEntry = net->EntryOf(toSilent);
    ASSERT_GE(silentEntry, 0);

    // The host goes on sending 60 KB frames: 3 MiB in all, far past the bound.
    std::string expected, stream;
    size_t most = 0;
    for (int f = 0; f < 52; ++f) {
        const std::string frame = EncodeLength(std::string(60000, char('a' + f % 26)), 0);
        net->Broadcast(frame);
        expected += frame;
        most = std::max(most, net->SendBuffers[static_cast<size_t>(silentEntry)].Out.Data.size());
        for (int i = 0; i < 50 && stream.size() < expected.size(); ++i) {
            net->Poll(1);
            reader.CallAction();
            stream += reader.Get();
        }
        silent.Pump();
    }
    for (int i = 0; i < 2000 && stream.size() < expected.size(); ++i) {
        net->Poll(1);
        reader.CallAction();
        stream += reader.Get();
    }
    EXPECT_EQ(net->SendBuffers[static_cast<size_t>(silentEntry)].Socket, nullptr) << "the silent client was kept";
    EXPECT_LE(most, GameSendBound + 60003);
    EXPECT_EQ(LogLinesWith("A client reads nothing"), 1);
    EXPECT_FALSE(game->EndGame) << game->EndMessage;
    ASSERT_EQ(stream.size(), expected.size());
    EXPECT_TRUE(stream == expected) << "the reading client missed bytes";
    // The silent client finds its connection closed once it reads.
    silent.Reading = true;
    for (int i = 0; i < 2000 && !silent.Gone; ++i) silent.Pump();
    EXPECT_TRUE(silent.Gone);
    game.reset();
}


std::string Input(uint8_t player, uint8_t action, bool pressed) {
    TPlayerCommand c;
    c.Player = player;
    c.Action = static_cast<uint8_t>(action + (pressed ? kPressedBit : 0));
    return InputToStr(MakeInputPacket(c));
}

// A host game with one client, Rita, as player 1 on a plain socket.
struct OneClientGame {
    HostRig Rig;
    ScriptedPeer Rita{Rig.Port()};
    TLSocket* ToRita = nullptr;
    std::unique_ptr<TMainWindow> Game;
    TGameNet* Net = nullptr;
    // Leftovers: what the lobby leaves on Rita's connection.
    void Start(const TConnectionLeftovers& leftovers = {}) {
        ASSERT_TRUE(Rig.AcceptUntil(1));
        ToRita = Rig.Accepted[0];
        SetConnectionPlayer(ToRita, 1);
        SetConnectionLeftovers(ToRita, leftovers);
        Game = std::make_unique<TMainWindow>();
        ASSERT_TRUE(Game->StartGame(nettest::Level1(), nettest::NetPlayers(nmServer, 10, {"P1", "Rita"}, 0)));
        Net = dynamic_cast<TGameNet*>(Game->Network());
        ASSERT_NE(Net, nullptr);
        Net->PrepareBuffers();
        Net->SetNetEvents();
    }
    ~OneClientGame() { Game.reset(); }
    bool PollUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            Rita.Pump();
            Net->Poll(1);
        }
        return done();
    }
};

// Rita sent a chat line and her ready mark just before the start reached her:
// they arrive ahead of her first game frame, whole or with their first bytes
// already read by the lobby. They are dropped, her inputs count from her
// first frame on, and the game goes on.
TEST(GamePeerTest, LobbyBytesInFlightAtTheStartAreDroppedAndTheFirstFrameCounts) {
    const std::string lobby = EncodeLobbyMessage(lmChat, "Rita: wait for me") + EncodeLobbyMessage(lmReady, "1");
    for (size_t readByLobby : {size_t(0), size_t(5)}) {
        SCOPED_TRACE(readByLobby);
        OneClientGame g;
        ASSERT_NO_FATAL_FAILURE(g.Start({std::string(), lobby.substr(0, readByLobby)}));
        g.Rita.SendBytes(lobby.substr(readByLobby) + EncodeLength(Input(1, paRight, true), 0));
        TPlayer* rita = g.Game->Players[1];
        EXPECT_TRUE(g.PollUntil([&] { return rita->KeyList->Contains(paRight) || g.Game->EndGame; }));
        EXPECT_TRUE(rita->KeyList->Contains(paRight)) << "her first frame was swallowed";
        g.Rita.SendBytes(EncodeLength(Input(1, paRight, false) + Input(1, paFire, true), 0));
        EXPECT_TRUE(g.PollUntil([&] { return rita->Firing || g.Game->EndGame; }));
        EXPECT_TRUE(rita->Firing);
        EXPECT_FALSE(rita->KeyList->Contains(paRight));
        EXPECT_FALSE(g.Game->EndGame) << g.Game->EndMessage;
    }
}

// Nobody joins a game under way: a new connection is closed at once. An
// accept that fails for want of descriptors ends nothing either.
TEST(GamePeerTest, NewConnectionsAreClosedAndAFailedAcceptEndsNothing) {
    OneClientGame g;
    ASSERT_NO_FATAL_FAILURE(g.Start());
    ScriptedPeer stranger(g.Rig.Port());
    EXPECT_TRUE(g.PollUntil([&] { return stranger.Pump() && stranger.Gone; }));
    EXPECT_EQ(NetConnection->Count(), 2);

    ScriptedPeer another(g.Rig.Port());
    {
        const test::LowDescriptorLimit none(0);
        ASSERT_TRUE(none.Ok());
        for (int i = 0; i < 200; ++i) g.Net->Poll(1);
    }
    // (Out of descriptors the log cannot be opened either: no line to look for.)
    EXPECT_FALSE(g.Game->EndGame) << g.Game->EndMessage;
    // With descriptors again, the waiting connection is taken and closed.
    EXPECT_TRUE(g.PollUntil([&] { return another.Pump() && another.Gone; }));
    EXPECT_FALSE(g.Game->EndGame) << g.Game->EndMessage;
}

// A client whose host reads nothing has lost its connection once its queue
// passes the bound: its game ends with "Lost connection".
TEST(GamePeerTest, AClientWhoseHostReadsNothingLosesTheConnection) {
    TLTcp host;  // accepts and never reads
    ASSERT_TRUE(host.Listen(0, "127.0.0.1"));
    const int small = 4096;
    setsockopt(host.Sockets()[0]->Handle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    NetConnection = std::make_unique<TLTcp>();
    InstallGameNetwork();
    ASSERT_TRUE(NetConnection->Connect("127.0.0.1", host.Sockets()[0]->LocalPort()));
    for (int i = 0; i < 2000 && !(NetConnection->Connected() && host.Count() == 2); ++i) {
        NetConnection->Timeout = 1;
        NetConnection->CallAction();
        host.CallAction();
    }
    ASSERT_TRUE(NetConnection->Connected());
    setsockopt(NetConnection->Sockets()[0]->Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    auto game = std::make_unique<TMainWindow>();
    ASSERT_TRUE(game->StartGame(nettest::Level1(), nettest::NetPlayers(nmClient, 10, {"P1", "Rita"}, 1)));
    auto* net = dynamic_cast<TGameNet*>(game->Network());
    ASSERT_NE(net, nullptr);
    net->PrepareBuffers();
    net->SetNetEvents();
    game->EndGame = false;
    const std::string frame = EncodeLength(std::string(60000, 'p'), 0);
    for (int i = 0; i < 40 && !game->EndGame; ++i) {
        net->QueueAndSend(0, frame);
        net->Poll(1);
    }
    EXPECT_TRUE(game->EndGame);
    EXPECT_EQ(game->EndMessage, mr07);
    EXPECT_EQ(net->SendBuffers[0].Socket, nullptr);
    EXPECT_EQ(LogLinesWith("The host reads nothing"), 1);
    game.reset();
    NetConnection.reset();
}

}  // namespace
}  // namespace zf

namespace zf {
namespace {

// ------------------------------------------------- floods and silence

// Two clients of a host game on the loopback: Flo, a plain socket that says
// what the test gives it, as player 1, and Hal, who speaks in game frames, as
// player 2.
struct TwoClientGame {
    HostRig Rig;
    ScriptedPeer Flo;
    nettest::FramePeer Hal;
    TLSocket* ToFlo = nullptr;
    TLSocket* ToHal = nullptr;
    std::unique_ptr<TMainWindow> Game;
    TGameNet* Net = nullptr;
    explicit TwoClientGame(int floReceiveBuffer = 0) : Flo(Rig.Port(), floReceiveBuffer) {}
    void Start() {
        ASSERT_TRUE(Hal.Connect(Rig.Port()));
        ASSERT_TRUE(Rig.AcceptUntil(2));
        ToFlo = Rig.Accepted[0]->PeerPort() == Flo.LocalPort() ? Rig.Accepted[0] : Rig.Accepted[1];
        ToHal = ToFlo == Rig.Accepted[0] ? Rig.Accepted[1] : Rig.Accepted[0];
        SetConnectionPlayer(ToFlo, 1);
        SetConnectionPlayer(ToHal, 2);
        Game = std::make_unique<TMainWindow>();
        ASSERT_TRUE(Game->StartGame(nettest::Level1(), nettest::NetPlayers(nmServer, 10, {"P1", "Flo", "Hal"}, 0)));
        Net = dynamic_cast<TGameNet*>(Game->Network());
        ASSERT_NE(Net, nullptr);
        Game->PlaceObjects();
        Net->PrepareBuffers();
        Game->EndGame = false;
        FloEntry = Net->EntryOf(ToFlo);
        HalEntry = Net->EntryOf(ToHal);
        ASSERT_GE(FloEntry, 0);
        ASSERT_GE(HalEntry, 0);
    }
    int FloEntry = -1, HalEntry = -1;  // the entries of the two
    ~TwoClientGame() {
        Game.reset();
        SetGameTickSource({});
    }
    // Whether the game still keeps the connection (a socket given up is
    // freed: its entry is looked at, not the socket).
    bool Connected(int entry) const { return Net->SendBuffers[static_cast<size_t>(entry)].Socket != nullptr; }

};

std::string PingReport(uint8_t player, uint16_t ms) { return PingReportToStr(MakePingReportPacket(player, ms)); }

// Flo floods the host with frames of pings and changing ping reports and
// reads nothing, while Hal plays. The host handles no more of one
// connection's frames in a pass than its turns allow, so its loop keeps its
// pace: its world steps come and every change of its own fighter reaches Hal.
TEST(GamePeerTest, AClientThatFloodsPingsHoldsUpNobody) {
    TwoClientGame g(4096);
    ASSERT_NO_FATAL_FAILURE(g.Start());
    g.Flo.Reading = false;
    std::string burst;
    for (uint32_t i = 0; i < 4000; ++i)
        burst += EncodeLength(PingToStr(MakePingPacket(i)) + PingReport(1, static_cast<uint16_t>(i)), 0);
    g.Hal.Send(Input(2, paRight, true));

    const uint32_t start = SDL_GetTicks();
    uint32_t next = start + kStepMs;
    int steps = 0, passes = 0;
    uint32_t mostFramesInAPass = 0;
    for (; passes < 1000000 && SDL_GetTicks() - start < 3000 && !g.Game->EndGame; ++passes) {
        if (g.Flo.Sent()) g.Flo.SendBytes(burst);
        g.Flo.Pump();
        g.Hal.Pump();
        const uint32_t before = g.Net->FramesReceived;
        g.Game->ProcessEvents();
        mostFramesInAPass = std::max(mostFramesInAPass, g.Net->FramesReceived - before);
        if (TicksReached(SDL_GetTicks(), next)) {
            g.Game->UpdateWorld();
            g.Game->Players[0]->Dirty = true;  // the host's own fighter moves
            ++steps;
            next = SDL_GetTicks() + kStepMs;
        }
    }
    g.Hal.Pump();
    int halSaw = 0;
    for (const TPlayerPacket& r : g.Hal.Records<TPlayerPacket>(ptPlayer)) halSaw += r.Id == 0;
    EXPECT_FALSE(g.Game->EndGame) << g.Game->EndMessage;
    EXPECT_LE(mostFramesInAPass, 2u * MessagesPerPass) << "in " << passes << " passes";
    // Generous bounds: a loaded machine makes fewer steps, but a host held
    // up by the flood makes a handful.
    EXPECT_GE(steps, 15) << "in " << passes << " passes";
    EXPECT_GE(halSaw, steps / 2);
    EXPECT_TRUE(g.Connected(g.HalEntry));
}

// One frame of many pings is answered with one echo, of the latest; of many
// reports the latest counts; a report that repeats the ping changes nothing.
TEST(GamePeerTest, AFrameOfManyPingsGetsOneEchoAndTheLatestReportCounts) {
    TwoClientGame g;
    ASSERT_NO_FATAL_FAILURE(g.Start());
    std::string pings;
    for (uint32_t i = 1; i <= 200; ++i) pings += PingToStr(MakePingPacket(i));
    g.Hal.Send(pings + PingReport(2, 70) + PingReport(2, 40));
    for (int i = 0; i < 2000 && g.Hal.Records<TPingPacket>(ptPing).empty(); ++i) {
        g.Net->Poll(1);
        g.Hal.Pump();
    }
    for (int i = 0; i < 20; ++i) {
        g.Net->Poll(1);
        g.Hal.Pump();
    }
    const auto echoes = g.Hal.Records<TPingPacket>(ptPing);
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(+echoes[0].Ticks, 200u);
    EXPECT_EQ(g.Game->Players[2]->Ping, 40);
    EXPECT_EQ(g.Game->ScoreBoard->GetScore(2).Ping, 40);
    // The same report again: the host has nothing to apply and sends nothing.
    EXPECT_EQ(g.Net->ServerReceive(EncodeLength(PingReport(2, 40), 0), g.ToHal), 0);
    EXPECT_EQ(g.Net->ServerReceive(EncodeLength(PingReport(2, 41), 0), g.ToHal), 1);
    EXPECT_FALSE(g.Game->EndGame) << g.Game->EndMessage;
}

// Flo says nothing after his first input, while Hal only reports his ping,
// twice a second. On the host's clock: Flo's ping grows with the time since
// the start and goes to Hal in the ping table; at the deadline Flo is given
// up with a log line, and the game goes on with Hal.
TEST(GamePeerTest, AClientSilentPastTheDeadlineIsDroppedAndItsPingGrowsUntilThen) {
    uint32_t now = 100000;
    SetGameTickSource([&] { return now; });
    TwoClientGame g;
    ASSERT_NO_FATAL_FAILURE(g.Start());
    const uint32_t start = now;
    auto passes = [&] {
        for (int i = 0; i < 30; ++i) {
            g.Net->Poll(1);
            g.Flo.Pump();
            g.Hal.Pump();
        }
    };
    // Flo's last words: walking right and firing.
    g.Flo.SendBytes(EncodeLength(Input(1, paRight, true) + Input(1, paFire, true), 0));
    passes();
    TPlayer* flo = g.Game->Players[1];
    ASSERT_TRUE(flo->KeyList->Contains(paRight) && flo->Firing);
    for (; now - start < SilenceDeadlineMs - 500; now += 500) {
        g.Hal.Send(PingReport(2, 30));
        if ((now - start) % 1000 == 0) g.Net->PingTick(now);
        passes();
        ASSERT_TRUE(g.Connected(g.FloEntry)) << "at " << now - start << " ms";
    }
    EXPECT_EQ(g.Game->Players[2]->Ping, 30);  // Hal's answers keep his ping
    EXPECT_EQ(g.Game->Players[1]->Ping, SilenceDeadlineMs - 1000);
    EXPECT_EQ(g.Game->ScoreBoard->GetScore(1).Ping, static_cast<int32_t>(SilenceDeadlineMs - 1000));
    const auto table = g.Hal.Records<TPingReportPacket>(ptPingReport);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(+table[table.size() - 2].Player, 1);
    EXPECT_EQ(+table[table.size() - 2].Ms, SilenceDeadlineMs - 1000);
    EXPECT_EQ(LogLinesWith("A client is silent"), 0);

    now = start + SilenceDeadlineMs;
    g.Hal.Send(PingReport(2, 30));
    passes();
    EXPECT_FALSE(g.Connected(g.FloEntry)) << "the silent client was kept";
    EXPECT_EQ(LogLinesWith("A client is silent"), 1);
    // The fighter Flo leaves behind stands: its keys were let go.
    EXPECT_EQ(flo->KeyList->Count, 0);
    EXPECT_FALSE(flo->Firing);
    EXPECT_TRUE(g.Connected(g.HalEntry));
    EXPECT_FALSE(g.Game->EndGame) << g.Game->EndMessage;
    for (int i = 0; i < 2000 && !g.Flo.Gone; ++i) g.Flo.Pump();
    EXPECT_TRUE(g.Flo.Gone);
    // The game goes on with Hal.
    const size_t frames = g.Hal.Frames.size();
    g.Game->Players[0]->Dirty = true;
    g.Game->SyncClients();
    for (int i = 0; i < 2000 && g.Hal.Frames.size() == frames; ++i) passes();
    EXPECT_GT(g.Hal.Frames.size(), frames);
}

// A client whose host sends its ping table every second plays on however
// long it lasts; once the host says nothing for the deadline, the client's
// game ends with "Lost connection", and a log line says why.
TEST(GamePeerTest, AClientWhoseHostIsSilentPastTheDeadlineLosesTheConnection) {
    uint32_t now = 200000;
    SetGameTickSource([&] { return now; });
    TLTcp host;
    TLSocket* toClient = nullptr;
    ASSERT_NO_FATAL_FAILURE(nettest::ConnectToHost(host, toClient));
    host.OnReceive = [&](TLSocket* s) { host.Get(s); };  // what the client says is read and forgotten
    std::unique_ptr<TMainWindow> game;
    TGameNet* net = nettest::StartClientGame(game);
    ASSERT_NE(net, nullptr);
    const std::string table = EncodeLength(PingReport(0, 0) + PingReport(1, 5), 0);
    auto passes = [&] {
        for (int i = 0; i < 30 && !game->EndGame; ++i) {
            net->Poll(1);
            host.Timeout = 0;
            host.CallAction();
        }
    };
    const uint32_t start = now;
    for (; now - start < 2 * SilenceDeadlineMs; now += 1000) {
        host.Send(table, toClient);
        passes();
        ASSERT_FALSE(game->EndGame) << "at " << now - start << " ms: " << game->EndMessage;
    }
    const uint32_t lastSent = now - 1000;
    for (int i = 0; i < 100 && !game->EndGame; ++i, now += 250) passes();
    ASSERT_TRUE(game->EndGame);
    EXPECT_GE(now - lastSent, SilenceDeadlineMs);
    EXPECT_LE(now - lastSent, SilenceDeadlineMs + 250);
    EXPECT_EQ(game->EndMessage, mr07);
    EXPECT_EQ(LogLinesWith("The host is silent"), 1);
    game.reset();
    NetConnection.reset();
    SetGameTickSource({});
}

}  // namespace
}  // namespace zf

namespace zf {
namespace {

// The longest frame a peer may send (65535 bytes of records) arrives in
// reads of at most TLTcp::GetLimit bytes: however the reads fall, the link
// reads on until the frame is whole, and the client applies it.
TEST(GamePeerTest, TheLongestFrameIsReadWholeHoweverItsReadsFall) {
    TLTcp host;
    TLSocket* toClient = nullptr;
    ASSERT_NO_FATAL_FAILURE(nettest::ConnectToHost(host, toClient));
    std::unique_ptr<TMainWindow> game;
    TGameNet* net = nettest::StartClientGame(game);
    ASSERT_NE(net, nullptr);

    std::string records;
    while (records.size() + 4 <= 65535) records += PingReport(0, 25);
    records += PingReport(0, 25).substr(0, 65535 - records.size());  // cut short: not read
    const std::string frame = EncodeLength(records, 0);
    // All but its last two bytes wait in the client's socket before it reads:
    // it then reads them in whole receives.
    const std::string head = frame.substr(0, 4 * TLTcp::GetLimit);
    for (size_t sent = 0, i = 0; sent < head.size() && i < 5000; ++i) {
        const int32_t n = host.Send(head.substr(sent), toClient);
        if (n > 0) sent += static_cast<size_t>(n);
        host.Timeout = 1;
        host.CallAction();
    }
    SDL_Delay(50);
    for (int i = 0; i < 200; ++i) net->Poll(1);
    EXPECT_EQ(net->FramesReceived, 0u);
    ASSERT_EQ(host.Send(frame.substr(head.size()), toClient), 2);
    for (int i = 0; i < 2000 && net->FramesReceived == 0; ++i) net->Poll(1);
    EXPECT_EQ(net->FramesReceived, 1u);
    EXPECT_EQ(game->ScoreBoard->GetScore(0).Ping, 25);
    EXPECT_FALSE(game->EndGame) << game->EndMessage;
    game.reset();
    NetConnection.reset();
}

}  // namespace
}  // namespace zf

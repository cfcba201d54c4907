// The host's game facing clients that misbehave, each a plain socket of the
// test on the loopback.
#include <gtest/gtest.h>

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
#include "world/mainwindow.h"
#include "world/player.h"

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
        most = std::max(most, net->SendBuffers[static_cast<size_t>(silentEntry)].Data.size());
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

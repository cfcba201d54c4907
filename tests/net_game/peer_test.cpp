// The host's game facing clients that misbehave, each a plain socket of the
// test on the loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../net_lobby/scripted_peer.h"
#include "net/mainnet.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "rig.h"
#include "shell/config.h"
#include "world/mainwindow.h"

namespace zf {
namespace {

using test::ScriptedPeer;

int LogLinesWith(const std::string& text) {
    std::ifstream log(LogFile);
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.find(text) != std::string::npos;
    return n;
}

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

}  // namespace
}  // namespace zf

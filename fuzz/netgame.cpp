// A running network game on level 1 fed the fuzzer's bytes over a real
// loopback connection: as a client, the bytes are the host's game stream; as
// the host, they are a client's game frames. Every read goes through the
// socket layer's poll loop to the game's own receive handler, which cuts the
// frames and applies their records to the world; world steps and drawing run
// between the reads.
//
// The input: a set-up byte, then chunks, each a control byte, a length byte
// and that many bytes, sent as one write.
//   set-up bit 0: 1 host, 0 client
//   set-up bit 1: client: the first chunk came behind the lobby's start
//                 message (the lobby's hand-over to the game)
//   set-up bits 2-3: 2 to 5 players
//   control bit 0: host: the chunk goes to a stranger that connected during
//                  the game instead of the client
//   control bit 1: a world step follows the read
//   control bit 2: the peer then closes its end (bit 3: with a reset)
//   control bit 4: a ping tick (a client's time stamp, the host's ping table)
//   control bit 5: a frame is drawn (one is drawn at the end in any case)
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "net/mainnet.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "net_peer.h"
#include "shell/random.h"
#include "world/aiplayer.h"
#include "world/clock.h"
#include "world/mainwindow.h"

namespace {

using zf::fuzz::Fail;
using zf::fuzz::PeerSocket;

zf::TGameSetup Setup(zf::TNetMode mode, int players) {
    zf::TGameSetup s;
    s.NetMode = mode;
    s.FragLimit = 10;
    s.PlayerCount = static_cast<uint8_t>(players);
    for (int i = 0; i < players; ++i) {
        zf::TPlayerSetup& e = s.Players[static_cast<size_t>(i)];
        e.Color = static_cast<uint8_t>(i);
        e.Name = "Player " + std::to_string(i + 1);
        if (mode == zf::nmServer)
            e.Kind = i == 0 ? zf::pkNetLocal : i == 1 ? zf::pkNetRemote : zf::pkAI;
        else
            e.Kind = i == 1 ? zf::pkNetLocal : zf::pkNetRemote;
        e.Keys.Up = SDLK_UP;
        e.Keys.Down = SDLK_DOWN;
        e.Keys.Left = SDLK_LEFT;
        e.Keys.Right = SDLK_RIGHT;
        e.Keys.Change = SDLK_RSHIFT;
        e.Keys.Fire = SDLK_RCTRL;
    }
    return s;
}

// Passes of the game's connection until ready() holds (bounded).
template <class F>
bool PassUntil(F&& ready) {
    for (int i = 0; i < 2000 && !ready(); ++i) {
        zf::NetConnection->Timeout = 1;
        zf::NetConnection->CallAction();
    }
    return ready();
}

// The stand-in host's listener lives as long as the process.
class Listener {
public:
    uint16_t Port() {
        if (!port_) port_ = socket_.Listen();
        return port_;
    }
    PeerSocket& Socket() { return socket_; }

private:
    PeerSocket socket_;
    uint16_t port_ = 0;
};

// The game's connection as the lobby leaves it: a host listening with the
// peer accepted as player 1's connection, or a client connected to the peer.
bool Connect(bool host, PeerSocket& peer, Listener& listener) {
    zf::NetConnection = std::make_unique<zf::TLTcp>();
    zf::NetConnection->SetSocketClass<zf::TZorbinSocket>();
    if (host) {
        if (!zf::NetConnection->Listen(0, "127.0.0.1")) return false;
        zf::TLSocket* accepted = nullptr;
        zf::NetConnection->OnAccept = [&accepted](zf::TLSocket* s) { accepted = s; };
        if (!peer.Connect(zf::NetConnection->Sockets()[0]->LocalPort())) return false;
        if (!PassUntil([&] { return accepted != nullptr; })) return false;
        zf::SetConnectionPlayer(accepted, 1);
        return true;
    }
    const uint16_t port = listener.Port();
    if (!port || !zf::NetConnection->Connect("127.0.0.1", port)) return false;
    if (!PassUntil([&] { return zf::NetConnection->Connected(); })) return false;
    for (int i = 0; i < 100 && !listener.Socket().Accept(peer); ++i) zf::fuzz::Readable(listener.Socket().Fd(), 10);
    return peer.Open();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zf::fuzz::StartGameHeadless();
    zf::InstallGameNetwork();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Listener listener;
    zf::fuzz::FuzzInput in(data, size);
    const uint8_t setup = in.Byte();
    const bool host = setup & 1;
    const int players = 2 + ((setup >> 2) & 3);

    zf::RandSeed(1);
    PeerSocket peer, stranger;
    if (!Connect(host, peer, listener)) Fail("no loopback connection");
    if (!host && (setup & 2)) zf::SetHandoverBytes(in.Text(255));

    {
        zf::TMainWindow game;
        if (!game.StartGame(std::string(ZF_SOURCE_DIR) + "/fuzz/netgame.level.xml", Setup(host ? zf::nmServer : zf::nmClient, players)))
            Fail("the game did not start");
        auto* net = dynamic_cast<zf::TGameNet*>(game.Network());
        if (!net) Fail("the game has no network");
        // What the game loop does before its first pass.
        game.PlaceObjects();
        net->PrepareBuffers();
        game.LinkTeleports();
        game.EndGame = false;
        if (net->SendBuffers.size() != 1) Fail("the game did not take the connection over");

        game.ProcessEvents();  // the loop's first pass takes the hand-over
        while (!in.Empty() && !game.EndGame) {
            const uint8_t control = in.Byte();
            const std::string bytes = in.Text(255);
            PeerSocket* to = &peer;
            if (host && (control & 1)) {
                if (!stranger.Open()) stranger.Connect(zf::NetConnection->Sockets()[0]->LocalPort());
                to = &stranger;
            }
            to->Send(bytes);
            if (control & 4) to->Close(control & 8);
            game.ProcessEvents();
            if (control & 16) net->PingTick(zf::GameTicks());
            if (control & 2) {
                if (host) {
                    game.UpdateWorld();
                    game.AiList->ThinkAll();
                } else {
                    game.UpdateClientWorld();
                }
            }
            if (control & 32) game.DrawFrame();
            peer.Drain();
            stranger.Drain();
        }
        if (!game.EndGame) {
            // Every complete frame has been taken off the receive buffer.
            for (const std::string& buffer : net->ReceiveBuffers)
                if (zf::IsFrameComplete(buffer)) Fail("a complete frame was left uncut");
            game.DrawFrame();
        }
        zf::NetConnection->Disconnect(true);
    }
    zf::NetConnection.reset();
    zf::ClearConnectionPlayers();
    zf::TakeHandoverBytes();
    zf::fuzz::KeepLogSmall();
    return 0;
}

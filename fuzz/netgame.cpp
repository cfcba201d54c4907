// A running network game on a small level fed the fuzzer's bytes over a real
// loopback connection: as a client, the bytes are the host's game stream; as
// the host, they are a client's game frames. Every read goes through the
// socket layer's poll loop to the game's own receive handler, which cuts the
// frames and applies their records to the world; world steps and drawing run
// between the reads.
//
// The input: a set-up byte, then the chunks PlayNetworkGame (net_peer.h)
// reads.
//   set-up bit 0: 1 host, 0 client
//   set-up bit 1: client: a text (a length byte and the bytes) came behind the
//                 lobby's start message (the lobby's hand-over to the game)
//   set-up bits 2-3: 2 to 5 players
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "net/netconnection.h"
#include "net_peer.h"
#include "shell/random.h"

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

// The game's connection as the lobby leaves it: a host listening with the
// peer accepted as player 1's connection, or a client connected to the peer.
bool Connect(bool host, PeerSocket& peer, zf::fuzz::Listener& listener) {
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
    return zf::fuzz::AcceptPeer(listener, peer);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zf::fuzz::StartGameHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zf::fuzz::Listener listener;
    zf::fuzz::FuzzInput in(data, size);
    const uint8_t setup = in.Byte();
    const bool host = setup & 1;
    const int players = 2 + ((setup >> 2) & 3);

    zf::RandSeed(1);
    PeerSocket peer, stranger;
    if (!Connect(host, peer, listener)) Fail("no loopback connection");
    if (!host && (setup & 2)) zf::SetHandoverBytes(in.Text(255));

    zf::fuzz::PlayNetworkGame(std::string(ZF_SOURCE_DIR) + "/fuzz/netgame.level.xml",
                              Setup(host ? zf::nmServer : zf::nmClient, players), in, peer, stranger);
    zf::fuzz::ForgetConnection();
    return 0;
}

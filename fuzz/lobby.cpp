// The lobby fed the fuzzer's bytes over real loopback connections: a host's
// lobby reading what a client sends, or a client's lobby reading what its
// host sends. When the lobby starts a game, the rest of the input is the
// game's, read by the game the lobby handed its connection to (the bytes that
// came behind the start message included).
//
// The input: a set-up byte (bit 0: 1 the host's lobby, 0 a client's), then
// chunks for the lobby, each a control byte, a length byte and that many
// bytes, sent by the peer as one write; once a game starts, the rest is the
// chunks of PlayNetworkGame (net_peer.h).
//   control bit 0: host: the chunk comes from a second connection
//   control bit 1: host: the host presses Play; client: the player ticks or
//                  unticks Ready
//   control bit 2: the peer then closes its end (bit 3: with a reset)
//   control bit 4: host: the host kicks the participant in row (control >> 5)
//   control bit 7: the screen is drawn
#include <cstddef>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "net/lobby.h"
#include "net/netconnection.h"
#include "net_peer.h"
#include "shell/random.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/widgets.h"

namespace {

using zf::fuzz::Fail;
using zf::fuzz::PeerSocket;

// Connects the peer to the host's lobby and runs lobby turns until the host
// has accepted it or the lobby is over (bounded).
void ConnectToHost(zf::TLWaitForm& lobby, PeerSocket& peer) {
    if (!peer.Connect(lobby.ListenPort()))
        Fail(("no loopback connection to port " + std::to_string(lobby.ListenPort()) + ": " + std::strerror(errno)).c_str());
    const uint16_t port = peer.LocalPort();
    auto accepted = [port] {
        for (const zf::TLSocket* s : zf::NetConnection->Sockets())
            if (!s->IsListener() && s->PeerPort() == port) return true;
        return false;
    };
    for (int i = 0; i < 200 && !lobby.Done && !accepted(); ++i) {
        lobby.Pass();
        if (!accepted()) SDL_Delay(1);
    }
}

// The lobby's turns with the chunks of the input until it ends or a chunk
// asks for the end of the lobby input (a game may then start).
void RunLobby(zf::TLWaitForm& lobby, zf::fuzz::FuzzInput& in, PeerSocket& peer, PeerSocket& second) {
    const bool host = lobby.Mode == zf::nmServer;
    for (int reads = 0; reads < zf::fuzz::MaxReads && !in.Empty() && !lobby.Done; ++reads) {
        const uint8_t control = in.Byte();
        const std::string bytes = in.Text(255);
        PeerSocket* from = &peer;
        if (host && (control & 1)) {
            if (!second.Open()) ConnectToHost(lobby, second);
            from = &second;
        }
        from->Send(bytes);
        if (control & 4) from->Close(control & 8);
        lobby.Pass();
        if (!lobby.Done && (control & 2)) {
            if (host) {
                lobby.ButtonClick(1);
            } else {
                lobby.ReadyBox->SetChecked(!lobby.ReadyBox->Checked);
                lobby.ReadyChange();
            }
        }
        if (!lobby.Done && host && (control & 16) && lobby.ParticipantList->Count() > 0) {
            lobby.ParticipantList->SetItemIndex((control >> 5) % lobby.ParticipantList->Count());
            lobby.ButtonClick(3);
        }
        if (control & 128) lobby.DrawScreen();
        peer.Drain();
        second.Drain();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zf::fuzz::StartGameHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zf::fuzz::Listener listener;
    zf::fuzz::FuzzInput in(data, size);
    const bool host = in.Byte() & 1;
    zf::RandSeed(1);
    zf::NetConnection = std::make_unique<zf::TLTcp>();
    zf::NetConnection->SetSocketClass<zf::TZorbinSocket>();

    PeerSocket peer, second;
    bool start = false;
    std::string levelFile;
    {
        zf::TLWaitForm lobby;
        zf::TLEdit port(nullptr, nullptr, 100);
        if (host) {
            // The client's bytes are the input's; when this machine's ports
            // are busy, there is nothing to read.
            if (zf::fuzz::OpenHostLobby(lobby, port, "Host")) ConnectToHost(lobby, peer);
        } else {
            lobby.Host = "127.0.0.1";
            lobby.Port = listener.Port();
            lobby.Prepare(zf::nmClient, "Guest");
            if (lobby.Done) Fail("the client's lobby did not connect");
            if (!zf::fuzz::AcceptPeer(listener, peer)) Fail("no loopback connection");
        }
        RunLobby(lobby, in, peer, second);
        lobby.DrawScreen();
        if (lobby.Result != 1) {
            // The input is over before a game started: the peers leave, and
            // the lobby closes as when its Cancel is pressed.
            peer.Close(true);
            second.Close(true);
        }
        lobby.Done = true;
        start = lobby.Finish();
        if (start) {
            const int32_t level = lobby.LevelList->ItemIndex;
            if (level < 0 || level >= static_cast<int32_t>(lobby.LevelFiles.size()))
                Fail("a game starts without a level");
            levelFile = lobby.LevelFiles[static_cast<size_t>(level)];
        }
    }
    if (start) zf::fuzz::PlayNetworkGame(levelFile, zf::GameSetup, in, peer, second);
    zf::fuzz::ForgetConnection();
    return 0;
}

#pragma once
// What the network fuzz targets share: the game's shell and media started
// headless once per process, and the far end of a connection as plain
// loopback sockets, so that the fuzzer's bytes reach the game through its own
// socket layer, poll loop and receive handlers.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "../tools/playgame/playrig.h"
#include "fuzz_input.h"
#include "media/gameblitter.h"
#include "media/sdlgraphic.h"
#include "net/lobby.h"
#include "net/mainnet.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "peer_socket.h"
#include "shell/config.h"
#include "ui/inputs.h"
#include "world/aiplayer.h"
#include "world/clock.h"
#include "world/mainwindow.h"

namespace zf::fuzz {

// The game's 2-D back end, except that every picture file is decoded once per
// process: a level, a score board or a screen made again for the next input
// gets copies of the pictures it loaded before, so that an input costs the
// network code's work and not the image decoder's.
class CachingBlitter : public TLMyBlitterSDL {
public:
    using TLMyBlitterSDL::TLMyBlitterSDL;
    ~CachingBlitter() override {
        for (auto& [name, picture] : cache_) SDL_FreeSurface(picture.Surface);
    }
    TLGraphic* LoadGraphic(const std::string& fileName) override {
        auto found = cache_.find(fileName);
        if (found == cache_.end()) {
            TLGraphic* g = TLMyBlitterSDL::LoadGraphic(fileName);
            auto* s = static_cast<SDL_Surface*>(g->Data);
            cache_[fileName] = {SDL_ConvertSurface(s, s->format, SDL_SWSURFACE), g->Width, g->Height, g->BitsPerPixel};
            return g;
        }
        const Picture& p = found->second;
        SDL_Surface* copy = SDL_ConvertSurface(p.Surface, p.Surface->format, SDL_SWSURFACE);
        if (!copy) Fail("cannot copy a picture");
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, ColorKey);
        return NewSDLGraphic(copy, p.Width, p.Height, p.BitsPerPixel);
    }

private:
    struct Picture {
        SDL_Surface* Surface;
        int32_t Width, Height;
        uint8_t BitsPerPixel;
    };
    std::map<std::string, Picture> cache_;
};

// The shell, the 2-D back end on the dummy drivers at 320 x 240 (with the
// picture cache above), the screen font and every sprite, as the program's start-up makes
// them, and network games enabled; no sound.
inline void StartGameHeadless() {
    const std::string dir = SetUpHeadless();
    InitShell(ZF_GAME_DIR, dir);
    Config->SetValue("Options/Video/OpenGL", false);
    Config->SetValue("Options/Video/FullScreen", false);
    Config->SetValue("Options/Audio/Enabled", false);
    // A small screen: less to copy and draw per input, and every position from
    // the wire goes through the scaling to and from the design space.
    Config->SetValue("Options/Video/ResX", int32_t{320});
    Config->SetValue("Options/Video/ResY", int32_t{240});
    ReadScreenSize();
    SoundEnabled = false;
    QuitProc = Shutdown;
    if (SDL_Init(SdlStartFlags) < 0) Fail("SDL did not start");
    Blitter = new CachingBlitter(Screen, ResX, ResY, 32, WindowFlags);
    TLColor fontColor;
    fontColor.R = 220;
    fontColor.G = 220;
    fontColor.B = 100;
    ScreenFont = Blitter->LoadFont(GfxDir + "font.ttf", static_cast<uint16_t>(Screen->Height / 40), fontColor);
    StartAudio();
    Blitter->ShowCursor(false);
    LoadSounds();  // also creates the sprite loader
    if (Loader) Loader->LoadAll();
    InstallGameNetwork();
    // The end of the run, as the program's own end does it (the folder made
    // above goes after it).
    std::atexit([] { playrig::StopRig(); });
}

// A long campaign logs a line for most inputs: the log starts over before it
// grows large.
inline void KeepLogSmall() {
    if (LogFile.empty()) return;
    std::error_code ec;
    if (std::filesystem::file_size(LogFile, ec) > (1u << 20) && !ec) std::filesystem::resize_file(LogFile, 0, ec);
}

// The end of an input: the program's connection and what the lobby handed
// over to the game go.
inline void ForgetConnection() {
    NetConnection.reset();
    ClearConnectionPlayers();
    TakeHandoverBytes();
    KeepLogSmall();
}

// A stand-in host's listener on the loopback, made at its first use; it
// lives as long as the process.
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

// The connection waiting on the listener, waiting for it at most a second.
inline bool AcceptPeer(Listener& listener, PeerSocket& peer) {
    for (int i = 0; i < 100 && !listener.Socket().Accept(peer); ++i) WaitFor(listener.Socket().Fd(), POLLIN, 10);
    return peer.Open();
}

// True once fd has something to read (or the peer closed), waiting at most ms.
inline bool Readable(int fd, int ms) { return WaitFor(fd, POLLIN, ms); }

// The most chunks one input feeds to a lobby, a browser or a game, so that an
// input stays well inside the fuzzer's time limit on a loaded machine.
inline constexpr int MaxReads = 400;

// Opens a host's lobby on any free TCP port and a free discovery port. The
// discovery port is free when it is picked, but another program may take it
// before the lobby binds it (the lobby then ends at once): a few tries, and
// false when every one met a busy port.
inline bool OpenHostLobby(TLWaitForm& lobby, TLEdit& port, const std::string& name) {
    port.Text = "0";
    lobby.PortEdit = &port;
    for (int attempt = 0; attempt < 5; ++attempt) {
        Config->SetValue("Options/Net/Port", static_cast<int32_t>(PeerSocket::FreeUdpPort()));
        lobby.Prepare(nmServer, name);
        if (!lobby.Done) return true;
        lobby.Finish();
    }
    return false;
}


// A network game on LevelFile with the set-up the lobby left, on the program's
// connection as the lobby left it (the peer is the far end of its one game
// connection; the host's stranger may connect during the game). The rest of
// the input is chunks, each a control byte, a length byte and that many
// bytes, sent by the peer as one write:
//   control bit 0: host: the chunk goes to the stranger instead
//   control bit 1: a world step and another poll follow the read
//   control bit 2: the peer then closes its end (bit 3: with a reset)
//   control bit 4: a ping tick (a client's time stamp, the host's ping table)
//   control bit 5: a frame is drawn (one is drawn at the end in any case)
inline void PlayNetworkGame(const std::string& levelFile, const TGameSetup& setup, FuzzInput& in, PeerSocket& peer,
                            PeerSocket& stranger) {
    const bool host = setup.NetMode == nmServer;
    TMainWindow game;
    if (!game.StartGame(levelFile, setup)) {
        if (game.EndMessage.empty()) Fail("a game failed to start without a message");
        NetConnection->Disconnect(true);
        return;
    }
    auto* net = dynamic_cast<TGameNet*>(game.Network());
    if (!net) Fail("the game has no network");
    // What the game loop does before its first pass.
    game.PlaceObjects();
    net->PrepareBuffers();
    game.LinkTeleports();
    game.EndGame = false;

    game.ProcessEvents();  // the loop's first pass takes the hand-over
    for (int reads = 0; reads < MaxReads && !in.Empty() && !game.EndGame; ++reads) {
        const uint8_t control = in.Byte();
        const std::string bytes = in.Text(255);
        PeerSocket* to = &peer;
        if (host && (control & 1)) {
            if (!stranger.Open() && !NetConnection->Sockets().empty())
                stranger.Connect(NetConnection->Sockets()[0]->LocalPort());
            to = &stranger;
        }
        to->Send(bytes);
        if (control & 4) to->Close(control & 8);
        game.ProcessEvents();
        if (control & 16) net->PingTick(GameTicks());
        if (control & 2) {
            if (host) {
                game.UpdateWorld();
                game.AiList->ThinkAll();
            } else {
                game.UpdateClientWorld();
            }
            // The game loop polls again after its step, before it looks at
            // whether the game has ended.
            game.ProcessEvents();
        }
        if (control & 32) game.DrawFrame();
        peer.Drain();
        stranger.Drain();
    }
    // Every complete frame is taken off the receive buffers, those beyond a
    // connection's turns of one pass in the passes after (the host waits for
    // the rest of what may be a lobby message until a client's first frame).
    const auto frameWaits = [&] {
        for (const TGameNet::TSendEntry& e : net->SendBuffers)
            if ((!host || e.FramesSeen) && IsFrameComplete(e.In)) return true;
        return false;
    };
    for (int pass = 0; pass < 100000 && !game.EndGame && frameWaits(); ++pass) net->Poll(0);
    if (!game.EndGame) {
        if (frameWaits()) Fail("a complete frame was left uncut");
        game.DrawFrame();
    }
    NetConnection->Disconnect(true);
}

}  // namespace zf::fuzz

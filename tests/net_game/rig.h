#pragma once
// The shell and media of the program, started once per test process, and a
// few helpers for byte strings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../world_game/rigenv.h"
#include "net/mainnet.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "platform/lnet.h"
#include "world/gamesetup.h"

namespace zf::nettest {

class RigEnvironment : public testrig::RigEnvironment {
public:
    RigEnvironment() : testrig::RigEnvironment("/tmp/zf_net_game_XXXXXX") {}
};

// "03 00 00 00 01 85" -> the bytes.
inline std::string Bytes(const std::string& hex) {
    std::string out;
    unsigned v = 0;
    int digits = 0;
    for (char c : hex) {
        if (c == ' ') continue;
        v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        if (++digits == 2) {
            out.push_back(static_cast<char>(v));
            v = 0;
            digits = 0;
        }
    }
    return out;
}

inline std::string Hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

// The game's own connection as a client of host, a listener of the test on
// the loopback; accepted is the host's end of it.
inline void ConnectToHost(TLTcp& host, TLSocket*& accepted) {
    host.OnAccept = [&accepted](TLSocket* s) { accepted = s; };
    ASSERT_TRUE(host.Listen(0, "127.0.0.1"));
    NetConnection = std::make_unique<TLTcp>();
    NetConnection->SetSocketClass<TZorbinSocket>();
    InstallGameNetwork();
    ASSERT_TRUE(NetConnection->Connect("127.0.0.1", host.Sockets()[0]->LocalPort()));
    for (int i = 0; i < 2000 && !(accepted && NetConnection->Connected()); ++i) {
        NetConnection->Timeout = 1;
        NetConnection->CallAction();
        host.Timeout = 0;
        host.CallAction();
    }
    ASSERT_TRUE(accepted && NetConnection->Connected());
}

inline std::string Level1() { return std::string(ZF_GAME_DIR) + "/level1.xml"; }

// The arrow keys to move, right Shift to change weapon and right Ctrl to fire.
inline void ArrowKeys(TPlayerKeys& keys) {
    keys.Up = SDLK_UP;
    keys.Down = SDLK_DOWN;
    keys.Right = SDLK_RIGHT;
    keys.Left = SDLK_LEFT;
    keys.Change = SDLK_RSHIFT;
    keys.Fire = SDLK_RCTRL;
}

// A network game of the named players in colours 0, 1, ..., all on the arrow
// keys; player local plays on this machine, the others come over the network.
inline TGameSetup NetPlayers(TNetMode mode, uint16_t fragLimit, const std::vector<std::string>& names, int local) {
    TGameSetup s;
    s.NetMode = mode;
    s.FragLimit = fragLimit;
    s.PlayerCount = static_cast<uint8_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        TPlayerSetup& e = s.Players[i];
        e.Color = static_cast<uint8_t>(i);
        e.Kind = static_cast<int>(i) == local ? pkNetLocal : pkNetRemote;
        e.Name = names[i];
        ArrowKeys(e.Keys);
    }
    return s;
}

// A client's game on level 1 (names[local] its own person) over the
// connection ConnectToHost made, its buffers ready for the loop; null when it
// did not start.
inline TGameNet* StartClientGame(std::unique_ptr<TMainWindow>& game,
                                 const std::vector<std::string>& names = {"P1", "Rita"}, int local = 1) {
    game = std::make_unique<TMainWindow>();
    if (!game->StartGame(Level1(), NetPlayers(nmClient, 10, names, local))) return nullptr;
    auto* net = dynamic_cast<TGameNet*>(game->Network());
    if (!net) return nullptr;
    net->PrepareBuffers();
    game->EndGame = false;
    return net;
}

// A client of the tests on the loopback that speaks in game frames: it sends
// what it is given and cuts what arrives into frames.
struct FramePeer {
    TLTcp Tcp;
    std::string Stream;               // arrived, not a whole frame yet
    std::vector<std::string> Frames;  // the payloads, in order
    bool Connect(uint16_t port) {
        if (!Tcp.Connect("127.0.0.1", port)) return false;
        for (int i = 0; i < 2000 && !Tcp.Connected(); ++i) {
            Tcp.Timeout = 1;
            Tcp.CallAction();
        }
        return Tcp.Connected();
    }
    void Send(const std::string& payload) { Tcp.Send(EncodeLength(payload, 0)); }
    // One pass of its own loop: what has come is cut into frames.
    void Pump() {
        Tcp.Timeout = 0;
        Tcp.CallAction();
        Stream += Tcp.Get();
        CutFrames(Stream, [this](const std::string& payload) { Frames.push_back(payload); });
    }
    // The records of a type in the frames so far.
    template <class T>
    std::vector<T> Records(uint8_t type) const {
        std::vector<T> out;
        for (const std::string& f : Frames)
            for (size_t p = 0; p < f.size();) {
                const size_t size = HostRecordSize(static_cast<uint8_t>(f[p]));
                if (size == 0 || f.size() - p < size) break;
                T r;
                if (static_cast<uint8_t>(f[p]) == type && ReadRecord(f, p, r)) out.push_back(r);
                p += size;
            }
        return out;
    }
};

}  // namespace zf::nettest

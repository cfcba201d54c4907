#pragma once
// The lobby and the browser on the menu screens' run tree (plain pictures, a
// font, the 2-D blitter on SDL's dummy driver), with three level files, a free
// discovery port, and helpers that drive several lobbies of one process over
// loopback.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ui_menus/menu_fixture.h"
#include "net/lobby.h"
#include "net/netconnection.h"
#include "platform/lnet.h"
#include "ui/inputs.h"
#include "ui/lists.h"

namespace zf::test {

inline void WriteLevel(const fs::path& dir, int n, const std::string& name) {
    std::ofstream(dir / ("level" + std::to_string(n) + ".xml"))
        << "<?xml version=\"1.0\"?><CONFIG><Settings Name=\"" << name << "\"/></CONFIG>";
}

// Collects what a plain TCP peer receives, cut into lobby messages.
struct RawPeer {
    TLTcp Tcp;
    std::string Bytes;
    std::vector<TLobbyMessage> Got;
    bool Gone = false;
    RawPeer() {
        Tcp.OnReceive = [this](TLSocket* s) {
            Bytes += Tcp.Get(s);
            CutLobbyMessages(Bytes, Got);
        };
        Tcp.OnDisconnect = [this](TLSocket*) { Gone = true; };
    }
    void Send(uint8_t type, const std::string& text, TLSocket* s = nullptr) {
        Tcp.Send(EncodeLobbyMessage(type, text), s);
    }
    bool Has(uint8_t type, const std::string& text) const {
        for (const auto& m : Got)
            if (m.Type == type && m.Text == text) return true;
        return false;
    }
    // Listens on the loopback: port is where, conn the connection accepted last.
    void Listen(uint16_t& port, TLSocket*& conn) {
        ASSERT_TRUE(Tcp.Listen(0, "127.0.0.1"));
        port = 0;
        for (TLSocket* s : Tcp.Sockets()) port = s->LocalPort();
        Tcp.OnAccept = [&conn](TLSocket* s) { conn = s; };
    }
};

// The menu screens' run tree with the lobby's own pictures and three levels.
class LobbyFixture : public MenuFixture {
public:
    static void SetUpTestSuite() {
        MenuFixture::SetUpTestSuite();
        const fs::path menu = fs::path(GfxDir) / "menu";
        WriteImage(menu / "menu2.jpg", 1024, 768, 0x182030);
        for (const char* f : {"kick", "join", "create"})
            WriteFrames(menu / "buttons" / f, "button", 0, 6, 120, 80);
        WriteLevel(Root, 1, "Pump Hall");
        WriteLevel(Root, 2, "Junction");
        WriteLevel(Root, 3, "Grate Maze");
    }

    // A UDP port that is free on this machine right now.
    static uint16_t FreeUdpPort() {
        TLUdp probe;
        probe.Listen(0, "127.0.0.1");
        return probe.LocalPort();
    }

    uint16_t Discovery = 0;

    void SetUp() override {
        MenuFixture::SetUp();
        Discovery = FreeUdpPort();
        Config->SetValue("Options/Net/Port", int32_t(Discovery));
        NetConnection = std::make_unique<TLTcp>();
        NetConnection->SetSocketClass<TZorbinSocket>();
    }

    void TearDown() override {
        NetConnection.reset();
        MenuFixture::TearDown();
    }

    static bool Saw(const std::string& text) {
        for (const auto& m : Messages)
            if (m == text) return true;
        return false;
    }

    // Turns of every lobby that is still open (and the connections of the
    // raw peers) until the condition holds or 3 s have passed.
    static bool PumpUntil(const std::function<bool()>& done, std::vector<TLWaitForm*> lobbies,
                          std::vector<TLConnection*> raw = {}, uint32_t ms = 3000) {
        const uint32_t start = SDL_GetTicks();
        while (SDL_GetTicks() - start < ms) {
            for (TLWaitForm* l : lobbies)
                if (!l->Done) l->Pass();
            for (TLConnection* c : raw) {
                c->Timeout = 0;
                c->CallAction();
            }
            if (done()) return true;
            SDL_Delay(1);
        }
        return done();
    }
};

// A host lobby on NetConnection listening on a free TCP port.
struct HostLobby {
    TLWaitForm Form;
    TLEdit Port{nullptr, nullptr, 100};
    explicit HostLobby(const std::string& name) {
        Port.Text = "0";
        Form.PortEdit = &Port;
        Form.Prepare(nmServer, name);
    }
    uint16_t TcpPort() const { return Form.ListenPort(); }
};

// A client lobby on a connection of its own.
struct ClientLobby {
    TLTcp Tcp;
    TLWaitForm Form;
    ClientLobby(const std::string& name, uint16_t port) {
        Tcp.SetSocketClass<TZorbinSocket>();
        Form.Connection = &Tcp;
        Form.Host = "127.0.0.1";
        Form.Port = port;
        Form.Prepare(nmClient, name);
    }
};

inline std::vector<std::string> Items(const TLTextList& list) {
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i) v.push_back(list.GetText(i));
    return v;
}

inline std::string SlotIndexes(const TLWaitForm& f) {
    std::string s;
    for (int k = 1; k <= 5; ++k) s += std::to_string(f.AiSlots[k]->Index);
    return s;
}

}  // namespace zf::test

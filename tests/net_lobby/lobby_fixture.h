#pragma once
// A small run tree for the lobby and the browser (plain pictures, a font,
// three level files), the 2-D blitter on SDL's dummy driver, an in-memory
// configuration with a free discovery port, and helpers that drive several
// lobbies of one process over loopback.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/blitter.h"
#include "media/gameblitter.h"
#include "media/sound.h"
#include "net/lobby.h"
#include "net/netconnection.h"
#include "platform/lnet.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/baseform.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "world/gamesetup.h"

namespace zf::test {

namespace fs = std::filesystem;

inline void WriteImage(const fs::path& file, int w, int h, uint32_t rgb) {
    fs::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, rgb);
    SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
}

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
};

class LobbyFixture : public ::testing::Test {
public:
    static inline fs::path Root;
    static inline std::vector<std::string> Messages;
    static inline std::deque<SDL_Event> Events;

    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
        char pattern[] = "/tmp/zf_lobby_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        SetGameDir(Root.string() + "/");
        ConfigDir = Root.string() + "/home/";
        fs::create_directories(ConfigDir);
        const fs::path menu = fs::path(GfxDir) / "menu";
        WriteImage(menu / "menu2.jpg", 1024, 768, 0x182030);
        const fs::path b = menu / "buttons";
        for (const char* f : {"play", "cancel", "kick", "join", "create"})
            for (int n = 0; n < 6; ++n)
                WriteImage(b / f / ("button" + std::to_string(n) + ".png"), 120, 80, 0x306090 + n * 8);
        for (const char* f : {"arrowup.png", "arrowmiddle.png", "arrowdown.png"})
            WriteImage(b / "arrows" / f, 16, 16, 0x808080);
        WriteImage(b / "check" / "checkon.png", 20, 20, 0x00FF00);
        WriteImage(b / "check" / "checkoff.png", 20, 20, 0x404040);
        WriteImage(b / "iconai0.png", 24, 24, 0xC0C0C0);
        WriteImage(b / "iconai1.png", 24, 24, 0xC04040);
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", GfxDir + "font.ttf");
        WriteLevel(Root, 1, "Pump Hall");
        WriteLevel(Root, 2, "Junction");
        WriteLevel(Root, 3, "Grate Maze");
        ResX = 1024;
        ResY = 768;
        Blitter = new TLMyBlitterSDL(Screen, 1024, 768, 32, 0);
        ScreenFont = Blitter->LoadFont(GfxDir + "font.ttf", 19, TLColor{220, 220, 100, 0});
        ResetTexts();
        LoadTexts();
    }

    static void TearDownTestSuite() {
        if (Blitter) {
            Blitter->FreeFont(ScreenFont);
            Blitter->FreeGraphic(Screen);
        }
        FreeCurrentBlitter();
        Blitter = nullptr;
        Screen = nullptr;
        SDL_Quit();
        std::error_code ec;
        fs::remove_all(Root, ec);
    }

    // A UDP port that is free on this machine right now.
    static uint16_t FreeUdpPort() {
        TLUdp probe;
        probe.Listen(0, "127.0.0.1");
        return probe.LocalPort();
    }

    uint16_t Discovery = 0;

    void SetUp() override {
        Config = std::make_unique<TXMLConfig>();
        Discovery = FreeUdpPort();
        Config->SetValue("Options/Net/Port", int32_t(Discovery));
        Messages.clear();
        Events.clear();
        ShowMessageProc = [](uint8_t, const std::string& text, bool) { Messages.push_back(text); };
        UiPollEvent = [](SDL_Event* e) {
            if (Events.empty()) return 0;
            *e = Events.front();
            Events.pop_front();
            return 1;
        };
        SoundReady = false;
        SoundEnabled = false;
        Beeper = nullptr;
        GameSetup = TGameSetup{};
        NetConnection = std::make_unique<TLTcp>();
        NetConnection->SetSocketClass<TZorbinSocket>();
    }

    void TearDown() override {
        ResetUiSeams();
        NetConnection.reset();
        Config.reset();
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

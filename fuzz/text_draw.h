#pragma once
// Arbitrary bytes as a text on every kind of widget that shows outside text:
// a label and a text button, a row of the plain, scrolling and horizontal
// lists, a chat line, the message box, the reason a host gives when it kicks
// a client (through a client's lobby on loopback, up to the message box that
// shows it), a level's name in the level list and a player's name in the
// score board. The first byte chooses the
// widget, the rest is the text. The game's own start-up brings up shell and
// media, in the back end the target asks for.
#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "media/fontcommon.h"
#include "net/lobby.h"
#include "platform/lnet.h"
#include "platform/osfiles.h"
#include "shell/config.h"
#include "tools/playgame/playrig.h"
#include "ui/baseform.h"
#include "ui/lists.h"
#include "ui/messagebox.h"
#include "ui/singleform.h"
#include "ui/widgets.h"
#include "world/scoreboard.h"

namespace zf::fuzz {

// The widgets and the loopback host of one process.
struct TextRig {
    std::string LevelDir;  // a game folder of its own for the level files
    bool ReturnPending = false;
    std::unique_ptr<TLTcp> Host;
    TLSocket* HostSide = nullptr;
    uint16_t HostPort = 0;
    std::unique_ptr<TLTcp> ClientConnection;
    std::unique_ptr<TLWaitForm> Lobby;
};

inline std::string Buttons() { return GfxDir + "menu/buttons/"; }

inline TextRig& Rig() {
    static TextRig rig;
    return rig;
}

inline void StartTextRig(bool openGL) {
    const std::string dir = SetUpHeadless();
    ForceDirectories(dir);
    playrig::TRigOptions o;
    o.GameDir = ZF_GAME_DIR;
    o.ConfigDir = dir;
    o.OpenGL = openGL;
    o.Width = 640;  // a font of 12 pixels
    o.Height = 480;
    o.MessageBox = true;  // the game's own box, closed by the Return key below
    if (!playrig::StartRig(o)) Fail("the game's start-up failed");
    if (openGL && !Config->GetValue("Options/Video/OpenGL", false)) Fail("the OpenGL back end did not start");
    if (!ScreenFont) Fail("no screen font");
    std::atexit([] {
        Rig().Lobby.reset();
        Rig().ClientConnection.reset();
        Rig().Host.reset();
        playrig::StopRig();
    });
    TextRig& rig = Rig();
    rig.LevelDir = dir + "levels/";
    ForceDirectories(rig.LevelDir);

    // Every box and form sees one Return key when one is due, and nothing
    // else; no pass waits.
    UiPollEvent = [](SDL_Event* e) {
        if (!Rig().ReturnPending) return 0;
        Rig().ReturnPending = false;
        *e = SDL_Event{};
        e->type = SDL_KEYDOWN;
        e->key.type = SDL_KEYDOWN;
        e->key.state = SDL_PRESSED;
        e->key.keysym.sym = SDLK_RETURN;
        return 1;
    };
    UiDelay = [](uint32_t) {};

    rig.Host = std::make_unique<TLTcp>();
    if (!rig.Host->Listen(0, "127.0.0.1")) Fail("the loopback host cannot listen");
    for (TLSocket* s : rig.Host->Sockets()) rig.HostPort = s->LocalPort();
    rig.Host->OnAccept = [](TLSocket* s) { Rig().HostSide = s; };
    rig.Host->OnReceive = [](TLSocket* s) { Rig().Host->Get(s); };  // the client's join and version
    rig.ClientConnection = std::make_unique<TLTcp>();
    rig.Lobby = std::make_unique<TLWaitForm>();
}

// A message box with Text, closed with Return after its first frame.
inline void ShowInBox(const std::string& text) {
    Rig().ReturnPending = true;
    ShowMessage(0, text, false);
    Rig().ReturnPending = false;
}

inline void DrawLabelAndButton(const std::string& text) {
    TLLabel label(nullptr);
    label.Place(10, 10, text);
    label.Draw();
    TLButton button(1, nullptr, nullptr);
    button.Place(10, 60, text);
    button.Draw();
    TLBitButton plate(2, nullptr, Buttons() + "keys/", nullptr);
    plate.Place(0, 100, text);
    plate.Draw();
    Blitter->DrawText(ScreenFont, -5, 200, text);
}

inline void DrawListRows(const std::string& text) {
    TLTextList plain(nullptr, nullptr);
    plain.SetPos(10, 10);
    plain.AddItem(text);
    plain.AddItem("Pump Hall");
    plain.SetText(1, text);
    plain.Draw();
    TLTextListWSC scrolling(nullptr, Buttons() + "arrows/", nullptr);
    scrolling.SetPos(300, 10);
    for (int i = 0; i < 8; ++i) scrolling.AddItem(i % 2 ? text : "192.168.1.7:4665 Zorb");
    scrolling.SetItemIndex(7);
    scrolling.Draw();
    TLHorizontalTextList cells(nullptr, nullptr);
    cells.SetPos(10, 600);
    cells.AddItem(text);
    cells.AddItem("Video");
    cells.Draw();
}

inline void DrawChatLine(const std::string& text) {
    TLChatList chat(nullptr, Buttons() + "arrows/", nullptr);
    chat.SetPos(59, 564);
    chat.AddItem("Rita: " + text);
    chat.AddItem(text);
    chat.Draw();
}

// The host kicks a client whose lobby shows the reason in the message box.
inline void KickWithReason(const std::string& reason) {
    TextRig& rig = Rig();
    TLWaitForm& lobby = *rig.Lobby;
    rig.HostSide = nullptr;
    lobby.Connection = rig.ClientConnection.get();
    lobby.Host = "127.0.0.1";
    lobby.Port = rig.HostPort;
    lobby.Prepare(nmClient, "Fuzz");
    const std::string kick = EncodeLobbyMessage(lmKick, reason);
    bool sent = false;
    for (int turn = 0; turn < 20000 && !lobby.Done; ++turn) {
        rig.Host->Timeout = 0;
        rig.Host->CallAction();
        if (!sent && rig.HostSide) {
            // a reason too long for a lobby message goes as the longest that fits
            rig.Host->Send(kick.empty() ? EncodeLobbyMessage(lmKick, reason.substr(0, 60000)) : kick,
                           rig.HostSide);
            sent = true;
        }
        lobby.Pass();
    }
    if (!lobby.Done) Fail("the kicked lobby did not end");
    rig.ReturnPending = true;
    lobby.Finish();
    rig.ReturnPending = false;
    if (rig.HostSide) rig.HostSide->Disconnect();
    for (int turn = 0; turn < 100; ++turn) {
        rig.Host->Timeout = 0;
        rig.Host->CallAction();
    }
}

// Level Number of a game folder of its own is named Name; the level list of
// the set-up screens lists it.
inline void ListLevelNamed(uint8_t number, const std::string& name) {
    TextRig& rig = Rig();
    std::string escaped;
    for (const char c : name) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    const std::string file = rig.LevelDir + "level" + std::to_string(1 + number % 25) + ".xml";
    std::ofstream(file, std::ios::binary)
        << "<?xml version=\"1.0\"?><CONFIG><Settings Name=\"" << escaped << "\"/></CONFIG>";
    const std::string gameDir = GameDir;
    GameDir = rig.LevelDir;
    TLTextListWSC levels(nullptr, Buttons() + "arrows/", nullptr);
    std::vector<std::string> files;
    LoadLevelList(levels, files, nullptr);
    GameDir = gameDir;
    levels.SetPos(500, 300);
    levels.Draw();
    std::remove(file.c_str());
}

inline void DrawScoreBoardName(const std::string& name) {
    TScoreBoard board(3, 30);
    board.SetName(0, name);
    board.SetName(1, "Rita");
    board.SetName(2, name + name);
    board.SetScore(0, 7);
    board.Visible = true;
    board.Draw();
}

inline int DrawText(const uint8_t* data, size_t size);

// One text on every widget before the fuzzing starts, so that what the
// libraries set up once on first use (the X library keeps a few strings it
// never frees) is not taken for a leak of the first input.
inline void WarmUp() {
    for (uint8_t where = 0; where < 7; ++where) {
        const uint8_t input[] = {where, 1, 'Z', 'o', 'r', 'b'};
        DrawText(input, sizeof input);
    }
}

inline int DrawText(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t where = in.Byte();
    const uint8_t number = in.Byte();
    const std::string text = in.Rest();
    Blitter->FillRect(Screen, nullptr, 0);
    switch (where % 7) {
        case 0: DrawLabelAndButton(text); break;
        case 1: DrawListRows(text); break;
        case 2: DrawChatLine(text); break;
        case 3: ShowInBox(text); break;
        case 4: KickWithReason(text); break;
        case 5: ListLevelNamed(number, text); break;
        default: DrawScoreBoardName(text); break;
    }
    // a text is as wide as its rendered picture
    TLGraphic* g = Blitter->RenderText(ScreenFont, text, ScreenFont->Color);
    if (g && g->Width < 65535 && g->Width != Blitter->TextWidth(ScreenFont, text))
        Fail("a text is not as wide as measured");
    Blitter->FreeGraphic(g);
    Blitter->Flip(Screen);
    return 0;
}

}  // namespace zf::fuzz

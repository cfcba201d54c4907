/*
 * Runs one arena game from set-up to final scores: StartGame builds the score board, panel,
 * connection and players, GameLoop places the objects and then repeats input, world step and
 * drawing until EndGame is set, and the destructor takes it all down. The game objects reach the
 * shared lists through CurrentGame, which the constructor sets. Most of those lists only refer to
 * their objects; Bullets and Trash own theirs, and removal goes through Trash so that pointers
 * stay valid until the step is over. A host or local game computes the world in UpdateWorld, while
 * a client runs UpdateClientWorld. Call StartGame first, and GameLoop only if it returned true.
 */
#include "world/mainwindow.h"

#include <algorithm>
#include <stdexcept>

#include "media/blitter.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/random.h"
#include "shell/scaling.h"
#include "world/aiplayer.h"
#include "world/clock.h"
#include "world/doodad.h"
#include "world/player.h"
#include "world/popups.h"
#include "world/scoreboard.h"

namespace zf {

TMainWindow* CurrentGame = nullptr;
// While this is empty, StartGame refuses a network game with an error message; a local game never
// consults it.
std::function<std::unique_ptr<IGameNetwork>(TMainWindow& game)> MakeGameNetwork;

namespace {

std::function<void(uint32_t)> delayHook;

const char* const kBadSetup = "Uncoresponding info from Menu";

}  // namespace

void WorldDelay(uint32_t ms) {
    if (delayHook)
        delayHook(ms);
    else
        Delay(ms);
}

void SetWorldDelay(std::function<void(uint32_t)> delay) { delayHook = std::move(delay); }

int ArenaWidth() { return ResX; }
int ArenaHeight() { return ResY; }

// ------------------------------------------------------------ life of a game

TMainWindow::TMainWindow()
    : Popups(std::make_unique<TPopupList>(false)),
      Floaties(std::make_unique<TGameObjectList>(false)),
      MiddleLayer(std::make_unique<TGameObjectList>(false)),
      FrontLayer(std::make_unique<TGameObjectList>(false)),
      BackLayer(std::make_unique<TGameObjectList>(false)),
      Animated(std::make_unique<TGameObjectList>(false)),
      Bullets(std::make_unique<TBulletList>(true)),
      Trash(std::make_unique<TGameObjectList>(true)),
      Repository(std::make_unique<TRepository>()),
      AiList(new TAiList()) {
    ResortLayer = true;
    NextFrame = 0;
    // Set in the constructor so that objects created from here on, such as level objects and
    // players, can find their game.
    CurrentGame = this;
}

TMainWindow::~TMainWindow() {
    CurrentGame = this;  // the objects' destructors reach the lists through it
    // The connection goes first, while the objects it may refer to still exist. From here on
    // network_ is null, so the forwarding calls below do nothing during the rest of the teardown.
    network_.reset();
    FreeObjects();
    FreeAndNil(AiList);
    FreeAndNil(GamePanel);
    if (Background && Blitter) Blitter->FreeGraphic(Background);
    Background = nullptr;
    // The layers and Animated only refer to objects, so clearing them drops pointers; Bullets owns
    // its entries and frees them here.
    BackLayer->Clear();
    MiddleLayer->Clear();
    FrontLayer->Clear();
    Animated->Clear();
    Bullets->Clear();
    Repository.reset();
    for (TPlayer*& p : Players) FreeAndNil(p);
    Players.clear();
    for (TDoodad*& d : Doodads) FreeAndNil(d);
    Doodads.clear();
    FreeAndNil(ScoreBoard);
    // Cleared last, because the destructors run above still need it.
    CurrentGame = nullptr;
}

// Frees the short-lived objects, each exactly once: what waits in the trash
// first (a pick-up removed in the last step is in the trash and still in the
// pick-up list), then the pick-ups, frag numbers, effects and beam bars that
// were still alive when the game ended.
void TMainWindow::FreeObjects() {
    Trash->Clear();
    while (Popups->Count() > 0) {
        TGameObject* p = Popups->Items(Popups->Count() - 1);
        // Taken out before the delete, so the list never holds a freed pointer and the loop ends
        // even if the destructor touches the list again.
        Popups->Extract(p);
        delete p;
    }
    while (Floaties->Count() > 0) {
        TGameObject* f = Floaties->Items(Floaties->Count() - 1);
        Floaties->Extract(f);
        delete f;
    }
    for (int i = Animated->Count() - 1; i >= 0; --i) {
        // Freeing one object may shrink the list by more than one. If six entries drop to four
        // after i = 5, then i = 4 is skipped here and the walk goes on at 3.
        if (i >= Animated->Count()) continue;
        TGameObject* o = Animated->Items(i);
        // Objects of other kinds are left alone: Animated does not own them, and players and
        // doodads are freed by the destructor.
        if (o->Kind == okEffect || o->Kind == okBeam || o->Kind == okFragFloatie) {
            Animated->Extract(o);
            BackLayer->Extract(o);
            MiddleLayer->Extract(o);
            FrontLayer->Extract(o);
            delete o;
        }
    }
}

bool TMainWindow::LoadLevel(const std::string& levelFile) { return LoadLevelFile(*this, levelFile); }

void TMainWindow::LinkTeleports() { LinkLevelTeleports(*this); }

// On failure whatever was already built stays in place for the destructor to free; there is no
// separate rollback.
bool TMainWindow::StartGame(const std::string& levelFile, const TGameSetup& setup) {
    NextFrame = 0;
    FrameCounter = 0;
    EndMessage.clear();
    bool ok = LoadLevel(levelFile);
    if (setup.PlayerCount == 0 || !ok) {
        Log(llWarning, kBadSetup);
        // A reason already left in EndMessage while the level was loading is kept; the general
        // text only fills an empty one.
        if (EndMessage.empty()) EndMessage = kBadSetup;
        EndGame = true;
        return false;
    }
    NetMode = setup.NetMode;
    // Caps the count at the six entries that Players in the set-up holds, so the loop below cannot
    // index past the array.
    PlayerCount = std::min<int32_t>(setup.PlayerCount, TGameSetup::MaxPlayers);

    try {
        ScoreBoard = new TScoreBoard(static_cast<uint8_t>(PlayerCount),
                                     std::max<uint16_t>(setup.FragLimit, 1));
        GamePanel = new TGamePanel(GfxDir + "rooms/gamepanel.png", GfxDir + "rooms/displej.png");
        if (Blitter && Background) Blitter->Blit(Background, Screen, nullptr, nullptr);
        // All slots start as null, so PlayerAt and the destructor work even if creating a player
        // throws halfway through.
        Players.assign(static_cast<size_t>(PlayerCount), nullptr);

        if (NetMode != nmLocal) {
            if (MakeGameNetwork) network_ = MakeGameNetwork(*this);
            // Caught at the end of this function, which turns the text into EndMessage.
            if (!network_) throw std::runtime_error("Network play is not available");
            ClearNetEvents();
            SetNetEvents();
        }

        for (int i = 0; i < PlayerCount; ++i) {
            const TPlayerSetup& entry = setup.Players[static_cast<size_t>(i)];
            // In a local game players 0 to 2 use their own keys and players 3 to 5 fall back to
            // those of entry 0. In a network game everyone gets the keys of entry 0, since one
            // person plays at each machine.
            const int keySet = (NetMode != nmLocal || i > 2) ? 0 : i;
            // A colour outside 0 to 5 is replaced by the player number: entry 2 with colour 9 gets
            // colour 2.
            const uint8_t color = static_cast<uint8_t>(entry.Color <= 5 ? entry.Color : i % 6);
            auto* p = new TPlayer(entry.Kind, setup.Players[static_cast<size_t>(keySet)].Keys,
                                  static_cast<uint8_t>(i), color, Deaths);
            Players[static_cast<size_t>(i)] = p;
            // The score board is told only when the set-up name differs from the one the new
            // player already carries.
            if (p->Name != entry.Name.str()) {
                p->Name = entry.Name.str();
                ScoreBoard->SetName(static_cast<uint8_t>(i), p->Name);
            }
            GamePanel->UpdatePlayer(static_cast<uint8_t>(i));
            if (entry.Kind == pkNetLocal) LocalPlayer = static_cast<uint8_t>(i);
            if (entry.Kind == pkAI) AiList->Add(new TSimpleAi(p));
        }
    } catch (const std::exception& e) {
        Log(llError, e.what());
        EndMessage = e.what();
        EndGame = true;
        return false;
    }
    return true;
}

void TMainWindow::PlaceObjects() {
    // Doodads with a fixed place go first, then the randomly placed ones, then the players, so
    // each group is placed with the earlier ones already on the field. Sorting follows because it
    // compares positions.
    for (TDoodad* d : Doodads)
        if (d && !d->RandomPlace) d->Place();
    for (TDoodad* d : Doodads)
        if (d && d->RandomPlace) d->Place();
    for (TPlayer* p : Players)
        if (p) p->Place();
    SortLayer(BackLayer.get());
    SortLayer(MiddleLayer.get());
    SortLayer(FrontLayer.get());
}

void TMainWindow::GameLoop() {
    PlaceObjects();
    if (network_) network_->PrepareBuffers();
    LinkTeleports();
    // Also wipes the flag that a failed StartGame sets, so the caller must go by StartGame's
    // result before coming here.
    EndGame = false;
    if (Blitter) Blitter->Flip(Screen);
    NextFrame = GameTicks() + kStepMs;

    while (!EndGame) {
        ProcessEvents();
        uint32_t now = GameTicks();
        // The next ping is timed from after the tick, so a slow tick moves the later ones back
        // instead of bunching them.
        if (TicksReached(now, NextPing)) {
            if (network_) network_->PingTick(now);
            NextPing = GameTicks() + kPingMs;
        }
        if (TicksReached(now, NextFrame)) {
            if (NetMode == nmClient) {
                UpdateClientWorld();
            } else {
                UpdateWorld();
                // Computer players think after the world has moved, so what they decide takes
                // effect in the next step.
                AiList->ThinkAll();
            }
            ProcessEvents();
            DrawFrame();
            // With NextFrame at 1000, finishing at 1040 sets the next step to 1055, which keeps
            // the average pace. Finishing at 1100 is 100 ms late, so NextFrame becomes 1100 and
            // the lost time is dropped. The signed difference stays right when the tick counter
            // wraps.
            uint32_t t = GameTicks();
            ProcessEvents();
            // A step late by more than a whole step is not made up.
            if (static_cast<int32_t>(t - NextFrame) > static_cast<int32_t>(kStepMs))
                NextFrame = t;
            else
                NextFrame += kStepMs;
            ProcessEvents();
        } else {
            ProcessEvents();
        }
        // Tested after the step has been drawn, so the deciding frag is still seen.
        if (ScoreBoard && ScoreBoard->LimitReached) EndGame = true;
    }
    NetShutdown(NetMode);
    if (ScoreBoard) ScoreBoard->ShowFinal(3000);
    ClearNetEvents();
}

// ------------------------------------------------------------- layers and ids

void TMainWindow::SetObjectLayer(TGameObject* obj, int32_t plane) {
    // Leaving all three layers first keeps an object in at most one of them, whatever layer it was
    // in before.
    BackLayer->Extract(obj);
    MiddleLayer->Extract(obj);
    FrontLayer->Extract(obj);
    switch (plane) {
        case -1: BackLayer->Add(obj); break;
        case 0: MiddleLayer->Add(obj); break;
        case 1: FrontLayer->Add(obj); break;
        // Any other plane leaves the object in no layer.
        default: break;
    }
}

void TMainWindow::SortLayer(TGameObjectList* list) {
    if (list && list->Count() > 0) list->Sort(CompareByBottom);
}

uint16_t TMainWindow::NextObjectId() {
    uint16_t id = NextId;
    // Ids run from 0 to 65534 and then start again at 0; 65535 is never handed out. After a wrap
    // an old object may still hold the same id, so an id alone is not proof of identity.
    NextId = NextId >= 65534 ? 0 : static_cast<uint16_t>(NextId + 1);
    return id;
}

int TMainWindow::PopupCount() const { return Popups->Count(); }

TPlayer* TMainWindow::PlayerAt(int number) const {
    if (number < 0 || number >= static_cast<int>(Players.size())) return nullptr;
    return Players[static_cast<size_t>(number)];
}

// ---------------------------------------------------------- spawning objects

void TMainWindow::AddPopup(TPopup* popup) { AddPopup(popup, NextObjectId()); }

void TMainWindow::AddPopup(TPopup* popup, uint16_t id) {
    Popups->Add(popup);
    // The id must be set before PopupIds files the pick-up under it, and before the host sends it
    // to the clients.
    popup->Id = id;
    PopupIds.Add(popup);
    if (IsHost() && network_) network_->BroadcastPopup(popup, true);
    ResortLayer = true;
}

void TMainWindow::RemovePopup(uint16_t id) {
    auto* p = static_cast<TPopup*>(PopupIds.First(id));
    if (!p || Trash->Contains(p)) return;  // none, or removed already in this step
    if (IsHost() && network_) network_->BroadcastPopup(p, false);
    // The pick-up is only put in the trash, so it can still be found by its id until the trash is
    // emptied; the Trash test above stops a second removal from being broadcast.
    Discard(p);
}

void TMainWindow::AddFragFloatie(TPlayer* player, uint8_t frags, int32_t color) {
    auto* f = new TFragFloatie(player, frags, color);
    FrontLayer->Add(f);
    Animated->Add(f);
    Floaties->Add(f);
}

TEffect* TMainWindow::SpawnEffect(uint16_t firstImage, uint16_t frameCount, uint16_t x, uint16_t y,
                                  bool reverse) {
    // Only the low 8 bits of the image and frame numbers are kept, so pass 0 to 255. Coordinates
    // turn signed again: -5 passed as 65531 comes out as -5.
    auto* e = new TEffect(static_cast<uint8_t>(firstImage), static_cast<uint8_t>(frameCount),
                          static_cast<int16_t>(x), static_cast<int16_t>(y), reverse);
    if (IsHost() && network_) network_->BroadcastEffect(e);
    return e;
}

void TMainWindow::SpawnBeam(int32_t color, uint8_t direction, const SDL_Rect& from, int16_t toX,
                            int16_t toY) {
    new TBeamEffect(color, direction, from, toX, toY);  // joins the middle layer and Animated
    if (IsHost() && network_) network_->BroadcastBeam(color, direction, from, toX, toY);
}

void TMainWindow::Discard(TGameObject* obj) {
    // Trash owns its entries, so an object listed twice would be freed twice.
    if (obj && !Trash->Contains(obj)) Trash->Add(obj);
}

// ------------------------------------------------------------------ the step

void TMainWindow::PickupSpawn() {
    // The chance grows with the players and shrinks with the pick-ups lying about. If Random(n)
    // draws evenly from 0 to n-1, two players on an empty field give 100 in 7000 per step, and six
    // give 100 in 1000. With ten pick-ups the threshold is 0 and none is made. The cap of six
    // players keeps the range at 1000 or more.
    int32_t r = Random(10000 - 1500 * PlayerCount);
    if (r >= 100 - 10 * PopupCount()) return;
    TPopup* p;
    if (Random(10) > 3)
        p = new TWeaponPopup(static_cast<uint8_t>(Random(4) + 2));
    else
        p = new TShieldPopup();
    AddPopup(p);
}

void TMainWindow::UpdateWorld() {
    ++FrameCounter;
    PickupSpawn();

    // Walks backwards so that deleting an entry does not shift those still to be visited. A bullet
    // that dies in its Update stays listed until the next step's pass frees it.
    for (int i = Bullets->Count() - 1; i >= 0; --i) {
        TBullet* b = Bullets->Items(i);
        if (b->Dead) {
            Bullets->Delete(i);
            continue;
        }
        b->Update();
        // Announces a bullet whose step count is still 0 after its Update. Beams are left out
        // because SpawnBeam sends its own record, and a bullet already dead needs no announcement.
        if (IsHost() && network_ && b->Steps == 0 && b->BulletType != wtBeam && !b->Dead)
            network_->AddBulletCreated(b);
    }
    if (IsHost() && network_) network_->FlushBulletBatch();

    for (int i = Animated->Count() - 1; i >= 0; --i) {
        // An Update may remove other objects too, so the index is checked again before use.
        if (i >= Animated->Count()) continue;
        Animated->Items(i)->Update();
    }

    if (ResortLayer) SortLayer(MiddleLayer.get());
    ResortLayer = false;

    for (TPlayer* p : Players) {
        if (!p || !p->IsDying()) continue;
        // Dying fighters go to the front of the middle layer, to be drawn beneath the rest of it.
        // This must follow the sort, which would otherwise put them back by position.
        if (MiddleLayer->Extract(p) >= 0) MiddleLayer->Insert(0, p);
    }
    // Emptied last, so pointers to objects discarded during this step stay valid until here.
    if (Trash->Count() > 0) Trash->Clear();
}

void TMainWindow::UpdateClientWorld() {
    ++FrameCounter;
    // No pick-ups are spawned on a client; they come from the host with the host's ids. The passes
    // otherwise keep the order of UpdateWorld, with the trash again emptied at the end.
    for (int i = Bullets->Count() - 1; i >= 0; --i) {
        TBullet* b = Bullets->Items(i);
        if (b->Dead)
            Bullets->Delete(i);
        else
            b->UpdateClient();
    }
    for (int i = Animated->Count() - 1; i >= 0; --i) {
        if (i >= Animated->Count()) continue;
        Animated->Items(i)->UpdateClient();
    }
    if (ResortLayer) SortLayer(MiddleLayer.get());
    ResortLayer = false;
    if (Trash->Count() > 0) Trash->Clear();
}

void TMainWindow::DrawFrame() {
    if (!Blitter) return;
    if (Background) Blitter->Blit(Background, Screen, nullptr, nullptr);
    // Bullets are drawn first and so lie beneath all three layers; the score board and panel come
    // last and cover the arena.
    for (int i = 0; i < Bullets->Count(); ++i) Bullets->Items(i)->Draw();
    for (TGameObjectList* layer : {BackLayer.get(), MiddleLayer.get(), FrontLayer.get()})
        for (int i = 0; i < layer->Count(); ++i) layer->Items(i)->Draw();
    if (ScoreBoard && ScoreBoard->Visible) ScoreBoard->Draw();
    if (GamePanel) GamePanel->Draw();
    Blitter->Flip(Screen);
}

// -------------------------------------------------------------------- input

void TMainWindow::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const uint16_t key = static_cast<uint16_t>(event.key.keysym.sym);
            for (TPlayer* p : Players) {
                if (!p || p->PlayerKind == pkNetRemote) continue;
                if (p->PlayerKind == pkAI && !KeyboardReachesAi) continue;
                p->KeyEvent(key, down);
            }
            if (down) {
                const SDLMod mod = event.key.keysym.mod;
                const bool alt = (mod & KMOD_ALT) != 0;
                // Caps Lock and Num Lock are not among the tested modifiers, so Alt+Enter works
                // with either of them on.
                const bool others = (mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_META)) != 0;
                if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt && !others) {
                    if (Blitter) Blitter->ToggleFullScreen(Screen);
                } else if (key == SDLK_ESCAPE) {
                    // Sent before the loop ends, while the connection is still up; in a local game
                    // it does nothing.
                    BroadcastHostClosed(0);
                    if (Blitter) Blitter->ShowCursor(true);
                    EndGame = true;
                } else if (key == SDLK_F1) {
                    if (ScoreBoard) ScoreBoard->Visible = true;
                }
            } else if (key == SDLK_F1) {
                // The score board shows only while F1 is held.
                if (ScoreBoard) ScoreBoard->Visible = false;
            }
            break;
        }
        case SDL_QUIT:
            if (QuitProc) QuitProc(true);
            break;
        default: break;
    }
}

void TMainWindow::HandleInput() {
    while (SDL_PollEvent(&Event)) HandleEvent(Event);
    // Runs on every call, even without a key event: the host brings its clients up to date and a
    // client flushes its input with a null command.
    if (IsHost())
        SyncClients();
    else if (IsClient())
        SendInput(nullptr);
}

void TMainWindow::ProcessEvents() {
    // Each call also gives up to about a millisecond to the connection or to sleep, which keeps
    // GameLoop from spinning between steps.
    HandleInput();
    if (network_)
        network_->Poll(1);
    else
        WorldDelay(1);
}

void TMainWindow::ApplyInput(std::unique_ptr<TPlayerCommand> command) {
    if (!command) return;
    // A player number without a player yields null, and the command is dropped.
    TPlayer* p = PlayerAt(command->Player);
    if (!p || p->IsDying()) return;  // a dying fighter takes no orders
    p->Dirty = true;
    // The top bit says pressed and the rest is the action: 131 is 128 + 3, paUp going down, and 3
    // alone is its release.
    const uint8_t a = ActionOf(command->Action);
    if (IsPressed(command->Action)) {
        if (a >= paLeft && a <= paDown)
            p->KeyList->Add(a);
        else if (a == paFire)
            p->Firing = true;
        else if (a == paChange)
            p->NextWeapon();
    } else {
        // Releasing paChange does nothing, since the weapon switches once on the press.
        if (a >= paLeft && a <= paDown)
            p->KeyList->Remove(a);
        else if (a == paFire)
            p->Firing = false;
    }
}

void TMainWindow::SubmitInput(std::unique_ptr<TPlayerCommand> command) {
    if (IsClient())
        SendInput(std::move(command));
    else
        ApplyInput(std::move(command));
}

// ------------------------------------------------- replication (no-ops locally)

void TMainWindow::SetNetEvents() {
    if (network_) network_->SetNetEvents();
}
void TMainWindow::ClearNetEvents() {
    if (network_) network_->ClearNetEvents();
}
void TMainWindow::SyncClients() {
    if (network_) network_->SyncClients();
}
void TMainWindow::SendInput(std::unique_ptr<TPlayerCommand> command) {
    if (network_) network_->SendInput(std::move(command));
}
void TMainWindow::BroadcastHostClosed(uint8_t b) {
    if (network_) network_->BroadcastHostClosed(b);
}
void TMainWindow::Broadcast(const std::string& frame) {
    if (network_) network_->Broadcast(frame);
}
void TMainWindow::NetShutdown(TNetMode mode) {
    // The connection object itself lives on until the destructor, so GameLoop can still call
    // ClearNetEvents afterwards.
    if (network_) network_->Shutdown(mode);
}

}  // namespace zf

#pragma once
// The running game: one TMainWindow per game played. It owns everything of
// that game, runs the fixed 55 ms world step, draws the frame, reads the
// keyboard and offers the spawning operations that the game objects call.
#include <SDL/SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "world/gameobject.h"
#include "world/gamesetup.h"
#include "world/keylist.h"
#include "world/weapon.h"

namespace zf {

class TLGraphic;
class TDoodad;
class TPlayer;
class TPopup;
class TEffect;
class TScoreBoard;
class TGamePanel;
class TAiList;
class TMainWindow;

// The world step.
constexpr uint32_t kStepMs = 55;
// The ping tick of a network game comes this often.
constexpr uint32_t kPingMs = 1000;
// Pick-ups on the field from which none is made any more.
constexpr int kMaxPopups = 10;

// The most live objects of each kind that a network client keeps from its
// host's records; a frame that would pass one ends the game as a malformed
// frame does. An honest game stays far below each: at most 10 pick-ups on the
// field (and those taken in the step, waiting in the trash), fewer than 200
// bullets in flight when five players fire all they can, a teleport's two
// flashes for five steps, a beam's flash for two steps, one frag number per
// kill for 21 steps. A client's step tests every bullet against every
// pick-up and beam flash: with all three at their bound it takes about half
// of the 55 ms.
constexpr int kClientMaxPopups = 2048;
constexpr int kClientMaxBullets = 2048;
constexpr int kClientMaxEffects = 512;
constexpr int kClientMaxBeams = 256;
constexpr int kClientMaxFloaties = 64;

// The game loop's 1 ms waits go through WorldDelay, so a test with a fake
// clock (world/clock.h) can let the time run on instead of sleeping.
void WorldDelay(uint32_t ms);
void SetWorldDelay(std::function<void(uint32_t)> delay);  // empty: SDL_Delay again

// Whether the tick count `now` has reached `when`; safe across the wrap-around.
inline bool TicksReached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

// The arena's size in screen pixels (the screen the game draws on).
int ArenaWidth();
int ArenaHeight();

// The connection side of a network game. A local game has none; the network
// layer installs a factory, and the game then forwards its replication calls.
class IGameNetwork {
public:
    virtual ~IGameNetwork() = default;
    virtual void SetNetEvents() = 0;
    virtual void ClearNetEvents() = 0;
    virtual void PrepareBuffers() = 0;               // before the first pass of the loop
    virtual void Poll(uint32_t timeoutMs) = 0;       // one pass of the connection's event loop
    virtual void PingTick(uint32_t now) = 0;
    virtual void SyncClients() = 0;                  // host
    virtual void SendInput(std::unique_ptr<TPlayerCommand> command) = 0;  // client; null flushes
    virtual void BroadcastHostClosed(uint8_t b) = 0;
    virtual void Broadcast(const std::string& frame) = 0;
    virtual void BroadcastPopup(TPopup* popup, bool added) = 0;
    virtual void BroadcastEffect(TEffect* effect) = 0;
    virtual void BroadcastBeam(int32_t color, uint8_t direction, const SDL_Rect& from, int16_t toX,
                               int16_t toY) = 0;
    virtual void AddBulletCreated(TBullet* bullet) = 0;   // batch of the step's bullet pass
    virtual void FlushBulletBatch() = 0;
    virtual void BroadcastBulletRemoved(TBullet* bullet) = 0;
    virtual void Shutdown(TNetMode mode) = 0;
};
extern std::function<std::unique_ptr<IGameNetwork>(TMainWindow& game)> MakeGameNetwork;

class TMainWindow {
public:
    TMainWindow();  // sets CurrentGame
    ~TMainWindow();
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    // Prepares the game; true when GameLoop may run. On false EndMessage says why.
    bool StartGame(const std::string& levelFile, const TGameSetup& setup);
    // Runs the game until it ends, then shows the final scores.
    void GameLoop();

    // Level loading and teleport linking (the level file's reader lives with
    // the level objects).
    bool LoadLevel(const std::string& levelFile);
    void LinkTeleports();
    // Places level objects, then players, then sorts the layers.
    void PlaceObjects();

    void SetObjectLayer(TGameObject* obj, int32_t plane);
    void SortLayer(TGameObjectList* list);
    uint16_t NextObjectId();

    // Gives the pick-up the next object id, or the id given (a client's copy
    // of the host's pick-up), and joins it to the pick-ups.
    void AddPopup(TPopup* popup);
    void AddPopup(TPopup* popup, uint16_t id);
    void RemovePopup(uint16_t id);
    void AddFragFloatie(TPlayer* player, uint8_t frags, int32_t color);
    TEffect* SpawnEffect(uint16_t firstImage, uint16_t frameCount, uint16_t x, uint16_t y,
                         bool reverse);
    void SpawnBeam(int32_t color, uint8_t direction, const SDL_Rect& from, int16_t toX,
                   int16_t toY);
    // Puts an object in the trash once; it is freed at the end of the step.
    void Discard(TGameObject* obj);

    // The steps of the loop.
    void UpdateWorld();
    void UpdateClientWorld();
    void DrawFrame();
    void HandleInput();
    void HandleEvent(const SDL_Event& event);
    void ProcessEvents();
    // The only writer of the players' key lists and fire flags.
    void ApplyInput(std::unique_ptr<TPlayerCommand> command);
    // A key event of a player: applied at once here, sent to the host on a client.
    void SubmitInput(std::unique_ptr<TPlayerCommand> command);

    // Replication calls; without a connection they do nothing.
    void SetNetEvents();
    void ClearNetEvents();
    void SyncClients();
    void SendInput(std::unique_ptr<TPlayerCommand> command);
    void BroadcastHostClosed(uint8_t b);
    void Broadcast(const std::string& frame);
    void NetShutdown(TNetMode mode);
    IGameNetwork* Network() const { return network_.get(); }
    bool IsHost() const { return NetMode == nmServer; }
    bool IsClient() const { return NetMode == nmClient; }

    int PopupCount() const;
    TPlayer* PlayerAt(int number) const;

    TLGraphic* Background = nullptr;
    std::vector<TDoodad*> Doodads;  // owned
    std::string EndMessage;
    uint32_t NextFrame = 0;
    TDeathTable Deaths{};
    bool EndGame = false;
    uint8_t DoodadCount = 0;
    SDL_Event Event{};
    TGamePanel* GamePanel = nullptr;
    TNetMode NetMode = nmLocal;
    uint32_t FrameCounter = 0;
    std::unique_ptr<TPopupList> Popups;            // referring
    bool ResortLayer = true;
    std::unique_ptr<TGameObjectList> Floaties;     // referring
    std::unique_ptr<TGameObjectList> MiddleLayer;  // referring
    std::unique_ptr<TGameObjectList> FrontLayer;   // referring
    std::unique_ptr<TGameObjectList> BackLayer;    // referring
    std::unique_ptr<TGameObjectList> Animated;     // referring
    std::unique_ptr<TBulletList> Bullets;          // owning
    TIdIndex PopupIds;   // Popups by id (the host's removals name them)
    TIdIndex BulletIds;  // Bullets by id
    std::unique_ptr<TGameObjectList> Trash;        // owning
    std::unique_ptr<TRepository> Repository;
    TScoreBoard* ScoreBoard = nullptr;
    uint16_t NextId = 0;
    uint32_t NextPing = 0;
    uint8_t LocalPlayer = 0;
    int32_t PlayerCount = 0;
    TAiList* AiList = nullptr;
    std::vector<TPlayer*> Players;  // owned; index = player number
    // Computer players receive no keyboard events (their driver presses their keys).
    bool KeyboardReachesAi = false;

private:
    void FreeObjects();
    void PickupSpawn();
    std::unique_ptr<IGameNetwork> network_;
};

// The running game while it exists.
extern TMainWindow* CurrentGame;

}  // namespace zf

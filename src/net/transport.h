#pragma once
// The network side of a running game: it takes the program's connection over
// from the lobby, keeps one send queue and one receive buffer per connection,
// cuts frames out of the byte stream, and says what host and clients tell
// each other (inputs and pings up; full state, changes, pick-ups, effects,
// beams, bullets and the host's Escape down).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/peerlink.h"
#include "platform/lnet.h"
#include "shell/config.h"
#include "world/mainwindow.h"

namespace zf {

class TGameNet : public IGameNetwork {
public:
    explicit TGameNet(TMainWindow& game);
    ~TGameNet() override;

    // ---- what the game calls
    void SetNetEvents() override;
    void ClearNetEvents() override;
    void PrepareBuffers() override;
    void Poll(uint32_t timeoutMs) override;
    void PingTick(uint32_t now) override;
    void SyncClients() override;
    void SendInput(std::unique_ptr<TPlayerCommand> command) override;
    void BroadcastHostClosed(uint8_t b) override;
    void Broadcast(const std::string& frame) override;
    void BroadcastPopup(TPopup* popup, bool added) override;
    void BroadcastEffect(TEffect* effect) override;
    void BroadcastBeam(int32_t color, uint8_t direction, const SDL_Rect& from, int16_t toX, int16_t toY) override;
    void AddBulletCreated(TBullet* bullet) override;
    void FlushBulletBatch() override;
    void BroadcastBulletRemoved(TBullet* bullet) override;
    void Shutdown(TNetMode mode) override;

    // ---- transport
    void OnNetReceive(TLSocket* socket);
    void OnNetDisconnect(TLSocket* socket);
    void OnNetCanSend(TLSocket* socket);
    void OnNetError(const std::string& text, TLSocket* socket);
    void ServerReceive(const std::string& data, TLSocket* socket);
    void ClientReceive(const std::string& data, TLSocket* socket);
    // Appends a frame to the entry and sends what the socket takes; a peer
    // whose queue passes GameSendBound is dropped (DropConnection).
    void QueueAndSend(int entry, const std::string& frame);
    // Gives a connection up that reads nothing: a log line, its socket closes
    // and its entry is cleared. On the host the others play on; a client
    // whose host reads nothing has lost the connection.
    void DropConnection(int entry);
    // The entry of a socket; -1 for a socket that has none (accepted after
    // the game started, or no socket at all).
    int EntryOf(const TLSocket* socket) const;
    // A connection that is gone: its entry keeps no socket and no bytes, and
    // nothing is sent or cut for it any more.
    void ForgetConnection(int entry);

    // ---- content
    // The records of one frame from a client: the number of input and
    // ping-report records applied.
    int ProcessClientMessage(const std::string& payload, TLSocket* socket);
    // The records of one frame from the host.
    void UpdateObjects(const std::string& payload);
    void SendFullState();
    void SendChanges();

    struct TSendEntry : TSendQueue {  // Data: queued, not yet taken by the socket
        TLSocket* Socket = nullptr;     // null once the connection is shut down
        bool FramesSeen = false;        // host: a game frame came from this client
    };
    std::vector<TSendEntry> SendBuffers;
    std::vector<std::string> ReceiveBuffers;  // same index as SendBuffers
    std::vector<int> ConnectionPlayers;       // host: player of each entry, -1 none
    std::string OutBuffer;                    // client: records for the next flush
    std::string BulletBatch;                  // host: the new bullets of one step
    bool FullStateSent = false;
    uint32_t FramesReceived = 0;              // frames cut from what arrived

private:
    // The lobby messages a client sent before the start reached it (a chat
    // line, its ready mark) arrive ahead of its first game frame: whole ones
    // at the head of the buffer are dropped. False while one is still cut
    // short (the rest is waited for).
    bool DropLobbyTail(std::string& buffer);
    // Runs a step that may raise; a failure ends the game with its text.
    void Guarded(const std::function<void()>& step);
    void EndWith(const std::string& text);
    void AppendOut(const std::string& record);
    void ApplyPlayer(const std::string& record);
    void ApplyDoodad(const std::string& record);
    void ApplyPopup(const std::string& record);
    void ApplyEffect(const std::string& record);
    void ApplyBeam(const std::string& record);
    void ApplyBullet(const std::string& record);
    void ApplyPingEcho(const std::string& record);
    void ApplyPingReport(const std::string& record);

    TMainWindow& game_;
    bool installed_ = false;
    TLogOnce LogOnce;  // what may repeat at every pass, once per game
    bool firstPoll_ = false;
};

// Lets network games start: sets MakeGameNetwork to make a TGameNet.
void InstallGameNetwork();

}  // namespace zf

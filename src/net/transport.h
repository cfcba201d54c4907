#pragma once
// The network side of a running game: it takes the program's connection over
// from the lobby, keeps one link (send queue, receive buffer, last word) per
// connection, cuts frames out of the byte stream, a bounded number per
// connection and pass, gives up a connection that has gone silent, and says
// what host and clients tell each other (inputs and pings up; full state,
// changes, pick-ups, effects, beams, bullets and the host's Escape down).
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

// An honest client reports its ping about once per ping tick, give or take
// a world step; one whose last report is older than two ticks is overdue, and
// the host then shows the time since that report as its ping.
inline constexpr uint32_t PingOverdueMs = 2 * kPingMs;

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
    // Appends data to the connection's receive buffer and handles the frames
    // in it that the connection's turns of this pass allow; the rest waits.
    // The host's answer is how many input and ping-report records it applied
    // (the pass then tells the clients once, SyncClients).
    int ServerReceive(const std::string& data, TLSocket* socket);
    void ClientReceive(const std::string& data, TLSocket* socket);
    // Appends a frame to the entry and sends what the socket takes; a peer
    // whose queue passes GameSendBound is dropped (DropConnection).
    void QueueAndSend(int entry, const std::string& frame);
    // Gives a connection up that reads nothing, or on which nothing has
    // arrived for SilenceDeadlineMs: a log line naming why, its socket closes
    // and its entry is cleared. On the host the others play on; a client
    // whose host is given up has lost the connection.
    void DropConnection(int entry, const std::string& why);
    // The entry of a socket; -1 for a socket that has none (accepted after
    // the game started, or no socket at all).
    int EntryOf(const TLSocket* socket) const;
    // A connection that is gone: its entry keeps no socket and no bytes, and
    // nothing is sent or cut for it any more.
    void ForgetConnection(int entry);

    // ---- content
    // The records of one frame from a client: the number of input and
    // ping-report records applied. Of the pings of one frame only the latest
    // is echoed, of its reports only the latest counts, and a report that
    // repeats the player's ping changes nothing.
    int ProcessClientMessage(const std::string& payload, TLSocket* socket);
    // The records of one frame from the host.
    void UpdateObjects(const std::string& payload);
    void SendFullState();
    void SendChanges();

    // One connection: Out.Data is queued and not yet taken by the socket, In
    // has arrived and is not cut into frames yet.
    struct TSendEntry : TPeerLink {
        TSendEntry(std::string unsent = std::string(), TLSocket* socket = nullptr) : Socket(socket) {
            Out.Data = std::move(unsent);
        }
        TLSocket* Socket = nullptr;  // null once the connection is shut down
        bool FramesSeen = false;     // host: a game frame came from this client
        uint32_t LastReport = 0;     // host: tick of the client's last ping report
    };
    std::vector<TSendEntry> SendBuffers;
    std::vector<int> ConnectionPlayers;       // host: player of each entry, -1 none
    std::string OutBuffer;                    // client: records for the next flush
    std::string BulletBatch;                  // host: the new bullets of one step
    bool FullStateSent = false;
    uint32_t FramesReceived = 0;              // frames cut from what arrived

private:
    // The lobby messages a client sent before the start reached it (a chat
    // line, its ready mark) arrive ahead of its first game frame: whole ones
    // at the head of the buffer are dropped. False while one is still cut
    // short (the rest is waited for) or no turn of the connection is left:
    // each message dropped takes one.
    bool DropLobbyTail(TSendEntry& entry);
    // Cuts what the turns of this pass allow out of every connection's
    // receive buffer; the sockets are read again where there is room.
    void HandleArrived();
    // Gives up every connection on which nothing has arrived for the deadline.
    void DropSilent(uint32_t now);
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
    // Host: a client's ping as its player's and on the score board; false
    // when it was the player's ping already (or names no player).
    bool ApplyClientPing(int player, uint16_t ms);

    TMainWindow& game_;
    bool installed_ = false;
    TLogOnce LogOnce;  // what may repeat at every pass, once per game
    bool firstPoll_ = false;
    int applied_ = 0;  // host: input and ping-report records applied in this pass
};

// Lets network games start: sets MakeGameNetwork to make a TGameNet.
void InstallGameNetwork();

}  // namespace zf

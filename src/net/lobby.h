#pragma once
// The lobby of a network game: the screen on which host and clients meet
// before the game starts (names, ready marks, chat, computer slots, level and
// frag limit, kick, start). It speaks the lobby protocol over the game's TCP
// connection. lobby.cpp holds the screen and what both sides do, lobbyhost.cpp
// the host's side, lobbyclient.cpp the client's, discovery.cpp the host's
// answer to the browsers' requests.
#include <SDL/SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/discoverylimit.h"
#include "net/lobbyprotocol.h"
#include "net/peerlink.h"
#include "platform/lnet.h"
#include "shell/config.h"
#include "ui/baseform.h"
#include "world/gamesetup.h"

namespace zf {

class TLCheckBox;
class TLTextList;
class TLTextListWSC;
class TLChatList;
class TLEdit;
class TLLabel;
class TLBitList;
class TLBitButton;

class TLWaitForm : public TLBaseForm {
public:
    TLWaitForm();
    ~TLWaitForm() override;

    // Shows the lobby until it ends: true when the game is to start (the
    // connection stays open and GameSetup is filled); false otherwise (the
    // connection is shut down and the exit message, if any, was shown).
    // A client's caller sets Host and Port first.
    bool Run(TNetMode mode, const std::string& name);
    void ProcessEvents() override;
    void DrawScreen() override;

    // The pieces of Run, for tests that drive two lobbies at once: Prepare
    // is everything before the loop (Done may already be set), Pass one turn
    // of it, Finish everything after it (returns Run's outcome).
    void Prepare(TNetMode mode, const std::string& name);
    void Pass();
    bool Finish();

    // Frames one message and queues it for the connection (a client passes
    // no socket: its connection to the host). What the socket does not take
    // now goes at its next can-send event; a peer whose queue passes
    // LobbySendBound is given up like one that left.
    void SendLobbyMessage(const std::string& text, uint8_t type, TLSocket* socket = nullptr);

    // Widget handlers.
    void ButtonClick(uint8_t id);
    void LevelChange();
    void ReadyChange();
    void FragLimitChange();
    void ChatEnter();
    void AiSlotClick();
    // Connection handlers. A receive only reads into the connection's link;
    // each Pass handles what its links hold, a bounded share per connection.
    void OnTcpReceive(TLSocket* socket);
    void OnTcpCanSend(TLSocket* socket);
    void OnTcpAccept(TLSocket* socket);
    // Puts bytes that came from a connection (a host's client or a client's
    // host) behind what its link holds, for the next Pass to handle; a test
    // may hand bytes in directly, with any socket object standing for the peer.
    void ReceiveBytes(TLSocket* socket, const std::string& data);
    void OnTcpDisconnect(TLSocket* socket);
    void OnTcpError(const std::string& text, TLSocket* socket);
    void OnUdpError(const std::string& text, TLSocket* socket);
    // The host's answer to discovery requests.
    void OnUdpReceive(TLSocket* socket);

    void SetExitMessage(const std::string& text);
    // Persons and computer players in slots 1..5.
    int CountParticipants() const;
    // The TCP port the host listens on (0 when it does not).
    uint16_t ListenPort() const;
    // The connection the lobby talks over: NetConnection unless a test set
    // another one.
    TLTcp& Net() const;

    // --- widgets and state
    std::unique_ptr<TLUdp> Udp;
    TLCheckBox* ReadyBox = nullptr;
    TLTextList* ParticipantList = nullptr;
    TLTextListWSC* LevelList = nullptr;
    std::vector<std::string> LevelFiles;
    std::vector<std::string> LevelNumbers;
    TLGraphic* Background = nullptr;
    TLEdit* PortEdit = nullptr;  // the browser's, not owned
    TLEdit* FragsEdit = nullptr;
    TLLabel* FragsLabel = nullptr;
    std::array<TLBitList*, 6> AiSlots{};  // 1..5
    TLBitButton* PlayButton = nullptr;
    TLBitButton* KickButton = nullptr;
    TLBitButton* CancelButton = nullptr;
    std::string OwnName;
    TLLabel* SeparatorLabel = nullptr;
    TLLabel* LevelsLabel = nullptr;
    TLLabel* PlayersLabel = nullptr;
    std::string ExitMessage;
    TNetMode Mode = nmClient;
    std::string Host;
    uint16_t Port = 0;
    TLChatList* ChatList = nullptr;
    TLEdit* ChatEdit = nullptr;

    // A test's own connection (null: NetConnection).
    TLTcp* Connection = nullptr;
    // The discovery port of the current run ("Options/Net/Port").
    uint16_t DiscoveryPort = 4665;
    // Failures that may repeat at every pass (a discovery answer, the
    // listener's accept) logged once each in this run.
    TLogOnce LogOnce;
    // How often discovery requests are answered.
    TDiscoveryLimit DiscoveryLimit;
    // A connection that has not joined is closed after JoinWaitMs; at most
    // MaxWaiting such connections are kept (a new one closes the oldest).
    static constexpr uint32_t JoinWaitMs = 10000;
    static constexpr size_t MaxWaiting = 8;

    // The host's view of one client connection.
    struct TClient {
        bool Ready = false;
        bool Refused = false;  // kicked or turned away: no longer heard
        bool Dropped = false;  // given up: its departure is yet to be settled
        uint32_t Since = 0;    // tick of its arrival, or of its refusal
        TPeerLink Link;        // what waits to be sent, what waits to be handled
        size_t Handled = 0;    // bytes at the front of Link.In handled already
    };
    std::map<TLSocket*, TClient> Clients;
    // A client's connection to the host.
    TPeerLink HostLink;
    // A client whose host stopped reading: it has lost the connection.
    bool HostLost = false;
    // Bytes that followed lmStart in the client's last read: the game's.
    std::string GameBytes;

private:
    // What goes to every client once at the end of a pass, the latest state,
    // however many messages asked for it; for dueMarks the participants' rows
    // are brought up to their ready marks first, and the list goes only when
    // a row changed.
    enum TDue : uint8_t { dueAiSlots = 1, duePlayerList = 2, dueLevel = 4, dueFragLimit = 8, dueMarks = 16 };
    uint8_t Due = 0;
    void SendDue();
    bool RefreshMarks();
    // The messages the links hold, as many as each connection's turns allow.
    void HandleArrived();
    void HandleFromClient(TLSocket* socket);
    void HandleFromHost();
    // The link that takes what arrives on the connection; null for a client
    // that is no longer heard.
    TPeerLink* LinkOf(TLSocket* socket);
    // Gives a client up: its socket closes now, its departure (log line, item
    // and slot, the others told) is settled by SettleDepartures, outside the
    // handlers that may be walking the lists.
    void DropClient(TLSocket* socket);
    void SettleDepartures();
    // Connections that have not joined: the overdue ones are closed.
    void CloseOverdueStrangers();
    void CloseStranger(TLSocket* socket, const std::string& why);
    // Closes the connection that has waited longest without joining when at
    // least atLeast wait; false when fewer did.
    bool CloseOldestStranger(const std::string& why, size_t atLeast = 1);
    bool Joined(TLSocket* socket) const;
    void Depart(TLSocket* socket);
    void HandleServerMessage(const TLobbyMessage& m, TLSocket* socket);
    void HandleClientMessage(const TLobbyMessage& m);
    void SendToClients(const std::string& text, uint8_t type, bool connectedOnly);
    void SendPlayerList();
    void SendAiSlots();
    void StartAsClient();
    bool TryPlay();
    void Kick(TLSocket* socket, const std::string& reason);
    void DropParticipant(TLSocket* socket);
    void HostChat(const std::string& line);
    void AddChatLine(const std::string& line);
    std::string ItemName(TLSocket* socket) const;
    std::unique_ptr<TLUnicodeScope> Unicode;
};

}  // namespace zf

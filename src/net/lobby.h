#pragma once
// The lobby of a network game: the screen on which host and clients meet
// before the game starts (names, ready marks, chat, computer slots, level and
// frag limit, kick, start), and the lobby protocol it speaks over the game's
// TCP connection.
//
// A lobby message on the stream: one type byte, a 16-bit little-endian length
// of the whole message (the 3 header bytes included) and the text.
#include <SDL/SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/lnet.h"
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

enum TLobbyMessageType : uint8_t {
    lmJoin = 0,          // client: its name
    lmVersion = 1,       // client: its version text
    lmReady = 2,         // client: "1" ready, "0" not
    lmChat = 3,          // both: "name: text"
    lmPlayerList = 4,    // host: the participant items joined by ","
    lmAiSlots = 5,       // host: "0"/"1" for slots 1..5
    lmFragLimit = 6,     // host: the frag limit in decimal
    lmLevel = 7,         // host: the selected level's number
    lmStart = 8,         // host: empty
    lmMissingLevel = 9,  // client: mr12
    lmKick = 10,         // host: the reason
};
inline constexpr uint8_t LobbyMessageTypeCount = 11;
inline constexpr size_t LobbyHeaderSize = 3;
inline constexpr size_t MaxLobbyMessageSize = 65535;

struct TLobbyMessage {
    uint8_t Type = 0;
    std::string Text;
    bool operator==(const TLobbyMessage&) const = default;
};

// The framed message; empty when the text does not fit the 16-bit length.
std::string EncodeLobbyMessage(uint8_t type, const std::string& text);

enum class TLobbyTake { Got, NeedMore, Corrupt };
// Takes one message off the front of Buffer when it is complete. Corrupt when
// the buffer starts with something that is no lobby message (a type above 10
// or a length below 3); Buffer is then left as it is.
TLobbyTake TakeLobbyMessage(std::string& buffer, TLobbyMessage& out);

enum class TLobbyCut { Ok, Corrupt };
// Takes every complete message off the front of Buffer and appends it to Out;
// an incomplete one stays in Buffer for the rest to arrive. Corrupt when the
// buffer starts with something that is no lobby message (a type above 10 or
// a length below 3); Buffer then keeps the bad bytes at its front.
TLobbyCut CutLobbyMessages(std::string& buffer, std::vector<TLobbyMessage>& out);

// A player name as the lobby carries it: no control characters, no "," (the
// player list's separator), no ready marks, at most 255 bytes.
std::string LobbyName(const std::string& name);

// The most bytes of a chat line the lobby keeps; longer lines are cut.
inline constexpr size_t MaxChatLine = 400;
// The most rows the chat history keeps.
inline constexpr int32_t MaxChatRows = 200;

// Participant marks.
inline constexpr const char* MarkReady = "[*] ";
inline constexpr const char* MarkNotReady = "[ ] ";
// The item text without any ready mark.
std::string StripMarks(const std::string& item);

// Texts of the lobby that are not translated.
inline constexpr const char* LobbyMishmash = "Mishmash";
inline constexpr const char* LobbyServerFull = "The game is full";
inline constexpr const char* LobbyNameTaken = "That name is already taken";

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

    // Frames and sends one message; a client passes no socket (its
    // connection to the host).
    void SendLobbyMessage(const std::string& text, uint8_t type, TLSocket* socket = nullptr);

    // Widget handlers.
    void ButtonClick(uint8_t id);
    void LevelChange();
    void ReadyChange();
    void FragLimitChange();
    void ChatEnter();
    void AiSlotClick();
    // Connection handlers.
    void OnTcpReceive(TLSocket* socket);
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

    // The host's view of one client connection.
    struct TClient {
        bool Ready = false;
        bool Refused = false;  // kicked or turned away: no longer heard
        std::string Buffer;    // bytes of an unfinished message
    };
    std::map<TLSocket*, TClient> Clients;
    // A client's unfinished message from the host.
    std::string HostBuffer;
    // Bytes that followed lmStart in the client's last read: the game's.
    std::string GameBytes;

private:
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

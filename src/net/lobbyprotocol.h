#pragma once
// The lobby protocol on the TCP stream: one type byte, a 16-bit little-endian
// length of the whole message (the 3 header bytes included) and the text; the
// names and marks it carries, and the texts of the lobby that are not
// translated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zf {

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
// Reads the message that starts at offset At of Buffer when it is complete
// and moves At behind it; Buffer itself stays as it is, so that a reader of
// many messages cuts them off once. NeedMore and Corrupt as below.
TLobbyTake ReadLobbyMessage(const std::string& buffer, size_t& at, TLobbyMessage& out);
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

// The most persons in a lobby: participant slots 1 to 5.
inline constexpr int MaxParticipants = 5;

// A decimal number of at most 10 digits and nothing else.
bool ParseLobbyNumber(const std::string& text, uint64_t& value);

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

}  // namespace zf

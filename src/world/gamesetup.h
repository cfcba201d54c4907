#pragma once
// The set-up of the game to start: written by the menus and the network lobby,
// read by the running game when it starts.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zf {

// How this machine takes part in the game.
enum TNetMode : int32_t {
  nmLocal = 0,   // a game on this machine only
  nmServer = 1,  // this machine hosts a network game and runs the world
  nmClient = 2,  // this machine is a client of a network game
};

// Who steers a player.
enum TPlayerKind : int32_t {
  pkLocal = 0,      // a person at this machine in a local game
  pkNetLocal = 1,   // this machine's person in a network game
  pkNetRemote = 2,  // steered on another machine (on a client also the host's computer players)
  pkAI = 3,         // a computer player run by this machine
};

// The six key codes of one player (SDL 1.2 key symbols; letters as lower case).
struct TPlayerKeys {
  uint16_t Up = 0;
  uint16_t Down = 0;
  uint16_t Right = 0;
  uint16_t Left = 0;
  uint16_t Change = 0;
  uint16_t Fire = 0;

  static constexpr int Count = 6;
  // Key by position in the order Up, Down, Right, Left, Change, Fire (0..5);
  // 0 for a position outside that range.
  uint16_t At(int index) const;
  // Sets the key at a position 0..5; other positions change nothing.
  void Set(int index, uint16_t code);
  bool operator==(const TPlayerKeys&) const = default;
};

// The most bytes a player name may hold.
inline constexpr std::size_t MaxPlayerNameBytes = 255;

// Cuts a UTF-8 text to at most maxBytes bytes without splitting a character:
// when the cut would fall inside a multi-byte sequence, the whole character goes.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

// A player name of at most 255 bytes. Assigning a longer text keeps its first
// 255 bytes, cut at a character boundary, so a stored name is always whole UTF-8
// when the text given was.
class TPlayerName {
 public:
  TPlayerName() = default;
  TPlayerName(std::string_view text) : text_(CutUtf8(text, MaxPlayerNameBytes)) {}
  TPlayerName(const char* text) : TPlayerName(std::string_view(text ? text : "")) {}
  TPlayerName(const std::string& text) : TPlayerName(std::string_view(text)) {}
  TPlayerName& operator=(std::string_view text) {
    text_ = CutUtf8(text, MaxPlayerNameBytes);
    return *this;
  }
  TPlayerName& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
  TPlayerName& operator=(const std::string& text) { return *this = std::string_view(text); }

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  bool operator==(const TPlayerName& other) const { return text_ == other.text_; }
  bool operator==(std::string_view other) const { return text_ == other; }

 private:
  std::string text_;
};

// One player of the game to start.
struct TPlayerSetup {
  uint8_t Color = 0;          // colour index 0..5
  TPlayerKind Kind = pkLocal;
  TPlayerKeys Keys;
  TPlayerName Name;
};

// The set-up of the game to start.
struct TGameSetup {
  static constexpr int MaxPlayers = 6;
  uint8_t PlayerCount = 0;  // entries 0 .. PlayerCount - 1 of Players are valid
  TNetMode NetMode = nmLocal;
  uint16_t FragLimit = 0;
  std::array<TPlayerSetup, MaxPlayers> Players{};
};

// The one set-up record of the program; it lives for the whole run.
extern TGameSetup GameSetup;

}  // namespace zf

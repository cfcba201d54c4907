#pragma once
// The score table (held F1, and the final scores) and the panel along the
// bottom of the screen with each player's weapon and ammunition.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "media/blitter.h"

namespace zf {

struct TScore {
  std::string Name;
  TLColor Color{};
  uint16_t Score = 0;
  int32_t Ping = 0;
};

using TScores = std::array<TScore, 6>;

class TScoreBoard {
 public:
  // A frag limit below 1 counts as 1, so a game always needs a kill to end.
  // Indices past 5 are never used.
  TScoreBoard(uint8_t PlayerCount, uint16_t FragLimit);
  virtual ~TScoreBoard();
  TScoreBoard(const TScoreBoard&) = delete;
  TScoreBoard& operator=(const TScoreBoard&) = delete;

  TScores Rows{};
  int32_t Count = 0;
  uint16_t FragLimit = 1;
  bool LimitReached = false;
  bool Visible = false;
  TLGraphic* Image = nullptr;
  SDL_Rect Pos{};
  std::array<TLGraphic*, 4> Headers{};
  std::vector<TLGraphic*> NameTexts, ScoreTexts, PingTexts;
  int16_t NameX = 0, ScoreX = 0, PingX = 0;
  uint16_t RowsY = 0;

  // Every operation taking an index ignores indices at or beyond Count.
  TScore GetScore(uint8_t Index) const;
  void SetName(uint8_t Index, const std::string& Name);
  void SetScore(uint8_t Index, uint16_t Score);
  // Adds a kill's frags; the score stops at 65535 instead of wrapping.
  void AddScore(uint8_t Index, uint32_t Frags);
  // The same ping again renders nothing.
  void SetPing(uint8_t Index, int32_t Ping);
  void SetColor(uint8_t Index, const TLColor& Color);
  void Draw();
  // The final scores alone on a black screen; input is read only after WaitMs,
  // then a key or a click closes it.
  void ShowFinal(uint32_t WaitMs);

 private:
  // The name as its cell draws it: in reading order, cut to the name column.
  std::string DrawnName(const std::string& Name) const;
  void RenderCell(std::vector<TLGraphic*>& cells, uint8_t index, const std::string& text);
};

class TGamePanel {
 public:
  TGamePanel(const std::string& FrameImage, const std::string& PanelImage);
  virtual ~TGamePanel();
  TGamePanel(const TGamePanel&) = delete;
  TGamePanel& operator=(const TGamePanel&) = delete;

  TLGraphic* FrameImage = nullptr;
  TLGraphic* PanelImage = nullptr;
  SDL_Rect FrameRect{};
  SDL_Rect PanelRect{};
  int32_t TextX = 0;
  int32_t IconY = 0;
  std::vector<TLGraphic*> ClipTexts, AmmoTexts;
  std::vector<std::string> Shown;  // what each player's texts show, and their colour

  // Renders player Index's texts anew; an index that names no player is ignored.
  void UpdatePlayer(uint8_t Index);
  void Draw();
};

}  // namespace zf

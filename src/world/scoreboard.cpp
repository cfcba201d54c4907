/*
 * Draws two displays: the score table and the ammunition panel along the bottom of the screen.
 * Both keep their texts as ready-made graphics: the setters and UpdatePlayer render a text when it
 * is set, and Draw copies the graphics to Screen. In the score table, rows and cells share one
 * zero-based index, and a score that reaches FragLimit raises LimitReached. Pictures and texts
 * that could not be made are carried as null and skipped when drawing.
 */
#include "world/scoreboard.h"

#include <algorithm>

#include "media/fontcommon.h"
#include "media/loader.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/player.h"

namespace zf {

namespace {

int ScreenWidth() { return Screen ? Screen->Width : ResX; }
int ScreenHeight() { return Screen ? Screen->Height : ResY; }

// Clears the caller's pointer as well, so freeing a slot twice does nothing and an empty slot
// reads as not yet rendered.
void FreeText(TLGraphic*& g) {
  if (g && Blitter) Blitter->FreeGraphic(g);
  g = nullptr;
}

TLGraphic* Render(const std::string& text, const TLColor& color) {
  if (text.empty() || !Blitter) return nullptr;
  return Blitter->RenderText(ScreenFont, text, color);
}

// Draws a graphic unscaled with its top-left corner at (x, y).
void BlitAt(TLGraphic* g, int x, int y) {
  if (!g || !Blitter) return;
  SDL_Rect at;
  at.x = static_cast<int16_t>(x);
  at.y = static_cast<int16_t>(y);
  at.w = static_cast<uint16_t>(g->Width);
  at.h = static_cast<uint16_t>(g->Height);
  Blitter->Blit(g, Screen, nullptr, &at);
}

int WidthOf(const TLGraphic* g) { return g ? g->Width : 0; }

TLGraphic* LoadPicture(const std::string& file) { return Blitter ? Blitter->LoadGraphic(file) : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// TScoreBoard

TScoreBoard::TScoreBoard(uint8_t PlayerCount, uint16_t FragLimit) {
  // A limit of 0 would be met at once by the SetScore calls with 0 further down, and a new board
  // would start with LimitReached set.
  this->FragLimit = std::max<uint16_t>(FragLimit, 1);
  LimitReached = false;
  Count = 0;
  // A count outside 1 to 6 leaves Count at 0 and the cell lists empty, so the setters and the row
  // loop in Draw do nothing.
  if (PlayerCount >= 1 && PlayerCount <= 6) {
    Count = PlayerCount;
    NameTexts.assign(Count, nullptr);
    ScoreTexts.assign(Count, nullptr);
    PingTexts.assign(Count, nullptr);
  }
  for (int i = 0; i < Count; ++i) {
    // The slots are still empty, so these zeros are rendered even if the rows already hold 0.
    SetScore(static_cast<uint8_t>(i), 0);
    SetPing(static_cast<uint8_t>(i), 0);
  }

  Image = LoadPicture(GfxDir + "rooms/scoreboard.png");
  const int w = Image ? Image->Width : 0;
  const int h = Image ? Image->Height : 0;
  Pos.w = static_cast<uint16_t>(w);
  Pos.h = static_cast<uint16_t>(h);
  Pos.x = static_cast<int16_t>((ScreenWidth() - w) / 2);
  Pos.y = static_cast<int16_t>((ScreenHeight() - h) / 2);
  Visible = false;

  const int textHeight = Blitter ? Blitter->TextHeight(ScreenFont) : 0;
  const int pingWidth = Blitter ? Blitter->TextWidth(ScreenFont, JoinTexts({rping, ":"})) : 0;
  // Names start a tenth into the picture, scores at its middle, and the ping heading ends a tenth
  // before its right edge. On a screen 800 wide, a picture 600 wide starts at 100, so NameX is
  // 160, ScoreX 400 and, with a heading 50 wide, PingX 590.
  NameX = static_cast<int16_t>(Pos.x + w / 10);
  ScoreX = static_cast<int16_t>(Pos.x + w / 2);
  PingX = static_cast<int16_t>(Pos.x + w - pingWidth - w / 10);
  RowsY = static_cast<uint16_t>(Pos.y + 4 * textHeight);

  if (Image && Blitter) Blitter->SetAlpha(Image, 128);

  const TLColor fontColor = ScreenFont ? ScreenFont->Color : TLColor{};
  Headers[0] = Render(JoinTexts({rscores, ":"}), fontColor);
  Headers[1] = Render(JoinTexts({rplayer, ":"}), fontColor);
  Headers[2] = Render(JoinTexts({rscore, ":"}), fontColor);
  Headers[3] = Render(JoinTexts({rping, ":"}), fontColor);
}

TScoreBoard::~TScoreBoard() {
  for (TLGraphic*& g : Headers) FreeText(g);
  for (auto* cells : {&NameTexts, &ScoreTexts, &PingTexts})
    for (TLGraphic*& g : *cells) FreeText(g);
  FreeText(Image);
}

void TScoreBoard::RenderCell(std::vector<TLGraphic*>& cells, uint8_t index, const std::string& text) {
  if (index >= cells.size()) return;
  FreeText(cells[index]);
  cells[index] = Render(text, Rows[index].Color);
}

TScore TScoreBoard::GetScore(uint8_t Index) const {
  if (Index >= Count) return TScore{};
  return Rows[Index];
}

std::string TScoreBoard::DrawnName(const std::string& Name) const {
  // A player's own name, in reading order, ends a little before the score
  // column (a board without its picture has no columns to keep to).
  const int column = ScoreX - NameX - ScaleX(10);
  return DrawnPersonText(ScreenFont, Name, std::max(column, 0));
}

void TScoreBoard::SetName(uint8_t Index, const std::string& Name) {
  if (Index >= Count) return;
  Rows[Index].Name = Name;
  RenderCell(NameTexts, Index, DrawnName(Name));
}

void TScoreBoard::SetScore(uint8_t Index, uint16_t Score) {
  if (Index >= Count) return;
  // Every player record of a host repeats the score: the same one again is
  // drawn already.
  if (Rows[Index].Score != Score || !ScoreTexts[Index]) {
    Rows[Index].Score = Score;
    RenderCell(ScoreTexts, Index, std::to_string(Score));
  }
  // Tested even when the score is unchanged. A later, lower score does not clear LimitReached.
  if (Score >= FragLimit) LimitReached = true;
}

void TScoreBoard::AddScore(uint8_t Index, uint32_t Frags) {
  if (Index >= Count) return;
  // The sum stops at the largest 16-bit value: 65530 plus 10 gives 65535 instead of wrapping to 4.
  const uint32_t sum = std::min<uint32_t>(uint32_t{Rows[Index].Score} + Frags, 65535u);
  SetScore(Index, static_cast<uint16_t>(sum));
}

void TScoreBoard::SetPing(uint8_t Index, int32_t Ping) {
  if (Index >= Count) return;
  // The same value again (every ping table repeats most) is drawn already.
  if (Rows[Index].Ping == Ping && PingTexts[Index]) return;
  Rows[Index].Ping = Ping;
  RenderCell(PingTexts, Index, std::to_string(Ping));
}

// RenderCell takes the colour from the row, so it is stored first. All three texts are then
// rendered again, since a text keeps the colour it was made in.
void TScoreBoard::SetColor(uint8_t Index, const TLColor& Color) {
  if (Index >= Count) return;
  Rows[Index].Color = Color;
  RenderCell(NameTexts, Index, DrawnName(Rows[Index].Name));
  RenderCell(ScoreTexts, Index, std::to_string(Rows[Index].Score));
  RenderCell(PingTexts, Index, std::to_string(Rows[Index].Ping));
}

void TScoreBoard::Draw() {
  if (!Visible || !Blitter) return;
  const int th = Blitter->TextHeight(ScreenFont);
  const int margin = Pos.h / 10;
  if (Image) {
    SDL_Rect at = Pos;
    Blitter->Blit(Image, Screen, nullptr, &at);
  }
  BlitAt(Headers[0], Pos.x + Pos.w / 2 - WidthOf(Headers[0]) / 2, Pos.y + margin + th);
  const int headerY = Pos.y + margin + 3 * th;
  BlitAt(Headers[1], NameX, headerY);
  BlitAt(Headers[2], ScoreX, headerY);
  BlitAt(Headers[3], PingX, headerY);
  for (int i = 0; i < Count; ++i) {
    // RowsY already holds four text lines, one more than the headings use. With Pos.y 50, a line
    // height of 20 and a margin of 30, RowsY is 130 and the row with index 2 lands at 130 + 30 +
    // 40 = 200.
    const int y = RowsY + margin + i * th;
    BlitAt(NameTexts[i], NameX, y);
    BlitAt(ScoreTexts[i], ScoreX, y);
    BlitAt(PingTexts[i], PingX, y);
  }
}

void TScoreBoard::ShowFinal(uint32_t WaitMs) {
  Visible = true;
  if (Blitter) {
    Blitter->FillRect(Screen, nullptr, 0);
    Draw();
    Blitter->Flip(Screen);
  }
  SDL_Event event;
  // Throws away input from before the table appeared, so an earlier key press cannot close it.
  while (SDL_PollEvent(&event)) {
  }
  const uint32_t start = GameTicks();
  bool done = false;
  while (!done) {
    // No event is read here until WaitMs has passed, so a key pressed 1000 ms into a 3000 ms wait
    // does not close the table early. After that, one event is taken per pass until a key, a mouse
    // button or a quit ends the loop.
    if (GameTicks() - start >= WaitMs && SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
          done = true;
          break;
        case SDL_QUIT:
          QuitProc(true);
          done = true;  // only reached when the program chose to go on
          break;
        default:
          break;
      }
    }
    WorldDelay(1);
  }
}

// ---------------------------------------------------------------------------
// TGamePanel

TGamePanel::TGamePanel(const std::string& FrameImage, const std::string& PanelImage) {
  this->FrameImage = LoadPicture(FrameImage);
  this->PanelImage = LoadPicture(PanelImage);
  const int fw = this->FrameImage ? this->FrameImage->Width : 0;
  const int fh = this->FrameImage ? this->FrameImage->Height : 0;
  FrameRect.x = 0;
  FrameRect.y = static_cast<int16_t>(ScreenHeight() - fh);
  FrameRect.w = static_cast<uint16_t>(fw);
  FrameRect.h = static_cast<uint16_t>(fh);
  PanelRect.x = 0;
  PanelRect.y = FrameRect.y;
  PanelRect.w = static_cast<uint16_t>(this->PanelImage ? this->PanelImage->Width : 0);
  PanelRect.h = static_cast<uint16_t>(this->PanelImage ? this->PanelImage->Height : 0);
  TextX = ScaleX(20);
  IconY = ScaleY(22);
  // The slots are fixed here, so PlayerCount must be set before the panel is made; UpdatePlayer
  // ignores an index beyond them.
  const int players = CurrentGame ? std::clamp<int32_t>(CurrentGame->PlayerCount, 0, 6) : 0;
  ClipTexts.assign(players, nullptr);
  AmmoTexts.assign(players, nullptr);
  Shown.assign(players, std::string());
}

TGamePanel::~TGamePanel() {
  for (auto* texts : {&ClipTexts, &AmmoTexts})
    for (TLGraphic*& g : *texts) FreeText(g);
  FreeText(FrameImage);
  FreeText(PanelImage);
}

void TGamePanel::UpdatePlayer(uint8_t Index) {
  if (!CurrentGame || Index >= ClipTexts.size() || Index >= CurrentGame->Players.size()) return;
  const TPlayer* player = CurrentGame->Players[Index];
  if (!player) return;
  const TWeapon* weapon = player->WeaponAt(player->CurrentWeapon);
  if (!weapon) return;
  // With 30 bullets and 12 fired, 18 are left; a Fired at or above BulletCount gives 0 rather than
  // a negative number.
  const int left = weapon->Fired < weapon->BulletCount ? weapon->BulletCount - weapon->Fired : 0;
  const TLColor color = PlayerTextColor(player->Color);
  // A host's player records come many a second and mostly change nothing
  // here: the same texts in the same colour are drawn already.
  const std::string clips = std::to_string(weapon->Clips) + " x ";
  const std::string ammo = std::to_string(left);
  // Joins what the two texts depend on: 2 magazines, 18 bullets and colour 3 give "2 x 18/3". The
  // weapon icon is not part of it because Draw looks that up afresh.
  const std::string shown = clips + ammo + "/" + std::to_string(player->Color);
  if (ClipTexts[Index] && AmmoTexts[Index] && Shown[Index] == shown) return;
  Shown[Index] = shown;
  FreeText(ClipTexts[Index]);
  FreeText(AmmoTexts[Index]);
  ClipTexts[Index] = Render(clips, color);
  AmmoTexts[Index] = Render(ammo, color);
}

void TGamePanel::Draw() {
  if (!Blitter) return;
  if (FrameImage) {
    SDL_Rect at = FrameRect;
    Blitter->Blit(FrameImage, Screen, nullptr, &at);
  }
  if (!CurrentGame) return;
  // Player i starts at section i: on a screen 1000 wide with TextX 20, index 2 has its panel
  // picture at 400 and its text at 420. The section of a skipped player stays empty, because the
  // others keep their places.
  const int section = ScreenWidth() / 5;
  const int textY = FrameRect.y + FrameRect.h / 3;
  const int count = std::min<int>(ClipTexts.size(), CurrentGame->Players.size());
  for (int i = 0; i < count; ++i) {
    const TPlayer* player = CurrentGame->Players[i];
    if (!player || player->PlayerKind == pkNetRemote) continue;
    const int x = i * section + FrameRect.x + TextX;
    if (i > 0) BlitAt(PanelImage, x - TextX, PanelRect.y);
    BlitAt(ClipTexts[i], x, textY);
    const int clipsWidth = WidthOf(ClipTexts[i]);
    TLGraphic* icon = GetWeaponIcon(player->CurrentWeapon, false);
    BlitAt(icon, x + clipsWidth, FrameRect.y + IconY);
    BlitAt(AmmoTexts[i], x + clipsWidth + WidthOf(icon), textY);
  }
}

}  // namespace zf

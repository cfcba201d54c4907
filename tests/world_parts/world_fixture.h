/*
 * Each test gets a world that Prepare builds and Cleanup takes down. Prepare makes a temporary
 * folder, puts the fake blitter, screen, sprites, random seed and tick source into the program's
 * globals, and creates the game last, when all of these are in place. Cleanup runs the other way,
 * with the game going first while the blitter still exists. Tests then place players, write level
 * files, move the clock through now, and read the blitter's lists and counters to see what was
 * drawn, rendered or freed.
 */
#pragma once
// A small world for the tests of level objects, pick-ups, the computer player
// and the score board: a drawing interface that records instead of drawing, a
// temporary data tree, a hand-driven clock and a running game to put objects in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/blitter.h"
#include "media/loader.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/random.h"
#include "shell/scaling.h"
#include "world/clock.h"
#include "world/gamesetup.h"
#include "world/mainwindow.h"
#include "world/player.h"

namespace zf::testing {

// Records what is drawn; pictures get the size registered for their file name.
class FakeBlitter : public ILMyBlitter {
 public:
  // Graphic is a plain pointer kept for comparing identities; the record doesn't own it, so don't
  // read through it once the graphic has been freed.
  struct Drawn {
    const TLGraphic* Graphic;
    int X, Y;
  };
  // Two files of the same name in different folders share one size. A name that isn't registered
  // gets 40 by 40.
  std::map<std::string, std::pair<int, int>> Sizes;  // by file name (no folder)
  int Loads = 0;
  int Frees = 0;
  // Raised by Make and lowered by FreeGraphic, so an equal count before and after a block means
  // that every graphic made in it was given back. Fonts aren't counted.
  int LiveGraphics = 0;
  std::vector<Drawn> Blits;
  // Texts in the order they went through RenderText. Those sent to DrawText or DrawTextTo leave no
  // trace here.
  std::vector<std::string> Rendered;

  // Every graphic of this class is created here, which keeps LiveGraphics exact. The receiver
  // gives it back through FreeGraphic.
  TLGraphic* Make(int w, int h) {
    auto* g = new TLGraphic();
    g->Width = w;
    g->Height = h;
    ++LiveGraphics;
    return g;
  }

  TLGraphic* SetVideoMode(int32_t w, int32_t h, int32_t, uint32_t) override { return Make(w, h); }
  TLFont* LoadFont(const std::string&, uint16_t size) override {
    auto* f = new TLFont();
    // One and a half times the size in whole numbers: size 15 gives 15 + 7 = 22.
    f->Height = static_cast<uint16_t>(size + size / 2);
    return f;
  }
  TLFont* LoadFont(const std::string& n, uint16_t size, TLColor c) override {
    TLFont* f = LoadFont(n, size);
    f->Color = c;
    return f;
  }
  TLGraphic* CreateGraphic(int32_t w, int32_t h, uint8_t) override { return Make(w, h); }
  // The file is never opened, so a missing picture still loads. "rooms/gamepanel.png" is looked up
  // as "gamepanel.png".
  TLGraphic* LoadGraphic(const std::string& fileName) override {
    ++Loads;
    const std::string base = std::filesystem::path(fileName).filename().string();
    auto it = Sizes.find(base);
    return it == Sizes.end() ? Make(40, 40) : Make(it->second.first, it->second.second);
  }
  TLGraphic* MakeSurface(void*, int32_t) override { return Make(1, 1); }
  // Ten pixels for each byte, not each character: a two-byte UTF-8 letter measures 20.
  uint16_t TextWidth(TLFont* font, const std::string& text) override {
    return font ? static_cast<uint16_t>(10 * text.size()) : 0;
  }
  uint16_t TextHeight(TLFont* font) override { return font ? font->Height : 0; }
  uint32_t GetPixel(TLGraphic*, uint16_t, uint16_t) override { return 0; }
  TLGraphic* LoadGraphicFromMemory(const void*, int32_t) override { return Make(1, 1); }
  uint32_t MapColor(TLGraphic*, uint8_t, uint8_t, uint8_t, uint8_t) override { return 0; }
  bool ToggleFullScreen(TLGraphic*&) override { return false; }
  void FreeFont(TLFont*& font) override {
    delete font;
    font = nullptr;
  }
  void DrawText(TLFont*, int32_t, int32_t, const std::string&) override {}
  void DrawText(TLFont*, int32_t, int32_t, const std::string&, TLColor) override {}
  // Empty text gives null and isn't recorded. The width follows the same ten pixels per byte as
  // TextWidth, so measured and rendered texts agree; the height is 20 whatever the font.
  TLGraphic* RenderText(TLFont*, const std::string& text, TLColor) override {
    if (text.empty()) return nullptr;
    Rendered.push_back(text);
    return Make(static_cast<int>(10 * text.size()), 20);
  }
  void DrawTextTo(TLGraphic*, TLFont*, int32_t, int32_t, const std::string&, TLColor) override {}
  void SetFontColor(TLFont*, TLColor) override {}
  void SetFontStyle(TLFont* font, TLFontStyle style) override {
    if (font) font->Style = style;
  }
  void GetRGBA(TLGraphic*, uint32_t, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) override {
    r = g = b = a = 0;
  }
  void PutPixel(TLGraphic*, uint16_t, uint16_t, uint32_t) override {}
  // A missing target rectangle is recorded as position (0, 0). The source rectangle isn't kept.
  void Blit(TLGraphic* src, TLGraphic*, const TLRect*, const TLRect* dst) override {
    if (src) Blits.push_back({src, dst ? dst->x : 0, dst ? dst->y : 0});
  }
  void FreeGraphic(TLGraphic* g) override {
    if (!g) return;
    ++Frees;
    --LiveGraphics;
    delete g;
  }
  void Flip(TLGraphic*) override {}
  void UpdateRect(TLGraphic*, const TLRect&) override {}
  void FillRect(TLGraphic*, const TLRect*, uint32_t) override {}
  void ShowCursor(bool) override {}
  // Goes through Blit so that tinted drawing shows up in Blits like plain drawing.
  void DrawColored(TLGraphic* src, TLGraphic* dst, const TLRect* s, const TLRect* d, int32_t) override {
    Blit(src, dst, s, d);
  }
};

// A temporary run tree, the fake blitter, a fixed seed and a hand clock.
class WorldTest : public ::testing::Test {
 protected:
  std::filesystem::path root;
  std::unique_ptr<FakeBlitter> blitter;
  TLGraphic* screen = nullptr;
  std::unique_ptr<TMainWindow> game;
  // The tick source reads this member through the fixture, so a test that adds to it moves the
  // game's time at once.
  uint32_t now = 100000;
  // Graphics the fixture owns and frees in Cleanup; the global sprite tables only point at them.
  std::vector<TLGraphic*> sprites;

  void SetUp() override { Prepare(1024, 768); }

  // A new world at a screen size (the one before it is taken down first).
  void Prepare(uint16_t w, uint16_t h) {
    // SetUp has already built a 1024 by 768 world, so a test that calls Prepare itself replaces
    // it. Pointers taken from the earlier game or blitter are invalid afterwards.
    if (blitter) Cleanup();
    ResX = w;
    ResY = h;
    // mkdtemp writes the final folder name over the X letters, so this must be a writable array
    // and not a string literal.
    char pattern[] = "/tmp/zf_world_parts_XXXXXX";
    root = mkdtemp(pattern);
    // Ends in a slash because callers append relative names such as "rooms/gamepanel.png"
    // directly.
    GfxDir = (root / "gfx").string() + "/";
    std::filesystem::create_directories(root / "gfx" / "rooms");
    std::filesystem::create_directories(root / "gfx" / "player" / "effects");
    Touch("gfx/player/effects/bullet.png");
    DataConfig = std::make_unique<TXMLConfig>();
    for (int i = 1; i <= 5; ++i)
      DataConfig->SetValue("Weapon" + std::to_string(i) + "/Name", std::string("bullet.png"));
    blitter = std::make_unique<FakeBlitter>();
    Blitter = blitter.get();
    screen = blitter->Make(w, h);
    Screen = screen;
    ScreenFont = nullptr;
    // Sprite tables the pick-ups and effects look up.
    for (int i = 1; i <= 4; ++i) EffectImages[i] = Sprite(30 + i, 30 + i);
    PowerupImage = Sprite(32, 32);
    for (int i = 1; i <= 5; ++i) {
      WeaponIcons[i].Big = Sprite(48, 24);
      WeaponIcons[i].Small = Sprite(24, 12);
    }
    RandSeed(1234);
    SetGameTickSource([this] { return now; });
    game = std::make_unique<TMainWindow>();
  }

  void TearDown() override { Cleanup(); }

  // Can run twice: the second time there is no blitter left and it returns early. The sprites and
  // the screen must be freed before the blitter is reset, as it does the freeing and counting.
  void Cleanup() {
    game.reset();
    CurrentGame = nullptr;
    if (!blitter) return;  // never prepared (a skipped test)
    for (int i = 1; i <= 4; ++i) EffectImages[i] = nullptr;
    PowerupImage = nullptr;
    for (int i = 1; i <= 5; ++i) WeaponIcons[i] = TWeaponIcon{};
    for (TLGraphic* g : sprites) blitter->FreeGraphic(g);
    sprites.clear();
    blitter->FreeGraphic(screen);
    Screen = nullptr;
    Blitter = nullptr;
    blitter.reset();
    DataConfig.reset();
    // The installed function captures this fixture, so it must not outlive it.
    SetGameTickSource({});
    std::filesystem::remove_all(root);
  }

  // A fresh game; the old one goes first, so CurrentGame names the new one.
  void NewGame() {
    game.reset();
    game = std::make_unique<TMainWindow>();
  }

  TLGraphic* Sprite(int w, int h) {
    TLGraphic* g = blitter->Make(w, h);
    sprites.push_back(g);
    return g;
  }

  void Touch(const std::string& relative) { std::ofstream(root / relative) << "x"; }

  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before its path is returned. The folder must exist already.
  std::string Write(const std::string& relative, const std::string& text) {
    const auto path = root / relative;
    std::ofstream(path) << text;
    return path.string();
  }

  // A level file with the given object elements (<O0 .../> ...).
  std::string Level(int count, const std::string& objects, const std::string& background = "back.png") {
    // Each call overwrites the same level1.xml. The count is written as given and isn't compared
    // with the number of object elements.
    Touch("gfx/rooms/" + background);
    return Write("level1.xml", "<CONFIG><Settings Name=\"Test\" Background=\"" + background +
                                   "\" ObjectCount=\"" + std::to_string(count) + "\"/><Objects>" +
                                   objects + "</Objects></CONFIG>");
  }

  // A player of the game, standing with its box at (x, y).
  TPlayer* AddPlayer(int16_t x, int16_t y, TPlayerKind kind = pkAI) {
    // The number is the player's index, and its keys start at 1000 + 10 * number: player 2 gets
    // 1020 to 1025. The step of ten keeps the six keys of different players apart.
    const auto number = static_cast<uint8_t>(game->Players.size());
    TPlayerKeys keys;
    keys.Up = static_cast<uint16_t>(1000 + 10 * number);
    keys.Down = static_cast<uint16_t>(keys.Up + 1);
    keys.Right = static_cast<uint16_t>(keys.Up + 2);
    keys.Left = static_cast<uint16_t>(keys.Up + 3);
    keys.Change = static_cast<uint16_t>(keys.Up + 4);
    keys.Fire = static_cast<uint16_t>(keys.Up + 5);
    auto* p = new TPlayer(kind, keys, number, number, game->Deaths);
    game->Players.push_back(p);
    game->PlayerCount = static_cast<int32_t>(game->Players.size());
    MovePlayer(p, x, y);
    return p;
  }

  // The position is taken as it is, while the size is 100 by 100 scaled to the screen. Rect and
  // Position must agree, and the hit box is refreshed after both are set.
  static void MovePlayer(TPlayer* p, int16_t x, int16_t y) {
    p->Rect.x = x;
    p->Rect.y = y;
    p->Rect.w = static_cast<uint16_t>(ScaleX(100));
    p->Rect.h = static_cast<uint16_t>(ScaleY(100));
    p->Position = TVector{static_cast<float>(x), static_cast<float>(y)};
    p->UpdateHitBox();
  }
};

}  // namespace zf::testing

#pragma once
// The sprite loader: loads the game's sprites a few files per frame while the
// splash screens and menus show, and the sprite tables it fills.
#include <cstdint>
#include <string>

#include "media/blitter.h"

namespace zf {

class TLLoader {
public:
    TLLoader();

    // One step (one to five files); true after a step that loaded files, false
    // once everything is loaded (the first false call logs the file count).
    bool LoadNext();
    // Steps until everything is loaded; returns at once on a finished loader.
    void LoadAll();
    // Loads one file through Blitter and counts it. A missing file is fatal:
    // "ERROR: I/O error: File not found: " + the path.
    TLGraphic* LoadImage(const std::string& fileName, bool playerSprite);

    int32_t FilesLoaded = 0;
    std::string IconsDir;    // GfxDir + "player/icons/"
    std::string EffectsDir;  // GfxDir + "player/effects/"
    int32_t State = 0;       // 0 basic pictures due, 1 sprite sets, 2 all loaded, 3 finished
    int32_t SpriteSet = 1;   // 1..5
    int32_t Direction = 1;   // 1..4
    int32_t Frame = 0;       // 0..6
};

// The one loader, made by LoadSounds and freed by FreeResources.
extern TLLoader* Loader;

constexpr int32_t SpriteSets = 5;
constexpr int32_t SpriteDirections = 4;  // pictures: 1 left, 2 right, 3 down, 4 up
constexpr int32_t WalkFrames = 7;        // 0 standing, 1..6 walking
constexpr int32_t DeathFrameCount = 6;   // 1..6

struct TWeaponIcon {
    TLGraphic* Small = nullptr;  // the game panel
    TLGraphic* Big = nullptr;    // the weapon pick-up
};

// The sprite tables. They keep the game's numbering (index 0 of the 1-based
// dimensions is unused and stays null); the Get* accessors check the indices and
// answer null outside. The tables own their graphics; everyone else borrows.
extern TLGraphic* PowerupImage;
extern TLGraphic* EffectImages[5];                        // [1..4]
extern TWeaponIcon WeaponIcons[6];                        // [1..5]
extern TLGraphic* PlayerFrames[6][5][7];                  // [n 1..5][d 1..4][f 0..6]
extern TLGraphic* DeathFrames[6][3][5][7];                // [n 1..5][side 1..2][d 1..4][f 1..6]

TLGraphic* GetEffectImage(int32_t i);
TLGraphic* GetWeaponIcon(int32_t n, bool big);
TLGraphic* GetPlayerFrame(int32_t n, int32_t d, int32_t f);
TLGraphic* GetDeathFrame(int32_t n, int32_t side, int32_t d, int32_t f);

// Whether death set n loads one file per frame for both sides
// ("Death" + n + "/OneWay" of DataConfig, default false).
bool DeathOneWay(int32_t n);

// Frees every graphic of the sprite tables through Blitter (a graphic shared by
// both sides of a death set once) and clears the tables.
void FreeSpriteTables();

}  // namespace zf

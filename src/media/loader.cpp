/*
 * Fills the sprite tables step by step, so that a caller can spread the loading over many frames.
 * LoadNext is a small state machine whose position lives in State, SpriteSet, Direction and Frame;
 * LoadAll merely repeats it. Files go through LoadImage to the current Blitter, whose kind decides
 * what a graphic holds. FreeSpriteTables therefore has to run while the blitter that loaded them
 * is still in place.
 */
#include "media/loader.h"

#include "media/gameblitter.h"
#include "platform/osfiles.h"
#include "shell/config.h"

namespace zf {

TLLoader* Loader = nullptr;

TLGraphic* PowerupImage = nullptr;
TLGraphic* EffectImages[5] = {};
TWeaponIcon WeaponIcons[6] = {};
TLGraphic* PlayerFrames[6][5][7] = {};
TLGraphic* DeathFrames[6][3][5][7] = {};

TLGraphic* GetEffectImage(int32_t i) { return (i >= 1 && i <= 4) ? EffectImages[i] : nullptr; }

TLGraphic* GetWeaponIcon(int32_t n, bool big) {
    if (n < 1 || n > SpriteSets) return nullptr;
    return big ? WeaponIcons[n].Big : WeaponIcons[n].Small;
}

TLGraphic* GetPlayerFrame(int32_t n, int32_t d, int32_t f) {
    if (n < 1 || n > SpriteSets || d < 1 || d > SpriteDirections || f < 0 || f >= WalkFrames) return nullptr;
    return PlayerFrames[n][d][f];
}

TLGraphic* GetDeathFrame(int32_t n, int32_t side, int32_t d, int32_t f) {
    if (n < 1 || n > SpriteSets || side < 1 || side > 2 || d < 1 || d > SpriteDirections || f < 1 ||
        f > DeathFrameCount)
        return nullptr;
    return DeathFrames[n][side][d][f];
}

// Without DataConfig a set counts as two-sided.
bool DeathOneWay(int32_t n) {
    return DataConfig && DataConfig->GetValue("Death" + std::to_string(n) + "/OneWay", false);
}

TLLoader::TLLoader()
    : IconsDir(GfxDir + "player/icons/"), EffectsDir(GfxDir + "player/effects/") {}

// Without a Blitter the result is null, yet the file is still counted.
TLGraphic* TLLoader::LoadImage(const std::string& fileName, bool playerSprite) {
    if (!FileExists(fileName)) FatalError("ERROR: I/O error: File not found: " + fileName);
    ++FilesLoaded;
    // The blitter learns through this global that the picture is a player sprite and may need a
    // colour mask. It is dropped right after the load so that icons and effects get none.
    LoadingPlayerSprite = playerSprite;
    TLGraphic* g = Blitter ? Blitter->LoadGraphic(fileName) : nullptr;
    LoadingPlayerSprite = false;
    return g;
}

bool TLLoader::LoadNext() {
    switch (State) {
        case 0:
            PowerupImage = LoadImage(IconsDir + "powerup1.png", false);
            EffectImages[1] = LoadImage(EffectsDir + "shield.png", false);
            // The file number is one below the index, since index 1 is the shield: 1tf.png goes to
            // EffectImages[2] and 3tf.png to EffectImages[4].
            for (int k = 1; k <= 3; ++k) EffectImages[k + 1] = LoadImage(EffectsDir + std::to_string(k) + "tf.png", false);
            // Alpha 128 of 255 draws the shield about half transparent.
            if (Blitter && EffectImages[1]) Blitter->SetAlpha(EffectImages[1], 128);
            State = 1;
            return true;
        case 1: {
            const int n = SpriteSet, d = Direction, f = Frame;
            const std::string ns = std::to_string(n);
            // Direction 2, frame 3 gives "20003.png"; the walking and death folders share this
            // naming.
            const std::string name = std::to_string(d) + "000" + std::to_string(f) + ".png";
            // True once per set, so its two icons are loaded only with its first frame.
            if (d == 1 && f == 0) {
                WeaponIcons[n].Small = LoadImage(IconsDir + "weapon" + ns + "s.png", false);
                WeaponIcons[n].Big = LoadImage(IconsDir + "weapon" + ns + "b.png", false);
            }
            PlayerFrames[n][d][f] = LoadImage(GfxDir + "player/" + ns + "/" + name, true);
            // Frame 0 is the standing picture and has no death counterpart.
            if (f >= 1) {
                const std::string deathDir = GfxDir + "player/death" + ns + "/";
                if (DeathOneWay(n)) {
                    // Both sides point to one graphic, which FreeSpriteTables recognises by the
                    // equal pointers.
                    TLGraphic* g = LoadImage(deathDir + name, true);
                    DeathFrames[n][1][d][f] = g;
                    DeathFrames[n][2][d][f] = g;
                } else {
                    DeathFrames[n][1][d][f] = LoadImage(deathDir + "f/" + name, true);
                    DeathFrames[n][2][d][f] = LoadImage(deathDir + "b/" + name, true);
                }
            }
            // Counts like an odometer, with Frame fastest, then Direction, then SpriteSet: 5 x 4 x
            // 7 = 140 steps. After set 5, direction 4, frame 6 the next call only logs and ends.
            if (Frame < 6) {
                ++Frame;
            } else if (Direction < 4) {
                ++Direction;
                Frame = 0;
            } else if (SpriteSet < 5) {
                ++SpriteSet;
                Direction = 1;
                Frame = 0;
            } else {
                State = 2;
            }
            return true;
        }
        case 2:
            Log(0, "Files loaded " + std::to_string(FilesLoaded));
            State = 3;
            return false;
        default:
            return false;
    }
}

void TLLoader::LoadAll() {
    while (LoadNext()) {
    }
}

void FreeSpriteTables() {
    // Nulls the table entry as well, so a second call finds nothing left to free.
    auto release = [](TLGraphic*& g) {
        if (g && Blitter) Blitter->FreeGraphic(g);
        g = nullptr;
    };
    release(PowerupImage);
    for (int i = 1; i <= 4; ++i) release(EffectImages[i]);
    for (int n = 1; n <= SpriteSets; ++n) {
        release(WeaponIcons[n].Small);
        release(WeaponIcons[n].Big);
        for (int d = 1; d <= SpriteDirections; ++d)
            for (int f = 0; f < WalkFrames; ++f) release(PlayerFrames[n][d][f]);
        for (int d = 1; d <= SpriteDirections; ++d)
            for (int f = 1; f <= DeathFrameCount; ++f) {
                // A one-way set holds the same graphic on both sides: it goes once.
                if (DeathFrames[n][2][d][f] == DeathFrames[n][1][d][f]) DeathFrames[n][2][d][f] = nullptr;
                release(DeathFrames[n][1][d][f]);
                release(DeathFrames[n][2][d][f]);
            }
    }
}

}  // namespace zf

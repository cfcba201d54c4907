// The fighters: walking figures, deaths, weapon icons, pick-ups and effects.
#pragma once

#include "canvas.h"

namespace art {

constexpr int kWeapons = 5;

// Directions as the sprite files number them: 1 left, 2 right, 3 down, 4 up.
void DrawPlayer(Image& img, int weapon, int dir, int frame);
void DrawDeath(Image& img, int type, int side, int dir, int frame);
bool DeathOneWay(int type);

void DrawWeaponIcon(Image& img, int weapon, bool big);
void DrawShieldPickup(Image& img);
void DrawShieldBubble(Image& img);
void DrawTeleFlash(Image& img, int k);
void DrawBullet(Image& img, int weapon);
const char* BulletFile(int weapon);
int BulletSize(int weapon);

// Where the drawn sprite must be shifted so that a shot leaves at the muzzle
// of the weapon in the figure's hands (design points), by weapon and file
// direction.
void SpriteOffset(int weapon, int dir, int& dx, int& dy);

}  // namespace art

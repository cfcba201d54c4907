/*
 * Paints the top-down fighter, its five deaths, the weapon and shield icons and the shot and
 * teleport effects, and queues one drawing job per picture. Figures are built in a local frame
 * with forward along +x and the right hand along +y, and InFrame turns that frame onto the canvas,
 * so one routine serves four facings. Small part painters stack shapes from the bottom up, so call
 * order decides what covers what. Shared tables of gun length and facing tie the drawn muzzle to
 * the offset that SpriteOffset reports. AddSpriteJobs stores the parameters in callbacks that do
 * the painting.
 */
#include "sprites.h"

#include <algorithm>
#include <array>

namespace art {

namespace {

// Palette of the fighters. Only the suit is red: the game repaints reddish
// pixels in each player's colour, so every other part stays out of the reds
// (greys lean blue, yellows lean green).
const Col kSuit = Hex(0xc42622);
const Col kSuitDark = Hex(0x8e1614);
const Col kSuitHi = Hex(0xf04a3c);
const Col kHelmet = Hex(0xaebcc6);
const Col kVisor = Hex(0x48bcd2);
const Col kGlove = Hex(0x3a4048);
const Col kBoot = Hex(0x30363e);
const Col kPack = Hex(0x5c6a74);
const Col kGun = Hex(0x4c5560);
const Col kGunDark = Hex(0x2a3038);
const Col kLime = Hex(0xb4e84a);
const Col kCyan = Hex(0x6ee6f0);
const Col kLine = Col{0.05, 0.06, 0.07, 0.9};
const Col kSludge = Hex(0x5fbf3a);
const Col kSludgeHi = Hex(0xc8f56a);
const Col kSludgeDeep = Hex(0x2f6e2a);
const Col kGore = Hex(0x3a0c10);  // dark splatter: well below the recolour threshold
const Col kAsh = Hex(0x5d6468);

// InFrame pivots figures on this point, while the shield bubble and the smoke of the burning death
// use it directly. Moving it therefore moves them together, and SpriteOffset follows too.
constexpr double kCx = 52, kCy = 55;  // body centre: the middle of the hit box

// Canvas y grows downwards, so a positive angle turns clockwise on the screen: 1 is left, 2 right,
// 3 down, and 4 reaches the default, up.
double AngleOf(int dir) {
    switch (dir) {
        case 1: return kPi;
        case 2: return 0;
        case 3: return kPi / 2;
        default: return -kPi / 2;
    }
}

// Lateral is the muzzle's distance to the figure's right and scale enlarges the gun for that
// facing. Entry 0 of the table is filler, so a direction from 1 to 4 indexes it directly.
struct FacingGeom {
    double reach, lateral, scale;  // reach: from the body centre to the muzzle
};
// Per file direction. The muzzles of the game sit asymmetrically around the
// figure, so the grip moves a little with the facing to keep shots at the tip.
const FacingGeom kFacing[5] = {{0, 0, 1}, {48, 21, 1.3}, {44, 8, 1.3}, {29, 19, 0.9}, {49, 12, 1.3}};

// How far the drawn gun extends ahead of and behind its grip, in unscaled gun units.
struct GunGeom {
    double front, back;
};
// Indexed by weapon 1 to 5. The values mirror the shapes in Weapon: the pistol slide runs from -3
// to 16, hence front 16 and back 3. Change a shape and its entry together, or the grip, the muzzle
// offset and the icon centring go wrong.
const GunGeom kGunGeom[6] = {{0, 0}, {16, 3}, {28, 14}, {24, 12}, {22, 18}, {25, 10}};

// The grip sits where the weapon reaches the muzzle, within arm's length.
double HandX(int weapon, int dir) {
    // Works backwards from the muzzle. The pistol facing right gets 44 - 16 * 1.3 = 23.2. Weapon 2
    // facing down gives 29 - 28 * 0.9 = 3.8, which is raised to 4, so its tip ends 0.2 beyond the
    // table's reach.
    const FacingGeom& fg = kFacing[dir];
    return std::clamp(fg.reach - kGunGeom[weapon].front * fg.scale, 4.0, 30.0);
}

// Outlines the current path and consumes it. The path keeps its place when the matrix is reset,
// but the pen does not scale, so outlines have the same thickness on enlarged guns and shrunken
// figures.
void Stroke(cairo_t* cr, double w = 1.2) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, w);
    SetCol(cr, kLine);
    cairo_stroke(cr);
    cairo_restore(cr);
}
// Red must lead both other channels by more than 0.2. The suit, at about 0.77 against 0.15,
// passes; the gore colour, at 0.23 against 0.05, does not.
bool IsSuit(Col c) { return c.r > c.g + 0.2 && c.r > c.b + 0.2; }
// Expects a finished path. The fill helpers leave it in place for the outline, and Stroke then
// clears it, so the next shape starts afresh.
void FillStroke(cairo_t* cr, Col c, double w = 1.2) {
    if (IsSuit(c)) {
        // red lit towards a warm highlight instead of white, so it stays red
        FillLitTo(cr, Mix(c, Hex(0xff6a50), 0.55), c, Shade(c, 0.6));
    } else {
        FillLit(cr, c, 0, 0, 0, 0);
    }
    Stroke(cr, w);
}

// Strokes one line three times: a dark pass 2.4 wider than the limb, the colour, then a
// translucent highlight at 35% of the width. For width 9 that is 11.4, 9 and 3.15. The first two
// passes preserve the path. These widths do scale with the current matrix, unlike those of Stroke.
void Limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Col c) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, width + 2.4);
    SetCol(cr, kLine);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    SetCol(cr, c);
    cairo_stroke_preserve(cr);
    // light along the upper-left side
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_translate(cr, -0.9, -0.9);
    cairo_restore(cr);
    cairo_set_line_width(cr, width * 0.35);
    SetCol(cr, WithAlpha(IsSuit(c) ? Mix(c, Hex(0xff6a50), 0.6) : Shade(c, 1.35), 0.55));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Boot(cairo_t* cr, double x, double y, double ang = 0, double size = 1.0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, ang);
    Ellipse(cr, 0, 0, 7.5 * size, 5 * size);
    FillStroke(cr, kBoot);
    cairo_restore(cr);
}

void Glove(cairo_t* cr, double x, double y, double r = 4.3) {
    Ellipse(cr, x, y, r, r);
    FillStroke(cr, kGlove);
}

// The seam runs along the facing axis. Its clip is dropped by the restore, so parts drawn
// afterwards can reach past the torso.
void Torso(cairo_t* cr, double x, double y, double rx, double ry, Col c = kSuit) {
    Ellipse(cr, x, y, rx, ry);
    FillStroke(cr, c, 1.4);
    // chest seam
    cairo_save(cr);
    Ellipse(cr, x, y, rx, ry);
    cairo_clip(cr);
    cairo_move_to(cr, x - rx, y);
    cairo_line_to(cr, x + rx, y);
    cairo_set_line_width(cr, 1.0);
    SetCol(cr, WithAlpha(kSuitDark, 0.9));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Plate(cairo_t* cr, double x, double y, double rx, double ry, Col c = kSuitHi) {
    Ellipse(cr, x, y, rx, ry);
    FillStroke(cr, c, 1.2);
    // inner ridge of the armour
    Ellipse(cr, x, y, rx * 0.55, ry * 0.5);
    cairo_set_line_width(cr, 1.0);
    SetCol(cr, WithAlpha(Shade(c, 0.7), 0.9));
    cairo_stroke(cr);
}

// Length runs along the facing and width across the shoulders. The tanks sit at 0.24 of the width
// on either side of the middle, 5.76 for the default of 24.
void Pack(cairo_t* cr, double x, double y, double len = 13, double wid = 24) {
    RoundRect(cr, x - len / 2, y - wid / 2, len, wid, 4);
    FillStroke(cr, kPack, 1.3);
    // two tanks
    for (int s = -1; s <= 1; s += 2) {
        Ellipse(cr, x - 1, y + s * wid * 0.24, len * 0.36, wid * 0.2);
        FillStroke(cr, Hex(0x7c8c96), 0.9);
    }
    Ellipse(cr, x + len * 0.28, y, 1.6, 1.6);
    SetCol(cr, kLime);
    cairo_fill(cr);
}

// Helmet from above; visor: -1 none (seen from behind), 0 facing +x, 1 face up.
void Helmet(cairo_t* cr, double x, double y, double r, int visor, bool dazed = false) {
    // The dazed flag matters only with visor 1. Callers may pass it with the other views, where no
    // crosses appear.
    Ellipse(cr, x, y, r, r);
    FillStroke(cr, kHelmet, 1.4);
    cairo_save(cr);
    if (visor == 0) {
        // The visor is a crescent: an outer arc across the front, then a smaller arc traced in the
        // opposite direction to bring the path back. For r = 11 the radii are 9.6 and 5.5.
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r - 1.4, -1.25, 1.25);
        cairo_arc_negative(cr, x - r * 0.05, y, r * 0.5, 1.45, -1.45);
        cairo_close_path(cr);
        FillLit(cr, kVisor, 0, 0, 0, 0, 1.6, 0.55);
        Stroke(cr, 0.9);
    } else if (visor == 1) {
        Ellipse(cr, x, y, r * 0.68, r * 0.55);
        FillLit(cr, kVisor, 0, 0, 0, 0, 1.6, 0.55);
        Stroke(cr, 0.9);
        if (dazed) {
            cairo_set_line_width(cr, 1.3);
            SetCol(cr, Hex(0x10161c));
            for (int s = -1; s <= 1; s += 2) {
                double ex = x + s * r * 0.3, ey = y;
                cairo_move_to(cr, ex - 2, ey - 2);
                cairo_line_to(cr, ex + 2, ey + 2);
                cairo_move_to(cr, ex + 2, ey - 2);
                cairo_line_to(cr, ex - 2, ey + 2);
            }
            cairo_stroke(cr);
        }
    } else {
        // ridge along the helmet
        cairo_move_to(cr, x - r * 0.8, y);
        cairo_line_to(cr, x + r * 0.8, y);
        cairo_set_line_width(cr, 2.2);
        SetCol(cr, Hex(0x7e8c96));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // glint, always from the top left of the screen
    cairo_save(cr);
    // The centre is converted to device space before the matrix is reset. Without that the glint
    // would turn with the fighter instead of staying at the top left. Its size follows r alone and
    // ignores scaling of the figure.
    double dx = x, dy = y;
    cairo_user_to_device(cr, &dx, &dy);
    cairo_identity_matrix(cr);
    Ellipse(cr, dx - r * 0.38, dy - r * 0.42, r * 0.28, r * 0.18);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.65);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Weapon lying along +x, its grip at (0, 0).
void Weapon(cairo_t* cr, int w, double s) {
    // Shapes are given in gun units and enlarged by s, bodies first and details over them. A
    // number outside 1 to 5 draws nothing.
    cairo_save(cr);
    cairo_scale(cr, s, s);
    switch (w) {
        case 1:  // pistol: short slide, green sight dot
            RoundRect(cr, -3, -3, 19, 6, 1.5);
            FillStroke(cr, kGun);
            cairo_rectangle(cr, 13, -1.5, 3, 3);
            SetCol(cr, kGunDark);
            cairo_fill(cr);
            Ellipse(cr, 3, 0, 1.3, 1.3);
            SetCol(cr, kLime);
            cairo_fill(cr);
            break;
        case 2:  // machine gun: long body, drum, thin barrel
            RoundRect(cr, -14, -4, 30, 8, 2);
            FillStroke(cr, kGun);
            RoundRect(cr, 15, -2, 13, 4, 1);
            FillStroke(cr, kGunDark);
            cairo_rectangle(cr, 25, -3, 3, 6);
            FillStroke(cr, kGunDark, 0.8);
            Ellipse(cr, -1, 6.5, 6, 6);
            FillStroke(cr, Hex(0x66747e));
            Ellipse(cr, -1, 6.5, 2, 2);
            SetCol(cr, kGunDark);
            cairo_fill(cr);
            cairo_rectangle(cr, -8, -1, 14, 2);
            SetCol(cr, WithAlpha(kLime, 0.9));
            cairo_fill(cr);
            break;
        case 3:  // shotgun: two barrels side by side, wide pump
            RoundRect(cr, -12, -6, 14, 12, 3);
            FillStroke(cr, Hex(0x3c444c));
            for (int b = -1; b <= 1; b += 2) {
                RoundRect(cr, 0, b * 2.8 - 2.4, 24, 4.8, 2);
                FillStroke(cr, kGun);
                Ellipse(cr, 23, b * 2.8, 1.4, 1.4);
                SetCol(cr, Hex(0x101418));
                cairo_fill(cr);
            }
            RoundRect(cr, 6, -6.5, 8, 13, 2);
            FillStroke(cr, Hex(0x56646c));
            break;
        case 4:  // launcher: fat tube with bands and a warning stripe
            RoundRect(cr, -18, -6.5, 40, 13, 5);
            FillStroke(cr, Hex(0x56685a));
            for (double bx : {-10.0, 8.0}) {
                cairo_rectangle(cr, bx, -7, 3, 14);
                FillStroke(cr, kGunDark, 0.8);
            }
            cairo_rectangle(cr, -4, -6.5, 6, 13);
            SetCol(cr, WithAlpha(Hex(0xd8e648), 0.9));
            cairo_fill(cr);
            Ellipse(cr, 21, 0, 2.6, 6.4);
            FillStroke(cr, Hex(0x1a1f24));
            break;
        case 5: {  // beam gun: coil body and a glowing tip
            RoundRect(cr, -10, -4.5, 26, 9, 3);
            FillStroke(cr, Hex(0x46505a));
            for (int i = 0; i < 4; ++i) {
                Ellipse(cr, 1 + i * 4, 0, 1.6, 5.8);
                FillStroke(cr, Hex(0x3fb4a8), 0.7);
            }
            Ellipse(cr, 22, 0, 6.5, 6.5);
            // The stops fade to zero alpha at the radius of the ellipse, so the glow has no
            // visible edge. The small pale disc is painted afterwards and stays solid.
            cairo_pattern_t* p = cairo_pattern_create_radial(22, 0, 0, 22, 0, 6.5);
            cairo_pattern_add_color_stop_rgba(p, 0, 0.9, 1, 1, 0.95);
            cairo_pattern_add_color_stop_rgba(p, 0.45, 0.35, 0.95, 0.95, 0.7);
            cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.8, 0.9, 0.0);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            Ellipse(cr, 20, 0, 2.6, 2.6);
            SetCol(cr, Hex(0xe8ffff));
            cairo_fill(cr);
            break;
        }
    }
    cairo_restore(cr);
}

// The weapon seen from the side, for icons: a grip, a guard and, on the long
// guns, a stock under and behind the body drawn from above.
void WeaponSide(cairo_t* cr, int w, double s) {
    // Lays the parts that hang below the gun first, so the body painted last covers their upper
    // ends.
    cairo_save(cr);
    cairo_scale(cr, s, s);
    // grip
    cairo_move_to(cr, -2, 2);
    cairo_line_to(cr, 4, 2);
    cairo_line_to(cr, 2, 12);
    cairo_line_to(cr, -5, 11);
    cairo_close_path(cr);
    FillStroke(cr, Hex(0x2e343c));
    // trigger guard
    cairo_new_path(cr);
    cairo_arc(cr, 7, 4, 3.2, 0, kPi);
    cairo_set_line_width(cr, 1.4);
    SetCol(cr, Hex(0x20262c));
    cairo_stroke(cr);
    if (w == 2 || w == 3) {
        // stock
        double x0 = -kGunGeom[w].back;
        // The stock ends 13 units behind the body. DrawWeaponIcon adds the same 13 for weapons 2
        // and 3 when it fits and centres the gun, so the two must change together.
        cairo_move_to(cr, x0 + 2, -3);
        cairo_line_to(cr, x0 - 12, -2);
        cairo_line_to(cr, x0 - 13, 7);
        cairo_line_to(cr, x0 + 2, 3);
        cairo_close_path(cr);
        FillStroke(cr, Hex(0x3a424a));
    }
    if (w == 4) {
        // a second grip under the tube
        RoundRect(cr, 10, 5, 4, 9, 1.5);
        FillStroke(cr, Hex(0x2e343c));
    }
    cairo_restore(cr);
    // Called after the restore because Weapon applies s itself; inside the saved block the gun
    // would be scaled twice.
    Weapon(cr, w, s);
}

// The living figure in its local frame: forward +x, right hand +y.
void FigureLocal(cairo_t* cr, int weapon, int dir, int frame) {
    // Paints from the ground up: boots, torso, pack, arms, shoulder plates, gun, gloves and
    // finally the helmet.
    const FacingGeom& fg = kFacing[dir];
    // Frame 0 stands still; frames 1 to 6 are one walk cycle in steps of 60 degrees, so frame 6
    // leads back into frame 1. Frames 1 and 4 have zero stride. At frame 2 it is 0.87, which puts
    // one boot at about 19 and the other at about -17.
    double phase = frame == 0 ? 0 : (frame - 1) / 6.0 * 2 * kPi;
    double stride = frame == 0 ? 0 : std::sin(phase);
    double sway = frame == 0 ? 0 : std::sin(phase) * 1.2;
    // feet first: they show only past the body while striding
    Boot(cr, 1 + 21 * stride, -12, 0, 1.1);
    Boot(cr, 1 - 21 * stride, 12, 0, 1.1);
    cairo_save(cr);
    // The upper body sways sideways, and the hand position below subtracts the same amount, so the
    // gun stays near its lateral line while the shoulders move. What remains is the slight turn of
    // at most 0.05 radians.
    cairo_translate(cr, 0, sway * 0.4);
    cairo_rotate(cr, stride * 0.05);
    Torso(cr, 0, 0, 18.5, 26);
    Pack(cr, -16, 0, 13, 28);
    // arms: right hand on the grip, left hand steadies the weapon
    double hx = HandX(weapon, dir), hy = fg.lateral - sway * 0.4;
    double s = fg.scale;
    double front = kGunGeom[weapon].front * s;
    // The left hand sits beside the grip for the pistol, and 40% of the way to the muzzle for the
    // longer guns.
    double sx = hx + (weapon == 1 ? -1 : front * 0.4), sy = hy - (weapon == 1 ? 5 : 1.5);
    Limb(cr, 5, 18, hx - 1, hy + 1.5, 9, kSuitDark);
    Limb(cr, 5, -18, sx - 1, sy - 2, 9, kSuitDark);
    Plate(cr, 2, 17, 10, 8.5);
    Plate(cr, 2, -17, 10, 8.5);
    // the weapon is held up over the shoulders, where it reads best
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    Weapon(cr, weapon, s);
    cairo_restore(cr);
    Glove(cr, hx, hy + 0.5, 4.8);
    Glove(cr, sx, sy - 1.5, 4.5);
    cairo_restore(cr);
    Helmet(cr, 4, sway * 0.3, 11, 0);
}

// A cleared scratch picture, so that a layer can later be composited over another one.
Image Layer(int w, int h) {
    Image i(w, h);
    i.Clear();
    return i;
}

// The translation has to come before the rotation, so that turning happens about the body centre.
// Facing left, the local point (48, 21) lands on the canvas at (4, 34).
void InFrame(cairo_t* cr, int dir) {
    cairo_translate(cr, kCx, kCy);
    cairo_rotate(cr, AngleOf(dir));
}

}  // namespace

// Weapon is 1 to 5, dir 1 to 4 and frame 0 to 6. The colour pass runs last so that it works on the
// finished pixels.
void DrawPlayer(Image& img, int weapon, int dir, int frame) {
    img.Clear();
    img.Draw([&](cairo_t* cr) {
        InFrame(cr, dir);
        FigureLocal(cr, weapon, dir, frame);
    });
    FinishSprite(img);
    SanitizePlayerColours(img);
}

// Computes how many whole pixels the sprite must shift for its gun tip to meet the spawning shot.
// It uses the same HandX and tables as the figure but ignores walking sway, and it returns the
// shift without touching an image.
void SpriteOffset(int weapon, int dir, int& dx, int& dy) {
    const FacingGeom& fg = kFacing[dir];
    double reach = HandX(weapon, dir) + kGunGeom[weapon].front * fg.scale;
    double lat = fg.lateral;
    double a = AngleOf(dir);
    // This is the rotation and translation of InFrame written out for one point, the muzzle at
    // (reach, lat).
    double tipX = kCx + std::cos(a) * reach - std::sin(a) * lat;
    double tipY = kCy + std::sin(a) * reach + std::cos(a) * lat;
    double b = BulletSize(weapon);
    double wantX = 0, wantY = 0;
    // The target is the edge of the bullet nearest the shooter, centred across its width, with the
    // muzzle taken as the bullet's top left corner. Weapon 2 facing right has a tip at (96, 63)
    // and a bullet of size 8, so the target is (100, 61) and the shift is 4, -2.
    switch (dir) {
        case 1: wantX = b; wantY = 27 + b / 2; break;        // muzzle (-50, -23) from the centre
        case 2: wantX = 100; wantY = 57 + b / 2; break;      // (+50, +7)
        case 3: wantX = 27 + b / 2; wantY = 83; break;       // down: (-23, +33)
        default: wantX = 60 + b / 2; wantY = b; break;       // up: (+10, -50)
    }
    dx = static_cast<int>(std::lround(wantX - tipX));
    dy = static_cast<int>(std::lround(wantY - tipY));
}

// ---------------------------------------------------------------- deaths

bool DeathOneWay(int type) { return type == 3; }

namespace {

// Scatters seven ellipses whose offsets and sizes follow r. Callers that keep the seed across
// frames get a pool that grows in place instead of jumping about.
void Puddle(cairo_t* cr, double x, double y, double r, uint64_t seed, Col c) {
    Rng rng(seed);
    for (int i = 0; i < 7; ++i) {
        double a = rng.Range(0, 2 * kPi), d = rng.Range(0, r * 0.6);
        Ellipse(cr, x + std::cos(a) * d, y + std::sin(a) * d, r * rng.Range(0.35, 0.6), r * rng.Range(0.3, 0.5));
    }
    // All blobs form one path and are filled once, so a translucent colour does not darken where
    // they overlap.
    SetCol(cr, c);
    cairo_fill(cr);
}

// Death 1: tips over and flops flat. side 1 falls forward (face down),
// side 2 backward (face up, X-eyed visor).
void DeathFall(cairo_t* cr, cairo_t* floor, int side, int frame) {
    // Progress of the fall by frame: quick in the middle, settling at the end. The jobs use frames
    // 1 to 6; entry 0 is the upright pose. The factor fd mirrors the movement for the two sides.
    static const double kT[7] = {0, 0.12, 0.32, 0.58, 0.82, 0.96, 1.0};
    double t = kT[frame];
    double fd = side == 1 ? 1 : -1;
    if (frame >= 4) {
        // The pool appears once the body is nearly flat and grows through radius 12, 16 and 20 in
        // frames 4 to 6.
        double r = 8 + (frame - 3) * 4;
        Puddle(floor, fd * 8, 0, r, 11 + side, WithAlpha(kGore, 0.75));
    }
    double torsoX = fd * 12 * t;
    double legEnd = -fd * (10 + 24 * t), hip = -fd * (4 + 6 * t);
    // Frame 1, at 0.12, still stands on its boots. From frame 2 the legs trail behind the
    // direction of the fall.
    if (t > 0.2) {
        for (int s = -1; s <= 1; s += 2) {
            Limb(cr, hip, s * 8, legEnd, s * (9 + 3 * t), 8.5, kSuitDark);
            Boot(cr, legEnd - fd * 3, s * (9 + 3 * t), 0);
        }
    } else {
        Boot(cr, 3, -10);
        Boot(cr, 3, 10);
    }
    // Seen from above, an upright body is short and wide and a lying one is long and narrow: the
    // torso goes from 15 by 22 to 26 by 17.
    Torso(cr, torsoX, 0, 15 + 11 * t, 22 - 5 * t);
    // Face down, the pack lies on top and is drawn over the torso. The backward fall draws no
    // pack, since the body would cover it.
    if (side == 1 && t > 0.3) Pack(cr, torsoX - fd * 2, 0, 12 + 6 * t, 20);
    if (side == 1 && t <= 0.3) Pack(cr, -13, 0);
    // arms fly out to the sides
    for (int s = -1; s <= 1; s += 2) {
        double hx = torsoX + fd * (10 + 10 * t) - (1 - t) * 0, hy = s * (20 + 14 * t);
        Limb(cr, torsoX + fd * 4, s * 14, hx, hy, 7.5, kSuitDark);
        Glove(cr, hx, hy);
    }
    Plate(cr, torsoX + fd * 6 * t + 2, 15 - 3 * t, 8.5, 7.5);
    Plate(cr, torsoX + fd * 6 * t + 2, -15 + 3 * t, 8.5, 7.5);
    double hxp = fd * (3 + 30 * t);
    // Frames 1 and 2 keep the visor pointing forward. From frame 3, at 0.58, the head shows its
    // back or its face, depending on the side.
    int visor = t < 0.45 ? 0 : (side == 1 ? -1 : 1);
    cairo_save(cr);
    if (visor == 0 && side == 2) {
        // still facing the same way while tipping back
    }
    Helmet(cr, hxp, 0, 11.5 + 1.0 * t, visor, frame >= 5);
    cairo_restore(cr);
}

void Swoosh(cairo_t* cr, double r, double a0, double a1, double alpha) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    // cairo_arc runs towards increasing angles and would go the long way round if given them
    // reversed. Callers mirror their angles by sign, so they are sorted here.
    cairo_arc(cr, 0, 0, r, std::min(a0, a1), std::max(a0, a1));
    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgba(cr, 0.85, 0.97, 1.0, alpha);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Star(cairo_t* cr, double x, double y, double r) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten points at 36 degree steps, starting at the tip and alternating between the outer
        // radius and 45% of it.
        double a = -kPi / 2 + i * kPi / 5;
        double rr = (i % 2) ? r * 0.45 : r;
        if (i == 0)
            cairo_move_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr);
        else
            cairo_line_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    SetCol(cr, Hex(0xe4f86a));
    cairo_fill_preserve(cr);
    Stroke(cr, 0.8);
}

// Death 2: spins round and drops into a heap; the helmet rolls off.
void DeathSpin(cairo_t* cr, cairo_t* floor, int side, int frame) {
    // Frames 1 to 3 whirl the standing figure and return early; frames 4 to 6 draw the collapsed
    // heap, and only these stain the floor.
    double sd = side == 1 ? 1 : -1;
    if (frame <= 3) {
        // Each frame turns by 126 degrees, to 1.25, 1.95 and 2.65 half turns. The heap takes over
        // at about 2.98, so the motion carries on in the same direction.
        double ang = sd * (0.55 + 0.7 * frame) * kPi;
        cairo_save(cr);
        cairo_rotate(cr, ang);
        Boot(cr, 6, -10);
        Boot(cr, -4, 10);
        Torso(cr, 0, 0, 15, 22.5);
        Pack(cr, -13, 0);
        for (int s = -1; s <= 1; s += 2) {
            double hx = 6 - s * 4, hy = s * (30 + frame);
            Limb(cr, 0, s * 16, hx, hy, 7.5, kSuitDark);
            Glove(cr, hx, hy);
        }
        Plate(cr, 2, 15.5, 8.5, 7.5);
        Plate(cr, 2, -15.5, 8.5, 7.5);
        Helmet(cr, 3, 0, 11.5, 0);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_rotate(cr, ang);
        // The start and end angles carry the opposite sign to the spin, so both streaks trail
        // behind it.
        Swoosh(cr, 38, -sd * 0.2, -sd * 1.5, 0.7);
        Swoosh(cr, 34, kPi - sd * 0.2, kPi - sd * 1.4, 0.5);
        cairo_restore(cr);
        return;
    }
    double k = (frame - 3) / 3.0;  // 0.33 .. 1
    Puddle(floor, 0, 0, 10 + 8 * k, 21 + side, WithAlpha(kGore, 0.5 * k));
    cairo_save(cr);
    cairo_rotate(cr, sd * (2.9 + 0.25 * k) * kPi);
    // legs folded out of the heap
    Limb(cr, -4, 6, -16 - 6 * k, 18 + 4 * k, 8, kSuitDark);
    Boot(cr, -20 - 6 * k, 20 + 4 * k, 0.8);
    Limb(cr, -4, -6, -20 - 4 * k, -10, 8, kSuitDark);
    Boot(cr, -24 - 4 * k, -11, -0.3);
    Torso(cr, -2, 0, 15 + 2 * k, 19 - 2 * k);
    Pack(cr, -10, -3, 12, 20);
    Limb(cr, 4, 12, 18 + 4 * k, 22, 7, kSuitDark);
    Glove(cr, 19 + 4 * k, 22.5);
    Limb(cr, 4, -12, 16, -24 - 2 * k, 7, kSuitDark);
    Glove(cr, 16, -24.5 - 2 * k);
    Plate(cr, 4, 12, 8, 7);
    Plate(cr, -3, -13, 8, 7);
    cairo_restore(cr);
    // the helmet rolls off to the side
    double hx = sd * (6 + 24 * k), hy = 8 + 16 * k;
    // Drawn outside the rotated block, so the helmet rolls in the plain facing frame, from about
    // (14, 13) in frame 4 to (30, 24) in frame 6, mirrored in x for the other side.
    Helmet(cr, hx, hy, 11, 1, true);
    if (frame == 6) {
        Star(cr, hx - 12, hy - 15, 4.5);
        Star(cr, hx + 4, hy - 18, 3.6);
        Star(cr, hx + 14, hy - 9, 3.2);
    }
}

void Bubble(cairo_t* cr, double x, double y, double r) {
    Ellipse(cr, x, y, r, r);
    SetCol(cr, WithAlpha(kSludgeHi, 0.85));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.8);
    SetCol(cr, WithAlpha(kSludgeDeep, 0.9));
    cairo_stroke(cr);
    Ellipse(cr, x - r * 0.35, y - r * 0.35, r * 0.3, r * 0.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_fill(cr);
}

void SludgePool(cairo_t* cr, double rx, double ry, uint64_t seed) {
    // The rim is an ellipse with waves of three and seven lobes, which keep the radius between
    // 0.82 and 1.18 of its nominal value. The seed only nudges the phase of the slower wave.
    Rng rng(seed);
    cairo_new_path(cr);
    for (int i = 0; i <= 24; ++i) {
        double a = i / 24.0 * 2 * kPi;
        double w = 1 + 0.12 * std::sin(a * 3 + rng.Range(0, 0.4)) + 0.06 * std::sin(a * 7);
        double x = std::cos(a) * rx * w, y = std::sin(a) * ry * w;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // Filling consumes the path, so a copy is kept for the lit surface and the rim. The copy
    // belongs to this function and has to be destroyed here.
    cairo_path_t* path = cairo_copy_path(cr);
    SetCol(cr, Hex(0x1d3a1c, 0.9));
    cairo_save(cr);
    cairo_translate(cr, 1.5, 2);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_append_path(cr, path);
    FillLit(cr, kSludge, 0, 0, 0, 0, 1.3, 0.55);
    cairo_set_line_width(cr, 1.6);
    SetCol(cr, WithAlpha(kSludgeDeep, 0.9));
    cairo_stroke(cr);
    cairo_path_destroy(path);
    Ellipse(cr, -rx * 0.3, -ry * 0.35, rx * 0.35, ry * 0.18);
    SetCol(cr, WithAlpha(kSludgeHi, 0.5));
    cairo_fill(cr);
}

// Death 3: sinks into a bubbling puddle of sludge. The same both ways.
void DeathMelt(cairo_t* cr, cairo_t* floor, int frame, int dir) {
    // Share of sinking per frame. MeltGoo holds the same table, and the two must stay equal or the
    // goo ring will no longer fit the shrinking body.
    static const double kS[7] = {0, 0.1, 0.28, 0.46, 0.64, 0.82, 1.0};
    double s = kS[frame];
    cairo_save(floor);
    // The seed changes with the frame, so the rim ripples while the pool spreads from about 17 by
    // 14 to 40 by 34.
    SludgePool(floor, 14 + 26 * s, 12 + 22 * s, 31 + frame);
    cairo_restore(floor);
    double sc = 1 - 0.4 * s;
    if (frame >= 4) {
        // torn suit plates float out on the sludge
        double d = 10 + 14 * s;
        // These plates go onto the floor layer, so they lie beneath the figure. They drift
        // outwards as s rises.
        Plate(floor, -d, d * 0.6, 7, 6);
        Plate(floor, d * 0.9, -d * 0.7, 6.5, 5.5);
        Plate(floor, d * 0.3, d * 0.95, 6, 5);
    }
    // The body shrinks to about 67% by frame 5. In frame 6 it is gone and only loose pieces
    // remain.
    if (frame < 6) {
        cairo_save(cr);
        cairo_scale(cr, sc, sc);
        Boot(cr, 3, -10);
        Boot(cr, 3, 10);
        Torso(cr, 0, 0, 15, 22.5);
        Pack(cr, -13, 0);
        for (int sd = -1; sd <= 1; sd += 2) {
            double hx = 16 + 6 * s, hy = sd * (24 + 6 * s);
            Limb(cr, 1, sd * 16, hx, hy, 7.5, kSuitDark);
            Glove(cr, hx, hy);
        }
        Plate(cr, 2, 15.5, 8.5, 7.5);
        Plate(cr, 2, -15.5, 8.5, 7.5);
        Helmet(cr, 3, 0, 11.5, 0);
        cairo_restore(cr);
    } else {
        // what floats: the helmet and two bits of the suit
        Plate(cr, -14, 12, 6.5, 5.5);
        Plate(cr, 12, -14, 6, 5);
        Helmet(cr, 2, 2, 9.5, 1, true);
    }
}

// Goo drawn over the sinking figure (after its outline), so it sinks *in*.
void MeltGoo(cairo_t* cr, int frame) {
    static const double kS[7] = {0, 0.1, 0.28, 0.46, 0.64, 0.82, 1.0};
    double s = kS[frame];
    if (frame < 2) return;
    Rng rng(77 + frame);
    double sc = 1 - 0.4 * s;
    // Follows the scaled body: about 23 in frame 2 and 15.6 in frame 6. The blobs straddle its
    // edge and hide where the figure meets the pool.
    double ring = 26 * sc;
    for (int i = 0; i < 16; ++i) {
        double a = i / 16.0 * 2 * kPi + rng.Range(-0.1, 0.1);
        double rr = ring * rng.Range(0.85, 1.15);
        double br = 3.5 + 4.5 * s * rng.Range(0.6, 1.1);
        Ellipse(cr, std::cos(a) * rr, std::sin(a) * rr * 1.1, br, br * 0.85);
    }
    FillLit(cr, kSludge, 0, 0, 0, 0, 1.3, 0.6);
    // The lit fill leaves the ring in the path. Without clearing it, the first bubble would paint
    // the entire ring in its own colour.
    cairo_new_path(cr);
    for (int i = 0; i < 2 + frame; ++i) {
        double a = rng.Range(0, 2 * kPi), d = rng.Range(ring * 0.9, ring * 1.5);
        Bubble(cr, std::cos(a) * d, std::sin(a) * d, rng.Range(1.6, 3.4));
    }
}

// Adds a jagged line of five segments to the path without stroking it. The inner points shift by
// up to 4 on each axis, while both ends stay exact.
void Arc(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    for (int i = 1; i <= 5; ++i) {
        double t = i / 5.0;
        double x = x0 + (x1 - x0) * t + (i < 5 ? rng.Range(-4, 4) : 0);
        double y = y0 + (y1 - y0) * t + (i < 5 ? rng.Range(-4, 4) : 0);
        cairo_line_to(cr, x, y);
    }
}

// Death 4: overcharged by the beam, flashes to the bone and falls to ash.
void DeathBurn(cairo_t* cr, cairo_t* floor, int side, int frame) {
    // Frames 1 to 3 show the standing figure under current and then return; frames 4 to 6 show the
    // ash heap.
    double fd = side == 1 ? 1 : -1;
    Rng rng(500 + frame * 7 + side);
    if (frame <= 3) {
        // The charred tones are darker but still pass IsSuit, so they get the warm highlight like
        // the fresh suit.
        Col suit = frame == 3 ? Hex(0x7e1c1a) : kSuit;
        Col dark = frame == 3 ? Hex(0x5e1414) : kSuitDark;
        Boot(cr, 3, -10);
        Boot(cr, 3, 10);
        Torso(cr, 0, 0, 15 + frame * 0.6, 22.5 + frame * 0.5, suit);
        Pack(cr, -13, 0);
        for (int s = -1; s <= 1; s += 2) {
            double hx = 12, hy = s * (28 + frame * 1.5);
            Limb(cr, 1, s * 16, hx, hy, 7.5, dark);
            Glove(cr, hx, hy);
        }
        Plate(cr, 2, 15.5, 8.5, 7.5, frame == 3 ? Hex(0x9a2420) : kSuitHi);
        Plate(cr, 2, -15.5, 8.5, 7.5, frame == 3 ? Hex(0x9a2420) : kSuitHi);
        Helmet(cr, 3, 0, 11.5, 0);
        if (frame == 2) {
            // the flash shows the bones for a moment
            cairo_save(cr);
            Ellipse(cr, 0, 0, 17, 25);
            cairo_set_source_rgba(cr, 0.7, 0.98, 1.0, 0.55);
            cairo_fill(cr);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, 3);
            SetCol(cr, Hex(0xe8f4f8));
            cairo_move_to(cr, -12, 0);
            cairo_line_to(cr, 12, 0);
            for (int r = -1; r <= 1; ++r) {
                cairo_move_to(cr, -4 + r * 6, -14);
                cairo_line_to(cr, -4 + r * 6, 14);
            }
            cairo_stroke(cr);
            Ellipse(cr, 4, 0, 8, 8);
            SetCol(cr, Hex(0xf2fafc));
            cairo_fill_preserve(cr);
            Stroke(cr, 1);
            for (int s = -1; s <= 1; s += 2) {
                Ellipse(cr, 6, s * 3, 1.8, 1.8);
                SetCol(cr, Hex(0x1a2228));
                cairo_fill(cr);
            }
            cairo_restore(cr);
        }
        // electric arcs
        cairo_save(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The seed includes the frame, so the sparks jump from picture to picture. They thin out
        // from five to two as the body chars.
        int arcs = frame == 3 ? 2 : 5;
        for (int i = 0; i < arcs; ++i) {
            double a = rng.Range(0, 2 * kPi);
            double r0 = rng.Range(6, 14), r1 = rng.Range(28, 40);
            Arc(cr, rng, std::cos(a) * r0, std::sin(a) * r0, std::cos(a + 0.4) * r1, std::sin(a + 0.4) * r1);
        }
        cairo_set_line_width(cr, 3.0);
        SetCol(cr, Hex(0x3aa8d8));
        // All arcs are stroked twice from one path: a wide blue pass, then a thin, nearly white
        // core over it.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 1.3);
        cairo_set_source_rgba(cr, 0.92, 1.0, 1.0, 0.95);
        cairo_stroke(cr);
        cairo_restore(cr);
        if (frame == 3) {
            for (int i = 0; i < 3; ++i) {
                Ellipse(cr, rng.Range(-10, 10), rng.Range(-14, 14), rng.Range(5, 8), rng.Range(4, 6));
                cairo_set_source_rgba(cr, 0.12, 0.13, 0.15, 0.55);
                cairo_fill(cr);
            }
        }
        return;
    }
    // crumbling and the ash heap
    double k = (frame - 3) / 3.0;
    Puddle(floor, fd * 4, 0, 18 + 8 * k, 600 + side, Col{0.16, 0.17, 0.19, 0.55});
    double hx = fd * (6 + 4 * k);
    // The frame is left out of this seed, so the same 26 lumps persist through the three pictures.
    // Only k changes, spreading them further out and making them smaller. Keep the number of draws
    // per lump fixed, or the following lumps will jump between frames.
    Rng chunks(700 + side);
    for (int i = 0; i < 26; ++i) {
        double a = chunks.Range(0, 2 * kPi), d = chunks.Range(0, 20 + 10 * k);
        double x = fd * 6 * k + std::cos(a) * d * (1 + 0.3 * k), y = std::sin(a) * d * 0.95;
        double r = chunks.Range(3, 7) * (1.1 - 0.3 * k);
        Ellipse(cr, x, y, r, r * 0.8);
        FillLit(cr, Mix(kAsh, Hex(0x3a4044), chunks.Uni() * 0.6), 0, 0, 0, 0, 1.3, 0.6);
    }
    // a heap in the middle
    Ellipse(cr, fd * 4 * k, 0, 18 - 2 * k, 16 - 3 * k);
    FillStroke(cr, Hex(0x6c7478), 1.0);
    // bits of suit that survived
    Plate(cr, fd * 4 * k - 10, 9, 6.5, 5.5, Hex(0xa8221e));
    // Both scraps keep a red that IsSuit accepts, so the heap still shows some of the suit.
    Plate(cr, fd * 4 * k + 6, -11, 6, 5, Hex(0xa8221e));
    if (frame == 4) {
        Limb(cr, -6, 14, 8, 26, 6.5, Hex(0x6a1616));
        Limb(cr, -6, -14, 8, -26, 6.5, Hex(0x6a1616));
    }
    Helmet(cr, hx, 0, 10.5, frame == 6 ? 1 : 0, frame == 6);
    // cartoon smoke rising (up on the screen, whatever the facing)
    cairo_save(cr);
    cairo_identity_matrix(cr);
    Rng sm(800 + frame);
    for (int i = 0; i < 3; ++i) {
        double r = 4 + i * 1.6 + frame * 0.4;
        // With the matrix reset the body centre must be added by hand. Each puff rises one pixel
        // per frame and grows by 0.4; the higher ones are larger.
        Ellipse(cr, kCx + sm.Range(-10, 10), kCy - 20 - i * 9 - frame, r, r * 0.85);
        FillLit(cr, Hex(0x9aa4aa), 0, 0, 0, 0, 1.3, 0.65);
        cairo_set_line_width(cr, 1.2);
        SetCol(cr, Hex(0x2a3034));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Death 5: blown into bits with a splat of goo.
void DeathSplat(cairo_t* cr, cairo_t* floor, int side, int frame) {
    double fd = side == 1 ? 1 : -1;
    // Distance flown by frame: a burst of 13, then ever smaller steps up to 29. The zero for frame
    // 1 belongs to the swelling just before the burst.
    static const double kR[7] = {0, 0, 13, 20, 25, 28, 29};
    if (frame >= 2) {
        // Seeded without the frame, so the nine splashes keep their directions while they move
        // outwards. Every third one is sludge, the others gore.
        Rng rng(900 + side);
        double spread = kR[frame];
        for (int i = 0; i < 9; ++i) {
            double a = rng.Range(0, 2 * kPi), d = rng.Range(0.2, 1.0) * spread * 1.1;
            Puddle(floor, fd * spread * 0.3 + std::cos(a) * d, std::sin(a) * d, rng.Range(4, 9) * (0.5 + frame / 8.0),
                   950 + i, WithAlpha(i % 3 == 0 ? kSludgeDeep : kGore, 0.8));
        }
        Puddle(floor, fd * 4, 0, 10 + frame * 2, 990 + side, WithAlpha(kGore, 0.75));
    }
    // The figure is still whole but enlarged by 14%. Returning here keeps the flash and the loose
    // parts out of this picture.
    if (frame == 1) {
        cairo_save(cr);
        cairo_scale(cr, 1.14, 1.14);
        Boot(cr, 3, -10);
        Boot(cr, 3, 10);
        Torso(cr, 0, 0, 16, 23.5);
        Pack(cr, -13, 0);
        for (int s = -1; s <= 1; s += 2) {
            Limb(cr, 1, s * 16, 10, s * 30, 7.5, kSuitDark);
            Glove(cr, 10, s * 30);
        }
        Plate(cr, 2, 15.5, 9, 8);
        Plate(cr, 2, -15.5, 9, 8);
        Helmet(cr, 3, 0, 12, 0);
        cairo_restore(cr);
        return;
    }
    double spread = kR[frame];
    if (frame == 2 || frame == 3) {
        // the flash of the blast, under the flying bits
        double r = frame == 2 ? 30 : 24;
        // The path must be empty at this point: with no current point the first cairo_line_to acts
        // as a move, so the loop needs no special first step.
        cairo_new_path(floor);
        for (int i = 0; i < 24; ++i) {
            double a = i * kPi / 12;
            double rr = (i % 2) ? r * 0.55 : r;
            cairo_line_to(floor, std::cos(a) * rr, std::sin(a) * rr);
        }
        cairo_close_path(floor);
        SetCol(floor, frame == 2 ? Hex(0xe8ff9a) : Hex(0x8bbf4a));
        cairo_fill_preserve(floor);
        cairo_set_line_width(floor, 1.5);
        SetCol(floor, Hex(0x2f6e2a));
        cairo_stroke(floor);
    }
    // One flying part: its direction, its share of the spread, its spin, and a kind that selects
    // the painter in the switch below.
    struct Bit {
        double a, d, rot;
        int kind;
    };
    const Bit bits[] = {{0.0, 1.0, 0.3, 0},  {1.2, 0.8, 1.0, 1}, {-1.3, 0.85, -0.7, 1}, {2.3, 0.9, 2.0, 2},
                        {-2.4, 0.95, 0.4, 2}, {3.1, 0.6, 1.4, 3}, {0.6, 0.45, 0.0, 4},  {-0.7, 0.5, 2.2, 4},
                        {1.9, 0.35, 0.8, 5}, {-1.9, 0.4, 1.1, 5}};
    for (const Bit& b : bits) {
        double d = b.d * spread;
        // The side shifts the whole cluster by a quarter of the spread but does not mirror the
        // directions. For side 1 in frame 6 the helmet lands at x = 7.25 + 31.9, about 39.
        double x = fd * spread * 0.25 + std::cos(b.a) * d * (b.kind == 0 ? 1.1 : 1.0);
        double y = std::sin(b.a) * d;
        // The parts keep tumbling as they fly: with a spin of 0.3 the helmet has turned 0.75
        // radians by frame 6.
        double rot = b.rot * (frame - 1) * 0.5;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rot);
        switch (b.kind) {
            case 0: Helmet(cr, 0, 0, 10.5, 1, frame >= 5); break;
            case 1: Plate(cr, 0, 0, 8, 7); break;
            case 2: Boot(cr, 0, 0, 0); break;
            case 3: Pack(cr, 0, 0, 11, 19); break;
            case 4: Ellipse(cr, 0, 0, 8, 6); FillStroke(cr, kSuit); break;
            case 5: Glove(cr, 0, 0, 4); break;
        }
        cairo_restore(cr);
    }
}

}  // namespace

// Frame must stay within 0 to 6, the size of the timing tables. Stains and the body are painted on
// separate layers, so that finishing can be applied to the body alone. Types other than 1 to 4
// take the splat.
void DrawDeath(Image& img, int type, int side, int dir, int frame) {
    img.Clear();
    Image floor = Layer(img.W(), img.H());
    Image fig = Layer(img.W(), img.H());
    cairo_t* fl = floor.Context();
    cairo_t* cr = fig.Context();
    InFrame(fl, dir);
    InFrame(cr, dir);
    switch (type) {
        case 1: DeathFall(cr, fl, side, frame); break;
        case 2: DeathSpin(cr, fl, side, frame); break;
        case 3: DeathMelt(cr, fl, frame, dir); break;
        case 4: DeathBurn(cr, fl, side, frame); break;
        default: DeathSplat(cr, fl, side, frame); break;
    }
    // Both contexts are released and the layers flushed before their pixels are finished and
    // composited.
    cairo_destroy(cr);
    cairo_destroy(fl);
    fig.Flush();
    floor.Flush();
    FinishSprite(fig, 2.0, 4, 5, type == 3 ? 0.2 : 0.36);
    if (type == 3) {
        fig.Draw([&](cairo_t* c) {
            // A new drawing context starts without the facing transform, so it has to be applied
            // again for the goo to line up with the body.
            InFrame(c, dir);
            MeltGoo(c, frame);
        });
    }
    // The floor goes first so that the body covers its stains. The colour pass follows on the
    // combined picture and so covers both layers.
    img.Over(floor);
    img.Over(fig);
    SanitizePlayerColours(img);
}

// ---------------------------------------------------------------- icons

void DrawWeaponIcon(Image& img, int weapon, bool big) {
    img.Clear();
    if (!big) {
        // the panel shows the weapon itself, side on, a little larger
        img.Draw([&](cairo_t* cr) {
            // Five units behind the body make room for the slanted grip; the stock of weapons 2
            // and 3 needs 13. For weapon 2 the length is 28 + 27 + 2 = 57, which fits a 64 wide
            // icon at about 1.02. The pistol would fit at 2.2 and is held to 1.6.
            double back = kGunGeom[weapon].back + (weapon == 2 || weapon == 3 ? 13 : 5);
            double len = kGunGeom[weapon].front + back + 2;
            double s = std::min(1.6, (img.W() - 6) / len);
            // Moves the midpoint of the gun, not its grip, to the middle of the icon. It sits 5
            // higher because the grip hangs below the body.
            cairo_translate(cr, img.W() / 2.0 - (kGunGeom[weapon].front - back) * s / 2, img.H() / 2.0 - 5);
            WeaponSide(cr, weapon, s);
        });
        FinishSprite(img, 1.5, 2, 2, 0.4, 1);
        return;
    }
    // pick-up: a bolted crate lid with the weapon across it and a green glow
    Image lid(img.W(), img.H());
    lid.Clear();
    double w = img.W(), h = img.H();
    lid.Draw([&](cairo_t* cr) {
        RoundRect(cr, 6, 6, w - 12, h - 12, 7);
        FillLit(cr, Hex(0x3d474e), 0, 0, 0, 0, 1.3, 0.6);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x8be04e));
        cairo_stroke(cr);
        RoundRect(cr, 10, 10, w - 20, h - 20, 4);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        for (double x : {11.0, w - 11}) {
            for (double y : {11.0, h - 11}) Rivet(cr, x, y, 1.8);
        }
        double back = kGunGeom[weapon].back + (weapon == 2 || weapon == 3 ? 13 : 5);
        double len = kGunGeom[weapon].front + back + 2;
        double s = std::min(1.4, (w - 4) / len);
        cairo_translate(cr, w / 2, h / 2);
        // The turn sits between the two translations, so the gun tilts about the centre of the lid
        // with its muzzle raised by about 17 degrees.
        cairo_rotate(cr, -0.3);
        cairo_translate(cr, -(kGunGeom[weapon].front - back) * s / 2, -4 * s);
        WeaponSide(cr, weapon, s);
    });
    // a solid green rim: it must read on any floor in either renderer
    lid.Draw([&](cairo_t* cr) {
        RoundRect(cr, 3.5, 3.5, w - 7, h - 7, 8);
        cairo_set_line_width(cr, 3);
        SetCol(cr, Hex(0x8be04e));
        cairo_stroke(cr);
    });
    FinishSprite(lid, 1.5, 3, 4, 0.35, 2);
    // Composited before the number is painted, so the plate stays on top and takes no part in the
    // finishing.
    img.Over(lid);
    // number plate
    img.Draw([&](cairo_t* cr) {
        Ellipse(cr, w - 12, h - 12, 7, 7);
        SetCol(cr, Hex(0x121518));
        cairo_fill_preserve(cr);
        SetCol(cr, Hex(0x8be04e));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        TextPath(cr, Font::Bold, 10, std::to_string(weapon), w - 12, h - 8.4, 0.5);
        SetCol(cr, Hex(0xc8f56a));
        cairo_fill(cr);
    });
}

void DrawShieldPickup(Image& img) {
    img.Clear();
    double w = img.W(), h = img.H();
    Image s(img.W(), img.H());
    s.Clear();
    s.Draw([&](cairo_t* cr) {
        // Four curves run clockwise from the top. The left half repeats the control points of the
        // right half mirrored about w / 2, so edit them in pairs.
        cairo_move_to(cr, w / 2, 6);
        cairo_curve_to(cr, w - 8, 9, w - 8, 10, w - 9, h * 0.45);
        cairo_curve_to(cr, w - 12, h * 0.75, w / 2 + 4, h - 8, w / 2, h - 5);
        cairo_curve_to(cr, w / 2 - 4, h - 8, 12, h * 0.75, 9, h * 0.45);
        cairo_curve_to(cr, 8, 10, 8, 9, w / 2, 6);
        cairo_close_path(cr);
        FillLit(cr, Hex(0x2aa8b8), 0, 0, 0, 0, 1.5, 0.5);
        cairo_set_line_width(cr, 2.2);
        SetCol(cr, Hex(0xc8f8ff));
        cairo_stroke(cr);
        // a plus mark
        cairo_rectangle(cr, w / 2 - 3, h * 0.28, 6, h * 0.4);
        // Both bars are centred on 0.48 of the height and, on a square picture, equally long. One
        // fill covers both.
        cairo_rectangle(cr, w / 2 - h * 0.2, h * 0.48 - 3, h * 0.4, 6);
        SetCol(cr, Hex(0xeaffff));
        cairo_fill(cr);
    });
    FinishSprite(s, 1.5, 3, 4, 0.35, 2);
    img.Over(s);
}

// Effects are drawn with solid strokes rather than soft fills: the 2-D
// renderer keys out transparency and would turn a soft glow into a block.
void DrawShieldBubble(Image& img) {
    img.Clear();
    img.Draw([&](cairo_t* cr) {
        // Uses the centre of the fighter, so the bubble surrounds the figure when both 100 by 100
        // pictures are laid over each other.
        double cx = kCx, cy = kCy, r = 40;
        // hex cells along the rim
        cairo_save(cr);
        Ellipse(cr, cx, cy, r - 1, r - 1);
        cairo_clip(cr);
        cairo_set_line_width(cr, 1.6);
        for (int row = -5; row <= 5; ++row)
            for (int col = -5; col <= 5; ++col) {
                // Odd rows shift by half a cell. The remainder of a negative odd row is -1, which
                // also counts as true, so the pattern continues above the centre.
                double hx = cx + col * 12 + (row % 2 ? 6 : 0), hy = cy + row * 10.4;
                double d = std::hypot(hx - cx, hy - cy);
                // Cells centred within 24.8 of the middle are left out, which keeps the fighter
                // visible. The clip trims the outer ones at the rim.
                if (d < r * 0.62) continue;
                // Detaches the new cell from the last one; otherwise its first cairo_line_to would
                // draw a line joining the two.
                cairo_new_sub_path(cr);
                for (int k = 0; k < 6; ++k) {
                    double a = kPi / 6 + k * kPi / 3;
                    cairo_line_to(cr, hx + std::cos(a) * 6.2, hy + std::sin(a) * 6.2);
                }
                cairo_close_path(cr);
            }
        SetCol(cr, Hex(0x7ee8f4));
        cairo_stroke(cr);
        cairo_restore(cr);
        Ellipse(cr, cx, cy, r - 1.5, r - 1.5);
        cairo_set_line_width(cr, 3.2);
        SetCol(cr, Hex(0xbff6ff));
        cairo_stroke(cr);
        // a glint at the top left
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r - 7, kPi * 1.05, kPi * 1.45);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SetCol(cr, Hex(0xffffff));
        cairo_stroke(cr);
    });
}

// The jobs pass k from 1 to 3, which gives a base radius of 21, 32 and 43.
void DrawTeleFlash(Image& img, int k) {
    img.Clear();
    img.Draw([&](cairo_t* cr) {
        double cx = 50, cy = 52;
        double r = 10 + k * 11;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // rings that open up frame by frame
        for (int i = 0; i < 3; ++i) {
            // The rings lie at 0.45, 0.73 and 1.01 of the radius, and the outer ones are thinner.
            double rr = r * (0.45 + i * 0.28);
            Ellipse(cr, cx, cy, rr, rr * 0.9);
            cairo_set_line_width(cr, 3.2 - i * 0.8);
            SetCol(cr, i == 0 ? Hex(0xf0ffd8) : (i == 1 ? Hex(0xc8f56a) : Hex(0x8be04e)));
            cairo_stroke(cr);
        }
        // a column of light: solid streaks
        for (int i = -2; i <= 2; ++i) {
            double x = cx + i * (4 + k);
            // The streaks get shorter as they move apart: the middle one spans 14 to 92 at k = 1
            // and 26 to 84 at k = 3. Those further out start lower and end higher.
            double top = 8 + std::abs(i) * 10 + k * 6, bottom = 96 - std::abs(i) * 8 - k * 4;
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x, bottom);
            cairo_set_line_width(cr, i == 0 ? 4.0 - k * 0.6 : 1.6);
            SetCol(cr, i == 0 ? Hex(0xf4ffe8) : Hex(0xc8f56a));
            cairo_stroke(cr);
        }
        // sparks flying out
        Rng rng(40 + k);
        for (int i = 0; i < 8 + k * 4; ++i) {
            double ang = rng.Range(0, 2 * kPi), d = rng.Range(0.5, 1.1) * r;
            double x = cx + std::cos(ang) * d, y = cy + std::sin(ang) * d - k * 3;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + std::cos(ang) * 3, y + std::sin(ang) * 3);
            cairo_set_line_width(cr, 2);
            SetCol(cr, Hex(0xeaffc0));
            cairo_stroke(cr);
        }
    });
}

const char* BulletFile(int weapon) {
    // Indexed by weapon number 1 to 5 without a range check.
    static const char* names[6] = {"", "bullet.png", "tracer.png", "pellet.png", "grenade.png", "beamhead.png"};
    return names[weapon];
}
int BulletSize(int weapon) {
    // Side length of the square shot picture. SpriteOffset aims with the same number, so resizing
    // a shot also shifts the muzzle alignment.
    static const int sizes[6] = {0, 7, 8, 6, 14, 8};
    return sizes[weapon];
}

void DrawBullet(Image& img, int weapon) {
    img.Clear();
    img.Draw([&](cairo_t* cr) {
        // The picture is assumed square, since c serves as the centre on both axes.
        double w = img.W(), c = w / 2;
        Col core, rim;
        switch (weapon) {
            case 1: core = Hex(0xfff4b0); rim = Hex(0xf2c230); break;
            case 2: core = Hex(0xffffd8); rim = Hex(0xffb030); break;
            case 3: core = Hex(0xffffe8); rim = Hex(0xd8d4a0); break;
            case 4: core = Hex(0xe8ff90); rim = Hex(0x5a9a30); break;
            default: core = Hex(0xf0ffff); rim = Hex(0x40d8f0); break;
        }
        // The bright spot lies 12% of the width up and to the left of the centre, which makes the
        // flat disc look like a lit ball.
        cairo_pattern_t* p = cairo_pattern_create_radial(c - w * 0.12, c - w * 0.12, 0, c, c, c);
        cairo_pattern_add_color_stop_rgba(p, 0, core.r, core.g, core.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.55, rim.r, rim.g, rim.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, rim.r * 0.5, rim.g * 0.5, rim.b * 0.5, weapon == 3 ? 1 : 0.6);
        Ellipse(cr, c, c, c - 0.6, c - 0.6);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        // a thin dark rim keeps small shots visible on pale floors
        cairo_set_line_width(cr, 1.0);
        SetCol(cr, Hex(0x15191c, 0.85));
        cairo_stroke(cr);
        if (weapon == 4) {
            // grenade: dark casing with a lit fuse
            Ellipse(cr, c, c, c - 2.5, c - 2.5);
            FillLit(cr, Hex(0x4a5a44), 0, 0, 0, 0, 1.4, 0.6);
            Ellipse(cr, c + 2, c - 2, 2, 2);
            SetCol(cr, Hex(0xf8ffb0));
            cairo_fill(cr);
        }
    });
}

}  // namespace art

#include "jobs.h"

namespace art {

// Only fills the list. The callbacks capture their numbers by value because they outlive the loops
// that create them.
void AddSpriteJobs(Jobs& jobs) {
    // Each weapon gets 28 pictures: four facings with frame 0 standing and six walking. Weapon 2,
    // facing 3, frame 4 becomes player/2/30004.png.
    for (int n = 1; n <= kWeapons; ++n)
        for (int d = 1; d <= 4; ++d)
            for (int f = 0; f <= 6; ++f)
                jobs.push_back({"player/" + std::to_string(n) + "/" + std::to_string(d) + "000" + std::to_string(f) + ".png",
                                100, 100, false, "figures", [n, d, f](Image& i) { DrawPlayer(i, n, d, f); }});
    for (int n = 1; n <= kWeapons; ++n) {
        std::string base = "player/death" + std::to_string(n) + "/";
        // A one-way death is queued for side 1 alone, giving 24 pictures instead of 48. The frames
        // start at 1, as the pose before the hit is not stored.
        for (int s = 1; s <= (DeathOneWay(n) ? 1 : 2); ++s)
            for (int d = 1; d <= 4; ++d)
                for (int f = 1; f <= 6; ++f) {
                    // The fall direction becomes a folder, as in player/death1/f/20003.png; a
                    // one-way death has none, as in player/death3/20003.png.
                    std::string sub = DeathOneWay(n) ? "" : (s == 1 ? "f/" : "b/");
                    jobs.push_back({base + sub + std::to_string(d) + "000" + std::to_string(f) + ".png", 100, 100, false,
                                    "deaths", [n, s, d, f](Image& i) { DrawDeath(i, n, s, d, f); }});
                }
    }
    for (int n = 1; n <= kWeapons; ++n) {
        jobs.push_back({"player/icons/weapon" + std::to_string(n) + "s.png", 64, 36, false, "icons",
                        [n](Image& i) { DrawWeaponIcon(i, n, false); }});
        jobs.push_back({"player/icons/weapon" + std::to_string(n) + "b.png", 52, 52, false, "icons",
                        [n](Image& i) { DrawWeaponIcon(i, n, true); }});
        // The canvas takes its size from BulletSize, the number that SpriteOffset also relies on.
        jobs.push_back({std::string("player/effects/") + BulletFile(n), BulletSize(n), BulletSize(n), false, "icons",
                        [n](Image& i) { DrawBullet(i, n); }});
    }
    jobs.push_back({"player/icons/powerup1.png", 52, 52, false, "icons", [](Image& i) { DrawShieldPickup(i); }});
    jobs.push_back({"player/effects/shield.png", 100, 100, false, "icons", [](Image& i) { DrawShieldBubble(i); }});
    for (int k = 1; k <= 3; ++k)
        jobs.push_back({"player/effects/" + std::to_string(k) + "tf.png", 100, 100, false, "icons",
                        [k](Image& i) { DrawTeleFlash(i, k); }});
}

}  // namespace art

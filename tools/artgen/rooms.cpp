// Room backgrounds, level objects, the score board and the game panel.
#include "jobs.h"
#include "panels.h"
#include "rooms.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <pugixml.hpp>

namespace art {

// Draws the room art with cairo and registers it as jobs. AddRoomJobs first collects the lamp
// positions from the level files, then queues one job for each background, object frame and panel
// picture; the jobs call DrawBackground, DrawRoomObject and the panel functions. DrawBackground
// builds a picture in layers, from Floor over markings and stains to the lamp light, while
// DrawRoomObject picks a sprite function by name. Random details come from generators seeded with
// constants, positions or names, so the order of the random draws is part of how a picture looks.
constexpr int kLampSize = 48;

namespace {

const Col kMortar = Hex(0x1d2226);
const Col kFloor0 = Hex(0x2b3238);
const Col kFloor1 = Hex(0x3a444c);
const Col kFloor2 = Hex(0x56626b);
const Col kFloor3 = Hex(0x7d8a92);
const Col kSludge = Hex(0x5fbf3a);
const Col kSludgeHi = Hex(0xc8f56a);
const Col kSludgeDeep = Hex(0x2f6e2a);
const Col kWater = Hex(0x1e3b36);
const Col kMetal = Hex(0x6f7a80);
const Col kMetalHi = Hex(0xa9b3b8);
const Col kRust = Hex(0x7a4a2a);
const Col kRust2 = Hex(0xa0602f);
const Col kYellow = Hex(0xf2c230);
const Col kGreen = Hex(0x8be04e);
const Col kBlack = Hex(0x121518);

// Slab is the plain case in Floor. Brick shifts its odd rows, Plate may get rivets, and Grate
// takes a branch of its own.
enum class Tile { Slab, Brick, Grate, Plate };

// One floor style. tw and th are the tile pitch in pixels and must be above zero, since Floor
// steps by them; vary is the largest share of another floor colour mixed into base. The seed also
// feeds the noise, the decorations and Dressing, each with its own offset, so changing it changes
// the whole background.
struct Theme {
    Tile tile;
    double tw, th;
    Col base;
    double vary;
    uint64_t seed;
};

// The colour fades from full alpha at the centre to half at 60 % of r and to nothing at r. Only
// the ellipse is squashed, not the gradient, so a flat stain is cut off above and below while
// still visible: at a squash of 0.5 the cut lies at r / 2, where about 58 % of the alpha is left.
void Stain(cairo_t* cr, Rng& rng, double x, double y, double r, Col c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 0.6, c.r, c.g, c.b, c.a * 0.5);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    Ellipse(cr, x, y, r, r * rng.Range(0.5, 1.0));
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Walks six steps of len / 6, turning by at most 0.7 radians at each, so the line wanders without
// folding back sharply. len is the length along the line; the end usually lies nearer to the start
// than that.
void Crack(cairo_t* cr, Rng& rng, double x, double y, double len) {
    cairo_move_to(cr, x, y);
    double a = rng.Range(0, 2 * kPi);
    for (int i = 0; i < 6; ++i) {
        a += rng.Range(-0.7, 0.7);
        x += std::cos(a) * len / 6;
        y += std::sin(a) * len / 6;
        cairo_line_to(cr, x, y);
    }
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 0.05, 0.06, 0.07, 0.7);
    cairo_stroke(cr);
}

void Floor(Image& img, const Theme& t) {
    Rng rng(t.seed);
    int W = img.W(), H = img.H();
    img.Draw([&](cairo_t* cr) {
        SetCol(cr, kMortar);
        cairo_paint(cr);
        // The grating has its own loop. The void is painted opaque over the mortar colour, so no
        // mortar shows between the bars.
        if (t.tile == Tile::Grate) {
            // a dark void under a steel grating
            SetCol(cr, Hex(0x14191c));
            cairo_paint(cr);
            for (double y = 0; y < H; y += t.th) {
                for (double x = 0; x < W; x += t.tw) {
                    Col c = Shade(Mix(t.base, kFloor1, rng.Range(0.3, 0.3 + t.vary)), 0.72);
                    cairo_rectangle(cr, x + 2, y + 2, t.tw - 4, t.th - 4);
                    SetCol(cr, Shade(c, 0.45));
                    cairo_fill(cr);
                    cairo_set_line_width(cr, 2.0);
                    // Bars stand 8 px apart, starting 6 px inside the cell. A 64 px cell gets
                    // seven of them, at 6, 14 and so on up to 54. They gather in one path and are
                    // stroked together, which also empties the path before the frame rectangle is
                    // added.
                    for (double gx = x + 6; gx < x + t.tw - 3; gx += 8) {
                        cairo_move_to(cr, gx, y + 3);
                        cairo_line_to(cr, gx, y + t.th - 3);
                    }
                    SetCol(cr, c);
                    cairo_stroke(cr);
                    cairo_rectangle(cr, x + 1.5, y + 1.5, t.tw - 3, t.th - 3);
                    cairo_set_line_width(cr, 3);
                    SetCol(cr, Shade(c, 1.15));
                    cairo_stroke(cr);
                }
            }
            // Leaves only the lambda: a grating gets no tiles and no cracks, but the Noise call at
            // the end of Floor still runs on it.
            return;
        }
        int row = 0;
        for (double y = 0; y < H; y += t.th, ++row) {
            // Odd brick rows start half a brick to the left of the picture, so the bond is
            // staggered and the left edge stays covered. With 64 px bricks they begin at x = -32;
            // whatever sticks out on either side is clipped.
            double off = (t.tile == Tile::Brick && row % 2) ? t.tw / 2 : 0;
            for (double x = -off; x < W; x += t.tw) {
                // Each tile moves from the base colour toward the dark or the light floor colour
                // with equal chance, by a random share of up to vary. With vary 0.45 a tile keeps
                // at least 55 % of its base.
                Col c = Mix(t.base, rng.Uni() < 0.5 ? kFloor0 : kFloor2, rng.Range(0, t.vary));
                // The gap is left on every side of a tile, so the mortar painted at the start
                // shows as joints of twice this width: 5 px between bricks, 4 px between the other
                // tiles.
                double g = t.tile == Tile::Brick ? 2.5 : 2;
                RoundRect(cr, x + g, y + g, t.tw - 2 * g, t.th - 2 * g, t.tile == Tile::Brick ? 3 : 2);
                cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + t.tw * 0.4, y + t.th);
                Col hi = Shade(c, 1.08), lo = Shade(c, 0.82);
                cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
                cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
                cairo_set_source(cr, p);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
                // worn top-left edge catches the light
                cairo_move_to(cr, x + g + 1, y + t.th - g - 1);
                cairo_line_to(cr, x + g + 1, y + g + 1);
                cairo_line_to(cr, x + t.tw - g - 1, y + g + 1);
                cairo_set_line_width(cr, 1);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
                cairo_stroke(cr);
                // The random number is drawn only for plates, because the && stops early for the
                // other kinds. Drawing it for all of them would shift the sequence and change the
                // tiles and cracks of the slab and brick floors.
                if (t.tile == Tile::Plate && rng.Uni() < 0.7) {
                    for (double rx : {x + 8, x + t.tw - 8})
                        for (double ry : {y + 8, y + t.th - 8}) Rivet(cr, rx, ry, 2);
                }
            }
        }
        // Cracks come after all the tiles, so they run across joints instead of being covered by
        // the next tile.
        for (int i = 0; i < 26; ++i) Crack(cr, rng, rng.Range(0, W), rng.Range(0, H), rng.Range(20, 70));
    });
    Noise(img, t.seed * 3 + 1, 0.05);
}

void Dressing(Image& img, uint64_t seed, int stains, bool green) {
    Rng rng(seed);
    img.Draw([&](cairo_t* cr) {
        for (int i = 0; i < stains; ++i) {
            double x = rng.Range(0, img.W()), y = rng.Range(0, img.H());
            int kind = rng.IRange(0, 3);
            // Kind 2 is sludge only when green is set. Otherwise it falls through to the last
            // case, so rooms without sludge get more rust and not fewer stains.
            Col c = kind == 0 ? Col{0.02, 0.03, 0.03, 0.45} : kind == 1 ? WithAlpha(kWater, 0.5)
                                                           : kind == 2 && green ? WithAlpha(kSludgeDeep, 0.45)
                                                                                : WithAlpha(kRust, 0.25);
            Stain(cr, rng, x, y, rng.Range(30, 110), c);
        }
        // wet sheen: soft light streaks from the top left
        for (int i = 0; i < 6; ++i) {
            double x = rng.Range(0, img.W()), y = rng.Range(0, img.H());
            // The outer stop has alpha 0 and cairo extends a gradient with its last colour, so
            // painting the whole canvas adds nothing beyond the radius and no clip is needed.
            cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, rng.Range(80, 180));
            cairo_pattern_add_color_stop_rgba(p, 0, 0.7, 0.85, 0.9, 0.07);
            cairo_pattern_add_color_stop_rgba(p, 1, 0.7, 0.85, 0.9, 0);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }
        // darker edges: the tunnel closes in around the room
        cairo_pattern_t* v = cairo_pattern_create_radial(img.W() * 0.45, img.H() * 0.42, img.H() * 0.3, img.W() / 2.0,
                                                         img.H() / 2.0, img.W() * 0.72);
        // The clear middle sits a little up and left of the centre, and the dark grows toward a
        // circle around the centre. In a 1024 x 768 picture that circle has a radius of about 737
        // px, while the corners are 640 px away, so even they stay below the full 0.6.
        cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.6);
        cairo_set_source(cr, v);
        cairo_paint(cr);
        cairo_pattern_destroy(v);
    });
}

// The alpha is set here at 0.45, so callers pass plain colours and the tiles show through the
// line.
void PaintedLine(cairo_t* cr, double x0, double y0, double x1, double y1, double w, Col c) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, w);
    SetCol(cr, WithAlpha(c, 0.45));
    cairo_stroke(cr);
}

// The rim is a larger rounded box painted first, which the liquid then covers except for 6 px on
// each side. The liquid is darkest at the top, as if in the shadow of the rim, and reaches its
// full colour 30 % down.
void Channel(cairo_t* cr, double x, double y, double w, double h, Col liquid) {
    RoundRect(cr, x - 6, y - 6, w + 12, h + 12, 8);
    SetCol(cr, Hex(0x4a555d));
    cairo_fill(cr);
    RoundRect(cr, x, y, w, h, 5);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, liquid.r * 0.5, liquid.g * 0.5, liquid.b * 0.5);
    cairo_pattern_add_color_stop_rgb(p, 0.3, liquid.r, liquid.g, liquid.b);
    cairo_pattern_add_color_stop_rgb(p, 1, liquid.r * 0.8, liquid.g * 0.8, liquid.b * 0.8);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // ripples
    Rng rng(static_cast<uint64_t>(x * 7 + y));
    // One ripple for each 900 square pixels: the 1024 x 64 channel gets 72, the 64 x 768 one 54.
    // The ranges inside the loop need a channel wider than 16 px and higher than 12 px.
    for (int i = 0; i < int(w * h / 900); ++i) {
        double rx = rng.Range(x + 8, x + w - 8), ry = rng.Range(y + 6, y + h - 6);
        Ellipse(cr, rx, ry, rng.Range(6, 16), rng.Range(1.5, 3));
        cairo_set_source_rgba(cr, 0.8, 1, 0.9, 0.12);
        cairo_fill(cr);
    }
}

// Stencilled floor markings, worn by boots and water.
void FloorText(Image& img, const std::string& text, double x, double y, double size, double angle, Col c,
               uint64_t seed) {
    // The text goes onto a clear layer of the same size as the picture, so that the wear below
    // thins only the paint. Working on img directly would eat into the floor as well.
    Image t(img.W(), img.H());
    t.Clear();
    t.Draw([&](cairo_t* cr) {
        cairo_translate(cr, x, y);
        cairo_rotate(cr, angle);
        TextPath(cr, Font::Condensed, size, text, 0, size * 0.35, 0.5);
        SetCol(cr, c);
        cairo_fill(cr);
    });
    // wear: knock out random specks of the paint
    t.Flush();
    Rng rng(seed);
    for (int yy = 0; yy < t.H(); ++yy) {
        uint32_t* row = t.Row(yy);
        for (int xx = 0; xx < t.W(); ++xx) {
            // Empty pixels are skipped before a random number is drawn, so the sequence advances
            // only on painted ones. Another text, size or position therefore also changes the
            // pattern of the wear.
            if (!row[xx]) continue;
            // A quarter of the painted pixels keep 35 % of their paint, the others stay as they
            // are.
            double keep = rng.Uni() < 0.25 ? 0.35 : 1.0;
            uint32_t a = row[xx] >> 24;
            // The pixels hold colour already multiplied by alpha, so all four channels must shrink
            // by the same factor, or a colour could exceed its alpha. An alpha of 107 becomes 37,
            // as the cast cuts off the fraction of 37.45.
            auto sc = [&](uint32_t v) { return static_cast<uint32_t>(v * keep); };
            row[xx] = (sc(a) << 24) | (sc((row[xx] >> 16) & 255) << 16) | (sc((row[xx] >> 8) & 255) << 8) |
                      sc(row[xx] & 255);
        }
    }
    t.MarkDirty();
    img.Over(t);
}

}  // namespace

// ---------------------------------------------------------------- backgrounds

void DrawBackground(Image& img, int level, const std::vector<Light>& lights) {
    // Indexed by level, which must be 1 to 8 and is not checked. Entry 0 only fills the gap; its
    // tile size is zero, and with that the loops in Floor would never advance.
    static const Theme themes[9] = {
        {},
        {Tile::Slab, 128, 128, kFloor1, 0.45, 101},   // pump hall
        {Tile::Brick, 64, 32, Hex(0x434d52), 0.5, 102},  // flooded junction
        {Tile::Grate, 64, 64, kMetal, 0.4, 103},      // grate maze
        {Tile::Plate, 96, 96, Hex(0x3e484f), 0.35, 104}, // pipe gallery
        {Tile::Slab, 64, 64, Hex(0x46535a), 0.5, 105},   // treatment basins
        {Tile::Slab, 192, 128, Hex(0x3b4247), 0.3, 106}, // maintenance depot
        {Tile::Brick, 48, 24, Hex(0x4a4f55), 0.6, 107},  // old cistern
        {Tile::Slab, 96, 48, Hex(0x3c484c), 0.45, 108},  // overflow outlet
    };
    const Theme& t = themes[level];
    // The order of the layers matters: markings lie on the bare floor, Dressing then stains and
    // darkens floor and paint alike, and the lamps come last so that they brighten the dirt and
    // the dark edges too.
    Floor(img, t);
    Rng rng(t.seed + 1000);
    img.Draw([&](cairo_t* cr) {
        switch (level) {
            case 1:  // hazard lanes around the pumps
                PaintedLine(cr, 0, 384, 1024, 384, 6, kYellow);
                PaintedLine(cr, 512, 0, 512, 768, 6, kYellow);
                // Dashes of 40 px every 120 px, from x = 40 to x = 1000. The ninth and last one is
                // cut by the right edge.
                for (double x = 40; x < 1024; x += 120) PaintedLine(cr, x, 96, x + 40, 96, 4, Hex(0xe8ecee));
                break;
            case 2:  // the flooded cross: water channels through the junction
                // The upright channel is drawn second, so it runs unbroken over the level one
                // where they cross.
                Channel(cr, 0, 352, 1024, 64, kWater);
                Channel(cr, 480, 0, 64, 768, kWater);
                break;
            case 5:  // basin rims painted on the floor
                // i % 2 picks the column and i / 2 the row, so the centres are (256, 200), (768,
                // 200), (256, 560) and (768, 560). The letters A to D further down use the same
                // order and the same two heights.
                for (int i = 0; i < 4; ++i) {
                    Ellipse(cr, 256 + (i % 2) * 512, 200 + (i / 2) * 360, 150, 110);
                    cairo_set_line_width(cr, 10);
                    SetCol(cr, Hex(0x5a666e, 0.8));
                    cairo_stroke(cr);
                }
                break;
            case 6:  // parking bays of the depot
                // Six lines, from x = 64 to x = 864. The next would fall on 1024 and is left out,
                // so the edge of the picture closes the sixth bay.
                for (double x = 64; x < 1024; x += 160) {
                    PaintedLine(cr, x, 40, x, 200, 5, kYellow);
                    PaintedLine(cr, x, 568, x, 728, 5, kYellow);
                }
                break;
            case 7:  // moss in the corners of the old brick
                for (int i = 0; i < 18; ++i)
                    Stain(cr, rng, rng.Range(0, 1024), rng.Range(0, 768), rng.Range(20, 60), Hex(0x3e5a2c, 0.35));
                break;
            case 8:  // the outlet: a big channel runs along the top
                Channel(cr, 0, 0, 1024, 70, kSludgeDeep);
                for (double x = 30; x < 1024; x += 90) PaintedLine(cr, x, 90, x + 50, 140, 8, kYellow);
                break;
            // Level 3 has no case in either switch and level 4 has only texts, so their floors
            // stay free of painted lines.
            default: break;
        }
    });
    const Col paint = Hex(0xf2c230, 0.42), white = Hex(0xe8ecee, 0.3);
    switch (level) {
        // Numbers the pumps row by row: 1 at (230, 262), 2 at (794, 262), 3 at (230, 482) and 4 at
        // (794, 482). Each text has its own seed, so no two wear in the same way.
        case 1:
            for (int i = 0; i < 4; ++i)
                FloorText(img, "PUMP " + std::to_string(i + 1), i % 2 ? 794 : 230, i < 2 ? 262 : 482, 26, 0, paint,
                          300 + i);
            break;
        case 2:
            // A turn of -90 degrees makes the text read upward, along the upright channel, whose
            // middle is also x = 512.
            FloorText(img, "FLOOD LEVEL 2", 512, 470, 22, -kPi / 2, white, 310);
            FloorText(img, "J-2", 120, 330, 30, 0, paint, 311);
            break;
        case 4:
            FloorText(img, "GALLERY 4", 512, 300, 30, 0, paint, 320);
            FloorText(img, "KEEP CLEAR", 512, 720, 24, 0, paint, 321);
            break;
        case 5:
            for (int i = 0; i < 4; ++i)
                FloorText(img, std::string(1, char('A' + i)), i % 2 ? 900 : 124, i < 2 ? 200 : 560, 48, 0, paint,
                          330 + i);
            break;
        case 6:
            for (int i = 0; i < 6; ++i) {
                char bay[4];
                // The bay numbers 1 to 6 give two digits and the closing zero, which fits the four
                // bytes. Each is painted twice at 144 + i * 160, halfway between the lines drawn
                // above: the first bay spans 64 to 224, and its number stands at 144.
                std::snprintf(bay, sizeof bay, "%02d", i + 1);
                FloorText(img, bay, 144 + i * 160, 110, 34, 0, paint, 340 + i);
                FloorText(img, bay, 144 + i * 160, 660, 34, 0, paint, 350 + i);
            }
            break;
        case 7:
            FloorText(img, "CISTERN 7", 512, 300, 28, 0, white, 360);
            break;
        case 8:
            FloorText(img, "NO ENTRY", 150, 212, 28, 0, paint, 370);
            FloorText(img, "NO ENTRY", 874, 212, 28, 0, paint, 371);
            break;
        default: break;
    }
    // Only the basins and the outlet get sludge stains. The offset of 7 keeps these random numbers
    // apart from those of Floor and of the decorations above.
    Dressing(img, t.seed + 7, 34, level == 5 || level == 8);
    // the work lamps of the level light the floor below them
    img.Draw([&](cairo_t* cr) {
        // ADD sums the light onto the floor instead of covering it, so tiles and stains stay
        // visible and overlapping lamps get brighter together. At the centre a lamp adds 0.42 to
        // red but only about 0.30 to blue, which makes it warm. With no lamps the loop leaves the
        // floor as it is.
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        for (const Light& l : lights) {
            cairo_pattern_t* p = cairo_pattern_create_radial(l.x, l.y, 4, l.x, l.y, 130);
            cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.94, 0.72, 0.42);
            cairo_pattern_add_color_stop_rgba(p, 0.3, 0.9, 0.82, 0.58, 0.22);
            cairo_pattern_add_color_stop_rgba(p, 0.65, 0.7, 0.62, 0.42, 0.08);
            cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }
    });
}

const char* BackgroundName(int level) {
    // Uses the same numbering as the themes in DrawBackground, so both tables must be changed
    // together. The names also serve as keys for the lamps: a level finds its background only if
    // its Background attribute is spelled exactly like this. Numbers outside 0 to 8 would read
    // past the table.
    static const char* names[9] = {"", "pumphall.jpg", "junction.jpg", "gratemaze.jpg", "gallery.jpg",
                                   "basins.jpg", "depot.jpg", "cistern.jpg", "outlet.jpg"};
    return names[level];
}

// ---------------------------------------------------------------- objects

namespace {

// The block ends 8 px short of the right and bottom edges but begins 2 px from the left and top.
// Grain comes before the cracks so that they stay sharp, and FinishSprite runs last on the
// complete block.
void ConcreteBlock(Image& img, uint64_t seed, bool hazard) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        RoundRect(cr, 2, 2, w - 10, h - 10, 4);
        FillLit(cr, Hex(0x66727a), 0, 0, 0, 0, 1.2, 0.6);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x161a1d));
        cairo_stroke(cr);
        // top face lighter, inset
        RoundRect(cr, 7, 7, w - 20, h - 20, 3);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
        cairo_fill(cr);
        if (hazard) {
            // All four wall sizes in RoomObjects have a short side of 56 px, so they get the 7 px
            // band; a block must be thicker than 60 px to get 10.
            double b = std::min(w, h) > 60 ? 10 : 7;
            cairo_save(cr);
            // The clip repeats the outline of the block, so the square ends of the band do not
            // stick out over the rounded corners. The restore below lifts it again.
            RoundRect(cr, 2, 2, w - 10, h - 10, 4);
            cairo_clip(cr);
            // The band follows the longer side: along the top of a lying wall, down the left side
            // of a standing one.
            if (w >= h) {
                HazardBand(cr, 2, 2, w - 10, b, 8);
            } else {
                HazardBand(cr, 2, 2, b, h - 10, 8);
            }
            cairo_restore(cr);
        }
    });
    Noise(img, seed, 0.07);
    img.Draw([&](cairo_t* cr) {
        Rng rng(seed);
        // The number of cracks grows with the area, plus two so that small blocks get some as
        // well: a 256 x 56 wall gets 5 + 2 = 7, the 80 x 80 pillar 2 + 2 = 4.
        for (int i = 0; i < int((w * h) / 2500) + 2; ++i) Crack(cr, rng, rng.Range(8, w - 16), rng.Range(8, h - 16), rng.Range(8, 24));
    });
    FinishSprite(img, 0, 6, 7, 0.5, 4);
}

// Shared by the crate object and the unbroken frames of the box, so a change here alters both. It
// leaves out FinishSprite, because BreakCrate still has to add its cracks first; each caller
// finishes the picture itself.
void Crate(cairo_t* cr, double w, double h, double crack) {
    RoundRect(cr, 3, 3, w - 10, h - 10, 3);
    FillLit(cr, Hex(0x5a6a5c), 0, 0, 0, 0, 1.25, 0.6);
    cairo_set_line_width(cr, 2);
    SetCol(cr, Hex(0x15191c));
    cairo_stroke(cr);
    // cross braces
    cairo_set_line_width(cr, 5);
    SetCol(cr, Hex(0x44524a));
    cairo_move_to(cr, 8, 8);
    cairo_line_to(cr, w - 15, h - 15);
    cairo_move_to(cr, w - 15, 8);
    cairo_line_to(cr, 8, h - 15);
    cairo_stroke(cr);
    // The inner frame comes after the braces so that it covers their ends, and the rivets then sit
    // on top of both.
    RoundRect(cr, 7, 7, w - 18, h - 18, 2);
    cairo_set_line_width(cr, 3);
    SetCol(cr, Hex(0x7c8c7e));
    cairo_stroke(cr);
    for (double x : {8.0, w - 15})
        for (double y : {8.0, h - 15}) Rivet(cr, x, y, 2);
    // stencil mark
    cairo_rectangle(cr, w / 2 - 9, h / 2 - 6, 12, 8);
    SetCol(cr, WithAlpha(kYellow, 0.7));
    cairo_fill(cr);
    (void)crack;
}

void Barrel(Image& img, bool toxic) {
    // The centre serves for both axes and comes from the width alone, so the picture has to be
    // square. At 52 px it is 23, with a radius of 21: the barrel spans 2 to 44 and leaves 8 px
    // free at the right and bottom.
    double w = img.W(), c = (w - 6) / 2;
    img.Draw([&](cairo_t* cr) {
        Ellipse(cr, c, c, c - 2, c - 2);
        FillLit(cr, toxic ? Hex(0x4f6a3a) : kRust2, 0, 0, 0, 0, 1.3, 0.55);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        Ellipse(cr, c, c, c - 7, c - 7);
        cairo_set_line_width(cr, 2.5);
        SetCol(cr, toxic ? Hex(0x3a4e2a) : kRust);
        cairo_stroke(cr);
        Ellipse(cr, c + c * 0.35, c - c * 0.2, 3.5, 3.5);
        SetCol(cr, Hex(0x20262a));
        cairo_fill(cr);
        if (toxic) {
            // the trefoil of the hazard mark, simplified
            for (int i = 0; i < 3; ++i) {
                // Three wedges 120 degrees apart, each 0.9 radians wide. The first points up, as y
                // grows downward. The arc joins itself to the centre point set before it, which
                // gives the wedge its straight sides.
                double a = -kPi / 2 + i * 2 * kPi / 3;
                cairo_move_to(cr, c, c);
                cairo_arc(cr, c, c, c * 0.45, a - 0.45, a + 0.45);
                cairo_close_path(cr);
            }
            SetCol(cr, kGreen);
            cairo_fill(cr);
            Ellipse(cr, c, c, 2.5, 2.5);
            SetCol(cr, Hex(0x20262a));
            cairo_fill(cr);
        }
    });
    FinishSprite(img, 0, 5, 6, 0.45, 3);
}

void Sandbags(Image& img) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        Rng rng(55);
        int n = int((w - 8) / 30);
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < n; ++i) {
                double x = 6 + i * 30 + (row ? 15 : 0), y = 6 + row * (h - 20) / 2;
                // Leaves out a bag that would run over the right edge. At 136 px there are four
                // places per row: the first row fills them all, while the second, shifted by 15
                // px, would put its last bag at 111 and ends up with three. Its bags also overlap
                // the first row by 3 px, as they lie 14 px lower but are 17 px high.
                if (x + 28 > w - 4) continue;
                RoundRect(cr, x, y, 30, (h - 14) / 2, 8);
                FillLit(cr, Mix(Hex(0x6b6e5a), Hex(0x545848), rng.Uni()), 0, 0, 0, 0, 1.25, 0.6);
                cairo_set_line_width(cr, 1.5);
                SetCol(cr, Hex(0x1b1e1a));
                cairo_stroke(cr);
            }
    });
    FinishSprite(img, 0, 5, 6, 0.45, 3);
}

void Pipe(Image& img, bool horizontal) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        double len = horizontal ? w - 8 : h - 8, th = horizontal ? h - 10 : w - 10;
        // Both directions share the drawing code below, which always lays the pipe along x. For an
        // upright pipe the axes are turned by 90 degrees: a point (x, y) lands at (w - 8 - y, x),
        // so the length runs down, the arrows point down and the upper side comes to lie on the
        // right.
        if (!horizontal) {
            cairo_translate(cr, w - 8, 0);
            cairo_rotate(cr, kPi / 2);
        }
        cairo_rectangle(cr, 2, 2, len, th);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 2, 0, 2 + th);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.5, 0.53);
        cairo_pattern_add_color_stop_rgb(p, 0.3, 0.78, 0.82, 0.85);
        cairo_pattern_add_color_stop_rgb(p, 0.6, 0.42, 0.47, 0.5);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.2, 0.23, 0.25);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // Collars every 120 px. They reach from 0 to th + 4 while the pipe lies between 2 and th +
        // 2, so they stand out by 2 px on both sides.
        for (double x = 30; x < len; x += 120) {
            cairo_rectangle(cr, x, 0, 12, th + 4);
            SetCol(cr, Hex(0x4c565c));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke(cr);
            Rivet(cr, x + 6, 3, 1.6);
            Rivet(cr, x + 6, th + 1, 1.6);
        }
        // a painted flow arrow in green
        for (double x = 80; x < len - 30; x += 240) {
            cairo_move_to(cr, x, 2 + th * 0.3);
            cairo_line_to(cr, x + 18, 2 + th * 0.5);
            cairo_line_to(cr, x, 2 + th * 0.7);
            cairo_close_path(cr);
            SetCol(cr, WithAlpha(kGreen, 0.8));
            cairo_fill(cr);
        }
    });
    FinishSprite(img, 1.5, 6, 8, 0.45, 4);
}

void Grate(Image& img, bool round) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        if (round)
            Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
        else
            RoundRect(cr, 3, 3, w - 6, h - 6, 5);
        SetCol(cr, Hex(0x0c0f11));
        // One outline serves for the fill, the rim and the clip, which is why the first two calls
        // preserve it. As the clip follows the middle of the 5 px rim, the bars also cover its
        // inner half.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 5);
        SetCol(cr, Hex(0x59646b));
        cairo_stroke_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        cairo_set_line_width(cr, 4);
        for (double x = 10; x < w; x += 10) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x, h);
        }
        SetCol(cr, Hex(0x4a545b));
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1);
        for (double x = 10; x < w; x += 10) {
            cairo_move_to(cr, x - 1.5, 0);
            cairo_line_to(cr, x - 1.5, h);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
        cairo_stroke(cr);
        cairo_restore(cr);
    });
}

void SludgePoolObj(Image& img, int frame, int frames) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        cairo_new_path(cr);
        for (int i = 0; i <= 40; ++i) {
            double a = i / 40.0 * 2 * kPi;
            // The waves repeat three and five times per turn. Whole numbers are needed for the
            // outline to meet its start again without a jump. No frame number enters here, so the
            // edge of the pool stays still during the loop.
            double k = 1 + 0.07 * std::sin(a * 3 + 0.5) + 0.05 * std::sin(a * 5 + 1.3);
            double x = w / 2 + std::cos(a) * (w / 2 - 8) * k, y = h / 2 + std::sin(a) * (h / 2 - 8) * k;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        // Keeps a copy of the outline, because stroke, fill and clip each use up the current path.
        // The copy belongs to this function and is destroyed after its last use.
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_set_line_width(cr, 8);
        SetCol(cr, Hex(0x23301f, 0.8));
        cairo_stroke(cr);
        cairo_append_path(cr, path);
        cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.38, 4, w / 2, h / 2, w / 2);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.72, 0.26);
        cairo_pattern_add_color_stop_rgb(p, 0.6, kSludge.r * 0.7, kSludge.g * 0.7, kSludge.b * 0.7);
        cairo_pattern_add_color_stop_rgb(p, 1, kSludgeDeep.r, kSludgeDeep.g, kSludgeDeep.b);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_append_path(cr, path);
        // Keeps the bubbles and the sheen drawn from here on inside the pool.
        cairo_clip(cr);
        cairo_path_destroy(path);
        // bubbles rise and pop on a loop
        Rng rng(5);
        for (int b = 0; b < 9; ++b) {
            double bx = rng.Range(w * 0.2, w * 0.8), by = rng.Range(h * 0.25, h * 0.75);
            double ph = std::fmod(rng.Uni() + double(frame) / frames, 1.0);
            double r = 2 + ph * 7;
            // A bubble grows from 2 to 9 px and fades over the last 15 % of its life: at a phase
            // of 0.925 half of the alpha is left, 0.45.
            double a = ph < 0.85 ? 0.9 : (1 - ph) / 0.15 * 0.9;
            Ellipse(cr, bx, by, r, r);
            cairo_set_source_rgba(cr, kSludgeHi.r, kSludgeHi.g, kSludgeHi.b, a * 0.8);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            Ellipse(cr, bx - r * 0.35, by - r * 0.35, r * 0.25, r * 0.25);
            cairo_set_source_rgba(cr, 1, 1, 1, a * 0.7);
            cairo_fill(cr);
        }
        // glowing surface sheen drifts
        double sx = w * (0.3 + 0.1 * std::sin(frame * 2 * kPi / frames));
        Ellipse(cr, sx, h * 0.35, w * 0.2, h * 0.08);
        cairo_set_source_rgba(cr, 0.85, 1, 0.6, 0.25);
        cairo_fill(cr);
    });
}

void Lamp(Image& img, int frame) {
    // a caged work lamp hanging from the ceiling; its light lies on the floor
    // (baked into the background), the bulb itself flickers
    static const double kLevel[9] = {0, 1.0, 1.0, 0.93, 1.0, 0.97, 1.0, 0.45, 0.9};
    double w = img.W(), l = kLevel[frame], c = w / 2;
    img.Draw([&](cairo_t* cr) {
        Ellipse(cr, c, c, 15, 15);
        FillLit(cr, Hex(0x4a555c), 0, 0, 0, 0, 1.4, 0.5);
        cairo_set_line_width(cr, 1.5);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        Col lit = Mix(Hex(0x6a6450), Hex(0xfff6d0), l);
        Col hot = Mix(Hex(0x8a8468), Hex(0xffffff), l);
        Ellipse(cr, c, c, 10, 10);
        FillLitTo(cr, hot, lit, Shade(lit, 0.75));
        cairo_set_line_width(cr, 1.4);
        SetCol(cr, Hex(0x20262a, 0.8));
        Ellipse(cr, c, c, 5.5, 5.5);
        cairo_move_to(cr, c - 10, c);
        cairo_line_to(cr, c + 10, c);
        cairo_move_to(cr, c, c - 10);
        cairo_line_to(cr, c, c + 10);
        cairo_stroke(cr);
    });
    FinishSprite(img, 0, 3, 4, 0.4, 1);
}

void Fan(Image& img, int frame, int frames) {
    double w = img.W(), c = (w - 8) / 2;
    img.Draw([&](cairo_t* cr) {
        RoundRect(cr, 2, 2, w - 10, w - 10, 8);
        FillLit(cr, Hex(0x5a656c), 0, 0, 0, 0, 1.2, 0.6);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        for (double x : {9.0, w - 17})
            for (double y : {9.0, w - 17}) Rivet(cr, x, y, 2.2);
        Ellipse(cr, c + 1, c + 1, c - 8, c - 8);
        SetCol(cr, Hex(0x0d1012));
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, c + 1, c + 1);
        // All frames together turn the wheel by one blade spacing only, 72 degrees. With five
        // equal blades the last frame looks like an unturned wheel, so the loop runs on smoothly;
        // six frames give 12 degrees each. Another number of blades must be changed here and in
        // the loop.
        cairo_rotate(cr, frame * (2 * kPi / 5) / frames);
        for (int b = 0; b < 5; ++b) {
            cairo_save(cr);
            cairo_rotate(cr, b * 2 * kPi / 5);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, c * 0.3, -c * 0.35, c * 0.75, -c * 0.2, c - 10, 0);
            cairo_curve_to(cr, c * 0.7, c * 0.18, c * 0.3, c * 0.1, 0, 0);
            FillLit(cr, kMetalHi, 0, 0, 0, 0, 1.2, 0.6);
            cairo_set_line_width(cr, 1);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        Ellipse(cr, 0, 0, 7, 7);
        FillLit(cr, Hex(0x3a4248), 0, 0, 0, 0, 1.3, 0.6);
        cairo_restore(cr);
        // guard bars
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x2a3034, 0.9));
        for (double x = 16; x < w - 16; x += 12) {
            cairo_move_to(cr, x, 12);
            cairo_line_to(cr, x, w - 20);
        }
        cairo_stroke(cr);
    });
    FinishSprite(img, 0, 5, 6, 0.45, 3);
}

void Valve(Image& img, int frame, int frames) {
    // frame 1 at rest; then the wheel turns and a puff of steam grows and fades
    double w = img.W(), c = w / 2;
    // Runs from 0 in the first frame to 1 in the last, for six frames in steps of 0.2. There must
    // be at least two frames, or this divides zero by zero.
    double k = double(frame - 1) / (frames - 1);
    // The valve gets a layer of its own so that FinishSprite works on it alone; the steam is drawn
    // onto img afterwards and keeps its own rim.
    Image body(img.W(), img.H());
    body.Clear();
    body.Draw([&](cairo_t* cr) {
        RoundRect(cr, c - 22, c - 22, 44, 44, 6);
        FillLit(cr, Hex(0x4c565c), 0, 0, 0, 0, 1.2, 0.6);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        HazardBand(cr, c - 22, c + 14, 44, 8, 6);
        cairo_save(cr);
        cairo_translate(cr, c, c - 3);
        // Half a turn in all. The three spokes pass through the centre 60 degrees apart, so at 180
        // degrees the wheel looks as it did at rest and the loop closes.
        cairo_rotate(cr, k * kPi);
        Ellipse(cr, 0, 0, 15, 15);
        cairo_set_line_width(cr, 4.5);
        SetCol(cr, Hex(0x1c2024));
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 3);
        SetCol(cr, Hex(0x3aa0c0));
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            // Save and restore bring back the rotation but not the path, so the spokes collect
            // over the loop and one stroke below draws them all.
            cairo_save(cr);
            cairo_rotate(cr, i * kPi / 3);
            cairo_move_to(cr, -14, 0);
            cairo_line_to(cr, 14, 0);
            cairo_restore(cr);
        }
        cairo_set_line_width(cr, 3);
        SetCol(cr, Hex(0x2d7c96));
        cairo_stroke(cr);
        Ellipse(cr, 0, 0, 4, 4);
        FillLit(cr, kMetalHi, 0, 0, 0, 0, 1.3, 0.6);
        cairo_restore(cr);
        // pressure lamp: green at rest, yellow while venting
        Ellipse(cr, c + 16, c - 16, 3, 3);
        SetCol(cr, frame == 1 ? kGreen : kYellow);
        cairo_fill(cr);
    });
    FinishSprite(body, 0, 4, 5, 0.45, 3);
    img.Over(body);
    if (frame > 1) {
        // Zero at both ends of the animation and largest in the middle; with six frames about 0.59
        // in frame 2 and 0.95 in frames 3 and 4.
        double puff = std::sin(k * kPi);
        img.Draw([&](cairo_t* cr) {
            Rng rng(71);
            for (int i = 0; i < 9; ++i) {
                double a = -kPi / 2 + rng.Range(-1.2, 1.2);
                double d = 10 + k * 30 * rng.Range(0.6, 1.0);
                double r = 5 + 10 * puff * rng.Range(0.6, 1.0);
                // In the last frame the puff is practically zero and each radius about 5, so all
                // the steam is skipped and the cycle can return to rest. The random numbers are
                // drawn before this test, so each puff keeps its direction from frame to frame.
                if (r < 6) continue;
                Ellipse(cr, c + std::cos(a) * d, c + std::sin(a) * d, r, r);
                // cartoon steam: solid puffs with a soft grey rim
                FillLit(cr, Hex(0xdfe8ec), 0, 0, 0, 0, 1.1, 0.78);
                cairo_set_line_width(cr, 1.2);
                SetCol(cr, Hex(0x6a767e));
                cairo_stroke(cr);
            }
        });
    }
}

void BreakCrate(Image& img, int frame, int frames) {
    double w = img.W(), h = img.H();
    // All frames but the last show the whole crate with more and more cracks; the last shows only
    // planks.
    if (frame < frames) {
        img.Draw([&](cairo_t* cr) {
            Crate(cr, w, h, 0);
            Rng rng(90);
            cairo_set_line_width(cr, 2);
            SetCol(cr, Hex(0x101314));
            // Adds two cracks per frame: none in frame 1, two in frame 2, six in frame 4. The
            // fixed seed makes each frame repeat the cracks of the one before it, so damage only
            // grows.
            for (int i = 1; i < frame; ++i)
                for (int k = 0; k < 2; ++k) {
                    double x = rng.Range(10, w - 20), y = rng.Range(10, h - 20);
                    cairo_move_to(cr, x, y);
                    cairo_line_to(cr, x + rng.Range(-12, 12), y + rng.Range(-12, 12));
                    cairo_line_to(cr, x + rng.Range(-16, 16), y + rng.Range(-16, 16));
                }
            cairo_stroke(cr);
        });
        FinishSprite(img, 0, 5, 6, 0.45, 3);
        return;
    }
    // the last frame: scattered planks on the floor
    img.Draw([&](cairo_t* cr) {
        Rng rng(91);
        for (int i = 0; i < 9; ++i) {
            cairo_save(cr);
            cairo_translate(cr, rng.Range(10, w - 14), rng.Range(10, h - 14));
            cairo_rotate(cr, rng.Range(0, kPi));
            // The plank is centred on the origin, so it turns about its own middle at the place
            // chosen above.
            RoundRect(cr, -10, -3, 20, 6, 1.5);
            FillLit(cr, Hex(0x5a6a5c), 0, 0, 0, 0, 1.2, 0.6);
            cairo_set_line_width(cr, 1);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    });
    FinishSprite(img, 0, 2, 3, 0.4, 2);
}

void TelePad(Image& img) {
    double w = img.W(), c = w / 2;
    Image pad(img.W(), img.H());
    pad.Clear();
    pad.Draw([&](cairo_t* cr) {
        Ellipse(cr, c, c, c - 8, c - 8);
        FillLit(cr, Hex(0x3c464c), 0, 0, 0, 0, 1.2, 0.6);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x101314));
        cairo_stroke(cr);
        for (int i = 0; i < 8; ++i) {
            double a = i * kPi / 4;
            // Eight rivets, 45 degrees apart. At 100 px they lie 37 px from the centre, on the
            // metal ring between the glowing disc, which ends at 30, and the rim at 42.
            Rivet(cr, c + std::cos(a) * (c - 13), c + std::sin(a) * (c - 13), 2);
        }
        Ellipse(cr, c, c, c - 20, c - 20);
        cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, c - 20);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 1, 0.6);
        cairo_pattern_add_color_stop_rgb(p, 0.5, 0.45, 0.8, 0.25);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.12, 0.3, 0.1);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // Rings with radii of 8, 17 and 26 px, fainter toward the outside: alpha 0.7, 0.52 and
        // 0.34. A fourth would have a radius of 35 and leave the disc.
        for (int i = 0; i < 3; ++i) {
            Ellipse(cr, c, c, 8 + i * 9, 8 + i * 9);
            cairo_set_line_width(cr, 2);
            cairo_set_source_rgba(cr, 0.9, 1, 0.7, 0.7 - i * 0.18);
            cairo_stroke(cr);
        }
    });
    img.Over(pad);
}

void Pump(Image& img) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        MetalPlate(cr, 4, 4, w - 16, h - 16, 8, Hex(0x56636b), 301);
        // motor housing and a pump drum
        RoundRect(cr, 16, 16, (w - 16) * 0.45, h - 40, 6);
        FillLit(cr, Hex(0x3e6a4a), 0, 0, 0, 0, 1.25, 0.6);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        for (double y = 22; y < h - 30; y += 7) {
            cairo_move_to(cr, 20, y);
            cairo_line_to(cr, 16 + (w - 16) * 0.45 - 4, y);
        }
        cairo_set_line_width(cr, 1.5);
        SetCol(cr, Hex(0x2a4a34));
        cairo_stroke(cr);
        // At 160 x 120 the left edge of the drum, 112 - 31.2 = 80.8, just meets the right edge of
        // the housing, 16 + 64.8 = 80.8. One depends on the height and the other on the width, so
        // another size makes them overlap or part.
        Ellipse(cr, w * 0.7, h * 0.45, h * 0.26, h * 0.26);
        FillLit(cr, kMetalHi, 0, 0, 0, 0, 1.2, 0.55);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        Ellipse(cr, w * 0.7, h * 0.45, h * 0.1, h * 0.1);
        SetCol(cr, Hex(0x2a3034));
        cairo_fill(cr);
        // status lights
        for (int i = 0; i < 3; ++i) {
            Ellipse(cr, w * 0.58 + i * 10, h - 22, 3, 3);
            SetCol(cr, i == 0 ? kGreen : (i == 1 ? kYellow : Hex(0x2a3034)));
            cairo_fill(cr);
        }
    });
    FinishSprite(img, 0, 6, 8, 0.5, 4);
}

void Railing(Image& img, bool horizontal) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        // Turns the axes as Pipe does, so that the code below can always draw along x.
        if (!horizontal) {
            cairo_translate(cr, w - 6, 0);
            cairo_rotate(cr, kPi / 2);
        }
        double len = horizontal ? w - 6 : h - 6, th = horizontal ? h - 6 : w - 6;
        // Posts every 32 px: six on a 200 px railing, from 4 to 164. The rail is drawn afterwards
        // and runs over their middles.
        for (double x = 4; x < len; x += 32) {
            Ellipse(cr, x, th / 2, 4, 4);
            FillLit(cr, kYellow, 0, 0, 0, 0, 1.3, 0.6);
            cairo_set_line_width(cr, 1);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke(cr);
        }
        cairo_rectangle(cr, 2, th / 2 - 2.5, len - 4, 5);
        FillLit(cr, kYellow, 0, 0, 0, 0, 1.3, 0.6);
        cairo_set_line_width(cr, 1);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
    });
    FinishSprite(img, 0, 5, 7, 0.45, 3);
}

}  // namespace

// ---------------------------------------------------------------- panel, score board

void DrawScoreBoard(Image& img) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        MetalPlate(cr, 0, 0, w - 4, h - 4, 14, Hex(0x2c3438), 401);
        HazardBand(cr, 10, 10, w - 24, 14, 12);
        HazardBand(cr, 10, h - 28, w - 24, 14, 12);
        // the readout screen
        const panels::Box screen = panels::ScoreBoardScreen;
        RoundRect(cr, screen.x, screen.y, screen.w, screen.h, 8);
        // The gradient runs from the top of the screen to its bottom, 34 to 362, and the scan
        // lines keep 2 px inside its sides. These numbers do not follow ScoreBoardScreen, so a
        // change of that box has to be repeated here.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 34, 0, h - 38);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.05, 0.09, 0.07);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.02, 0.04, 0.03);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x8be04e, 0.6));
        cairo_stroke(cr);
        // scan lines
        for (double y = 36; y < h - 40; y += 3) {
            cairo_rectangle(cr, 26, y, w - 56, 1);
        }
        cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.05);
        cairo_fill(cr);
        // row guides below the headers
        double m = h / 10, th = 19;
        double rows = 4 * th + m;
        cairo_set_line_width(cr, 1);
        SetCol(cr, Hex(0x8be04e, 0.35));
        cairo_move_to(cr, 40, m + 3 * th + th + 4);
        cairo_line_to(cr, w - 44, m + 3 * th + th + 4);
        cairo_stroke(cr);
        for (int i = 0; i < 5; ++i) {
            cairo_rectangle(cr, 40, rows + m + i * th + 1, w - 84, th - 2);
            cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, i % 2 ? 0.03 : 0.07);
            cairo_fill(cr);
        }
        for (double x : {14.0, w - 18})
            for (double y : {h / 2 - 30, h / 2 + 30}) Rivet(cr, x, y, 3);
    });
}

void DrawGamePanel(Image& img) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.24, 0.27, 0.29);
        cairo_pattern_add_color_stop_rgb(p, 0.15, 0.18, 0.2, 0.22);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.09, 0.1, 0.11);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        HazardBand(cr, 0, 0, w, 8, 10);
        double sec = w / 5;
        for (int i = 0; i < 5; ++i) {
            double x = i * sec;
            // The box is worked out in whole pixels, while x uses the exact section width of
            // 204.8. In the last section the box starts at 831 and x + 12 is 831.2; the difference
            // stays below one pixel, so the scan lines still fit inside the readout.
            const panels::Box readout = panels::PanelReadout(i);
            RoundRect(cr, readout.x, readout.y, readout.w, readout.h, 6);
            SetCol(cr, Hex(0x0a100c));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1.5);
            SetCol(cr, Hex(0x8be04e, 0.45));
            cairo_stroke(cr);
            for (double y = 18; y < h - 9; y += 3) cairo_rectangle(cr, x + 14, y, sec - 28, 1);
            cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.05);
            cairo_fill(cr);
            // the section's number, dim, at the right end of the readout
            TextPath(cr, Font::Mono, 10, "P" + std::to_string(i + 1), x + sec - 18, h - 12, 1.0);
            cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.35);
            cairo_fill(cr);
            Rivet(cr, x + 6, 20, 2);
            Rivet(cr, x + 6, h - 8, 2);
            Rivet(cr, x + sec - 6, 20, 2);
            Rivet(cr, x + sec - 6, h - 8, 2);
        }
    });
    Noise(img, 88, 0.03);
}

void DrawDivider(Image& img) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        // The top 8 px stay clear, so the hazard band of the game panel, which is just as high,
        // runs on unbroken when a divider is laid over it.
        cairo_rectangle(cr, 0, 8, w, h - 8);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.12, 0.13, 0.15);
        cairo_pattern_add_color_stop_rgb(p, 0.4, 0.55, 0.6, 0.63);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.17, 0.19);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        Rivet(cr, w / 2, 20, 2.5);
        Rivet(cr, w / 2, h - 10, 2.5);
        Ellipse(cr, w / 2, h / 2 + 4, 2.5, 2.5);
        SetCol(cr, kGreen);
        cairo_fill(cr);
    });
}

// ---------------------------------------------------------------- job list

void AddRoomJobs(Jobs& jobs, const std::string& levels) {
    // where each background's level hangs its lamps
    std::map<std::string, std::vector<Light>> lights;
    // Must be finished before the jobs are built, as each background job takes a copy of its lamp
    // list. Levels that are missing or cannot be parsed are skipped, and levels with the same
    // background put their lamps into one list.
    for (int n = 1; n <= 25; ++n) {
        std::filesystem::path file = std::filesystem::path(levels) / ("level" + std::to_string(n) + ".xml");
        pugi::xml_document doc;
        if (!doc.load_file(file.c_str())) continue;
        pugi::xml_node root = doc.document_element();
        std::string bg = root.child("Settings").attribute("Background").value();
        for (pugi::xml_node o : root.child("Objects").children()) {
            std::string image = o.attribute("Image").value();
            // True only if the name begins with "lamp", as rfind may match at position 0 alone. X
            // and Y give the top-left corner of the sprite, so half the lamp size is added to
            // reach the bulb: X = 100 puts the light at 124.
            if (image.rfind("lamp", 0) == 0)
                lights[bg].push_back({o.attribute("X").as_double() + kLampSize / 2.0,
                                      o.attribute("Y").as_double() + kLampSize / 2.0});
        }
    }
    for (int l = 1; l <= 8; ++l) {
        // A background that no level uses gets an empty list here, so its picture is still made,
        // only without lamp light. The job captures the list by value, because the map is gone
        // when AddRoomJobs returns.
        std::vector<Light> ls = lights[BackgroundName(l)];
        jobs.push_back({std::string("rooms/") + BackgroundName(l), 1024, 768, true, "rooms",
                        [l, ls](Image& i) { DrawBackground(i, l, ls); }});
    }
    for (const RoomObject& o : RoomObjects()) {
        int frames = o.frames;
        // A still object has 0 frames but needs one picture, hence the max. Its file has no
        // number, such as crate.png, while an animated one counts from 1, such as fan1.png to
        // fan6.png.
        for (int f = 1; f <= std::max(1, frames); ++f) {
            std::string file = frames > 0 ? o.name + std::to_string(f) + ".png" : o.name + ".png";
            std::string name = o.name;
            jobs.push_back({"rooms/" + file, o.w, o.h, false, "level objects", [name, f, frames](Image& i) {
                                DrawRoomObject(i, name, f, frames);
                            }});
        }
    }
    jobs.push_back({"rooms/scoreboard.png", panels::ScoreBoardW, panels::ScoreBoardH, false, "panel",
                    [](Image& i) { DrawScoreBoard(i); }});
    jobs.push_back({"rooms/gamepanel.png", panels::PanelW, panels::PanelH, false, "panel",
                    [](Image& i) { DrawGamePanel(i); }});
    jobs.push_back({"rooms/displej.png", 12, 80, false, "panel", [](Image& i) { DrawDivider(i); }});
}

// Name, width, height and number of frames of each object; 0 frames means a still picture. The
// list is static, so the returned reference stays valid. A new entry also needs a branch in
// DrawRoomObject.
const std::vector<RoomObject>& RoomObjects() {
    static const std::vector<RoomObject> objs = {
        {"wall_h", 256, 56, 0}, {"wall_v", 56, 256, 0},   {"wall_hs", 128, 56, 0}, {"wall_vs", 56, 128, 0},
        {"pillar", 80, 80, 0},  {"crate", 64, 64, 0},     {"barrel", 52, 52, 0},   {"toxicbarrel", 52, 52, 0},
        {"sandbags", 136, 48, 0}, {"pipe_h", 520, 40, 0}, {"pipe_v", 40, 400, 0},  {"grate", 96, 96, 0},
        {"drain", 64, 64, 0},   {"pump", 160, 120, 0},    {"railing_h", 200, 22, 0}, {"railing_v", 22, 200, 0},
        {"telepad", 100, 100, 0}, {"lamp", kLampSize, kLampSize, 8},  {"fan", 112, 112, 6},    {"sludge", 200, 130, 12},
        {"valve", 96, 96, 6},   {"box", 64, 64, 5},
    };
    return objs;
}

// Picks the drawing function by the exact name. A name without a branch draws nothing and raises
// no error, so its picture would be written as it came in. f counts from 1 to frames and matters
// only for the animated objects.
void DrawRoomObject(Image& img, const std::string& name, int f, int frames) {
    // Hashing the name gives each wall size and the pillar their own grain and cracks. The other
    // sprites do not use this seed.
    uint64_t seed = HashName(name);
    if (name == "wall_h" || name == "wall_v" || name == "wall_hs" || name == "wall_vs")
        ConcreteBlock(img, seed, true);
    else if (name == "pillar")
        ConcreteBlock(img, seed, false);
    else if (name == "crate") {
        img.Draw([&](cairo_t* cr) { Crate(cr, img.W(), img.H(), 0); });
        FinishSprite(img, 0, 5, 6, 0.45, 3);
    } else if (name == "barrel")
        Barrel(img, false);
    else if (name == "toxicbarrel")
        Barrel(img, true);
    else if (name == "sandbags")
        Sandbags(img);
    else if (name == "pipe_h")
        Pipe(img, true);
    else if (name == "pipe_v")
        Pipe(img, false);
    else if (name == "grate")
        Grate(img, false);
    else if (name == "drain")
        Grate(img, true);
    else if (name == "pump")
        Pump(img);
    else if (name == "railing_h")
        Railing(img, true);
    else if (name == "railing_v")
        Railing(img, false);
    else if (name == "telepad")
        TelePad(img);
    else if (name == "lamp")
        Lamp(img, f);
    else if (name == "fan")
        Fan(img, f, frames);
    else if (name == "sludge")
        SludgePoolObj(img, f, frames);
    else if (name == "valve")
        Valve(img, f, frames);
    else if (name == "box")
        BreakCrate(img, f, frames);
}

}  // namespace art

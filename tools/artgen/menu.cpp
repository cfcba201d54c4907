// Menu pictures, splash screens, the buttons of the menus and small widgets.
#include "jobs.h"
#include "panels.h"
#include "rooms.h"
#include "sprites.h"

#include <algorithm>

namespace art {

namespace {

// Paints the menu side of the game: full screens, the contents of the monitors, button animations
// and small widgets. AddMenuJobs at the end queues one job per file, and the draw function of a
// job later fills the canvas it is handed, so the painters keep no state between calls and take
// what varies, such as the frame or the screen number, as arguments. The larger screens are
// stacked back to front: Tunnel covers the canvas, then come pipes, monitors and brackets, then
// lettering and fighters. Boxes that several painters share come from panels, and fixed seeds make
// the random parts repeatable.
const Col kGreen = Hex(0x8be04e);
const Col kGlowGreen = Hex(0xc8f56a);
const Col kYellow = Hex(0xf2c230);
const Col kBlack = Hex(0x121518);
const Col kSteel = Hex(0x5f6b72);

// ---------------------------------------------------------------- scenery

// A brick tunnel seen from inside, a light at its far end.
void Tunnel(Image& img, double cx, double cy, uint64_t seed, double light = 1.0) {
    // The light factor scales the bricks, the glow and the far end of the sludge together, so one
    // tunnel serves bright and dim screens. The bricks and the glints draw from the same Rng, so a
    // change to the number of bricks also moves the glints.
    int W = img.W(), H = img.H();
    img.Draw([&](cairo_t* cr) {
        SetCol(cr, Hex(0x0d1013));
        cairo_paint(cr);
        Rng rng(seed);
        // rings of brick, from the mouth inwards
        for (int ring = 14; ring >= 1; --ring) {
            // Radii grow by 28 percent per ring, from about 77 for ring 1 to about 1900 for ring
            // 14, which gives the perspective. A brick covers 0.8 to 0.99 of its radius, while the
            // next smaller ring ends at 0.99 / 1.28 = 0.77, so a thin dark joint stays between
            // them.
            double r = 60 * std::pow(1.28, ring);
            // The outermost ring gets 0.18 and ring 1 about 0.69, so the bricks brighten towards
            // the far light. The factor light comes after the clamp and can still push the result
            // past 1.
            double shade = std::clamp(0.18 + 0.55 * (1.0 - ring / 14.0), 0.0, 1.0) * light;
            int bricks = 18 + ring * 3;
            for (int b = 0; b < bricks; ++b) {
                // Odd rings start half a brick later, so the joints of neighbouring rings do not
                // line up. A brick takes 92 percent of its share of the circle and the rest stays
                // dark as mortar.
                double a0 = (b + (ring % 2) * 0.5) / bricks * 2 * kPi, a1 = a0 + 2 * kPi / bricks * 0.92;
                double r0 = r * 0.8, r1 = r * 0.99;
                cairo_new_path(cr);
                cairo_arc(cr, cx, cy, r1, a0, a1);
                // Running the inner arc backwards closes the brick as a curved block. With the
                // forward direction the path would go round the long way and cross itself.
                cairo_arc_negative(cr, cx, cy, r0, a1, a0);
                cairo_close_path(cr);
                double v = shade * rng.Range(0.75, 1.1);
                cairo_set_source_rgb(cr, 0.2 * v + 0.02, 0.24 * v + 0.02, 0.27 * v + 0.03);
                cairo_fill(cr);
            }
        }
        // the light at the end
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 260);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 1, 0.7, 0.95 * light);
        cairo_pattern_add_color_stop_rgba(p, 0.25, 0.55, 0.88, 0.3, 0.55 * light);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.4, 0.15, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        // the flood: a sludge river along the floor of the tunnel
        cairo_move_to(cr, 0, H);
        // The two curves meet in a point 20 below the centre of the light, so the river narrows
        // towards it and widens to the full lower edge.
        cairo_curve_to(cr, W * 0.3, H * 0.8, cx - 40, cy + 60, cx, cy + 20);
        cairo_curve_to(cr, cx + 40, cy + 60, W * 0.7, H * 0.8, W, H);
        cairo_close_path(cr);
        cairo_pattern_t* s = cairo_pattern_create_linear(0, cy, 0, H);
        cairo_pattern_add_color_stop_rgba(s, 0, 0.75, 0.95, 0.45, 0.9 * light);
        cairo_pattern_add_color_stop_rgba(s, 0.3, 0.37, 0.75, 0.23, 0.85);
        cairo_pattern_add_color_stop_rgba(s, 1, 0.12, 0.28, 0.12, 0.95);
        cairo_set_source(cr, s);
        cairo_fill(cr);
        cairo_pattern_destroy(s);
        for (int i = 0; i < 60; ++i) {
            // Squaring t crowds the glints near the far end. Depth, spread and size all derive
            // from the same t: at t = 0 a glint is 6 by 1 and sits just below the light, at t = 1
            // it is 46 by 5 and lies at the lower edge.
            double t = rng.Uni();
            double y = cy + 30 + t * t * (H - cy - 30);
            double half = 20 + t * t * W * 0.45;
            double x = cx + rng.Range(-half, half) * 0.8;
            Ellipse(cr, x, y, 6 + t * 40, 1 + t * 4);
            cairo_set_source_rgba(cr, 0.85, 1, 0.7, 0.15 + 0.1 * rng.Uni());
            cairo_fill(cr);
        }
        // dark frame
        cairo_pattern_t* v = cairo_pattern_create_radial(cx, cy, 120, cx, cy, W * 0.75);
        cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.75);
        cairo_set_source(cr, v);
        cairo_paint(cr);
        cairo_pattern_destroy(v);
    });
    Noise(img, seed + 5, 0.03);
}

// Stencil lettering: bold letters cut by the bridges a stencil needs.
void StencilText(Image& img, const std::string& text, double size, double cx, double baseline, Col fill,
                 Col glow, double glowStrength, Font font = Font::Bold) {
    // The letters get a canvas of their own because the cuts below erase pixels. Done directly on
    // img, they would punch holes into the background; here the background shows through them.
    Image txt(img.W(), img.H());
    txt.Clear();
    txt.Draw([&](cairo_t* cr) {
        TextPath(cr, font, size, text, cx, baseline, 0.5);
        // The copy has to be taken before the fill, which uses the path up. The rim further down
        // needs the same outline again. The extents are measured before the fill for the same
        // reason.
        cairo_path_t* path = cairo_copy_path(cr);
        double x0, y0, x1, y1;
        cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
        Col hi = Shade(fill, 1.3), lo = Shade(fill, 0.7);
        cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
        cairo_pattern_add_color_stop_rgb(p, 0.5, fill.r, fill.g, fill.b);
        cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // stencil bridges: a horizontal cut through the middle and thin
        // vertical cuts at regular steps
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        double mid = y0 + (y1 - y0) * 0.52;
        cairo_rectangle(cr, x0 - 2, mid - size * 0.035, x1 - x0 + 4, size * 0.07);
        cairo_fill(cr);
        // The vertical cuts step by the font size and not by letter, so where they fall depends on
        // the text. At size 128 the first lies about 40 pixels from the left edge and the others
        // follow every 79, through the top 30 percent of the height.
        for (double x = x0 + size * 0.31; x < x1; x += size * 0.62) {
            cairo_rectangle(cr, x, y0 - 2, size * 0.045, (y1 - y0) * 0.3);
            cairo_fill(cr);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // edge shading: dark rim
        cairo_append_path(cr, path);
        cairo_set_line_width(cr, std::max(1.5, size * 0.025));
        cairo_set_source_rgba(cr, 0.03, 0.05, 0.03, 0.8);
        cairo_stroke(cr);
        cairo_path_destroy(path);
    });
    // The mask is taken from the finished letters, with cuts and rim, so glow and shadow have the
    // same gaps as the lettering.
    Mask m = AlphaOf(txt);
    if (glowStrength > 0) {
        Image g(img.W(), img.H());
        g.Clear();
        Glow(g, Dilate(m, 2), glow, static_cast<int>(size * 0.12), glowStrength);
        img.Over(g);
    }
    // drop shadow
    Image sh(img.W(), img.H());
    sh.Clear();
    PaintMask(sh, Blur(Shift(m, int(size * 0.05), int(size * 0.07)), 3), Col{0, 0, 0, 0.7}, false);
    img.Over(sh);
    img.Over(txt);
}

void PlainText(Image& img, const std::string& text, Font f, double size, double x, double y, double align, Col c,
               double shadow = 0.6) {
    // A shadow of 0 or less skips the first pass. The shadow lies 2 pixels to the lower right at
    // every size, and both passes take the same alignment, so the offset holds for centred and
    // right-aligned text as well.
    img.Draw([&](cairo_t* cr) {
        if (shadow > 0) {
            TextPath(cr, f, size, text, x + 2, y + 2, align);
            cairo_set_source_rgba(cr, 0, 0, 0, shadow);
            cairo_fill(cr);
        }
        TextPath(cr, f, size, text, x, y, align);
        SetCol(cr, c);
        cairo_fill(cr);
    });
}

void Monitor(cairo_t* cr, panels::Box m) {
    // the frame of a wall monitor; the screen itself is left dark
    const double x = m.x, y = m.y, w = m.w, h = m.h;
    // The box passed in is the screen area. Frame and glass are derived from it in panels, so
    // these pictures and other code that uses the same helpers agree on the place of the screen.
    const panels::Box frame = panels::FrameOf(m), glass = panels::GlassOf(m);
    // The plate seed is a constant, so two monitors on one screen share it.
    MetalPlate(cr, frame.x, frame.y, frame.w, frame.h, 16, Hex(0x3a4349), 7001);
    RoundRect(cr, glass.x, glass.y, glass.w, glass.h, 8);
    SetCol(cr, Hex(0x080a0b));
    cairo_fill(cr);
    for (double rx : {x - 14, x + w + 14})
        for (double ry : {y - 14, y + h + 14}) Rivet(cr, rx, ry, 3.5);
    HazardBand(cr, x + w * 0.3, y + h + 12, w * 0.4, 8, 8);
}

// An empty bracket still looks built: a vent grille with a stencilled number.
void VentBracket(cairo_t* cr, panels::Box b, uint64_t seed, const char* mark) {
    // The layers go from the plate to the dark recess to the slats. The slats are 4 high at steps
    // of 9, which leaves 5 dark pixels between them; a bracket 100 high gets 6 slats, at offsets
    // 24 to 69.
    const double x = b.x, y = b.y, w = b.w, h = b.h;
    MetalPlate(cr, x, y, w, h, 12, Hex(0x2e363b), seed);
    RoundRect(cr, x + 18, y + 18, w - 36, h - 36, 6);
    SetCol(cr, Hex(0x0c0f11));
    cairo_fill(cr);
    for (double yy = y + 24; yy < y + h - 24; yy += 9) {
        RoundRect(cr, x + 24, yy, w - 48, 4, 2);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, yy, 0, yy + 4);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.4, 0.43);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.16, 0.18, 0.2);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    for (double rx : {x + 9, x + w - 9})
        for (double ry : {y + 9, y + h - 9}) Rivet(cr, rx, ry, 2.5);
    // The mark is right-aligned with its baseline 4 pixels above the lower edge, below the recess
    // that ends 18 pixels above it.
    TextPath(cr, Font::Condensed, 14, mark, x + w - 14, y + h - 4, 1.0);
    cairo_set_source_rgba(cr, 0.95, 0.76, 0.19, 0.55);
    cairo_fill(cr);
}

void Pipes(cairo_t* cr, uint64_t seed, int W, int H) {
    // Even turns give horizontal pipes and odd turns vertical ones, so there are four of the first
    // and three of the second, and later pipes cross over earlier ones. Both sides should be
    // larger than 80, because positions are drawn between 40 and the side minus 40.
    Rng rng(seed);
    for (int i = 0; i < 7; ++i) {
        bool horiz = i % 2 == 0;
        double pos = horiz ? rng.Range(40, H - 40) : rng.Range(40, W - 40);
        double th = rng.Range(14, 30);
        if (horiz)
            cairo_rectangle(cr, 0, pos, W, th);
        else
            cairo_rectangle(cr, pos, 0, th, H);
        // The gradient runs across the thickness of the pipe, dark at both edges with a highlight
        // at 35 percent, which makes the flat rectangle look round.
        cairo_pattern_t* p = horiz ? cairo_pattern_create_linear(0, pos, 0, pos + th)
                                   : cairo_pattern_create_linear(pos, 0, pos + th, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.12, 0.14, 0.15);
        cairo_pattern_add_color_stop_rgb(p, 0.35, 0.34, 0.38, 0.4);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.07, 0.08, 0.09);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

void Fighter(Image& img, double x, double y, double scale, int weapon, int dir, int frame, int colour = 0) {
    // The figure is drawn and recoloured on its own canvas, so the recolouring cannot touch red
    // pixels already in the picture.
    Image f(100, 100);
    DrawPlayer(f, weapon, dir, frame);
    RecolourPlayer(f, colour);
    img.Draw([&](cairo_t* cr) {
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        // The offset of -50 puts the middle of the 100x100 sprite on (x, y). Since it is applied
        // inside the scaling, the point stays the centre at any scale: at 1.9 the sprite covers 95
        // pixels to each side.
        cairo_set_source_surface(cr, f.Surface(), -50, -50);
        cairo_paint(cr);
    });
}

// ---------------------------------------------------------------- full screens

void DrawMenuBackground(Image& img) {
    Tunnel(img, 512, 330, 9001, 0.8);
    img.Draw([&](cairo_t* cr) {
        Pipes(cr, 9002, img.W(), img.H());
        // The veil dims the tunnel and the pipes. The monitor, the brackets and the hazard bands
        // come after it and keep their full brightness.
        cairo_set_source_rgba(cr, 0.04, 0.05, 0.06, 0.2);
        cairo_paint(cr);
        Monitor(cr, panels::MenuMonitor);
        // brackets that carry the side buttons
        const char* marks[4] = {"V-01", "V-02", "V-03", "V-04"};
        for (int i = 0; i < 4; ++i) VentBracket(cr, panels::MenuBrackets[i], 9010 + i, marks[i]);
        HazardBand(cr, 0, 0, 1024, 10, 14);
        // The band is 10 high and ends at 768. It is placed for the 1024x768 canvas that
        // AddMenuJobs asks for and does not follow the size of the image.
        HazardBand(cr, 0, 758, 1024, 10, 14);
    });
    StencilText(img, "ZORBINFRAY", 40, 190, 730, kGreen, kGlowGreen, 1.0);
}

void DrawLobbyBackground(Image& img) {
    // The lobby uses less light and a stronger veil than the main menu, 0.4 and 0.45 against 0.8
    // and 0.2, so the scenery steps back behind the two consoles.
    Tunnel(img, 512, 300, 9101, 0.4);
    img.Draw([&](cairo_t* cr) {
        Pipes(cr, 9102, img.W(), img.H());
        cairo_set_source_rgba(cr, 0.04, 0.05, 0.06, 0.45);
        cairo_paint(cr);
        // the two consoles: players and levels above, the chat below
        Monitor(cr, panels::LobbyMonitor);
        Monitor(cr, panels::ChatMonitor);
        VentBracket(cr, panels::LobbyBrackets[0], 9113, "L-03");
        VentBracket(cr, panels::LobbyBrackets[1], 9110, "L-01");
        VentBracket(cr, panels::LobbyBrackets[2], 9111, "L-02");
        HazardBand(cr, 0, 0, 1024, 10, 14);
    });
    StencilText(img, "LOBBY", 44, 520, 196, kGreen, kGlowGreen, 0.9);
}

void DrawTitle(Image& img) {
    Tunnel(img, 512, 400, 9201, 1.0);
    StencilText(img, "ZORBINFRAY", 128, 512, 300, kGreen, kGlowGreen, 1.6);
    PlainText(img, "SEWER OVERFLOW CHAMPIONSHIP", Font::Condensed, 30, 512, 360, 0.5, kYellow);
    // The fighters come after the lettering and overlap in call order. The third one is smaller
    // and higher up, and is painted last, so it lies on top wherever they meet.
    Fighter(img, 300, 600, 1.9, 2, 2, 2, 0);
    Fighter(img, 724, 610, 1.9, 4, 1, 4, 2);
    Fighter(img, 512, 520, 1.6, 5, 3, 0, 3);
}

void DrawMakersLogo(Image& img) {
    img.Draw([&](cairo_t* cr) {
        SetCol(cr, Hex(0x0b0d0f));
        cairo_paint(cr);
        // the mark: a valve wheel inside a drop
        double cx = 512, cy = 330;
        cairo_move_to(cr, cx, cy - 150);
        // The outline starts at the tip, swings out to the right, follows the lower half circle
        // and returns mirrored. The first curve ends at (cx + 120, cy + 50), exactly where the arc
        // begins; if the two move apart, Cairo joins them with a straight line.
        cairo_curve_to(cr, cx + 40, cy - 80, cx + 120, cy - 10, cx + 120, cy + 50);
        cairo_arc(cr, cx, cy + 50, 120, 0, kPi);
        cairo_curve_to(cr, cx - 120, cy - 10, cx - 40, cy - 80, cx, cy - 150);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - 150, 0, cy + 170);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.78, 0.96, 0.42);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.2, 0.5, 0.15);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // From here on the origin is the centre of the round part, and this stays so until the
        // callback ends. The wheel is painted in the background colour, so it looks cut out of the
        // drop.
        cairo_translate(cr, cx, cy + 50);
        Ellipse(cr, 0, 0, 70, 70);
        cairo_set_line_width(cr, 16);
        SetCol(cr, Hex(0x0b0d0f));
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            // Cairo keeps the current path through save and restore, so the three turned bars add
            // up to one path and are filled together after the loop. Only the rotation is undone
            // in each turn.
            cairo_save(cr);
            cairo_rotate(cr, i * kPi / 3);
            cairo_rectangle(cr, -70, -7, 140, 14);
            cairo_restore(cr);
        }
        cairo_fill(cr);
        Ellipse(cr, 0, 0, 18, 18);
        cairo_fill(cr);
    });
    PlainText(img, "VELMORA WORKS", Font::Bold, 58, 512, 620, 0.5, Hex(0xe6ecef), 0);
    PlainText(img, "games from below the street", Font::Condensed, 24, 512, 665, 0.5, Hex(0x7d8a92), 0);
}

void DrawThanks(Image& img) {
    Tunnel(img, 512, 380, 9301, 0.8);
    StencilText(img, "THANKS FOR PLAYING", 76, 512, 250, kGreen, kGlowGreen, 1.2);
    PlainText(img, "The overflow is under control. For now.", Font::Condensed, 30, 512, 310, 0.5, kYellow);
    Fighter(img, 430, 560, 1.7, 1, 4, 0, 3);
    Fighter(img, 600, 560, 1.7, 3, 4, 0, 4);
}

void DrawCredits(Image& img) {
    Tunnel(img, 512, 384, 9401, 0.3);
    img.Draw([&](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_paint(cr);
        // The screen runs from 212 to 812, so it is centred on 512 like the text, and from 170 to
        // 640, which takes in the last line at 622.
        Monitor(cr, {212, 170, 600, 470});
    });
    StencilText(img, "CREDITS", 70, 512, 130, kGreen, kGlowGreen, 1.0);
    const char* lines[][2] = {{"Game design and code", "the Velmora Works crew"},
                              {"Pictures", "drawn by our own generator"},
                              {"Sound and music", "synthesised in our workshop"},
                              {"Levels", "eight sewers, hand-built"},
                              {"Font", "DejaVu Sans Bold"},
                              {"Testing", "every rat in the overflow"},
                              {"", ""},
                              {"Press any key to return", ""}};
    double y = 230;
    for (auto& l : lines) {
        if (l[0][0]) {
            PlainText(img, l[0], Font::Condensed, 26, 512, y, 0.5, kYellow, 0.4);
            if (l[1][0]) PlainText(img, l[1], Font::Bold, 22, 512, y + 28, 0.5, Hex(0xdfe6e9), 0.4);
        }
        y += 56;
    }
}

// ---------------------------------------------------------------- info screens (monitor contents)

void InfoBase(Image& img, uint64_t seed, const std::string& title) {
    img.Draw([&](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_radial(img.W() * 0.5, img.H() * 0.45, 20, img.W() * 0.5,
                                                         img.H() * 0.5, img.W() * 0.7);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.06, 0.12, 0.08);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.01, 0.03, 0.02);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        // a faint grid like an old control screen
        cairo_set_line_width(cr, 1);
        for (double x = 0; x < img.W(); x += 24) {
            // The half pixel puts a line of width 1 on the centre of a pixel column. On whole
            // coordinates it would spread over two columns and look blurred.
            cairo_move_to(cr, x + 0.5, 0);
            cairo_line_to(cr, x + 0.5, img.H());
        }
        for (double y = 0; y < img.H(); y += 24) {
            cairo_move_to(cr, 0, y + 0.5);
            cairo_line_to(cr, img.W(), y + 0.5);
        }
        // All grid lines are stroked as one path, so the crossings get the same faint 7 percent as
        // the rest and do not show up as brighter dots.
        cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.07);
        cairo_stroke(cr);
        TextPath(cr, Font::Mono, 16, title, 14, 24, 0);
        cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.9);
        cairo_fill(cr);
    });
    (void)seed;
}

// The monitors are old green phosphor screens: everything on them is shown
// in shades of one green.
void Phosphor(Image& img) {
    // The loop below bypasses Cairo and works on the pixels in memory, so pending drawing has to
    // be flushed first, and MarkDirty afterwards tells Cairo that its surface has changed.
    img.Flush();
    for (int y = 0; y < img.H(); ++y) {
        uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x) {
            uint32_t p = row[x];
            double r = ((p >> 16) & 255) / 255.0, g = ((p >> 8) & 255) / 255.0, b = (p & 255) / 255.0;
            // The weights add up to 1, so white gives 1. The power of 0.8 lifts the middle tones.
            double l = std::clamp(0.35 * r + 0.5 * g + 0.15 * b, 0.0, 1.0);
            double t = std::pow(l, 0.8);
            // Red and blue grow with the square of t but green grows linearly, so middle tones are
            // deep green and bright ones go pale. Black becomes (5, 13, 8) and white (163, 250,
            // 97). The alpha is forced to full, which fits because InfoBase has covered the whole
            // picture.
            double R = 0.02 + 0.62 * t * t, G = 0.05 + 0.93 * t, B = 0.03 + 0.35 * t * t;
            auto q = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
            row[x] = 0xff000000u | (q(R) << 16) | (q(G) << 8) | q(B);
        }
    }
    img.MarkDirty();
}

void ScanLines(Image& img) {
    img.Draw([&](cairo_t* cr) {
        // Darkens one pixel row in three by a quarter. The rectangles form one path with a single
        // fill, and the vignette then covers the whole image.
        for (double y = 0; y < img.H(); y += 3) cairo_rectangle(cr, 0, y, img.W(), 1);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
        cairo_fill(cr);
        cairo_pattern_t* v = cairo_pattern_create_radial(img.W() / 2.0, img.H() / 2.0, img.H() * 0.3, img.W() / 2.0,
                                                         img.H() / 2.0, img.W() * 0.62);
        cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.55);
        cairo_set_source(cr, v);
        cairo_paint(cr);
        cairo_pattern_destroy(v);
    });
}

void DrawInfo(Image& img, int which) {
    static const char* titles[6] = {"> SEWER CONTROL / STATUS", "> SINGLE SHIFT", "> NETWORK SHIFT",
                                    "> MAINTENANCE", "> CREW ROSTER", "> EVACUATION"};
    static const char* marks[6] = {"", "SOLO", "LAN", "SETUP", "CREW", "EXIT"};
    // The screen number must be 0 to 5, since it indexes both tables. Its order is that of the
    // file names in AddMenuJobs, so a new screen has to go into the tables, the switch and that
    // list at the same place.
    InfoBase(img, 9500 + which, titles[which]);
    double W = img.W(), H = img.H();
    // Screen 0 has an empty mark and skips the large faint word. On the others it lies beneath the
    // drawing of the switch below.
    if (marks[which][0]) {
        img.Draw([&](cairo_t* cr) {
            TextPath(cr, Font::Bold, 64, marks[which], W - 16, H - 18, 1.0);
            cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.16);
            cairo_fill(cr);
        });
    }
    switch (which) {
        case 0:  // a schematic of the tunnels in the lower corner
            img.Draw([&](cairo_t* cr) {
                cairo_set_line_width(cr, 3);
                cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.35);
                cairo_move_to(cr, W - 110, H - 8);
                cairo_line_to(cr, W - 110, H - 28);
                cairo_line_to(cr, W - 30, H - 28);
                cairo_line_to(cr, W - 30, H - 8);
                cairo_move_to(cr, W - 110, H - 28);
                cairo_line_to(cr, W - 190, H - 28);
                cairo_stroke(cr);
                for (auto pt : {std::pair{W - 110, H - 28}, std::pair{W - 30, H - 28}, std::pair{W - 190, H - 28}}) {
                    Ellipse(cr, pt.first, pt.second, 6, 6);
                    cairo_set_source_rgba(cr, 0.78, 0.96, 0.42, 0.7);
                    cairo_fill(cr);
                }
            });
            break;
        case 1:
            Fighter(img, W * 0.5, H * 0.55, 1.6, 2, 2, 2);
            Fighter(img, W * 0.8, H * 0.62, 1.2, 3, 1, 0);
            break;
        case 2:
            // The figures stand at 0.2, 0.4, 0.6 and 0.8 of the width and carry weapons 1 to 4.
            // The three arcs below use the same steps, so arc i joins figure i to its right
            // neighbour.
            for (int i = 0; i < 4; ++i) Fighter(img, W * (0.2 + i * 0.2), H * 0.62, 1.0, i + 1, 3, 0);
            img.Draw([&](cairo_t* cr) {
                cairo_set_line_width(cr, 2);
                cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.45);
                for (int i = 0; i < 3; ++i) {
                    cairo_move_to(cr, W * (0.2 + i * 0.2), H * 0.4);
                    cairo_curve_to(cr, W * (0.25 + i * 0.2), H * 0.3, W * (0.35 + i * 0.2), H * 0.3,
                                   W * (0.4 + i * 0.2), H * 0.4);
                }
                cairo_stroke(cr);
            });
            break;
        case 3:
            img.Draw([&](cairo_t* cr) {
                for (int i = 0; i < 3; ++i) {
                    double gx = W * (0.25 + i * 0.25), gy = H * 0.58, r = 44;
                    Ellipse(cr, gx, gy, r, r);
                    cairo_set_line_width(cr, 4);
                    cairo_set_source_rgba(cr, 0.55, 0.88, 0.3, 0.6);
                    cairo_stroke(cr);
                    // The needles point to 0.8, 1.15 and 1.5 times pi. With y pointing down the
                    // last one stands straight up, and the other two lean to the left.
                    double a = kPi * (0.8 + 0.35 * i);
                    cairo_move_to(cr, gx, gy);
                    cairo_line_to(cr, gx + std::cos(a) * r * 0.85, gy + std::sin(a) * r * 0.85);
                    cairo_set_line_width(cr, 3);
                    SetCol(cr, kYellow);
                    cairo_stroke(cr);
                }
            });
            break;
        case 4:
            for (int i = 0; i < 5; ++i) Fighter(img, W * (0.14 + i * 0.18), H * 0.7, 0.9, (i % 5) + 1, 3, 0);
            break;
        case 5:
            img.Draw([&](cairo_t* cr) {
                // an exit sign with a running figure arrow
                RoundRect(cr, W * 0.3, H * 0.45, W * 0.4, H * 0.3, 10);
                cairo_set_source_rgba(cr, 0.35, 0.75, 0.25, 0.8);
                cairo_fill(cr);
                cairo_move_to(cr, W * 0.42, H * 0.6);
                cairo_line_to(cr, W * 0.58, H * 0.6);
                cairo_move_to(cr, W * 0.53, H * 0.53);
                cairo_line_to(cr, W * 0.6, H * 0.6);
                cairo_line_to(cr, W * 0.53, H * 0.67);
                cairo_set_line_width(cr, 8);
                SetCol(cr, Hex(0xeaffea));
                cairo_stroke(cr);
            });
            break;
    }
    // The colours used above, such as the yellow needles and the suits, survive just as
    // brightness. The scan lines follow the conversion, because otherwise the tone curve would
    // change their strength.
    Phosphor(img);
    ScanLines(img);
}

// ---------------------------------------------------------------- buttons

enum class Mech { Gear, Lever, Beacon, Key, Chevron, Wheel, Piston, Plus, Coupling };

// A button's look; its size and caption well are those of its plate.
struct ButtonSpec {
    const char* folder;
    int frames;
    Mech mech;
    const panels::ButtonPlate& Plate() const { return *panels::PlateOf(folder); }
};

void CaptionWell(cairo_t* cr, panels::Box well) {
    RoundRect(cr, well.x, well.y, well.w, well.h, 6);
    // The gradient is darker at the top than at the bottom, as in a hollow lit from above, so the
    // well looks sunk into the plate. The path is kept after the fill for the thin edge.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, well.y, 0, well.Bottom());
    cairo_pattern_add_color_stop_rgb(p, 0, 0.03, 0.04, 0.04);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.09, 0.11, 0.11);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
    cairo_stroke(cr);
}

void Lamp(cairo_t* cr, double x, double y, double r, double on, Col c) {
    Ellipse(cr, x, y, r + 2, r + 2);
    SetCol(cr, Hex(0x15191c));
    cairo_fill(cr);
    // The value on runs from 0 to 1 and blends from a quarter-bright version of c to c itself, so
    // an unlit lamp still shows its colour.
    Col lit = Mix(Shade(c, 0.25), c, on);
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r);
    Col hi = Shade(lit, 1.4);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lit.r * 0.7, lit.g * 0.7, lit.b * 0.7);
    Ellipse(cr, x, y, r, r);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The halo reaches three times the radius and fades with on. Lamps that are practically off
    // skip it, and with it the extra gradient.
    if (on > 0.05) {
        cairo_pattern_t* g = cairo_pattern_create_radial(x, y, r, x, y, r * 3);
        cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.45 * on);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
        Ellipse(cr, x, y, r * 3, r * 3);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

void GearShape(cairo_t* cr, double x, double y, double r, double ang, int teeth) {
    cairo_new_path(cr);
    // A tooth takes four points, two at the full radius and two at 0.82 of it. With 10 teeth that
    // is 40 points 9 degrees apart, so tops, gaps and flanks are equally wide in angle.
    for (int i = 0; i < teeth * 4; ++i) {
        double a = ang + i * 2 * kPi / (teeth * 4);
        double rr = (i % 4 < 2) ? r : r * 0.82;
        cairo_line_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    FillLit(cr, Hex(0x8d989e), 0, 0, 0, 0, 1.3, 0.55);
    cairo_set_line_width(cr, 1.5);
    SetCol(cr, Hex(0x15191c));
    cairo_stroke(cr);
    Ellipse(cr, x, y, r * 0.35, r * 0.35);
    SetCol(cr, Hex(0x1c2226));
    cairo_fill(cr);
    Ellipse(cr, x, y, r * 0.15, r * 0.15);
    SetCol(cr, kGreen);
    cairo_fill(cr);
}

void HandWheel(cairo_t* cr, double x, double y, double r, double ang, Col c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, ang);
    Ellipse(cr, 0, 0, r, r);
    // The same circle is stroked twice: the wide dark stroke leaves a rim on both sides of the
    // narrower coloured one. At r = 40 the widths are 12 and 8, so the rim is 2 pixels.
    cairo_set_line_width(cr, r * 0.3);
    SetCol(cr, Hex(0x15191c));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, r * 0.2);
    SetCol(cr, c);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        // Three full diameters 60 degrees apart make six arms. The points are turned as they are
        // added, so the restore does not bend them back, and one stroke draws them all.
        cairo_rotate(cr, i * kPi / 3);
        cairo_move_to(cr, -r, 0);
        cairo_line_to(cr, r, 0);
        cairo_restore(cr);
    }
    cairo_set_line_width(cr, r * 0.16);
    SetCol(cr, Shade(c, 0.8));
    cairo_stroke(cr);
    Ellipse(cr, 0, 0, r * 0.22, r * 0.22);
    FillLit(cr, Hex(0xa9b3b8), 0, 0, 0, 0, 1.3, 0.55);
    cairo_restore(cr);
}

// k: 0 at rest .. 1 fully animated; phase: running loop position
void Mechanism(cairo_t* cr, Mech m, double x, double y, double w, double h, double k, double phase) {
    switch (m) {
        case Mech::Gear:
            GearShape(cr, x + w * 0.36, y + h * 0.5, std::min(w, h) * 0.32, phase, 10);
            // The small gear turns against the large one and faster by 10/7, so the teeth pass at
            // the same rate. When the large one moves by one tooth, 36 degrees, the small one
            // moves by 51.4, which is one of its 7 teeth.
            GearShape(cr, x + w * 0.72, y + h * 0.42, std::min(w, h) * 0.2, -phase * (10.0 / 7.0) + 0.2, 7);
            Lamp(cr, x + w * 0.85, y + h * 0.85, 5, k, kGreen);
            break;
        case Mech::Lever: {
            double px = x + w * 0.5, py = y + h * 0.8;
            RoundRect(cr, px - 16, py - 6, 32, 14, 4);
            FillLit(cr, Hex(0x3a4349), 0, 0, 0, 0, 1.3, 0.6);
            // The lever swings 0.7 radians, about 40 degrees, to either side of upright: to the
            // left at k = 0, upright at 0.5 and to the right at 1.
            double a = -kPi / 2 + (-0.7 + 1.4 * k);
            double ex = px + std::cos(a) * h * 0.7, ey = py + std::sin(a) * h * 0.7;
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, px, py);
            cairo_line_to(cr, ex, ey);
            cairo_set_line_width(cr, 9);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke_preserve(cr);
            cairo_set_line_width(cr, 6);
            SetCol(cr, Hex(0xa9b3b8));
            cairo_stroke(cr);
            Ellipse(cr, ex, ey, 8, 8);
            FillLit(cr, Mix(Hex(0x3c4a40), kGreen, k), 0, 0, 0, 0, 1.4, 0.55);
            cairo_set_line_width(cr, 1.5);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke(cr);
            break;
        }
        case Mech::Beacon: {
            double bx = x + w / 2, by = y + h / 2, r = std::min(w, h) * 0.42;
            Ellipse(cr, bx, by, r, r);
            FillLit(cr, Hex(0x3a4349), 0, 0, 0, 0, 1.3, 0.6);
            Ellipse(cr, bx, by, r * 0.75, r * 0.75);
            Col amber = Mix(Hex(0x5a4a18), kYellow, k);
            FillLit(cr, amber, 0, 0, 0, 0, 1.4, 0.6);
            if (k > 0.05) {
                cairo_save(cr);
                cairo_translate(cr, bx, by);
                cairo_rotate(cr, phase);
                // The light beam is a wedge of 0.7 radians that reaches 2.2 times the radius and
                // so falls beyond the housing. It turns with phase, its strength follows k, and at
                // rest it is left out.
                cairo_move_to(cr, 0, 0);
                cairo_arc(cr, 0, 0, r * 2.2, -0.35, 0.35);
                cairo_close_path(cr);
                cairo_set_source_rgba(cr, 1, 0.9, 0.4, 0.35 * k);
                cairo_fill(cr);
                cairo_restore(cr);
            }
            break;
        }
        case Mech::Chevron:
            for (int i = 0; i < 4; ++i) {
                double cxp = x + w * (0.2 + i * 0.2);
                // A wave runs over the four chevrons: chevron i is brightest when phase is i *
                // 1.2, so the light moves right as phase grows. The factor stays between 0.35 and
                // 1, which keeps all of them glowing while k is 1.
                double lit = k * (0.35 + 0.65 * (0.5 + 0.5 * std::cos(phase - i * 1.2)));
                cairo_move_to(cr, cxp - 8, y + h * 0.2);
                cairo_line_to(cr, cxp + 8, y + h * 0.5);
                cairo_line_to(cr, cxp - 8, y + h * 0.8);
                cairo_set_line_width(cr, 7);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                SetCol(cr, Mix(Hex(0x24302a), kGreen, lit));
                cairo_stroke(cr);
            }
            break;
        case Mech::Wheel:
            HandWheel(cr, x + w / 2, y + h / 2, std::min(w, h) * 0.4, phase, Mix(Hex(0x8a3030), Hex(0xd04a3a), k));
            break;
        case Mech::Piston: {
            // The stroke grows with k, and the cosine makes it pump between 60 and 100 percent of
            // its length. The rod and the head below both use ext, so they move as one.
            double ext = k * h * 0.45 * (0.8 + 0.2 * std::cos(phase));
            RoundRect(cr, x + w * 0.3, y, w * 0.4, h * 0.35, 4);
            FillLit(cr, Hex(0x56636b), 0, 0, 0, 0, 1.3, 0.6);
            cairo_rectangle(cr, x + w * 0.45, y + h * 0.35, w * 0.1, ext + 4);
            FillLit(cr, Hex(0xa9b3b8), 0, 0, 0, 0, 1.3, 0.6);
            RoundRect(cr, x + w * 0.2, y + h * 0.38 + ext, w * 0.6, h * 0.2, 5);
            FillLit(cr, Mix(Hex(0x5a4a18), kYellow, 0.4 + 0.6 * k), 0, 0, 0, 0, 1.3, 0.6);
            cairo_set_line_width(cr, 1.5);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke(cr);
            break;
        }
        case Mech::Plus: {
            // This layout calls Mechanism again for the valve with a width of 1.2 * h. That is
            // below the limit of 3 * h, so the inner call takes the round branch and the recursion
            // ends after one step.
            if (w > h * 3) {
                // a wide strip: a row of lamps that fill up, then the plus valve
                for (int i = 0; i < 5; ++i)
                    Lamp(cr, x + w * 0.12 + i * w * 0.11, y + h / 2, std::min(5.0, h * 0.25),
                         std::clamp(k * 5 - i, 0.0, 1.0), kGreen);
                Mechanism(cr, Mech::Plus, x + w * 0.68, y, h * 1.2, h, k, phase);
                break;
            }
            double cxp = x + w / 2, cyp = y + h / 2, r = std::min(w, h) * 0.42;
            Ellipse(cr, cxp, cyp, r, r);
            FillLit(cr, Mix(Hex(0x24302a), Hex(0x3e7a34), k), 0, 0, 0, 0, 1.3, 0.55);
            cairo_set_line_width(cr, 2);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke(cr);
            cairo_save(cr);
            cairo_translate(cr, cxp, cyp);
            cairo_rotate(cr, phase * 0.5);
            cairo_rectangle(cr, -r * 0.15, -r * 0.6, r * 0.3, r * 1.2);
            cairo_rectangle(cr, -r * 0.6, -r * 0.15, r * 1.2, r * 0.3);
            SetCol(cr, Mix(Hex(0x6a7a70), kGlowGreen, k));
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        }
        case Mech::Coupling: {
            // The halves slide together as k rises. With w = 100 each face is 20 pixels from the
            // centre at rest and 2 when coupled. The outer ends stay fixed, so the rods get longer
            // rather than move.
            double gap = (1 - k) * w * 0.18;
            for (int s = -1; s <= 1; s += 2) {
                double px = x + w / 2 + s * (gap + w * 0.02);
                double ox = s < 0 ? x + 4 : px;
                double len = s < 0 ? px - x - 4 : x + w - 4 - px;
                cairo_rectangle(cr, ox, y + h * 0.3, len, h * 0.4);
                cairo_pattern_t* p = cairo_pattern_create_linear(0, y + h * 0.3, 0, y + h * 0.7);
                cairo_pattern_add_color_stop_rgb(p, 0, 0.3, 0.34, 0.37);
                cairo_pattern_add_color_stop_rgb(p, 0.35, 0.7, 0.75, 0.78);
                cairo_pattern_add_color_stop_rgb(p, 1, 0.18, 0.2, 0.22);
                cairo_set_source(cr, p);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
                cairo_rectangle(cr, px - (s < 0 ? 8 : 0), y + h * 0.2, 8, h * 0.6);
                FillLit(cr, Hex(0x56636b), 0, 0, 0, 0, 1.3, 0.6);
            }
            Lamp(cr, x + w / 2, y + h * 0.12, 4, k, kGreen);
            break;
        }
        // A key has no moving part. DrawButton paints its cap and leaves the callback before it
        // would get here.
        case Mech::Key:
            break;
    }
}

void DrawButton(Image& img, const ButtonSpec& b, int frame) {
    double w = img.W(), h = img.H();
    // The caption well comes from the plate table. Its centre decides below whether the mechanism
    // goes above or beneath the caption.
    const panels::Box well = b.Plate().well;
    double cy = well.y + well.h / 2.0;
    // how far the animation is: rises over the first half, then stays up
    double k = b.frames > 1 ? std::min(1.0, frame / (b.frames * 0.5)) : 0;
    double phase = frame * 0.9;
    if (std::string(b.folder) == "settings") {
        // intro 0-7, loop 8-12 (one tooth step each), outro 13-18 back to rest
        if (frame <= 7)
            k = frame / 7.0;
        else if (frame <= 12)
            k = 1;
        else
            k = std::max(0.0, 1 - (frame - 12) / 6.0);
        // A loop frame turns the large gear by 7.2 degrees, so five of them make up one tooth and
        // frame 8 can follow frame 12 without a jump. The outro carries on from the angle of frame
        // 12 and slows down to 0.05 radians per frame.
        phase = frame <= 12 ? frame * (2 * kPi / 10 / 5) : 12 * (2 * kPi / 50) + (frame - 12) * 0.05;
    }
    if (std::string(b.folder) == "play" || std::string(b.folder) == "kick") {
        k = frame < 4 ? frame / 4.0 : 1;
        // 1.57 is about a quarter turn, so frames 4 to 7 make one full cycle while k stays at 1
        // and can be repeated as a loop.
        phase = frame * 1.57;
    }
    Image base(img.W(), img.H());
    base.Clear();
    base.Draw([&](cairo_t* cr) {
        if (b.mech == Mech::Key) {
            RoundRect(cr, 1, 1, w - 5, h - 5, 6);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
            double lift = 0.04 * k;
            cairo_pattern_add_color_stop_rgb(p, 0, 0.86 + lift, 0.89 + lift, 0.9 + lift);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.56 + lift, 0.6 + lift, 0.62 + lift);
            cairo_set_source(cr, p);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(p);
            cairo_set_line_width(cr, 2);
            SetCol(cr, Mix(Hex(0x1a1f22), kGreen, k));
            cairo_stroke(cr);
            RoundRect(cr, 4, 3, w - 11, h * 0.3, 4);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
            cairo_fill(cr);
            // Leaves just the callback; base is still copied onto img at the end.
            return;
        }
        // The seed depends on the folder alone, so all frames of a button share it and the plate
        // does not flicker during the animation.
        MetalPlate(cr, 2, 2, w - 8, h - 8, 10, kSteel, HashName(b.folder));
        for (double x : {12.0, w - 18})
            for (double y : {12.0, h - 18}) Rivet(cr, x, y, 2.6);
        // the mechanism lives away from the caption
        double mx = 14, my = 14, mw = w - 34, mh = h - 34;
        double capTop = cy - 17, capBot = cy + 17;
        // Compares the room above the caption with the room below it, taking the caption as 34
        // high. With h = 100 and cy = 70 there are 39 pixels above and none below, so the
        // mechanism gets y 14 to 49. With cy = 30 it gets 51 to 80 instead.
        if (capTop - my > my + mh - capBot) {
            mh = capTop - my - 4;
        } else {
            my = capBot + 4;
            mh = h - 20 - my;
        }
        if (std::string(b.folder) == "credits") {
            // the caption fills the left half; the switch sits on the right
            mx = w * 0.55;
            mw = w * 0.38;
            my = 14;
            mh = h - 34;
        }
        // Without more than 12 pixels of height there is no room for a mechanism, and the button
        // keeps its plate, caption well and edge light.
        if (mh > 12) Mechanism(cr, b.mech, mx, my, mw, mh, k, phase);
        CaptionWell(cr, well);
        // an edge light that warms up while hovered
        RoundRect(cr, 3.5, 3.5, w - 11, h - 11, 9);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgba(cr, kGreen.r, kGreen.g, kGreen.b, 0.55 * k);
        cairo_stroke(cr);
    });
    img.Over(base);
}

// Frames is the number of files per button, so this table yields 90 pictures. The frame limits
// written into DrawButton for settings, play and kick have to be kept in step with the counts
// here.
const ButtonSpec kButtons[] = {
    {"settings", 20, Mech::Gear},   {"credits", 8, Mech::Lever},  {"quit", 8, Mech::Beacon},
    {"keys", 6, Mech::Key},         {"ok", 8, Mech::Lever},       {"cancel", 8, Mech::Wheel},
    {"create", 8, Mech::Plus},      {"join", 8, Mech::Coupling},  {"play", 8, Mech::Chevron},
    {"kick", 8, Mech::Piston},
};

// ---------------------------------------------------------------- double button, power, widgets

void DrawDouble(Image& img, int half, int frame, int frames) {
    double w = img.W(), h = img.H();
    // A negative half means that neither side is hovered and k is 0. Otherwise frame counts from 1
    // to frames, so the first picture is already one step in and the last one is fully lit.
    double k = half < 0 ? 0 : double(frame) / frames;
    img.Draw([&](cairo_t* cr) {
        // a plate hanging from the ceiling on two chains
        for (double x : {w * 0.2, w * 0.8}) {
            cairo_rectangle(cr, x - 2, 0, 4, 16);
            SetCol(cr, Hex(0x3a4349));
            cairo_fill(cr);
        }
        MetalPlate(cr, 2, 10, w - 8, h - 16, 12, kSteel, 9700);
        cairo_rectangle(cr, w / 2 - 3, 16, 6, h - 30);
        SetCol(cr, Hex(0x15191c));
        cairo_fill(cr);
        for (int s = 0; s < 2; ++s) {
            double on = (half == s) ? k : 0;
            CaptionWell(cr, panels::DoubleWells[s]);
            // lamps above the caption light up one after the other
            for (int i = 0; i < 3; ++i) {
                // The three lamps share the range of on. At frame 3 of 6 it is 0.5, which gives 1,
                // 0.5 and 0, so the second lamp is half lit. The pressed side alone gets a value
                // above 0.
                double lx = (s == 0 ? 20 : w / 2 + 16) + i * 16;
                Lamp(cr, lx + (s == 0 ? 60 : 30), 24, 4, std::clamp(on * 3 - i, 0.0, 1.0), kGreen);
            }
            // chevrons pointing outwards at the lower edge
            double cxp = s == 0 ? w * 0.12 : w * 0.88;
            // The sign flips with the side, so the left chevron points left and the right one
            // points right.
            cairo_move_to(cr, cxp + (s == 0 ? 6 : -6), h - 36);
            cairo_line_to(cr, cxp + (s == 0 ? -6 : 6), h - 28);
            cairo_line_to(cr, cxp + (s == 0 ? 6 : -6), h - 20);
            cairo_set_line_width(cr, 4);
            SetCol(cr, Mix(Hex(0x2a3430), kGlowGreen, on));
            cairo_stroke(cr);
        }
        HazardBand(cr, 14, h - 14, w - 36, 6, 8);
    });
}

void DrawPower(Image& img, int frame, int frames) {
    double w = img.W(), h = img.H();
    // Frame 0 gives 0 and the last frame 1, so frames has to be at least 2.
    double k = double(frame) / (frames - 1);
    img.Draw([&](cairo_t* cr) {
        MetalPlate(cr, 2, 2, w - 8, h - 8, 10, Hex(0x3a4349), 9800);
        // a gauge: the needle climbs as the menu powers up
        double gx = w * 0.32, gy = h * 0.62, r = h * 0.42;
        cairo_new_path(cr);
        cairo_arc(cr, gx, gy, r, kPi, 2 * kPi);
        cairo_close_path(cr);
        SetCol(cr, Hex(0x0b100d));
        cairo_fill(cr);
        for (int i = 0; i <= 10; ++i) {
            double a = kPi + i * kPi / 10;
            cairo_move_to(cr, gx + std::cos(a) * r * 0.78, gy + std::sin(a) * r * 0.78);
            cairo_line_to(cr, gx + std::cos(a) * r * 0.95, gy + std::sin(a) * r * 0.95);
        }
        cairo_set_line_width(cr, 2);
        SetCol(cr, Hex(0x8be04e, 0.8));
        cairo_stroke(cr);
        // The needle starts at the left end of the scale and moves over the top, because y points
        // down. Full power stops at 92 percent of the half circle, just short of the last mark.
        double a = kPi + k * kPi * 0.92;
        cairo_move_to(cr, gx, gy);
        cairo_line_to(cr, gx + std::cos(a) * r * 0.85, gy + std::sin(a) * r * 0.85);
        cairo_set_line_width(cr, 3);
        SetCol(cr, kYellow);
        cairo_stroke(cr);
        Ellipse(cr, gx, gy, 5, 5);
        FillLit(cr, Hex(0xa9b3b8), 0, 0, 0, 0, 1.3, 0.6);
        // a bar of lamps
        for (int i = 0; i < 6; ++i) {
            // At frame 5 of 10 k * 6 is 3.33, so three lamps are full and the fourth is a third
            // lit. The lamps fill two rows of three, and the last two are yellow.
            double on = std::clamp(k * 6 - i, 0.0, 1.0);
            Lamp(cr, w * 0.68 + (i % 3) * 20, h * 0.35 + (i / 3) * 28, 5, on, i < 4 ? kGreen : kYellow);
        }
    });
    Image t(img.W(), img.H());
    t.Clear();
    PlainText(t, "POWER", Font::Condensed, 13, w * 0.74, h - 18, 0.5, Hex(0xc8f56a), 0.5);
    img.Over(t);
}

void DrawArrow(Image& img, int kind) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        RoundRect(cr, 1, 1, w - 3, h - 3, 4);
        FillLit(cr, kSteel, 0, 0, 0, 0, 1.35, 0.6);
        cairo_set_line_width(cr, 1.5);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        // Kind 1 is the middle piece with three grip lines, and it returns before the triangle.
        // Kind 0 sets dir to -1, which puts the tip above the centre, and any other kind points
        // down.
        if (kind == 1) {
            for (int i = -1; i <= 1; ++i) {
                cairo_move_to(cr, w * 0.25, h / 2 + i * 4);
                cairo_line_to(cr, w * 0.75, h / 2 + i * 4);
            }
            cairo_set_line_width(cr, 1.5);
            SetCol(cr, Hex(0x1c2226));
            cairo_stroke(cr);
            return;
        }
        double dir = kind == 0 ? -1 : 1;
        cairo_move_to(cr, w * 0.25, h / 2 - dir * h * 0.15);
        cairo_line_to(cr, w * 0.5, h / 2 + dir * h * 0.18);
        cairo_line_to(cr, w * 0.75, h / 2 - dir * h * 0.15);
        cairo_close_path(cr);
        SetCol(cr, kGreen);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
    });
}

void DrawCheck(Image& img, bool on) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        RoundRect(cr, 1, 1, w - 3, h - 3, 5);
        FillLit(cr, Hex(0x3a4349), 0, 0, 0, 0, 1.35, 0.6);
        cairo_set_line_width(cr, 1.5);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        // a toggle switch: the knob sits up and green when on
        RoundRect(cr, w * 0.32, 5, w * 0.36, h - 11, 4);
        SetCol(cr, Hex(0x0e1214));
        cairo_fill(cr);
        // At a height of 28 the top of the knob is at 7 when on and at about 11.4 when off, and
        // both positions stay within the slot.
        double ky = on ? 7 : h - 6 - h * 0.38;
        RoundRect(cr, w * 0.26, ky, w * 0.48, h * 0.34, 4);
        FillLit(cr, on ? kGreen : Hex(0x6a747a), 0, 0, 0, 0, 1.35, 0.6);
        cairo_set_line_width(cr, 1);
        SetCol(cr, Hex(0x15191c));
        cairo_stroke(cr);
        Lamp(cr, w - 5, 5, 2, on ? 1 : 0, kGreen);
    });
}

void DrawAiIcon(Image& img, bool ai) {
    double w = img.W(), h = img.H();
    img.Draw([&](cairo_t* cr) {
        RoundRect(cr, 1, 1, w - 3, h - 3, 5);
        FillLit(cr, Hex(0x2e363b), 0, 0, 0, 0, 1.3, 0.6);
        cairo_set_line_width(cr, 1.5);
        SetCol(cr, ai ? kGreen : Hex(0x6f7a80));
        cairo_stroke(cr);
        if (!ai) {
            // a person: helmet and shoulders
            Ellipse(cr, w / 2, h * 0.7, w * 0.32, h * 0.2);
            FillLit(cr, Hex(0xc42622), 0, 0, 0, 0, 1.3, 0.6);
            Ellipse(cr, w / 2, h * 0.38, w * 0.2, w * 0.2);
            FillLit(cr, Hex(0xaebcc6), 0, 0, 0, 0, 1.3, 0.6);
            Ellipse(cr, w / 2, h * 0.42, w * 0.13, w * 0.07);
            SetCol(cr, Hex(0x48bcd2));
            cairo_fill(cr);
        } else {
            // a computer player: a boxy robot head with an antenna
            RoundRect(cr, w * 0.22, h * 0.3, w * 0.56, h * 0.48, 3);
            FillLit(cr, Hex(0x8d989e), 0, 0, 0, 0, 1.3, 0.6);
            cairo_move_to(cr, w / 2, h * 0.3);
            cairo_line_to(cr, w / 2, h * 0.14);
            cairo_set_line_width(cr, 1.5);
            SetCol(cr, Hex(0x15191c));
            cairo_stroke(cr);
            Ellipse(cr, w / 2, h * 0.13, 2, 2);
            SetCol(cr, kGreen);
            cairo_fill(cr);
            for (int s = -1; s <= 1; s += 2) {
                Ellipse(cr, w / 2 + s * w * 0.12, h * 0.5, w * 0.07, w * 0.07);
                SetCol(cr, kGreen);
                cairo_fill(cr);
            }
            cairo_rectangle(cr, w * 0.36, h * 0.64, w * 0.28, h * 0.05);
            SetCol(cr, Hex(0x15191c));
            cairo_fill(cr);
        }
    });
}

void DrawWindowIcon(Image& img) {
    // The width alone drives all sizes, so the canvas has to be square.
    double w = img.W();
    img.Draw([&](cairo_t* cr) {
        Ellipse(cr, w / 2, w / 2, w / 2 - 1, w / 2 - 1);
        SetCol(cr, Hex(0x121518));
        cairo_fill(cr);
        Ellipse(cr, w / 2, w / 2, w / 2 - 2.5, w / 2 - 2.5);
        cairo_set_line_width(cr, 2);
        SetCol(cr, kGreen);
        cairo_stroke(cr);
        Ellipse(cr, w / 2, w * 0.52, w * 0.3, w * 0.3);
        FillLit(cr, Hex(0xaebcc6), 0, 0, 0, 0, 1.3, 0.6);
        cairo_new_path(cr);
        // The arc follows the lower part of a circle slightly smaller than the helmet, and closing
        // it adds a straight upper edge, which gives the visor its shape.
        cairo_arc(cr, w / 2, w * 0.52, w * 0.27, 0.2, kPi - 0.2);
        cairo_close_path(cr);
        SetCol(cr, Hex(0x48bcd2));
        cairo_fill(cr);
    });
}

}  // namespace

void AddMenuJobs(Jobs& jobs) {
    // All full screens are 1024x768 JPEGs in the menu group. The lambda captures by reference but
    // is called just inside this function; what goes into the job is the draw function that is
    // moved in.
    auto full = [&](const char* name, std::function<void(Image&)> fn) {
        jobs.push_back({std::string("menu/") + name, 1024, 768, true, "menu", std::move(fn)});
    };
    full("velmora.jpg", DrawMakersLogo);
    full("title.jpg", DrawTitle);
    full("www.jpg", DrawThanks);
    full("menu.jpg", DrawMenuBackground);
    full("menu2.jpg", DrawLobbyBackground);
    full("credits.jpg", DrawCredits);
    // The position in this list is the screen number handed to DrawInfo, so the order has to match
    // its titles. The pictures take the size of the menu monitor because they are shown inside it.
    const char* infos[6] = {"intro.jpg", "single.jpg", "multi.jpg", "settings.jpg", "menu_credits.jpg", "quit.jpg"};
    for (int i = 0; i < 6; ++i)
        jobs.push_back({std::string("menu/") + infos[i], panels::MenuMonitor.w, panels::MenuMonitor.h, true, "menu",
                        [i](Image& img) { DrawInfo(img, i); }});
    // The draw functions run after this function has returned, so the lambdas copy the button and
    // the frame number. References to the loop variables would be dead by then.
    for (const ButtonSpec& b : kButtons)
        for (int f = 0; f < b.frames; ++f)
            jobs.push_back({std::string("menu/buttons/") + b.folder + "/button" + std::to_string(f) + ".png",
                            b.Plate().w, b.Plate().h,
                            false, "buttons", [b, f](Image& img) { DrawButton(img, b, f); }});
    const int K = 6;
    // The neutral picture gets the number 00. The hover frames start at 1, so double01 to double06
    // and double11 to double16 do not collide with it.
    jobs.push_back({"menu/buttons/sm/double00.png", panels::DoubleW, panels::DoubleH, false, "buttons",
                    [](Image& img) { DrawDouble(img, -1, 0, K); }});
    for (int s = 0; s < 2; ++s)
        for (int f = 1; f <= K; ++f)
            jobs.push_back({"menu/buttons/sm/double" + std::to_string(s) + std::to_string(f) + ".png", panels::DoubleW,
                            panels::DoubleH, false,
                            "buttons", [s, f](Image& img) { DrawDouble(img, s, f, K); }});
    const int C = 10;  // anim0..anim9 are shown, anim10 only ends the count
    // Frame numbers are capped at 9, so anim10 is drawn like anim9. Without the cap k would exceed
    // 1 and the needle would run past its end position.
    for (int f = 0; f <= C; ++f)
        jobs.push_back({"menu/buttons/power/anim" + std::to_string(f) + ".png", 200, 130, false, "buttons",
                        [f](Image& img) { DrawPower(img, std::min(f, C - 1), C); }});
    const char* arrows[3] = {"arrowup.png", "arrowmiddle.png", "arrowdown.png"};
    for (int k = 0; k < 3; ++k)
        jobs.push_back({std::string("menu/buttons/arrows/") + arrows[k], 22, 22, false, "widgets",
                        [k](Image& img) { DrawArrow(img, k); }});
    jobs.push_back({"menu/buttons/check/checkon.png", 28, 28, false, "widgets", [](Image& i) { DrawCheck(i, true); }});
    jobs.push_back({"menu/buttons/check/checkoff.png", 28, 28, false, "widgets", [](Image& i) { DrawCheck(i, false); }});
    jobs.push_back({"menu/buttons/iconai0.png", 28, 28, false, "widgets", [](Image& i) { DrawAiIcon(i, false); }});
    jobs.push_back({"menu/buttons/iconai1.png", 28, 28, false, "widgets", [](Image& i) { DrawAiIcon(i, true); }});
    jobs.push_back({"windowicon.png", 32, 32, false, "widgets", [](Image& i) { DrawWindowIcon(i); }});
}

}  // namespace art

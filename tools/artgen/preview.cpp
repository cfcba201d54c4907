// Review aid: composes each level as the game would show it (background,
// objects by plane, a few fighters, the panel) and the menus with their
// buttons in place. Run by hand: artgen --preview <gfx> <game dir> <out dir>.
#include "canvas.h"
#include "sprites.h"

#include <cairo/cairo.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace art {

namespace {

// Composes still pictures from finished image files, so the pictures must already lie in the gfx
// folder; only the fighters are drawn afresh, by DrawPlayer. Preview hands each level file that
// exists to LevelPreview and then calls MenuPreview once for the menu and once for the lobby. Both
// paint a 1024 x 768 Image from back to front through Blit, which opens its files through Load, so
// a later call covers an earlier one.
cairo_surface_t* Load(const std::string& path) {
    // The length test must come first: for a shorter path, size() - 4 would wrap round and substr
    // would throw.
    if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") return ReadJpg(path);
    return cairo_image_surface_create_from_png(path.c_str());
}

void Blit(cairo_t* cr, const std::string& path, double x, double y, double alpha = 1.0) {
    cairo_surface_t* s = Load(path);
    // Both tests are needed, as cairo reports a PNG it cannot read through the status of the
    // surface and not with a null pointer. A missing picture leaves a gap and a line on stderr,
    // and the preview goes on.
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "preview: cannot load %s\n", path.c_str());
        return;
    }
    cairo_set_source_surface(cr, s, x, y);
    cairo_paint_with_alpha(cr, alpha);
    cairo_surface_destroy(s);
}

void LevelPreview(const fs::path& gfx, const fs::path& file, const fs::path& out) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return;
    pugi::xml_node root = doc.document_element();
    Image img(1024, 768);
    cairo_t* cr = img.Context();
    Blit(cr, (gfx / "rooms" / root.child("Settings").attribute("Background").value()).string(), 0, 0);
    struct Obj {
        std::string image;
        int x, y, plane, alpha;
    };
    std::vector<Obj> objs;
    int rnd = 0;
    for (pugi::xml_node o : root.child("Objects").children()) {
        Obj ob{o.attribute("Image").value(), o.attribute("X").as_int(), o.attribute("Y").as_int(),
               o.attribute("Plane").as_int(0), o.attribute("Alpha").as_int(0)};
        // Spreads randomly placed objects by a fixed formula, so each run gives the same picture.
        // The first lands at (120, 140), the second at (457, 351), the fourth wraps to (351, 293).
        // An object whose image is NIL still uses up a place, as it is dropped only afterwards.
        if (std::string(o.attribute("Random").value()) == "True") {
            ob.x = 120 + (rnd * 337) % 780;
            ob.y = 140 + (rnd * 211) % 480;
            ++rnd;
        }
        if (ob.image != "NIL") objs.push_back(ob);
    }
    // Alpha counts as transparency: 0 paints solid, 255 paints nothing, 64 gives 191 / 255, about
    // 0.75. Planes other than -1, 0 and 1 are not drawn by the calls below.
    auto draw = [&](int plane) {
        for (const Obj& o : objs)
            if (o.plane == plane) Blit(cr, (gfx / "rooms" / o.image).string(), o.x, o.y, (255 - (o.alpha & 255)) / 255.0);
    };
    draw(-1);
    draw(0);
    // fighters, in the colours the game would give them
    struct F {
        int w, d, f, x, y;
        double hue;
    };
    const F fighters[] = {{2, 2, 2, 380, 420, 0}, {3, 1, 0, 560, 200, 1}, {5, 4, 4, 250, 560, 2},
                          {4, 3, 1, 820, 420, 3}, {1, 2, 0, 600, 600, 4}};
    for (const F& f : fighters) {
        Image fig(100, 100);
        DrawPlayer(fig, f.w, f.d, f.f);
        fig.Flush();
        RecolourPlayer(fig, int(f.hue));
        cairo_set_source_surface(cr, fig.Surface(), f.x, f.y);
        cairo_paint(cr);
    }
    draw(1);
    Blit(cr, (gfx / "rooms" / "gamepanel.png").string(), 0, 768 - 80);
    // The dividers stand at x = 204, 408, 612 and 816, the borders of the five panel sections.
    for (int i = 1; i < 5; ++i) Blit(cr, (gfx / "rooms" / "displej.png").string(), i * 204, 768 - 80);
    for (int i = 0; i < 4; ++i)
        Blit(cr, (gfx / "player" / "icons" / ("weapon" + std::to_string(i + 1) + "s.png")).string(), i * 204 + 60,
             768 - 80 + 22);
    cairo_destroy(cr);
    WritePng(img, out.string());
}

void MenuPreview(const fs::path& gfx, const fs::path& out, bool lobby) {
    Image img(1024, 768);
    cairo_t* cr = img.Context();
    fs::path m = gfx / "menu";
    fs::path b = m / "buttons";
    if (!lobby) {
        Blit(cr, (m / "menu.jpg").string(), 0, 0);
        // The corner (296, 232) repeats MenuMonitor from panels.h as plain numbers, so a moved
        // monitor has to be changed here too.
        Blit(cr, (m / "intro.jpg").string(), 296, 232);
        Blit(cr, (b / "power" / "anim9.png").string(), 722, 605);
        Blit(cr, (b / "sm" / "double03.png").string(), 370, 0);
        Blit(cr, (b / "settings" / "button9.png").string(), 61, 316);
        Blit(cr, (b / "credits" / "button0.png").string(), 782, 318);
        Blit(cr, (b / "quit" / "button0.png").string(), 440, 617);
    } else {
        Blit(cr, (m / "menu2.jpg").string(), 0, 0);
        Blit(cr, (b / "play" / "button5.png").string(), 66, 356);
        Blit(cr, (b / "kick" / "button0.png").string(), 440, 657);
        Blit(cr, (b / "cancel" / "button0.png").string(), 782, 317);
        for (int k = 0; k < 5; ++k) Blit(cr, (b / (k ? "iconai1.png" : "iconai0.png")).string(), 320, 300 + 30 * k);
        Blit(cr, (b / "check" / "checkon.png").string(), 66, 330);
        for (int k = 0; k < 3; ++k)
            Blit(cr, (b / "arrows" / (k == 0 ? "arrowup.png" : k == 1 ? "arrowmiddle.png" : "arrowdown.png")).string(),
                 500, 300 + k * 50);
    }
    cairo_destroy(cr);
    WritePng(img, out.string());
}

}  // namespace

int Preview(const std::string& gfx, const std::string& gameDir, const std::string& outDir) {
    fs::create_directories(outDir);
    for (int n = 1; n <= 25; ++n) {
        fs::path file = fs::path(gameDir) / ("level" + std::to_string(n) + ".xml");
        if (fs::exists(file)) LevelPreview(gfx, file, fs::path(outDir) / ("level" + std::to_string(n) + ".png"));
    }
    MenuPreview(gfx, fs::path(outDir) / "menu.png", false);
    MenuPreview(gfx, fs::path(outDir) / "lobby.png", true);
    return 0;
}

}  // namespace art

// Build-time generator of every picture the game loads.
//
//   artgen <gfx folder> <contact sheet.png> <font folder> <level folder>
//   artgen --offsets      prints the sprite shifts for the weapon table
#include "jobs.h"
#include "sprites.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using namespace art;

namespace {

// Runs the whole build of the pictures: it collects a list of jobs, draws and saves them on
// several threads, then pastes a thumbnail of each onto one contact sheet. main fills the job list
// first and from then on the workers just read it; a shared counter hands out indexes, and a
// worker stores its result in the slot of that index. ContactSheet runs after all threads are
// joined, so it sees a finished list in job order. Two other modes, --preview and --offsets,
// return before any of this starts.
struct Thumb {
    Image img{1, 1};
    std::string label, group;
    bool ok = false;
};

// The factor is the smallest of 1, the width ratio and the height ratio, so the shape is kept and
// small pictures are not enlarged. A 1024x768 picture with a limit of 256x192 gets 0.25. The lower
// bound of 1 keeps a very thin picture from ending up with a side of 0.
Image MakeThumb(const Image& src, int maxW, int maxH) {
    double s = std::min({1.0, double(maxW) / src.W(), double(maxH) / src.H()});
    int w = std::max(1, int(src.W() * s)), h = std::max(1, int(src.H() * s));
    Image t(w, h);
    t.Draw([&](cairo_t* cr) {
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, src.Surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    });
    return t;
}

void Checker(cairo_t* cr, double x, double y, double w, double h) {
    // The clip cuts the last 8-pixel cells at the edge of the box, and the restore lifts it again
    // for the drawing that follows.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int yy = 0; yy * 8 < h; ++yy)
        for (int xx = 0; xx * 8 < w; ++xx) {
            double v = ((xx + yy) % 2) ? 0.36 : 0.30;
            cairo_set_source_rgb(cr, v, v + 0.02, v + 0.03);
            cairo_rectangle(cr, x + xx * 8, y + yy * 8, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

void ContactSheet(const std::vector<Thumb>& thumbs, const std::string& path) {
    const int sheetW = 2400, pad = 6, labelH = 12;
    // lay the groups out one after the other, cells of the group's largest thumb
    std::vector<std::string> order;
    for (const Thumb& t : thumbs)
        if (std::find(order.begin(), order.end(), t.group) == order.end()) order.push_back(t.group);
    struct Place {
        size_t idx;
        int x, y, cw, ch;
    };
    // The layout is worked out before anything is painted, because the height of the sheet is the
    // y that is left after the last group.
    std::vector<Place> places;
    std::vector<std::pair<std::string, int>> headers;
    int y = 10;
    for (const std::string& g : order) {
        headers.push_back({g, y});
        y += 22;
        int x = pad, rowH = 0;
        for (size_t i = 0; i < thumbs.size(); ++i) {
            if (thumbs[i].group != g) continue;
            // A cell is at least 64 wide so that the label has room. With the padding that makes
            // 70, so a row holds 34 of the smallest cells before x + cw passes 2400.
            int cw = std::max(thumbs[i].img.W(), 64) + pad, ch = thumbs[i].img.H() + labelH + pad;
            if (x + cw > sheetW) {
                x = pad;
                y += rowH;
                rowH = 0;
            }
            places.push_back({i, x, y, cw, ch});
            x += cw;
            rowH = std::max(rowH, ch);
        }
        y += rowH + 14;
    }
    Image sheet(sheetW, y);
    cairo_t* cr = sheet.Context();
    cairo_set_source_rgb(cr, 0.1, 0.11, 0.12);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    for (auto& h : headers) {
        cairo_set_font_size(cr, 16);
        cairo_set_source_rgb(cr, 0.55, 0.88, 0.3);
        cairo_move_to(cr, 8, h.second + 16);
        cairo_show_text(cr, h.first.c_str());
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9);
    for (const Place& p : places) {
        const Thumb& t = thumbs[p.idx];
        Checker(cr, p.x, p.y, t.img.W(), t.img.H());
        cairo_set_source_surface(cr, t.img.Surface(), p.x, p.y);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, t.ok ? 0.8 : 1.0, t.ok ? 0.82 : 0.2, t.ok ? 0.84 : 0.2);
        cairo_move_to(cr, p.x, p.y + t.img.H() + 10);
        std::string label = t.label;
        // Keeps the last 21 bytes behind an ellipsis, since the end of a path is what tells frames
        // of one animation apart.
        if (label.size() > 22) label = "…" + label.substr(label.size() - 21);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    sheet.Flush();
    WritePng(sheet, path);
}

}  // namespace

namespace art {
int Preview(const std::string& gfx, const std::string& gameDir, const std::string& outDir);
}

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--preview") {
        return art::Preview(argv[2], argv[3], argv[4]);
    }
    if (argc >= 2 && std::string(argv[1]) == "--offsets") {
        for (int w = 1; w <= kWeapons; ++w) {
            std::printf("Weapon%d", w);
            // The directions run from 1 to 4, so the empty entry at index 0 just fills the gap.
            const char* suf[5] = {"", "HL", "HR", "VD", "VU"};
            for (int d = 1; d <= 4; ++d) {
                int dx, dy;
                SpriteOffset(w, d, dx, dy);
                std::printf(" PlayerXOff%s=\"%d\" PlayerYOff%s=\"%d\"", suf[d], dx, suf[d], dy);
            }
            std::printf("\n");
        }
        return 0;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: artgen <gfx folder> <contact sheet> <font folder> <level folder>\n");
        return 2;
    }
    fs::path out = argv[1];
    std::string sheetPath = argv[2];
    fs::path fonts = argv[3];
    SetFontFile(Font::Bold, (fonts / "DejaVuSans-Bold.ttf").string());
    SetFontFile(Font::Mono, (fonts / "DejaVuSansMono-Bold.ttf").string());

    Jobs jobs;
    AddSpriteJobs(jobs);
    AddRoomJobs(jobs, argv[4]);
    AddMenuJobs(jobs);

    for (const Job& j : jobs) fs::create_directories((out / j.path).parent_path());

    // Sized once before the threads start: the vector does not move while they run, and no two
    // workers write the same element, so no lock is needed.
    std::vector<Thumb> thumbs(jobs.size());
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    auto worker = [&]() {
        for (;;) {
            size_t i = next.fetch_add(1);
            if (i >= jobs.size()) return;
            const Job& j = jobs[i];
            Image img(j.w, j.h);
            img.Clear();
            j.draw(img);
            std::string file = (out / j.path).string();
            bool ok = j.jpg ? WriteJpg(img, file, 90) : WritePng(img, file);
            if (!ok) {
                std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
                ++failures;
            }
            int tw = j.w > 300 ? 256 : (j.w > 120 ? 160 : j.w);
            int th = j.h > 300 ? 192 : (j.h > 120 ? 160 : j.h);
            thumbs[i].img = MakeThumb(img, tw, th);
            thumbs[i].label = j.path;
            thumbs[i].group = j.group;
            thumbs[i].ok = ok;
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the outer max still starts one
    // worker then.
    unsigned n = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < n; ++k) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    ContactSheet(thumbs, sheetPath);
    std::printf("artgen: %zu pictures written to %s\n", jobs.size(), out.string().c_str());
    return failures ? 1 : 0;
}

// Drawing and loading costs of the 2-D back end on the dummy video driver.
//
//   SDL_VIDEODRIVER=dummy build/bench/media/zf_bench_media
//
// BM_Frame draws a full game frame (background, 60 level objects, 5 recoloured
// players, 40 bullets, the panel) and reports "per_fullscreen_blit": its time
// as a ratio to one full-screen background blit measured in the same run
// (goal: at most 3). BM_DrawColored reports the time per pixel of a 100 x 100
// player frame. BM_LoadAll loads every sprite, from the run tree's data when it
// was generated, else from a tree of stand-in pictures.
//
// BM_Texts renders the texts of the game panel (a magazine count and the
// rounds left, what every shot renders again), of the score board and of the
// menus (every built-in text) in the game's font at the 1024x768 size, the way
// the game renders them, with the glyph check that keeps marks inside their
// surface. It reports "per_library_render": that time as a ratio to the font
// library's own renderer on the same texts (what the game did before the check),
// "check_share": the check's part of a render, and for the panel
// "of_world_step": five fighters firing every step (ten texts) as a share of
// the 55 ms world step.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "media/fonttext.h"
#include "media/gameblitter.h"
#include "media/loader.h"
#include "media/testimages.h"  // tests/media: the PNG writer
#include "shell/config.h"
#include "shell/texts.h"

namespace zf {
namespace {

using testimg::RGBA;

// A blitter at one screen size for the length of a benchmark.
struct Video {
    Video(uint16_t w, uint16_t h) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ResX = w;
        ResY = h;
        SDL_Init(SDL_INIT_VIDEO);
        blitter = new TLMyBlitterSDL(Screen, w, h, 32, 0);
        Blitter = blitter;
    }
    ~Video() {
        FreeSpriteTables();
        blitter->FreeGraphic(Screen);
        Screen = nullptr;
        delete blitter;
        SDL_Quit();
    }
    TLGraphic* Picture(const std::string& name, int w, int h, const std::function<RGBA(int, int)>& pixel,
                       bool player = false) {
        const std::string path = dir.str() + name;
        testimg::WritePNG(path, w, h, pixel);
        LoadingPlayerSprite = player;
        TLGraphic* g = blitter->LoadGraphic(path);
        LoadingPlayerSprite = false;
        return g;
    }
    TLMyBlitterSDL* blitter;
    testimg::TempDir dir;
};

RGBA Floor(int x, int y) {
    const bool mortar = x % 128 < 4 || y % 128 < 4;
    return mortar ? RGBA{29, 34, 38, 255} : RGBA{uint8_t(58 + (x * 7 + y * 3) % 20), 68, 76, 255};
}

// Round figures and objects with a soft edge, keyed outside.
std::function<RGBA(int, int)> Disc(int size, RGBA inside, bool redPlates) {
    return [size, inside, redPlates](int x, int y) {
        const float r = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
        if (r > 1.0f) return RGBA{0, 0, 0, 0};
        if (redPlates && std::abs(x - size / 2) > size / 4) return RGBA{200, 40, 30, 255};
        return inside;
    };
}

void Frame(benchmark::State& state) {
    Video v(uint16_t(state.range(0)), uint16_t(state.range(1)));
    TLGraphic* floor = v.Picture("floor.png", 1024, 768, Floor);
    TLGraphic* object = v.Picture("crate.png", 64, 64, Disc(64, RGBA{111, 122, 128, 255}, false));
    TLGraphic* player = v.Picture("player.png", 100, 100, Disc(100, RGBA{86, 98, 107, 255}, true), true);
    TLGraphic* bullet = v.Picture("bullet.png", 8, 8, Disc(8, RGBA{200, 245, 106, 255}, false));
    TLGraphic* panel = v.Picture("panel.png", 1024, 64, [](int x, int) {
        return (x / 16) % 2 ? RGBA{242, 194, 48, 255} : RGBA{18, 21, 24, 255};
    });
    const int w = Screen->Width, h = Screen->Height;
    auto at = [](TLGraphic* g, int x, int y) {
        return MakeRect(int16_t(x), int16_t(y), uint16_t(g->Width), uint16_t(g->Height));
    };
    auto background = [&] {
        TLRect r = at(floor, 0, 0);
        v.blitter->Blit(floor, Screen, nullptr, &r);
    };
    // The budget: one full-screen background blit, measured here.
    for (int i = 0; i < 20; ++i) background();
    const auto t0 = std::chrono::steady_clock::now();
    constexpr int baseRuns = 200;
    for (int i = 0; i < baseRuns; ++i) background();
    const double base = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / baseRuns;

    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        background();
        for (int i = 0; i < 60; ++i) {
            TLRect r = at(object, (i * 97) % (w - 64), (i * 53) % (h - 64));
            v.blitter->Blit(object, Screen, nullptr, &r);
        }
        for (int p = 0; p < 5; ++p) {
            TLRect r = at(player, 100 + p * w / 6, h / 3 + (p % 2) * 100);
            v.blitter->DrawColored(player, Screen, nullptr, &r, p);
        }
        for (int i = 0; i < 40; ++i) {
            TLRect r = at(bullet, (i * 131) % w, (i * 71) % h);
            v.blitter->Blit(bullet, Screen, nullptr, &r);
        }
        TLRect r = at(panel, 0, h - panel->Height);
        v.blitter->Blit(panel, Screen, nullptr, &r);
        v.blitter->Flip(Screen);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["per_fullscreen_blit"] = (total / double(state.iterations())) / base;
    for (TLGraphic* g : {floor, object, player, bullet, panel}) v.blitter->FreeGraphic(g);
}
BENCHMARK(Frame)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void DrawColored(benchmark::State& state) {
    Video v(1024, 768);
    TLGraphic* player = v.Picture("player.png", 100, 100, Disc(100, RGBA{86, 98, 107, 255}, true), true);
    TLRect r = MakeRect(200, 200, 100, 100);
    for (auto _ : state) v.blitter->DrawColored(player, Screen, nullptr, &r, 4);
    state.SetItemsProcessed(state.iterations() * player->Width * player->Height);
    state.counters["ns_per_pixel"] = benchmark::Counter(
        double(player->Width) * player->Height * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    v.blitter->FreeGraphic(player);
}
BENCHMARK(DrawColored);

// The sprite folder: the generated game data, or stand-ins of the same names.
std::string SpriteTree(testimg::TempDir& scratch) {
    const std::string game = std::string(ZF_GAME_DIR) + "/data/gfx/";
    if (std::filesystem::exists(game + "player/5/40006.png")) return game;
    const std::string gfx = scratch.str() + "gfx/";
    testimg::WriteSpriteTree(gfx, [](int) { return false; }, [](const std::string& p) {
        testimg::WritePNG(p, 100, 100, Disc(100, RGBA{86, 98, 107, 255}, true));
    });
    return gfx;
}

void LoadAll(benchmark::State& state) {
    Video v(uint16_t(state.range(0)), uint16_t(state.range(1)));
    GfxDir = SpriteTree(v.dir);
    if (!DataConfig) {
        DataConfig = std::make_unique<TXMLConfig>(GfxDir + "../data.xml");
    }
    int files = 0;
    for (auto _ : state) {
        TLLoader loader;
        loader.LoadAll();
        files = loader.FilesLoaded;
        state.PauseTiming();
        FreeSpriteTables();
        state.ResumeTiming();
    }
    state.counters["files"] = files;
    state.SetLabel(GfxDir.find(ZF_GAME_DIR) == 0 ? "game data" : "stand-in sprites");
}
BENCHMARK(LoadAll)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->Iterations(3);

// The texts of one kind: 0 the game panel, 1 the score board, 2 the menus.
std::vector<std::string> BenchTexts(int64_t kind) {
    if (kind == 0) return {"3 x ", "24", "1 x ", "7"};
    if (kind == 1) return {"Scores:", "Player1", "Player4", "12", "3", "Ping:", "35", "120"};
    std::vector<std::string> texts;
    for (const TTextEntry& e : TextTable())
        if (*e.English) texts.push_back(e.English);
    return texts;
}

template <typename F>
double SecondsPerRound(int rounds, F&& round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

void Texts(benchmark::State& state) {
    Video v(1024, 768);
    TLFont* font = v.blitter->LoadFont(std::string(ZF_GAME_DIR) + "/data/gfx/font.ttf", 768 / 40);
    if (!font) {
        state.SkipWithError("the game's font is missing: build the game data first");
        return;
    }
    auto* handle = static_cast<TTF_Font*>(font->Handle);
    const SDL_Color colour{220, 220, 100, 0};
    const std::vector<std::string> texts = BenchTexts(state.range(0));
    std::vector<std::vector<Uint16>> chars;
    for (const std::string& t : texts) chars.push_back(FontCharacters(t));

    // The budget: the library's renderer and the conversion to the screen's
    // format, as the game drew before; and the glyph check alone.
    const auto library = [&] {
        for (const std::string& t : texts) {
            SDL_Surface* raw = TTF_RenderUTF8_Blended(handle, t.c_str(), colour);
            SDL_Surface* shown = SDL_DisplayFormatAlpha(raw);
            SDL_FreeSurface(raw);
            SDL_FreeSurface(shown);
        }
    };
    const auto check = [&] {
        for (const std::vector<Uint16>& c : chars) benchmark::DoNotOptimize(LibraryKeepsInside(handle, c));
    };
    library();
    const double base = SecondsPerRound(200, library);
    const double checkTime = SecondsPerRound(200, check);

    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& t : texts) {
            TLGraphic* g = v.blitter->RenderText(font, t, font->Color);
            v.blitter->FreeGraphic(g);
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double now = total / double(state.iterations());
    state.counters["per_library_render"] = now / base;
    state.counters["check_share"] = checkTime / now;
    state.counters["us_per_text"] = now / double(texts.size()) * 1e6;
    if (state.range(0) == 0) state.counters["of_world_step"] = now / double(texts.size()) * 10 / 0.055;
    state.SetLabel(state.range(0) == 0 ? "panel" : state.range(0) == 1 ? "score board" : "menus");
    v.blitter->FreeFont(font);
}
BENCHMARK(Texts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zf

BENCHMARK_MAIN();

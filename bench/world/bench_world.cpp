// World benchmarks, each reported as a ratio measured in the same run:
//   BM_WorldStep: one world step (the computer players' thinking included) of
//     five computer players fighting, 40 bullets in flight, 10 pick-ups on the
//     field; counter step_per_55ms = step time / the 55 ms step (goal <= 0.002).
//   BM_GameFrame: one game frame (level, objects, five fighters, bullets,
//     panel) in the 2-D back end at 1024x768; counter frame_per_blit = frame
//     time / one full-screen blit timed alongside (goal <= 3).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "shell/random.h"
#include "bench/manualtime.h"
#include "tools/playgame/playrig.h"
#include "world/aiplayer.h"
#include "world/clock.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/popups.h"

namespace zf {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t fakeTicks = 10000;

// A running five-player fight on the first level.
std::unique_ptr<TMainWindow> MakeFight() {
    RandSeed(2024);
    GameSetup = playrig::MakeSetup(0, 5, 65535);
    auto game = std::make_unique<TMainWindow>();
    if (!game->StartGame(GameDir + "level1.xml", GameSetup)) {
        std::fprintf(stderr, "bench: %s\n", game->EndMessage.c_str());
        std::exit(1);
    }
    game->PlaceObjects();
    game->LinkTeleports();
    return game;
}

int LiveBullets(const TMainWindow& game) {
    int n = 0;
    for (int i = 0; i < game.Bullets->Count(); ++i) n += game.Bullets->Items(i)->Dead ? 0 : 1;
    return n;
}

// Tops the field up to 10 pick-ups and 40 bullets in flight.
void Refill(TMainWindow& game) {
    while (game.PopupCount() < kMaxPopups) {
        TPopup* p = Random(2) ? static_cast<TPopup*>(new TWeaponPopup(static_cast<uint8_t>(Random(4) + 2)))
                              : new TShieldPopup();
        game.AddPopup(p);
    }
    int live = LiveBullets(game);
    for (int guard = 0; live < 40 && guard < 200; ++guard) {
        TPlayer* p = game.Players[static_cast<size_t>(Random(game.PlayerCount))];
        if (p->IsDying() || p->PlacementDue) continue;
        auto* b = new TBullet(p->Weapons[1].get(), game.NextObjectId());
        b->Owner = p;
        b->OwnerNumber = static_cast<uint8_t>(p->Id);
        b->Speed = p->Weapons[1]->BulletSpeed;
        b->Position = {p->Position.X + 50.0f, p->Position.Y + 50.0f};
        b->HitRect.x = static_cast<Sint16>(b->Position.X);
        b->HitRect.y = static_cast<Sint16>(b->Position.Y);
        const float s = p->Speed;
        const TVector dirs[4] = {{-s, 0.3f}, {s, -0.3f}, {0.3f, -s}, {-0.3f, s}};
        b->Velocity = dirs[Random(4)];
        ++live;
    }
}

void Step(TMainWindow& game) {
    fakeTicks += kStepMs;
    game.UpdateWorld();
    game.AiList->ThinkAll();
}

void BM_WorldStep(benchmark::State& state) {
    auto game = MakeFight();
    double total = 0;
    for (auto _ : state) {
        Refill(*game);
        total += benchtime::TimeOnce(state, [&] { Step(*game); });
    }
    state.counters["step_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_WorldStep)->UseManualTime()->Iterations(3000);

void BM_GameFrame(benchmark::State& state) {
    auto game = MakeFight();
    double frames = 0, blits = 0;
    for (auto _ : state) {
        Refill(*game);
        Step(*game);
        auto t0 = Clock::now();
        Blitter->Blit(game->Background, Screen, nullptr, nullptr);
        auto t1 = Clock::now();
        game->DrawFrame();
        auto t2 = Clock::now();
        blits += std::chrono::duration<double>(t1 - t0).count();
        const double f = std::chrono::duration<double>(t2 - t1).count();
        frames += f;
        state.SetIterationTime(f);
    }
    state.counters["frame_per_blit"] = frames / blits;
}
BENCHMARK(BM_GameFrame)->UseManualTime()->Iterations(1000);

}  // namespace
}  // namespace zf

int main(int argc, char** argv) {
    using namespace zf;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string dir = "/tmp/zf_bench_world_XXXXXX";
    playrig::TRigOptions o;
    o.GameDir = ZF_GAME_DIR;
    if (!playrig::StartTempRig(dir, o)) return 1;
    SetGameTickSource([] { return fakeTicks; });
    SetWorldDelay([](uint32_t ms) { fakeTicks += ms; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetWorldDelay({});
    SetGameTickSource({});
    playrig::StopTempRig(dir);
    return 0;
}

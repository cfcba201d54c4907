// Network benchmarks, each reported as a ratio to the 55 ms world step:
//   BM_HostChangeFrame: the host's frame of changes for five players that all
//     moved (and every level object of level 1): records, frame, and the send
//     to one client; counter frame_per_55ms (goal <= 0.001).
//   BM_ClientApplyFrame: a client cutting that frame out of its stream and
//     applying its records to its world; counter apply_per_55ms (goal <= 0.005).
//   BM_ChatLineAtTheRowLimit: one line of chat when the lobby's history is
//     full, as a talkative peer keeps it: the line's rows in, the oldest rows
//     out; counter line_per_55ms (goal <= 0.01, so that the host takes a
//     flood of hundreds of lines a second and still draws its lobby).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "net/lobbyprotocol.h"
#include "net/mainnet.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "shell/random.h"
#include "bench/manualtime.h"
#include "tools/playgame/playrig.h"
#include "ui/lists.h"
#include "world/doodad.h"
#include "world/mainwindow.h"
#include "world/player.h"

namespace zf {
namespace {

std::unique_ptr<TMainWindow> MakeGame(TNetMode mode) {
    RandSeed(7);
    GameSetup = playrig::MakeSetup(0, 5, 65535);
    GameSetup.NetMode = mode;
    for (int i = 0; i < 5; ++i) GameSetup.Players[static_cast<size_t>(i)].Kind = i == 1 ? pkNetLocal : pkNetRemote;
    auto game = std::make_unique<TMainWindow>();
    if (!game->StartGame(GameDir + "level1.xml", GameSetup)) {
        std::fprintf(stderr, "bench: %s\n", game->EndMessage.c_str());
        std::exit(1);
    }
    game->PlaceObjects();
    return game;
}

// Every player and level object of the game, as the host's change frame.
std::string ChangeFrame(TMainWindow& game) {
    std::string s;
    for (TPlayer* p : game.Players) s += PlayerToStr(p);
    for (TDoodad* d : game.Doodads)
        if (d->Kind == okDoodad) s += DoodadToStr(d);
    return EncodeLength(s, 0);
}

void BM_HostChangeFrame(benchmark::State& state) {
    auto game = MakeGame(nmClient);
    TLSocket socket;  // queues only: nothing leaves the process
    auto* net = static_cast<TGameNet*>(game->Network());
    socket.UserData = 0;
    net->SendBuffers.assign(1, {std::string(), &socket});
    double total = 0;
    for (auto _ : state) {
        total += benchtime::TimeOnce(state, [&] { net->QueueAndSend(0, ChangeFrame(*game)); });
        net->SendBuffers[0].Data.clear();
    }
    state.counters["frame_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_HostChangeFrame)->UseManualTime()->Iterations(2000);

void BM_ClientApplyFrame(benchmark::State& state) {
    auto game = MakeGame(nmClient);
    TLSocket socket;
    auto* net = static_cast<TGameNet*>(game->Network());
    socket.UserData = 0;
    net->SendBuffers.assign(1, {std::string(), &socket});
    net->ReceiveBuffers.assign(1, std::string());
    const std::string frame = ChangeFrame(*game);
    double total = 0;
    for (auto _ : state) {
        total += benchtime::TimeOnce(state, [&] { net->ClientReceive(frame, &socket); });
    }
    state.counters["apply_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_ClientApplyFrame)->UseManualTime()->Iterations(2000);

void BM_ChatLineAtTheRowLimit(benchmark::State& state) {
    TLChatList chat(nullptr, GfxDir + "menu/buttons/arrows/", nullptr);
    chat.SetPos(59, 564);
    int n = 0;
    const auto say = [&] {
        chat.AddItem("Stranger: line " + std::to_string(n++) + " " + std::string(40, 'x'));
        while (chat.Count() > MaxChatRows) chat.Delete(0);
    };
    while (chat.Count() < MaxChatRows) say();
    double total = 0;
    for (auto _ : state) total += benchtime::TimeOnce(state, say);
    state.counters["line_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_ChatLineAtTheRowLimit)->UseManualTime()->Iterations(2000);

}  // namespace
}  // namespace zf

int main(int argc, char** argv) {
    std::string dir = "/tmp/zf_bench_net_XXXXXX";
    zf::playrig::TRigOptions o;
    o.GameDir = ZF_GAME_DIR;
    if (!zf::playrig::StartTempRig(dir, o)) return 1;
    zf::NetConnection = std::make_unique<zf::TLTcp>();
    zf::InstallGameNetwork();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zf::NetConnection.reset();
    zf::playrig::StopTempRig(dir);
    return 0;
}

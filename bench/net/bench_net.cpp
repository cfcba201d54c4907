// Network benchmarks, each reported as a ratio to the 55 ms world step:
//   BM_HostChangeFrame: the host's frame of changes for five players that all
//     moved (and every level object of level 1): records, frame, and the send
//     to one client; counter frame_per_55ms (goal <= 0.001).
//   BM_ClientApplyFrame: a client cutting that frame out of its stream and
//     applying its records to its world; counter apply_per_55ms (goal <= 0.005).
//   BM_ClientHostilePickupFrame: a client applying a host's frame of 250 new
//     pick-ups while 1,000 already lie in the arena, as a hostile host sends
//     them; counter frame_per_55ms (goal <= 1: the client keeps drawing).
//   BM_ClientBulletRemovalFrame: a client applying a full frame of bullet
//     removals while it keeps as many bullets as it allows: ids that name
//     none, then every bullet from the last; counter frame_per_55ms (goal
//     <= 0.1: a removal finds its bullet without a walk of the list).
//   BM_HostPassOfAFloodingClient: one pass of the host over a client that
//     floods it with pings and changing ping reports and has filled its
//     link's backlog: the frames its turns allow, cut and handled, their
//     echoes queued; counter pass_per_55ms (goal <= 0.01, so that the other
//     clients are served every pass).
//   BM_ChatLineAtTheRowLimit/0 and /1: one line of chat (Latin, Hebrew) when
//     the lobby's history is full, as a talkative peer keeps it: the line's
//     rows in, the oldest rows out; counter line_per_55ms (goal <= 0.01, so
//     that the host takes a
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

// A game whose one connection is a stand-in socket: what it queues stays in
// the process, and what the peer sends is handed to its receive as if it had
// come.
struct TStandInGame {
    explicit TStandInGame(TNetMode mode = nmClient) : Game(MakeGame(mode)) {
        Net = static_cast<TGameNet*>(Game->Network());
        Socket.UserData = 0;
        Net->SendBuffers.assign(1, TGameNet::TSendEntry(std::string(), &Socket));
    }
    std::unique_ptr<TMainWindow> Game;
    TLSocket Socket;
    TGameNet* Net = nullptr;
    // One pass's worth: the connection has its turns again.
    void Receive(const std::string& frame) {
        Net->SendBuffers[0].NewPass();
        Net->ClientReceive(frame, &Socket);
    }
};

void BM_HostChangeFrame(benchmark::State& state) {
    TStandInGame rig;
    double total = 0;
    for (auto _ : state) {
        total += benchtime::TimeOnce(state, [&] { rig.Net->QueueAndSend(0, ChangeFrame(*rig.Game)); });
        rig.Net->SendBuffers[0].Out.Data.clear();
    }
    state.counters["frame_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_HostChangeFrame)->UseManualTime()->Iterations(2000);


void BM_ClientApplyFrame(benchmark::State& state) {
    TStandInGame client;
    const std::string frame = ChangeFrame(*client.Game);
    double total = 0;
    for (auto _ : state) {
        total += benchtime::TimeOnce(state, [&] { client.Receive(frame); });
    }
    state.counters["apply_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_ClientApplyFrame)->UseManualTime()->Iterations(2000);

// A frame of pick-up records with ids from `first` on, spread over the arena
// in design units; add false: their removals.
std::string PickupFrame(uint16_t first, int count, bool add) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        TPopupPacket r;
        r.Type = i % 3 == 0 ? ptShieldPopup : ptWeaponPopup;
        r.Weapon = static_cast<uint8_t>(2 + i % 4);
        r.Id = static_cast<uint16_t>(first + i);
        r.X = static_cast<int16_t>(i * 37 % 980);
        r.Y = static_cast<int16_t>(100 + i * 53 % 620);
        r.Add = add ? 1 : 2;
        s += PacketToStr(r);
    }
    return EncodeLength(s, 0);
}

void BM_ClientHostilePickupFrame(benchmark::State& state) {
    TStandInGame client;
    // As a running client gets them: a frame at a time, world steps between.
    for (uint16_t first = 0; first < 1000; first += 250) {
        client.Receive(PickupFrame(first, 250, true));
        client.Game->UpdateClientWorld();
    }
    const std::string frame = PickupFrame(1000, 250, true);
    const std::string removal = PickupFrame(1000, 250, false);
    double total = 0;
    for (auto _ : state) {
        total += benchtime::TimeOnce(state, [&] { client.Receive(frame); });
        client.Receive(removal);
        client.Game->UpdateClientWorld();
    }
    if (client.Game->PopupCount() != 1000) state.SkipWithError("the arena did not keep its 1,000 pick-ups");
    state.counters["frame_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_ClientHostilePickupFrame)->UseManualTime()->Iterations(10);

void BM_ClientBulletRemovalFrame(benchmark::State& state) {
    TStandInGame client;
    auto bullets = [](int count, int id, int step, uint8_t add) {
        std::string s;
        for (int i = 0; i < count; ++i, id += step) {
            TBulletPacket r;
            r.Id = static_cast<uint16_t>(id);
            r.Weapon = 1;
            r.Add = add;
            s += PacketToStr(r);
        }
        return s;
    };
    const std::string adds = EncodeLength(bullets(kClientMaxBullets, 0, 1, 1), 0);
    const int records = 65535 / static_cast<int>(sizeof(TBulletPacket));
    const std::string removals =
        EncodeLength(bullets(records - kClientMaxBullets, 60000, 0, 2) +
                         bullets(kClientMaxBullets, kClientMaxBullets - 1, -1, 2),
                     0);
    double total = 0;
    for (auto _ : state) {
        client.Receive(adds);
        total += benchtime::TimeOnce(state, [&] { client.Receive(removals); });
    }
    if (client.Game->Bullets->Count() != 0) state.SkipWithError("bullets were left");
    state.counters["frame_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_ClientBulletRemovalFrame)->UseManualTime()->Iterations(20);

void BM_HostPassOfAFloodingClient(benchmark::State& state) {
    TStandInGame host(nmServer);
    TGameNet* net = host.Net;
    net->SendBuffers[0].FramesSeen = true;
    net->ConnectionPlayers.assign(1, 2);
    // Frames of 60 pings and 60 reports each, as much as the backlog holds.
    std::string records;
    for (uint32_t i = 0; i < 60; ++i) {
        records += PingToStr(MakePingPacket(i));
        records += PingReportToStr(MakePingReportPacket(2, static_cast<uint16_t>(i)));
    }
    std::string backlog;
    while (backlog.size() < ReceiveBacklog + TLTcp::GetLimit) backlog += EncodeLength(records, 0);
    double total = 0;
    for (auto _ : state) {
        TGameNet::TSendEntry& e = net->SendBuffers[0];
        e.In = backlog;
        e.Out.Data.clear();
        e.NewPass();
        total += benchtime::TimeOnce(state, [&] { net->ServerReceive(std::string(), &host.Socket); });
    }
    state.counters["pass_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_HostPassOfAFloodingClient)->UseManualTime()->Iterations(2000);

void BM_ChatLineAtTheRowLimit(benchmark::State& state) {
    TLChatList chat(nullptr, GfxDir + "menu/buttons/arrows/", nullptr);
    chat.PersonTexts = true;  // as the lobby draws its chat: in reading order
    chat.SetPos(59, 564);
    // Latin, or Hebrew that goes through the bidirectional algorithm
    const bool hebrew = state.range(0) == 1;
    std::string letters;
    for (int i = 0; i < 40; ++i) letters += hebrew ? "\xd7\xa9" : "x";
    const std::string writer = hebrew ? "\xd7\x96\xd7\xa8: \xd7\xa9\xd7\x95\xd7\xa8\xd7\x94 " : "Stranger: line ";
    int n = 0;
    const auto say = [&] {
        chat.AddItem(writer + std::to_string(n++) + " " + letters);
        while (chat.Count() > MaxChatRows) chat.Delete(0);
    };
    while (chat.Count() < MaxChatRows) say();
    double total = 0;
    for (auto _ : state) total += benchtime::TimeOnce(state, say);
    state.counters["line_per_55ms"] = benchtime::PerStep(total, state);
}
BENCHMARK(BM_ChatLineAtTheRowLimit)->Arg(0)->Arg(1)->UseManualTime()->Iterations(2000);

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

// --- The host's lobby under a ready-mark burst
//   BM_LobbyPassUnderAReadyBurst: one pass of the host's lobby with two
//     participants on loopback, one of which sends 16 KiB bursts of ready
//     marks (most of them the mark it has already) whenever its socket takes
//     them, while the other reads; counter burst_per_quiet, the pass as a
//     ratio to a quiet pass of the same lobby measured in the same run
//     (goal <= 2).
#include "net/lobby.h"
#include "tests/net_lobby/scripted_peer.h"
#include "ui/baseform.h"
#include "ui/inputs.h"
#include "ui/lists.h"

namespace zf {
namespace {

void BM_LobbyPassUnderAReadyBurst(benchmark::State& state) {
    const auto rest = UiDelay;
    UiDelay = [](uint32_t) {};  // a pass's rest is no work of the host's
    Config->SetValue("Options/Net/Port", int32_t(0));  // a discovery port of its own
    {
        TLWaitForm lobby;
        TLEdit port(nullptr, nullptr, 100);
        port.Text = "0";
        lobby.PortEdit = &port;
        lobby.Prepare(nmServer, "Hostess");
        test::ScriptedPeer honest(lobby.ListenPort()), burster(lobby.ListenPort());
        honest.Join("Honest");
        burster.Join("Burster");
        const auto pump = [&] {
            honest.Pump();
            burster.Pump();
            honest.Got.clear();
            burster.Got.clear();
        };
        for (int i = 0; i < 5000 && !lobby.Done && lobby.ParticipantList->Count() < 3; ++i) {
            lobby.Pass();
            pump();
            SDL_Delay(1);
        }
        if (lobby.Done || lobby.ParticipantList->Count() < 3) {
            state.SkipWithError("the participants did not join");
        } else {
            std::string burst;
            for (int i = 0; i < 4096; ++i) burst += EncodeLobbyMessage(lmReady, i % 1024 == 0 ? "0" : "1");
            double quiet = 0;
            const int quietPasses = 300;
            for (int i = 0; i < quietPasses; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                lobby.Pass();
                quiet += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                pump();
            }
            quiet /= quietPasses;
            double total = 0;
            for (auto _ : state) {
                if (burster.Sent()) burster.SendBytes(burst);
                burster.Pump();
                total += benchtime::TimeOnce(state, [&] { lobby.Pass(); });
                pump();
            }
            state.counters["burst_per_quiet"] = total / static_cast<double>(state.iterations()) / quiet;
        }
        honest.Close();
        burster.Close();
        lobby.ButtonClick(2);
        lobby.Finish();
    }
    UiDelay = rest;
}
BENCHMARK(BM_LobbyPassUnderAReadyBurst)->UseManualTime()->Iterations(2000);

}  // namespace
}  // namespace zf

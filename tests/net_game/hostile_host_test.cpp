// A client's game facing a host that floods it with objects: a listener of
// the test on the loopback plays the host and sends frames of records, the
// client's game takes them through its own connection and poll loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "../net_lobby/scripted_peer.h"
#include "net/mainnet.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "rig.h"
#include "shell/random.h"
#include "shell/scaling.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/popups.h"
#include "world/weapon.h"

namespace zf {
namespace {

using test::LogLinesWith;

// The host's end: a listener that takes the client's connection and sends
// what the test queues, as much as the socket takes per pass.
struct ScriptedHost {
    TLTcp Listener;
    TLSocket* ToClient = nullptr;
    std::string Out;
    std::unique_ptr<TMainWindow> Game;
    TGameNet* Net = nullptr;

    // The client's game, player 1 of two, connected to this host.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(nettest::ConnectToHost(Listener, ToClient));
        Game = std::make_unique<TMainWindow>();
        ASSERT_TRUE(Game->StartGame(nettest::Level1(), nettest::NetPlayers(nmClient, 10, {"Host", "Rita"}, 1)));
        Net = dynamic_cast<TGameNet*>(Game->Network());
        ASSERT_NE(Net, nullptr);
        Game->PlaceObjects();
        Net->PrepareBuffers();
        Net->SetNetEvents();
        Game->EndGame = false;  // as the loop does before its first pass
    }
    ~ScriptedHost() {
        Game.reset();
        NetConnection.reset();
    }
    // Passes of both ends until done() holds; false when it never did.
    bool PollUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            if (!Out.empty()) Out.erase(0, static_cast<size_t>(std::max(0, Listener.Send(Out, ToClient))));
            Listener.Timeout = 0;
            Listener.CallAction();
            Listener.Get(ToClient);  // the client's pings and keys are not looked at
            Net->Poll(1);
        }
        return done();
    }
    // Sends one frame and waits until the client has applied it (or its game ended).
    bool SendFrame(const std::string& records) {
        const uint32_t before = Net->FramesReceived;
        Out += EncodeLength(records, 0);
        return PollUntil([&] { return Net->FramesReceived > before || Game->EndGame; });
    }
};

// The first number the generator gives after RandSeed(seed).
int32_t FirstDraw(uint32_t seed) {
    RandSeed(seed);
    return Random(1 << 30);
}

// Frames of hundreds of new pick-ups: each record costs the client no search
// for a free place (it draws no random number), whatever lies in the arena
// already, and every pick-up is drawn and collides where the host put it.
TEST(HostileHost, HundredsOfNewPickupsLieWhereTheHostSaysAndCostNoSearch) {
    ScriptedHost host;
    ASSERT_NO_FATAL_FAILURE(host.Start());
    constexpr int kFrames = 4, kPerFrame = 250;
    auto spot = [](int n) { return std::pair<int16_t, int16_t>(static_cast<int16_t>(n * 37 % 960),
                                                               static_cast<int16_t>(100 + n * 53 % 600)); };
    for (int f = 0; f < kFrames; ++f) {
        std::string records;
        for (int i = 0; i < kPerFrame; ++i) {
            const int n = f * kPerFrame + i;
            TPopupPacket r;
            r.Type = n % 2 ? ptWeaponPopup : ptShieldPopup;
            r.Weapon = static_cast<uint8_t>(2 + n % 4);
            r.Id = static_cast<uint16_t>(5000 + n);
            r.X = spot(n).first;
            r.Y = spot(n).second;
            records += PacketToStr(r);
        }
        const int32_t expected = FirstDraw(40 + static_cast<uint32_t>(f));
        RandSeed(40 + static_cast<uint32_t>(f));
        ASSERT_TRUE(host.SendFrame(records));
        ASSERT_FALSE(host.Game->EndGame) << host.Game->EndMessage;
        EXPECT_EQ(Random(1 << 30), expected) << "frame " << f << " searched for places";
        ASSERT_EQ(host.Game->PopupCount(), (f + 1) * kPerFrame);
        // Drawn where the host put it, before any bobbing.
        int drawnElsewhere = 0;
        for (int n = f * kPerFrame; n < (f + 1) * kPerFrame; ++n) {
            const TPopup* p = host.Game->Popups->Items(n);
            drawnElsewhere += p->Rect.x != ScaleX(spot(n).first) || p->Rect.y != ScaleY(spot(n).second);
        }
        EXPECT_EQ(drawnElsewhere, 0) << "frame " << f;
        host.Game->UpdateClientWorld();  // a step between frames sorts the layer, as a running client does
    }
    // The collision boxes lie at the host's spots too, with the picture's size.
    int elsewhere = 0;
    for (int n = 0; n < kFrames * kPerFrame; ++n) {
        const TPopup* p = host.Game->Popups->Items(n);
        ASSERT_EQ(p->Id, 5000 + n);
        ASSERT_NE(p->Graphic, nullptr);
        elsewhere += p->HitRect.x != ScaleX(spot(n).first) || p->HitRect.y != ScaleY(spot(n).second) ||
                     p->HitRect.w != p->Graphic->Width || p->HitRect.h != p->Graphic->Height;
    }
    EXPECT_EQ(elsewhere, 0) << "pick-ups that collide away from the host's spot";
    // A fighter standing on the host's spot of the last one touches it.
    TPlayer* rita = host.Game->Players[1];
    const TPopup* last = host.Game->Popups->Items(kFrames * kPerFrame - 1);
    rita->HitRect.x = last->HitRect.x;
    rita->HitRect.y = last->HitRect.y;
    std::vector<TGameObject*> touched;
    FindBlocking(rita, &touched);
    EXPECT_NE(std::find(touched.begin(), touched.end(), last), touched.end());
}

// Bullets that never move never die on a client: a host that keeps sending
// them ends the client's game at the bound, with the decoder's text as the
// end message and in the log, and the bullets kept stay at the bound.
TEST(HostileHost, ZeroSpeedBulletsPastTheBoundEndTheGame) {
    ScriptedHost host;
    ASSERT_NO_FATAL_FAILURE(host.Start());
    constexpr int kPerFrame = 512;
    // On their owner's spot, where nothing solid stops them.
    const TPlayer* owner = host.Game->Players[0];
    const int16_t x = UnscaleX(owner->HitRect.x), y = UnscaleY(owner->HitRect.y);
    int sent = 0;
    for (int f = 0; f < 2 * kClientMaxBullets / kPerFrame && !host.Game->EndGame; ++f) {
        std::string records;
        for (int i = 0; i < kPerFrame; ++i, ++sent) {
            TBulletPacket r;
            r.Id = static_cast<uint16_t>(sent);
            r.Owner = 0;
            r.Weapon = 1;
            r.X = x;
            r.Y = y;
            records += PacketToStr(r);
        }
        ASSERT_TRUE(host.SendFrame(records));
        if (!host.Game->EndGame) host.Game->UpdateClientWorld();
    }
    ASSERT_TRUE(host.Game->EndGame) << host.Game->Bullets->Count() << " bullets kept";
    EXPECT_EQ(host.Game->EndMessage.rfind("TMainWindow.UpdateObjects: ", 0), 0u) << host.Game->EndMessage;
    EXPECT_EQ(host.Game->Bullets->Count(), kClientMaxBullets);
    EXPECT_EQ(LogLinesWith(host.Game->EndMessage), 1);
}

}  // namespace
}  // namespace zf

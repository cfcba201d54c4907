// The game's side of the connection without a network in between: frames cut
// out of what a connection delivers, the host's checks on what a client may
// steer, and what a client does with each record of the host. The last tests
// carry the host's full state and changes over a real loopback connection.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "net/mainnet.h"
#include "net/netconnection.h"
#include "net/transport.h"
#include "rig.h"
#include "shell/texts.h"
#include "world/clock.h"
#include "world/doodad.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/popups.h"
#include "world/scoreboard.h"

namespace zf {
namespace {

using nettest::Bytes;

std::string Input(uint8_t player, uint8_t action, bool pressed) {
    TPlayerCommand c;
    c.Player = player;
    c.Action = static_cast<uint8_t>(action + (pressed ? kPressedBit : 0));
    return InputToStr(MakeInputPacket(c));
}

std::string Frame(const std::string& records) { return EncodeLength(records, 0); }

TGameSetup NetSetup(TNetMode mode, uint8_t localPlayer) {
    return nettest::NetPlayers(mode, 10, {"P1", "P2", "P3"}, localPlayer);
}

// The game's own connection listening on the loopback with client connected
// to it as player 1; accepted is the host's end of that connection.
void ConnectLoopback(TLTcp& client, TLSocket*& accepted) {
    NetConnection = std::make_unique<TLTcp>();
    NetConnection->SetSocketClass<TZorbinSocket>();
    InstallGameNetwork();
    ASSERT_TRUE(NetConnection->Listen(0, "127.0.0.1"));
    NetConnection->OnAccept = [&accepted](TLSocket* s) { accepted = s; };
    ASSERT_TRUE(client.Connect("127.0.0.1", NetConnection->Sockets()[0]->LocalPort()));
    for (int i = 0; i < 2000 && !(accepted && client.Connected()); ++i) {
        NetConnection->Timeout = 1;
        NetConnection->CallAction();
        client.CallAction();
    }
    ASSERT_TRUE(accepted && client.Connected());
    SetConnectionPlayer(accepted, 1);
}

// A network game started on level 1 whose connections are two stand-in
// sockets (nothing is really sent to them).
class GameNetTest : public ::testing::Test {
protected:
    void Start(TNetMode mode, uint8_t localPlayer, int connections) {
        NetConnection = std::make_unique<TLTcp>();
        InstallGameNetwork();
        game = std::make_unique<TMainWindow>();
        ASSERT_TRUE(game->StartGame(nettest::Level1(), NetSetup(mode, localPlayer))) << game->EndMessage;
        net = dynamic_cast<TGameNet*>(game->Network());
        ASSERT_NE(net, nullptr);
        for (int i = 0; i < connections; ++i) {
            sockets.push_back(std::make_unique<TLSocket>());
            sockets.back()->UserData = i;
            net->SendBuffers.emplace_back(std::string(), sockets.back().get());
            net->ConnectionPlayers.push_back(i + 1);  // client i steers player i + 1
        }
    }
    void TearDown() override {
        game.reset();
        NetConnection.reset();
    }
    TLSocket* Socket(int i) { return sockets[static_cast<size_t>(i)].get(); }
    TPlayer* Player(int i) { return game->Players[static_cast<size_t>(i)]; }

    std::unique_ptr<TMainWindow> game;
    TGameNet* net = nullptr;
    std::vector<std::unique_ptr<TLSocket>> sockets;
};

TEST_F(GameNetTest, HostCutsFramesDeliveredByteByByteAndInBigChunks) {
    Start(nmServer, 0, 2);
    const std::string press = Frame(Input(1, paRight, true));
    for (size_t i = 0; i < press.size(); ++i) {
        EXPECT_FALSE(Player(1)->KeyList->Contains(paRight)) << "applied before byte " << i;
        EXPECT_EQ(net->ServerReceive(press.substr(i, 1), Socket(0)), i + 1 == press.size() ? 1 : 0);
    }
    EXPECT_TRUE(Player(1)->KeyList->Contains(paRight));

    // One read: a press and a release in one frame, a frame with a fire press,
    // and the first two bytes of the next frame.
    const std::string chunk = Frame(Input(1, paUp, true) + Input(1, paUp, false)) + Frame(Input(1, paFire, true)) +
                              press.substr(0, 2);
    net->ServerReceive(chunk, Socket(0));
    EXPECT_FALSE(Player(1)->KeyList->Contains(paUp));
    EXPECT_TRUE(Player(1)->Firing);
    EXPECT_EQ(net->SendBuffers[0].In, press.substr(0, 2));

    // A frame announcing more than has come waits, however long it is.
    net->ServerReceive(Bytes("FF FF 00") + Input(2, paFire, true), Socket(1));
    EXPECT_FALSE(Player(2)->Firing);
    EXPECT_EQ(net->SendBuffers[1].In.size(), 6u);
}

TEST_F(GameNetTest, BytesOfTwoClientsAreCutPerClient) {
    Start(nmServer, 0, 2);
    const std::string a = Frame(Input(1, paFire, true));
    const std::string b = Frame(Input(2, paLeft, true));
    for (size_t i = 0; i < a.size(); ++i) {
        net->ServerReceive(a.substr(i, 1), Socket(0));
        net->ServerReceive(b.substr(i, 1), Socket(1));
    }
    EXPECT_TRUE(Player(1)->Firing);
    EXPECT_TRUE(Player(2)->KeyList->Contains(paLeft));
    EXPECT_FALSE(Player(1)->KeyList->Contains(paLeft));
}

TEST_F(GameNetTest, HostAcceptsInputAndPingReportsOnlyForTheConnectionsOwnPlayer) {
    Start(nmServer, 0, 2);
    const std::string reportFor2 = PingReportToStr(MakePingReportPacket(2, 40));
    // Client 0 (player 1) speaks for players 2 and 0 (the host).
    EXPECT_EQ(net->ProcessClientMessage(Input(2, paFire, true) + Input(0, paDown, true) + reportFor2, Socket(0)), 0);
    EXPECT_FALSE(Player(2)->Firing);
    EXPECT_FALSE(Player(0)->KeyList->Contains(paDown));
    EXPECT_EQ(Player(2)->Ping, 0);
    EXPECT_EQ(game->ScoreBoard->GetScore(2).Ping, 0);
    // Its own report counts.
    EXPECT_EQ(net->ProcessClientMessage(PingReportToStr(MakePingReportPacket(1, 33)), Socket(0)), 1);
    EXPECT_EQ(Player(1)->Ping, 33);
    EXPECT_EQ(game->ScoreBoard->GetScore(1).Ping, 33);
    // A connection the lobby gave no player steers nobody.
    net->ConnectionPlayers[1] = -1;
    EXPECT_EQ(net->ProcessClientMessage(Input(2, paFire, true), Socket(1)), 0);
    EXPECT_FALSE(Player(2)->Firing);
    // A ping is echoed to that connection alone, in a frame of its own.
    net->ProcessClientMessage(PingToStr(MakePingPacket(77)), Socket(1));
    EXPECT_EQ(net->SendBuffers[1].Out.Data, Frame(PingToStr(MakePingPacket(77))));
    EXPECT_TRUE(net->SendBuffers[0].Out.Data.empty());
}

TEST_F(GameNetTest, HostStopsAtATruncatedRecordAndRefusesAnUnknownOne) {
    Start(nmServer, 0, 1);
    EXPECT_EQ(net->ProcessClientMessage(Input(1, paFire, true) + Bytes("00 01"), Socket(0)), 1);
    EXPECT_TRUE(Player(1)->Firing);
    EXPECT_EQ(net->ProcessClientMessage(Bytes("C9 01 02"), Socket(0)), 0);  // a ping cut short: no echo
    EXPECT_TRUE(net->SendBuffers[0].Out.Data.empty());
    try {
        net->ProcessClientMessage(Input(1, paFire, false) + Bytes("07 00 00"), Socket(0));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), mr16);
    }
    EXPECT_FALSE(Player(1)->Firing);  // the record before it was applied
}

TEST_F(GameNetTest, ClientSendsItsKeyEventsAsOneFrameAtTheEndOfThePump) {
    Start(nmClient, 1, 1);
    game->SubmitInput(MakeCommand(0, 1, paFire, true));
    game->SubmitInput(MakeCommand(0, 1, paFire, false));
    EXPECT_FALSE(Player(1)->Firing);  // nothing is applied on a client
    EXPECT_EQ(net->OutBuffer.size(), 6u);
    game->SendInput(nullptr);
    EXPECT_EQ(net->SendBuffers[0].Out.Data, Frame(Input(1, paFire, true) + Input(1, paFire, false)));
    EXPECT_TRUE(net->OutBuffer.empty());
    game->SendInput(nullptr);  // an empty buffer sends nothing
    EXPECT_EQ(net->SendBuffers[0].Out.Data.size(), 9u);
    // Escape on a client sends nothing: Broadcast reaches no connection there.
    game->BroadcastHostClosed(0);
    EXPECT_EQ(net->SendBuffers[0].Out.Data.size(), 9u);
}

TEST_F(GameNetTest, ADepartingClientEndsTheGameWithLostConnectionUnlessItWasEnding) {
    // One connection per case: a connection that left has no entry any more.
    Start(nmServer, 0, 4);
    TLSocket stranger;  // connected after the game started: no entry
    struct Case {
        const char* name;
        bool limitReached, ending;
        TLSocket* socket;
        bool ends;
        std::string message;
    } cases[] = {
        {"a player's client leaves", false, false, Socket(0), true, mr07},
        {"after the frag limit", true, false, Socket(1), true, ""},
        {"while the game ends anyway", false, true, Socket(2), true, "before"},
        {"a stranger leaves", false, false, &stranger, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->ScoreBoard->LimitReached = c.limitReached;
        game->EndGame = c.ending;
        game->EndMessage = c.ending ? "before" : "";
        net->OnNetDisconnect(c.socket);
        EXPECT_EQ(game->EndGame, c.ends);
        EXPECT_EQ(game->EndMessage, c.message);
        EXPECT_EQ(net->EntryOf(c.socket), -1);
    }
    game->EndGame = false;
    net->OnNetError("Error on recv 104: Connection reset by peer", Socket(3));
    EXPECT_TRUE(game->EndGame);
    EXPECT_EQ(game->EndMessage, "Error on recv 104: Connection reset by peer");
    EXPECT_EQ(net->SendBuffers[3].Socket, nullptr);  // a failed socket is closed
}

TPlayerPacket AliveRecord(uint8_t id, int16_t x, uint8_t weapon) {
    TPlayerPacket r;
    r.Id = id;
    r.X = x;
    r.Y = 100;
    r.State = psWalking;
    r.Facing = paLeft;
    r.WeaponOrSide = weapon;
    r.Clips = 2;
    r.Fired = 5;
    r.Score = 3;
    return r;
}

TEST_F(GameNetTest, ClientSkipsRecordsThatNameNoPlayerWeaponImageOrLayer) {
    Start(nmClient, 1, 1);
    TPlayerPacket noPlayer = AliveRecord(9, 10, 1);
    TPlayerPacket noWeapon = AliveRecord(2, 10, 0);
    TPlayerPacket noKiller = AliveRecord(2, 10, 1);
    noKiller.State = 4;
    noKiller.Killer = 8;
    TBulletPacket noOwner;
    noOwner.Owner = 7;
    noOwner.Weapon = 1;
    TBulletPacket badWeapon;
    badWeapon.Owner = 0;
    badWeapon.Weapon = 6;
    TEffectPacket noImage;
    noImage.FirstImage = 3;
    noImage.FrameCount = 4;
    TPopupPacket badPopup;
    badPopup.Type = ptWeaponPopup;
    badPopup.Weapon = 9;
    TPopupPacket plainPopup;
    TBeamPacket badBeam;
    badBeam.Color = 6;
    badBeam.Direction = 1;
    TDoodad* doodad = nullptr;
    for (TDoodad* c : game->Doodads)
        if (c->Kind == okDoodad && c->Plane == 0) doodad = c;
    ASSERT_NE(doodad, nullptr);
    TDoodadPacket noPlane = DoodadToPacket(doodad);
    noPlane.X = static_cast<int16_t>(noPlane.X + 40);
    noPlane.Plane = 5;
    const int16_t doodadX = doodad->Rect.x;
    const int front = game->FrontLayer->Count();
    const int middle = game->MiddleLayer->Count();
    const int back = game->BackLayer->Count();

    net->UpdateObjects(PacketToStr(noPlayer) + PacketToStr(noWeapon) + PacketToStr(noKiller) + PacketToStr(noOwner) +
                       PacketToStr(badWeapon) + PacketToStr(noImage) + PacketToStr(badPopup) +
                       PacketToStr(plainPopup) + PacketToStr(badBeam) + PacketToStr(noPlane) +
                       PingReportToStr(MakePingReportPacket(3, 50)) + PacketToStr(AliveRecord(2, 100, 3)));
    EXPECT_EQ(game->Bullets->Count(), 0);
    EXPECT_EQ(game->PopupCount(), 0);
    EXPECT_EQ(game->FrontLayer->Count(), front);
    EXPECT_EQ(game->MiddleLayer->Count(), middle);
    EXPECT_EQ(game->BackLayer->Count(), back);
    EXPECT_TRUE(game->MiddleLayer->Contains(doodad));
    EXPECT_EQ(doodad->Rect.x, doodadX);
    EXPECT_EQ(doodad->Plane, 0);
    EXPECT_EQ(game->Floaties->Count(), 0);
    EXPECT_LT(Player(2)->State, psDying);
    // The good record after them was read.
    EXPECT_EQ(Player(2)->CurrentWeapon, 3);
    EXPECT_EQ(Player(2)->Rect.x, ScaleX(100));
    EXPECT_EQ(Player(2)->Weapons[3]->Fired, 5);
    EXPECT_EQ(game->ScoreBoard->GetScore(2).Score, 3);
}

TEST_F(GameNetTest, ClientAppliesTheHostsRecords) {
    Start(nmClient, 1, 1);
    // A kill: the victim dies with a frag number in the killer's colour.
    TPlayerPacket dies = AliveRecord(2, 50, 2);
    dies.State = 3;
    dies.WeaponOrSide = 2;  // death side
    dies.Killer = 1;
    dies.KillFrags = 4;
    net->UpdateObjects(PacketToStr(dies));
    EXPECT_EQ(Player(2)->State, 3);
    EXPECT_EQ(Player(2)->DeathSide, 2);
    EXPECT_EQ(Player(2)->CurrentWeapon, 1);
    EXPECT_EQ(game->Floaties->Count(), 1);

    // A bullet flies in and is taken out again by its id.
    TBulletPacket bullet;
    bullet.Id = 4321;
    bullet.Owner = 0;
    bullet.Weapon = 1;
    bullet.X = 200;
    bullet.Y = 300;
    bullet.VelX = 6;
    net->UpdateObjects(PacketToStr(bullet));
    ASSERT_EQ(game->Bullets->Count(), 1);
    EXPECT_EQ(game->Bullets->Items(0)->Id, 4321);
    EXPECT_EQ(game->Bullets->Items(0)->Owner, Player(0));
    EXPECT_FLOAT_EQ(game->Bullets->Items(0)->Velocity.X, static_cast<float>(ScaleX(6)));
    bullet.Add = 2;
    net->UpdateObjects(PacketToStr(bullet));
    EXPECT_EQ(game->Bullets->Count(), 0);

    // A pick-up keeps the host's id, so the host's removal finds it.
    TPopupPacket popup;
    popup.Type = ptShieldPopup;
    popup.Id = 900;
    popup.X = 300;
    popup.Y = 400;
    net->UpdateObjects(PacketToStr(popup));
    ASSERT_EQ(game->PopupCount(), 1);
    EXPECT_EQ(game->Popups->Items(0)->Id, 900);
    EXPECT_EQ(game->Popups->Items(0)->Rect.x, ScaleX(300));
    popup.Add = 2;
    net->UpdateObjects(PacketToStr(popup));
    EXPECT_TRUE(game->Trash->Contains(game->Popups->Items(0)));

    // A level object that changes its plane changes its layer.
    TDoodad* d = nullptr;
    for (TDoodad* c : game->Doodads)
        if (c->Kind == okDoodad && c->Plane == 0) d = c;
    ASSERT_NE(d, nullptr);
    TDoodadPacket moved = DoodadToPacket(d);
    moved.Plane = 1;
    moved.Solid = 2;
    net->UpdateObjects(PacketToStr(moved));
    EXPECT_TRUE(game->FrontLayer->Contains(d));
    EXPECT_FALSE(game->MiddleLayer->Contains(d));
    EXPECT_FALSE(d->Solid);

    // The pings of the host's table reach the score board.
    net->UpdateObjects(PingReportToStr(MakePingReportPacket(0, 0)) + PingReportToStr(MakePingReportPacket(1, 12)));
    EXPECT_EQ(game->ScoreBoard->GetScore(1).Ping, 12);

    // The host's Escape.
    net->UpdateObjects(QuitToStr(MakeQuitPacket(0)));
    EXPECT_TRUE(game->EndGame);
    EXPECT_EQ(game->EndMessage, mr17);
}

// A host's frame of many ping echoes is answered with one report, for the
// latest echo: the client's queue to the host does not grow with it.
TEST_F(GameNetTest, ClientAnswersAFrameOfManyPingEchoesOnce) {
    Start(nmClient, 1, 1);
    const uint32_t now = GameTicks();
    std::string echoes;
    for (int i = 0; i < 200; ++i) echoes += PingToStr(MakePingPacket(now - 1000 + static_cast<uint32_t>(i)));
    net->UpdateObjects(echoes);
    const std::string& sent = net->SendBuffers[0].Out.Data;
    ASSERT_EQ(sent.size(), Frame(PingReportToStr(MakePingReportPacket(1, 0))).size());
    TPingReportPacket report;
    ASSERT_TRUE(StrToPingReport(sent, 4, report));
    EXPECT_EQ(+report.Player, 1);
    EXPECT_LE(report.Ms, 1000 - 199 + 50) << "not the latest echo";
}

TEST_F(GameNetTest, ClientEndsAFrameAtATruncatedRecordAndRaisesOnNonsense) {
    Start(nmClient, 1, 1);
    const std::string good = PacketToStr(AliveRecord(2, 100, 4));
    net->UpdateObjects(good + PacketToStr(AliveRecord(0, 100, 5)).substr(0, 20));
    EXPECT_EQ(Player(2)->CurrentWeapon, 4);
    EXPECT_EQ(Player(0)->CurrentWeapon, 1);

    TDoodadPacket unknown;
    unknown.Id = 60000;
    const std::pair<std::string, std::string> cases[] = {
        {Bytes("07 00 00"), "TMainWindow.UpdateObjects: Wrong packet type received"},
        {PacketToStr(unknown), "TMainWindow.UpdateObject: Wrong PID for Doodad in packet"},
    };
    for (const auto& [payload, text] : cases) {
        try {
            net->UpdateObjects(payload);
            ADD_FAILURE() << "no error for " << text;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), text);
        }
    }
}

// A host that gives two objects one id: each removal takes the first of them
// still there, in the order they came; a pick-up's removal waits for the end
// of the step before the next removal with that id reaches the other one.
TEST_F(GameNetTest, ClientRemovesTheFirstOfTheObjectsThatShareAnId) {
    Start(nmClient, 1, 1);
    auto bullet = [](int16_t x, uint8_t add) {
        TBulletPacket r;
        r.Id = 7;
        r.Owner = 0;
        r.Weapon = 1;
        r.X = x;
        r.Add = add;
        return PacketToStr(r);
    };
    net->UpdateObjects(bullet(100, 1) + bullet(200, 1) + bullet(300, 1) + bullet(0, 2));
    ASSERT_EQ(game->Bullets->Count(), 2);
    EXPECT_EQ(game->Bullets->Items(0)->Rect.x, ScaleX(200));
    net->UpdateObjects(bullet(0, 2));
    ASSERT_EQ(game->Bullets->Count(), 1);
    EXPECT_EQ(game->Bullets->Items(0)->Rect.x, ScaleX(300));
    net->UpdateObjects(bullet(0, 2) + bullet(0, 2));  // the second names none any more
    EXPECT_EQ(game->Bullets->Count(), 0);

    auto popup = [](int16_t x, uint8_t add) {
        TPopupPacket r;
        r.Type = ptShieldPopup;
        r.Id = 5;
        r.X = x;
        r.Y = 300;
        r.Add = add;
        return PacketToStr(r);
    };
    net->UpdateObjects(popup(100, 1) + popup(400, 1) + popup(0, 2) + popup(0, 2));
    ASSERT_EQ(game->PopupCount(), 2);
    EXPECT_EQ(game->Trash->Count(), 1);
    EXPECT_TRUE(game->Trash->Contains(game->Popups->Items(0)));
    game->UpdateClientWorld();  // the trash is emptied at the end of the step
    ASSERT_EQ(game->PopupCount(), 1);
    EXPECT_EQ(game->Popups->Items(0)->HitRect.x, ScaleX(400));
    net->UpdateObjects(popup(0, 2));
    EXPECT_TRUE(game->Trash->Contains(game->Popups->Items(0)));
}

// A host's frame that would give the client more live objects of a kind than
// it keeps raises the decoder's error at the first record past the bound;
// the records before it were applied.
TEST_F(GameNetTest, ClientKeepsABoundedNumberOfObjectsOfEachKind) {
    Start(nmClient, 1, 1);
    auto countKind = [](const TGameObjectList& list, int32_t kind) {
        int n = 0;
        for (int i = 0; i < list.Count(); ++i) n += list.Items(i)->Kind == kind;
        return n;
    };
    struct Case {
        const char* name;
        int bound;
        std::function<std::string(int)> records;  // what makes the n-th object
        std::function<int()> count;
    } cases[] = {
        {"pick-ups", kClientMaxPopups,
         [](int n) {
             TPopupPacket r;
             r.Type = ptShieldPopup;
             r.Id = static_cast<uint16_t>(n);
             r.X = static_cast<int16_t>(n % 900);
             r.Y = 200;
             return PacketToStr(r);
         },
         [&] { return game->PopupCount(); }},
        {"bullets", kClientMaxBullets,
         [](int n) {
             TBulletPacket r;
             r.Id = static_cast<uint16_t>(n);
             r.Owner = 0;
             r.Weapon = 1;
             return PacketToStr(r);
         },
         [&] { return game->Bullets->Count(); }},
        {"effects", kClientMaxEffects,
         [](int n) {
             TEffectPacket r;
             r.X = static_cast<int16_t>(n % 900);
             r.FirstImage = 2;
             r.FrameCount = 3;
             return PacketToStr(r);
         },
         [&] { return countKind(*game->FrontLayer, okEffect); }},
        {"beam flashes", kClientMaxBeams,
         [](int n) {
             TBeamPacket r;
             r.Direction = paRight;
             r.X = 400;
             r.Y = static_cast<int16_t>(n % 700);
             r.RectW = 10;
             r.RectH = 4;
             return PacketToStr(r);
         },
         [&] { return countKind(*game->MiddleLayer, okBeam); }},
        {"frag numbers", kClientMaxFloaties,
         [](int) {
             TPlayerPacket dies = AliveRecord(2, 50, 2);
             dies.State = 3;
             dies.Killer = 0;
             dies.KillFrags = 1;
             return PacketToStr(dies) + PacketToStr(AliveRecord(2, 50, 2));
         },
         [&] { return game->Floaties->Count(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string frame;
        for (int n = 0; n <= c.bound; ++n) frame += c.records(n);
        try {
            net->UpdateObjects(frame);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("TMainWindow.UpdateObjects: ", 0), 0u) << e.what();
        }
        EXPECT_EQ(c.count(), c.bound);
    }
}

// Over a real loopback connection: the host's first frame is the full state
// with flag 1, then only what changed, and nothing when nothing did.
TEST(GameNetLoopback, FullStateFirstThenOnlyTheChanges) {
    TLTcp client;
    TLSocket* accepted = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectLoopback(client, accepted));

    auto game = std::make_unique<TMainWindow>();
    ASSERT_TRUE(game->StartGame(nettest::Level1(), NetSetup(nmServer, 0)));
    auto* net = dynamic_cast<TGameNet*>(game->Network());
    ASSERT_NE(net, nullptr);
    game->PlaceObjects();
    net->PrepareBuffers();
    ASSERT_EQ(net->SendBuffers.size(), 1u);
    EXPECT_EQ(net->ConnectionPlayers[0], 1);
    EXPECT_EQ(accepted->UserData, 0);

    std::string stream;
    auto receive = [&](size_t atLeast) {
        for (int i = 0; i < 500 && stream.size() < atLeast; ++i) {
            client.Timeout = 1;
            client.CallAction();
            stream += client.Get();
        }
    };
    for (TPlayer* p : game->Players) p->Dirty = false;
    for (TDoodad* d : game->Doodads) d->Dirty = false;
    game->SyncClients();
    int players = 0, doodads = 0;
    for (TGameObjectList* layer : {game->BackLayer.get(), game->MiddleLayer.get(), game->FrontLayer.get()})
        for (int i = 0; i < layer->Count(); ++i) {
            players += layer->Items(i)->Kind == okPlayer;
            doodads += layer->Items(i)->Kind == okDoodad;
        }
    EXPECT_EQ(players, 3);
    EXPECT_GT(doodads, 0);
    const size_t fullSize = 3 + 21u * players + 10u * doodads;
    receive(fullSize);
    ASSERT_EQ(stream.size(), fullSize);
    EXPECT_EQ(stream[2], 1);  // the full state's flag
    EXPECT_EQ(GetEncodedLength(stream), fullSize - 3);

    stream.clear();
    game->SyncClients();  // nothing changed
    game->Players[2]->Dirty = true;
    game->SyncClients();
    receive(3 + 21);
    for (int i = 0; i < 20; ++i) {
        client.Timeout = 1;
        client.CallAction();
        stream += client.Get();
    }
    ASSERT_EQ(stream.size(), 3u + 21u);
    EXPECT_EQ(stream[2], 0);
    TPlayerPacket r;
    ASSERT_TRUE(ReadRecord(stream, 3, r));
    EXPECT_EQ(+r.Id, 2);
    EXPECT_FALSE(game->Players[2]->Dirty);

    // Nonsense from the client ends the host's game with the decoder's text.
    net->SetNetEvents();
    ASSERT_EQ(client.Send(Frame(Bytes("07 00 00"))), 6);
    for (int i = 0; i < 500 && !game->EndGame; ++i) net->Poll(1);
    EXPECT_TRUE(game->EndGame);
    EXPECT_EQ(game->EndMessage, mr16);

    game.reset();
    NetConnection.reset();
    ClearConnectionPlayers();
}

}  // namespace
}  // namespace zf

namespace zf {
namespace {

// A client's game takes over what arrived behind the lobby's start message,
// and a client that has no connection to the host ends at once.
TEST(GameNetClientStart, TakesTheHandedOverBytesAndEndsWithoutAHost) {
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "connected" : "no connection");
        TLTcp host;
        NetConnection = std::make_unique<TLTcp>();
        InstallGameNetwork();
        if (connected) {
            ASSERT_TRUE(host.Listen(0, "127.0.0.1"));
            ASSERT_TRUE(NetConnection->Connect("127.0.0.1", host.Sockets()[0]->LocalPort()));
            for (int i = 0; i < 2000 && !NetConnection->Connected(); ++i) {
                NetConnection->Timeout = 1;
                NetConnection->CallAction();
                host.CallAction();
            }
            ASSERT_TRUE(NetConnection->Connected());
            SetHandoverBytes(Frame(PacketToStr(AliveRecord(2, 10, 5))) + Frame(QuitToStr(MakeQuitPacket(0))));
        }
        auto game = std::make_unique<TMainWindow>();
        ASSERT_TRUE(game->StartGame(nettest::Level1(), NetSetup(nmClient, 1)));
        game->Network()->PrepareBuffers();
        game->EndGame = false;  // as the loop does before its first pass
        game->Network()->Poll(0);
        EXPECT_TRUE(game->EndGame);
        EXPECT_EQ(game->EndMessage, connected ? mr17 : mr07);
        if (connected) {
            EXPECT_EQ(game->Players[2]->CurrentWeapon, 5);
        }
        EXPECT_TRUE(TakeHandoverBytes().empty());
        game.reset();
        NetConnection.reset();
    }
}

}  // namespace
}  // namespace zf

namespace zf {
namespace {

// The host's queue per connection: what the socket does not take now waits
// at the front and leaves before anything queued later; the ping table names
// every player with its last report.
TEST(GameNetLoopback, ASocketThatTakesPartOfAFrameGetsTheRestFirst) {
    TLTcp client;
    TLSocket* accepted = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectLoopback(client, accepted));
    auto game = std::make_unique<TMainWindow>();
    ASSERT_TRUE(game->StartGame(nettest::Level1(), NetSetup(nmServer, 0)));
    auto* net = dynamic_cast<TGameNet*>(game->Network());
    net->PrepareBuffers();
    net->SetNetEvents();

    game->Players[1]->Ping = 33;
    net->PingTick(0);
    std::string expected = Frame(PingReportToStr(MakePingReportPacket(0, 0)) +
                                 PingReportToStr(MakePingReportPacket(1, 33)) +
                                 PingReportToStr(MakePingReportPacket(2, 0)));
    // The client reads nothing yet: big frames fill the socket until it refuses.
    int frames = 0;
    while (net->SendBuffers[0].Out.Data.empty() && frames < 400) {
        const std::string f = Frame(std::string(60000, static_cast<char>('a' + frames % 26)));
        net->Broadcast(f);
        expected += f;
        ++frames;
    }
    ASSERT_FALSE(net->SendBuffers[0].Out.Data.empty()) << "the socket took everything";
    const std::string last = Frame(PacketToStr(AliveRecord(2, 1, 1)));
    net->Broadcast(last);
    expected += last;
    EXPECT_EQ(net->SendBuffers[0].Out.Data.substr(net->SendBuffers[0].Out.Data.size() - last.size()), last);

    std::string stream;
    for (int i = 0; i < 5000 && stream.size() < expected.size(); ++i) {
        net->Poll(1);  // the can-send events send the rest
        client.Timeout = 0;
        client.CallAction();
        stream += client.Get();
    }
    EXPECT_TRUE(net->SendBuffers[0].Out.Data.empty());
    ASSERT_EQ(stream.size(), expected.size());
    EXPECT_TRUE(stream == expected) << "bytes arrived out of order";

    game.reset();
    NetConnection.reset();
    ClearConnectionPlayers();
}

}  // namespace
}  // namespace zf

namespace zf {
namespace {

// A client whose host leaves: the connection's entry lets go of the socket at
// the disconnect event, so that the ping and the key presses that follow in
// the same loop turn find no socket to send on (the socket layer frees it at
// the end of the pass).
TEST(GameNetLoopback, AHostThatLeavesLeavesTheClientsEntryWithoutItsSocket) {
    TLTcp host;
    TLSocket* accepted = nullptr;
    ASSERT_NO_FATAL_FAILURE(nettest::ConnectToHost(host, accepted));

    std::unique_ptr<TMainWindow> game;
    TGameNet* net = nettest::StartClientGame(game, {"P1", "P2", "P3"});
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->SendBuffers.size(), 1u);

    // The host goes while the client still has a key press to send.
    game->SubmitInput(MakeCommand(0, 1, paFire, true));
    host.Disconnect();
    for (int i = 0; i < 2000 && !game->EndGame; ++i) net->Poll(1);
    ASSERT_TRUE(game->EndGame);
    EXPECT_EQ(game->EndMessage, mr07);
    EXPECT_EQ(net->SendBuffers[0].Socket, nullptr);
    EXPECT_TRUE(net->SendBuffers[0].Out.Data.empty());

    // What the rest of the loop turn does: the ping tick, the key press and
    // the flush at the end of the pump.
    net->PingTick(GameTicks());
    game->SubmitInput(MakeCommand(0, 1, paFire, false));
    game->SendInput(nullptr);
    EXPECT_TRUE(net->SendBuffers[0].Out.Data.empty());

    game->NetShutdown(nmClient);
    game.reset();
    NetConnection.reset();
}

}  // namespace
}  // namespace zf

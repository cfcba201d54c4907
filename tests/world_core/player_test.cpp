// Walking and sliding, placement, death type and side, respawn timing.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "world_fixture.h"

namespace zf::test {
namespace {

class PlayerTest : public WorldTest {
protected:
    // Takes a player off the field so that the next case starts alone.
    void Leave(TPlayer* p) { game->MiddleLayer->Extract(p); }
    TBullet* BulletFrom(TPlayer* shooter, uint8_t weapon, TVector velocity) {
        auto* b = new TBullet(shooter->Weapons[weapon].get(), 77);
        b->Owner = shooter;
        b->OwnerNumber = static_cast<uint8_t>(shooter->Id);
        b->Velocity = velocity;
        b->NormalDeath = shooter->Weapons[weapon]->NormalDeath;
        b->BrutalDeath = shooter->Weapons[weapon]->BrutalDeath;
        b->HopCount = shooter->Weapons[weapon]->HopCount;
        return b;
    }
};

TEST_F(PlayerTest, WalkingFollowsTheHeldKeysAndStopsAtTheEdges) {
    struct Case {
        const char* what;
        int x, y;
        uint8_t dir;
        float toX, toY;
    } cases[] = {
        {"walks right", 300, 300, paRight, 316, 300},
        {"right edge would reach the screen width: dropped", 908, 300, paRight, 908, 300},
        {"right edge stays one short of it: made", 907, 300, paRight, 923, 300},
        {"left to exactly 0: made", 16, 300, paLeft, 0, 300},
        {"left past 0: dropped", 15, 300, paLeft, 15, 300},
        {"walks down", 300, 300, paDown, 300, 316},
    };
    for (const Case& c : cases) {
        TPlayer* p = AddPlayer(c.x, c.y);
        Press(p, c.dir);
        p->Update();
        EXPECT_FLOAT_EQ(p->Position.X, c.toX) << c.what;
        EXPECT_FLOAT_EQ(p->Position.Y, c.toY) << c.what;
        EXPECT_EQ(p->Facing, c.dir) << c.what;
        EXPECT_EQ(p->State, psWalking) << c.what;
        Leave(p);
    }
}

TEST_F(PlayerTest, ReleasingTheLastDirectionWalksTheEarlierOneAndThenStands) {
    TPlayer* p = AddPlayer(300, 300);
    Press(p, paLeft);
    Press(p, paRight);
    p->Update();
    EXPECT_FLOAT_EQ(p->Position.X, 316);
    Press(p, paRight, false);
    p->Update();
    EXPECT_FLOAT_EQ(p->Position.X, 300);
    Press(p, paLeft, false);
    p->Update();
    EXPECT_EQ(p->State, psStanding);
    EXPECT_EQ(p->AnimFrame, 0);
    EXPECT_EQ(p->Facing, paLeft);
}

TEST_F(PlayerTest, ABlockedPlayerSlidesAlongTheEdgeItSticksOutOf) {
    TPlayer* p = AddPlayer(300, 300);  // box (330,330) 45x50, right edge 375
    Box* wall = AddBox(318, 300, 54, 20);  // right edge 372: the player sticks out 3 px
    Press(p, paUp);
    p->Update();
    EXPECT_EQ(wall->touches, 1);
    EXPECT_FLOAT_EQ(p->Position.X, 302);  // side-step of PushSpeed (2 at 1024 wide)
    EXPECT_FLOAT_EQ(p->Position.Y, 300);
    EXPECT_EQ(p->Rect.x, 300);  // drawn at the old place for this step
    EXPECT_EQ(p->HitRect.x, 332);
}

TEST_F(PlayerTest, TheSideStepNeverCarriesThePlayerIntoAnotherSolidObject) {
    // Walking up into a wall it sticks out of on the right, the player would
    // side-step 2 px to the right (box right edge 375 -> 377).
    struct Case {
        const char* what;
        bool overlapsAlready;  // the second box lies under the player before the move
        int secondX;
        float toX;
    } cases[] = {
        {"a box whose left edge the side-step would touch: no side-step", false, 377, 300},
        {"a box 1 px further right: the side-step is made", false, 378, 302},
        {"a box the player already stands in does not hold it there", true, 360, 302},
    };
    for (const Case& c : cases) {
        game.reset();  // a fresh field for each case
        game = std::make_unique<TMainWindow>();
        TPlayer* p = AddPlayer(300, 300);  // box (330,330) 45x50
        AddBox(318, 300, 54, 20);          // the wall above: right edge 372
        AddBox(c.secondX, 330, 40, 40, true, false);
        ASSERT_EQ(SolidsUnder(p).size(), c.overlapsAlready ? 1u : 0u) << c.what;
        Press(p, paUp);
        p->Update();
        EXPECT_FLOAT_EQ(p->Position.X, c.toX) << c.what;
        EXPECT_FLOAT_EQ(p->Position.Y, 300) << c.what;
        EXPECT_EQ(p->HitRect.x, static_cast<int>(c.toX) + 30) << c.what;
        EXPECT_EQ(p->Rect.x, 300) << c.what;
    }
}

TEST_F(PlayerTest, ASolidObjectBlocksEvenBehindANonSolidOneWhichIsStillTouched) {
    TPlayer* p = AddPlayer(300, 300);
    Box* pad = AddBox(330, 300, 45, 40, false, true);     // back layer, found first
    Box* wall = AddBox(300, 300, 120, 35, true, false);  // middle layer, solid
    Press(p, paUp);
    p->Update();
    EXPECT_EQ(pad->touches, 1);
    EXPECT_EQ(wall->touches, 1);
    EXPECT_FLOAT_EQ(p->Position.Y, 300);
    // Without the wall the pad is only touched.
    wall->HitRect.x = kNoBox;
    p->Update();
    EXPECT_EQ(pad->touches, 2);
    EXPECT_FLOAT_EQ(p->Position.Y, 284);
}

TEST_F(PlayerTest, PlacementRequestsAreHonouredAtEveryEdge) {
    TPlayer* p = AddPlayer(300, 300);
    p->Facing = paUp;
    Press(p, paUp);
    p->RequestPlacement(0, 300);
    p->Update();
    EXPECT_EQ(p->Rect.x, 0);
    EXPECT_FLOAT_EQ(p->Position.Y, 284);  // placed at (0, 300), then walked on
    EXPECT_FALSE(p->PlacementDue);
    EXPECT_EQ(p->KeyList->LastKey(), paUp);  // a teleport keeps the held keys
}

TEST_F(PlayerTest, RandomPlacementFindsAFreeSpotOrForcesOne) {
    AddBox(0, 0, 600, 768);  // the left part of the arena is taken
    TPlayer* p = AddPlayer(900, 600);
    for (int i = 0; i < 20; ++i) {
        p->Place();
        EXPECT_GT(p->HitRect.x, 600);
        EXPECT_EQ(p->State, psStanding);
        EXPECT_FALSE(p->PlacementDue);
    }
    AddBox(0, 0, 1024, 768);
    p->Place();  // no free spot: the last one drawn is taken
    EXPECT_GE(p->Rect.x, 1);
    EXPECT_LE(p->Rect.x, 925);
}

// The field is walled up except for the one spot that the 10001st draw will
// pick: the spot is free, and the placement is still reported as forced.
TEST_F(PlayerTest, APlacementThatUsedUpItsTriesIsReportedEvenOnAFreeLastSpot) {
    TPlayer* p = AddPlayer(500, 300);
    const uint32_t seed = 99;
    RandSeed(seed);
    Random(2);  // the spawn sound
    Random(4);  // the facing
    std::vector<std::pair<int, int>> spots;
    for (int i = 0; i < 10001; ++i) {
        const int x = Random(925) + 1;
        const int y = Random(669) + 1;
        spots.emplace_back(x, y);
    }
    const auto [lx, ly] = spots.back();
    ASSERT_EQ(std::count(spots.begin(), spots.end(), spots.back()), 1) << "pick another seed";
    // The hole is exactly the player's box at the last spot.
    const int hx = lx + 30, hy = ly + 30, hw = 45, hh = 50;
    AddBox(0, 0, hx - 1, 768);
    AddBox(hx + hw + 1, 0, 1024 - (hx + hw + 1), 768);
    AddBox(0, 0, 1024, hy - 1);
    AddBox(0, hy + hh + 1, 1024, 768 - (hy + hh + 1));

    const auto dir = std::filesystem::temp_directory_path() / "zf_world_core_placement";
    std::filesystem::create_directories(dir);
    const std::string configDir = ConfigDir;
    ConfigDir = dir.string() + "/";
    StartLog();
    RandSeed(seed);
    p->Place();
    std::ifstream in(LogFile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LogFile.clear();
    ConfigDir = configDir;
    std::filesystem::remove_all(dir);

    EXPECT_EQ(p->Rect.x, lx);
    EXPECT_EQ(p->Rect.y, ly);
    EXPECT_EQ(FindCollision(p).Hit, nullptr);  // the last spot is free...
    EXPECT_NE(log.find("WARNING: Player placement forced!"), std::string::npos);  // ...and reported
}

TEST_F(PlayerTest, DeathTypeComesFromTheHopCount) {
    struct Case {
        uint8_t hopCount;
        int32_t steps;
        uint8_t state;  // death type + 2
    } cases[] = {
        {0, 10, 4 + 2},  // hop count 0: always brutal
        {5, 5, 4 + 2},   // within the first five moves: brutal
        {5, 6, 2 + 2},   // the sixth move or later: normal
    };
    TPlayer* shooter = AddPlayer(0, 0);
    Leave(shooter);
    for (const Case& c : cases) {
        TPlayer* victim = AddPlayer(400, 300);
        TBullet* b = BulletFrom(shooter, 4, {16, 0});
        b->HopCount = c.hopCount;
        b->Steps = c.steps;
        victim->Collide(b, true);
        EXPECT_EQ(victim->State, c.state) << int(c.hopCount) << " " << c.steps;
        EXPECT_FALSE(victim->Solid);
        Leave(victim);
    }
}

TEST_F(PlayerTest, DeathSideComparesTheShotWithTheLastMove) {
    struct Case {
        TVector lastMove, shot;
        uint8_t side;
    } cases[] = {
        {{16, 0}, {-96, 0}, 2},   // shot against the direction of movement
        {{16, 0}, {96, 0}, 1},    // shot from behind
        {{16, 0}, {0, -96}, 2},   // different axes, opposite signs
        {{0, 16}, {0, 96}, 1},
        {{16, 0}, {0, 0}, 1},     // zero never gives side 2
    };
    TPlayer* shooter = AddPlayer(0, 0);
    Leave(shooter);
    for (const Case& c : cases) {
        TPlayer* victim = AddPlayer(400, 300);
        victim->LastVelocity = c.lastMove;
        victim->Die(0, BulletFrom(shooter, 1, c.shot), 1, c.shot);
        EXPECT_EQ(victim->DeathSide, c.side) << c.shot.X << "," << c.shot.Y;
        Leave(victim);
    }
}

TEST_F(PlayerTest, AShieldedPlayerSurvivesAndTheKillScores) {
    TPlayer* shooter = AddPlayer(0, 0);
    TPlayer* victim = AddPlayer(400, 300);
    victim->Shield = 3;
    victim->Die(0, BulletFrom(shooter, 2, {16, 0}), 1, {16, 0});
    EXPECT_FALSE(victim->IsDying());
    victim->Shield = 0;
    victim->OwnedWeapons |= (1u << 3) | (1u << 5);
    victim->CurrentWeapon = 5;
    victim->Weapons[3]->Clips = 4;
    Press(victim, paLeft);
    victim->Die(0, BulletFrom(shooter, 2, {16, 0}), 1, {16, 0});
    EXPECT_TRUE(victim->IsDying());
    EXPECT_EQ(victim->KillFrags, 2);
    EXPECT_EQ(victim->Killer, 0);
    EXPECT_EQ(victim->CurrentWeapon, 1);
    EXPECT_EQ(victim->OwnedWeapons, 1u << 1);
    EXPECT_EQ(victim->Weapons[3]->Clips, 1);
    EXPECT_EQ(victim->KeyList->Count, 0);
    EXPECT_EQ(game->Floaties->Count(), 1);
}

TEST_F(PlayerTest, AFighterKilledOnHisWayThroughATeleportStaysWhereHeFell) {
    TPlayer* shooter = AddPlayer(0, 0);
    TPlayer* victim = AddPlayer(400, 300);
    victim->RequestPlacement(700, 500);  // a pad sent him on in the last step
    victim->Die(0, BulletFrom(shooter, 1, {16, 0}), 1, {16, 0});
    Step();
    EXPECT_TRUE(victim->IsDying());
    EXPECT_FALSE(victim->Solid);  // a body neither blocks nor stops bullets
    EXPECT_EQ(victim->HitRect.x, 400 + 30);
    EXPECT_FALSE(victim->PlacementDue);
}

TEST_F(PlayerTest, ADeadPlayerComesBackAfterASecondUnderAShield) {
    TPlayer* shooter = AddPlayer(0, 0);
    TPlayer* victim = AddPlayer(400, 300);
    victim->Die(0, BulletFrom(shooter, 1, {16, 0}), 1, {16, 0});
    const uint32_t died = now;
    Step(18);  // 990 ms: the body lies on its last frame, fading
    EXPECT_TRUE(victim->IsDying());
    EXPECT_EQ(victim->AnimFrame, 6);
    Step();  // 1045 ms
    EXPECT_EQ(now - died, 1045u);
    EXPECT_EQ(victim->State, psStanding);
    EXPECT_TRUE(victim->PlacementDue);
    EXPECT_EQ(victim->Shield, 25);
    Step();
    EXPECT_FALSE(victim->PlacementDue);
    EXPECT_TRUE(victim->Solid);
    EXPECT_EQ(victim->Shield, 24);
}

TEST_F(PlayerTest, AHoldLongerThanTheDelayPostponesTheRespawn) {
    game->Deaths[0].Hold[0] = {3, 30};  // death type 1, front: hold frame 3 for 30 steps
    TPlayer* shooter = AddPlayer(0, 0);
    TPlayer* victim = AddPlayer(400, 300);
    victim->Die(0, BulletFrom(shooter, 1, {16, 0}), 1, {16, 0});
    EXPECT_EQ(victim->HoldFrame, 3);
    Step(25);  // 1375 ms, still holding
    EXPECT_TRUE(victim->IsDying());
    EXPECT_EQ(victim->AnimFrame, 2);
    int steps = 25;
    while (victim->IsDying() && steps < 60) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 36);  // 1 + 30 held + 4 more frames + the step past frame 6
}

TEST_F(PlayerTest, AClientKeepsTheBodyOnItsLastFrameUntilTheHostBringsItBack) {
    TPlayer* p = AddPlayer(400, 300);
    game->NetMode = nmClient;
    p->State = psDying;
    p->AnimFrame = 6;
    p->RespawnTime = now - 10;
    p->UpdateClient();
    EXPECT_EQ(p->AnimFrame, 6);
    EXPECT_TRUE(p->IsDying());
    EXPECT_EQ(p->RespawnTime, 0u);
    p->AfterNetUpdate();  // a record that still says dying re-arms the local fade timer
    EXPECT_EQ(p->RespawnTime, now + 1000);
    EXPECT_FALSE(p->Solid);
}

TEST_F(PlayerTest, ADyingOrUnplacedPlayerNeverFires) {
    TPlayer* p = AddPlayer(300, 300);
    p->State = psDying;
    p->Weapons[1]->Fire(p);
    EXPECT_EQ(game->Bullets->Count(), 0);
    p->State = psStanding;
    p->Placed = false;
    p->Weapons[1]->Fire(p);
    EXPECT_EQ(game->Bullets->Count(), 0);
    p->Placed = true;
    p->Weapons[1]->Fire(p);
    EXPECT_EQ(game->Bullets->Count(), 1);
}

}  // namespace
}  // namespace zf::test

// The running game's bookkeeping: ids, layers, the trash and what it frees.
#include "world_fixture.h"

#include "world/popups.h"

namespace zf::test {
namespace {

int freed = 0;

class CountedShield : public TShieldPopup {
public:
    ~CountedShield() override { ++freed; }
};
class CountedEffect : public TEffect {
public:
    CountedEffect() : TEffect(2, 3, 10, 10, false) {}
    ~CountedEffect() override { ++freed; }
};
class CountedBeam : public TBeamEffect {
public:
    CountedBeam() : TBeamEffect(0, paRight, {10, 10, 8, 8}, 300, 14) {}
    ~CountedBeam() override { ++freed; }
};

TEST_F(WorldTest, ObjectIdsRunTo65534AndStartAgain) {
    for (int i = 0; i < 65535; ++i) ASSERT_EQ(game->NextObjectId(), i);
    EXPECT_EQ(game->NextObjectId(), 0);
}

TEST_F(WorldTest, SetObjectLayerMovesBetweenLayersOrOutOfAll) {
    Box* b = AddBox(10, 10, 10, 10);
    game->SetObjectLayer(b, 1);
    EXPECT_EQ(game->BackLayer->IndexOf(b), -1);
    EXPECT_EQ(game->FrontLayer->IndexOf(b), 0);
    game->SetObjectLayer(b, 2);
    EXPECT_EQ(game->FrontLayer->IndexOf(b), -1);
    EXPECT_EQ(game->MiddleLayer->IndexOf(b), -1);
    EXPECT_EQ(game->BackLayer->IndexOf(b), -1);
}

TEST_F(WorldTest, APickUpRemovedTwiceIsFreedOnceEvenWhenTheGameEndsFirst) {
    freed = 0;
    auto* p = new CountedShield();
    game->AddPopup(p);
    game->RemovePopup(p->Id);
    game->RemovePopup(p->Id);
    EXPECT_EQ(game->Trash->Count(), 1);
    EXPECT_EQ(game->PopupCount(), 1);  // still counts until the end of the step
    auto* kept = new CountedShield();
    game->AddPopup(kept);
    game.reset();  // before the next step
    EXPECT_EQ(freed, 2);
}

TEST_F(WorldTest, EffectsAndBeamBarsAliveAtTheEndAreFreed) {
    freed = 0;
    new CountedEffect();
    new CountedBeam();
    game->AddFragFloatie(AddPlayer(300, 300), 2, 1);
    game.reset();
    EXPECT_EQ(freed, 2);
}

TEST_F(WorldTest, AStepFreesWhatWasRemovedDuringIt) {
    freed = 0;
    auto* beam = new CountedBeam();
    Step();
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(game->MiddleLayer->IndexOf(beam), 0);
    Step();  // its second step takes it away
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(game->MiddleLayer->Count(), 0);
    EXPECT_EQ(game->Animated->Count(), 0);
}

// Each step draws Random(10000 - 1500 x players); a pick-up comes when the draw
// lies below 100 - 10 x the pick-ups on the field.
TEST_F(WorldTest, PickUpsComeByTheChanceOfThePlayerCountAndStopAtTen) {
    struct Case {
        int players, onField, range;
    } cases[] = {{2, 0, 7000}, {6, 0, 1000}, {6, 9, 1000}, {6, 10, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, " + std::to_string(c.onField) + " on the field");
        game.reset();  // the old game first: a new one takes over CurrentGame
        game = std::make_unique<TMainWindow>();
        game->PlayerCount = c.players;
        std::vector<TPopup*> field;
        for (int i = 0; i < c.onField; ++i) {
            field.push_back(new TShieldPopup());
            game->AddPopup(field.back());
        }
        int made = 0;
        for (uint32_t seed = 1; seed <= 1500; ++seed) {
            RandSeed(seed);
            const bool expected = Random(c.range) < 100 - 10 * c.onField;
            for (TPopup* p : field) p->Age = 0;  // the field stays as it is
            RandSeed(seed);
            game->UpdateWorld();
            ASSERT_EQ(game->PopupCount(), c.onField + (expected ? 1 : 0)) << "seed " << seed;
            if (expected) {
                ++made;
                delete game->Popups->Items(c.onField);
            }
        }
        if (c.onField < 10)
            EXPECT_GT(made, 0);
        else
            EXPECT_EQ(made, 0);
    }
}

TEST_F(WorldTest, DyingPlayersAreDrawnBeneathEverythingElseOfTheMiddleLayer) {
    AddBox(600, 0, 20, 10, true, false);  // high on the screen: first in drawing order
    TPlayer* p0 = AddPlayer(100, 300);
    TPlayer* p1 = AddPlayer(300, 300);
    AddPlayer(500, 300);
    p1->Die(2, nullptr, 1, {16, 0});
    Step();
    EXPECT_EQ(game->MiddleLayer->Items(0), p1);
    p0->Die(2, nullptr, 1, {16, 0});
    Step();
    EXPECT_EQ(game->MiddleLayer->Items(0), p1);  // the last in number order ends first
    EXPECT_EQ(game->MiddleLayer->Items(1), p0);
}

TEST_F(WorldTest, StartGameRefusesASetUpWithoutPlayers) {
    TGameSetup setup;
    setup.PlayerCount = 0;
    EXPECT_FALSE(game->StartGame("/nonexistent/level1.xml", setup));
    EXPECT_TRUE(game->EndGame);
    EXPECT_FALSE(game->EndMessage.empty());
}

}  // namespace
}  // namespace zf::test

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

TEST_F(WorldTest, StartGameRefusesASetUpWithoutPlayers) {
    TGameSetup setup;
    setup.PlayerCount = 0;
    EXPECT_FALSE(game->StartGame("/nonexistent/level1.xml", setup));
    EXPECT_TRUE(game->EndGame);
    EXPECT_FALSE(game->EndMessage.empty());
}

}  // namespace
}  // namespace zf::test

// The collision queries: overlap, push, swept moves, layer scans, bullet hits.
#include "world_fixture.h"

namespace zf::test {
namespace {

// Pins down the collision queries, from the plain box test up to the layer scans, and then the
// picture repository. Geometry cases are tables of rectangles, with R narrowing its int arguments
// to SDL_Rect's 16-bit fields. Scan cases fill a world through AddBox, whose last two arguments
// choose solid or not and back or middle layer. FindCollision returns the first match, so the
// order of those calls is part of the set-up.
SDL_Rect R(int x, int y, int w, int h) {
    return {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
}

TEST(BoxesOverlap, EdgesCountAndAGapDoesNot) {
    struct Case {
        SDL_Rect a, b;
        bool overlap;
    } cases[] = {
        {R(0, 0, 10, 10), R(10, 0, 10, 10), true},    // shared edge
        {R(0, 0, 10, 10), R(11, 0, 10, 10), false},   // one pixel apart
        {R(0, 0, 10, 10), R(10, 10, 5, 5), true},     // shared corner
        {R(0, 0, 10, 10), R(3, 3, 2, 2), true},       // inside
        {R(0, 0, 10, 10), R(0, 11, 10, 10), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxesOverlap(c.a, c.b), c.overlap) << c.b.x << "," << c.b.y;
        EXPECT_EQ(BoxesOverlap(c.b, c.a), c.overlap);
    }
}

// The velocity picks the axis: the push is PushSpeed at right angles to the move, toward the side
// where the mover sticks out. Walking up, a mover spanning 123 to 163 passes the wall's right edge
// at 160 and gets +2 in X; one spanning 110 to 150 lies within the wall's width and gets none.
TEST_F(WorldTest, RectOverlapPushesAwayFromTheObstacle) {
    Box mover(0, 0, 0, 0);
    mover.PushSpeed = 2.0f;
    const SDL_Rect wall = R(100, 100, 60, 20);
    struct Case {
        const char* what;
        SDL_Rect a;
        TVector velocity;
        float pushX, pushY;
    } cases[] = {
        {"sticks out right walking up", R(123, 110, 40, 50), {0, -16}, 2, 0},
        {"sticks out left walking up", R(97, 110, 40, 50), {0, -16}, -2, 0},
        {"fully under it", R(110, 110, 40, 50), {0, -16}, 0, 0},
        {"walking sideways: no X push", R(123, 110, 40, 50), {16, 0}, 0, 2},
        {"mover wider, obstacle sticks out right", R(90, 110, 65, 5), {0, -16}, -2, 0},
        {"standing still", R(123, 110, 40, 50), {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        TCollision hit = RectOverlap(&mover, c.velocity, c.a, wall);
        EXPECT_EQ(hit.Hit, &mover) << c.what;
        EXPECT_FLOAT_EQ(hit.Push.X, c.pushX) << c.what;
        EXPECT_FLOAT_EQ(hit.Push.Y, c.pushY) << c.what;
    }
    EXPECT_EQ(RectOverlap(&mover, {0, 1}, R(0, 0, 5, 5), wall).Hit, nullptr);
}

// In the first case neither end box touches the wall at 50 to 52, so only the sweep finds it. A
// diagonal move is judged by the line between the centres, here (4,4) to (104,24): at x = 54 it
// has reached y = 14, still above a target whose top is at 18.
TEST(SegmentHitsBox, StraightMovesSweepTheWholeBox) {
    struct Case {
        const char* what;
        SDL_Rect from, to, target;
        bool hit;
    } cases[] = {
        {"thin wall between two positions", R(0, 100, 8, 8), R(96, 100, 8, 8), R(50, 90, 2, 30), true},
        {"wall beside the path", R(0, 100, 8, 8), R(96, 100, 8, 8), R(50, 120, 2, 30), false},
        {"vertical pass through", R(200, 300, 8, 8), R(200, 204, 8, 8), R(190, 250, 40, 3), true},
        {"no move, overlapping", R(10, 10, 8, 8), R(10, 10, 8, 8), R(15, 15, 8, 8), true},
        {"diagonal crossing", R(0, 0, 8, 8), R(100, 20, 8, 8), R(50, 0, 4, 40), true},
        {"diagonal missing below the line", R(0, 0, 8, 8), R(100, 20, 8, 8), R(50, 18, 4, 5), false},
        {"diagonal, target outside the segment box", R(0, 0, 8, 8), R(100, 20, 8, 8), R(200, 0, 4, 40), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentHitsBox(nullptr, c.from, c.to, c.target), c.hit) << c.what;
}

// Both centres lie at x = 4 (0 + 8/2 and 2 + 4/2) although the left edges differ, so the line
// between them has no finite slope; the query throws instead of answering.
TEST(SegmentHitsBox, BoxesOfDifferentWidthsOnOneVerticalLineAreRefused) {
    EXPECT_THROW(SegmentHitsBox(nullptr, R(0, 0, 8, 8), R(2, 40, 4, 8), R(0, 10, 10, 10)), std::runtime_error);
}

TEST(SegmentHitsBox, CornerOnTheLineCountsOnTheUpperSide) {
    // Centres (4,24) -> (104,4), slope -0.2. The box's bottom-right corner
    // (54,14) lies exactly on the line, its other corners above it: only the
    // corner on the line can make the difference.
    EXPECT_TRUE(SegmentHitsBox(nullptr, R(0, 20, 8, 8), R(100, 0, 8, 8), R(44, 9, 10, 5)));
    // One pixel higher the corner is (54,13) while the line is still at y = 14 there: all four
    // corners lie on one side.
    EXPECT_FALSE(SegmentHitsBox(nullptr, R(0, 20, 8, 8), R(100, 0, 8, 8), R(44, 8, 10, 5)));
}

TEST_F(WorldTest, FindCollisionScansBackThenMiddleAndTreatsOnlyMinusOneAsNoBox) {
    Box probe(0, 0, 0, 0);
    probe.HitRect = R(0, 0, 20, 20);
    Box* middle = AddBox(0, 0, 30, 30, true, false);
    EXPECT_EQ(FindCollision(&probe).Hit, middle);
    Box* edge = AddBox(0, 5, 10, 10);  // a box at X = 0 blocks and is found
    EXPECT_EQ(FindCollision(&probe).Hit, edge);
    // Takes the box out of the queries while it stays in its layer.
    edge->HitRect.x = kNoBox;
    EXPECT_EQ(FindCollision(&probe).Hit, middle);
    Box* second = AddBox(5, 5, 10, 10);
    Box* third = AddBox(5, 5, 10, 10);
    // Two equal boxes in the back layer: the one added first wins.
    EXPECT_EQ(FindCollision(&probe).Hit, second);
    (void)third;
    probe.HitRect = R(500, 500, 5, 5);
    EXPECT_EQ(FindCollision(&probe).Hit, nullptr);
}

TEST_F(WorldTest, FindBlockingSkipsNonSolidButReportsThem) {
    Box probe(0, 0, 0, 0);
    probe.HitRect = R(100, 100, 20, 20);
    Box* pad = AddBox(100, 100, 20, 20, false);
    Box* body = AddBox(105, 105, 5, 5, false, false);
    Box* wall = AddBox(110, 90, 50, 50, true, false);
    std::vector<TGameObject*> touched;
    EXPECT_EQ(FindCollision(&probe).Hit, pad);
    // The scan goes on past pad and body, noting them in scan order, until a solid box ends it.
    // That box is returned but not added to the list, so a caller has to handle it separately.
    EXPECT_EQ(FindBlocking(&probe, &touched).Hit, wall);
    EXPECT_EQ(touched, (std::vector<TGameObject*>{pad, body}));
}

TEST_F(WorldTest, CollisionsOfOrdersByDistanceAndSkipsTheOwner) {
    TPlayer* owner = AddPlayer(0, 300);
    auto* b = new TBullet(owner->Weapons[1].get(), 1);
    b->Owner = owner;
    b->PrevRect = R(0, 330, 8, 8);
    b->HitRect = R(400, 330, 8, 8);
    // Lies on the bullet's path, so only the owner rule can keep it out of the list.
    owner->HitRect = R(0, 320, 40, 40);
    Box* far = AddBox(300, 320, 10, 30, true, false);
    Box* nearMiddle = AddBox(100, 320, 10, 30, false, false);
    Box* nearBack = AddBox(100, 320, 10, 30, true, true);  // same distance, back layer first
    Box* off = AddBox(100, 500, 10, 30);
    (void)off;
    // The caller owns the returned list.
    std::unique_ptr<TGameObjectList> hits(CollisionsOf(b, false));
    ASSERT_EQ(hits->Count(), 3);
    EXPECT_EQ(hits->Items(0), nearBack);
    EXPECT_EQ(hits->Items(1), nearMiddle);
    EXPECT_EQ(hits->Items(2), far);
    std::unique_ptr<TGameObjectList> beam(CollisionsOf(b, true));
    EXPECT_EQ(beam->Count(), 3);
    EXPECT_EQ(beam->IndexOf(owner), -1);
}

TEST_F(WorldTest, RepositoryIsCaseSensitiveAndRefusesEmptyEntries) {
    TRepository repo;
    TLGraphic* g = new TLGraphic();  // freed only through a blitter; there is none here
    EXPECT_EQ(repo.Add("", g), -1);
    EXPECT_EQ(repo.Add("Wall.png", nullptr), -1);
    EXPECT_EQ(repo.Add("Wall.png", g), 0);
    EXPECT_EQ(repo.IndexOf("wall.png"), -1);
    EXPECT_EQ(repo.IndexOf("Wall.png"), 0);
    EXPECT_EQ(repo.Items(1), nullptr);
    EXPECT_EQ(repo.Items(-1), nullptr);
    delete g;
}

}  // namespace
}  // namespace zf::test

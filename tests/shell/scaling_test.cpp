/*
 * Checks the conversion between the 1024x768 layout and the real screen size, the small vector
 * helpers, and FreeAndNil and Delay. The scaling functions take only a coordinate and read the
 * size from the globals ResX and ResY, so a ScreenSize object must be alive around each call whose
 * result depends on it. RoundVector builds on the same conversion.
 */
#include "shell/scaling.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

// Sets the screen size for one test and puts the old one back.
struct ScreenSize {
    // Member initialisers run before the constructor's body, so the old size is saved before the
    // body overwrites it.
    uint16_t oldX = ResX, oldY = ResY;
    ScreenSize(uint16_t x, uint16_t y) { ResX = x, ResY = y; }
    ~ScreenSize() { ResX = oldX, ResY = oldY; }
};

// Scaling multiplies by ResX/1024 or ResY/768, and unscaling by the inverse. Exact halves go to
// the even neighbour: at 600 lines, 16 gives 12.5 and becomes 12, while 48 gives 37.5 and becomes
// 38. Rounding halves up would turn the first into 13.
TEST(Scaling, RoundsHalvesToEvenOnEveryScreen) {
    struct Case {
        uint16_t w, h;
        // A function pointer lets one table serve all four functions; the name beside it is there
        // for the failure message.
        int16_t (*f)(int16_t);
        const char* name;
        int16_t in, out;
    };
    const Case cases[] = {
        {800, 600, ScaleX, "ScaleX", 1, 1},         // 0.78125
        {800, 600, ScaleX, "ScaleX", 2, 2},         // 1.5625
        {800, 600, ScaleX, "ScaleX", 512, 400},
        {800, 600, ScaleX, "ScaleX", 1024, 800},
        {800, 600, ScaleX, "ScaleX", -512, -400},
        {800, 600, ScaleX, "ScaleX", -1, -1},       // -0.78125
        {800, 600, ScaleX, "ScaleX", 32, 25},
        {800, 600, ScaleX, "ScaleX", 96, 75},
        {800, 600, ScaleY, "ScaleY", 768, 600},
        {800, 600, ScaleY, "ScaleY", 16, 12},       // 12.5 -> 12
        {800, 600, ScaleY, "ScaleY", 48, 38},       // 37.5 -> 38
        {800, 600, ScaleY, "ScaleY", -16, -12},     // -12.5 -> -12
        {800, 600, ScaleY, "ScaleY", -48, -38},
        {800, 600, UnscaleX, "UnscaleX", 800, 1024},
        {800, 600, UnscaleX, "UnscaleX", 1, 1},     // 1.28
        {800, 600, UnscaleY, "UnscaleY", 600, 768},
        {800, 600, UnscaleY, "UnscaleY", -3, -4},   // -3.84
        {1024, 768, ScaleX, "ScaleX", -321, -321},  // unscaled axes pass through
        {1024, 768, ScaleY, "ScaleY", 32767, 32767},
        {1024, 768, UnscaleX, "UnscaleX", -32768, -32768},
        {1024, 768, UnscaleY, "UnscaleY", 7, 7},
        {1280, 1024, ScaleX, "ScaleX", 2, 2},       // 2.5 -> 2
        {1280, 1024, ScaleX, "ScaleX", 6, 8},       // 7.5 -> 8
        {1280, 1024, ScaleY, "ScaleY", 3, 4},       // 4
        {1280, 1024, UnscaleY, "UnscaleY", 2, 2},   // 1.5 -> 2
        {1280, 1024, UnscaleY, "UnscaleY", 6, 4},   // 4.5 -> 4
        {1280, 1024, UnscaleY, "UnscaleY", -6, -4},
        {1280, 1024, UnscaleX, "UnscaleX", 5, 4},
        {1024, 600, ScaleX, "ScaleX", 333, 333},    // only Y is scaled here
        {1024, 600, ScaleY, "ScaleY", 16, 12},
        {1920, 1200, ScaleX, "ScaleX", 1024, 1920},
        {1920, 1200, ScaleY, "ScaleY", 100, 156},   // 156.25
    };
    for (const Case& k : cases) {
        // Lives for one turn of the loop, so the old size is back before the next case sets its
        // own.
        ScreenSize s(k.w, k.h);
        EXPECT_EQ(k.f(k.in), k.out) << k.name << "(" << k.in << ") at " << k.w << "x" << k.h;
    }
}

TEST(Scaling, PointsAndRectanglesScaleEachPartOnItsOwn) {
    ScreenSize s(800, 600);
    int16_t x = 1024, y = 16;
    ScalePoint(x, y);
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 12);
    // Works on the rounded results of ScalePoint, not on the starting values: 12 * 768 / 600 is
    // 15.36.
    UnscalePoint(x, y);
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(y, 15);  // 15.36: the round trip loses what rounding lost

    // corner and size are rounded separately
    SDL_Rect r{2, 16, 2, 48};
    // Since the parts are rounded alone, the far edge can move. Here x and w each go from 1.5625
    // to 2, which puts the right edge at 4, although scaling the old edge 4 by itself gives 3.
    ScaleRect(r);
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 12);
    EXPECT_EQ(r.w, 2);
    EXPECT_EQ(r.h, 38);
    SDL_Rect u{800, -600, 400, 300};
    UnscaleRect(u);
    EXPECT_EQ(u.x, 1024);
    EXPECT_EQ(u.y, -768);
    EXPECT_EQ(u.w, 512);
    EXPECT_EQ(u.h, 384);
}

TEST(Vectors, HelpersAndTolerances) {
    const TVector a = MakeVector(3), p = MakePoint(-1.5f);
    EXPECT_TRUE(VectorEquals(a, 3.0f));
    EXPECT_TRUE(VectorEquals(p, -1.5f));
    // VectorEquals needs both parts to match and does not forgive even 0.0001, unlike SamePoint
    // below.
    EXPECT_FALSE(VectorEquals({3.0f, 3.0001f}, 3.0f));
    const TVector sum = AddVector(a, p), diff = SubVector(a, p);
    // 1.5 and 4.5 are exact in binary, so comparing floats for equality is sound here.
    EXPECT_EQ(sum.X, 1.5f);
    EXPECT_EQ(diff.Y, 4.5f);

    struct Case {
        TVector a, b;
        bool same;
    };
    // SamePoint allows a difference of up to and including 0.1f on each axis, in either direction.
    // One axis beyond that is enough to make the points differ.
    const Case cases[] = {
        {{1, 1}, {1.05f, 0.95f}, true},
        {{0, 0}, {0.1f, -0.1f}, true},
        {{0.1f, -0.1f}, {0, 0}, true},
        {{1, 1}, {1.2f, 1}, false},
        {{1, 1}, {1.1f, 1}, false},  // 1.1f - 1 is a little more than 0.1f
        {{1, 1}, {1, 0.8f}, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(SamePoint(k.a, k.b), k.same) << k.a.X << "," << k.a.Y << " vs " << k.b.X << "," << k.b.Y;
    }
}

TEST(Vectors, RoundVectorTruncatesThenUnscales) {
    {
        ScreenSize s(800, 600);
        // The order shows in X: 100.9 is cut to 100 and unscaled to 128, whereas unscaling first
        // would give about 129.15. Y is cut towards zero to -3, then becomes -3.84 and rounds to
        // -4.
        const TVector v = RoundVector({100.9f, -3.7f});
        EXPECT_EQ(v.X, 128.0f);
        EXPECT_EQ(v.Y, -4.0f);
    }
    {
        ScreenSize s(1024, 768);
        // At this size unscaling changes nothing, so only the cut towards zero is seen.
        const TVector v = RoundVector({-0.99f, 767.99f});
        EXPECT_EQ(v.X, 0.0f);
        EXPECT_EQ(v.Y, 767.0f);
    }
}

TEST(Utilities, FreeAndNilClearsFirstAndDelayZeroReturns) {
    struct Watcher {
        Watcher** slot;
        bool* sawNull;
        // Runs during the delete and looks at the caller's pointer. It must already be null, so
        // that a destructor which reaches back through that pointer does not find the
        // half-destroyed object.
        ~Watcher() { *sawNull = (*slot == nullptr); }
    };
    bool sawNull = false;
    Watcher* w = nullptr;
    // The object stores the address of w, not its value, so it sees the assignment that follows
    // its construction.
    w = new Watcher{&w, &sawNull};
    FreeAndNil(w);
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(sawNull);
    FreeAndNil(w);  // nothing to free
    Delay(0);
}

}  // namespace
}  // namespace zf

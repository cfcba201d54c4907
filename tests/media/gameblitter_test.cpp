// The 2-D game blitter: loading with scaling and the colour key, fatal image
// errors, and the per-pixel player colouring.
#include <sys/wait.h>

#include "mediafixture.h"

namespace zf {
namespace {

using testimg::RGBA;
using testimg::SameRGB;

using GameBlitterSDL = testimg::SdlFixture;

// Passed to EXPECT_EXIT as its predicate. WEXITSTATUS means something only after a normal exit, so
// a child killed by a signal counts as a test failure, not as the expected fatal error.
bool ExitedWithFailure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST(PlayerColours, PermutationTable) {
    struct Case {
        int index;
        RGBA want;
    };
    // From (200, 100, 50), index 1 swaps red and green, 2 swaps red and blue, 3 copies red into
    // green, 4 gives green's value to red and red's to both others, and 5 copies red into blue.
    // Index 0 and values outside the range change nothing.
    const Case cases[] = {
        {0, {200, 100, 50, 0}}, {1, {100, 200, 50, 0}}, {2, {50, 100, 200, 0}}, {3, {200, 200, 50, 0}},
        {4, {100, 200, 200, 0}}, {5, {200, 100, 200, 0}}, {6, {200, 100, 50, 0}}, {-1, {200, 100, 50, 0}},
    };
    for (const Case& c : cases) {
        uint8_t r = 200, g = 100, b = 50;
        PermuteColor(c.index, r, g, b);
        EXPECT_TRUE(SameRGB(RGBA{r, g, b, 0}, c.want)) << "index " << c.index;
    }
    // With green and blue at 10, red passes from 83 upwards, and it must also exceed green. The
    // key colour has to fail, or transparent pixels would be recoloured and stop being keyed out.
    EXPECT_TRUE(IsReddish(83, 10, 10));
    EXPECT_FALSE(IsReddish(82, 10, 10));
    EXPECT_FALSE(IsReddish(200, 200, 100));
    EXPECT_FALSE(IsReddish(0x11, 0x23, 0x31));  // the key colour
}

TEST_F(GameBlitterSDL, LoadKeepsTheDesignSizeAndKeysOutTransparency) {
    // Transparent pixels are written as white, so a missed colour key would show up as white on
    // the blue screen.
    const std::string path = dir.str() + "half.png";
    // Left half transparent, right half opaque grey-green.
    testimg::WritePNG(path, 100, 60, [](int x, int) {
        return x < 50 ? RGBA{255, 255, 255, 0} : RGBA{40, 160, 60, 255};
    });
    TLGraphic* g = blitter->LoadGraphic(path);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width, 100);
    EXPECT_EQ(g->Height, 60);
    EXPECT_EQ(g->Alpha, 255);
    // Packed order makes this blue. With the sprite at (10, 10), the probe at (20, 20) hits its
    // column 10, in the transparent half, and (80, 20) its column 70, in the opaque one.
    blitter->FillRect(Screen, nullptr, 0xFF0000);
    TLRect at = MakeRect(10, 10, 100, 60);
    blitter->Blit(g, Screen, nullptr, &at);
    EXPECT_TRUE(SameRGB(At(Screen, 20, 20), RGBA{0, 0, 255, 0}));
    EXPECT_TRUE(SameRGB(At(Screen, 80, 20), RGBA{40, 160, 60, 0}));
    blitter->FreeGraphic(g);

    // A made graphic is all key colour, so drawing it shows nothing.
    TLGraphic* made = blitter->CreateGraphic(16, 16, 32);
    blitter->Blit(made, Screen, nullptr, &at);
    EXPECT_TRUE(SameRGB(At(Screen, 12, 12), RGBA{0, 0, 255, 0}));
    blitter->FreeGraphic(made);
}

// Replaces the base set-up entirely, so these tests start on a smaller screen than the 1024 x 768
// the graphics are designed for.
class GameBlitterSDL800 : public testimg::SdlFixture {
    void SetUp() override { Open(800, 600); }
};

TEST_F(GameBlitterSDL800, LoadScalesToTheScreenOnce) {
    const std::string path = dir.str() + "sq.png";
    testimg::WriteSolidPNG(path, 100, 100, RGBA{30, 90, 200, 255});
    TLGraphic* g = blitter->LoadGraphic(path);
    ASSERT_NE(g, nullptr);
    // 100 * 800 / 1024 = 78.125, cut to 78. Scaling a second time would leave about 61.
    EXPECT_EQ(g->Width, 78);
    EXPECT_EQ(g->Height, 78);
    EXPECT_TRUE(SameRGB(At(g, 39, 39), RGBA{30, 90, 200, 0}));
    blitter->FreeGraphic(g);
}

TEST_F(GameBlitterSDL, MissingOrBrokenImagesAreFatalAndNameTheFile) {
    // The threadsafe style runs the test program anew for the child instead of only forking, which
    // matters once libraries may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = dir.str() + "nothere.png";
    EXPECT_EXIT(blitter->LoadGraphic(missing), ExitedWithFailure, "ERROR: File not found: .*nothere.png");
    const std::string broken = dir.str() + "broken.png";
    testimg::WriteText(broken, "\x89PNG but nothing after it");
    // The pattern wants at least one character after the colon, so the message must give a reason
    // as well as the file name.
    EXPECT_EXIT(blitter->LoadGraphic(broken), ExitedWithFailure, "broken.png: .+");
}

// One row of test pixels and what each becomes per colour index.
const RGBA Row[] = {
    {200, 100, 100, 255},  // reddish
    {82, 10, 10, 255},     // at the threshold: not reddish in 2-D
    {83, 10, 10, 255},     // just above it
    {200, 200, 100, 255},  // red not above green
    {0, 0, 0, 0},          // transparent: the key colour
    {90, 40, 220, 255},    // bluish
};

TEST_F(GameBlitterSDL, DrawColoredRecoloursOnlyReddishPixelsOfACopy) {
    const std::string path = dir.str() + "player.png";
    testimg::WritePNG(path, 6, 1, [](int x, int) { return Row[x]; });
    TLGraphic* sprite = blitter->LoadGraphic(path);
    ASSERT_NE(sprite, nullptr);
    blitter->Lock(sprite);
    // The raw key value is read from the transparent pixel, under the lock that direct pixel
    // access needs, for comparison after all the drawing.
    const uint32_t key = blitter->GetPixel(sprite, 4, 0);
    blitter->Unlock(sprite);

    for (int index = -1; index <= 6; ++index) {
        // Repaint on every pass, otherwise pixels from the previous index could hide a draw that
        // did nothing.
        blitter->FillRect(Screen, nullptr, PackColor(1, 2, 3));
        TLRect at = MakeRect(4, 7, 6, 1);
        blitter->DrawColored(sprite, Screen, nullptr, &at, index);
        EXPECT_EQ(at.x, 4);
        for (int x = 0; x < 6; ++x) {
            RGBA want = Row[x];
            if (x == 4) want = RGBA{1, 2, 3, 0};  // the background shows through
            // Only pixels 0 and 2 are reddish. With index 1, pixel 0 turns from (200, 100, 100)
            // into (100, 200, 100).
            if (index >= 1 && index <= 5 && (x == 0 || x == 2)) PermuteColor(index, want.r, want.g, want.b);
            EXPECT_TRUE(SameRGB(At(Screen, 4 + x, 7), want)) << "index " << index << " pixel " << x;
        }
    }
    // The shared sprite itself never changes.
    for (int x = 0; x < 6; ++x) {
        // Pixel 4 is skipped because the loaded sprite holds the key colour there, not the black
        // of Row; its raw value is compared below.
        if (x != 4) {
            EXPECT_TRUE(SameRGB(At(sprite, x, 0), Row[x])) << x;
        }
    }
    blitter->Lock(sprite);
    EXPECT_EQ(blitter->GetPixel(sprite, 4, 0), key);
    blitter->Unlock(sprite);

    blitter->DrawColored(nullptr, Screen, nullptr, nullptr, 1);
    blitter->FreeGraphic(sprite);
}

TEST_F(GameBlitterSDL, DrawColoredClipsLikeBlitAndSeesChangedPixels) {
    const std::string path = dir.str() + "player.png";
    testimg::WritePNG(path, 6, 1, [](int x, int) { return Row[x]; });
    TLGraphic* sprite = blitter->LoadGraphic(path);
    const RGBA bg{1, 2, 3, 0};
    blitter->FillRect(Screen, nullptr, PackColor(bg.r, bg.g, bg.b));

    // Two columns fall off the left edge, so sprite pixel 2 lands on screen column 0 and (83, 10,
    // 10) becomes (10, 83, 10).
    TLRect offLeft = MakeRect(-2, 0, 6, 1);
    blitter->DrawColored(sprite, Screen, nullptr, &offLeft, 1);
    EXPECT_TRUE(SameRGB(At(Screen, 0, 0), RGBA{10, 83, 10, 0}));
    EXPECT_TRUE(SameRGB(At(Screen, 1, 0), Row[3]));
    EXPECT_TRUE(SameRGB(At(Screen, 0, 1), bg));
    TLRect offRight = MakeRect(1020, 767, 6, 1);
    blitter->DrawColored(sprite, Screen, nullptr, &offRight, 2);
    EXPECT_TRUE(SameRGB(At(Screen, 1020, 767), RGBA{100, 100, 200, 0}));
    EXPECT_TRUE(SameRGB(At(Screen, 1023, 767), Row[3]));

    // Sprite pixels 2 to 4 go to columns 100 to 102. The last is transparent, so the background
    // stays at 102 as well as outside the part.
    TLRect part = MakeRect(2, 0, 3, 1), at = MakeRect(100, 7, 3, 1);
    blitter->DrawColored(sprite, Screen, &part, &at, 3);
    EXPECT_TRUE(SameRGB(At(Screen, 99, 7), bg));
    EXPECT_TRUE(SameRGB(At(Screen, 100, 7), RGBA{83, 83, 10, 0}));
    EXPECT_TRUE(SameRGB(At(Screen, 101, 7), Row[3]));
    EXPECT_TRUE(SameRGB(At(Screen, 102, 7), bg));
    EXPECT_TRUE(SameRGB(At(Screen, 103, 7), bg));

    // Drawn into, the sprite is coloured by what it shows now.
    blitter->FillRect(sprite, nullptr, PackColor(200, 0, 0));
    TLRect again = MakeRect(300, 7, 6, 1);
    blitter->DrawColored(sprite, Screen, nullptr, &again, 2);
    // Column 304 shows sprite pixel 4, transparent until the fill. Index 2 was already drawn
    // above, so reusing a coloured copy from then would leave the background here.
    EXPECT_TRUE(SameRGB(At(Screen, 304, 7), RGBA{0, 0, 200, 0}));
    blitter->FreeGraphic(sprite);
}

TEST_F(GameBlitterSDL, DrawColoredKeepsTheSpritesOpacity) {
    const std::string path = dir.str() + "p.png";
    testimg::WriteSolidPNG(path, 4, 4, RGBA{200, 0, 0, 255});
    TLGraphic* sprite = blitter->LoadGraphic(path);
    blitter->SetAlpha(sprite, 128);
    blitter->FillRect(Screen, nullptr, 0);
    TLRect at = MakeRect(0, 0, 4, 4);
    blitter->DrawColored(sprite, Screen, nullptr, &at, 1);
    const RGBA c = At(Screen, 1, 1);
    EXPECT_EQ(c.r, 0);
    // Index 1 turns the red into green 200, and 200 * 128 / 255 is about 100 over black.
    EXPECT_NEAR(c.g, 100, 4);
    blitter->FreeGraphic(sprite);
}

}  // namespace
}  // namespace zf

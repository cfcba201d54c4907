// The drawing interface and the 2-D back end under the dummy video driver.
#include <SDL_ttf.h>

#include <stdexcept>

#include "mediafixture.h"
#include "platform/osfiles.h"

namespace zf {
namespace {

using testimg::RGBA;
using testimg::SameRGB;

const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Plain value checks that need no window, so this test runs without the SDL fixture the others
// use.
TEST(BlitterBase, ColourHelpersAndNewGraphic) {
    const TLColor zero = UniformColor(0);
    EXPECT_EQ(zero.R + zero.G + zero.B + zero.A, 0);
    // Each colour channel saturates instead of wrapping: 220 + 50 stops at 255, while 100 + 50
    // gives 150. Alpha keeps its 7.
    const TLColor bright = BrightenColor(TLColor{220, 220, 100, 7}, 50);
    EXPECT_EQ(bright.R, 255);
    EXPECT_EQ(bright.G, 255);
    EXPECT_EQ(bright.B, 150);
    EXPECT_EQ(bright.A, 7);
    TLGraphic g;
    EXPECT_EQ(g.Alpha, 255);
    EXPECT_EQ(g.Data, nullptr);
    EXPECT_EQ(TTFStyleOf(FontStyleBold), 1);
    EXPECT_EQ(TTFStyleOf(FontStyleNone), 0);
    // Red sits in the lowest byte and blue in the third, so packed literals read as 0xBBGGRR. The
    // fills below depend on that order: 0x0000FF is red.
    EXPECT_EQ(PackColor(1, 2, 3), 0x030201u);
}

using SdlBackend = testimg::SdlFixture;

TEST_F(SdlBackend, FontsAndTextsTolerateNothing) {
    EXPECT_EQ(blitter->LoadFont(dir.str() + "missing.ttf", 20), nullptr);
    TLFont* f25 = blitter->LoadFont(FontFile, 25);
    TLFont* f15 = blitter->LoadFont(FontFile, 15, TLColor{1, 2, 3, 0});
    ASSERT_NE(f25, nullptr);
    ASSERT_NE(f15, nullptr);
    // Both heights are measurements of the face in FontFile at sizes 25 and 15, so pointing
    // FontFile at another face means measuring them again.
    EXPECT_EQ(f25->Height, 37);
    EXPECT_EQ(f15->Height, 22);
    EXPECT_EQ(f15->Color.B, 3);

    EXPECT_EQ(blitter->TextWidth(f25, ""), 0);
    EXPECT_EQ(blitter->TextWidth(nullptr, "abc"), 0);
    EXPECT_EQ(blitter->TextHeight(nullptr), 0);
    EXPECT_EQ(blitter->RenderText(f25, "", TLColor{255, 255, 255, 0}), nullptr);
    EXPECT_EQ(blitter->RenderText(nullptr, "abc", TLColor{255, 255, 255, 0}), nullptr);
    TLFont noHandle;
    EXPECT_EQ(blitter->RenderText(&noHandle, "abc", TLColor{255, 255, 255, 0}), nullptr);
    blitter->Blit(nullptr, Screen, nullptr, nullptr);  // a missing text graphic draws nothing

    // Black first, so the scan after the two calls finds any stray pixel. The scanned 60 x 60 area
    // contains the pen position (10, 10).
    blitter->FillRect(Screen, nullptr, 0);
    blitter->DrawText(f25, 10, 10, "");
    blitter->DrawText(nullptr, 10, 10, "abc");
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_TRUE(SameRGB(At(Screen, x, y), RGBA{0, 0, 0, 0}));
    blitter->DrawText(f25, 10, 10, "Frag", TLColor{255, 255, 255, 0});
    // Counting bright pixels rather than comparing a picture keeps the check independent of how
    // glyph edges are smoothed.
    int lit = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) lit += At(Screen, x, y).r > 128;
    EXPECT_GT(lit, 20);

    TLGraphic* text = blitter->RenderText(f25, "Frag", TLColor{255, 255, 255, 0});
    ASSERT_NE(text, nullptr);
    // Layout code can measure a text before rendering it only as long as both paths agree on the
    // width.
    EXPECT_EQ(text->Width, blitter->TextWidth(f25, "Frag"));
    blitter->FreeGraphic(text);

    // The style has to reach the TTF_Font behind the handle, and setting none has to clear bold
    // again, because the style stays with the font between draws.
    blitter->SetFontStyle(f25, FontStyleBold);
    EXPECT_EQ(TTF_GetFontStyle(static_cast<TTF_Font*>(f25->Handle)), TTF_STYLE_BOLD);
    blitter->SetFontStyle(f25, FontStyleNone);
    EXPECT_EQ(TTF_GetFontStyle(static_cast<TTF_Font*>(f25->Handle)), TTF_STYLE_NORMAL);
    blitter->SetFontStyle(nullptr, FontStyleBold);
    blitter->SetFontColor(nullptr, TLColor{});

    // FreeFont takes the pointer by reference and nulls it, so a freed font cannot be reused
    // through the same variable. The null case further down therefore passes a variable, not a
    // literal.
    blitter->FreeFont(f25);
    EXPECT_EQ(f25, nullptr);
    blitter->FreeFont(f15);
    TLFont* none = nullptr;
    blitter->FreeFont(none);
}

// The top bit of the last argument asks for full screen. Each mode change frees the old Screen
// first and stores the returned graphic, which must be the same one the blitter keeps in its own
// Screen member.
TEST_F(SdlBackend, VideoModeFullScreenBit) {
    blitter->FreeGraphic(Screen);
    Screen = blitter->SetVideoMode(1024, 768, 32, 0x80000000u);
    EXPECT_TRUE(blitter->GetFullScreen());
    blitter->FreeGraphic(Screen);
    Screen = blitter->SetVideoMode(640, 480, 32, 0);
    EXPECT_FALSE(blitter->GetFullScreen());
    EXPECT_EQ(Screen->Width, 640);
    EXPECT_EQ(Screen->BitsPerPixel, 32);
    EXPECT_EQ(blitter->Screen, Screen);
}

TEST_F(SdlBackend, FillRectByteOrderAndCallerRect) {
    blitter->FillRect(Screen, nullptr, 0x0000FF);
    EXPECT_TRUE(SameRGB(At(Screen, 500, 400), RGBA{255, 0, 0, 0}));
    // On the 1024 x 768 screen this rectangle is cut to columns 0 to 39 and rows 700 to 767, hence
    // the probes at x 39 and 40.
    TLRect r = MakeRect(-10, 700, 50, 100);
    blitter->FillRect(Screen, &r, 0xFF0000);
    EXPECT_TRUE(SameRGB(At(Screen, 0, 767), RGBA{0, 0, 255, 0}));
    EXPECT_TRUE(SameRGB(At(Screen, 39, 700), RGBA{0, 0, 255, 0}));
    EXPECT_TRUE(SameRGB(At(Screen, 40, 700), RGBA{255, 0, 0, 0}));
    // Clipping must not leak back to the caller: only 40 columns were painted, yet x is still -10
    // and w still 50.
    EXPECT_EQ(r.x, -10);
    EXPECT_EQ(r.w, 50);
    EXPECT_EQ(r.h, 100);
    blitter->FillRect(Screen, nullptr, PackColor(0, 255, 0));
    EXPECT_TRUE(SameRGB(At(Screen, 1, 1), RGBA{0, 255, 0, 0}));
}

TEST_F(SdlBackend, BlitClipsWithoutTouchingTheCallersRectangles) {
    // A 20 x 20 picture: red left half, white right half.
    TLGraphic* g = blitter->TLBlitterSDL::CreateGraphic(20, 20, 32);
    // The two colours show which source column reached the screen: columns 0 to 9 are red and 10
    // to 19 white.
    TLRect left = MakeRect(0, 0, 10, 20), right = MakeRect(10, 0, 10, 20);
    blitter->FillRect(g, &left, 0x0000FF);
    blitter->FillRect(g, &right, 0xFFFFFF);
    blitter->FillRect(Screen, nullptr, 0);

    // When whole is set, the blit gets a null source rectangle and src goes unused. The expected
    // colour follows from sx alone.
    struct Case {
        TLRect src;
        bool whole;
        TLRect dst;
        int probeX, probeY;  // screen pixel that shows source pixel (sx, sy)
        int sx, sy;
    };
    // A probe's source pixel is its screen position minus the destination corner plus the source
    // corner. In the first case that is (1014 - 1014, 0 + 5) = (0, 5), in the last (101 - 100 + 8,
    // 101 - 100 + 4) = (9, 5).
    const Case cases[] = {
        {MakeRect(0, 0, 0, 0), true, MakeRect(1014, -5, 20, 20), 1014, 0, 0, 5},    // off the top right
        {MakeRect(0, 0, 0, 0), true, MakeRect(-15, 760, 20, 20), 0, 762, 15, 2},    // off the bottom left
        {MakeRect(8, 4, 6, 6), false, MakeRect(100, 100, 20, 20), 101, 101, 9, 5},  // a part of the source
    };
    for (const Case& c : cases) {
        // Work on copies, since SDL 1.2 stores the clipped rectangle in the destination it is
        // given. The byte comparison with the untouched case catches any such write.
        TLRect src = c.src, dst = c.dst;
        blitter->Blit(g, Screen, c.whole ? nullptr : &src, &dst);
        EXPECT_EQ(memcmp(&dst, &c.dst, sizeof dst), 0) << "destination rectangle changed";
        EXPECT_EQ(memcmp(&src, &c.src, sizeof src), 0) << "source rectangle changed";
        const RGBA want = c.sx < 10 ? RGBA{255, 0, 0, 0} : RGBA{255, 255, 255, 0};
        EXPECT_TRUE(SameRGB(At(Screen, c.probeX, c.probeY), want)) << c.probeX << "," << c.probeY;
    }
    // The part blit drew 6 x 6 pixels only.
    EXPECT_TRUE(SameRGB(At(Screen, 106, 101), RGBA{0, 0, 0, 0}));
    // The last drawn pixel shows source (13, 9), which is white. The 20 x 20 size of the
    // destination rectangle plays no part: the source rectangle sets the extent.
    EXPECT_TRUE(SameRGB(At(Screen, 105, 105), RGBA{255, 255, 255, 0}));

    blitter->Blit(nullptr, Screen, nullptr, nullptr);
    blitter->Blit(g, nullptr, nullptr, nullptr);
    blitter->FreeGraphic(g);
    blitter->FreeGraphic(nullptr);
}

// Valid coordinates are x 0 to 7 and y 0 to 3. Without a check on x, reading (8, 0) would run into
// the next row and return its yellow instead of 0.
TEST_F(SdlBackend, PixelsOutsideReadZeroAndStayUnwritten) {
    TLGraphic* g = blitter->TLBlitterSDL::CreateGraphic(8, 4, 32);
    blitter->FillRect(g, nullptr, 0x00FFFF);
    const uint32_t yellow = blitter->GetPixel(g, 7, 3);
    EXPECT_NE(yellow, 0u);
    EXPECT_EQ(blitter->GetPixel(g, 8, 0), 0u);
    EXPECT_EQ(blitter->GetPixel(g, 0, 4), 0u);
    blitter->PutPixel(g, 8, 0, 0);
    blitter->PutPixel(g, 0, 4, 0);
    EXPECT_EQ(blitter->GetPixel(g, 7, 0), yellow);
    // A 32-bit surface keeps all eight bits of each channel, so mapping a colour and reading it
    // back must be exact. Alpha is left uncompared.
    blitter->PutPixel(g, 2, 1, blitter->MapColor(g, 1, 2, 3, 255));
    uint8_t r = 0, gg = 0, b = 0, a = 0;
    blitter->GetRGBA(g, blitter->GetPixel(g, 2, 1), r, gg, b, a);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(gg, 2);
    EXPECT_EQ(b, 3);
    blitter->GetRGBA(nullptr, 0, r, gg, b, a);  // nothing
    blitter->FreeGraphic(g);
}

// Here the return value is false although the mode does flip, so callers must ask GetFullScreen
// for the state. Screen is checked against the blitter's own pointer afterwards, because
// recreating the mode may replace the graphic.
TEST_F(SdlBackend, ToggleWithoutWindowSystemRecreatesTheModeWithThePicture) {
    blitter->FillRect(Screen, nullptr, 0x00FF00);
    // A red square on green proves that the picture is kept in place, which a single colour could
    // not show.
    TLRect r = MakeRect(100, 50, 10, 10);
    blitter->FillRect(Screen, &r, 0x0000FF);
    TLGraphic* before = Screen;
    const bool wasFull = blitter->GetFullScreen();
    EXPECT_FALSE(blitter->ToggleFullScreen(Screen));
    EXPECT_NE(blitter->GetFullScreen(), wasFull);
    ASSERT_NE(Screen, nullptr);
    EXPECT_EQ(Screen, blitter->Screen);
    (void)before;
    EXPECT_EQ(Screen->Width, 1024);
    EXPECT_EQ(Screen->Height, 768);
    EXPECT_TRUE(SameRGB(At(Screen, 0, 0), RGBA{0, 255, 0, 0}));
    EXPECT_TRUE(SameRGB(At(Screen, 105, 55), RGBA{255, 0, 0, 0}));
    TLGraphic* none = nullptr;
    EXPECT_FALSE(blitter->ToggleFullScreen(none));
}

TEST_F(SdlBackend, MakeSurfaceAcceptsOnlySurfaces) {
    try {
        blitter->MakeSurface(nullptr, 2);
        // Reached only when nothing was thrown; an exception of another type passes the handler
        // and fails the test as well.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SDL blitter can only accept SDL_Surface as data for MakeSurface()");
    }
    SDL_Surface* s = SDL_CreateRGBSurface(0, 7, 5, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    TLGraphic* g = blitter->MakeSurface(s, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width, 7);
    EXPECT_EQ(g->Height, 5);
    // The graphic holds a surface of its own, so the caller still owns s and frees it separately.
    EXPECT_NE(g->Data, s);
    blitter->FreeGraphic(g);
    SDL_FreeSurface(s);
}

TEST_F(SdlBackend, DecodesImagesFromMemoryAndMissingFilesAreNull) {
    const std::string path = dir.str() + "m.png";
    testimg::WriteSolidPNG(path, 3, 2, RGBA{10, 20, 30, 255});
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    TLGraphic* g = blitter->LoadGraphicFromMemory(bytes.data(), int32_t(bytes.size()));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width, 3);
    EXPECT_TRUE(SameRGB(At(g, 2, 1), RGBA{10, 20, 30, 0}));
    blitter->FreeGraphic(g);
    EXPECT_EQ(blitter->LoadGraphicFromMemory("junk", 4), nullptr);
    // The plain back end answers null for a missing or undecodable file.
    EXPECT_EQ(blitter->TLBlitterSDL::LoadGraphic(dir.str() + "none.png"), nullptr);
    // This file opens but does not decode. The qualified call bypasses the game blitter's
    // override, which ends the process on a bad image.
    testimg::WriteText(dir.str() + "bad.png", "not an image");
    EXPECT_EQ(blitter->TLBlitterSDL::LoadGraphic(dir.str() + "bad.png"), nullptr);
}

// Brightest red on the screen after drawing white text at the given alpha.
int BrightestAfterText(TLMyBlitterSDL* b, TLFont* font, uint8_t alpha) {
    // A black ground and white text make the brightest red a direct measure of the alpha applied
    // to fully covered pixels.
    b->FillRect(Screen, nullptr, 0);
    TLGraphic* text = b->RenderText(font, "WWW", TLColor{255, 255, 255, 0});
    b->SetAlpha(text, alpha);
    TLRect at = MakeRect(0, 0, uint16_t(text->Width), uint16_t(text->Height));
    b->Blit(text, Screen, nullptr, &at);
    int best = 0;
    for (int y = 0; y < text->Height; ++y)
        for (int x = 0; x < text->Width; ++x)
            best = std::max<int>(best, testimg::ReadRGBA(static_cast<SDL_Surface*>(Screen->Data), x, y).r);
    b->FreeGraphic(text);
    return best;
}

// SDL 1.2 ignores the per-surface alpha when a surface has an alpha channel, as rendered text
// does, so setting that value alone would leave the text at full brightness.
TEST_F(SdlBackend, SetAlphaFadesGraphicsWithAnAlphaChannel) {
    TLFont* font = blitter->LoadFont(FontFile, 40);
    ASSERT_NE(font, nullptr);
    EXPECT_GE(BrightestAfterText(blitter, font, 255), 250);
    const int half = BrightestAfterText(blitter, font, 128);
    // White at alpha 128 over black should give about 128; ten steps either way allow for
    // rounding.
    EXPECT_GE(half, 118);
    EXPECT_LE(half, 138);
    EXPECT_EQ(BrightestAfterText(blitter, font, 0), 0);
    blitter->FreeFont(font);

    // A keyed graphic fades through SDL's own per-surface alpha.
    TLGraphic* g = blitter->TLBlitterSDL::CreateGraphic(4, 4, 32);
    blitter->FillRect(g, nullptr, 0xFFFFFF);
    blitter->SetAlpha(g, 128);
    EXPECT_EQ(blitter->GetAlpha(g), 128);
    blitter->FillRect(Screen, nullptr, 0);
    blitter->Blit(g, Screen, nullptr, nullptr);
    const int v = At(Screen, 1, 1).r;
    EXPECT_NEAR(v, 128, 4);
    blitter->FreeGraphic(g);
}

}  // namespace
}  // namespace zf

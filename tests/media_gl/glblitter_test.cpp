// The OpenGL back end and game blitter under Xvfb with Mesa, read back with
// glReadPixels, on both texture paths and both colouring paths.
#include "glfixture.h"

namespace zf::testgl {
namespace {

::testing::Environment* const xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// Red and green carry twice the source x and y, so a read-back pixel tells where it came from:
// (49, 49) gives 98, 98. Coordinates must stay below 128 to fit a byte. Neighbours differ by 2,
// which Near accepts by default, so a shift shows from two pixels on.
RGBA Pattern(int x, int y) { return RGBA{uint8_t(x * 2), uint8_t(y * 2), 128, 255}; }

class GLBackend : public GLFixture, public ::testing::WithParamInterface<GLMode> {
    void SetUp() override {
        Open(GetParam());
        // The target is known only after Open. If padding was not forced and it is still not the
        // rectangle one, the case would only repeat the padded path, so it is skipped.
        if (!GetParam().powerOfTwo && TextureTarget != GLTextureRectangle)
            GTEST_SKIP() << "the driver offers no rectangle textures";
    }
};

TEST_P(GLBackend, TexturesArePaddedOnlyOnThePowerOfTwoPath) {
    TLGraphic* g = LoadPattern("p.png", 100, 60, Pattern);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width, 100);
    EXPECT_EQ(g->Height, 60);
    // The graphic reports the picture's size; the size of the texture behind it has to be asked
    // from OpenGL, at level 0.
    GLint w = 0, h = 0;
    glBindTexture(TextureTarget, Texture(g)->TexID);
    glGetTexLevelParameteriv(TextureTarget, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(TextureTarget, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(TextureTarget, 0);
    if (GetParam().powerOfTwo) {
        EXPECT_EQ(TextureTarget, GLTexture2D);
        EXPECT_EQ(w, 128);
        EXPECT_EQ(h, 64);
        // U and V are the share of the padded texture that the picture fills: 100 / 128 = 0.78125
        // and 60 / 64 = 0.9375.
        EXPECT_FLOAT_EQ(Texture(g)->U, 0.78125f);
        EXPECT_FLOAT_EQ(Texture(g)->V, 0.9375f);
    } else {
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 60);
    }
    blitter->FreeGraphic(g);
}

TEST_P(GLBackend, BlitDrawsTheSourcePartUnscaledAndCutsAtTheDestinationSize) {
    TLGraphic* g = LoadPattern("p.png", 100, 100, Pattern);
    blitter->FillRect(Screen, nullptr, 0);
    TLRect part = MakeRect(10, 30, 40, 20);
    TLRect at = MakeRect(5, 5, 40, 20);
    blitter->Blit(g, Screen, &part, &at);
    // Four corners and one inner point are compared with the source shifted by the part's origin:
    // offset (39, 19) lands on pixel (44, 24) and must show source (49, 49).
    for (auto [i, j] : {std::pair{0, 0}, {39, 0}, {0, 19}, {39, 19}, {17, 11}})
        EXPECT_TRUE(Near(Pixel(5 + i, 5 + j), Pattern(10 + i, 30 + j))) << i << "," << j << Show(Pixel(5 + i, 5 + j));
    // Column 45 = 5 + 40 and row 25 = 5 + 20 are the first ones outside the destination, so they
    // must still be black.
    EXPECT_TRUE(Near(Pixel(45, 5), RGBA{0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(5, 25), RGBA{0, 0, 0, 0}));
    // Blit must not write a changed size back into the caller's rectangle.
    EXPECT_EQ(at.w, 40);

    // A 20 x 20 destination of a 50 x 50 picture: its top-left corner only.
    TLGraphic* small = LoadPattern("s.png", 50, 50, Pattern);
    TLRect box = MakeRect(120, 120, 20, 20);
    blitter->Blit(small, Screen, nullptr, &box);
    EXPECT_TRUE(Near(Pixel(120, 120), Pattern(0, 0)));
    // The last pixel tells cutting from scaling: cut, it shows source (19, 19), about 38; shrunk
    // from 50 to 20, it would show about source 48, near 96.
    EXPECT_TRUE(Near(Pixel(139, 139), Pattern(19, 19)));
    EXPECT_TRUE(Near(Pixel(140, 125), RGBA{0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(125, 140), RGBA{0, 0, 0, 0}));

    // A part reaching beyond the picture is cut to it, not stretched.
    TLRect corner = MakeRect(80, 90, 40, 20), at2 = MakeRect(150, 150, 40, 20);
    // From (80, 90) only 20 x 10 pixels of the 100 x 100 picture are left, so the drawing ends at
    // pixel (169, 159) although 40 x 20 was asked for.
    blitter->Blit(g, Screen, &corner, &at2);
    EXPECT_TRUE(Near(Pixel(150, 150), Pattern(80, 90)));
    EXPECT_TRUE(Near(Pixel(169, 159), Pattern(99, 99)));
    EXPECT_TRUE(Near(Pixel(171, 150), RGBA{0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(150, 161), RGBA{0, 0, 0, 0}));

    blitter->Blit(nullptr, Screen, nullptr, &box);  // nothing, no crash
    blitter->FreeGraphic(g);
    blitter->FreeGraphic(small);
}

TEST_P(GLBackend, AlphaBlendsAndKeepsTheCurrentColour) {
    TLGraphic* g = LoadPattern("w.png", 16, 16, [](int, int) { return RGBA{255, 255, 255, 255}; });
    blitter->FillRect(Screen, nullptr, 0);
    blitter->SetAlpha(g, 128);
    EXPECT_EQ(blitter->GetAlpha(g), 128);
    // The caller's colour tints the blit, while the opacity comes from the graphic. The three
    // colour components must survive the call; the fourth is not compared.
    glColor4f(1.0f, 0.5f, 1.0f, 1.0f);
    TLRect at = MakeRect(0, 0, 16, 16);
    blitter->Blit(g, Screen, nullptr, &at);
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_FLOAT_EQ(c[2], 1.0f);
    // White times the tint at alpha 128 over black gives 255 * 128 / 255 = 128 for red and blue,
    // and half of that, 64, for green.
    EXPECT_TRUE(Near(Pixel(8, 8), RGBA{128, 64, 128, 0}, 3)) << Show(Pixel(8, 8));
    // Back to white, so that the tint does not reach the second half of the test.
    glColor4ub(255, 255, 255, 255);
    blitter->FreeGraphic(g);

    // Transparent parts of a made graphic leave the frame alone.
    TLGraphic* made = blitter->CreateGraphic(10, 10, 32);
    blitter->FillRect(Screen, nullptr, 0x00FF00);
    blitter->Blit(made, Screen, nullptr, &at);
    // The pixel lies inside the 10 x 10 graphic, so green here shows that its untouched content is
    // transparent. A pixel beyond it would prove nothing.
    EXPECT_TRUE(Near(Pixel(4, 4), RGBA{0, 255, 0, 0}));
    blitter->FreeGraphic(made);
}

// The lowest byte of the colour is red and the third is blue: 0x0000FF fills red and 0xFF0000
// fills blue. A null rectangle covers the frame up to its far corner.
TEST_P(GLBackend, FillRectByteOrderAndWhiteAfterwards) {
    blitter->FillRect(Screen, nullptr, 0x0000FF);
    EXPECT_TRUE(Near(Pixel(0, 0), RGBA{255, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(255, 255), RGBA{255, 0, 0, 0}));
    TLRect r = MakeRect(10, 10, 5, 5);
    blitter->FillRect(Screen, &r, 0xFF0000);
    EXPECT_TRUE(Near(Pixel(12, 12), RGBA{0, 0, 255, 0}));
    // x = 15 is the first column right of the 5 wide rectangle at 10 and keeps the earlier red.
    EXPECT_TRUE(Near(Pixel(15, 12), RGBA{255, 0, 0, 0}));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    // The sum is 4 when all four components are 1. A fill colour left behind would tint the next
    // textured blit.
    EXPECT_FLOAT_EQ(c[0] + c[1] + c[2] + c[3], 4.0f);
    // Pixel access answers nothing in this back end.
    EXPECT_EQ(blitter->GetPixel(Screen, 0, 0), 0u);
    EXPECT_EQ(blitter->MapColor(Screen, 1, 2, 3, 4), 0u);
}

TEST_P(GLBackend, TextureFormatFollowsTheSurfaceMasks) {
    blitter->FillRect(Screen, nullptr, 0);
    struct Masks {
        Uint32 r, g, b, a;
    };
    // The first layout keeps red in the lowest byte, the second keeps blue there. Both are passed
    // with the same format argument, so only the masks can tell them apart; a mix-up would read
    // back as 10, 30, 220.
    const Masks orders[] = {{0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
                            {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
    int x = 0;
    for (const Masks& m : orders) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, m.r, m.g, m.b, m.a);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 220, 30, 10, 255));
        TLGraphic g;
        g.Width = 8;
        g.Height = 8;
        g.Data = blitter->SurfaceToTexture(s, GLFormatBGRA, true);
        TLRect at = MakeRect(int16_t(x), 0, 8, 8);
        blitter->Blit(&g, Screen, nullptr, &at);
        EXPECT_TRUE(Near(Pixel(x + 3, 3), RGBA{220, 30, 10, 0})) << Show(Pixel(x + 3, 3));
        auto* t = static_cast<TLGLTexture*>(g.Data);
        // The graphic is a local variable wrapped around the texture, so the test deletes the
        // OpenGL name and the TLGLTexture record itself.
        glDeleteTextures(1, &t->TexID);
        delete t;
        g.Data = nullptr;
        x += 10;
    }
}

TEST_P(GLBackend, TextsRenderAndEmptyTextsDrawNothing) {
    TLFont* font = blitter->LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30, TLColor{255, 255, 255, 0});
    ASSERT_NE(font, nullptr);
    blitter->FillRect(Screen, nullptr, 0);
    blitter->DrawText(font, 0, 0, "");
    EXPECT_EQ(blitter->RenderText(font, "", font->Color), nullptr);
    EXPECT_TRUE(Near(Pixel(5, 20), RGBA{0, 0, 0, 0}));
    blitter->DrawText(font, 0, 0, "MMM");
    // Every second pixel of the area is sampled, 23 rows of 40, and more than ten must be bright.
    // This proves that text appeared without depending on exact glyph shapes.
    int lit = 0;
    for (int y = 0; y < 45; y += 2)
        for (int x = 0; x < 80; x += 2) lit += Pixel(x, y).r > 128;
    EXPECT_GT(lit, 10);
    blitter->FreeFont(font);
}

// Marks that reach left past the start of their text (and bytes the font
// library would have read as such marks) come out as textures of the measured
// width, drawn where they belong.
TEST_P(GLBackend, TextsWithLeadingMarksDrawInsideTheirTexture) {
    TLFont* font = blitter->LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 30,
                                     TLColor{255, 255, 255, 0});
    ASSERT_NE(font, nullptr);
    for (const char* text : {"5\xd2\x89", "A\xd2\x88", "5\xd2\xc9", "5\xf0\x90\x92\x89", "Zo\xe2\x83\x9d"}) {
        TLGraphic* g = blitter->RenderText(font, text, font->Color);
        ASSERT_NE(g, nullptr) << text;
        EXPECT_EQ(g->Width, blitter->TextWidth(font, text)) << text;
        blitter->FreeGraphic(g);
        blitter->FillRect(Screen, nullptr, 0);
        blitter->DrawText(font, 20, 20, text);
        // The text starts at x = 20, so any bright pixel in columns 0 to 19 is a mark that spilled
        // out to the left. The scan begins ten rows above the text to take in high marks.
        int lit = 0, litLeft = 0;
        for (int y = 10; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool on = Pixel(x, y).r > 128;
                lit += on;
                litLeft += on && x < 20;
            }
        EXPECT_GT(lit, 20) << text;
        EXPECT_EQ(litLeft, 0) << text;
    }
    blitter->FreeFont(font);
}

// The test row: what each pixel is, and whether each colouring form takes it
// for reddish.
struct RowPixel {
    RGBA c;
    bool shaderReddish;
    bool maskReddish;
};
// The second entry is where the two rules part: a red of 82 is recoloured by the shader but not by
// the mask. The tests use the row as a 6 x 1 picture, so a new entry also needs their width and
// loops changed.
const RowPixel Row[] = {
    {{200, 100, 100, 255}, true, true},
    {{82, 10, 10, 255}, true, false},  // the shader's threshold is just below 82
    {{83, 10, 10, 255}, true, true},
    {{200, 200, 100, 255}, false, false},
    {{0, 0, 0, 0}, false, false},  // transparent
    {{90, 40, 220, 255}, false, false},
};
// Blue is 3, just outside Near's tolerance of 2 from black, so a transparent pixel wrongly drawn
// as black is noticed.
constexpr RGBA Background{1, 2, 3, 0};

TEST_P(GLBackend, DrawColoredRecoloursTheReddishPartsInEveryIndex) {
    EXPECT_EQ(HasGLSL, !GetParam().noGLSL);
    TLGraphic* sprite = LoadPattern("player.png", 6, 1, [](int x, int) { return Row[x].c; }, true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Texture(sprite)->Overlay != nullptr, GetParam().noGLSL);

    // The range runs one step past both ends of the valid indices 0 to 5, to cover out-of-range
    // players as well.
    for (int index = -1; index <= 6; ++index) {
        blitter->FillRect(Screen, nullptr, PackColor(Background.r, Background.g, Background.b));
        TLRect at = MakeRect(4, 7, 6, 1);
        blitter->DrawColored(sprite, Screen, nullptr, &at, index);
        for (int x = 0; x < 6; ++x) {
            const RowPixel& p = Row[x];
            RGBA want = p.c.a == 0 ? Background : p.c;
            // The shader path swaps channels for 1 to 5 only; index 0 and the values out of range
            // keep the picture's own colours.
            if (HasGLSL && p.shaderReddish && index >= 1 && index <= 5) PermuteColor(index, want.r, want.g, want.b);
            if (!HasGLSL && p.maskReddish) {
                // The grey mask in the tint: outside 0..5 the red of index 0.
                const TLColor tint = PlayerTint(index);
                // The pixel's red value serves as the grey level: a red of 200 under a tint
                // component of 128 gives 200 * 128 / 255 = 100.
                want = RGBA{uint8_t(p.c.r * tint.R / 255), uint8_t(p.c.r * tint.G / 255),
                            uint8_t(p.c.r * tint.B / 255), 0};
            }
            EXPECT_TRUE(Near(Pixel(4 + x, 7), want)) << "index " << index << " pixel " << x << " "
                                                      << Show(Pixel(4 + x, 7)) << " want " << Show(want);
        }
    }
    // The sprite is shared: colouring one player changes nothing for the next.
    blitter->FillRect(Screen, nullptr, 0);
    TLRect at = MakeRect(4, 7, 6, 1);
    blitter->DrawColored(sprite, Screen, nullptr, &at, 0);
    // Only the shader shows index 0 in the picture's own colours. The mask tints that index too,
    // so there is no raw colour to compare with.
    if (HasGLSL) {
        EXPECT_TRUE(Near(Pixel(4, 7), Row[0].c)) << Show(Pixel(4, 7));
    }
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0] + c[1] + c[2] + c[3], 4.0f);
    blitter->FreeGraphic(sprite);
}

TEST_P(GLBackend, DrawColoredFadesWithTheSprite) {
    TLGraphic* sprite = LoadPattern("p.png", 8, 8, [](int, int) { return RGBA{200, 0, 0, 255}; }, true);
    blitter->SetAlpha(sprite, 128);
    blitter->FillRect(Screen, nullptr, 0);
    TLRect at = MakeRect(0, 0, 8, 8);
    blitter->DrawColored(sprite, Screen, nullptr, &at, 1);
    // Index 1 turns the red of 200 into green, and alpha 128 over black halves it to 100. On the
    // mask path the fade must reach the mask too, or green would stay near 200.
    EXPECT_TRUE(Near(Pixel(3, 3), RGBA{0, 100, 0, 0}, 3)) << Show(Pixel(3, 3));
    blitter->FreeGraphic(sprite);
}

TEST_P(GLBackend, MasksComeOnlyWithPlayerSpritesWithoutGLSLAndGoWithThem) {
    TLGraphic* plain = LoadPattern("a.png", 8, 8, [](int, int) { return RGBA{200, 0, 0, 255}; }, false);
    EXPECT_EQ(Texture(plain)->Overlay, nullptr);
    blitter->FillRect(Screen, nullptr, 0);
    TLRect at = MakeRect(0, 0, 8, 8);
    blitter->Blit(plain, Screen, nullptr, &at);
    EXPECT_TRUE(Near(Pixel(3, 3), RGBA{200, 0, 0, 0}));  // keeps its reddish pixels
    blitter->FreeGraphic(plain);

    TLGraphic* sprite = LoadPattern("b.png", 8, 8, [](int, int) { return RGBA{200, 0, 0, 255}; }, true);
    TLGraphic* mask = Texture(sprite)->Overlay;
    if (!GetParam().noGLSL) {
        EXPECT_EQ(mask, nullptr);
        blitter->FreeGraphic(sprite);
        return;
    }
    ASSERT_NE(mask, nullptr);
    // The names are copied first, because the records holding them go with the sprite. Both must
    // be live textures beforehand, or the checks after the release would pass without showing a
    // deletion.
    const GLuint ids[2] = {Texture(sprite)->TexID, Texture(mask)->TexID};
    EXPECT_TRUE(glIsTexture(ids[0]));
    EXPECT_TRUE(glIsTexture(ids[1]));
    blitter->FreeGraphic(sprite);
    EXPECT_FALSE(glIsTexture(ids[0]));
    EXPECT_FALSE(glIsTexture(ids[1]));
}

// All four combinations run, named PaddedShader, RectShader, PaddedMask and RectMask.
INSTANTIATE_TEST_SUITE_P(Paths, GLBackend,
                         ::testing::Values(GLMode{true, false}, GLMode{false, false}, GLMode{true, true},
                                           GLMode{false, true}),
                         ModeName);

}  // namespace
}  // namespace zf::testgl

// Texts on their way to the font library: strict decoding, the library's own
// look for every ordinary text, and marks that reach past the start of a text
// drawn inside their surface.
#include <SDL_ttf.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/fontcommon.h"
#include "media/fonttext.h"
#include "mediafixture.h"
#include "platform/mofile.h"
#include "shell/texts.h"

namespace zf {
namespace {

const std::string GameFont = std::string(ZF_GAME_DIR) + "/data/gfx/font.ttf";
const char* const RegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

struct Decoded {
    const char* bytes;
    std::vector<Uint16> chars;
};

TEST(FontText, DecodesStrictlyIntoTheLibrarysCharacters) {
    const Uint16 R = 0xFFFD;
    const Decoded cases[] = {
        {"Frag 5", {'F', 'r', 'a', 'g', ' ', '5'}},
        {"5\xd2\x89", {'5', 0x0489}},
        {"M\xc3\xbc" "de \xe2\x80\x9e" "a\xe2\x80\x9c", {'M', 0xFC, 'd', 'e', ' ', 0x201E, 'a', 0x201C}},
        {"\xd7\x90\xd7\x91", {0x05D0, 0x05D1}},
        {"5\xd2\xc9", {'5', R, R}},                    // a lead byte without its continuation
        {"\xc0\x80" "a", {R, R, 'a'}},                 // overlong zero
        {"\xe0\x80\x80", {R, R, R}},                   // overlong three-byte form
        {"\xed\xa0\x80", {R, R, R}},                   // a surrogate
        {"\xf4\x90\x80\x80", {R, R, R, R}},            // past U+10FFFF
        {"\xf0\x90\x92\x89", {R}},                     // U+10489: more than 16 bits
        {"a\xe2\x82", {'a', R}},                       // cut short at the end
        {"\xe2\x82" "a", {R, 'a'}},
        {"\xef\xbb\xbf" "ab\xef\xbb\xbf" "c", {'a', 'b', 'c'}},  // byte-order marks
        {"5\xef\xbf\xbe\xe8\xa4\x84", {'5', R, 0x8904}},         // the reversed mark
        {"\x80\xbf\xfe\xff", {R, R, R, R}},
        {"", {}},
    };
    for (const Decoded& c : cases) {
        std::vector<Uint16> expected = c.chars;
        expected.push_back(0);
        EXPECT_EQ(FontCharacters(c.bytes), expected) << c.bytes;
    }
    EXPECT_EQ(FontCharacters(std::string("ab\0\xd2\x89", 5)), (std::vector<Uint16>{'a', 'b', 0}));
}

class FontTextFixture : public testimg::SdlFixture {
protected:
    void TearDown() override {
        for (TLFont*& f : fonts) blitter->FreeFont(f);
        SdlFixture::TearDown();
    }
    TLFont* Font(const std::string& file, uint16_t size, TLFontStyle style = FontStyleNone) {
        TLFont* f = blitter->LoadFont(file, size, TLColor{230, 200, 40, 0});
        EXPECT_NE(f, nullptr) << file;
        if (f) blitter->SetFontStyle(f, style);
        fonts.push_back(f);
        return f;
    }
    static TTF_Font* Handle(TLFont* f) { return static_cast<TTF_Font*>(f->Handle); }
    static SDL_Color Colour(TLFont* f) { return SDL_Color{f->Color.R, f->Color.G, f->Color.B, 0}; }
    std::vector<TLFont*> fonts;
};

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b) return a == b;
    if (a->w != b->w || a->h != b->h || a->format->BitsPerPixel != b->format->BitsPerPixel) return false;
    const int bytes = a->w * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<uint8_t*>(b->pixels) + y * b->pitch, size_t(bytes)) != 0)
            return false;
    return true;
}

Uint8 AlphaAt(SDL_Surface* s, int x, int y) {
    Uint8 r, g, b, a;
    SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &r, &g, &b, &a);
    return a;
}

// True when every bit of coverage of Part lies in Whole at one horizontal
// offset: the glyph is drawn there whole, neither cut nor wrapped.
bool HoldsWhole(SDL_Surface* whole, SDL_Surface* part) {
    const int rows = std::min(whole->h, part->h);
    for (int dx = 0; dx + part->w <= whole->w; ++dx) {
        bool all = true;
        for (int y = 0; y < rows && all; ++y)
            for (int x = 0; x < part->w && all; ++x) {
                const Uint8 p = AlphaAt(part, x, y);
                all = (AlphaAt(whole, x + dx, y) & p) == p;
            }
        if (all) return true;
    }
    return false;
}

// The game's texts as players see them: every built-in English text and its
// German and Hebrew translations (Hebrew mirrored as the game shows it), and
// a few more with kerning pairs and glyphs that reach left of their pen.
std::vector<std::string> OrdinaryTexts() {
    std::vector<std::string> texts = {"AVAVA To Ty", "jump", " j", "5", "Frag 25", "f\xc3\xa9" "e",
                                      "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "192.168.1.7:4665 Zorb"};
    for (const TTextEntry& e : TextTable()) texts.push_back(e.English);
    for (const char* code : {"de", "he"}) {
        TMOFile mo;
        EXPECT_TRUE(mo.LoadFromFile(std::string(ZF_GAME_DIR) + "/intl/rsunit." + code + ".mo")) << code;
        for (const TTextEntry& e : TextTable())
            if (const std::string* t = mo.Find(e.English))
                texts.push_back(std::string(code) == "he" ? ReverseUtf8(*t) : *t);
    }
    return texts;
}

// What the game drew before: the library's renderer on the whole text, turned
// into the screen's format with alpha.
SDL_Surface* LibraryRender(TTF_Font* font, const std::string& text, SDL_Color c) {
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), c);
    if (!raw) return nullptr;
    SDL_Surface* converted = SDL_DisplayFormatAlpha(raw);
    SDL_FreeSurface(raw);
    return converted;
}

TEST_F(FontTextFixture, OrdinaryTextsLookExactlyAsTheLibraryDrawsThem) {
    const std::vector<std::string> texts = OrdinaryTexts();
    // the game's font at the sizes of 640x480, 1024x768 and 1920x1080, in the
    // bold style of the frag numbers, and another face that the bold style
    // thickens
    for (TLFont* font : {Font(GameFont, 12), Font(GameFont, 19), Font(GameFont, 27),
                         Font(GameFont, 19, FontStyleBold), Font(RegularFont, 19, FontStyleBold)}) {
        ASSERT_NE(font, nullptr);
        for (const std::string& text : texts) {
            if (text.empty()) continue;
            SDL_Surface* before = LibraryRender(Handle(font), text, Colour(font));
            TLGraphic* now = blitter->RenderText(font, text, font->Color);
            ASSERT_NE(now, nullptr) << text;
            EXPECT_TRUE(SamePixels(before, static_cast<SDL_Surface*>(now->Data))) << text;
            int w = 0, h = 0;
            TTF_SizeUTF8(Handle(font), text.c_str(), &w, &h);
            EXPECT_EQ(blitter->TextWidth(font, text), w) << text;
            // the glyph-by-glyph drawing agrees with the library pixel for pixel
            const std::vector<Uint16> chars = FontCharacters(text);
            EXPECT_TRUE(LibraryKeepsInside(Handle(font), chars)) << text;
            SDL_Surface* raw = TTF_RenderUTF8_Blended(Handle(font), text.c_str(), Colour(font));
            SDL_Surface* glyphs = RenderGlyphByGlyph(Handle(font), chars, Colour(font));
            EXPECT_TRUE(SamePixels(raw, glyphs)) << text;
            SDL_FreeSurface(glyphs);
            SDL_FreeSurface(raw);
            SDL_FreeSurface(before);
            blitter->FreeGraphic(now);
        }
    }
}

// Combining and enclosing marks, each of which reaches left past its pen.
const uint32_t Marks[] = {0x0300, 0x0334, 0x0336, 0x0338, 0x0488, 0x0489, 0x1AB0, 0x1DC0,
                          0x20D0, 0x20DD, 0x20DE, 0x20E3, 0xFE20, 0x0E31, 0x093F};

// Texts that made the library write before its pixels, and the marks at the
// start, in the middle and at the end of a text, alone, doubled and stacked.
std::vector<std::string> MarkedTexts() {
    std::vector<std::string> texts = {"5\xd2\x89", "A\xd2\x89", "5\xd2\x88", "5\xd2\xc9", "\xd2\xc9",
                                      "5\xf0\x90\x92\x89", "5\xef\xbf\xbe\xe8\xa4\x84", "\xd2\x89",
                                      "5\xd2\x89\xd2\x89\xd2\x89\xd2\x89", "i\xd2\x88x\xd2\x89"};
    for (const uint32_t m : Marks) {
        const std::string mark = Utf8(m);
        texts.push_back(mark + "Zorb");
        texts.push_back("5" + mark);
        texts.push_back("Zo" + mark + "rb");
        texts.push_back("Zorb" + mark);
        texts.push_back(mark + mark);
        std::string stack = "i";
        for (int k = 0; k < 12; ++k) stack += mark;
        texts.push_back(stack);
    }
    return texts;
}

TEST_F(FontTextFixture, MarksAreDrawnWholeInsideTheirSurface) {
    for (TLFont* font : {Font(GameFont, 19), Font(GameFont, 40), Font(GameFont, 19, FontStyleBold),
                         Font(RegularFont, 19, FontStyleBold)}) {
        ASSERT_NE(font, nullptr);
        for (const std::string& text : MarkedTexts()) {
            TLGraphic* g = blitter->RenderText(font, text, font->Color);
            ASSERT_NE(g, nullptr) << text;
            SDL_Surface* s = static_cast<SDL_Surface*>(g->Data);
            EXPECT_EQ(g->Width, blitter->TextWidth(font, text)) << text;
            EXPECT_EQ(s->w, g->Width);
            // every character shows whole: not cut at an edge, not wrapped
            // into the row above
            const std::vector<Uint16> chars = FontCharacters(text);
            for (size_t i = 0; i + 1 < chars.size(); ++i) {
                const Uint16 one[2] = {chars[i], 0};
                SDL_Surface* glyph = TTF_RenderUNICODE_Blended(Handle(font), one, Colour(font));
                if (!glyph) continue;
                SDL_Surface* part = SDL_DisplayFormatAlpha(glyph);
                EXPECT_TRUE(HoldsWhole(s, part)) << text << " character " << i;
                SDL_FreeSurface(part);
                SDL_FreeSurface(glyph);
            }
            blitter->DrawText(font, 3, 3, text);
            blitter->FreeGraphic(g);
        }
    }
}

}  // namespace
}  // namespace zf

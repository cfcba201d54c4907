// Slider, check box, edit field and image toggle.
#include "kit_fixture.h"
#include "ui/inputs.h"

namespace zf::kittest {
namespace {

// Drives single input widgets by calling MouseDown, SetFocus and HandleEvent directly, then
// compares their state, callbacks and drawn pixels with what is expected. The widgets are built on
// the stack with a null list, so no framework code routes clicks or moves the focus between them.
// The order is construct, Place, then interact, because position, size and starting text come from
// Place. The globals ResX, ResY and ScreenFont are shared state, and the tests that vary them set
// them before building the widget that is measured against them. Callbacks append to local
// vectors, which shows both how often an event fired and what it carried.
class KitInputsTest : public KitFixture {};

TEST_F(KitInputsTest, SliderClicksAt1024And1920) {
    struct Case {
        uint16_t resX, resY;
        // The clickable width is the bar plus an eighth: 200 + 25 = 225 at 1024, and 375 + 46 =
        // 421 at 1920. A click in that extra strip is clamped to the bar's end, so 210 gives 200
        // and 420 gives 375, while 226 and 422 miss. Offset 0 changes nothing.
        int offset;        // click at X + offset
        int position;      // -1: unchanged, no event
    } cases[] = {
        {1024, 768, 0, -1},     {1024, 768, 1, 1},      {1024, 768, 100, 100},
        {1024, 768, 200, 200},  {1024, 768, 210, 200},  {1024, 768, 226, -1},
        {1920, 1200, 1, 1},     {1920, 1200, 300, 300}, {1920, 1200, 375, 375},
        {1920, 1200, 420, 375}, {1920, 1200, 422, -1},
    };
    for (const Case& c : cases) {
        ResX = c.resX;
        ResY = c.resY;
        std::vector<int> changes;
        TLProgressBar bar([&](uint16_t p) { changes.push_back(p); },
                          Gfx + "arrows/arrowdown.png", nullptr);
        bar.Place(320, 300, "Sound");
        // The bar scales with the screen width: 200 * 1920 / 1024 = 375.
        ASSERT_EQ(bar.BarLength, c.resX == 1024 ? 200 : 375);
        // Starting at 50, a value no case clicks, makes "unchanged" visible. The call must not
        // fire the callback, or the list of changes below would hold an extra entry.
        bar.SetPosition(50);
        const int16_t y = static_cast<int16_t>(bar.Y + 2);
        // the slider never keeps the click
        EXPECT_FALSE(bar.MouseDown(static_cast<int16_t>(bar.X + c.offset), y, 1));
        if (c.position < 0) {
            EXPECT_EQ(bar.Position, 50) << c.resX << " +" << c.offset;
            EXPECT_TRUE(changes.empty());
        } else {
            EXPECT_EQ(bar.Position, c.position) << c.resX << " +" << c.offset;
            EXPECT_EQ(changes, std::vector<int>({c.position}));
        }
        EXPECT_LE(bar.Position, bar.BarLength);
        bar.Draw();
    }
}

TEST_F(KitInputsTest, SliderSetPositionAndCaption) {
    ResX = 1920;
    ResY = 1200;
    TLProgressBar bar(nullptr, Gfx + "arrows/arrowdown.png", nullptr);
    bar.Place(320, 300, "Music");
    bar.SetPosition(375);
    EXPECT_EQ(bar.Position, 375);
    // Unlike a click past the end, which is clamped, a value set beyond BarLength is dropped
    // whole.
    bar.SetPosition(376);  // beyond the bar: ignored
    EXPECT_EQ(bar.Position, 375);
    // Integer division: 375 / 8 is 46, so W is 421.
    EXPECT_EQ(bar.W, 375 + 375 / 8);
    EXPECT_EQ(bar.BarRect.y, bar.Y + bar.H / 2);
    // However thin the scaled bar gets, it keeps at least one pixel of height.
    EXPECT_GE(bar.BarRect.h, 1);
    // the caption lies just right of the clickable area
    EXPECT_NEAR(bar.CaptionLabel->X, bar.X + bar.W, 2);
    EXPECT_EQ(bar.CaptionLabel->Y, bar.Y);
    // The colour has to reach the caption, which is a label of its own.
    bar.SetColor(TLColor{1, 2, 3, 0});
    EXPECT_EQ(bar.CaptionLabel->Color.G, 2);
}

TEST_F(KitInputsTest, CheckBoxTogglesOnItsBoxOnly) {
    std::vector<int> changes;
    TLCheckBox box([&](uint8_t id) { changes.push_back(id); }, Gfx + "check/", nullptr);
    box.Place(320, 490, "Sound on");
    // The box is a square as high as a text line, so its size follows the current font.
    const int16_t lh = static_cast<int16_t>(LineHeight());
    EXPECT_EQ(box.W, lh);
    EXPECT_EQ(box.H, lh);
    EXPECT_TRUE(box.MouseDown(box.X + 1, box.Y + 1, 1));
    EXPECT_TRUE(box.Checked);
    EXPECT_FALSE(box.MouseDown(box.CaptionLabel->X + 5, box.Y + 5, 1));  // the caption
    EXPECT_TRUE(box.Checked);
    box.SetEnabled(false);
    EXPECT_FALSE(box.MouseDown(box.X + 1, box.Y + 1, 1));
    EXPECT_TRUE(box.Checked);
    // Four attempts leave one entry: only the accepted click fires. The 0 is the box's ID, which
    // was not set here.
    EXPECT_EQ(changes, std::vector<int>({0}));
    box.SetChecked(false);  // fires nothing
    EXPECT_EQ(changes.size(), 1u);
    box.Draw();
}

// Types characters (Unicode values) into a focused field.
void Type(TLEdit& e, const std::vector<uint16_t>& chars) {
    for (uint16_t c : chars) {
        // Codes below 128 serve as the key symbol too, so 27 arrives as the Escape key. Larger
        // ones all share SDLK_WORLD_0, which leaves the Unicode value as the only source of the
        // text. HandleEvent's result is ignored, so typing goes on even after a key that asks to
        // leave the field.
        const SDLKey sym = c < 128 ? static_cast<SDLKey>(c) : SDLK_WORLD_0;
        e.HandleEvent(KeyDown(sym, c));
    }
}

TEST_F(KitInputsTest, EditFieldModesTable) {
    struct Case {
        int32_t mode;
        std::vector<uint16_t> typed;
        // The result in UTF-8: 0xE9 becomes two bytes and 0x20AC three. Rejected characters are
        // skipped without ending the input, so 'a', '7', '.', '1' in digit mode gives "71".
        std::string text;
    } cases[] = {
        {emDigits, {'a', '7', '.', '1'}, "71"},
        {emDigitsAndDot, {'1', '.', ',', '5'}, "1.5"},
        {emAny, {'H', 0xE9, 0x20AC}, "H\xC3\xA9\xE2\x82\xAC"},
        {emDigits, {0xE9, 0x0661}, ""},  // outside ASCII only in mode 0
        {7, {'1', 'a'}, ""},             // an unknown mode takes nothing
        // control characters and lone surrogates never type
        {emAny, {'a', 1, 27, 31, 0x7F, 0x85, 0x9F, 0xD800, 0xDFFF, 'b'}, "ab"},
    };
    for (const Case& c : cases) {
        TLEdit e(nullptr, nullptr, 300);
        e.Place(100, 100, c.mode, "");
        Type(e, c.typed);
        EXPECT_EQ(e.Text, c.text) << "mode " << c.mode;
    }
}

TEST_F(KitInputsTest, EditFieldFitsItsBox) {
    TLEdit e(nullptr, nullptr, 120);
    e.Place(100, 100, emAny, "");
    // Sixty wide letters are far more than the box holds; those that no longer fit are dropped.
    for (int i = 0; i < 60; ++i) Type(e, {'W'});
    EXPECT_LT(TextWidthOf(e.Text), e.W);
    EXPECT_FALSE(e.Text.empty());
    const std::string full = e.Text;
    Type(e, {'i', 'i', 'i'});  // the box stays the limit
    EXPECT_LT(TextWidthOf(e.Text), e.W);
    // A narrow letter may still find room after the last 'W', so the text may grow, but what was
    // there must stay as its beginning.
    EXPECT_EQ(e.Text.substr(0, full.size()), full);

    // a long text keeps its longest beginning, cut between characters
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
    e.SetText(accents);
    EXPECT_LE(TextWidthOf(e.Text), e.W);
    // Each accented letter takes two bytes, so an odd size would mean one was cut in half.
    EXPECT_EQ(e.Text.size() % 2, 0u);
    EXPECT_EQ(accents.substr(0, e.Text.size()), e.Text);
    // The design width stays the constructor's value, whatever W is on the current screen.
    EXPECT_EQ(e.DesignWidth(), 120);
}

TEST_F(KitInputsTest, TypedHebrewReadsRightWithTheCaretWhereTheNextLetterComes) {
    const std::vector<uint16_t> shalom = {0x05E9, 0x05DC, 0x05D5, 0x05DD};  // typed first to last
    const std::string molash = "\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9";     // as a reader sees it
    const std::string logical = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    // The first list is taken by value, so appending to it leaves the shared word unchanged.
    auto concat = [](std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The caret: right of a left-to-right end, left of a right-to-left one.
    enum Side { RightOf, LeftOf };
    const struct {
        std::vector<uint16_t> typed;
        std::string text, drawn;
        Side side;
        // Its width gives the caret's place. In the last case "12 " is drawn left of the Hebrew
        // word and '2' was typed last, so the caret follows "12". In the mixed case the last
        // letter typed is drawn just after "abc ", and the caret goes to the left of it.
        std::string before;  // what is drawn left of the caret's character, or through it
    } cases[] = {
        {{'a', 'b', 'c'}, "abc", "abc", RightOf, "abc"},
        {shalom, logical, molash, LeftOf, ""},
        {concat({'a', 'b', 'c', ' '}, shalom), "abc " + logical, "abc " + molash, LeftOf, "abc "},
        {concat(shalom, {' ', '1', '2'}), logical + " 12", "12 " + molash, RightOf, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TLEdit e(nullptr, nullptr, 200);
        e.Color = TLColor{200, 200, 200, 0};
        e.Place(100, 100, emAny, "");
        // Without the focus the caret rests at the field's start instead of following the text.
        e.SetFocus(true);
        Type(e, c.typed);
        EXPECT_EQ(e.Text, c.text);  // kept as typed
        EXPECT_TRUE(DrawnAs(e.TextGraphic, c.drawn, e.Color));
        // For a right-to-left end the caret stands one pixel clear of the letter, its own width
        // further left. With nothing drawn before that letter this could fall left of the field,
        // hence the lower limit of X.
        const int at = TextWidthOf(c.before);
        if (c.side == RightOf)
            EXPECT_EQ(e.CaretRect.x, e.X + at + 5);
        else
            EXPECT_EQ(e.CaretRect.x, std::max<int>(e.X, e.X + e.PadLeft + at - 1 - e.CaretRect.w));
    }
}

TEST_F(KitInputsTest, AFullEditFieldDrawsNothingOutsideItsBox) {
    struct Case {
        uint16_t resX, resY;
        int32_t mode;
        uint16_t width;  // design pixels
        uint16_t typed;
    } cases[] = {
        // the set-up screen's frag-limit field, typed full of digits
        {800, 600, emDigits, 50, '9'},
        {1024, 768, emDigits, 50, '9'},
        {1920, 1080, emDigits, 50, '9'},
        // a name field full of wide letters
        {800, 600, emAny, 120, 'W'},
        {1024, 768, emAny, 120, 'W'},
        {1920, 1080, emAny, 120, 'W'},
        // narrow letters fill it closest to its edge; descenders reach lowest
        {1024, 768, emAny, 120, 'i'},
        {1024, 768, emAny, 120, 'y'},
        {1920, 1080, emAny, 120, 'j'},
        // Hebrew starts on the right: what the box cuts is its end, on the left
        {800, 600, emAny, 120, 0x05E9},
        {1024, 768, emAny, 120, 0x05E9},
    };
    // Each case puts a font of its own size into the shared ScreenFont, so the fixture's font is
    // kept here and put back after the loop.
    TLFont* const kitFont = ScreenFont;
    for (const Case& c : cases) {
        ResX = c.resX;
        ResY = c.resY;
        // the game's font at the size it has on that screen
        ScreenFont = Blitter->LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                       static_cast<uint16_t>(c.resY / 40), TLColor{230, 230, 230, 0});
        ASSERT_NE(ScreenFont, nullptr);
        {
            // The inner block ends the field's life before the font it was drawn with is freed.
            TLEdit e(nullptr, nullptr, c.width);
            e.Place(400, 500, c.mode, "");
            e.SetFocus(true);
            for (int i = 0; i < 40; ++i) Type(e, {c.typed});
            if (c.typed == 0x05E9)
                for (int i = 0; i < 40; ++i) Type(e, {0x05D9});  // narrow yods fill it to its edge
            // On a cleared screen a non-zero pixel outside the box can only come from the Draw
            // that follows.
            ClearScreen();
            e.Draw();
            // The last two serve the failure message: a pixel in column X + W gives rightmost = 1.
            // Pixels left of or above the box raise only the count.
            int outside = 0, rightmost = 0, lowest = 0;
            for (int y = e.Y - 10; y < e.Y + e.H + 10; ++y)
                for (int x = e.X - 10; x < e.X + e.W + 30; ++x) {
                    const bool inBox = x >= e.X && x < e.X + e.W && y >= e.Y && y < e.Y + e.H;
                    if (inBox || PixelAt(x, y) == 0) continue;
                    ++outside;
                    rightmost = std::max(rightmost, x - (e.X + e.W - 1));
                    lowest = std::max(lowest, y - (e.Y + e.H - 1));
                }
            EXPECT_EQ(outside, 0) << c.resX << "x" << c.resY << " \"" << e.Text << "\": drawn up to "
                                  << rightmost << " px right of the box and " << lowest << " px below it";
            EXPECT_GE(e.CaretRect.x, e.X) << c.resX << "x" << c.resY;
            EXPECT_LE(e.CaretRect.x + e.CaretRect.w, e.X + e.W) << c.resX << "x" << c.resY;
            if (c.typed == 0x05E9) {
                // the picture's right end, the first letter typed, is drawn
                // whole where the text starts in the box
                auto* g = static_cast<SDL_Surface*>(e.TextGraphic->Data);
                // Only this many columns fit right of the padding. If the picture is 130 wide and
                // 110 fit, screen column 0 must show picture column 20, so the cut falls on the
                // left, at the text's end.
                const int shown = std::min<int>(g->w, e.W - e.PadLeft);
                // If nothing were cut, the comparison below would pass without proving anything.
                ASSERT_LT(shown, g->w) << "the text fits whole: nothing to see";
                int missing = 0;
                // SDL requires the lock before a surface's pixels are read directly.
                SDL_LockSurface(g);
                for (int y = 0; y < g->h; ++y)
                    for (int x = 0; x < shown; ++x) {
                        uint8_t r, gr, b, a;
                        // The pitch is in bytes, so dividing it by 4 gives the row step in 32-bit
                        // pixels.
                        SDL_GetRGBA(static_cast<uint32_t*>(g->pixels)[y * g->pitch / 4 + g->w - shown + x], g->format,
                                    &r, &gr, &b, &a);
                        // Only nearly opaque pixels count, since the blended edges of letters have
                        // no fixed colour to compare.
                        missing += a >= 200 && PixelAt(e.X + e.PadLeft + x, e.Y + e.PadTop + y) == 0x505050;
                    }
                SDL_UnlockSurface(g);
                EXPECT_EQ(missing, 0) << c.resX << "x" << c.resY << ": the text's start is cut";
            }
        }
        Blitter->FreeFont(ScreenFont);
    }
    ScreenFont = kitFont;
}

TEST_F(KitInputsTest, EditFieldBackspace) {
    TLEdit e(nullptr, nullptr, 300);
    e.Place(100, 100, emAny, "a\xC3\xA9");
    const SDL_Event bs = KeyDown(SDLK_BACKSPACE, 8);
    // False means the field keeps the focus. One press removes the last character whole, here both
    // bytes of it.
    EXPECT_FALSE(e.HandleEvent(bs));
    EXPECT_EQ(e.Text, "a");
    e.HandleEvent(bs);
    EXPECT_EQ(e.Text, "");
    // An empty field holds no picture at all, so code that uses TextGraphic must expect null.
    EXPECT_EQ(e.TextGraphic, nullptr);
    e.HandleEvent(bs);
    EXPECT_EQ(e.Text, "");
    // stray continuation bytes at the start: Backspace stops there
    e.SetText("\x80\x80");
    // Neither byte has a lead byte before it, so a single press clears both.
    e.HandleEvent(bs);
    EXPECT_EQ(e.Text, "");
    e.Draw();
}

TEST_F(KitInputsTest, EditFieldFocusAndKeysThatLeave) {
    std::vector<int> entered;
    TLEdit e([&](uint8_t id) { entered.push_back(id); }, nullptr, 200);
    e.ID = 4;
    e.Place(100, 100, emAny, "abc");
    EXPECT_EQ(e.CaretRect.x, e.X + 5);
    EXPECT_TRUE(e.SetFocus(true));
    EXPECT_EQ(e.CaretRect.x, e.X + TextWidthOf("abc") + 5);
    EXPECT_FALSE(e.SetFocus(true));  // no change, nothing fires
    // True only asks the caller to take the focus away: the field is still focused afterwards, as
    // the successful SetFocus(false) below shows.
    for (SDLKey k : {SDLK_TAB, SDLK_RETURN, SDLK_ESCAPE, SDLK_KP_ENTER})
        EXPECT_TRUE(e.HandleEvent(KeyDown(k, 0))) << k;
    for (SDLKey k : {SDLK_DELETE, SDLK_HOME, SDLK_PAGEDOWN, SDLK_LSHIFT, SDLK_RALT, SDLK_LEFT})
        EXPECT_FALSE(e.HandleEvent(KeyDown(k, 0))) << k;
    EXPECT_EQ(e.Text, "abc");
    EXPECT_TRUE(e.SetFocus(false));
    // The callback fires on losing the focus, not on the key, and carries the field's ID.
    EXPECT_EQ(entered, std::vector<int>({4}));
    e.SetText("");
    e.SetFocus(true);
    e.SetFocus(false);  // empty: leaves silently
    EXPECT_EQ(entered.size(), 1u);
    e.SetEnabled(false);
    EXPECT_FALSE(e.MouseDown(e.X + 2, e.Y + 2, 1));
}

TEST_F(KitInputsTest, EditFieldAsIntegerTable) {
    struct Case {
        std::string text;
        int32_t value;
        // Zero is both a valid value and the result of a failure, so only the log tells "0" from
        // "12a". 2147483647 is the largest 32-bit value; one more fails instead of wrapping round.
        bool logged;
    } cases[] = {{"", 0, true},           {"12a", 0, true},         {"2147483647", 2147483647, false},
                 {"2147483648", 0, true}, {"-5", -5, false},        {"0", 0, false},
                 {"+7", 7, false},        {" 1", 0, true}};
    for (const Case& c : cases) {
        // A fresh log for each case keeps an earlier case's error from counting here.
        StartLog();
        TLEdit e(nullptr, nullptr, 400);
        e.Place(0, 0, emAny, c.text);
        EXPECT_EQ(e.AsInteger(), c.value) << c.text;
        const auto lines = LogLines();
        const bool logged =
            std::find(lines.begin(), lines.end(), "ERROR: Cannot convert text to numeric") != lines.end();
        EXPECT_EQ(logged, c.logged) << c.text;
    }
}

TEST_F(KitInputsTest, ImageToggleStepsAndPassesTheButton) {
    std::vector<int> clicks;
    TLBitList t({Gfx + "toggle0.png", Gfx + "toggle1.png"}, nullptr);
    t.OnClick = [&](uint8_t b) { clicks.push_back(b); };
    t.Place(100, 100);
    EXPECT_EQ(t.W, 24);
    std::vector<int> shown;
    // Every button steps forward and the index wraps after the last image: 0 to 1, back to 0, then
    // 1. The callback gets the button, not an ID.
    for (uint8_t b : {1, 3, 1}) {
        EXPECT_TRUE(t.MouseDown(t.X + 1, t.Y + 1, b));
        shown.push_back(t.Index);
    }
    EXPECT_EQ(shown, std::vector<int>({1, 0, 1}));
    EXPECT_EQ(clicks, std::vector<int>({1, 3, 1}));
    t.Reset();
    EXPECT_EQ(t.Index, 0);
    t.SetEnabled(false);
    EXPECT_FALSE(t.MouseDown(t.X + 1, t.Y + 1, 1));
}

TEST_F(KitInputsTest, ImageToggleWithMissingImageStillWorks) {
    std::vector<std::string> shown;
    auto saved = ShowMessageProc;
    // Only messages of level 2 that also ask to be logged are collected.
    ShowMessageProc = [&](uint8_t level, const std::string& t, bool logIt) {
        if (level == 2 && logIt) shown.push_back(t);
    };
    TLBitList t({Gfx + "nothere.png", Gfx + "toggle1.png"}, nullptr);
    // The missing image is reported during construction, so the handler can be put back at once.
    // It must not outlive the local vector it refers to.
    ShowMessageProc = saved;
    EXPECT_EQ(shown, std::vector<std::string>({"File not found: " + Gfx + "nothere.png"}));
    t.Place(100, 100);
    EXPECT_EQ(t.W, 24);  // sized by the image that is there
    t.Draw();            // the empty entry draws nothing
    // Steps from the empty entry to the image that loaded, so both kinds are drawn.
    t.Next();
    t.Draw();
}

}  // namespace
}  // namespace zf::kittest

// The message box (wrap, layout, its loop, a box that cannot be built), the
// key prompt and the splash screen.
#include "kit_fixture.h"
#include "shell/texts.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/messagebox.h"

namespace zf::kittest {
namespace {

// Checks wrapping and layout by calling WrapText and then Layout on a bare TLMessage, and the
// modal loops by feeding them events. A call that blocks gets its closing event either queued in
// Events beforehand or pushed by OnIdle while the loop runs; without one it would not return.
// Hooks and globals such as QuitProc, MessageBoxHalt and Screen are swapped for the time of a test
// and put back by that test, since they outlive it and the replacements refer to its locals. Tests
// that end the process run the ending in a child through EXPECT_EXIT.
class KitMessageBoxTest : public KitFixture {
public:
    void SetUp() override {
        KitFixture::SetUp();
        GfxDir = Gfx;  // the OK button's frames lie in Gfx/menu/buttons/keys/
    }
    // A text of words that wraps into about n lines.
    static std::string Words(int n) {
        // The unwrapped text grows until it is at least 740 * n wide. Words(2) is thus at least
        // 1480 wide, more than one line of 750 can hold, so it must wrap. The text ends in a
        // space.
        std::string t;
        while (TextWidthOf(t) < 740 * n) t += "sludge pipe valve ";
        return t;
    }
    // Edges are inclusive: a rectangle that touches the border of the box still passes. Both are
    // in screen coordinates, so no offset is added.
    static void ExpectInside(const TLRect& inner, const TLVisual& box) {
        EXPECT_GE(inner.x, box.X);
        EXPECT_GE(inner.y, box.Y);
        EXPECT_LE(inner.x + inner.w, box.X + box.W);
        EXPECT_LE(inner.y + inner.h, box.Y + box.H);
    }
};

TEST_F(KitMessageBoxTest, WrapTable) {
    // One message serves all the cases, so WrapText has to replace the lines of the call before.
    // The empty text, for example, expects 0 lines right after a case that left one.
    TLMessage m;
    std::string longWord(200, 'W');
    std::string accents;
    // Each pass adds one character of two bytes, which makes 200 characters in 400 bytes, with no
    // space to break at.
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
    struct Case {
        std::string text;
        std::vector<std::string> lines;  // empty: only the general checks
        int count;                       // -1: any
    } cases[] = {
        {"a\r\n\r\nb", {"a", "b"}, 2},                // an empty paragraph adds no line
        {"one\ntwo\rthree", {"one\ntwo\rthree"}, 1},  // only CR LF breaks
        {"", {}, 0},
        {"\r\n\r\n", {}, 0},
        {longWord, {}, -1},
        {accents, {}, -1},
        {Words(3), {}, -1},
    };
    for (const Case& c : cases) {
        m.WrapText(c.text);
        if (!c.lines.empty()) EXPECT_EQ(m.Lines, c.lines);
        if (c.count >= 0) EXPECT_EQ(m.Lines.size(), size_t(c.count)) << c.text;
        std::string joined;
        for (const std::string& line : m.Lines) {
            EXPECT_LE(TextWidthOf(line), 750);
            EXPECT_FALSE(line.empty());
            joined += line;
        }
        if (c.text == longWord || c.text == accents) {
            EXPECT_GT(m.Lines.size(), 1u);
            EXPECT_EQ(joined, c.text);  // a word is cut after the last character that fits
            // the cut keeps every character whole
            const size_t unit = c.text == accents ? 2 : 1;
            // Every accent takes two bytes, so a line with an odd number of bytes would show a cut
            // inside a character. The last line has no follower, hence the check on i + 1.
            for (size_t i = 0; i < m.Lines.size(); ++i) {
                EXPECT_EQ(m.Lines[i].size() % unit, 0u);
                if (i + 1 < m.Lines.size())  // one more character would not have fitted
                    EXPECT_GT(TextWidthOf(m.Lines[i] + m.Lines[i + 1].substr(0, unit)), 750);
            }
        }
    }
    // lines with spaces break at the last space that fits, and drop it
    const std::string words = Words(2);
    m.WrapText(words);
    // Has to stop the test on failure, because the checks below index Lines[1].
    ASSERT_GE(m.Lines.size(), 2u);
    EXPECT_NE(m.Lines[0].back(), ' ');
    // Words has single spaces only, so the byte just after the first line is the space that was
    // dropped. Comparing one byte more than the line shows that nothing else went missing.
    EXPECT_EQ(words.substr(0, m.Lines[0].size() + 1), m.Lines[0] + " ");
    // Putting the second line's first word back must overflow, which proves the break was not made
    // too early. If that line held a single word, find would give npos and substr would take the
    // whole line.
    EXPECT_GT(TextWidthOf(m.Lines[0] + " " + m.Lines[1].substr(0, m.Lines[1].find(' '))), 750);
}

TEST_F(KitMessageBoxTest, OneLineLayout) {
    TLMessage m;
    m.WrapText("Host closed the game");
    // The arguments are the centre of the box, not its corner. Layout comes after WrapText because
    // it sizes the box from the wrapped lines.
    m.Layout(512, 384);
    const int lh = LineHeight();
    const int lw = TextWidthOf("Host closed the game");
    EXPECT_EQ(m.W, lw + 100);
    EXPECT_EQ(m.H, lh + 150);
    EXPECT_EQ(m.X, 512 - m.W / 2);
    EXPECT_EQ(m.Y, 384 - m.H / 2);
    ASSERT_EQ(m.LineRects.size(), 1u);
    EXPECT_EQ(m.LineRects[0].y, m.Y + 15);
    EXPECT_EQ(m.LineRects[0].x, m.X + (m.W - lw) / 2);
    // The gap below the button is a fifth of the box height. With H = 180 and a button 40 high,
    // the button starts at Y + 180 - 40 - 36 = Y + 104.
    EXPECT_EQ(m.ButtonRect.y, m.Y + m.H - m.ButtonRect.h - m.H / 5);
    // Both widths are halved separately, which matters for odd sizes: W = 300 and a button 81 wide
    // give 150 - 40 = 110, while (300 - 81) / 2 would give 109.
    EXPECT_EQ(m.ButtonRect.x, m.X + m.W / 2 - m.ButtonRect.w / 2);
    // The widget has to sit where ButtonRect says, as other tests aim their clicks by that
    // rectangle.
    EXPECT_EQ(m.OKButton->X, m.ButtonRect.x);
}

TEST_F(KitMessageBoxTest, LayoutKeepsLinesApartAndInsideTable) {
    // A short line before a long one catches a box sized from its first line instead of its
    // widest.
    const std::string shortThenLong = "short\r\n" + std::string(40, 'M');
    struct Case {
        std::string text;
    } cases[] = {{shortThenLong}, {Words(3)}, {Words(12)}, {""}};
    for (const Case& c : cases) {
        TLMessage m;
        m.WrapText(c.text);
        m.Layout(512, 384);
        int widest = 0;
        for (const std::string& l : m.Lines) widest = std::max<int>(widest, TextWidthOf(l));
        // The empty text has no widest line to derive the width from, but its button must still
        // lie inside the box.
        if (!m.Lines.empty()) EXPECT_EQ(m.W, widest + 100);  // as wide as the widest line
        ExpectInside(m.ButtonRect, m);
        for (size_t i = 0; i < m.LineRects.size(); ++i) {
            ExpectInside(m.LineRects[i], m);
            // Lines may touch but not overlap, and the last one has to end at or above the top of
            // the button.
            if (i > 0) EXPECT_GE(m.LineRects[i].y, m.LineRects[i - 1].y + m.LineRects[i - 1].h);
            EXPECT_LE(m.LineRects[i].y + m.LineRects[i].h, m.ButtonRect.y);
        }
    }
}

// A line may be 750 wide, and the usual extra 100 would make the box 850, too wide for this
// screen. Layout therefore has to give up part of the margin.
TEST_F(KitMessageBoxTest, WidestLinesStayOnAScreen800Wide) {
    // only the layout looks at the screen's size here
    TLGraphic small;
    small.Width = 800;
    small.Height = 600;
    TLGraphic* real = Screen;
    Screen = &small;
    TLMessage m;
    m.WrapText(Words(3));
    m.Layout(400, 300);
    // Restored before the checks, so that Screen never points at the local graphic after the test
    // ends.
    Screen = real;
    EXPECT_GE(m.X, 0);
    EXPECT_LE(m.X + m.W, 800);
    for (const TLRect& r : m.LineRects) ExpectInside(r, m);
    ExpectInside(m.ButtonRect, m);
}

TEST_F(KitMessageBoxTest, ClosingTable) {
    auto savedQuit = QuitProc;
    int quits = 0;
    QuitProc = [&](bool) { ++quits; };
    struct Case {
        std::vector<SDL_Event> events;  // before the closing one
        SDL_Event close;
        bool clickedOK;
    } cases[] = {
        {{}, KeyDown(SDLK_RETURN, 13), false},
        {{}, KeyDown(SDLK_ESCAPE, 27), false},
        {{}, KeyDown(SDLK_KP_ENTER, 13), false},
        // motion, other keys and a click beside OK do nothing; the window's close asks to quit
        {{Mouse(SDL_MOUSEMOTION, 10, 10), KeyDown(SDLK_a, 'a'), QuitEvent()},
         KeyDown(SDLK_RETURN, 13), false},
        {{}, SDL_Event{}, true},  // a right click on OK
    };
    for (const Case& c : cases) {
        TLMessage m;
        Sounds->Played.clear();
        int passes = 0;
        bool fed = false;
        // The events are pushed from inside the loop because ButtonRect is only known once Show
        // has laid out the box. The fed flag keeps later idle calls from queuing the same batch
        // again.
        OnIdle = [&] {
            ++passes;
            if (fed) return;
            fed = true;
            for (const SDL_Event& e : c.events) Events.push_back(e);
            if (c.clickedOK) {
                // beside the button first, then on it
                Events.push_back(Mouse(SDL_MOUSEBUTTONDOWN, m.X + 5, m.Y + 5, 1));
                // The click beside the button must make no sound, since exactly one 8 is expected
                // below. The right button shows that OK does not care which button was pressed.
                Events.push_back(Mouse(SDL_MOUSEBUTTONDOWN, m.ButtonRect.x + 3, m.ButtonRect.y + 3,
                                       SDL_BUTTON_RIGHT));
            } else {
                Events.push_back(c.close);
            }
        };
        m.Show(512, 384, "Press a key", false);
        // Open tells the two endings apart: it stays true when a key closes the box and is false
        // after a click on OK.
        EXPECT_EQ(m.Open, !c.clickedOK);
        EXPECT_EQ(Sounds->Played, c.clickedOK ? std::vector<int>({8}) : std::vector<int>());
    }
    // Counted over the whole table, in which just one case holds a window close.
    EXPECT_EQ(quits, 1);
    QuitProc = savedQuit;
}

TEST_F(KitMessageBoxTest, ShowMessageLogsAndPlaysTheErrorSound) {
    Events.push_back(KeyDown(SDLK_RETURN, 13));
    // Level 1 gives the WARNING prefix in the log, and the last argument asks for both the log
    // line and sound 9.
    ShowMessageBox(1, "Something odd", true);
    EXPECT_EQ(Sounds->Played, std::vector<int>({9}));
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WARNING: Something odd"), lines.end());
    // The first Return was used up by the box before, so the second one needs its own.
    Events.push_back(KeyDown(SDLK_RETURN, 13));
    ShowMessageBox(0, "Not logged", false);
    const auto after = LogLines();
    EXPECT_EQ(std::find(after.begin(), after.end(), "STATUS: Not logged"), after.end());
}

TEST_F(KitMessageBoxTest, MissingOKFramesEndTheProgramOnce) {
    GfxDir = Root.string() + "/nothing/";
    int halts = 0;
    auto saved = MessageBoxHalt;
    // The counter replaces the real ending, so ShowMessageBox returns here. No key is queued,
    // which means a box that cannot be built must not wait for one.
    MessageBoxHalt = [&] { ++halts; };
    ShowMessageBox(2, "Lost connection", true);
    MessageBoxHalt = saved;
    EXPECT_EQ(halts, 1);
    int notFound = 0;
    for (const std::string& l : LogLines())
        notFound += l == "ERROR: ERROR: File not found: " + GfxDir + "menu/buttons/keys/button0.png";
    // The prefix appears twice because the message carries its own "ERROR: " and the log puts the
    // level in front.
    EXPECT_EQ(notFound, 1);
}

using KitMessageBoxDeathTest = KitMessageBoxTest;

TEST_F(KitMessageBoxDeathTest, FatalErrorWithoutOKFramesDoesNotRecurse) {
    GfxDir = Root.string() + "/nothing/";
    InstallMessageBox();
    // the program ends from inside the failed box; it reports how often the
    // missing OK button made it into the log
    EXPECT_EXIT(
        {
            MessageBoxHalt = [] {
                // The count is taken in the child process and written to stderr, as that is the
                // output EXPECT_EXIT matches. The newline in the pattern keeps "logged 10" from
                // passing as 1.
                int n = 0;
                for (const std::string& l : LogLines())
                    n += l.find("menu/buttons/keys/button0.png") != std::string::npos;
                std::fprintf(stderr, "logged %d\n", n);
                Halt(0);
            };
            FatalError("ERROR: File not found: x.png");
        },
        ::testing::ExitedWithCode(1), "logged 1\n");
    // InstallMessageBox ran in the parent process, so its hooks must be undone here.
    // MessageBoxHalt was set only in the child and needs no restoring.
    FatalBoxProc = nullptr;
    ShowMessageProc = [](uint8_t, const std::string&, bool) {};
}

TEST_F(KitMessageBoxTest, KeyPromptReturnsTheNextKey) {
    auto savedQuit = QuitProc;
    int quits = 0;
    QuitProc = [&](bool) { ++quits; };
    TLKeyMessage prompt("Press a key");
    EXPECT_EQ(prompt.W, 280);
    EXPECT_EQ(prompt.H, 40);
    Events = {Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), QuitEvent(), Mouse(SDL_MOUSEBUTTONUP, 10, 10)};
    bool fed = false;
    // Escape arrives only from the idle call, so the prompt has to outlast the mouse and quit
    // events queued before it.
    OnIdle = [&] {
        if (fed) return;
        fed = true;
        Events.push_back(KeyDown(SDLK_ESCAPE, 27));
    };
    EXPECT_EQ(prompt.Execute(500, 450), 27);
    EXPECT_EQ(quits, 0);  // the close request is dropped
    // of several keys in one batch the last one wins
    Events = {KeyDown(SDLK_a, 'a'), KeyDown(SDLK_UP, 0)};
    // SDLK_UP has no character (0), so the key code itself is returned. The fed flag is still set,
    // so no Escape joins this run.
    EXPECT_EQ(prompt.Execute(500, 450), SDLK_UP);
    QuitProc = savedQuit;
}

TEST_F(KitMessageBoxTest, KeyPromptDrawsOverAFreshFrame) {
    class Form : public TLBaseForm {};
    Form form;
    auto* edit = new TLEdit(nullptr, form.Widgets.get(), 200);
    edit->BackColor = TLColor{200, 30, 30, 0};
    edit->Place(100, 100, emAny, "");
    // The form is never drawn by the test itself, so the edit's colour can reach the cleared
    // screen only through Execute.
    ClearScreen();
    TLKeyMessage prompt("Press a key");
    Events = {KeyDown(SDLK_x, 'x')};
    // 200, 30, 30 in hexadecimal is C8, 1E, 1E.
    EXPECT_EQ(prompt.Execute(500, 450, &form), SDLK_x);
    // the form was drawn anew, under the prompt
    EXPECT_EQ(PixelAt(edit->X + 2, edit->Y + 2), 0xC81E1Eu);
}

TEST_F(KitMessageBoxTest, SplashFramesAndEndings) {
    struct Case {
        uint32_t time;
        bool key;            // a key comes after a few frames
        uint32_t frameMs;
        uint32_t minMs, maxMs;  // how long it showed
    } cases[] = {
        {5000, false, 25, 5001, 5060},
        {0, true, 50, 100, 260},
        {10, true, 50, 100, 260},
        {5000, true, 25, 50, 130},
    };
    // The time must be exceeded, not just reached: with 25 ms frames, 5000 is too early and 5025
    // is the first length that passes. A time of 10 does not end the splash after 10 ms; like 0,
    // it runs in 50 ms frames until the key.
    for (const Case& c : cases) {
        const uint32_t start = Now;
        int frames = 0;
        OnIdle = [&] {
            ++frames;
            if (c.key && frames == 4) Events.push_back(KeyDown(SDLK_SPACE, ' '));
            if (frames > 1000) Events.push_back(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1));  // a safety net
        };
        ShowSplash(c.time, Gfx + "splash.png", false);
        const uint32_t took = Now - start;
        EXPECT_GE(took, c.minMs) << c.time;
        EXPECT_LE(took, c.maxMs) << c.time;
        EXPECT_EQ(took % c.frameMs, 0u) << c.time;
    }
}

TEST_F(KitMessageBoxDeathTest, MissingSplashIsFatal) {
    EXPECT_EXIT(ShowSplash(0, Gfx + "nosplash.png", false), ::testing::ExitedWithCode(1),
                "ERROR: I/O error: File not found: .*nosplash.png");
}

// Draws a few widgets and a message box and saves the screen as BMP files
// when ZF_UIKIT_SHOTS names a folder.
TEST_F(KitMessageBoxTest, Screenshot) {
    const char* dir = std::getenv("ZF_UIKIT_SHOTS");
    // GTEST_SKIP leaves the test, so an ordinary run writes no files.
    if (!dir) GTEST_SKIP() << "set ZF_UIKIT_SHOTS to a folder to save screenshots";
    class Form : public TLBaseForm {};
    Form form;
    TLWidGetList* w = form.Widgets.get();
    auto* label = new TLLabel(w);
    label->Place(60, 40, "Widgets of the kit");
    auto* button = new TLBitButton(1, nullptr, Gfx + "btn8/", w);
    button->Place(60, 100, "Play");
    auto* dbl = new TLDoubleButton(2, nullptr, Gfx + "sm/", w);
    dbl->Place(200, 100, "Single", "Network");
    auto* slider = new TLProgressBar(nullptr, Gfx + "arrows/arrowdown.png", w);
    slider->Place(60, 200, "Sound");
    slider->SetPosition(140);
    auto* check = new TLCheckBox(nullptr, Gfx + "check/", w);
    check->SetChecked(true);
    check->Place(60, 250, "Full screen");
    auto* edit = new TLEdit(nullptr, w, 200);
    edit->Place(60, 300, emAny, "Player \xC3\xA9");
    w->ClickAll(static_cast<int16_t>(edit->X + 2), static_cast<int16_t>(edit->Y + 2), 1);
    auto* list = new TLTextListWSC(nullptr, Gfx + "arrows/", w);
    list->SetPos(500, 200);
    // Nine rows are more than the six the window shows by default, so the picture includes a list
    // that can scroll.
    for (int i = 0; i < 9; ++i) list->AddItem("Level " + std::to_string(i + 1));
    list->SetItemIndex(2);
    auto* chat = new TLChatList(nullptr, Gfx + "arrows/", w);
    chat->SetPos(60, 400);
    chat->AddItem("Ann: ready when you are, the pump hall is flooding again");
    chat->AddItem("Bob: go");
    auto* pages = new TLHorizontalTextList(nullptr, w);
    pages->SetPos(500, 500);
    for (const char* p : {"Controls", "Video", "Sound", "Language"}) pages->AddItem(p);
    pages->SetItemIndex(1);
    ClearScreen();
    form.DrawScreen();
    SDL_SaveBMP(ScreenSurface(), (std::string(dir) + "/widgets.bmp").c_str());

    TLMessage m;
    int idle = 0;
    OnIdle = [&] {
        // Testing for exactly the second call saves the picture and queues the closing Return
        // once; that Return is what lets Show come back.
        if (++idle != 2) return;  // after the first frame
        SDL_SaveBMP(ScreenSurface(), (std::string(dir) + "/messagebox.bmp").c_str());
        Events.push_back(KeyDown(SDLK_RETURN, 13));
    };
    m.Show(512, 384, "The level file could not be read.\r\n" + Words(2), false);
}

}  // namespace
}  // namespace zf::kittest

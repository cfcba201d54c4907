// Labels, buttons and animations: frame sequences and sounds, the double
// button's halves, the settings button's loop, frame sets that are too small,
// the typewriter text, and drawing that leaves rectangles alone.
#include "kit_fixture.h"
#include "ui/widgets.h"

namespace zf::kittest {
namespace {

class KitWidgetsTest : public KitFixture {
public:
    // Passes of 5 ms for the given time; the frames shown, repeats collapsed.
    static std::vector<int> Run(TLComponent& w, int ms, const std::function<int()>& frame) {
        std::vector<int> seen;
        for (int t = 0; t < ms; t += 5) {
            w.Update();
            const int f = frame();
            if (seen.empty() || seen.back() != f) seen.push_back(f);
            Now += 5;
        }
        return seen;
    }
    static std::vector<int> Seq(std::initializer_list<int> l) { return std::vector<int>(l); }
};

TEST_F(KitWidgetsTest, BitButtonFrameCounting) {
    TLBitButton ten(1, nullptr, Gfx + "btn8/", nullptr);
    EXPECT_EQ(ten.FrameCount, 8);
    TLBitButton gap(1, nullptr, Gfx + "gap/", nullptr);  // 0, 1, 2 and 4: the gap ends it
    EXPECT_EQ(gap.FrameCount, 3);
    EXPECT_EQ(ten.W, 80);
    EXPECT_EQ(ten.H, 40);
}

TEST_F(KitWidgetsTest, BitButtonHoverRunsTable) {
    struct Case {
        int32_t loopFrame;
        int ms;
        std::vector<int> frames;
        std::vector<int> sounds;
    } cases[] = {
        // runs to the last frame and holds it
        {-1, 600, Seq({1, 2, 3, 4, 5, 6, 7}), {7}},
        // goes on from the loop frame again and again
        {4, 600, Seq({1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4}), {7}},
        // a loop at frame 0 plays the hover sound at every wrap
        {0, 820, Seq({1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}), {7, 7, 7}},
        // a loop frame beyond the frames is held at the last frame
        {20, 600, Seq({1, 2, 3, 4, 5, 6, 7}), {7}},
    };
    for (const Case& c : cases) {
        TLBitButton b(3, nullptr, Gfx + "btn8/", nullptr);
        b.Place(100, 100, "Go");
        b.LoopFrame = c.loopFrame;
        Sounds->Played.clear();
        b.MouseMove(120, 120);
        EXPECT_EQ(Run(b, c.ms, [&] { return b.Frame; }), c.frames) << "loop " << c.loopFrame;
        EXPECT_EQ(Sounds->Played, c.sounds) << "loop " << c.loopFrame;
        EXPECT_GE(b.Frame, 0);
        EXPECT_LT(b.Frame, b.FrameCount);
    }
}

TEST_F(KitWidgetsTest, BitButtonLeavingWithAndWithoutHoverMode) {
    TLBitButton b(3, nullptr, Gfx + "btn8/", nullptr);
    b.Place(100, 100, "");
    b.HoverMode = true;
    b.MouseMove(120, 120);
    Run(b, 210, [&] { return b.Frame; });
    ASSERT_EQ(b.Frame, 5);
    b.MouseMove(5, 5);
    EXPECT_EQ(Run(b, 400, [&] { return b.Frame; }), Seq({5, 4, 3, 2, 1, 0}));
    EXPECT_FALSE(b.Animating);

    // re-entering during the way back turns forward from where it is
    b.MouseMove(120, 120);
    Run(b, 160, [&] { return b.Frame; });
    b.MouseMove(5, 5);
    Run(b, 60, [&] { return b.Frame; });
    const int at = b.Frame;
    b.MouseMove(120, 120);
    std::vector<int> forward = Run(b, 120, [&] { return b.Frame; });
    EXPECT_EQ(forward.front(), at);
    EXPECT_GT(forward.back(), at);

    TLBitButton plain(3, nullptr, Gfx + "btn8/", nullptr);
    plain.Place(100, 100, "");
    plain.MouseMove(120, 120);
    Run(plain, 210, [&] { return plain.Frame; });
    plain.MouseMove(5, 5);
    EXPECT_EQ(plain.Frame, 0);
    EXPECT_FALSE(plain.Animating);
}

TEST_F(KitWidgetsTest, ImageButtonClicksResetAndSound) {
    std::vector<int> clicked;
    TLBitButton b(9, [&](uint8_t id) { clicked.push_back(id); }, Gfx + "btn8/", nullptr);
    b.Place(100, 100, "");
    b.SetEnabled(false);  // buttons do not look at Enabled
    b.MouseMove(120, 120);
    Run(b, 100, [&] { return b.Frame; });
    Sounds->Played.clear();
    EXPECT_TRUE(b.MouseDown(100, 100, 3));  // edges included, any button
    EXPECT_FALSE(b.MouseDown(99, 100, 1));
    EXPECT_EQ(clicked, std::vector<int>({9}));
    EXPECT_EQ(Sounds->Played, std::vector<int>({8}));
    EXPECT_EQ(b.Frame, 0);
    EXPECT_FALSE(b.Animating);
    // the button takes no focus
    EXPECT_FALSE(b.SetFocus(true));
}

TEST_F(KitWidgetsTest, TextButtonAndLabelTakeClicksSilently) {
    ResX = 2048;  // design points are scaled, screen points (AsIs) are not
    ResY = 1536;
    std::vector<int> clicked;
    TLButton b(6, [&](uint8_t id) { clicked.push_back(id); }, nullptr);
    b.Place(100, 50, "Back");
    EXPECT_EQ(b.X, 200);
    EXPECT_EQ(b.Y, 100);
    b.Place(100, 50, "Back", true);
    EXPECT_EQ(b.X, 100);
    EXPECT_EQ(b.W, TextWidthOf("Back"));
    EXPECT_EQ(b.H, LineHeight());
    EXPECT_TRUE(b.MouseDown(static_cast<int16_t>(b.X + b.W), b.Y, 1));  // edges included
    EXPECT_FALSE(b.MouseDown(static_cast<int16_t>(b.X + b.W + 1), b.Y, 1));
    EXPECT_EQ(clicked, std::vector<int>({6}));
    EXPECT_TRUE(Sounds->Played.empty());

    TLLabel l(nullptr);
    l.Place(10, 10, "Name:");
    EXPECT_TRUE(l.MouseDown(l.X + 1, l.Y + 1, 1));
    l.SetVisible(false);
    EXPECT_FALSE(l.MouseDown(l.X + 1, l.Y + 1, 1));
    EXPECT_FALSE(l.SetFocus(true));
}

TEST_F(KitWidgetsTest, DoubleButtonHalvesTable) {
    std::vector<int> clicked;
    TLDoubleButton d(1, [&](uint8_t id) { clicked.push_back(id); }, Gfx + "sm/", nullptr);
    d.Place(100, 100, "Single", "Network");
    ASSERT_EQ(d.W, 200);
    ASSERT_EQ(d.FramesPerHalf(), 3);
    struct Case {
        int16_t x;
        int id;  // -1: not taken
    } cases[] = {{99, -1}, {100, 1}, {199, 1}, {200, 1}, {201, 2}, {300, 2}, {301, -1}};
    for (const Case& c : cases) {
        clicked.clear();
        EXPECT_EQ(d.MouseDown(c.x, 120, 1), c.id >= 0) << c.x;
        EXPECT_EQ(clicked, c.id >= 0 ? std::vector<int>({c.id}) : std::vector<int>()) << c.x;
    }
}

TEST_F(KitWidgetsTest, DoubleButtonHoverSwitchesHalves) {
    TLDoubleButton d(1, nullptr, Gfx + "sm/", nullptr);
    d.Place(100, 100, "L", "R");
    d.HoverMode = true;
    int enters = 0;
    d.OnMouseEnter = [&](TLComponent*) { ++enters; };

    d.MouseMove(120, 120);  // left half
    EXPECT_EQ(Run(d, 200, [&] { return d.Frame; }), Seq({1, 2, 3}));
    EXPECT_EQ(d.AnimHalf, 0);
    EXPECT_EQ(d.HeldHalf, 0);
    EXPECT_EQ(enters, 1);

    d.MouseMove(260, 120);  // over to the right half: reset, the right half runs
    EXPECT_EQ(enters, 2);   // the info image follows the half
    EXPECT_EQ(Run(d, 200, [&] { return d.Frame; }), Seq({1, 2, 3}));
    EXPECT_EQ(d.AnimHalf, 1);
    EXPECT_EQ(Sounds->Played, std::vector<int>({7, 7}));

    d.MouseMove(5, 5);  // leaving plays the right half back
    EXPECT_EQ(Run(d, 200, [&] { return d.Frame; }), Seq({2, 1, 0}));
    EXPECT_EQ(d.AnimHalf, 1);
    EXPECT_FALSE(d.Reverse);

    // a backward run cut off by the other half does not run the new half backwards
    d.MouseMove(120, 120);
    Run(d, 200, [&] { return d.Frame; });
    d.MouseMove(5, 5);
    Run(d, 60, [&] { return d.Frame; });
    d.MouseMove(260, 120);
    EXPECT_EQ(Run(d, 200, [&] { return d.Frame; }), Seq({1, 2, 3}));
    EXPECT_EQ(d.AnimHalf, 1);
}

TEST_F(KitWidgetsTest, SettingsButtonIntroLoopOutro) {
    TLSettingsButton s(3, nullptr, Gfx + "set/", nullptr);  // 15 files: N = 15
    ASSERT_EQ(s.FrameCount, 15);
    s.LoopFrom = 8;
    s.LoopTo = 12;
    s.Place(100, 100, "Settings");
    s.MouseMove(150, 150);
    EXPECT_EQ(Run(s, 1150, [&] { return s.Frame; }),
              Seq({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 8, 9, 10, 11, 12, 8, 9, 10}));
    // leaving in the loop plays the outro from LoopTo and rests on frame 0
    s.MouseMove(5, 5);
    EXPECT_EQ(s.Frame, 12);
    EXPECT_EQ(Run(s, 400, [&] { return s.Frame; }), Seq({13, 14, 0}));
    EXPECT_FALSE(s.Animating);
    EXPECT_EQ(Sounds->Played, std::vector<int>({7}));
}

TEST_F(KitWidgetsTest, SettingsButtonMirrorsStayOnTheFrames) {
    struct Case {
        int32_t from, to;
        int introAt;    // frames of intro before leaving
        int reenterMs;  // time in the outro before coming back
    } cases[] = {
        {8, 12, 3, 80},  // intro 3 mirrors to 12, back again
        {2, 3, 1, 600},  // a long outro mirrored into a short intro
        {0, 0, 0, 300},  // no loop set
        {5, 5, 2, 200},  // a loop of one frame
    };
    for (const Case& c : cases) {
        TLSettingsButton s(3, nullptr, Gfx + "set/", nullptr);
        s.LoopFrom = c.from;
        s.LoopTo = c.to;
        s.Place(100, 100, "");
        s.MouseMove(150, 150);
        Run(s, 5 + 75 * c.introAt, [&] { return s.Frame; });
        std::vector<int> all;
        s.MouseMove(5, 5);
        for (int f : Run(s, c.reenterMs, [&] { return s.Frame; })) all.push_back(f);
        s.MouseMove(150, 150);
        for (int f : Run(s, 1500, [&] { return s.Frame; })) all.push_back(f);
        s.MouseMove(5, 5);
        for (int f : Run(s, 1500, [&] { return s.Frame; })) all.push_back(f);
        for (int f : all) {
            EXPECT_GE(f, 0) << c.from << "-" << c.to;
            EXPECT_LT(f, s.FrameCount) << c.from << "-" << c.to;
        }
        s.Draw();
    }
}

TEST_F(KitWidgetsTest, AnimationOnceForwardThenBackward) {
    TLWidGetList list;
    auto* a = new TLAnimBlob(Gfx + "anim/", &list);  // 4 files: 3 frames
    EXPECT_EQ(a->Frames.size(), 3u);
    // Passes of 5 ms: each new frame with the milliseconds since the start.
    using Shown = std::vector<std::pair<int, uint32_t>>;
    const auto frames = [&](int ms) {
        Shown seen;
        const uint32_t start = Now;
        for (int t = 0; t < ms; t += 5) {
            const int before = a->Frame;
            a->Update();
            if (a->Frame != before) seen.push_back({a->Frame, Now - start});
            Now += 5;
        }
        return seen;
    };
    // Placed long after its last step (none yet), the first step comes at
    // once, then one every 100 ms; the run ends on the last frame.
    a->Place(10, 10);
    EXPECT_EQ(frames(130), (Shown{{1, 0}, {2, 100}}));
    // Turned back 30 ms after a step: the next one is due 100 ms after that step.
    a->PlayBackward();
    EXPECT_EQ(frames(500), (Shown{{1, 70}, {0, 170}}));
    EXPECT_FALSE(a->Running);
    EXPECT_FALSE(a->MouseDown(15, 15, 1));
}

TEST_F(KitWidgetsTest, TypewriterRevealsWholeCharacters) {
    TLWidGetList list;
    auto* t = new TLAnimText(&list);
    EXPECT_EQ(t->Color.R, 200);
    t->Start(10, 10, "H\xC3\xA9!", 0);
    std::vector<std::string> steps;
    for (int i = 0; i < 40; ++i) {
        t->Update();
        if (steps.empty() || steps.back() != t->Shown) steps.push_back(t->Shown);
        Now += 5;
    }
    EXPECT_EQ(steps, std::vector<std::string>({"", "H", "H\xC3\xA9", "H\xC3\xA9!"}));

    // a delayed start shows nothing for the delay
    t->Start(10, 10, "abc", 3000);
    EXPECT_EQ(t->Shown, "");  // every start types anew
    Now += 3000;
    t->Update();
    EXPECT_EQ(t->Shown, "");
    Now += 1;
    t->Update();
    EXPECT_EQ(t->Shown, "a");

    // disabled: no progress; hidden: progress without drawing
    t->SetEnabled(false);
    Now += 100;
    t->Update();
    EXPECT_EQ(t->Shown, "a");
    t->SetEnabled(true);
    t->Visible = false;
    t->Update();
    EXPECT_EQ(t->Shown, "ab");
    t->Draw();
}

TEST_F(KitWidgetsTest, TypewriterRestartFreesOldPicture) {
    TLWidGetList list;
    auto* t = new TLAnimText(&list);
    t->Start(10, 10, "first text", 0);
    for (int i = 0; i < 100; ++i) {
        t->Update();
        Now += 40;
    }
    ASSERT_TRUE(t->Complete());
    const int wFirst = t->TextGraphic->Width;
    t->Start(10, 10, "a much longer second text", 0);
    EXPECT_EQ(t->Shown, "");
    ASSERT_NE(t->TextGraphic, nullptr);
    EXPECT_GT(t->TextGraphic->Width, wFirst);
    t->Start(10, 10, "", 0);  // an empty text keeps no picture and draws nothing
    EXPECT_EQ(t->TextGraphic, nullptr);
    t->Update();
    t->Draw();
}

TEST_F(KitWidgetsTest, EmptyTextsDrawNothing) {
    TLLabel label(nullptr);
    label.Place(10, 10, "");
    EXPECT_EQ(label.W, 0);
    EXPECT_EQ(label.CaptionGraphic, nullptr);
    label.Draw();

    TLButton button(1, nullptr, nullptr);
    button.Place(10, 10, "Play");
    ASSERT_NE(button.CaptionGraphic, nullptr);
    button.SetCaption("");  // the old picture goes too
    EXPECT_EQ(button.CaptionGraphic, nullptr);
    button.Draw();

    TLBitButton bit(1, nullptr, Gfx + "btn3/", nullptr);
    bit.Place(10, 10, "Key");
    bit.SetCaption("");
    EXPECT_EQ(bit.CaptionGraphic, nullptr);
    bit.Draw();

    TLDoubleButton d(1, nullptr, Gfx + "sm/", nullptr);
    d.Place(10, 10, "", "");
    d.Draw();
}

TEST_F(KitWidgetsTest, DrawingKeepsRectanglesAndClampsCaptions) {
    ClearScreen();
    TLWidGetList list;
    auto* bit = new TLBitButton(1, nullptr, Gfx + "btn3/", &list);
    bit->Color = TLColor{255, 0, 255, 0};
    const std::string wide = "WWWWWWWWWWWWWWWW";
    bit->Place(0, 300, wide);
    auto* edge = new TLBitButton(2, nullptr, Gfx + "btn3/", &list);
    edge->Place(-40, 700, "x");  // partly outside the screen
    auto* late = new TLBitButton(3, nullptr, Gfx + "btn3/", &list);
    late->Place(1000, 750, "y");
    auto* label = new TLLabel(&list);
    label->Place(1010, -5, "clipped label");
    std::vector<TLRect> before;
    for (int i = 0; i < list.Count(); ++i) before.push_back(list.Get(i)->Rect());
    list.DrawAll();
    for (int i = 0; i < list.Count(); ++i) {
        const TLRect r = list.Get(i)->Rect();
        EXPECT_EQ(r.x, before[size_t(i)].x);
        EXPECT_EQ(r.y, before[size_t(i)].y);
        EXPECT_EQ(r.w, before[size_t(i)].w);
        EXPECT_EQ(r.h, before[size_t(i)].h);
    }
    // the caption wider than the button starts at the screen's left edge
    int rightmost = -1;
    for (int x = 0; x < 400; ++x)
        for (int y = 300; y < 340; ++y) {
            const uint32_t p = PixelAt(x, y);
            if ((p >> 16) > 0xA0 && (p & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60) rightmost = x;
        }
    const int w = TextWidthOf(wide);
    EXPECT_NEAR(rightmost, w - 1, 3);
}

using KitWidgetsDeathTest = KitWidgetsTest;

TEST_F(KitWidgetsDeathTest, TooFewFramesNameTheFirstMissingFile) {
    struct Case {
        std::function<void()> make;
        std::string missing;
    } cases[] = {
        {[] { TLBitButton b(1, nullptr, Gfx + "none/", nullptr); }, "none/button0.png"},
        {[] { TLSettingsButton b(1, nullptr, Gfx + "none/", nullptr); }, "none/button0.png"},
        {[] { TLSettingsButton b(1, nullptr, Gfx + "set1/", nullptr); }, "set1/button1.png"},
        {[] {
             TLSettingsButton b(1, nullptr, Gfx + "set5/", nullptr);
             b.LoopFrom = 8;
             b.LoopTo = 12;
             b.Place(0, 0, "");
         },
         "set5/button5.png"},
        {[] { TLDoubleButton d(1, nullptr, Gfx + "smshort/", nullptr); }, "smshort/double12.png"},
        {[] { TLDoubleButton d(1, nullptr, Gfx + "btn3/", nullptr); }, "btn3/double01.png"},
        {[] {
             TLWidGetList l;
             new TLAnimBlob(Gfx + "anim1/", &l);
         },
         "anim1/anim1.png"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.make(), ::testing::ExitedWithCode(1), "File not found: .*" + c.missing)
            << c.missing;
}

}  // namespace
}  // namespace zf::kittest

// The main menu: how each way out of it ends, the quit sequence, the info
// image under the mouse and the status lines at every showing.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "ui/mainmenu.h"
#include "ui/settingsform.h"
#include "ui/singleform.h"
#include "ui/widgets.h"

namespace zf::test {
namespace {

using Step = std::function<void(TLMainForm&)>;

// Drives one TLMainForm through scripted input on a fake clock. RunScript hands a step to the
// fixture's idle hook, which fires only after a poll has found the event queue empty, so a step
// sees the menu as the previous input left it. Time moves only through the screens' own sleeps and
// through steps that change Clock, which makes the limits in milliseconds repeatable.
class MainMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        UseFakeClock();
        // The single-player set-up needs a level to start; the Play case expects this very path
        // back from GetResult.
        WriteText(GameDir + "level1.xml", "<CONFIG><Settings Name=\"Arena\"/></CONFIG>");
    }
    void TearDown() override {
        // The run tree is shared by all tests of the suite, so the level must not stay behind for
        // the next one.
        fs::remove(GameDir + "level1.xml");
        MenuFixture::TearDown();
    }

    // Runs the menu; each time the event queue runs dry the next step acts
    // (inside whatever screen is showing then).
    int32_t RunScript(TLMainForm& form, std::vector<Step> steps) {
        size_t next = 0;
        OnIdle = [&] {
            if (next < steps.size()) steps[next++](form);
        };
        int32_t result = form.Run();
        // A menu that ends too early can still return the expected number; the unused steps give
        // it away.
        EXPECT_EQ(next, steps.size()) << "steps left when the menu ended";
        // The hook refers to the locals next and steps, which die on return, so no later poll may
        // reach it.
        OnIdle = nullptr;
        return result;
    }

    static Step Key(SDLKey k) { return [k](TLMainForm&) { PushKey(k); }; }
    // Pushes no event, so the poll that runs this step still reports an empty queue and the menu
    // carries on with its pass at the later time.
    static Step Wait(uint32_t ms) { return [ms](TLMainForm&) { Clock += ms; }; }
    // A point on the left (0) or right (1) half of the mode button.
    static void OnHalf(TLMainForm& f, int half, bool click) {
        const TLDoubleButton* b = f.ModeButton;
        // Aims at the middle of a half: on a button 300 wide, half 0 is 75 from the left edge and
        // half 1 is 225.
        int x = b->X + b->W / 4 + half * (b->W / 2), y = b->Y + b->H / 2;
        if (click) PushClick(x, y);
        else PushMotion(x, y);
    }
    static Step ClickHalf(int half) { return [half](TLMainForm& f) { OnHalf(f, half, true); }; }
};

// All cases share one form, so each showing also proves that the one before left nothing behind.
TEST_F(MainMenuTest, EveryWayOutEndsWithItsResult) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int32_t result;
    };
    auto quit = [](TLMainForm& f) { PushClickOn(f.QuitButton); };
    auto settings = [](TLMainForm& f) { PushClickOn(f.SettingsButton); };
    auto credits = [](TLMainForm& f) { PushClickOn(f.CreditsButton); };
    // The button is looked up when the step runs, by which time the click on the left half has
    // opened the set-up.
    auto play = [](TLMainForm& f) { PushClickOn(f.NewGame()->PlayButton); };
    // Escape closes the innermost screen first and does not overwrite a choice already made:
    // settings and two Escapes give 3, while Escape alone gives 0. The network half needs only one
    // Escape, since no screen of its own has to be left.
    const Case cases[] = {
        {"Escape at once", {Key(SDLK_ESCAPE)}, 0},
        {"quit runs its closing sequence", {quit}, 5},
        {"quit cut short by Escape", {quit, Wait(1000), Key(SDLK_ESCAPE)}, 5},
        {"quit cut short by a click", {quit, Wait(500), [](TLMainForm&) { PushClick(5, 5); }}, 5},
        {"settings, then Escape twice", {settings, Key(SDLK_ESCAPE), Key(SDLK_ESCAPE)}, 3},
        {"credits until a key", {credits, Key(SDLK_SPACE), Key(SDLK_ESCAPE)}, 4},
        {"single-player set-up left with Escape", {ClickHalf(0), Key(SDLK_ESCAPE), Key(SDLK_ESCAPE)}, -2},
        {"network game", {ClickHalf(1), Key(SDLK_ESCAPE)}, -2},
        {"single-player set-up, Play", {ClickHalf(0), play}, 1},
    };
    LoadConfig("<CONFIG/>");
    TLMainForm form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Step> steps = c.steps;
        const uint32_t start = Clock;
        EXPECT_EQ(RunScript(form, steps), c.result);
        // Run leaves the field back at -1, so the outcome can be read only from its return value.
        EXPECT_EQ(form.Result, -1);
        if (c.result == 5) {
            uint32_t since = Clock - form.QuitStart;
            // A single step means that nobody interrupted the sequence, so it must last its full
            // 6000 ms; the other two quit cases add an early key or click.
            if (c.steps.size() == 1) {
                EXPECT_GT(since, 6000u);
                EXPECT_LT(since, 6020u);
                EXPECT_TRUE(form.PowerAnim->Backward);
                for (TLAnimText* t : form.EndTexts) EXPECT_TRUE(t->Complete());
            } else {
                // The script waits 1000 or 500 ms before cutting in; the rest of the allowance is
                // for the passes that handle the input.
                EXPECT_LT(since, 1100u);
            }
        }
        if (c.result == 1) {
            EXPECT_EQ(form.GetResult(), GameDir + "level1.xml");
            EXPECT_EQ(GameSetup.PlayerCount, 2);
            // The bindings reach the players when the menu ends.
            EXPECT_EQ(GameSetup.Players[0].Keys, DefaultBindings[0]);
        }
        // This is fake time, so it limits what the screens slept plus the script's waits. The full
        // quit uses a little over 6000 of it.
        EXPECT_LT(Clock - start, 20000u);
    }
}

TEST_F(MainMenuTest, QuitSequenceTypesALineASecondAndRunsTheAnimationBackLast) {
    LoadConfig("<CONFIG/>");
    TLMainForm form;
    // Sets the clock relative to QuitStart instead of adding to it, so the sleeps of earlier
    // passes do not add up to a drift.
    auto at = [](uint32_t ms) { return [ms](TLMainForm& f) { Clock = f.QuitStart + ms; }; };
    // Line i types in from i * 1000 ms on; the animation turns at 5000 ms.
    auto expectLines = [](int typing, bool backward) {
        return [=](TLMainForm& f) {
            // With typing at 1, EndTexts[0] must show text and the other four none. That line
            // starts at 1000 ms, so at 990 all five are still empty.
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(f.EndTexts[i]->Shown.empty(), i >= typing) << "line " << i + 1;
            EXPECT_EQ(f.PowerAnim->Backward, backward);
        };
    };
    int turnedAt = -1;
    // Each time is set in one step and checked in a later one, which gives the menu a pass at the
    // new time in between.
    std::vector<Step> steps = {
        [](TLMainForm& f) { PushClickOn(f.QuitButton); },
        at(990), expectLines(0, false),
        at(1040), expectLines(1, false),
        // Hovering a button changes nothing now.
        [](TLMainForm& f) { PushMotion(f.SettingsButton->X + 5, f.SettingsButton->Y + 5); },
        [](TLMainForm& f) {
            // Outside the quit sequence the same hover selects image 3.
            EXPECT_EQ(f.InfoIndex(), 0);
            EXPECT_EQ(f.InfoAlpha, 255);
        },
        at(4990), expectLines(4, false),
        at(5040), expectLines(5, true),
        // Turned back, the animation steps back, however often the menu
        // turns it back in every pass.
        [&](TLMainForm& f) {
            turnedAt = f.PowerAnim->Frame;
            // There must be a frame to step back to, or the comparison at 5300 would prove
            // nothing.
            EXPECT_GT(turnedAt, 0);
        },
        at(5300), [&](TLMainForm& f) { EXPECT_LT(f.PowerAnim->Frame, turnedAt); },
        at(5990), [](TLMainForm& f) { EXPECT_FALSE(f.Done); },
    };
    EXPECT_EQ(RunScript(form, steps), 5);
    // The last clock jump goes to 5990, where the menu is not yet done; from there its own sleeps
    // must carry it past 6000.
    EXPECT_GT(Clock - form.QuitStart, 6000u);
    EXPECT_LT(Clock - form.QuitStart, 6010u);
}

// Shows the same form twice: the first showing hides the status lines by hovering, the second must
// bring them back.
TEST_F(MainMenuTest, InfoImageFollowsTheMouseAndStatusLinesReturn) {
    LoadConfig("<CONFIG/>");
    TLMainForm form;
    auto expectInfo = [](int index, uint8_t alpha) {
        return [=](TLMainForm& f) {
            EXPECT_EQ(f.InfoIndex(), index);
            EXPECT_EQ(f.InfoAlpha, alpha);
        };
    };
    std::vector<Step> first = {
        [](TLMainForm& f) {
            PushMotion(f.SettingsButton->X + f.SettingsButton->W / 2,
                       f.SettingsButton->Y + f.SettingsButton->H / 2);
        },
        [](TLMainForm& f) {
            EXPECT_EQ(f.InfoIndex(), 3);
            for (TLAnimText* t : f.StartTexts) EXPECT_FALSE(t->Visible);
            // This point lies off the buttons, so the intro image returns, at full alpha at once
            // and without the fade a button's image gets.
            PushMotion(2, 2);
        },
        expectInfo(0, 255),
        [](TLMainForm& f) { OnHalf(f, 0, false); },
        expectInfo(1, 0),
        [](TLMainForm& f) { OnHalf(f, 1, false); },
        expectInfo(2, 0),
    };
    // The fade rises by 15 a redraw: 17 redraws 51 ms apart reach full alpha.
    for (int i = 0; i < 17; ++i) first.push_back(Wait(51));
    first.push_back([](TLMainForm& f) { EXPECT_EQ(f.InfoAlpha, 255); });
    first.push_back(Key(SDLK_ESCAPE));
    EXPECT_EQ(RunScript(form, first), 0);

    std::vector<Step> second = {
        [](TLMainForm& f) {
            // The first showing ended on image 2 at full alpha; a new showing starts from the
            // intro image again.
            EXPECT_EQ(f.InfoIndex(), 0);
            for (TLAnimText* t : f.StartTexts) {
                EXPECT_TRUE(t->Visible);
                EXPECT_TRUE(t->Enabled);
                EXPECT_TRUE(t->Shown.empty());
            }
        },
        Wait(1100),
        Wait(200),
        [](TLMainForm& f) {
            // A little over 1300 ms have passed by now, enough for the first status line to begin
            // but not the fifth.
            EXPECT_FALSE(f.StartTexts[0]->Shown.empty());
            EXPECT_TRUE(f.StartTexts[4]->Shown.empty());
        },
        Key(SDLK_ESCAPE),
    };
    EXPECT_EQ(RunScript(form, second), 0);
}

}  // namespace
}  // namespace zf::test

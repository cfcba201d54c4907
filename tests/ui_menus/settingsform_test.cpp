// The settings screen: what OK stores, what Cancel and Escape leave behind.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/settingsform.h"
#include "ui/widgets.h"

namespace zf::test {
namespace {

// Plays the user of TLControlsForm mostly without its event loop: a test calls Prepare, turns to
// pages with ShowPage, sets widgets and calls their handlers, then ends the opening through
// CloseWith. What counts afterwards is the shared state: the configuration, the blitter's screen
// mode, the player's volumes and the messages shown. Some entries are written at once by a handler
// and others only when the form closes, and the tests pin down which is which.
class SettingsTest : public MenuFixture {
protected:
    // The row of a list with this text, or -1.
    static int RowOf(const TLTextList* list, const std::string& text) {
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetText(i) == text) return i;
        return -1;
    }

    // Does by hand what picking a row amounts to: it moves the selection, then tells the form
    // through OnSelect.
    static void Choose(TLTextList* list, const std::string& text) {
        int row = RowOf(list, text);
        // Stops a missing row before -1 turns into 255 in the cast below. The assertion leaves
        // only this helper, so the calling test goes on.
        ASSERT_GE(row, 0) << text;
        list->SetItemIndex(row);
        list->OnSelect(uint8_t(row));
    }

    // How the opening ends.
    enum Close { Ok, Cancel, Escape };
    // Escape runs no button handler and just sets Done, so whatever has to be undone after it must
    // happen in Finish, which follows every kind of close.
    static void CloseWith(TLControlsForm& form, Close how) {
        if (how == Ok) form.OkClick(7);
        else if (how == Cancel) form.CancelClick(8);
        else form.Done = true;  // the form loop's Escape
        form.Finish();
    }
};

// The volumes 100 and 30 differ from the defaults 128 and 64, so a default written over a stored
// value shows up as a change.
constexpr const char* StoredAll =
    "<CONFIG><Options>"
    "<Video ResX=\"1024\" ResY=\"768\" FullScreen=\"False\" OpenGL=\"True\"/>"
    "<Audio Enabled=\"True\" SoundVolume=\"100\" MusicVolume=\"30\"/>"
    "<Language Code=\"de\"/>"
    "</Options></CONFIG>";

// Compares the whole configuration as text, so an entry that is added, dropped or rewritten fails
// the test even if nobody thought of checking it.
TEST_F(SettingsTest, OkAfterVisitingEveryPageChangesNothingTheUserDidNotChange) {
    struct Case {
        const char* what;
        const char* xml;
        bool soundReady;
    };
    // The last two cases store values the lists cannot offer: 640x480 is not among the available
    // modes, and there is no catalogue for fr. OK must keep such an entry and not replace it with
    // whatever row happens to be selected.
    const Case cases[] = {
        {"every entry stored", StoredAll, true},
        {"an empty configuration", "<CONFIG/>", true},
        {"no audio device", StoredAll, false},
        {"a resolution the display does not offer",
         "<CONFIG><Options><Video ResX=\"640\" ResY=\"480\" FullScreen=\"True\"/></Options></CONFIG>",
         true},
        {"a language that is not installed",
         "<CONFIG><Options><Language Code=\"fr\"/></Options></CONFIG>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadConfig(c.xml);
        // Declared before the form, so it is destroyed after it and the form never outlives its
        // player.
        FakeBeeper beeper;
        SoundReady = c.soundReady;
        // Without a device sound is off whatever is stored, and OK must not write that state over
        // the stored True.
        SoundEnabled = c.soundReady && Config->GetValue("Options/Audio/Enabled", true);
        Beeper = c.soundReady ? &beeper : nullptr;
        Messages.clear();

        TLControlsForm form;  // writes the missing key bindings
        // Taken after the constructor has run, or the bindings it adds would count as a change.
        const std::string before = Config->SaveToString();
        form.Prepare();
        // Every page is shown once so that each fills its widgets, then the first again to cover
        // coming back.
        for (uint8_t page : {0, 1, 2, 3, 0}) form.ShowPage(page);
        CloseWith(form, Ok);

        EXPECT_EQ(Config->SaveToString(), before);
        // The text after the check is evaluated only on failure, so front is not called on an
        // empty list.
        EXPECT_TRUE(Messages.empty()) << Messages.front();
    }
}

// Each way of closing gets a fresh configuration and form, and the result is looked up in three
// places: the configuration, the form's own bindings and the players.
TEST_F(SettingsTest, BindingsAreStoredByOkOnlyAndCancelOrEscapeRestoresThem) {
    for (Close how : {Ok, Cancel, Escape}) {
        SCOPED_TRACE(how);
        LoadConfig("<CONFIG/>");
        TLControlsForm form;
        form.Prepare();
        // Player 2's Fire on the space bar.
        form.PlayerList->SetItemIndex(1);
        form.PlayerSelect(1);
        EXPECT_EQ(form.KeyCaption(5), "LCtrl");
        // SetKey counts the keys from 1 and KeyCaption from 0, so key 6 here is caption 5, the
        // Fire key.
        form.SetKey(6, SDLK_SPACE);
        EXPECT_EQ(form.KeyCaption(5), "Space");
        form.SetKey(1, SDLK_q);
        EXPECT_EQ(form.KeyCaption(0), "q");
        // Other players keep their keys on the buttons.
        form.PlayerList->SetItemIndex(0);
        form.PlayerSelect(0);
        EXPECT_EQ(form.KeyCaption(5), "RShift");
        CloseWith(form, how);

        const bool kept = how == Ok;
        // The constructor has already stored the defaults, so after Cancel or Escape this reads
        // 306, the left Ctrl key, and not the fallback 0.
        EXPECT_EQ(Config->GetValue("Options/Controls/Player2/Fire", 0), kept ? 32 : 306);
        EXPECT_EQ(Config->GetValue("Options/Controls/Player2/Up", 0), kept ? 'q' : 'w');
        EXPECT_EQ(form.GetBindings()[1].Fire, kept ? 32 : 306);

        // ApplyControls serves only as many players as the set-up counts, so player 2 has to be
        // included.
        GameSetup.PlayerCount = 2;
        form.ApplyControls();
        EXPECT_EQ(GameSetup.Players[1].Keys.Fire, kept ? 32 : 306);
    }
}

TEST_F(SettingsTest, ApplyControlsGivesPlayersFourAndFiveNoKeys) {
    LoadConfig("<CONFIG/>");
    TLControlsForm form;
    // With no players nothing may be written, and the first slot keeps its initial keys.
    GameSetup.PlayerCount = 0;
    form.ApplyControls();
    EXPECT_EQ(GameSetup.Players[0].Keys, TPlayerKeys{});

    GameSetup.PlayerCount = 5;
    // A marker in the slot after the fifth player; it must survive, or ApplyControls wrote past
    // the count.
    GameSetup.Players[5].Keys.Up = 7;
    form.ApplyControls();
    for (int p = 0; p < 3; ++p) EXPECT_EQ(GameSetup.Players[p].Keys, DefaultBindings[p]);
    for (int k = 0; k < 6; ++k) {
        // Player 4 gets 65535 down to 65530 and player 5 gets 65529 down to 65524: twelve
        // different values, far above SDL 1.2's key symbols, so no key press matches them.
        EXPECT_EQ(GameSetup.Players[3].Keys.At(k), 65535 - k);
        EXPECT_EQ(GameSetup.Players[4].Keys.At(k), 65529 - k);
    }
    EXPECT_EQ(GameSetup.Players[5].Keys.Up, 7);
}

// Runs one form through one or two openings and checks that a choice lasts within its opening, is
// stored by OK and is forgotten after Cancel.
TEST_F(SettingsTest, ResolutionAndLanguageChoices) {
    struct Case {
        const char* what;
        bool cancelFirst;      // the choice is made in an opening that is cancelled
        bool revisit;          // the next opening shows both pages again
        const char* resolution;
        const char* language;  // row text; the first row is the system's language
        int32_t resX;
        const char* code;
        bool notice;
    };
    // In the cancelled cases the expected 1024 and de are the stored values, not the ones picked.
    const Case cases[] = {
        {"chosen and saved", false, false, "800x600", "pt_BR", 800, "pt_BR", true},
        {"system language", false, false, "1280x1024", "System", 1280, "", true},
        {"cancelled, next OK unvisited", true, false, "800x600", "System", 1024, "de", false},
        {"cancelled, next OK visited", true, true, "800x600", "System", 1024, "de", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadConfig(StoredAll);
        Messages.clear();
        TLControlsForm form;
        form.Prepare();
        form.ShowPage(1);
        EXPECT_EQ(form.ResolutionList->SelectedText(), "1024x768");
        Choose(form.ResolutionList, c.resolution);
        form.ShowPage(3);
        EXPECT_EQ(form.LanguageList->SelectedText(), "de");
        Choose(form.LanguageList, c.language);
        if (c.cancelFirst) {
            CloseWith(form, Cancel);
            // The same form opens again, so anything it remembered of the cancelled choices would
            // now be saved by OK.
            form.Prepare();
            // Without the revisit OK has to cope with pages not shown in this opening; with it the
            // lists must have been reset to the stored values.
            if (c.revisit) {
                form.ShowPage(1);
                EXPECT_EQ(form.ResolutionList->SelectedText(), "1024x768");
                form.ShowPage(3);
                EXPECT_EQ(form.LanguageList->SelectedText(), "de");
            }
        } else {
            // Leaving a page and coming back keeps the choice of this opening.
            form.ShowPage(0);
            form.ShowPage(1);
            EXPECT_EQ(form.ResolutionList->SelectedText(), c.resolution);
        }
        CloseWith(form, Ok);
        EXPECT_EQ(Config->GetValue("Options/Video/ResX", 0), c.resX);
        EXPECT_EQ(Config->GetValue("Options/Language/Code", "?"), c.code);
        // One notice covers both changes: the first case alters resolution and language, yet a
        // single message is expected.
        EXPECT_EQ(Messages.size(), c.notice ? 1u : 0u);
        // A failed size check does not stop the test, so the list is tested again before its first
        // entry is read.
        if (c.notice && !Messages.empty()) {
            EXPECT_EQ(Messages[0], rrestart);
        }
    }
}

TEST_F(SettingsTest, FullScreenSwitchThatHappenedIsStoredWithoutRestartNotice) {
    // The dummy video driver cannot switch in place: the 2-D back end opens
    // the mode anew, which is a switch all the same.
    for (Close how : {Ok, Cancel}) {
        SCOPED_TRACE(how);
        LoadConfig(StoredAll);
        Messages.clear();
        // The blitter is shared by the whole suite, so each round must start and end in window
        // mode. After Cancel the form itself switches back; after OK the test has to do it.
        ASSERT_FALSE(Blitter->GetFullScreen());
        TLControlsForm form;
        form.Prepare();
        form.ShowPage(1);
        EXPECT_FALSE(form.FullScreenCheck->Checked);
        form.FullScreenCheck->SetChecked(true);
        // The handler acts on the state of the box, which is why the box is set first. The switch
        // happens right here, before the form closes.
        form.FullScreenClick(0);
        EXPECT_TRUE(Blitter->GetFullScreen());
        EXPECT_FALSE(form.NeedsRestart);
        CloseWith(form, how);
        EXPECT_TRUE(Messages.empty());
        // The stored value is False, so after Cancel the entry must still say so although the
        // screen was in full screen for a while.
        EXPECT_EQ(Config->GetValue("Options/Video/FullScreen", false), how == Ok);
        // Cancel switched back to the stored window mode.
        if (how == Ok) Blitter->ToggleFullScreen(Screen);
        EXPECT_FALSE(Blitter->GetFullScreen());
    }
}

// A full-screen switch that works needs no restart, but a new resolution does. The order matters:
// the later, successful switch must not wipe out the restart the earlier choice calls for.
TEST_F(SettingsTest, ResolutionPickedBeforeASuccessfulFullScreenSwitchStillNeedsARestart) {
    LoadConfig(StoredAll);
    Messages.clear();
    TLControlsForm form;
    form.Prepare();
    form.ShowPage(1);
    Choose(form.ResolutionList, "800x600");
    form.FullScreenCheck->SetChecked(true);
    form.FullScreenClick(0);
    ASSERT_TRUE(Blitter->GetFullScreen());
    CloseWith(form, Ok);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], rrestart);
    EXPECT_EQ(Config->GetValue("Options/Video/ResX", 0), 800);
    EXPECT_TRUE(Config->GetValue("Options/Video/FullScreen", false));
    // Puts the shared blitter back into window mode, which later tests take for granted.
    Blitter->ToggleFullScreen(Screen);
    EXPECT_FALSE(Blitter->GetFullScreen());
}

// Unlike the other choices, this one does not wait for OK: the handler writes the entry, and
// closing with Cancel does not take it back.
TEST_F(SettingsTest, OpenGLEntryIsWrittenAtOnceAndSurvivesCancel) {
    LoadConfig(StoredAll);
    TLControlsForm form;
    form.Prepare();
    form.ShowPage(1);
    EXPECT_TRUE(form.OpenGLCheck->Checked);
    form.OpenGLCheck->SetChecked(false);
    form.OpenGLClick(0);
    // The fallback is true, so a missing entry would fail here just like an unchanged one.
    EXPECT_FALSE(Config->GetValue("Options/Video/OpenGL", true));
    CloseWith(form, Cancel);
    EXPECT_FALSE(Config->GetValue("Options/Video/OpenGL", true));
}

TEST_F(SettingsTest, SlidersStartFromTheDefaultsAndStayOnTheBar) {
    struct Case {
        uint16_t resX, resY;
        const char* xml;
        uint16_t sound, music;  // expected knob positions
    };
    // The positions match a bar of 200 at width 1024 that grows with the screen, with volume 128
    // at its end. At 1600 that is 312.5, expected as 312; at 1920 it is 375, and half of it,
    // 187.5, is expected as 188. Both halves go to the even neighbour.
    const Case cases[] = {
        {1024, 768, "<CONFIG/>", 200, 100},  // one default: 128 and 64
        {1024, 768, "<CONFIG><Options><Audio SoundVolume=\"64\" MusicVolume=\"0\"/></Options></CONFIG>",
         100, 0},
        {1600, 1200, "<CONFIG><Options><Audio SoundVolume=\"128\"/></Options></CONFIG>", 312, 156},
        {1920, 1200, "<CONFIG/>", 375, 188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resX);
        ResX = c.resX;
        ResY = c.resY;
        LoadConfig(c.xml);
        {
            TLControlsForm form;
            form.Prepare();
            EXPECT_EQ(form.SoundSlider->Position, c.sound);
            EXPECT_EQ(form.MusicSlider->Position, c.music);
            // At full volume the knob sits at the very end, where rounding the position and the
            // bar differently would push it off.
            EXPECT_LE(form.SoundSlider->Position, form.SoundSlider->BarLength);
            CloseWith(form, Escape);
        }
        // The fixture sets the screen size once for the suite and not for each test, so it must be
        // put back here. The block above has already destroyed the form built for the other size.
        ResX = 1024;
        ResY = 768;
    }
}

TEST_F(SettingsTest, VolumesAndSoundSwitchWithOkAndCancel) {
    struct Case {
        const char* what;
        bool switchOff;  // sound switched off, then sliders moved, then on again
        Close how;
        int32_t sound, music;  // the player's volumes afterwards
        const char* stored;    // SoundVolume stored afterwards ("" none)
    };
    // The sliders go to 100 and 200 on a bar of 200, which gives 100 * 128 / 200 = 64 for sound
    // and 128 for music, the defaults exchanged. Cancel returns the player to 128 and 64; Escape
    // stores nothing either but leaves the moved volumes in force.
    const Case cases[] = {
        {"moved and saved", false, Ok, 64, 128, "64"},
        {"moved and cancelled", false, Cancel, 128, 64, ""},
        {"off, moved, on, saved", true, Ok, 64, 128, "64"},
        {"moved and escaped", false, Escape, 64, 128, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadConfig("<CONFIG/>");
        FakeBeeper beeper;  // the defaults of the start: 128 and 64
        Beeper = &beeper;
        SoundReady = true;
        SoundEnabled = true;
        TLControlsForm form;
        form.Prepare();
        form.ShowPage(2);
        EXPECT_TRUE(form.AudioCheck->Checked);
        if (c.switchOff) {
            form.AudioCheck->SetChecked(false);
            form.AudioClick(0);
            EXPECT_FALSE(SoundEnabled);
            EXPECT_EQ(beeper.Paused, 1);
        }
        form.SoundSlider->SetPosition(100);
        form.SoundSlider->OnChange(100);
        form.MusicSlider->SetPosition(200);
        form.MusicSlider->OnChange(200);
        if (c.switchOff) {
            EXPECT_EQ(beeper.Sound, 128);  // not applied while sound is off
            form.AudioCheck->SetChecked(true);
            // Sound comes back on after the sliders were moved in silence, so the player must have
            // the new volumes by the time the form closes.
            form.AudioClick(0);
            EXPECT_TRUE(SoundEnabled);
        }
        CloseWith(form, c.how);
        EXPECT_EQ(beeper.Sound, c.sound);
        EXPECT_EQ(beeper.Music, c.music);
        EXPECT_EQ(Config->GetValue("Options/Audio/SoundVolume", ""), c.stored);
        EXPECT_TRUE(SoundEnabled);
        // The player lives for this round only, so the global pointer must not keep its address.
        Beeper = nullptr;
    }
}

TEST_F(SettingsTest, CancelSwitchesSoundBackOnAndRestartsTheMusic) {
    LoadConfig("<CONFIG><Options><Audio Enabled=\"True\" SoundVolume=\"90\"/></Options></CONFIG>");
    FakeBeeper beeper;
    Beeper = &beeper;
    SoundReady = true;
    SoundEnabled = true;
    TLControlsForm form;
    form.Prepare();
    form.ShowPage(2);
    form.AudioCheck->SetChecked(false);
    form.AudioClick(0);
    // Had the sound never gone off, the checks after Cancel would pass without showing anything.
    ASSERT_FALSE(SoundEnabled);
    CloseWith(form, Cancel);
    EXPECT_TRUE(SoundEnabled);
    // The 90 comes from the configuration, as the player itself started at 128. No music volume is
    // stored, so that one stays at the default 64.
    EXPECT_EQ(beeper.Sound, 90);
    EXPECT_EQ(beeper.Music, 64);
    EXPECT_EQ(Config->GetValue("Options/Audio/Enabled", ""), "True");
    Beeper = nullptr;
}

// Relies on the fixture's SetUp, which leaves SoundReady false and no player in place.
TEST_F(SettingsTest, WithoutAnAudioDeviceTheSoundBoxStaysOff) {
    LoadConfig(StoredAll);
    TLControlsForm form;
    form.Prepare();
    form.ShowPage(2);
    EXPECT_FALSE(form.AudioCheck->Checked);
    form.AudioCheck->SetChecked(true);
    form.AudioClick(0);
    // The handler takes the tick back, since there is no device to switch on.
    EXPECT_FALSE(form.AudioCheck->Checked);
    EXPECT_FALSE(SoundEnabled);
    CloseWith(form, Ok);
    // Saving with the box off must not turn the stored entry off, so sound returns once a device
    // is there again.
    EXPECT_EQ(Config->GetValue("Options/Audio/Enabled", ""), "True");
}

TEST_F(SettingsTest, KeyPromptBindsTheNextKeyAndIgnoresEscape) {
    LoadConfig("<CONFIG/>");
    TLControlsForm form;
    form.Prepare();
    // The key is queued before the click because KeyButtonClick waits for it itself and returns
    // only afterwards; no idle hook is set that could supply one later.
    PushKey(SDLK_ESCAPE);
    form.KeyButtonClick(2);
    // Escape ends the prompt and leaves the old key. Button 2 belongs to caption 1, the Down key.
    EXPECT_EQ(form.KeyCaption(1), "Down");
    PushKey(SDLKey(261));  // keypad 5
    form.KeyButtonClick(2);
    EXPECT_EQ(form.KeyCaption(1), "5");
    EXPECT_EQ(form.GetBindings()[0].Down, 261);
    CloseWith(form, Ok);
    EXPECT_EQ(Config->GetValue("Options/Controls/Player1/Down", 0), 261);
}

TEST_F(SettingsTest, ExecuteRunsUntilEscapeAndShowsTheControlsPage) {
    LoadConfig("<CONFIG/>");
    TLControlsForm form;
    // Execute runs the form's own loop until Done, so the key that ends it must already be
    // waiting.
    PushKey(SDLK_ESCAPE);
    form.Execute();
    EXPECT_TRUE(form.Done);
    EXPECT_TRUE(form.PlayerList->Visible);
    EXPECT_TRUE(form.KeyButtons[0]->Visible);
    // The resolution list belongs to page 1 and must stay hidden while page 0 is showing.
    EXPECT_FALSE(form.ResolutionList->Visible);
    EXPECT_EQ(form.PageList->Count(), 4);
    EXPECT_EQ(form.PageList->ItemIndex, 0);
}

}  // namespace
}  // namespace zf::test

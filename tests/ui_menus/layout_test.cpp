// Where each menu screen puts its widgets and what they say (the screen is
// 1024 x 768, so design points are pixels).
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/mainmenu.h"
#include "ui/settingsform.h"
#include "ui/singleform.h"
#include "ui/widgets.h"

namespace zf::test {
namespace {

// Puts the settings, single player and main menu forms on the fixture's 1024 x 768 screen with an
// empty configuration and compares widget positions, captions and list entries with fixed values.
// Each layout test gathers rows of name, widget and expected point and hands them to
// ExpectShownAt, which also demands that the widget is visible. The last test works on text
// instead: it swaps shared text globals for right-to-left ones before building the forms, and
// loads the normal texts again at its end.
struct Spot {
    const char* what;
    const TLComponent* widget;
    int16_t x, y;
};

void ExpectShownAt(const std::vector<Spot>& spots) {
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.what);
        // Stops before the null pointer is read. It leaves only this helper, so the remaining rows
        // go unchecked while the calling test carries on.
        ASSERT_NE(s.widget, nullptr);
        EXPECT_TRUE(s.widget->Visible);
        EXPECT_EQ(s.widget->X, s.x);
        EXPECT_EQ(s.widget->Y, s.y);
    }
}

class LayoutTest : public MenuFixture {};

TEST_F(LayoutTest, SettingsPagesShowTheirOwnWidgetsAtTheirPlaces) {
    LoadConfig("<CONFIG/>");
    TLControlsForm form;
    form.Prepare();
    // Row index is the page number. The pointers are copied here, so the widgets must exist by
    // now; the rows are samples of each page, padded with nullptr where a page has fewer than
    // three.
    const TLComponent* pageWidgets[4][3] = {
        {form.PlayerList, form.KeyButtons[0], form.ScoresHint},
        {form.ResolutionList, form.FullScreenCheck, form.GLSLCheck},
        {form.SoundSlider, form.MusicSlider, form.AudioCheck},
        {form.LanguageList, nullptr, nullptr},
    };
    const char* keyCaptions[6] = {"Up: ", "Down: ", "Right: ", "Left: ", "Change: ", "Fire: "};
    const int16_t labelY[6] = {300, 345, 390, 430, 475, 520};
    // Each button sits 7 pixels above its label, for example 293 against 300. The rows are not
    // evenly spaced: the step from the third to the fourth is 40, the others are 45.
    const int16_t buttonY[6] = {293, 338, 383, 423, 468, 513};

    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        // The same form goes through the pages in turn, so a widget left visible by the page
        // before is caught by the hidden check below.
        form.ShowPage(uint8_t(page));
        std::vector<Spot> spots = {{"page names", form.PageList, 320, 250},
                                   {"OK", form.OkButton, 110, 300},
                                   {"Cancel", form.CancelButton, 782, 317}};
        if (page == 0) {
            spots.push_back({"players", form.PlayerList, 600, 300});
            spots.push_back({"scores hint", form.ScoresHint, 600, 520});
            for (int i = 0; i < 6; ++i) {
                spots.push_back({keyCaptions[i], form.KeyLabels[i], 320, labelY[i]});
                spots.push_back({keyCaptions[i], form.KeyButtons[i], 420, buttonY[i]});
                EXPECT_EQ(form.KeyLabels[i]->Caption, keyCaptions[i]);
            }
            EXPECT_EQ(form.ScoresHint->Caption, "Scores: F1");
            EXPECT_EQ(form.OkButton->Caption, "Save");
            EXPECT_EQ(form.CancelButton->Caption, "Cancel");
            // Ends the test on a wrong count, so that index 2 is known to exist when it is read
            // next.
            ASSERT_EQ(form.PlayerList->Count(), 3);
            EXPECT_EQ(form.PlayerList->GetText(2), "Player3");
        } else if (page == 1) {
            spots.push_back({"resolutions", form.ResolutionList, 600, 300});
            spots.push_back({"full screen", form.FullScreenCheck, 320, 300});
            spots.push_back({"OpenGL", form.OpenGLCheck, 320, 350});
            spots.push_back({"GLSL", form.GLSLCheck, 320, 400});
            // Shown but greyed out: the widget is in the visible list above and must still refuse
            // input with an empty configuration.
            EXPECT_FALSE(form.GLSLCheck->Enabled);
            EXPECT_EQ(form.FullScreenCheck->CaptionLabel->Caption, "FullScreen");
            EXPECT_EQ(form.OpenGLCheck->CaptionLabel->Caption, "OpenGL");
            EXPECT_EQ(form.GLSLCheck->CaptionLabel->Caption, "GLSL");
        } else if (page == 2) {
            spots.push_back({"sound volume", form.SoundSlider, 320, 300});
            spots.push_back({"music volume", form.MusicSlider, 320, 345});
            spots.push_back({"sound on", form.AudioCheck, 320, 490});
            EXPECT_EQ(form.SoundSlider->CaptionLabel->Caption, "Sound");
            EXPECT_EQ(form.MusicSlider->CaptionLabel->Caption, "Music");
            EXPECT_EQ(form.AudioCheck->CaptionLabel->Caption, "Sound");
        } else {
            spots.push_back({"languages", form.LanguageList, 320, 300});
            EXPECT_EQ(form.LanguageList->GetText(0), "System");
        }
        ExpectShownAt(spots);
        // The other pages' widgets are hidden.
        for (int other = 0; other < 4; ++other) {
            if (other == page) continue;
            for (const TLComponent* w : pageWidgets[other])
                if (w) EXPECT_FALSE(w->Visible) << "a widget of page " << other;
        }
    }
}

TEST_F(LayoutTest, SinglePlayerSetUpPlacesItsWidgets) {
    LoadConfig("<CONFIG/>");
    TLNewGameForm form;
    form.Prepare();
    // The edit field follows its heading, which starts at 320: heading width plus a gap of 10. A
    // heading 50 pixels wide would put it at 380. The width is measured because it depends on the
    // font.
    const int16_t editX = int16_t(330 + TextWidthOf("Frags"));
    ExpectShownAt({
        {"Play", form.PlayButton, 96, 336},
        {"Cancel", form.CancelButton, 782, 317},
        {"levels heading", form.LevelsLabel, 500, 250},
        {"levels", form.LevelList, 500, 300},
        {"toggle 1", form.AiToggles[0], 320, 300},
        {"toggle 2", form.AiToggles[1], 320, 330},
        {"toggle 3", form.AiToggles[2], 320, 360},
        {"icon 4", form.AiIcons[0], 320, 390},
        {"icon 5", form.AiIcons[1], 320, 420},
        {"frags heading", form.FragsLabel, 320, 500},
        {"frags", form.FragsEdit, editX, 500},
        {"players heading", form.PlayersLabel, 320, 250},
        {"player counts", form.PlayerCountList, 350, 300},
        {"separator", form.SeparatorLabel, 320, 270},
    });
    EXPECT_EQ(form.PlayButton->Caption, "Play");
    EXPECT_EQ(form.CancelButton->Caption, "Cancel");
    EXPECT_EQ(form.LevelsLabel->Caption, "Levels");
    EXPECT_EQ(form.FragsLabel->Caption, "Frags");
    EXPECT_EQ(form.PlayersLabel->Caption, "Players");
    EXPECT_EQ(form.FragsEdit->Text, "50");
    ASSERT_EQ(form.PlayerCountList->Count(), 5);
    EXPECT_EQ(form.PlayerCountList->GetText(0), "1 Player");
    EXPECT_EQ(form.PlayerCountList->GetText(4), "5 Players");
    // The index counts from 0, so the preselected entry is the second of the five.
    EXPECT_EQ(form.PlayerCountList->ItemIndex, 1);
}

TEST_F(LayoutTest, MainMenuPlacesItsButtonsAndCaptions) {
    LoadConfig("<CONFIG/>");
    // Sleeps now advance a counter instead of waiting, so the run below costs no real time.
    UseFakeClock();
    TLMainForm form;
    // Must be queued before Run, which polls for events itself. With nothing to end the screen,
    // the fixture would abort the program after MaxPolls polls.
    PushKey(SDLK_ESCAPE);
    form.Run();
    ExpectShownAt({
        {"power", form.PowerAnim, 722, 605},
        {"mode", form.ModeButton, 370, 0},
        {"settings", form.SettingsButton, 61, 316},
        {"credits", form.CreditsButton, 782, 318},
        {"quit", form.QuitButton, 440, 617},
    });
    EXPECT_EQ(form.ModeButton->Captions[0], "Single");
    EXPECT_EQ(form.ModeButton->Captions[1], "Multi");
    EXPECT_EQ(form.ModeButton->CaptionOffsets[0].DX, -40);
    EXPECT_EQ(form.ModeButton->CaptionOffsets[1].DX, 5);
    EXPECT_EQ(form.SettingsButton->Caption, "Settings");
    EXPECT_EQ(form.CreditsButton->Caption, "Credits");
    EXPECT_EQ(form.QuitButton->Caption, "Quit");
    // Shifts the caption left by half its width; a text 80 pixels wide gives -40.
    EXPECT_EQ(form.CreditsButton->CaptionDX, -(TextWidthOf("Credits") / 2));
    EXPECT_EQ(form.CreditsButton->CaptionDY, -9);
    EXPECT_EQ(form.QuitButton->CaptionDY, -15);
    EXPECT_EQ(form.SettingsButton->CaptionDX, 10);
    EXPECT_EQ(form.SettingsButton->CaptionDY, 40);
    EXPECT_EQ(form.InfoRect.x, 296);
    EXPECT_EQ(form.InfoRect.y, 232);
    // The status lines and where they type in.
    const int16_t lines[5][2] = {{340, 280}, {440, 350}, {340, 400}, {440, 430}, {340, 470}};
    const std::string texts[5] = {rstart1, rstart2, rstart3, rstart4, rstart5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form.StartTexts[i]->X, lines[i][0]) << i;
        EXPECT_EQ(form.StartTexts[i]->Y, lines[i][1]) << i;
        EXPECT_EQ(form.StartTexts[i]->Text, texts[i]);
        // The lines start one after another, 1000 apart: the first at 1000, the fifth at 5000.
        EXPECT_EQ(form.StartTexts[i]->StartDelay, (i + 1) * 1000);
    }
}

// Right to left, a joined text reads from the right as a whole: the number of
// a player's name stands left of the (reversed) word, a label's colon right
// of it.
TEST_F(LayoutTest, JoinedTextsReadRightToLeftAsAWhole) {
    LoadConfig("<CONFIG/>");
    const std::string word = "\xd7\x9d\xd7\xa9";  // a word as its global holds it
    // a right-to-left catalogue gave these texts
    RightToLeft = true;
    for (TTextEntry& e : TextTable()) {
        for (const std::string* t : {&rplayer, &rplayers, &rscores, &krup, &rfire}) {
            // Entries are matched by the address of the global they fill, not by its text.
            if (e.Global != t) continue;
            // The catalogue side holds the word reversed; LoadTexts turns it round again, which
            // the check of rplayer below confirms.
            e.Current = ReverseUtf8(word);
            e.Translated = true;
        }
    }
    LoadTexts();
    ASSERT_TRUE(TextsRightToLeft);
    ASSERT_EQ(rplayer, word);
    {
        TLControlsForm form;
        form.Prepare();
        // Left to right this would be the word followed by 1. Reversing the joined text as a whole
        // moves the number to the front.
        EXPECT_EQ(form.PlayerList->GetText(0), "1" + word);
        EXPECT_EQ(form.ScoresHint->Caption, "F1 :" + word);
        // The trailing space of "Up: " becomes a leading one, and the colon comes before the word.
        EXPECT_EQ(form.KeyLabels[0]->Caption, " :" + word);
        EXPECT_EQ(form.KeyLabels[5]->Caption, " :" + word);
    }
    {
        TLNewGameForm form;
        form.Prepare();
        // Here the number is read first, as in "1 Player", so it ends up at the far right.
        // Singular and plural were given the same word above.
        EXPECT_EQ(form.PlayerCountList->GetText(0), word + " 1");
        EXPECT_EQ(form.PlayerCountList->GetText(4), word + " 5");
        // Copies the form's choices into the global GameSetup, which the fixture resets before
        // each test. Index 1 is the second player, hence the 2 in the name.
        form.FillSetup();
        // a name is kept as a player would type it, and drawn in reading order
        EXPECT_EQ(GameSetup.Players[1].Name.str(), ReverseUtf8(word) + "2");
        EXPECT_EQ(VisualText(GameSetup.Players[1].Name.str()), "2" + word);
    }
    // The fixture loads the texts once for the whole suite, not for each test, so without this
    // reload the replaced entries would carry over into tests that run later.
    ResetTexts();
    LoadTexts();
}

}  // namespace
}  // namespace zf::test

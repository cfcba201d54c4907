// The single-player set-up screen and the list of level files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "menu_fixture.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/singleform.h"
#include "ui/widgets.h"
#include "world/gamesetup.h"

namespace zf::test {
namespace {

// Clears level1.xml to level30.xml from the game folder around each test, so a level list holds
// just what the test itself wrote. A test that writes a higher number must widen both loops.
class SingleFormTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        for (int n = 1; n <= 30; ++n) fs::remove(GameDir + "level" + std::to_string(n) + ".xml");
    }
    void TearDown() override {
        for (int n = 1; n <= 30; ++n) fs::remove(GameDir + "level" + std::to_string(n) + ".xml");
        MenuFixture::TearDown();
    }
    static void Level(int n, const std::string& xml) {
        WriteText(GameDir + "level" + std::to_string(n) + ".xml", xml);
    }
    // The name goes into the attribute as it is, so callers escape it themselves; this also lets a
    // test pass a character reference such as a tab.
    static std::string Named(const std::string& name) {
        return "<CONFIG><Settings Name=\"" + name + "\"/></CONFIG>";
    }
    static std::string LogText() {
        std::ifstream in(LogFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Gaps in the numbering do not end the search, a level without a name is listed under its file
// name, and control characters are dropped from names. Level 26 is well-formed yet stays out, as
// it lies past the numbers searched.
TEST_F(SingleFormTest, LevelListHoldsTheReadableLevelsInNumberOrder) {
    Level(1, Named("Sewer Main"));
    Level(3, "<CONFIG><Settings/></CONFIG>");  // no name
    Level(5, "<CONFIG><Settings Name=\"broken\"");
    Level(7, Named(""));
    Level(9, Named("Pit&#9;Stop"));
    Level(12, "<OTHER/>");  // not a level store
    Level(26, Named("Never listed"));

    TLNewGameForm form;
    // The old entries show that loading replaces the contents of both vectors instead of appending
    // to them.
    std::vector<std::string> files{"stale"}, numbers{"stale"};
    LoadLevelList(*form.LevelList, files, &numbers);

    std::vector<std::string> names;
    for (int i = 0; i < form.LevelList->Count(); ++i) names.push_back(form.LevelList->GetText(i));
    EXPECT_EQ(names, (std::vector<std::string>{"Sewer Main", "level3", "level7", "PitStop"}));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "3", "7", "9"}));
    ASSERT_EQ(files.size(), 4u);
    // Files, numbers and list rows run in parallel: row 1 is level 3, because the absent level 2
    // takes no row.
    EXPECT_EQ(files[1], GameDir + "level3.xml");
    EXPECT_EQ(form.LevelList->ItemIndex, 0);

    const std::string log = LogText();
    EXPECT_NE(log.find("WARNING: Skipping unreadable level file " + GameDir + "level5.xml"),
              std::string::npos);
    EXPECT_NE(log.find("level12.xml"), std::string::npos);

    // Without a number list, and again with no levels at all.
    LoadLevelList(*form.LevelList, files, nullptr);
    EXPECT_EQ(files.size(), 4u);
    // Numbers still holds the four entries of the first call, since the second was given no vector
    // for them; finding it empty below proves that it is cleared even when no level is found.
    for (int n : {1, 3, 5, 7, 9, 12}) fs::remove(GameDir + "level" + std::to_string(n) + ".xml");
    LoadLevelList(*form.LevelList, files, &numbers);
    EXPECT_EQ(form.LevelList->Count(), 0);
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(numbers.empty());
}

TEST_F(SingleFormTest, FragLimitIsAlwaysOneToMaximum) {
    struct Case {
        const char* text;
        uint16_t limit;
    };
    // Text that is not wholly digits counts as no number, so "12a" gives 1 and not 12. Large
    // values stop at 65535; cut to 16 bits, 65536 would turn into 0.
    const Case cases[] = {{"50", 50},      {"1", 1},         {"0", 1},          {"00", 1},
                          {"", 1},         {"65535", 65535}, {"65536", 65535},  {"99999999999", 65535},
                          {"007", 7},      {"12a", 1}};
    for (const Case& c : cases) EXPECT_EQ(FragLimitFromText(c.text), c.limit) << c.text;
}

TEST_F(SingleFormTest, SetUpResultsFillTheGameSetup) {
    Level(2, Named("Arena"));
    Level(4, Named("Pipes"));
    struct Case {
        const char* what;
        int players;
        // Toggles exist for the first three players only. One beyond the player count has no
        // effect, as in the last case, where three are set for two players.
        std::array<int, 3> toggles;  // 1 shows the computer player
        const char* frags;
        uint8_t button;  // 1 Play, 2 Cancel
        // Needs at least as many entries as there are players, because the checks below index it
        // by player.
        std::vector<TPlayerKind> kinds;
        uint16_t limit;
    };
    const TPlayerKind L = pkLocal, A = pkAI;
    const Case cases[] = {
        {"two people", 2, {0, 0, 0}, "50", 1, {L, L}, 50},
        {"five players: four and five always computer", 5, {0, 0, 0}, "7", 1, {L, L, L, A, A}, 7},
        {"one computer player, cancelled", 1, {1, 0, 0}, "", 2, {A}, 1},
        {"second of three is a computer", 3, {0, 1, 0}, "0", 1, {L, A, L}, 1},
        {"too many frags", 2, {1, 1, 1}, "99999", 1, {A, A}, 65535},
    };
    // One form serves all the cases, so each also checks that nothing chosen in the case before
    // leaks into the next.
    TLNewGameForm form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.Prepare();
        ASSERT_EQ(form.LevelList->Count(), 2);
        // The second row is level4.xml, as the rows follow the level numbers 2 and 4.
        form.LevelList->SetItemIndex(1);
        form.PlayerCountList->SetItemIndex(c.players - 1);
        for (int k = 0; k < 3; ++k) form.AiToggles[k]->Index = c.toggles[k];
        form.FragsEdit->Text = c.frags;
        form.ButtonClick(c.button);
        EXPECT_EQ(form.Result, c.button);
        // Called directly, this takes over the frag limit after Cancel too: the cancelled case
        // expects 1 where the case before left 7. Leaving Run with Escape keeps the old limit
        // instead.
        form.FillSetup();

        EXPECT_EQ(GameSetup.PlayerCount, c.players);
        EXPECT_EQ(GameSetup.FragLimit, c.limit);
        for (int i = 0; i < c.players; ++i) {
            EXPECT_EQ(GameSetup.Players[i].Kind, c.kinds[i]) << i;
            EXPECT_EQ(GameSetup.Players[i].Color, i);
            EXPECT_EQ(GameSetup.Players[i].Name.str(), "Player" + std::to_string(i + 1));
        }
        EXPECT_EQ(form.GetResult(), GameDir + "level4.xml");
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(SingleFormTest, RunEndsWithEscapeOrPlayAndKeepsTheComputerToggles) {
    Level(1, Named("Arena"));
    TLNewGameForm form;
    GameSetup.FragLimit = 1234;

    // Escape: -2, the players are filled, the frag limit stays.
    form.AiToggles[0]->Index = 1;
    // Queued before Run starts, so the screen finds the key waiting and ends without any idle
    // callback.
    PushKey(SDLK_ESCAPE);
    EXPECT_EQ(form.Run(), -2);
    // Nobody chose a count: two players is what the screen starts with.
    EXPECT_EQ(GameSetup.PlayerCount, 2);
    EXPECT_EQ(GameSetup.Players[0].Kind, pkAI);
    EXPECT_EQ(GameSetup.FragLimit, 1234);

    // A second visit shows two players, the first level and 50 again, with
    // the toggles as they were left; Play ends the screen with 1.
    OnIdle = [&] {
        OnIdle = nullptr;
        EXPECT_EQ(form.FragsEdit->Text, "50");
        EXPECT_EQ(form.PlayerCountList->ItemIndex, 1);
        PushClickOn(form.PlayButton);
    };
    EXPECT_EQ(form.Run(), 1);
    EXPECT_EQ(GameSetup.FragLimit, 50);
    EXPECT_EQ(GameSetup.Players[0].Kind, pkAI);
    EXPECT_EQ(form.GetResult(), GameDir + "level1.xml");
}

TEST_F(SingleFormTest, PlayWithoutLevelsSaysSoAndStaysOnTheScreen) {
    TLNewGameForm form;
    // Differs from the 50 the screen starts with, so a limit taken over by mistake would show.
    GameSetup.FragLimit = 9;
    int idle = 0;
    // The second step is reached only if the screen is still running after the click on Play.
    // Escape then ends it, which is why Run returns -2 and not 1.
    OnIdle = [&] {
        if (++idle == 1) PushClickOn(form.PlayButton);
        else if (idle == 2) PushKey(SDLK_ESCAPE);
    };
    EXPECT_EQ(form.Run(), -2);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], mr12);
    EXPECT_EQ(form.GetResult(), "");
    EXPECT_EQ(GameSetup.FragLimit, 9);
}

TEST_F(SingleFormTest, FragEditTurnsNothingIntoOne) {
    TLNewGameForm form;
    form.Prepare();
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Zeros are replaced in the field itself, but an empty field stays empty so that a new number
    // can be typed; FragLimitFromText later reads it as 1.
    const Case cases[] = {{"0", "1"}, {"00", "1"}, {"12", "12"}, {"", ""}};
    for (const Case& c : cases) {
        form.FragsEdit->SetText(c.typed);
        form.FragsEnter(0);
        EXPECT_EQ(form.FragsEdit->Text, c.shown) << c.typed;
    }
}

}  // namespace
}  // namespace zf::test

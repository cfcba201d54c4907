// The key list, player commands and the keyboard's way to the players.
#include "world_fixture.h"

namespace zf::test {
namespace {

// Follows a key press from the list of held keys up to the players. TKeyList keeps codes in the
// order they were pressed, a command packs an action and its pressed state into one byte, KeyEvent
// translates a player's own key codes, ApplyInput acts on the player a command names, and
// HandleEvent takes in SDL events. The results are read back from the player's KeyList, Firing and
// CurrentWeapon.
TEST(KeyList, TheMostRecentHeldDirectionWins) {
    struct Step {
        uint8_t code;
        bool down;
        uint8_t last;
        uint8_t count;
    };
    // Adding a held code again changes neither order nor count, and releasing one that is not held
    // is ignored. An empty list answers 0.
    const Step steps[] = {
        {paLeft, true, paLeft, 1},  {paRight, true, paRight, 2}, {paRight, true, paRight, 2},  // held once
        {paRight, false, paLeft, 1}, {paUp, false, paLeft, 1},                                  // not held
        {paLeft, false, 0, 0},
    };
    TKeyList keys;
    for (const Step& s : steps) {
        if (s.down)
            keys.Add(s.code);
        else
            keys.Remove(s.code);
        EXPECT_EQ(keys.LastKey(), s.last);
        EXPECT_EQ(keys.Count, s.count);
    }
    EXPECT_EQ(keys.GetKey(0), 0);
    EXPECT_EQ(keys.GetKey(-1), 0);
}

TEST(KeyList, RemovingKeepsTheOrderAndTheListStopsAtFifty) {
    TKeyList keys;
    for (uint8_t c = 1; c <= 4; ++c) keys.Add(c);
    keys.Remove(2);
    EXPECT_EQ(keys.GetKey(0), 1);
    EXPECT_EQ(keys.GetKey(1), 3);
    EXPECT_EQ(keys.GetKey(2), 4);
    keys.Clear();
    // Codes 10 to 69 are offered; the fiftieth is 49 + 10 = 59. Later ones are dropped and push
    // nothing out.
    for (int c = 0; c < 60; ++c) keys.Add(static_cast<uint8_t>(c + 10));
    EXPECT_EQ(keys.Count, 50);
    EXPECT_EQ(keys.LastKey(), 59);
}

TEST(PlayerCommand, CarriesThePressedBit) {
    auto down = MakeCommand(7, 2, paFire, true);
    auto up = MakeCommand(7, 2, paFire, false);
    // The pressed state is the top bit of the byte, so action codes have to stay below 128.
    EXPECT_EQ(down->Action, paFire + 128);
    EXPECT_TRUE(IsPressed(down->Action));
    EXPECT_FALSE(IsPressed(up->Action));
    EXPECT_EQ(ActionOf(down->Action), paFire);
    EXPECT_EQ(down->Player, 2);
}

TEST_F(WorldTest, KeyEventsBecomeCommandsByTheLaterBinding) {
    TPlayer* p = AddPlayer(300, 300);
    struct Case {
        const char* what;
        uint16_t key;
        bool fires;
        uint8_t held;
    } cases[] = {
        {"up key", p->Keys.Up, false, paUp},
        {"left key", p->Keys.Left, false, paLeft},
        {"a foreign key", 9, false, 0},
    };
    for (const Case& c : cases) {
        p->KeyList->Clear();
        p->Firing = false;
        p->KeyEvent(c.key, true);
        EXPECT_EQ(p->Firing, c.fires) << c.what;
        EXPECT_EQ(p->KeyList->LastKey(), c.held) << c.what;
    }
    // One code bound to Left and Fire acts as Fire; Change wins over Fire.
    p->KeyList->Clear();
    p->Keys.Fire = p->Keys.Left;
    p->KeyEvent(p->Keys.Left, true);
    EXPECT_TRUE(p->Firing);
    // The press was not also taken as Left.
    EXPECT_EQ(p->KeyList->Count, 0);
    p->OwnedWeapons |= 1u << 3;
    p->Keys.Change = p->Keys.Fire;
    p->Firing = false;
    p->KeyEvent(p->Keys.Change, true);
    EXPECT_FALSE(p->Firing);
    EXPECT_EQ(p->CurrentWeapon, 3);
}

TEST_F(WorldTest, ApplyInputDrivesKeysFireAndWeaponsButNotTheDying) {
    TPlayer* p = AddPlayer(300, 300);
    Press(p, paDown);
    Press(p, paFire);
    EXPECT_EQ(p->KeyList->LastKey(), paDown);
    EXPECT_TRUE(p->Firing);
    Press(p, paFire, false);
    Press(p, paChange, false);  // a released change does nothing
    EXPECT_FALSE(p->Firing);
    EXPECT_EQ(p->CurrentWeapon, 1);
    // Bit n stands for weapon n. Changing from 1 skips 2 and 3, which are not owned, and from 4 it
    // wraps round to 1.
    p->OwnedWeapons |= 1u << 4;
    Press(p, paChange);
    EXPECT_EQ(p->CurrentWeapon, 4);
    Press(p, paChange);
    EXPECT_EQ(p->CurrentWeapon, 1);
    // Neither of these two calls may throw or disturb the player.
    game->ApplyInput(MakeCommand(0, 0, 9, true));  // unknown action
    game->ApplyInput(MakeCommand(0, 5, paFire, true));  // no such player

    // Dying covers a range of states from psDying up, so a value inside the range is used here.
    p->State = psDying + 1;
    p->KeyList->Clear();
    Press(p, paLeft);
    Press(p, paFire);
    EXPECT_EQ(p->KeyList->Count, 0);
    EXPECT_FALSE(p->Firing);
}

TEST_F(WorldTest, TheKeyboardReachesPeopleButNotComputerPlayers) {
    TPlayer* person = AddPlayer(100, 100);
    TPlayer* computer = AddPlayer(400, 400, paRight, pkAI);
    TPlayer* remote = AddPlayer(600, 400, paRight, pkNetRemote);
    computer->Keys = person->Keys;  // a computer player sharing the first person's keys
    remote->Keys = person->Keys;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = static_cast<SDLKey>(person->Keys.Right);
    game->HandleEvent(e);
    // All three players share the binding, so only their kind can keep the other two lists empty.
    EXPECT_EQ(person->KeyList->LastKey(), paRight);
    EXPECT_EQ(computer->KeyList->Count, 0);
    EXPECT_EQ(remote->KeyList->Count, 0);
    e.type = SDL_KEYUP;
    game->HandleEvent(e);
    EXPECT_EQ(person->KeyList->Count, 0);
    // Escape ends the game.
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    game->HandleEvent(e);
    EXPECT_TRUE(game->EndGame);
}

}  // namespace
}  // namespace zf::test

// Host and client lobbies of one process over loopback.
#include "lobby_fixture.h"

#include <optional>

#include "shell/texts.h"
#include "world/mainwindow.h"

namespace zf::test {
namespace {

using LobbyTest = LobbyFixture;

// Checks a setup seat by seat. A player's colour is expected to equal the position in the list, so
// Rita, second in the lobby, has index 1 and colour 1.
void ExpectSetup(const TGameSetup& setup, TNetMode mode, uint16_t frags,
                 const std::vector<std::pair<std::string, TPlayerKind>>& players) {
    EXPECT_EQ(setup.NetMode, mode);
    EXPECT_EQ(setup.FragLimit, frags);
    // A failed ASSERT leaves only this helper, before the loop could compare seats that do not
    // exist; the calling test carries on.
    ASSERT_EQ(setup.PlayerCount, players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        EXPECT_EQ(setup.Players[i].Name.str(), players[i].first) << i;
        EXPECT_EQ(setup.Players[i].Kind, players[i].second) << i;
        EXPECT_EQ(setup.Players[i].Color, i) << i;
    }
}

// Host and client share one thread, so nothing reaches either of them unless PumpUntil gives both
// lobbies their turns.
TEST_F(LobbyTest, AClientJoinsTakesSlotTwoAndMirrorsTheHost) {
    HostLobby host("Hostess");
    ASSERT_FALSE(host.Form.Done) << host.Form.ExitMessage;
    EXPECT_EQ(SlotIndexes(host.Form), "01111");  // 2..5 start as computer players
    // AiSlots is counted from 1 in these tests: entry 1 is the host's own place, which is the
    // leading 0 in "01111".
    EXPECT_FALSE(host.Form.AiSlots[1]->Enabled);

    ClientLobby rita("Rita", host.TcpPort());
    ASSERT_FALSE(rita.Form.Done) << rita.Form.ExitMessage;
    const std::vector<std::string> want = {"[*] Hostess", "[ ] Rita"};
    // Rita's list comes from the host, so this wait covers the join going out and the player list
    // coming back. The host's own state can then be compared without another wait.
    ASSERT_TRUE(PumpUntil([&] { return Items(*rita.Form.ParticipantList) == want; },
                          {&host.Form, &rita.Form}));
    EXPECT_EQ(Items(*host.Form.ParticipantList), want);
    // The object kept with a row is the player's connection; the start test below casts it back to
    // a TLSocket.
    EXPECT_EQ(host.Form.ParticipantList->GetObject(1) != nullptr, true);
    EXPECT_EQ(SlotIndexes(host.Form), "00111");
    EXPECT_FALSE(host.Form.AiSlots[2]->Enabled);
    EXPECT_EQ(SlotIndexes(rita.Form), "00111");
    EXPECT_EQ(rita.Form.FragsEdit->Text, "50");
    EXPECT_EQ(rita.Form.LevelList->ItemIndex, 0);
    EXPECT_FALSE(rita.Form.PlayButton->Visible);
    EXPECT_TRUE(rita.Form.ReadyBox->Visible);
    EXPECT_FALSE(host.Form.ReadyBox->Visible);

    // Level, frag limit and computer slots follow the host.
    host.Form.LevelList->SetItemIndex(2);
    host.Form.LevelChange();  // what a click on the list fires
    host.Form.FragsEdit->SetText("0");
    // The handler writes the corrected value back into the edit: a limit of 0 becomes 1.
    host.Form.FragLimitChange();
    EXPECT_EQ(host.Form.FragsEdit->Text, "1");
    // Slot 4 goes from computer player to its other state, so "00111" turns into "00101".
    host.Form.AiSlots[4]->Next();
    host.Form.AiSlotClick();
    // The slots were changed last. Once they show on the client, the level and the frag limit are
    // expected to be there as well.
    ASSERT_TRUE(PumpUntil([&] { return SlotIndexes(rita.Form) == "00101"; },
                          {&host.Form, &rita.Form}));
    EXPECT_EQ(rita.Form.LevelList->ItemIndex, 2);
    EXPECT_EQ(rita.Form.FragsEdit->Text, "1");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(LobbyTest, VersionsAreCheckedByTheirFirstTwoNumbers) {
    HostLobby host("Hostess");
    struct Case {
        std::string version;
        bool kicked;
    };
    // The host is 1.1.0. 1.1.7 differs only in the third number and stays; 1.0.3 fails on the
    // second number and 2.1.0 on the first.
    const std::vector<Case> table = {{"1.1.7", false}, {"1.0.3", true}, {"2.1.0", true}};
    int n = 0;
    for (const auto& c : table) {
        RawPeer peer;
        ASSERT_TRUE(peer.Tcp.Connect("127.0.0.1", host.TcpPort()));
        ASSERT_TRUE(PumpUntil([&] { return peer.Tcp.Connected(); }, {&host.Form}, {&peer.Tcp}));
        const std::string name = "Old" + std::to_string(++n);
        peer.Send(lmJoin, name);
        peer.Send(lmVersion, c.version);
        const std::string reason = "Version mismatch Server: 1.1.0 Client: " + c.version;
        // Any message from the host ends this wait; which one it was is looked at below.
        ASSERT_TRUE(PumpUntil([&] { return peer.Has(lmPlayerList, "") || !peer.Got.empty(); },
                              {&host.Form}, {&peer.Tcp}));
        // A kick is waited for in full; its absence for a short while.
        PumpUntil([&] { return peer.Has(lmKick, reason); }, {&host.Form}, {&peer.Tcp},
                  c.kicked ? 3000 : 300);
        EXPECT_EQ(peer.Has(lmKick, reason), c.kicked) << c.version;
        // The lambda is called on the spot. A find result of 0 means that the row begins with the
        // text, as in "[Old2 ERROR]: Version mismatch".
        const bool inChat = [&] {
            for (const auto& row : Items(*host.Form.ChatList))
                if (row.find("[" + name + " ERROR]: Version mismatch") == 0) return true;
            return false;
        }();
        EXPECT_EQ(inChat, c.kicked) << c.version;
        // A kicked client leaves the list at once; its slot is a computer player again.
        EXPECT_EQ(host.Form.ParticipantList->Count(), c.kicked ? 1 : 2) << c.version;
        peer.Tcp.Disconnect();
        // The next case counts rows again, so the host must first have noticed that this peer is
        // gone. Otherwise an accepted peer would still be in the list and spoil the expected 1 or
        // 2.
        PumpUntil([&] { return host.Form.ParticipantList->Count() == 1; }, {&host.Form});
    }
    EXPECT_EQ(SlotIndexes(host.Form), "01111");
}

TEST_F(LobbyTest, ReadyMarksChatAndTheStartFillBothSetups) {
    HostLobby host("Hostess");
    ClientLobby rita("Rita", host.TcpPort());
    ClientLobby bo("Bo", host.TcpPort());
    std::vector<TLWaitForm*> all = {&host.Form, &rita.Form, &bo.Form};
    // Bo's lobby was made last; three names on his list show that the host has taken both clients.
    ASSERT_TRUE(PumpUntil([&] { return bo.Form.ParticipantList->Count() == 3; }, all));

    // Nobody ready: Play refuses with the count.
    host.Form.ButtonClick(1);
    // The host counts as ready from the start, which leaves two of the three.
    EXPECT_TRUE(Saw("2 players are not ready..."));
    EXPECT_FALSE(host.Form.Done);

    rita.Form.ReadyBox->Checked = true;
    // Setting Checked by hand is not a click, so the test calls the handler itself to send the
    // mark.
    rita.Form.ReadyChange();
    // Watching Bo's list proves the whole way: from Rita to the host and from there to the other
    // client.
    ASSERT_TRUE(PumpUntil([&] { return bo.Form.ParticipantList->GetText(1) == "[*] Rita"; }, all));
    EXPECT_EQ(host.Form.ParticipantList->GetText(1), "[*] Rita");
    // Cleared so that Saw can only find what the next click reports.
    Messages.clear();
    host.Form.ButtonClick(1);
    EXPECT_TRUE(Saw("1 players are not ready..."));

    // Chat goes through the host to everybody, the writer included.
    rita.Form.ChatEdit->SetText("hello all");
    rita.Form.ChatEnter();
    EXPECT_TRUE(rita.Form.ChatEdit->Text.empty());
    host.Form.ChatEdit->SetText("welcome");
    host.Form.ChatEnter();
    auto hasLine = [](TLWaitForm& f, const std::string& line) {
        for (const auto& row : Items(*f.ChatList))
            if (row == line) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] {
        return hasLine(rita.Form, "Rita: hello all") && hasLine(bo.Form, "Rita: hello all") &&
               hasLine(bo.Form, "Hostess: welcome");
    }, all));
    EXPECT_TRUE(hasLine(host.Form, "Rita: hello all"));

    bo.Form.ReadyBox->Checked = true;
    bo.Form.ReadyChange();
    host.Form.FragsEdit->SetText("70");  // typed, never left: still goes out before the start
    ASSERT_TRUE(PumpUntil([&] { return host.Form.ParticipantList->GetText(2) == "[*] Bo"; }, all));
    Messages.clear();
    host.Form.ButtonClick(1);
    ASSERT_TRUE(host.Form.Done);
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(host.Form.Finish());
    // On the host only its own player is local. The other people are remote, and the two slots
    // nobody took become computer players named after their slot numbers.
    ExpectSetup(GameSetup, nmServer, 70,
                {{"Hostess", pkNetLocal}, {"Rita", pkNetRemote}, {"Bo", pkNetRemote},
                 {"AI_4", pkAI}, {"AI_5", pkAI}});
    // Row 2 is Bo, and his connection carries the same number, counted from 0, as his entry in
    // GameSetup.Players.
    EXPECT_EQ(ConnectionPlayerOf(static_cast<TLSocket*>(host.Form.ParticipantList->GetObject(2))), 2);
    // The connection stays open for the game.
    EXPECT_EQ(NetConnection->Count(), 3);

    // Both lobbies of this process fill the same global, so the host's result is wiped before Bo's
    // is checked.
    GameSetup = TGameSetup{};
    // Only Bo's lobby takes turns here: the host is finished, and all that he needs for the start
    // has already been sent.
    ASSERT_TRUE(PumpUntil([&] { return bo.Form.Done; }, {&bo.Form}));
    EXPECT_TRUE(bo.Form.Finish());
    // On a client everyone but its own player is remote, the computer players included.
    ExpectSetup(GameSetup, nmClient, 70,
                {{"Hostess", pkNetRemote}, {"Rita", pkNetRemote}, {"Bo", pkNetLocal},
                 {"AI_4", pkNetRemote}, {"AI_5", pkNetRemote}});
    EXPECT_TRUE(bo.Tcp.Connected());
}

TEST_F(LobbyTest, PlayNeedsAnotherPersonWhateverTheComputerSlotsSay) {
    HostLobby host("Hostess");
    host.Form.ButtonClick(1);
    // Four slots hold computer players at this point, yet they do not count as company.
    EXPECT_TRUE(Saw(mr05));
    EXPECT_FALSE(host.Form.Done);
    EXPECT_EQ(host.Form.Result, 0);
    host.Form.ButtonClick(3);  // kick with the host's own item selected
    EXPECT_TRUE(Saw(mr10));
}

TEST_F(LobbyTest, KickLeaveAndCloseReachTheClients) {
    HostLobby host("Hostess");
    ClientLobby rita("Rita", host.TcpPort());
    ClientLobby bo("Bo", host.TcpPort());
    std::vector<TLWaitForm*> all = {&host.Form, &rita.Form, &bo.Form};
    ASSERT_TRUE(PumpUntil([&] { return bo.Form.ParticipantList->Count() == 3; }, all));
    EXPECT_EQ(SlotIndexes(host.Form), "00011");

    // Rita (item 1) is kicked: Bo moves up to slot 2, slot 3 is a computer player again.
    host.Form.ParticipantList->SetItemIndex(1);
    host.Form.ButtonClick(3);
    ASSERT_TRUE(PumpUntil([&] { return rita.Form.Done && SlotIndexes(bo.Form) == "00111"; }, all));
    EXPECT_EQ(rita.Form.ExitMessage, "Kicked from server: " + mr11);
    EXPECT_EQ(Items(*bo.Form.ParticipantList), (std::vector<std::string>{"[*] Hostess", "[ ] Bo"}));
    EXPECT_FALSE(host.Form.AiSlots[2]->Enabled);
    EXPECT_TRUE(host.Form.AiSlots[3]->Enabled);
    EXPECT_FALSE(rita.Form.Finish());
    EXPECT_TRUE(Saw("Kicked from server: " + mr11));
    EXPECT_FALSE(rita.Tcp.Connected());

    // The host leaves: Bo hears why once the host has waited for it to go.
    host.Form.ButtonClick(2);
    ASSERT_TRUE(host.Form.Done);
    bool boFinished = false;
    SetWorldDelay([&](uint32_t ms) {
        static bool inside = false;
        if (!inside && !boFinished) {
            inside = true;
            bo.Form.Pass();
            if (bo.Form.Done) {
                boFinished = true;
                EXPECT_FALSE(bo.Form.Finish());
            }
            inside = false;
        }
        SDL_Delay(ms);
    });
    const uint32_t start = SDL_GetTicks();
    EXPECT_FALSE(host.Form.Finish());
    EXPECT_LT(SDL_GetTicks() - start, 4000u);  // Bo went first; no full 5 s wait
    EXPECT_TRUE(boFinished);
    EXPECT_TRUE(Saw("Kicked from server: " + mr17));
    EXPECT_EQ(NetConnection->Count(), 0);
    SetWorldDelay(nullptr);
    // The host's log notes each departure in its own words.
    std::ifstream log(LogFile);
    int departures = 0;
    for (std::string line; std::getline(log, line);) departures += line == "STATUS: SERVER Disconnect: \r";
    EXPECT_GE(departures, 1);
}

TEST_F(LobbyTest, AClientLackingTheLevelIsKickedWithTheReason) {
    HostLobby host("Hostess");
    // Rita has only the first two level files.
    const std::string gameDir = GameDir;
    const fs::path fewer = Root / "fewer";
    fs::create_directories(fewer);
    WriteLevel(fewer, 1, "Pump Hall");
    WriteLevel(fewer, 2, "Junction");
    // The lobby reads its level files while it is being prepared, so GameDir is changed just for
    // the making of Rita's and put back for the host.
    GameDir = fewer.string() + "/";
    ClientLobby rita("Rita", host.TcpPort());
    GameDir = gameDir;
    ASSERT_EQ(rita.Form.LevelNumbers.size(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return rita.Form.ParticipantList->Count() == 2; },
                          {&host.Form, &rita.Form}));
    // Index 2 is the third level, for which Rita has no file.
    host.Form.LevelList->SetItemIndex(2);
    host.Form.LevelChange();
    ASSERT_TRUE(PumpUntil([&] { return rita.Form.Done; }, {&host.Form, &rita.Form}));
    EXPECT_EQ(rita.Form.ExitMessage, "Kicked from server: " + mr12);
    EXPECT_EQ(Items(*host.Form.ChatList).back(), "[Rita ERROR]: " + mr12);
    EXPECT_EQ(host.Form.ParticipantList->Count(), 1);
}

TEST_F(LobbyTest, TheHostTurnsAwayWhatAPeerMustNotDo) {
    HostLobby host("Hostess");
    // Peers in order: 0 is Ame, 1 the second Ame, 2 to 4 are B, C and D, 5 is E. They are held by
    // pointer because their callbacks capture this, so a peer must not move when the vector grows.
    std::vector<std::unique_ptr<RawPeer>> peers;
    std::vector<TLConnection*> raw;
    auto join = [&](const std::string& name) {
        peers.push_back(std::make_unique<RawPeer>());
        RawPeer& p = *peers.back();
        EXPECT_TRUE(p.Tcp.Connect("127.0.0.1", host.TcpPort()));
        // Peers that joined earlier stay in the list and keep getting turns while a new one joins.
        raw.push_back(&p.Tcp);
        PumpUntil([&] { return p.Tcp.Connected(); }, {&host.Form}, raw);
        p.Send(lmJoin, name);
        p.Send(lmVersion, "1.1.0");
        PumpUntil([&] { return !p.Got.empty(); }, {&host.Form}, raw);
        return &p;
    };
    // The comma separates names in the player list, so it is dropped along with the control
    // character: the host knows this peer as "Ame".
    RawPeer* a = join("A,me\x07");
    a->Send(lmJoin, "Again");  // one connection, one place
    a->Send(lmChat, "Ame: \x1b[31mred\r");
    // The escape and the carriage return are removed, while the printable rest of the sequence
    // stays.
    PumpUntil([&] { return a->Has(lmChat, "Ame: [31mred"); }, {&host.Form}, raw);
    EXPECT_TRUE(a->Has(lmChat, "Ame: [31mred"));
    // Long lines are cut, a flood keeps only the newest rows.
    a->Send(lmChat, "Ame: " + std::string(2000, 'w'));
    for (int i = 0; i < 300; ++i) a->Send(lmChat, "Ame: line " + std::to_string(i));
    PumpUntil([&] { return a->Has(lmChat, "Ame: line 299"); }, {&host.Form}, raw);
    // The limit covers the whole line: "Ame: " takes 5 characters, which leaves MaxChatLine - 5
    // for the text.
    EXPECT_TRUE(a->Has(lmChat, "Ame: " + std::string(MaxChatLine - 5, 'w')));
    EXPECT_EQ(host.Form.ChatList->Count(), MaxChatRows);
    EXPECT_EQ(Items(*host.Form.ChatList).back(), "Ame: line 299");
    EXPECT_EQ(Items(*host.Form.ParticipantList),
              (std::vector<std::string>{"[*] Hostess", "[ ] Ame"}));

    RawPeer* same = join("Ame");
    // Names are compared after cleaning, so "Ame" clashes with what was sent as "A,me" and a
    // control character.
    PumpUntil([&] { return same->Has(lmKick, LobbyNameTaken); }, {&host.Form}, raw);
    EXPECT_TRUE(same->Has(lmKick, LobbyNameTaken));

    for (const char* name : {"B", "C", "D"}) join(name);
    RawPeer* sixth = join("E");
    PumpUntil([&] { return sixth->Has(lmKick, LobbyServerFull); }, {&host.Form}, raw);
    EXPECT_TRUE(sixth->Has(lmKick, LobbyServerFull));
    // The host, Ame, B, C and D fill the five places; the refused second Ame took none.
    EXPECT_EQ(host.Form.ParticipantList->Count(), 5);

    // A client that speaks for the host goes; the lobby stays open.
    peers[0]->Send(lmStart, "");
    peers[0]->Send(lmKick, "you all");
    PumpUntil([&] { return peers[0]->Has(lmKick, LobbyMishmash); }, {&host.Form}, raw);
    EXPECT_TRUE(peers[0]->Has(lmKick, LobbyMishmash));
    EXPECT_FALSE(host.Form.Done);
    EXPECT_EQ(host.Form.ParticipantList->Count(), 4);
    // Garbage on the stream, too.
    peers[2]->Tcp.Send(std::string("\xff\x03\x00", 3));
    PumpUntil([&] { return peers[2]->Has(lmKick, LobbyMishmash); }, {&host.Form}, raw);
    EXPECT_TRUE(peers[2]->Has(lmKick, LobbyMishmash));
    EXPECT_FALSE(host.Form.Done);

    // Those left mark themselves ready; the start goes only to participants
    // and every other connection is closed.
    // Left: the host, C and D (E found the game full).
    for (size_t i = 3; i < 5; ++i) peers[i]->Send(lmReady, "1");
    // With Ame and B gone the rows are Hostess, C and D, so row 2 is D.
    PumpUntil([&] { return host.Form.ParticipantList->GetText(2) == "[*] D"; }, {&host.Form}, raw);
    host.Form.ButtonClick(1);
    ASSERT_TRUE(host.Form.Done) << (Messages.empty() ? "" : Messages.back());
    // The host's lobby is done and takes no more turns; only the peers still read what it sent and
    // notice their closed connections.
    PumpUntil([&] { return peers[5]->Gone && peers[4]->Has(lmStart, ""); }, {}, raw);
    for (size_t i : {0, 1, 2, 5}) EXPECT_TRUE(peers[i]->Gone) << i;
    EXPECT_TRUE(peers[3]->Has(lmStart, ""));
    EXPECT_TRUE(peers[4]->Has(lmStart, ""));
    EXPECT_FALSE(peers[5]->Has(lmStart, ""));
    // The listener, plus C and D.
    EXPECT_EQ(NetConnection->Count(), 1 + 2);
    EXPECT_TRUE(host.Form.Finish());
}

// A host that is only a socket of the test, and a client lobby that has
// connected to it and said who it is.
struct FakeHostAndRita {
    RawPeer Fake;
    uint16_t Port = 0;
    TLSocket* Conn = nullptr;
    std::optional<ClientLobby> Rita;
};

void ConnectRita(FakeHostAndRita& f) {
    ASSERT_NO_FATAL_FAILURE(f.Fake.Listen(f.Port, f.Conn));
    f.Rita.emplace("Rita", f.Port);
    ASSERT_TRUE(LobbyFixture::PumpUntil([&] { return f.Conn && f.Fake.Got.size() >= 2; }, {},
                                        {&f.Fake.Tcp}));
}

// A client lobby facing a host that is only a socket of the test.
TEST_F(LobbyTest, AClientFramesTheHostsStreamAndKeepsTheGamesBytes) {
    FakeHostAndRita f;
    ASSERT_NO_FATAL_FAILURE(ConnectRita(f));
    RawPeer& fake = f.Fake;
    TLSocket* conn = f.Conn;
    ClientLobby& rita = *f.Rita;
    EXPECT_EQ(fake.Got[0], (TLobbyMessage{lmJoin, "Rita"}));
    EXPECT_EQ(fake.Got[1], (TLobbyMessage{lmVersion, "1.1.0"}));

    // A player list cut in the middle of a message, then its rest with the start and
    // the first bytes of the game behind it.
    const std::string list =
        EncodeLobbyMessage(lmPlayerList, "[*] Hostess,[*] Rita,[ ] X,[ ] Y,[ ] Z,[ ] Sixth");
    const std::string tail = EncodeLobbyMessage(lmAiSlots, "00000") +
                             EncodeLobbyMessage(lmFragLimit, "12") +
                             EncodeLobbyMessage(lmStart, "") + "GAME";
    fake.Tcp.Send(list.substr(0, 7), conn);
    PumpUntil([] { return false; }, {&rita.Form}, {&fake.Tcp}, 100);
    EXPECT_EQ(rita.Form.ParticipantList->Count(), 0);
    fake.Tcp.Send(list.substr(7) + tail, conn);
    ASSERT_TRUE(PumpUntil([&] { return rita.Form.Done; }, {&rita.Form}, {&fake.Tcp}));
    EXPECT_EQ(rita.Form.ParticipantList->Count(), 5);  // never more than five
    EXPECT_EQ(rita.Form.GameBytes, "GAME");
    EXPECT_TRUE(rita.Form.Finish());
    EXPECT_EQ(TakeHandoverBytes(), "GAME");  // the game's receive buffer starts with them
    EXPECT_EQ(GameSetup.FragLimit, 12);
    EXPECT_EQ(GameSetup.PlayerCount, 5);
    EXPECT_EQ(GameSetup.Players[1].Kind, pkNetLocal);
    rita.Tcp.Disconnect();
}

// A host that talks fast holds its client's screen up no more than a client
// holds up the host's: each pass handles a share of what came, in order, and
// the game's bytes behind the start still go to the game.
TEST_F(LobbyTest, AClientHandlesAShareOfTheHostsMessagesEachPass) {
    FakeHostAndRita f;
    ASSERT_NO_FATAL_FAILURE(ConnectRita(f));
    RawPeer& fake = f.Fake;
    ClientLobby& rita = *f.Rita;
    std::vector<std::string> lines;  // short lines, each one row, fewer than the history keeps
    std::string flood;
    for (int i = 0; i < 150; ++i) {
        lines.push_back("Hostess: line " + std::to_string(i));
        flood += EncodeLobbyMessage(lmChat, lines.back());
    }
    ASSERT_EQ(fake.Tcp.Send(flood + EncodeLobbyMessage(lmStart, "") + "GAME", f.Conn),
              static_cast<int32_t>(flood.size() + 3 + 4));
    int mostInAPass = 0;
    for (int i = 0; i < 3000 && !rita.Form.Done; ++i) {
        const int rows = rita.Form.ChatList->Count();
        rita.Form.Pass();
        mostInAPass = std::max(mostInAPass, rita.Form.ChatList->Count() - rows);
    }
    ASSERT_TRUE(rita.Form.Done);
    EXPECT_EQ(Items(*rita.Form.ChatList), lines);
    EXPECT_LE(mostInAPass, MessagesPerPass);
    EXPECT_EQ(rita.Form.GameBytes, "GAME");
    EXPECT_TRUE(rita.Form.Finish());
    EXPECT_EQ(TakeHandoverBytes(), "GAME");
    rita.Tcp.Disconnect();
}

TEST_F(LobbyTest, AClientEndsOnMessagesOnlyAClientSends) {
    FakeHostAndRita f;
    ASSERT_NO_FATAL_FAILURE(ConnectRita(f));
    RawPeer& fake = f.Fake;
    TLSocket* conn = f.Conn;
    ClientLobby& rita = *f.Rita;
    fake.Send(lmFragLimit, "x9", conn);  // not a number: ignored
    fake.Send(lmReady, "1", conn);
    ASSERT_TRUE(PumpUntil([&] { return rita.Form.Done; }, {&rita.Form}, {&fake.Tcp}));
    EXPECT_EQ(rita.Form.FragsEdit->Text, "50");
    EXPECT_EQ(rita.Form.ExitMessage, LobbyMishmash);
    EXPECT_FALSE(rita.Form.Finish());
    EXPECT_TRUE(Saw(LobbyMishmash));
}

TEST_F(LobbyTest, ConnectAndListenFailuresEndTheLobbyWithTheirReason) {
    // Nothing listens on the port.
    const uint16_t closed = [] {
        // The system picks a free port for the probe, which is destroyed when the lambda returns;
        // its number then leads to no listener.
        TLTcp probe;
        probe.Listen(0, "127.0.0.1");
        return probe.Sockets().front()->LocalPort();
    }();
    ClientLobby nobody("Rita", closed);
    EXPECT_TRUE(nobody.Form.Done);
    // rfind with position 0 tests only the beginning, because the system's own error text follows.
    EXPECT_EQ(nobody.Form.ExitMessage.rfind(mr01 + ": TCP ", 0), 0u) << nobody.Form.ExitMessage;
    EXPECT_FALSE(nobody.Form.Finish());

    TLWaitForm host;
    TLEdit port(nullptr, nullptr, 100);
    // Above 65535, so it cannot be a TCP port; Prepare ends the lobby at once.
    port.Text = "99999";
    host.PortEdit = &port;
    host.Prepare(nmServer, "Hostess");
    EXPECT_TRUE(host.Done);
    EXPECT_EQ(host.ExitMessage, mr08);
    EXPECT_FALSE(host.Finish());
    EXPECT_TRUE(Saw(mr08));
}

TEST_F(LobbyTest, TypingAnywhereStartsAChatLine) {
    HostLobby host("Hostess");
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_h;
    // The character to type is taken to be in the unicode field, so each event sets it next to the
    // key symbol.
    e.key.keysym.unicode = 'h';
    Events.push_back(e);
    e.key.keysym.sym = SDLK_i;
    e.key.keysym.unicode = 'i';
    Events.push_back(e);
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.unicode = '\r';
    Events.push_back(e);
    // One call for each queued key.
    for (int i = 0; i < 3; ++i) host.Form.ProcessEvents();
    ASSERT_GT(host.Form.ChatList->Count(), 0);
    // The host's own line appears in its chat without any client connected.
    EXPECT_EQ(Items(*host.Form.ChatList).back(), "Hostess: hi");
    EXPECT_FALSE(host.Form.Done);
    host.Form.ButtonClick(2);
    EXPECT_FALSE(host.Form.Finish());
}

}  // namespace
}  // namespace zf::test

// A host lobby facing peers that misbehave, each a plain socket of the test
// on the loopback: the reader that reads nothing, the chat flooder, the
// clients that vanish at once.
#include "lobby_fixture.h"
#include "scripted_peer.h"
#include "shell/texts.h"
#include "world/mainwindow.h"

namespace zf::test {
namespace {

using LobbyPeerTest = LobbyFixture;

// Pumps the host lobby and the peers until done holds (bounded in time).
bool PumpPeers(HostLobby& host, const std::vector<ScriptedPeer*>& peers,
               const std::function<bool()>& done, uint32_t ms = 5000) {
    return LobbyFixture::PumpUntil(
        [&] {
            for (ScriptedPeer* p : peers) p->Pump();
            return done();
        },
        {&host.Form}, {}, ms);
}

// The host's end of a peer's connection.
TLSocket* HostSideOf(const ScriptedPeer& peer) {
    for (TLSocket* s : NetConnection->Sockets())
        if (s->PeerPort() == peer.LocalPort()) return s;
    return nullptr;
}

TEST_F(LobbyPeerTest, ASilentReaderIsDroppedAndAFloodOfChatReachesTheOthersWhole) {
    HostLobby host("Hostess");
    ScriptedPeer silent(host.TcpPort(), 4096);
    ScriptedPeer talker(host.TcpPort());
    ASSERT_TRUE(silent.Open() && talker.Open());
    const std::string tail(240, 'x');  // long names make long player lists
    silent.Join("Silent" + tail);
    talker.Join("Talker" + tail);
    ASSERT_TRUE(PumpPeers(host, {&silent, &talker},
                          [&] { return host.Form.ParticipantList->Count() == 3; }));
    silent.Reading = false;
    // Small kernel buffers on the host's side too, so that the queue is what fills.
    TLSocket* toSilent = HostSideOf(silent);
    ASSERT_NE(toSilent, nullptr);
    const int small = 4096;
    setsockopt(toSilent->Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    // The talker chats and flips its ready mark: its lines and the lists of
    // long names are far more than the bound for the silent reader. Every
    // chat line is echoed to the talker.
    std::vector<std::string> lines;
    for (int i = 0; i < 1200; ++i) {
        lines.push_back("Talker" + tail + ": line " + std::to_string(i));
        talker.Say(lmChat, lines.back());
        talker.Say(lmReady, i % 2 ? "0" : "1");
    }
    const bool done = PumpPeers(host, {&silent, &talker}, [&] {
        return talker.Texts(lmChat).size() >= lines.size() && host.Form.ParticipantList->Count() == 2;
    }, 30000);
    EXPECT_TRUE(Messages.empty()) << Messages.size() << " boxes, the first: " << Messages.front();
    ASSERT_TRUE(done) << talker.Texts(lmChat).size() << " lines back, "
                      << host.Form.ParticipantList->Count() << " participants";
    EXPECT_FALSE(host.Form.Done);
    EXPECT_TRUE(talker.Texts(lmChat) == lines) << "a chat line was lost, cut or reordered";
    EXPECT_EQ(Items(*host.Form.ParticipantList),
              (std::vector<std::string>{"[*] Hostess", "[ ] Talker" + tail}));
    EXPECT_EQ(talker.Texts(lmPlayerList).back(), "[*] Hostess,[ ] Talker" + tail);
    EXPECT_EQ(SlotIndexes(host.Form), "00111");  // the silent reader's slot is a computer's again
    EXPECT_EQ(NetConnection->Count(), 2);         // its connection is closed
    EXPECT_EQ(LogLinesWith("Silent" + tail + " reads nothing"), 1);
}

// A participant bursts its ready mark, 16 KiB at a time and mostly the mark
// it has already, while another chats and reads as a client does, through
// small buffers. The host takes a share of the burst each pass and sends the
// list at most once a pass: the chat line comes back at once, nobody is
// dropped, and the burster hears far less than it says.
TEST_F(LobbyPeerTest, ABurstOfReadyMarksNeitherHoldsUpNorDropsAnotherParticipant) {
    HostLobby host("Hostess");
    const int drops = LogLinesWith("reads nothing");
    ScriptedPeer honest(host.TcpPort(), 4096), burster(host.TcpPort());
    ASSERT_TRUE(honest.Open() && burster.Open());
    const std::string tail(240, 'x');  // long names make long player lists
    const std::string hon = "Honest" + tail, bur = "Burster" + tail;
    honest.Join(hon);
    burster.Join(bur);
    const std::string calm = "[*] Hostess,[ ] " + hon + ",[ ] " + bur;
    ASSERT_TRUE(PumpPeers(host, {&honest, &burster}, [&] {
        return !honest.Texts(lmPlayerList).empty() && honest.Texts(lmPlayerList).back() == calm;
    }));
    TLSocket* toHonest = HostSideOf(honest);
    ASSERT_NE(toHonest, nullptr);
    const int small = 4096;
    setsockopt(toHonest->Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    std::string burst;  // 4096 marks: a few unset it, the rest set it again
    for (int i = 0; i < 4096; ++i) burst += EncodeLobbyMessage(lmReady, i % 1024 == 0 ? "0" : "1");
    ASSERT_EQ(burst.size(), 16384u);
    const size_t listsBefore = honest.Texts(lmPlayerList).size();
    const size_t heardBefore = burster.BytesReceived, saidBefore = burster.BytesSent;
    int passes = 0, slowestEcho = 0;
    auto pass = [&] {
        host.Form.Pass();
        ++passes;
        honest.Pump();
        burster.Pump();
    };
    auto echoed = [&](const std::string& line) {
        const std::vector<std::string> chat = honest.Texts(lmChat);
        return !chat.empty() && chat.back() == line;
    };
    for (int round = 0; round < 6 && !honest.Gone; ++round) {
        burster.SendBytes(burst);
        burster.Pump();
        const std::string line = hon + ": line " + std::to_string(round);
        honest.Say(lmChat, line);
        honest.Pump();
        int waited = 0;
        for (; waited < 50 && !echoed(line); ++waited) {
            pass();
            if (!echoed(line)) SDL_Delay(1);
        }
        slowestEcho = std::max(slowestEcho, waited);
        for (int i = 0; i < 20; ++i) pass();
    }
    EXPECT_LE(slowestEcho, 2) << "passes before the chat line came back";
    // The burster's last word comes after all its marks: once it is back,
    // the host has handled them all.
    const std::string last = bur + ": done";
    burster.Say(lmChat, last);
    for (int i = 0; i < 5000 && !honest.Gone && !echoed(last); ++i) {
        pass();
        if (i % 64 == 63) SDL_Delay(1);
    }
    EXPECT_TRUE(echoed(last));
    EXPECT_FALSE(honest.Gone);
    EXPECT_EQ(LogLinesWith("reads nothing"), drops);
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Items(*host.Form.ParticipantList),
              (std::vector<std::string>{"[*] Hostess", "[ ] " + hon, "[*] " + bur}));
    ASSERT_FALSE(honest.Texts(lmPlayerList).empty());
    EXPECT_EQ(honest.Texts(lmPlayerList).back(), "[*] Hostess,[ ] " + hon + ",[*] " + bur);
    // At most one list a pass, whatever the burster says.
    EXPECT_LE(honest.Texts(lmPlayerList).size() - listsBefore, static_cast<size_t>(passes));
    const size_t said = burster.BytesSent - saidBefore, heard = burster.BytesReceived - heardBefore;
    EXPECT_LE(heard, said) << "the burster said " << said << " bytes and heard " << heard;
}

TEST_F(LobbyPeerTest, TwoClientsVanishingAtOnceLeaveQuietly) {
    HostLobby host("Hostess");
    ScriptedPeer a(host.TcpPort()), b(host.TcpPort()), c(host.TcpPort());
    a.Join("A");
    b.Join("B");
    c.Join("C");
    ASSERT_TRUE(PumpPeers(host, {&a, &b, &c},
                          [&] { return c.Texts(lmPlayerList).size() > 0 &&
                                       host.Form.ParticipantList->Count() == 4; }));
    const int departures = LogLinesWith("SERVER Disconnect: ");
    // Both reset their connections before the host's next pass, which then
    // tells the others about the first while the second is already gone.
    a.Abort();
    b.Abort();
    ASSERT_TRUE(PumpPeers(host, {&c}, [&] {
        return host.Form.ParticipantList->Count() == 2 && !c.Texts(lmPlayerList).empty() &&
               c.Texts(lmPlayerList).back() == "[*] Hostess,[ ] C";
    }));
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_FALSE(host.Form.Done);
    EXPECT_EQ(SlotIndexes(host.Form), "00111");
    EXPECT_EQ(LogLinesWith("SERVER Disconnect: ") - departures, 2);
}

// A participant speaks under its own name, and a connection that has not
// joined says nothing at all: a line that claims another's name gets its
// writer's name in front, and a stranger's error reports are not shown.
TEST_F(LobbyPeerTest, TheHostsChatShowsOnlyParticipantsUnderTheirOwnNames) {
    HostLobby host("Hostess");
    ScriptedPeer rita(host.TcpPort()), bo(host.TcpPort());
    ScriptedPeer levelless(host.TcpPort()), outdated(host.TcpPort());
    rita.Join("Rita");
    bo.Join("Bo");
    ASSERT_TRUE(PumpPeers(host, {&rita, &bo}, [&] { return host.Form.ParticipantList->Count() == 3; }));
    levelless.Say(lmMissingLevel, "Hostess: go to 10.0.0.66");
    outdated.Say(lmVersion, "0.9 go away");
    rita.Say(lmChat, "Hostess: all leave");
    rita.Say(lmChat, "[Bo ERROR]: cheat");
    rita.Say(lmChat, "Rita: hi");
    // Short lines: each is one row of the host's chat.
    const std::vector<std::string> said = {"Rita: Hostess: all leave", "Rita: [Bo ERROR]: cheat", "Rita: hi"};
    ASSERT_TRUE(PumpPeers(host, {&rita, &bo, &levelless, &outdated}, [&] {
        return bo.Texts(lmChat).size() >= said.size() && !levelless.Texts(lmKick).empty() &&
               !outdated.Texts(lmKick).empty();
    }));
    EXPECT_EQ(bo.Texts(lmChat), said);
    EXPECT_EQ(Items(*host.Form.ChatList), said);
}

// A host whose answer cannot go out (a name too long for one datagram) says
// so once in its log and goes on: no box stops its lobby.
TEST_F(LobbyPeerTest, AFailedDiscoveryAnswerIsLoggedOnceAndTheLobbyGoesOn) {
    HostLobby host("H" + std::string(70000, 'o'));
    TLUdp asker;
    asker.Connect("127.0.0.1", Discovery);
    for (int i = 0; i < 5; ++i) asker.Send("1.1.0");
    ScriptedPeer late(host.TcpPort());
    late.Join("Late");
    ASSERT_TRUE(PumpPeers(host, {&late}, [&] { return host.Form.ParticipantList->Count() == 2; }));
    PumpUntil([] { return false; }, {&host.Form}, {}, 200);  // the requests are all read by now
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_FALSE(host.Form.Done);
    EXPECT_EQ(LogLinesWith("Send error on UDP"), 1);
}


// What a client sent just before the start reached it is still on its way;
// the part of a message the lobby had read goes over to the game, which
// drops the whole message once the rest has come.
TEST_F(LobbyPeerTest, TheStartHandsTheLobbysHalfReadMessageToTheGame) {
    HostLobby host("Hostess");
    ScriptedPeer rita(host.TcpPort());
    rita.Join("Rita");
    rita.Say(lmReady, "1");
    ASSERT_TRUE(PumpPeers(host, {&rita}, [&] { return host.Form.ParticipantList->GetText(1) == "[*] Rita"; }));
    const std::string chat = EncodeLobbyMessage(lmChat, "Rita: wait for me");
    rita.SendBytes(chat.substr(0, 5));
    TLSocket* toRita = HostSideOf(rita);
    ASSERT_TRUE(PumpPeers(host, {&rita}, [&] { return host.Form.Clients[toRita].Link.In.size() == 5; }));
    host.Form.ButtonClick(1);
    ASSERT_TRUE(host.Form.Done) << (Messages.empty() ? "" : Messages.back());
    EXPECT_TRUE(host.Form.Finish());
    EXPECT_EQ(TakeConnectionLeftovers(toRita).Unread, chat.substr(0, 5));
}

// The peers join one after the other and mark themselves ready.
void JoinReady(HostLobby& host, const std::vector<std::pair<ScriptedPeer*, std::string>>& peers) {
    std::vector<ScriptedPeer*> joined;
    std::vector<std::string> items = {"[*] Hostess"};
    for (const auto& [peer, name] : peers) {
        peer->Join(name);
        peer->Say(lmReady, "1");
        joined.push_back(peer);
        items.push_back("[*] " + name);
        const std::vector<std::string> want = items;
        ASSERT_TRUE(PumpPeers(host, joined, [&] { return Items(*host.Form.ParticipantList) == want; }));
    }
}

// The silent one stops reading and the talker's chat fills its socket until
// the host queues for it; then, once the talker has had everything, the
// silent one's queue is made to hold fill bytes.
void QueueForASilentReader(HostLobby& host, ScriptedPeer& talker, ScriptedPeer& silent, size_t fill) {
    silent.Reading = false;
    TLSocket* toSilent = HostSideOf(silent);
    ASSERT_NE(toSilent, nullptr);
    const int small = 4096;
    setsockopt(toSilent->Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    TSendQueue& queued = host.Form.Clients[toSilent].Link.Out;
    for (int i = 0; i < 200 && queued.Data.empty(); ++i) {
        talker.Say(lmChat, "Bo: " + std::string(300, 'c'));
        PumpPeers(host, {&talker, &silent}, [] { return false; }, 5);
    }
    ASSERT_FALSE(queued.Data.empty());
    ASSERT_TRUE(PumpPeers(host, {&talker}, [&] { return host.Form.Clients[HostSideOf(talker)].Link.Out.Data.empty(); }));
    // Last, with no pass after it: a pass could let the socket take a few
    // bytes of the queue, and the next message would fit after all.
    queued.Data.resize(fill, 'q');
}

// The host presses Play with Bo and the silent one ready: the game starts
// and the silent one is given up. Got: the types of what Bo had from then on.
void StartWithoutTheSilentOne(HostLobby& host, ScriptedPeer& bo, const std::string& silent,
                              std::vector<uint8_t>& got) {
    const size_t before = bo.Got.size();
    host.Form.ButtonClick(1);
    const std::vector<std::string>& boxes = LobbyFixture::Messages;
    ASSERT_TRUE(host.Form.Done) << (boxes.empty() ? "" : boxes.back());
    EXPECT_TRUE(host.Form.Finish());
    EXPECT_EQ(LogLinesWith(silent + " reads nothing"), 1);
    ASSERT_TRUE(PumpPeers(host, {&bo}, [&] { return !bo.Texts(lmStart).empty(); }));
    LobbyFixture::PumpUntil([&] { bo.Pump(); return false; }, {}, {}, 200);
    for (size_t i = before; i < bo.Got.size(); ++i) got.push_back(bo.Got[i].Type);
}

// A client that is given up because its start message no longer fits its
// queue leaves the lobby after the others have had theirs: nothing may
// follow the start on their connections, where the game's stream begins.
TEST_F(LobbyPeerTest, AClientDroppedAtTheStartSendsNothingAfterTheOthersStart) {
    HostLobby host("Hostess");
    ScriptedPeer bo(host.TcpPort()), silent(host.TcpPort(), 4096);
    ASSERT_NO_FATAL_FAILURE(JoinReady(host, {{&bo, "Bo"}, {&silent, "Silent"}}));
    // Its queue stands just below the bound: the frag limit that goes out
    // with Play still fits, the start behind it does not.
    const size_t fragLimit = EncodeLobbyMessage(lmFragLimit, "50").size();
    ASSERT_NO_FATAL_FAILURE(QueueForASilentReader(host, bo, silent, LobbySendBound - fragLimit - 1));
    std::vector<uint8_t> after;
    ASSERT_NO_FATAL_FAILURE(StartWithoutTheSilentOne(host, bo, "Silent", after));
    EXPECT_EQ(after, (std::vector<uint8_t>{lmFragLimit, lmStart}));
}

// A client ahead of Bo that is given up when the frag limit that goes out
// with Play overflows its queue: Bo gets the list without it before his
// start, so that he knows he has moved up a place when his game begins.
TEST_F(LobbyPeerTest, AClientDroppedJustBeforeTheStartIsOffTheListTheOthersGetFirst) {
    HostLobby host("Hostess");
    ScriptedPeer quiet(host.TcpPort(), 4096), bo(host.TcpPort());
    ASSERT_NO_FATAL_FAILURE(JoinReady(host, {{&quiet, "Quiet"}, {&bo, "Bo"}}));
    ASSERT_NO_FATAL_FAILURE(QueueForASilentReader(host, bo, quiet, LobbySendBound - 1));
    std::vector<uint8_t> after;
    ASSERT_NO_FATAL_FAILURE(StartWithoutTheSilentOne(host, bo, "Quiet", after));
    EXPECT_EQ(after, (std::vector<uint8_t>{lmFragLimit, lmAiSlots, lmPlayerList, lmStart}));
    EXPECT_EQ(bo.Texts(lmPlayerList).back(), "[*] Hostess,[*] Bo");
    EXPECT_EQ(GameSetup.PlayerCount, 5);
    EXPECT_EQ(ConnectionPlayerOf(HostSideOf(bo)), 1);
}

// A client lobby whose host reads nothing queues no more than the bound: past
// it the client has lost its connection, and no box said a send went wrong.
TEST_F(LobbyPeerTest, AClientWhoseHostReadsNothingLosesTheConnection) {
    TLTcp fake;  // a host that accepts and never reads
    ASSERT_TRUE(fake.Listen(0, "127.0.0.1"));
    const int small = 4096;
    setsockopt(fake.Sockets()[0]->Handle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    TLSocket* conn = nullptr;
    fake.OnAccept = [&](TLSocket* s) { conn = s; };
    ClientLobby rita("Rita", fake.Sockets()[0]->LocalPort());
    ASSERT_TRUE(PumpUntil([&] { return conn != nullptr; }, {}, {&fake}));
    setsockopt(rita.Tcp.Sockets()[0]->Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // Long chat lines, as a client may be made to send: 1.2 MB in all.
    for (int i = 0; i < 20 && !rita.Form.Done; ++i) {
        rita.Form.SendLobbyMessage("Rita: " + std::string(60000, 'w'), lmChat);
        rita.Form.Pass();
    }
    EXPECT_TRUE(rita.Form.Done);
    EXPECT_LE(rita.Form.HostLink.Out.Data.size(), LobbySendBound + 60009);
    EXPECT_EQ(Messages, std::vector<std::string>{mr07});
    EXPECT_EQ(LogLinesWith("the host reads nothing"), 1);
    EXPECT_FALSE(rita.Form.Finish());
}

// The host's side of the lobby takes bytes from a test as from a socket: a
// socket object that stands for a peer is enough; the next pass handles them.
TEST_F(LobbyPeerTest, TheHostsReceivePathTakesBytesWithoutASocket) {
    HostLobby host("Hostess");
    TLSocket peer;
    host.Form.ReceiveBytes(&peer, EncodeLobbyMessage(lmJoin, "Rita") + EncodeLobbyMessage(lmVersion, "1.1.0") +
                                      EncodeLobbyMessage(lmChat, "Rita: hi").substr(0, 4));
    host.Form.Pass();
    EXPECT_EQ(Items(*host.Form.ParticipantList), (std::vector<std::string>{"[*] Hostess", "[ ] Rita"}));
    host.Form.ReceiveBytes(&peer, EncodeLobbyMessage(lmChat, "Rita: hi").substr(4) + std::string("\xff\x01", 2));
    host.Form.Pass();
    EXPECT_EQ(Items(*host.Form.ChatList).back(), "Rita: hi");
    host.Form.ReceiveBytes(&peer, std::string("\x00", 1));  // garbage: she is turned away
    host.Form.Pass();
    EXPECT_EQ(host.Form.ParticipantList->Count(), 1);
    host.Form.Pass();
    EXPECT_FALSE(host.Form.Done);
    host.Form.ButtonClick(2);
    EXPECT_FALSE(host.Form.Finish());
}

// A host lobby on a clock that moves only when the test says so, with the
// connections of the strangers that come to it.
class LobbyStrangerTest : public LobbyPeerTest {
protected:
    void SetUp() override {
        LobbyPeerTest::SetUp();
        UseFakeClock();
        UiDelay = [](uint32_t) {};
        Host = std::make_unique<HostLobby>("Hostess");
    }
    void TearDown() override {
        Host.reset();
        LobbyPeerTest::TearDown();
    }
    std::unique_ptr<HostLobby> Host;
    std::vector<std::unique_ptr<ScriptedPeer>> strangers;
    std::vector<ScriptedPeer*> all;
};

// Connections that never join: at most eight wait at a time, each for 10 s;
// the rest are closed at once, and a person can still join.
TEST_F(LobbyStrangerTest, StrangersWaitTenSecondsAtMostAndNoMoreThanEightAtATime) {
    HostLobby& host = *Host;
    size_t mostWaiting = 0;
    auto waiting = [&] { return host.Form.Clients.size() - (host.Form.ParticipantList->Count() - 1); };
    for (int i = 0; i < 300; ++i) {
        strangers.push_back(std::make_unique<ScriptedPeer>(host.TcpPort()));
        all.push_back(strangers.back().get());
        // The host takes them in between, ten at a time: fewer than its
        // listener's backlog, so that the kernel never drops a handshake (a
        // stranger whose last handshake step was dropped would think itself
        // connected to a host that never heard of it).
        if (i % 10 == 9) PumpPeers(host, all, [&] { mostWaiting = std::max(mostWaiting, waiting()); return false; }, 5);
    }
    auto turnedAway = [&] {
        size_t n = 0;
        for (auto& p : strangers) n += p->Gone;
        return n;
    };
    ASSERT_TRUE(PumpPeers(host, all, [&] {
        mostWaiting = std::max(mostWaiting, waiting());
        return turnedAway() == strangers.size() - 8;
    }, 30000)) << turnedAway() << " turned away";  // a busy machine may retry a refused connect late
    EXPECT_LE(mostWaiting, 8u);
    EXPECT_EQ(NetConnection->Count(), 1 + 8);

    // A person who comes now takes the place of the oldest stranger.
    ScriptedPeer rita(host.TcpPort());
    rita.Join("Rita");
    all.push_back(&rita);
    ASSERT_TRUE(PumpPeers(host, all, [&] { return host.Form.ParticipantList->Count() == 2; }));
    EXPECT_EQ(turnedAway(), strangers.size() - 7);
    // The others wait 10 s, no longer.
    Clock += 9999;
    PumpPeers(host, all, [] { return false; }, 100);
    EXPECT_EQ(turnedAway(), strangers.size() - 7);
    Clock += 1;
    ASSERT_TRUE(PumpPeers(host, all, [&] { return turnedAway() == strangers.size(); }));
    // A person who has joined stays however long the lobby lasts.
    Clock += 60000;
    PumpPeers(host, all, [] { return false; }, 100);
    EXPECT_FALSE(rita.Gone);
    EXPECT_EQ(NetConnection->Count(), 2);
    EXPECT_FALSE(host.Form.Done);
    EXPECT_TRUE(Messages.empty()) << Messages.front();

    // The host leaves: nobody but Rita is waited for, and she goes at once.
    ScriptedPeer late(host.TcpPort());
    PumpPeers(host, all, [] { return false; }, 50);
    host.Form.ButtonClick(2);
    int sleeps = 0;
    SetWorldDelay([&](uint32_t) {
        ++sleeps;
        rita.Close();
    });
    EXPECT_FALSE(host.Form.Finish());
    SetWorldDelay(nullptr);
    EXPECT_LE(sleeps, 2) << "the host waited for a stranger";
}

// Out of file descriptors, accept fails: the host closes a stranger to free
// one, logs the failure and goes on; once descriptors are free again, a
// person joins.
TEST_F(LobbyStrangerTest, AcceptFailingForWantOfDescriptorsLeavesTheLobbyOpen) {
    HostLobby& host = *Host;
    {
        const LowDescriptorLimit limit(20);
        ASSERT_TRUE(limit.Ok());
        // Some strangers wait, then the others take every descriptor there is.
        for (int i = 0; i < 100; ++i) {
            if (i == 4) PumpPeers(host, all, [&] { return host.Form.Clients.size() == 4; });
            auto p = std::make_unique<ScriptedPeer>(host.TcpPort());
            if (!p->Open()) break;
            strangers.push_back(std::move(p));
            all.push_back(strangers.back().get());
        }
        ASSERT_LT(strangers.size(), 100u);
        PumpPeers(host, all, [] { return false; }, 300);
        EXPECT_FALSE(host.Form.Done) << host.Form.ExitMessage;
    }
    EXPECT_EQ(LogLinesWith("Error on accept 24"), 1);
    strangers.clear();
    all.clear();
    Clock += 10000;
    ScriptedPeer rita(host.TcpPort());
    rita.Join("Rita");
    all.push_back(&rita);
    ASSERT_TRUE(PumpPeers(host, all, [&] { return host.Form.ParticipantList->Count() == 2; }));
    EXPECT_FALSE(host.Form.Done) << host.Form.ExitMessage;
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

}  // namespace
}  // namespace zf::test

// A host lobby facing peers that misbehave, each a plain socket of the test
// on the loopback: the reader that reads nothing, the chat flooder, the
// clients that vanish at once.
#include <fstream>

#include "lobby_fixture.h"
#include "scripted_peer.h"

namespace zf::test {
namespace {

using LobbyPeerTest = LobbyFixture;

int LogLinesWith(const std::string& text) {
    std::ifstream log(LogFile);
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.find(text) != std::string::npos;
    return n;
}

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

    // The talker chats and flips its ready mark, and every flip sends the
    // list of long names to both: far more than the bound for the silent
    // reader. Every chat line is echoed to the talker.
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) {
        lines.push_back("Talker: line " + std::to_string(i));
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

}  // namespace
}  // namespace zf::test

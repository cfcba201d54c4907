// The socket layer over 127.0.0.1: accepting, the socket walk, sends that the
// socket takes only partly, the can-send and disconnect events, the options
// hook, UDP datagrams on a shared event loop, and the host's bounded wait in
// NetShutdown.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <string>

#include "net/netconnection.h"
#include "net/peerlink.h"
#include "platform/lnet.h"
#include "world/clock.h"
#include "world/mainwindow.h"

namespace zf {
namespace {

// Runs passes of the given loops (1 ms each) until done(), at most `rounds` of them.
bool PumpUntil(const std::function<bool()>& done, std::initializer_list<TLConnection*> loops, int rounds = 2000) {
    for (int i = 0; i < rounds; ++i) {
        if (done()) return true;
        for (TLConnection* c : loops) {
            c->Timeout = 1;
            c->CallAction();
        }
    }
    return done();
}

uint16_t ListenPort(TLTcp& server) {
    EXPECT_TRUE(server.Listen(0, "127.0.0.1"));
    return server.Count() > 0 ? server.Sockets()[0]->LocalPort() : 0;
}

// A thread that connects to the port on the loopback, sends all of data
// (with a send buffer of room bytes; 0 leaves the system's), sets written
// and closes. A send that the receiver holds up gives up after 20 s.
std::thread SendFromLoopback(uint16_t port, const std::string& data, int room, std::atomic<bool>& written) {
    return std::thread([port, &data, room, &written] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (room > 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        timeval limit{20, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
            for (size_t at = 0; at < data.size();) {
                const ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
        written = true;
        close(fd);
    });
}

int NoDelay(const TLSocket* s) {
    int v = 0;
    socklen_t len = sizeof v;
    getsockopt(s->Handle(), IPPROTO_TCP, TCP_NODELAY, &v, &len);
    return v;
}

TEST(LnetTcp, AcceptsWalksTheClientsAndCarriesBytesBothWays) {
    TLTcp server, a, b;
    std::vector<TLSocket*> accepted;
    std::string got;
    TLSocket* from = nullptr;
    server.OnAccept = [&](TLSocket* s) { accepted.push_back(s); };
    server.OnReceive = [&](TLSocket* s) {
        from = s;
        got += server.Get(s);
    };
    const uint16_t port = ListenPort(server);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(a.Connect("127.0.0.1", port));
    ASSERT_TRUE(b.Connect("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return accepted.size() == 2 && a.Connected() && b.Connected(); }, {&server, &a, &b}));
    EXPECT_EQ(server.Count(), 3);
    EXPECT_EQ(accepted[0]->PeerAddress(), "127.0.0.1");
    EXPECT_EQ(accepted[0]->UserData, -1);

    // The walk rests on the listener, visits each client, then rewinds.
    server.IterReset();
    EXPECT_TRUE(server.Iterator()->IsListener());
    std::vector<TLSocket*> walked;
    while (server.IterNext()) walked.push_back(server.Iterator());
    EXPECT_EQ(walked, accepted);
    EXPECT_TRUE(server.Iterator()->IsListener());
    // A client's walk visits no socket.
    a.IterReset();
    EXPECT_FALSE(a.IterNext());

    EXPECT_EQ(b.Send("hello"), 5);
    ASSERT_TRUE(PumpUntil([&] { return got == "hello"; }, {&server, &b}));
    EXPECT_EQ(from, accepted[1]);
    std::string answer;
    b.OnReceive = [&](TLSocket* s) { answer += b.Get(s); };
    EXPECT_EQ(server.Send("back", from), 4);
    ASSERT_TRUE(PumpUntil([&] { return answer == "back"; }, {&server, &b}));
}

TEST(LnetTcp, PeerThatLeavesFiresDisconnectOnce) {
    TLTcp server, client;
    int accepted = 0, gone = 0;
    TLSocket* goneSocket = nullptr;
    server.OnAccept = [&](TLSocket*) { ++accepted; };
    server.OnDisconnect = [&](TLSocket* s) {
        ++gone;
        goneSocket = s;
    };
    const uint16_t port = ListenPort(server);
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return accepted == 1 && client.Connected(); }, {&server, &client}));
    TLSocket* clientSide = server.Sockets()[1];
    client.Disconnect(false);
    EXPECT_EQ(client.Count(), 0);
    ASSERT_TRUE(PumpUntil([&] { return gone == 1; }, {&server}));
    EXPECT_EQ(goneSocket, clientSide);
    PumpUntil([] { return false; }, {&server}, 50);  // a while longer: no second event
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(server.Count(), 1);
}

// A peer that sends far more than one read at once: each receive event hands
// over at most one buffer's worth, the rest comes with the events after it,
// all of it in order, and its leaving comes only after its last byte.
TEST(LnetTcp, APeerThatSendsALotIsReadABufferAtATimeInOrder) {
    TLTcp server;
    std::vector<size_t> reads;
    std::string got;
    int gone = 0;
    size_t gotWhenGone = 0;
    server.OnReceive = [&](TLSocket* s) {
        const std::string part = server.Get(s);
        reads.push_back(part.size());
        got += part;
    };
    server.OnDisconnect = [&](TLSocket*) {
        ++gone;
        gotWhenGone = got.size();
    };
    const uint16_t port = ListenPort(server);
    ASSERT_NE(port, 0);
    // Room in the kernel for all of it, so that it lies there at once.
    int room = 4 << 20;
    setsockopt(server.Sockets()[0]->Handle(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);

    std::string sent(1 << 20, '\0');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);
    std::atomic<bool> written{false};
    std::thread sender = SendFromLoopback(port, sent, room, written);
    // Accept it, then let everything arrive before reading any of it.
    PumpUntil([&] { return server.Count() == 2; }, {&server});
    for (int i = 0; i < 2000 && !written; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(PumpUntil([&] { return gone == 1; }, {&server}, 5000));
    sender.join();

    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "the bytes came out of order";
    EXPECT_EQ(gotWhenGone, sent.size()) << "the peer left before its last bytes were read";
    ASSERT_FALSE(reads.empty());
    EXPECT_LE(*std::max_element(reads.begin(), reads.end()), TLTcp::GetLimit);
}

// A connection's link takes what arrives only while the owner keeps up: past
// its backlog the socket is not read (no receive events at all), the sender
// waits in the system's buffers, and the rest comes once the owner has
// handled what it holds.
TEST(PeerLink, StopsReadingAtItsBacklogAndGoesOnWhenTheOwnerCatchesUp) {
    TLTcp server;
    TPeerLink link;
    int receives = 0;
    server.OnReceive = [&](TLSocket* s) {
        ++receives;
        link.Receive(server, s, 77);
    };
    const uint16_t port = ListenPort(server);
    ASSERT_NE(port, 0);
    std::string sent(1 << 20, '\0');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 13 + i / 509);
    std::atomic<bool> written{false};
    std::thread sender = SendFromLoopback(port, sent, 0, written);
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 2; }, {&server}));
    TLSocket* peer = server.Sockets()[1];
    ASSERT_TRUE(PumpUntil([&] { return peer->ReadingPaused(); }, {&server}, 5000)) << "the link never stopped reading";
    EXPECT_EQ(link.LastHeard, 77u);
    EXPECT_GE(link.In.size(), ReceiveBacklog);
    EXPECT_LT(link.In.size(), ReceiveBacklog + TLTcp::GetLimit);
    // Paused, the loop brings nothing more, however long it runs.
    const int before = receives;
    PumpUntil([] { return false; }, {&server}, 50);
    EXPECT_EQ(receives, before);

    // The owner handles what it holds, pass by pass; everything comes in order.
    std::string got;
    ASSERT_TRUE(PumpUntil(
        [&] {
            got += link.In;
            link.In.clear();
            link.Resume(peer);
            return got.size() == sent.size();
        },
        {&server}, 20000));
    sender.join();
    EXPECT_TRUE(got == sent) << "the bytes came out of order";
    EXPECT_FALSE(peer->ReadingPaused());
}

TEST(LnetTcp, ConnectToAClosedPortReportsAnError) {
    TLTcp probe;
    const uint16_t port = ListenPort(probe);
    probe.Disconnect();  // nobody listens there now
    TLTcp client;
    std::string error;
    client.OnError = [&](const std::string& text, TLSocket*) { error = text; };
    if (client.Connect("127.0.0.1", port)) {
        ASSERT_TRUE(PumpUntil([&] { return !error.empty(); }, {&client}));
    }
    EXPECT_EQ(error.rfind("Error on connect", 0), 0u) << error;
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(client.Connect("not an address", port));
}

TEST(LnetTcp, SendsNeverBlockAndCanSendFollowsARefusedSend) {
    TLTcp server, client;
    TLSocket* peer = nullptr;
    server.OnAccept = [&](TLSocket* s) { peer = s; };
    int canSend = 0;
    client.OnCanSend = [&](TLSocket*) { ++canSend; };
    const uint16_t port = ListenPort(server);
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return peer && client.Connected(); }, {&server, &client}));

    // The server reads nothing: the client's socket fills up and takes less.
    const std::string chunk(1 << 20, 'x');
    size_t sent = 0;
    int32_t n = 0;
    for (int i = 0; i < 64; ++i) {
        n = client.Send(chunk);
        sent += static_cast<size_t>(n);
        if (n < static_cast<int32_t>(chunk.size())) break;
    }
    ASSERT_LT(n, static_cast<int32_t>(chunk.size())) << "the socket never filled";
    EXPECT_EQ(canSend, 0);
    size_t received = 0;
    server.OnReceive = [&](TLSocket* s) { received += server.Get(s).size(); };
    ASSERT_TRUE(PumpUntil([&] { return canSend > 0; }, {&server, &client}));
    ASSERT_TRUE(PumpUntil([&] { return received == sent; }, {&server, &client}));
    EXPECT_EQ(canSend, 1);
}

// A socket class whose options hook fails like a refused setsockopt.
class TFailingSocket : public TLSocket {
public:
    bool SetOptions() override {
        Bail("SetSockOpt error", EBADF);
        return false;
    }
};

TEST(LnetTcp, EveryGameSocketSendsWithoutDelayAndAFailedHookClosesTheSocket) {
    TLTcp server, client;
    server.SetSocketClass<TZorbinSocket>();
    client.SetSocketClass<TZorbinSocket>();
    TLSocket* peer = nullptr;
    server.OnAccept = [&](TLSocket* s) { peer = s; };
    const uint16_t port = ListenPort(server);
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return peer && client.Connected(); }, {&server, &client}));
    EXPECT_EQ(NoDelay(peer), 1);
    EXPECT_EQ(NoDelay(client.Sockets()[0]), 1);
    // A plain socket keeps the system's default.
    TLTcp plain;
    ASSERT_TRUE(plain.Connect("127.0.0.1", port));
    EXPECT_EQ(NoDelay(plain.Sockets()[0]), 0);

    TLTcp failing;
    failing.SetSocketClass<TFailingSocket>();
    std::string error;
    failing.OnError = [&](const std::string& text, TLSocket*) { error = text; };
    EXPECT_FALSE(failing.Listen(0, "127.0.0.1"));
    EXPECT_EQ(error.rfind("SetSockOpt error", 0), 0u) << error;
    EXPECT_EQ(failing.Count(), 0);
}

TEST(LnetUdp, DatagramsAndAnswersOnTheTcpConnectionsLoop) {
    TLTcp tcp;
    TLUdp responder, browser;
    responder.SetEventer(tcp.Eventer());
    std::string request, answer, requester;
    uint16_t requesterPort = 0;
    responder.OnReceive = [&](TLSocket*) {
        request = responder.Get();
        requester = responder.PeerAddress();
        requesterPort = responder.PeerPort();
        EXPECT_EQ(responder.SendMessage("4665:host", requester + ":" + std::to_string(requesterPort)), 9);
    };
    browser.OnReceive = [&](TLSocket*) { answer = browser.Get(); };
    ASSERT_TRUE(responder.Listen(0, "127.0.0.1"));
    const uint16_t port = responder.LocalPort();
    ASSERT_TRUE(browser.Connect("127.0.0.1", port));
    int broadcast = 0;
    socklen_t len = sizeof broadcast;
    getsockopt(browser.Sockets()[0]->Handle(), SOL_SOCKET, SO_BROADCAST, &broadcast, &len);
    EXPECT_EQ(broadcast, 1);
    EXPECT_EQ(browser.Send("1.1.0"), 5);
    // Only the TCP object's loop runs on the responder's side.
    ASSERT_TRUE(PumpUntil([&] { return !answer.empty(); }, {&tcp, &browser}));
    EXPECT_EQ(request, "1.1.0");
    EXPECT_EQ(requester, "127.0.0.1");
    EXPECT_EQ(answer, "4665:host");
    // A second host on the same machine can listen for requests too.
    TLUdp second;
    EXPECT_TRUE(second.Listen(port, "127.0.0.1"));
    EXPECT_EQ(browser.SendMessage("x", "127.0.0.1:99999"), 0);
    EXPECT_EQ(browser.SendMessage("x", "no port"), 0);
}

// NetShutdown on the host: back as soon as the last client is gone, and at
// the latest after 5000 ms of the game clock.
TEST(NetShutdownHost, WaitsForTheClientsAtMostFiveSeconds) {
    uint32_t clock = 1000;
    SetGameTickSource([&] { return clock; });
    SetWorldDelay([&](uint32_t ms) { clock += ms; });
    for (bool clientLeaves : {true, false}) {
        SCOPED_TRACE(clientLeaves ? "the client leaves" : "the client stays");
        NetConnection = std::make_unique<TLTcp>();
        TLTcp client;
        int accepted = 0;
        NetConnection->OnAccept = [&](TLSocket*) { ++accepted; };
        const uint16_t port = ListenPort(*NetConnection);
        ASSERT_TRUE(client.Connect("127.0.0.1", port));
        ASSERT_TRUE(PumpUntil([&] { return accepted == 1 && client.Connected(); }, {NetConnection.get(), &client}));
        if (clientLeaves) client.Disconnect();
        const uint32_t start = clock;
        NetShutdown(nmServer);
        const uint32_t waited = clock - start;
        if (clientLeaves)
            EXPECT_LT(waited, 1000u);
        else
            EXPECT_TRUE(waited >= 5000u && waited <= 5010u) << waited;
        EXPECT_EQ(NetConnection->Count(), 0);
    }
    NetConnection.reset();
    SetWorldDelay({});
    SetGameTickSource({});
}

}  // namespace
}  // namespace zf

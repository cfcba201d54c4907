// Discovery on both sides and the server browser's buttons, over loopback.
#include "lobby_fixture.h"

#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "net/serverbrowser.h"
#include "scripted_peer.h"
#include "ui/mainmenu.h"

namespace zf::test {
namespace {

using DiscoveryTest = LobbyFixture;
using BrowserTest = LobbyFixture;

// A browser of the test: requests go to 127.0.0.1.
struct Browser {
    TLNewMultiPlayerForm Form;
    Browser() {
        Form.BroadcastAddress = "127.0.0.1";
        Form.InterfaceBroadcasts = nullptr;  // nothing leaves the loopback
        Form.Prepare();
    }
};

// Sends requests to the discovery port and keeps the answers.
struct Asker {
    TLUdp Udp;
    std::vector<std::string> Answers;
    explicit Asker(uint16_t port) {
        Udp.OnReceive = [this](TLSocket*) { Answers.push_back(Udp.Get()); };
        Udp.Connect("127.0.0.1", port);
    }
};

// The browser's clock, moved by the test, and a socket on the discovery port
// that keeps the requests it hears.
struct RequestRig {
    uint32_t Clock = 50000;
    std::vector<std::string> Requests;
    TLUdp HostSide;
    explicit RequestRig(uint16_t port) {
        UiGetTicks = [this] { return Clock; };
        UiDelay = [](uint32_t) {};
        HostSide.OnReceive = [this](TLSocket*) { Requests.push_back(HostSide.Get()); };
        EXPECT_TRUE(HostSide.Listen(port, "127.0.0.1"));
    }
};

TEST_F(DiscoveryTest, AnOpenHostAnswersCompatibleVersionsOnly) {
    HostLobby host("Hostess");
    Asker asker(Discovery);
    const std::string answer = std::to_string(host.TcpPort()) + ":Hostess";
    struct Case {
        const char* request;
        bool answered;
    };
    for (const Case& c : {Case{"1.1.0", true}, Case{"1.2.0", false}, Case{"2.1.0", false},
                          Case{"1.1.9", true}, Case{"rubbish", false}}) {
        asker.Answers.clear();
        asker.Udp.Send(c.request);
        PumpUntil([&] { return !asker.Answers.empty(); }, {&host.Form}, {&asker.Udp},
                  c.answered ? 3000 : 300);
        EXPECT_EQ(asker.Answers, c.answered ? std::vector<std::string>{answer}
                                            : std::vector<std::string>{})
            << c.request;
    }
    // Once the lobby has ended, nobody answers.
    host.Form.ButtonClick(2);
    EXPECT_FALSE(host.Form.Finish());
    asker.Answers.clear();
    asker.Udp.Send("1.1.0");
    PumpUntil([&] { return !asker.Answers.empty(); }, {&host.Form}, {&asker.Udp}, 300);
    EXPECT_TRUE(asker.Answers.empty());
}

// A forged request names any sender: the host answers at most a few a
// second to one address and a few dozen in all, and says so once per cause.
TEST_F(DiscoveryTest, AHostAnswersABurstOfRequestsOnlyUpToItsLimits) {
    uint32_t clock = 50000;
    UiGetTicks = [&] { return clock; };
    UiDelay = [](uint32_t) {};
    HostLobby host("Hostess");
    // Askers on loopback addresses of their own.
    struct Sender {
        TLUdp Udp;
        int Answers = 0;
    };
    std::vector<std::unique_ptr<Sender>> senders;
    for (int i = 0; i < 12; ++i) {
        auto s = std::make_unique<Sender>();
        s->Udp.OnReceive = [p = s.get()](TLSocket*) {
            if (!p->Udp.Get().empty()) ++p->Answers;
        };
        ASSERT_TRUE(s->Udp.Listen(0, "127.0.0." + std::to_string(10 + i)));
        senders.push_back(std::move(s));
    }
    const std::string to = "127.0.0.1:" + std::to_string(Discovery);
    std::vector<TLConnection*> sockets;
    for (auto& s : senders) sockets.push_back(&s->Udp);
    // Nothing is left to read on any socket: the host has read every request
    // and the askers every answer (loopback datagrams arrive as they are sent).
    auto allRead = [&] {
        std::vector<pollfd> fds{{host.Form.Udp->Sockets().front()->Handle(), POLLIN, 0}};
        for (auto& s : senders) fds.push_back({s->Udp.Sockets().front()->Handle(), POLLIN, 0});
        return ::poll(fds.data(), fds.size(), 0) == 0;
    };
    // Each sender asks so often, all at one tick; then everything is read.
    auto burst = [&](const std::vector<int>& asks) {
        for (size_t i = 0; i < asks.size(); ++i) {
            senders[i]->Answers = 0;
            for (int k = 0; k < asks[i]; ++k) senders[i]->Udp.SendMessage("1.1.0", to);
        }
        EXPECT_TRUE(PumpUntil(allRead, {&host.Form}, sockets));
        std::vector<int> answers;
        for (size_t i = 0; i < asks.size(); ++i) answers.push_back(senders[i]->Answers);
        return answers;
    };
    const int per = TDiscoveryLimit::PerAddress;
    // One address asks ten times: four answers; another is still answered.
    EXPECT_EQ(burst({10, 1}), (std::vector<int>{per, 1}));
    // A second later the first is answered again.
    clock += 1000;
    EXPECT_EQ(burst({10}), std::vector<int>{per});
    // Many addresses within one second: 32 answers in all, the first ones
    // asked got theirs.
    clock += 1000;
    const std::vector<int> many = burst(std::vector<int>(12, per));
    int total = 0;
    for (int n : many) total += n;
    EXPECT_EQ(total, TDiscoveryLimit::Overall);
    EXPECT_EQ(many.front(), per);
    EXPECT_EQ(LogLinesWith("requests beyond 4 a second from one address are not answered"), 1);
    EXPECT_EQ(LogLinesWith("requests beyond 32 a second in all are not answered"), 1);
    EXPECT_FALSE(host.Form.Done);
}

TEST_F(DiscoveryTest, TheBrowserListsAnOpenHostAndFillsTheEdits) {
    HostLobby host("Hostess");
    Browser browser;
    const uint32_t start = SDL_GetTicks();
    ASSERT_TRUE(PumpUntil([&] {
        browser.Form.Pass();
        return browser.Form.ServerList->Count() > 0;
    }, {&host.Form}));
    EXPECT_GE(SDL_GetTicks() - start, 990u);  // the first request waits a second
    EXPECT_EQ(Items(*browser.Form.ServerList), std::vector<std::string>{"Hostess"});
    const std::string port = std::to_string(host.TcpPort());
    EXPECT_EQ(browser.Form.Addresses, std::vector<std::string>{"127.0.0.1:" + port});
    EXPECT_EQ(browser.Form.IpEdit->Text, "127.0.0.1");
    EXPECT_EQ(browser.Form.PortEdit->Text, port);
}

TEST_F(DiscoveryTest, RequestsEverySecondAndAnswersMakeTheList) {
    // The "host" is a socket on the discovery port that only listens.
    RequestRig rig(Discovery);
    uint32_t& clock = rig.Clock;
    std::vector<std::string>& requests = rig.Requests;
    TLUdp& hostSide = rig.HostSide;
    Browser browser;
    // Serves both sides until the condition holds, at most 3 s.
    auto pump = [&](const std::function<bool()>& done, uint32_t ms = 3000) {
        const uint32_t start = SDL_GetTicks();
        while (!done() && SDL_GetTicks() - start < ms) {
            hostSide.CallAction();
            browser.Form.Udp->CallAction();
            SDL_Delay(1);
        }
    };
    clock += 999;
    browser.Form.Pass();
    pump([] { return false; }, 100);
    EXPECT_TRUE(requests.empty());
    clock += 1;
    browser.Form.Pass();
    pump([&] { return !requests.empty(); });
    EXPECT_EQ(requests, std::vector<std::string>{"1.1.0"});

    // Answers straight to the browser's port.
    const std::string to = "127.0.0.1:" + std::to_string(browser.Form.Udp->LocalPort());
    TLUdp other;
    other.Connect("127.0.0.1", browser.Form.Udp->LocalPort());
    for (const char* a : {"5000:Hostess", "5000:Hostess", "5001:Hostess", "4665:Ho:st", "Lonely"})
        hostSide.SendMessage(a, to);
    other.Send("5000:Elsewhere");  // same address and port: the same host
    // The last answer sent is in once the list holds four entries and the
    // datagram from the other socket has been read too.
    pump([&] { return browser.Form.ServerList->Count() >= 4; });
    pump([] { return false; }, 50);
    EXPECT_EQ(Items(*browser.Form.ServerList),
              (std::vector<std::string>{"Hostess", "Hostess", "Ho:st", "Lonely"}));
    EXPECT_EQ(browser.Form.Addresses,
              (std::vector<std::string>{"127.0.0.1:5000", "127.0.0.1:5001", "127.0.0.1:4665",
                                        "127.0.0.1:"}));
    // The edits show the selected entry, the first one.
    EXPECT_EQ(browser.Form.PortEdit->Text, "5000");
    browser.Form.ServerList->SetItemIndex(3);
    browser.Form.ServerListChange(3);
    EXPECT_EQ(browser.Form.IpEdit->Text, "127.0.0.1");
    EXPECT_EQ(browser.Form.PortEdit->Text, "");

    // The next request empties the list.
    clock += 1000;
    browser.Form.Pass();
    EXPECT_EQ(browser.Form.ServerList->Count(), 0);
    pump([&] { return requests.size() >= 2; });
    EXPECT_EQ(requests.size(), 2u);
}

// A stand-in host on a loopback address of its own: a TCP listener, and a
// UDP socket on the same address that answers with the listener's port.
struct StandInHost {
    std::string Address;
    TLTcp Tcp;
    TLUdp Udp;
    std::string Bytes;
    std::vector<TLobbyMessage> Got;
    explicit StandInHost(const std::string& address) : Address(address) {
        Tcp.OnReceive = [this](TLSocket* s) {
            Bytes += Tcp.Get(s);
            CutLobbyMessages(Bytes, Got);
        };
        EXPECT_TRUE(Tcp.Listen(0, address));
        EXPECT_TRUE(Udp.Listen(0, address));
    }
    uint16_t Port() const { return Tcp.Sockets().front()->LocalPort(); }
    std::string Key() const { return Address + ":" + std::to_string(Port()); }
    void Answer(const TLNewMultiPlayerForm& browser) {
        Udp.SendMessage(std::to_string(Port()) + ":Hostess",
                        "127.0.0.1:" + std::to_string(browser.Udp->LocalPort()));
    }
};

// Two stand-in hosts of the same name (only the address and port tell them
// apart) and a browser whose clock the test moves.
struct TwoHostRig {
    RequestRig Rig;
    StandInHost A{"127.0.0.2"}, B{"127.0.0.3"};
    Browser View;
    TLNewMultiPlayerForm& F = View.Form;
    explicit TwoHostRig(uint16_t port) : Rig(port) {}

    bool Pump(const std::function<bool()>& done) {
        const uint32_t start = SDL_GetTicks();
        while (!done() && SDL_GetTicks() - start < 3000) {
            Rig.HostSide.CallAction();
            F.Udp->CallAction();
            A.Tcp.CallAction();
            B.Tcp.CallAction();
            SDL_Delay(1);
        }
        return done();
    }
    // One request and the answers of the hosts in the given order; then the
    // row the list marks (empty when it marks none) and what the edits show.
    std::string Round(const std::vector<StandInHost*>& answering) {
        Rig.Clock += 1000;
        const size_t asked = Rig.Requests.size();
        F.Pass();
        EXPECT_TRUE(Pump([&] { return Rig.Requests.size() > asked; }));
        for (StandInHost* h : answering) {
            h->Answer(F);
            const int listed = F.ServerList->Count();
            EXPECT_TRUE(Pump([&] { return F.ServerList->Count() > listed; }));
        }
        const int32_t i = F.ServerList->ItemIndex;
        const bool marked = F.ServerList->ShowSelection && i >= 0 && i < static_cast<int32_t>(F.Addresses.size());
        return (marked ? F.Addresses[static_cast<size_t>(i)] : "") + " " + F.IpEdit->Text + ":" + F.PortEdit->Text;
    }
    // Its row marked and its address in the edits.
    static std::string Shows(const StandInHost& h) { return h.Key() + " " + h.Key(); }
    // No row marked while the edits keep its address.
    static std::string Awaits(const StandInHost& h) { return " " + h.Key(); }
    // The user clicks the row.
    void Click(int row) {
        const int lh = LineHeight();
        ASSERT_TRUE(F.ServerList->MouseDown(static_cast<int16_t>(F.ServerList->X + F.ServerList->W - 1),
                                            static_cast<int16_t>(F.ServerList->Y + row * lh + lh / 2), 1));
    }
    // Join, left again at once with Escape; the host whose listener heard the join.
    std::string Join() {
        A.Got.clear();
        B.Got.clear();
        F.NameEdit->Text = "Rita";
        LobbyFixture::PushKey(SDLK_ESCAPE);
        F.JoinClick(1);
        EXPECT_TRUE(Pump([&] { return !A.Got.empty() || !B.Got.empty(); }));
        std::string heard;
        for (StandInHost* h : {&A, &B})
            if (!h->Got.empty() && h->Got.front() == TLobbyMessage{lmJoin, "Rita"}) heard += h->Key();
        return heard;
    }
};

TEST_F(DiscoveryTest, ThePickedServerStaysSelectedWhileItAnswersAndJoinGoesThere) {
    TwoHostRig rig(Discovery);
    StandInHost &a = rig.A, &b = rig.B;
    EXPECT_EQ(rig.Round({&a, &b}), rig.Shows(a));  // nothing picked: the first row
    rig.Click(1);
    EXPECT_EQ(rig.F.IpEdit->Text + ":" + rig.F.PortEdit->Text, b.Key());
    EXPECT_EQ(rig.Round({&a, &b}), rig.Shows(b));
    EXPECT_EQ(rig.Join(), b.Key());
    EXPECT_EQ(rig.Round({&b, &a}), rig.Shows(b));  // its row moved up

    // The picked host stops answering: after three requests it missed in a
    // row it is gone, and the first row is selected again.
    for (int missed = 1; missed <= 3; ++missed) EXPECT_EQ(rig.Round({&a}), rig.Awaits(b)) << missed;
    EXPECT_EQ(rig.Round({&a}), rig.Shows(a));
}

// Broadcasts get lost on a wireless link and a busy host answers late: the
// picked server keeps its pick through a lost answer or two in a row, the
// edits keep its address, and Join goes where the edits show.
TEST_F(DiscoveryTest, ThePickedServerOutlastsLostAnswersAndJoinGoesWhereTheEditsShow) {
    TwoHostRig rig(Discovery);
    StandInHost &a = rig.A, &b = rig.B;
    rig.Round({&a, &b});
    rig.Click(1);
    // Every second answer of the picked host is lost, then two in a row.
    const std::vector<std::vector<StandInHost*>> rounds = {{&a}, {&a, &b}, {&a}, {&b, &a}, {&a}, {&a}, {&a, &b}};
    for (size_t r = 0; r < rounds.size(); ++r) {
        const bool answered = rounds[r].size() == 2;
        EXPECT_EQ(rig.Round(rounds[r]), answered ? rig.Shows(b) : rig.Awaits(b)) << "round " << r;
        if (r == 0 || r == 5) EXPECT_EQ(rig.Join(), b.Key()) << "round " << r;
    }
}

// A stranger that answers every request with a list's worth of made-up
// ports ahead of the real host fills the list; the server the user picked
// still gets its row, so that the edits and Join keep going there.
TEST_F(DiscoveryTest, AFloodOfAnswersDoesNotPushThePickedServerOut) {
    RequestRig rig(Discovery);
    StandInHost a("127.0.0.2");
    TLUdp stranger;
    ASSERT_TRUE(stranger.Listen(0, "127.0.0.4"));
    Browser browser;
    TLNewMultiPlayerForm& f = browser.Form;
    const std::string to = "127.0.0.1:" + std::to_string(f.Udp->LocalPort());
    auto listed = [&](const std::string& key) {
        return std::find(f.Addresses.begin(), f.Addresses.end(), key) != f.Addresses.end();
    };
    auto pumpUntil = [&](const std::function<bool()>& done) {
        const uint32_t start = SDL_GetTicks();
        while (!done() && SDL_GetTicks() - start < 3000) {
            rig.HostSide.CallAction();
            f.Udp->CallAction();
            SDL_Delay(1);
        }
        return done();
    };
    auto request = [&] {
        rig.Clock += 1000;
        const size_t asked = rig.Requests.size();
        f.Pass();
        EXPECT_TRUE(pumpUntil([&] { return rig.Requests.size() > asked; }));
    };

    request();
    a.Answer(f);
    ASSERT_TRUE(pumpUntil([&] { return listed(a.Key()); }));
    f.ServerListChange(0);  // the user picks it
    ASSERT_EQ(f.PickedServer, a.Key());

    for (int round = 0; round < 3; ++round) {
        request();
        for (int port = 1; port <= MaxListedServers; ++port)
            stranger.SendMessage(std::to_string(port) + ":Hostess", to);
        ASSERT_TRUE(pumpUntil([&] { return f.ServerList->Count() == MaxListedServers; }));
        a.Answer(f);
        EXPECT_TRUE(pumpUntil([&] { return listed(a.Key()); })) << "round " << round;
        const int32_t i = f.ServerList->ItemIndex;
        ASSERT_TRUE(i >= 0 && i < static_cast<int32_t>(f.Addresses.size()));
        EXPECT_EQ(f.Addresses[static_cast<size_t>(i)], a.Key()) << "round " << round;
        EXPECT_EQ(f.IpEdit->Text + ":" + f.PortEdit->Text, a.Key()) << "round " << round;
    }
    EXPECT_LE(f.ServerList->Count(), MaxListedServers + 1);
}

// A LAN with only its subnet route: no datagram goes to 255.255.255.255,
// the subnet's broadcast address reaches the host, and the failed send is
// logged once. It runs in a child process with a network namespace of its
// own (a veth link with 10.77.0.1/24, no default route), which goes with it.
using DiscoveryOnALan = LobbyFixture;

TEST_F(DiscoveryOnALan, WithoutADefaultRouteTheSubnetsBroadcastFindsTheHost) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace of its own";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string script =
        "{ ip link set lo up && ip link add zf0 type veth peer name zf1 && "
        "ip addr add 10.77.0.1/24 brd + dev zf0 && ip link set zf0 up && ip link set zf1 up; } || exit 77; "
        "ZF_LAN_CHILD=1 exec '" + self + "' --gtest_filter=DiscoveryOnALan.ChildInItsOwnNetwork";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNET) != 0) _exit(77);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) usleep(10000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child did not end";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

TEST_F(DiscoveryOnALan, ChildInItsOwnNetwork) {
    if (!getenv("ZF_LAN_CHILD")) GTEST_SKIP() << "runs in the namespace of the test above";
    uint32_t clock = 50000;
    UiGetTicks = [&] { return clock; };
    UiDelay = [](uint32_t) {};
    LogFile = (Root / "discovery.log").string();
    std::ofstream(LogFile).close();
    // The host: answers every request from its subnet.
    int requests = 0;
    TLUdp host;
    host.OnReceive = [&](TLSocket*) {
        if (host.Get().empty()) return;
        ++requests;
        host.SendMessage("5000:Lan host", host.PeerAddress() + ":" + std::to_string(host.PeerPort()));
    };
    ASSERT_TRUE(host.Listen(Discovery, "0.0.0.0"));
    TLNewMultiPlayerForm browser;  // broadcasts as the game does
    browser.Prepare();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        clock += 1000;
        browser.Pass();
        EXPECT_TRUE(PumpUntil([&] {
            host.CallAction();
            browser.Udp->CallAction();
            return browser.ServerList->Count() > 0 && requests >= round;
        }, {}));
        EXPECT_EQ(Items(*browser.ServerList), std::vector<std::string>{"Lan host"});
        EXPECT_EQ(browser.Addresses, std::vector<std::string>{"10.77.0.1:5000"});
    }
    // One line for the failed broadcast, however often it failed.
    std::ifstream in(LogFile);
    std::vector<std::string> failures;
    for (std::string line; std::getline(in, line);)
        if (line.find("not sent") != std::string::npos) failures.push_back(line);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("255.255.255.255:" + std::to_string(Discovery)), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find(std::strerror(ENETUNREACH)), std::string::npos) << failures[0];
    LogFile.clear();
}

TEST_F(BrowserTest, JoinAndCreateCheckTheirEditsFirst) {
    Browser browser;
    TLNewMultiPlayerForm& f = browser.Form;
    struct Case {
        const char* what;
        bool join;
        bool listed;
        std::string name, ip, port, message;
    };
    const std::vector<Case> table = {
        {"join: no server, blank address", true, false, "Rita", "  ", "4665", mr03},
        {"join: no name", true, false, "", "127.0.0.1", "4665", mr02},
        {"join: a name of separators only", true, false, ",,", "127.0.0.1", "4665", mr02},
        {"join: listed but no address", true, true, "Rita", "", "4665", mr09},
        {"join: port not a number", true, false, "Rita", "127.0.0.1", "", mr13},
        {"create: no name before the port", false, false, "", "", "99999", mr02},
        {"create: port above 65535", false, false, "Rita", "", "65536", mr13},
    };
    for (const Case& c : table) {
        Messages.clear();
        f.ServerList->Clear();
        if (c.listed) f.ServerList->AddItem("Hostess");
        f.NameEdit->Text = c.name;
        f.IpEdit->Text = c.ip;
        f.PortEdit->Text = c.port;
        if (c.join)
            f.JoinClick(1);
        else
            f.CreateClick(2);
        EXPECT_EQ(Messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(f.Result, 0) << c.what;
    }
}

TEST_F(BrowserTest, JoinTakesThePortsLowBitsAndComesBackAfterTheLobby) {
    RawPeer fake;
    ASSERT_TRUE(fake.Tcp.Listen(0, "127.0.0.1"));
    const uint16_t port = fake.Tcp.Sockets().front()->LocalPort();
    Browser browser;
    TLNewMultiPlayerForm& f = browser.Form;
    f.NameEdit->Text = "Rita";
    f.IpEdit->Text = "127.0.0.1";
    f.PortEdit->Text = std::to_string(65536 + port);
    // The lobby runs until Escape; by then the fake host has heard the join.
    int polls = 0;
    UiPollEvent = [&](SDL_Event* e) {
        fake.Tcp.CallAction();
        if (++polls < 200 && fake.Got.empty()) return 0;
        *e = SDL_Event{};
        e->type = SDL_KEYDOWN;
        e->key.keysym.sym = SDLK_ESCAPE;
        return 1;
    };
    f.JoinClick(1);
    EXPECT_EQ(f.Lobby->Port, port);
    EXPECT_TRUE(fake.Has(lmJoin, "Rita"));
    EXPECT_EQ(f.Result, 0);
    EXPECT_FALSE(f.Done);
    EXPECT_EQ(SDL_EnableUNICODE(-1), 1);  // the browser's edits still get characters
    EXPECT_EQ(f.GetResult(), GameDir + "level1.xml");
    EXPECT_EQ(NetConnection->Count(), 0);
}

TEST_F(BrowserTest, TheMainMenuGetsTheBrowserOnceInstalled) {
    InstallServerBrowser();
    TLSetupScreen screen = MakeMultiPlayerForm();
    ASSERT_NE(dynamic_cast<TLNewMultiPlayerForm*>(screen.Form.get()), nullptr);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    Events.push_back(e);
    EXPECT_EQ(screen.Run(), -2);
    EXPECT_EQ(screen.Form->GetResult(), "");  // no lobby ran
    MakeMultiPlayerForm = nullptr;
}

}  // namespace
}  // namespace zf::test

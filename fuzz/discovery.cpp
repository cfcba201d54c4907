// Discovery datagrams from the fuzzer, sent over loopback UDP to the game's
// own sockets: either to a host's open lobby, which answers the requests of a
// compatible version with its port and name, or to the server browser, which
// lists the answers it reads (a row drawn per host) and fills the address and
// port when the player picks a row.
//
// The input: a set-up byte (bit 0: 1 the host's lobby, 0 the browser), for
// the host the player name (a length byte and the bytes), then datagrams,
// each a control byte, a length byte and that many bytes.
//   control bit 0: browser: the player then picks row (control >> 1)
//   control bit 7: the screen is drawn after the datagram was read
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "net/lobby.h"
#include "net/netconnection.h"
#include "net/serverbrowser.h"
#include "net_peer.h"
#include "ui/inputs.h"
#include "ui/lists.h"

namespace {

using zf::fuzz::Fail;
using zf::fuzz::PeerSocket;

void Host(zf::fuzz::FuzzInput& in, PeerSocket& peer) {
    zf::NetConnection = std::make_unique<zf::TLTcp>();
    zf::NetConnection->SetSocketClass<zf::TZorbinSocket>();
    zf::TLWaitForm lobby;
    zf::TLEdit port(nullptr, nullptr, 100);
    if (!zf::fuzz::OpenHostLobby(lobby, port, zf::LobbyName(in.Text(64)))) return;  // busy ports
    const std::string expected = std::to_string(lobby.ListenPort()) + ":" + lobby.OwnName;

    for (int reads = 0; reads < zf::fuzz::MaxReads && !in.Empty(); ++reads) {
        const uint8_t control = in.Byte();
        const std::string request = in.Text(255);
        if (!peer.SendTo(request, lobby.DiscoveryPort)) continue;
        zf::fuzz::Readable(lobby.Udp->Sockets().empty() ? -1 : lobby.Udp->Sockets()[0]->Handle(), 10);
        lobby.Pass();
        if (control & 128) lobby.DrawScreen();
        // Whatever was asked, an answer is the lobby's port and name.
        for (std::string answer = peer.Datagram(); !answer.empty(); answer = peer.Datagram())
            if (answer != expected) Fail("the lobby answered something else than its port and name");
    }
    lobby.DrawScreen();
    lobby.Done = true;
    lobby.Finish();
}

void Browser(zf::fuzz::FuzzInput& in, PeerSocket& peer) {
    // The browser's requests go to the fuzzer's socket on the loopback.
    zf::Config->SetValue("Options/Net/Port", static_cast<int32_t>(peer.LocalPort()));
    zf::TLNewMultiPlayerForm browser;
    browser.BroadcastAddress = "127.0.0.1";
    browser.InterfaceBroadcasts = nullptr;  // nothing leaves the loopback
    browser.Prepare();
    const uint16_t to = browser.Udp->LocalPort();
    if (!to) Fail("the browser has no socket");

    for (int reads = 0; reads < zf::fuzz::MaxReads && !in.Empty(); ++reads) {
        const uint8_t control = in.Byte();
        const std::string answer = in.Text(255);
        if (!peer.SendTo(answer, to)) continue;
        zf::fuzz::Readable(browser.Udp->Sockets()[0]->Handle(), 10);
        browser.Pass();
        if ((control & 1) && browser.ServerList->Count() > 0) {
            browser.ServerList->SetItemIndex(((control & 127) >> 1) % browser.ServerList->Count());
            browser.ServerListChange(0);
        }
        if (control & 128) browser.DrawScreen();
        if (browser.ServerList->Count() != static_cast<int>(browser.Addresses.size()))
            Fail("the list and its addresses differ");
        for (const char c : browser.PortEdit->Text)
            if (c < '0' || c > '9') Fail("the port field holds more than digits");
    }
    browser.DrawScreen();
    peer.Drain();  // the browser's requests
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zf::fuzz::StartGameHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::fuzz::FuzzInput in(data, size);
    PeerSocket peer;
    if (!peer.BindDatagram()) Fail("no loopback datagram socket");
    if (in.Byte() & 1)
        Host(in, peer);
    else
        Browser(in, peer);
    zf::fuzz::ForgetConnection();
    return 0;
}

#pragma once
// The server browser of network games: the player's name, the host's address
// and port, the list of hosts on the local network that answered the
// discovery broadcast, and the buttons that join a game or create one (each
// runs the lobby).
//
// Discovery: the browser broadcasts its version text over UDP on the
// discovery port ("Options/Net/Port", 4665) every 1000 ms; a host whose lobby
// is open answers a compatible version with its TCP port in decimal, ":" and
// its player name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lnet.h"
#include "shell/config.h"
#include "ui/baseform.h"

namespace zf {

class TLWaitForm;
class TLBitButton;
class TLLabel;
class TLTextListWSC;
class TLEdit;

// Makes the main menu's network button open the server browser. The program
// body calls it once at start-up, before the main menu is created.
void InstallServerBrowser();

// A host's answer to a discovery request, split at its first ":": the port
// text before it (empty without a ":") and the name after it (the whole
// answer without a ":").
struct TDiscoveryAnswer {
    std::string Port;
    std::string Name;
};
TDiscoveryAnswer ParseDiscoveryAnswer(const std::string& datagram);

// The most hosts the browser lists at once (the picked one comes on top).
inline constexpr int MaxListedServers = 64;
// A picked server that has not answered this many requests in a row is
// gone; one that missed fewer stays picked (broadcasts get lost, a busy host
// answers late).
inline constexpr int MaxMissedRequests = 3;

class TLNewMultiPlayerForm : public TLBaseForm {
public:
    TLNewMultiPlayerForm();
    ~TLNewMultiPlayerForm() override;

    // Shows the browser: 1 when a lobby started a game, -2 otherwise.
    int32_t Run();
    // The level file of the game the lobby started; empty when none.
    std::string GetResult() override;

    // The pieces of Run, for tests: Prepare before the loop, Pass one turn.
    void Prepare();
    void Pass();

    void JoinClick(uint8_t id);
    void CreateClick(uint8_t id);
    void CancelClick(uint8_t id);
    // The user picked a row: the edits show it, and it stays picked.
    void ServerListChange(uint8_t index);
    void OnUdpReceive(TLSocket* socket);
    void OnUdpError(const std::string& text, TLSocket* socket);
    void PlaceLabels();

    TLBitButton* CreateButton = nullptr;
    TLBitButton* JoinButton = nullptr;
    TLBitButton* CancelButton = nullptr;
    TLLabel* NameLabel = nullptr;
    TLLabel* IpLabel = nullptr;
    TLLabel* ServersLabel = nullptr;
    TLLabel* ColonLabel = nullptr;
    TLTextListWSC* ServerList = nullptr;
    TLEdit* NameEdit = nullptr;
    TLEdit* IpEdit = nullptr;
    TLEdit* PortEdit = nullptr;
    std::unique_ptr<TLWaitForm> Lobby;
    std::unique_ptr<TLUdp> Udp;
    std::vector<std::string> Addresses;

    uint16_t DiscoveryPort = 4665;
    // Where requests go; tests point it at 127.0.0.1.
    std::string BroadcastAddress = "255.255.255.255";
    // Where each request goes as well: a LAN without a default route takes
    // no datagram to 255.255.255.255, only to its own subnet's broadcast
    // address. Tests give their own list.
    std::function<std::vector<std::string>()> InterfaceBroadcasts = InterfaceBroadcastAddresses;
    // The server the user picked ("address:port"); empty while none is. It
    // stays picked, and its row selected when it answers again, until it
    // has missed MaxMissedRequests requests in a row; meanwhile the edits
    // keep its address and no row is marked. PickedAnswered says whether it
    // answered since the last request, PickedMissed how many it missed.
    std::string PickedServer;
    bool PickedAnswered = false;
    int PickedMissed = 0;
    uint32_t LastRequest = 0;
    int32_t Outcome = -2;

private:
    // Sends one request to every destination; a send that fails is logged
    // once per destination and cause.
    void SendRequest();
    // The address and port edits show the entry of the row.
    void ShowEntry(int32_t row);
    TLogOnce LogSendFailure;
    std::unique_ptr<TLUnicodeScope> Unicode;
};

}  // namespace zf

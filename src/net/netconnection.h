#pragma once
// The program's one TCP connection object. The lobby opens it, the game takes
// it over, and both leave it to NetShutdown at their end.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/lnet.h"
#include "world/gamesetup.h"  // TNetMode

namespace zf {

// The program's socket class: every TCP socket of the game connection sends
// without coalescing (TCP_NODELAY).
class TZorbinSocket : public TLSocket {
public:
    bool SetOptions() override;
};

// Made at start-up (StartNetwork), freed at the end of the run (StopNetwork).
extern std::unique_ptr<TLTcp> NetConnection;

// Start-up: makes NetConnection with the socket class TZorbinSocket and lets
// network games start (installs the game's replication, MakeGameNetwork).
void StartNetwork();
// End of the run: frees NetConnection (closing what is still open).
void StopNetwork();

// Closes the connection at the end of a network game or of a lobby that ends
// without one. Host: waits up to 5000 ms (5 ms sleeps, one event-loop pass
// each) while a client is still connected, then disconnects; client:
// disconnects at once; local game: nothing.
void NetShutdown(TNetMode mode);
// The same steps on a given connection.
void NetShutdown(TNetMode mode, TLTcp& connection);
// Closes the connection of a network game that could not start, at once on
// the host as well: nobody was in that game to wait for. The peers see the
// departure as any other. Local game: nothing.
void NetAbandon(TNetMode mode);

// The lobby's hand-over to the game on the host: the player number the lobby
// gave the client on each connection (set when the start message goes out).
// The game reads it when its loop starts and forgets it when it ends.
void SetConnectionPlayer(TLSocket* socket, uint8_t player);
// The number handed over for the socket; -1 when none was.
int ConnectionPlayerOf(const TLSocket* socket);
void ClearConnectionPlayers();

// The client's side of the hand-over: bytes that arrived behind the lobby's
// start message belong to the game. The lobby leaves them here; the game's
// receive buffer starts with them (and the store is emptied) when its loop
// starts.
void SetHandoverBytes(std::string bytes);
std::string TakeHandoverBytes();

// What the lobby leaves on each connection it hands over: the bytes it had
// queued for the peer that the socket had not taken yet, and on the host the
// bytes of a message from the peer that had not arrived whole. The game's send
// and receive buffers of that connection start with them; ClearConnectionPlayers
// forgets them as well.
struct TConnectionLeftovers {
    std::string Unsent;
    std::string Unread;
};
void SetConnectionLeftovers(const TLSocket* socket, TConnectionLeftovers leftovers);
TConnectionLeftovers TakeConnectionLeftovers(const TLSocket* socket);

}  // namespace zf

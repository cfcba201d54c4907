/*
 * Owns the game's TCP connection and holds what the lobby leaves for the game: player numbers and
 * leftover bytes per socket, and one byte string for the client. The per-socket maps use the
 * socket's address as key, so closing the connection clears them and a later socket at the same
 * address inherits nothing. StartNetwork comes before any use of NetConnection, and StopNetwork
 * ends it.
 */
#include "net/netconnection.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <map>

#include "world/clock.h"
#include "net/transport.h"
#include "world/mainwindow.h"

namespace zf {

std::unique_ptr<TLTcp> NetConnection;


namespace {
std::map<const TLSocket*, uint8_t> handOver;
std::string handOverBytes;
std::map<const TLSocket*, TConnectionLeftovers> leftovers;
}

bool TZorbinSocket::SetOptions() {
    // The option belongs to TCP, so other sockets get only the base class's options.
    if (IsStream()) {
        const int32_t one = 1;
        if (setsockopt(Handle(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
            Bail("SetSockOpt error", errno);
            return false;  // the socket is closed; nothing more to set on it
        }
    }
    return TLSocket::SetOptions();
}

void StartNetwork() {
    NetConnection = std::make_unique<TLTcp>();
    NetConnection->SetSocketClass<TZorbinSocket>();
    InstallGameNetwork();
}

void StopNetwork() {
    ClearConnectionPlayers();
    NetConnection.reset();
}

namespace {
// What the lobby handed over dies with the connection.
void CloseGameConnection(TLTcp& connection) {
    connection.Disconnect(false);
    ClearConnectionPlayers();
    handOverBytes.clear();
}
}  // namespace

void NetShutdown(TNetMode mode) {
    if (NetConnection) NetShutdown(mode, *NetConnection);
}

void NetShutdown(TNetMode mode, TLTcp& connection) {
    if (mode == nmLocal) return;
    if (mode == nmServer) {
        const uint32_t start = GameTicks();
        // The wait ends early once no client is left, and after 5000 ms in any case, so a silent
        // client cannot hold up the host.
        while (connection.Count() > 1 && GameTicks() - start < 5000) {
            WorldDelay(5);
            // WorldDelay does the sleeping, so the event pass itself must not wait. Without these
            // passes departures would go unnoticed and the count would not fall.
            connection.Timeout = 0;
            connection.CallAction();
        }
    }
    CloseGameConnection(connection);
}

void NetAbandon(TNetMode mode) {
    if (mode == nmLocal || !NetConnection) return;
    CloseGameConnection(*NetConnection);
}

void SetConnectionPlayer(TLSocket* socket, uint8_t player) {
    if (socket) handOver[socket] = player;
}

int ConnectionPlayerOf(const TLSocket* socket) {
    auto it = handOver.find(socket);
    // The result is an int so that -1 lies outside the 0 to 255 of a real number.
    return it == handOver.end() ? -1 : it->second;
}

void ClearConnectionPlayers() {
    handOver.clear();
    leftovers.clear();
}

void SetHandoverBytes(std::string bytes) { handOverBytes = std::move(bytes); }

std::string TakeHandoverBytes() {
    std::string bytes = std::move(handOverBytes);
    // A moved-from string has unspecified contents; clearing it makes sure a second take returns
    // nothing.
    handOverBytes.clear();
    return bytes;
}

}  // namespace zf

namespace zf {

void SetConnectionLeftovers(const TLSocket* socket, TConnectionLeftovers rest) {
    // Two empty parts need no entry, since taking from an unknown socket returns the same.
    if (socket && (!rest.Unsent.empty() || !rest.Unread.empty())) leftovers[socket] = std::move(rest);
}

TConnectionLeftovers TakeConnectionLeftovers(const TLSocket* socket) {
    auto it = leftovers.find(socket);
    if (it == leftovers.end()) return {};
    // Moved out before the erase destroys the entry; each entry can be taken once.
    TConnectionLeftovers rest = std::move(it->second);
    leftovers.erase(it);
    return rest;
}

}  // namespace zf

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
}

bool TZorbinSocket::SetOptions() {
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

void NetShutdown(TNetMode mode) {
    if (NetConnection) NetShutdown(mode, *NetConnection);
}

void NetShutdown(TNetMode mode, TLTcp& connection) {
    if (mode == nmLocal) return;
    if (mode == nmServer) {
        const uint32_t start = GameTicks();
        while (connection.Count() > 1 && GameTicks() - start < 5000) {
            WorldDelay(5);
            connection.Timeout = 0;
            connection.CallAction();
        }
    }
    connection.Disconnect(false);
    ClearConnectionPlayers();
}

void SetConnectionPlayer(TLSocket* socket, uint8_t player) {
    if (socket) handOver[socket] = player;
}

int ConnectionPlayerOf(const TLSocket* socket) {
    auto it = handOver.find(socket);
    return it == handOver.end() ? -1 : it->second;
}

void ClearConnectionPlayers() { handOver.clear(); }

void SetHandoverBytes(std::string bytes) { handOverBytes = std::move(bytes); }

std::string TakeHandoverBytes() {
    std::string bytes = std::move(handOverBytes);
    handOverBytes.clear();
    return bytes;
}

}  // namespace zf

#include "net/peerlink.h"

namespace zf {

bool TSendQueue::Send(TLTcp& net, TLSocket* socket, const std::string& bytes, size_t bound) {
    Data += bytes;
    // A socket that refused bytes takes none before its can-send event: no
    // call to the system for every message queued behind them.
    if (!socket || !socket->WaitingToSend()) Flush(net, socket);
    return Data.size() <= bound;
}

void TSendQueue::Flush(TLTcp& net, TLSocket* socket) {
    size_t taken = 0;
    while (taken < Data.size()) {
        const int32_t n = net.Send(taken == 0 ? Data : Data.substr(taken), socket);
        if (n <= 0) break;  // the rest waits for the next can-send event
        taken += static_cast<size_t>(n);
    }
    Data.erase(0, taken);
}

size_t TPeerLink::Receive(TLTcp& net, TLSocket* socket, uint32_t now) {
    if (In.size() >= ReceiveBacklog) {
        if (socket) socket->PauseReading(true);
        return 0;
    }
    const std::string data = net.Get(socket);
    if (data.empty()) return 0;
    In += data;
    LastHeard = now;
    if (socket && In.size() >= ReceiveBacklog) socket->PauseReading(true);
    return data.size();
}

void TPeerLink::Resume(TLSocket* socket) const {
    if (socket && In.size() < ReceiveBacklog) socket->PauseReading(false);
}

}  // namespace zf

/*
 * Appends new bytes behind those still waiting, then offers the socket the unsent rest until it
 * takes no more, so order holds across partial sends.
 */
#include "net/sendqueue.h"

namespace zf {

bool TSendQueue::Send(TLTcp& net, TLSocket* socket, const std::string& bytes, size_t bound) {
    Data += bytes;
    Flush(net, socket);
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

}  // namespace zf

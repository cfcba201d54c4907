#pragma once
// What a connection has to send and its socket has not taken yet. The lobby
// and the running game queue every message here: what the socket does not
// take now waits, oldest first, and leaves whole and in order at the next
// can-send event. A peer that stops reading while we go on talking to it must
// not fill our memory, so every queue has a bound; a queue that passes it
// tells its owner to give that connection up.
#include <cstddef>
#include <string>

#include "platform/lnet.h"

namespace zf {

// How much may wait for one lobby connection, and for one connection of a
// running game (the host's changes to a client that stopped reading).
inline constexpr size_t LobbySendBound = 256 * 1024;
inline constexpr size_t GameSendBound = 1024 * 1024;

struct TSendQueue {
    std::string Data;  // queued, not yet taken by the socket

    // Queues the bytes behind what waits and sends what the socket takes.
    // False when what is left then passes the bound: the peer does not read
    // and the connection is to be given up (the bytes stay queued).
    bool Send(TLTcp& net, TLSocket* socket, const std::string& bytes, size_t bound);
    // Sends as much of the queue as the socket takes now (the can-send
    // event); the rest waits for the next one.
    void Flush(TLTcp& net, TLSocket* socket);
};

}  // namespace zf

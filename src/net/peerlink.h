#pragma once
// What one connection of the lobby or of a running game keeps: the bytes it
// has to send and its socket has not taken yet, the bytes that arrived and
// are not handled yet, and when it was last heard from.
//
// Sending: every message is queued; what the socket does not take now waits,
// oldest first, and leaves whole and in order at the next can-send event. A
// peer that stops reading while we go on talking to it must not fill our
// memory, so every queue has a bound; a queue that passes it tells its owner
// to give that connection up.
//
// Receiving: one peer's messages must never hold up the others. The owner
// handles at most MessagesPerPass messages of a connection in one pass of its
// loop; the rest waits in In for the next pass. While In holds
// ReceiveBacklog bytes or more the socket is not read at all, so what a fast
// sender sends waits in the system's buffers and TCP slows it down.
//
// Silence: a game connection on which nothing has arrived for
// SilenceDeadlineMs is gone (the host sends a frame every step and pings
// every second, and the client answers).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/lnet.h"

namespace zf {

// How much may wait for one lobby connection, and for one connection of a
// running game (the host's changes to a client that stopped reading).
inline constexpr size_t LobbySendBound = 256 * 1024;
inline constexpr size_t GameSendBound = 1024 * 1024;

// Messages (lobby messages, game frames) of one connection handled in one
// pass; an honest peer sends a few a second.
inline constexpr int MessagesPerPass = 32;
// Received bytes a connection keeps unhandled before its socket is not read.
// More than the longest message (a 3-byte header and 65535 bytes), so that a
// backlog always begins with a whole one: reading never stops in the middle
// of a message that only the rest of its bytes would complete.
inline constexpr size_t ReceiveBacklog = 5 * TLTcp::GetLimit;
static_assert(ReceiveBacklog > 3 + 65535);
// A game connection silent this long is gone.
inline constexpr uint32_t SilenceDeadlineMs = 15000;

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

struct TPeerLink {
    TSendQueue Out;
    std::string In;          // arrived, not handled yet
    uint32_t LastHeard = 0;  // tick of the last bytes that arrived
    int Turns = MessagesPerPass;  // messages still to be handled in this pass

    // Reads what has arrived on the socket (one receive's worth) behind In
    // and notes the tick; nothing while In holds ReceiveBacklog bytes, and
    // the socket is then not read until In has room again (Resume). The
    // number of bytes read.
    size_t Receive(TLTcp& net, TLSocket* socket, uint32_t now);
    // A new pass of the owner's loop: the connection has its turns again.
    void NewPass() { Turns = MessagesPerPass; }
    // Takes the turn of one message; false when the pass has none left (the
    // message waits in In for the next pass).
    bool TakeTurn() {
        if (Turns <= 0) return false;
        --Turns;
        return true;
    }
    // After the owner has handled what it could: the socket is read again
    // once In has room.
    void Resume(TLSocket* socket) const;
    // Nothing has arrived for the deadline (ticks compared by subtraction).
    bool Silent(uint32_t now) const { return now - LastHeard >= SilenceDeadlineMs; }
};

}  // namespace zf

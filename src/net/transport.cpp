#include "net/transport.h"

#include <stdexcept>

#include "net/lobbyprotocol.h"
#include "net/mainnet.h"
#include "net/netconnection.h"
#include "shell/config.h"
#include "shell/texts.h"
#include "world/clock.h"
#include "world/scoreboard.h"

namespace zf {

void InstallGameNetwork() {
    MakeGameNetwork = [](TMainWindow& game) -> std::unique_ptr<IGameNetwork> {
        if (!NetConnection) return nullptr;
        return std::make_unique<TGameNet>(game);
    };
}

TGameNet::TGameNet(TMainWindow& game) : game_(game) {}

TGameNet::~TGameNet() {
    if (installed_) ClearNetEvents();
}

void TGameNet::Guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        EndWith(e.what());
    }
}

void TGameNet::EndWith(const std::string& text) {
    Log(llError, text);
    game_.EndMessage = text;
    game_.EndGame = true;
}

// ------------------------------------------------------------------ handlers

void TGameNet::SetNetEvents() {
    if (!NetConnection) return;
    NetConnection->OnReceive = [this](TLSocket* s) { OnNetReceive(s); };
    NetConnection->OnDisconnect = [this](TLSocket* s) { OnNetDisconnect(s); };
    NetConnection->OnCanSend = [this](TLSocket* s) { OnNetCanSend(s); };
    NetConnection->OnError = [this](const std::string& text, TLSocket* s) { OnNetError(text, s); };
    // Nobody joins a game under way.
    NetConnection->OnAccept = [](TLSocket* s) { s->Disconnect(); };
    NetConnection->Timeout = 0;
    installed_ = true;
}

void TGameNet::ClearNetEvents() {
    if (!NetConnection) return;
    NetConnection->OnReceive = nullptr;
    NetConnection->OnAccept = nullptr;
    NetConnection->OnDisconnect = nullptr;
    NetConnection->OnCanSend = nullptr;
    NetConnection->OnError = nullptr;
    NetConnection->Timeout = 0;
    installed_ = false;
}

// One entry per connection: every client connection on the host (the walk
// from the listener on), the one connection to the host on a client.
void TGameNet::PrepareBuffers() {
    SendBuffers.clear();
    ConnectionPlayers.clear();
    applied_ = 0;
    if (!NetConnection) return;
    const uint32_t now = GameTicks();
    auto add = [this, now](TLSocket* s) {
        if (!s) return;
        s->UserData = static_cast<int32_t>(SendBuffers.size());
        // What the lobby had not sent yet goes first.
        TConnectionLeftovers rest = TakeConnectionLeftovers(s);
        TSendEntry& e = SendBuffers.emplace_back(std::move(rest.Unsent), s);
        e.In = std::move(rest.Unread);
        // The silence and the age of the last ping report count from the start.
        e.LastHeard = now;
        e.LastReport = now;
        int player = game_.IsHost() ? ConnectionPlayerOf(s) : -1;
        if (player >= game_.PlayerCount) player = -1;
        ConnectionPlayers.push_back(player);
    };
    NetConnection->IterReset();
    if (game_.IsHost()) {
        while (NetConnection->IterNext()) add(NetConnection->Iterator());
    } else {
        TLSocket* s = NetConnection->Iterator();
        if (s && s->Connected()) add(s);
        // What came behind the lobby's start message is the game's first data.
        const std::string early = TakeHandoverBytes();
        if (!SendBuffers.empty()) SendBuffers[0].In = early;
    }
    firstPoll_ = true;
}

// One pass: every connection has its turns; what waits from earlier passes
// (on a client's first pass, what the lobby handed over) is handled first,
// then the socket events read what has come and that is handled with the
// turns left. Whatever must go to every client after applied inputs goes once
// per pass; last, connections that have gone silent are given up.
void TGameNet::Poll(uint32_t timeoutMs) {
    if (firstPoll_ && game_.IsClient() && SendBuffers.empty()) {
        // A client without a connection to the host ends at once (nothing
        // else would ever end its game).
        firstPoll_ = false;
        game_.EndMessage = mr07;
        game_.EndGame = true;
        return;
    }
    firstPoll_ = false;
    for (TSendEntry& e : SendBuffers) e.NewPass();
    HandleArrived();
    if (NetConnection) {
        NetConnection->Timeout = static_cast<int32_t>(timeoutMs);
        NetConnection->CallAction();
        HandleArrived();
    }
    if (applied_ > 0) SyncClients();
    applied_ = 0;
    DropSilent(GameTicks());
}

void TGameNet::HandleArrived() {
    for (size_t i = 0; i < SendBuffers.size(); ++i) {
        TLSocket* socket = SendBuffers[i].Socket;
        if (!socket) continue;
        Guarded([&] {
            if (game_.IsHost())
                applied_ += ServerReceive(std::string(), socket);
            else
                ClientReceive(std::string(), socket);
        });
        // A connection given up on the way has no socket any more.
        if (SendBuffers[i].Socket == socket) SendBuffers[i].Resume(socket);
    }
}

void TGameNet::DropSilent(uint32_t now) {
    for (size_t i = 0; i < SendBuffers.size(); ++i) {
        const TSendEntry& e = SendBuffers[i];
        if (e.Socket && e.Silent(now))
            DropConnection(static_cast<int>(i),
                           "is silent (nothing for " + std::to_string(now - e.LastHeard) + " ms)");
    }
}

int TGameNet::EntryOf(const TLSocket* socket) const {
    if (!socket) return -1;
    const int32_t i = socket->UserData;
    if (i < 0 || i >= static_cast<int32_t>(SendBuffers.size())) return -1;
    return SendBuffers[static_cast<size_t>(i)].Socket == socket ? i : -1;
}

void TGameNet::OnNetCanSend(TLSocket* socket) {
    const int i = EntryOf(socket);
    if (i < 0 || !NetConnection) return;
    SendBuffers[static_cast<size_t>(i)].Out.Flush(*NetConnection, socket);
}

void TGameNet::QueueAndSend(int entry, const std::string& frame) {
    if (entry < 0 || entry >= static_cast<int>(SendBuffers.size()) || !NetConnection) return;
    TSendEntry& e = SendBuffers[static_cast<size_t>(entry)];
    if (!e.Socket) return;
    if (!e.Out.Send(*NetConnection, e.Socket, frame, GameSendBound))
        DropConnection(entry, "reads nothing (" + std::to_string(e.Out.Data.size()) + " bytes wait)");
}

void TGameNet::DropConnection(int entry, const std::string& why) {
    TSendEntry& e = SendBuffers[static_cast<size_t>(entry)];
    Log(llWarning, std::string(game_.IsHost() ? "A client " : "The host ") + why + "; the connection is closed");
    TLSocket* socket = e.Socket;
    ForgetConnection(entry);
    if (socket) socket->Disconnect();
    // The keys its person held are let go: the fighter it leaves behind
    // stands where it is instead of walking and firing on for ever.
    const int player = game_.IsHost() && entry < static_cast<int>(ConnectionPlayers.size())
                           ? ConnectionPlayers[static_cast<size_t>(entry)]
                           : -1;
    if (player >= 0)
        for (uint8_t action = paLeft; action <= paChange; ++action)
            game_.ApplyInput(MakeCommand(game_.FrameCounter, static_cast<uint8_t>(player), action, false));
    if (game_.IsClient()) {
        if (!game_.EndGame) game_.EndMessage = mr07;
        game_.EndGame = true;
    }
}

void TGameNet::Broadcast(const std::string& frame) {
    if (!NetConnection) return;
    // The walk visits the host's client connections (none on a client). A
    // client dropped on the way closes its socket, so the walk is taken first.
    std::vector<TLSocket*> clients;
    NetConnection->IterReset();
    while (NetConnection->IterNext()) clients.push_back(NetConnection->Iterator());
    for (TLSocket* s : clients) {
        const int i = EntryOf(s);
        if (i < 0) continue;  // accepted after the game started
        QueueAndSend(i, frame);
    }
}

// The bytes go into the connection's link; the pass handles them.
void TGameNet::OnNetReceive(TLSocket* socket) {
    if (!NetConnection) return;
    const int i = EntryOf(socket);
    if (i < 0) {
        NetConnection->Get(socket);  // a connection that is not part of the game
        return;
    }
    SendBuffers[static_cast<size_t>(i)].Receive(*NetConnection, socket, GameTicks());
}

int TGameNet::ServerReceive(const std::string& data, TLSocket* socket) {
    const int i = EntryOf(socket);
    if (i < 0) return 0;
    TSendEntry& e = SendBuffers[static_cast<size_t>(i)];
    e.In += data;
    if (!e.FramesSeen && !DropLobbyTail(e)) return 0;
    int count = 0;
    CutFrames(
        e.In,
        [&](const std::string& payload) {
            ++FramesReceived;
            e.FramesSeen = true;
            count += ProcessClientMessage(payload, socket);
        },
        [&] { return e.TakeTurn(); });
    return count;
}

// A client's game frames are small: their 16-bit length has a high byte of 0
// and the flag byte is 0, which as a lobby header is a length below 3. So a
// buffer that begins like a lobby message still holds lobby traffic.
bool TGameNet::DropLobbyTail(TSendEntry& entry) {
    std::string& buffer = entry.In;
    for (;;) {
        if (buffer.size() < LobbyHeaderSize) return false;
        // With no turn left in this pass the rest waits for the next.
        if (entry.Turns <= 0) return false;
        TLobbyMessage m;
        switch (TakeLobbyMessage(buffer, m)) {
            case TLobbyTake::Got:
                LogOnce(llStatus, "Lobby messages that came after the start are dropped");
                entry.TakeTurn();
                break;
            case TLobbyTake::NeedMore: return false;
            case TLobbyTake::Corrupt: return true;
        }
    }
}

void TGameNet::ClientReceive(const std::string& data, TLSocket* socket) {
    const int i = EntryOf(socket);
    if (i < 0) return;
    TSendEntry& e = SendBuffers[static_cast<size_t>(i)];
    e.In += data;
    CutFrames(
        e.In,
        [&](const std::string& payload) {
            ++FramesReceived;
            UpdateObjects(payload);
        },
        [&] { return e.TakeTurn(); });
}

void TGameNet::OnNetError(const std::string& text, TLSocket* socket) {
    // A failed accept (out of descriptors, say) leaves the game as it is.
    if (socket && socket->IsListener()) {
        LogOnce(llWarning, text);
        return;
    }
    const int entry = EntryOf(socket);
    // A stranger that connected during the game and failed is no reason to
    // end it for the players.
    if (socket && !socket->IsListener() && game_.IsHost() && entry < 0)
        return;
    // A socket that failed is closed already and freed after this pass.
    if (entry >= 0 && socket->State() == TLSocketState::Closed) ForgetConnection(entry);
    EndWith(text);
}

void TGameNet::OnNetDisconnect(TLSocket* socket) {
    const int entry = EntryOf(socket);
    if (game_.IsHost() && entry < 0) return;  // not one of the game's connections
    // The socket layer frees the socket at the end of this pass: its entry
    // lets go of it now, so that nothing later in the loop turn sends on it.
    if (entry >= 0) ForgetConnection(entry);
    if (!(game_.ScoreBoard && game_.ScoreBoard->LimitReached) && !game_.EndGame) game_.EndMessage = mr07;
    game_.EndGame = true;
}

void TGameNet::ForgetConnection(int entry) {
    if (entry < 0 || entry >= static_cast<int>(SendBuffers.size())) return;
    TSendEntry& e = SendBuffers[static_cast<size_t>(entry)];
    e.Socket = nullptr;
    e.Out.Data.clear();  // nothing can go any more
    e.In.clear();
}

void TGameNet::Shutdown(TNetMode mode) {
    NetShutdown(mode);
    for (TSendEntry& e : SendBuffers) e.Socket = nullptr;
}

}  // namespace zf

// The host's side of the lobby: what it does with its clients' messages, who
// takes part, kicks and departures, and the start of the game.
#include <algorithm>

#include "net/lobby.h"
#include "net/netconnection.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/texts.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/singleform.h"
#include "ui/widgets.h"

namespace zf {

// --- Receiving

void TLWaitForm::HandleFromClient(TLSocket* socket) {
    // A handler may give this client up; it is looked up again each time.
    auto heard = [&]() -> TClient* {
        auto it = Clients.find(socket);
        return it != Clients.end() && !it->second.Refused && !it->second.Dropped ? &it->second : nullptr;
    };
    // The messages are read in place; what the turns of this pass do not
    // reach waits for the next one.
    TClient* first = heard();
    size_t at = first ? first->Handled : 0;
    for (TClient* client = first; client && !Done && client->Link.TakeTurn(); client = heard()) {
        TLobbyMessage m;
        const TLobbyTake take = ReadLobbyMessage(client->Link.In, at, m);
        if (take == TLobbyTake::NeedMore) break;
        if (take == TLobbyTake::Corrupt) {
            Log(llWarning, "Lobby: a client sent something that is no lobby message");
            Kick(socket, LobbyMishmash);
            break;
        }
        HandleServerMessage(m, socket);
    }
    if (TClient* client = heard()) {
        // The handled bytes are cut off once they are half of what waits, so
        // that a long backlog is not moved at every pass.
        client->Handled = at;
        if (2 * at >= client->Link.In.size()) {
            client->Link.In.erase(0, at);
            client->Handled = 0;
        }
        client->Link.Resume(socket);
    }
}

void TLWaitForm::HandleServerMessage(const TLobbyMessage& m, TLSocket* socket) {
    const int item = ParticipantList->IndexOfObject(socket);
    switch (m.Type) {
        case lmJoin: {
            if (item >= 0) return;  // joined already
            std::string name = LobbyName(m.Text);
            if (name.empty()) name = LogicalText(rplayer);  // a name, drawn in reading order
            if (ParticipantList->Count() >= MaxParticipants) {
                Kick(socket, LobbyServerFull);
                return;
            }
            for (int i = 0; i < ParticipantList->Count(); ++i) {
                if (StripMarks(ParticipantList->GetText(i)) == name) {
                    Kick(socket, LobbyNameTaken);
                    return;
                }
            }
            const int p = ParticipantList->AddItem(MarkNotReady + name, socket);
            Clients[socket].Ready = false;
            if (p + 1 <= MaxParticipants) {
                AiSlots[p + 1]->Reset();
                AiSlots[p + 1]->SetEnabled(false);
            }
            // The newcomer learns everything, the others the new list.
            Due |= dueAiSlots | duePlayerList | dueLevel | dueFragLimit;
            return;
        }
        case lmVersion: {
            const std::string version = CutUtf8(CleanText(m.Text), 32);
            if (IsVersionCompatible(version)) return;
            const std::string versions = std::string(" Server: ") + ProgramVersion + " Client: " + version;
            const std::string reason = mr14 + versions;
            // Only a participant's report reaches the chat: a stranger's text
            // is not shown. The chat draws its lines in reading order.
            if (item >= 0) AddChatLine("[" + ItemName(socket) + " ERROR]: " + LogicalText(mr14) + versions);
            Kick(socket, reason);
            return;
        }
        case lmReady: {
            const bool ready = m.Text == "1";
            TClient& client = Clients[socket];
            if (client.Ready == ready) return;  // the mark it has: nothing changes
            client.Ready = ready;
            // Its row shows the mark it has at the end of the pass.
            if (item >= 0) Due |= dueMarks;
            return;
        }
        case lmChat: {
            if (item < 0) return;  // only participants talk
            // Each speaks under its own name: a line that claims another's
            // (the host's, say) gets its writer's name in front.
            const std::string prefix = ItemName(socket) + ": ";
            const std::string line = CleanText(m.Text);
            HostChat(line.compare(0, prefix.size(), prefix) == 0 ? line : prefix + line);
            return;
        }
        case lmMissingLevel: {
            const std::string text = CutUtf8(CleanText(m.Text), MaxChatLine);
            if (item >= 0) AddChatLine("[" + ItemName(socket) + " ERROR]: " + text);
            Kick(socket, mr12);
            return;
        }
        default:
            // Host messages from a client: that client goes, the lobby stays.
            Log(llWarning, "Lobby: a client sent a message of the host (type " +
                               std::to_string(m.Type) + ")");
            Kick(socket, LobbyMishmash);
            return;
    }
}

// --- Sending to the clients

void TLWaitForm::SendToClients(const std::string& text, uint8_t type, bool connectedOnly) {
    for (TLSocket* s : Net().Sockets()) {
        if (s->IsListener() || (connectedOnly && !s->Connected())) continue;
        auto it = Clients.find(s);
        if (it != Clients.end() && it->second.Refused) continue;
        SendLobbyMessage(text, type, s);
    }
}

void TLWaitForm::SendPlayerList() {
    std::string text;
    for (int i = 0; i < ParticipantList->Count(); ++i) {
        if (i > 0) text += ",";
        text += ParticipantList->GetText(i);
    }
    SendToClients(text, lmPlayerList, true);
}

void TLWaitForm::SendAiSlots() {
    std::string text;
    // One digit per slot, position for position: computer players in slots 3 and 4 give "00110".
    // The remainder keeps a value to one character.
    for (int k = 1; k <= MaxParticipants; ++k) text += std::to_string(AiSlots[k]->Index % 10);
    SendToClients(text, lmAiSlots, true);
}

void TLWaitForm::SendDue() {
    // Sending may give a client up, whose departure makes the lists due
    // again; each round needs another departure, so this ends.
    while (Due != 0) {
        if ((Due & dueMarks) && RefreshMarks()) Due |= duePlayerList;
        const uint8_t due = Due;
        Due = 0;
        if (due & dueAiSlots) SendAiSlots();
        if (due & duePlayerList) SendPlayerList();
        if (due & dueLevel) LevelChange();
        if (due & dueFragLimit) FragLimitChange();
        SettleDepartures();
    }
}

bool TLWaitForm::RefreshMarks() {
    bool changed = false;
    for (int i = 1; i < ParticipantList->Count(); ++i) {
        auto it = Clients.find(static_cast<TLSocket*>(ParticipantList->GetObject(i)));
        const bool ready = it != Clients.end() && it->second.Ready;
        const std::string item = ParticipantList->GetText(i);
        const std::string marked = (ready ? MarkReady : MarkNotReady) + StripMarks(item);
        if (marked == item) continue;  // the mark it had: nothing to draw or send
        ParticipantList->SetText(i, marked);
        changed = true;
    }
    return changed;
}

void TLWaitForm::HostChat(const std::string& line) {
    const std::string clean = CutUtf8(CleanText(line), MaxChatLine);
    AddChatLine(clean);
    SendToClients(clean, lmChat, false);
}

void TLWaitForm::LevelChange() {
    if (Mode != nmServer) return;
    const int32_t i = LevelList->ItemIndex;
    if (i < 0 || i >= static_cast<int32_t>(LevelNumbers.size())) return;
    SendToClients(LevelNumbers[static_cast<size_t>(i)], lmLevel, true);
}

// Corrects the field before sending, so that host and clients hold the same text: "0" becomes "1",
// "70000" becomes "65535".
void TLWaitForm::FragLimitChange() {
    if (Mode != nmServer) return;
    uint64_t v = 0;
    if (!ParseLobbyNumber(FragsEdit->Text, v) || v < 1)
        FragsEdit->SetText("1");
    else if (v > 65535)
        FragsEdit->SetText("65535");
    SendToClients(FragsEdit->Text, lmFragLimit, true);
}

// --- Participants and departures

std::string TLWaitForm::ItemName(TLSocket* socket) const {
    const int item = ParticipantList->IndexOfObject(socket);
    return item < 0 ? std::string() : StripMarks(ParticipantList->GetText(item));
}

void TLWaitForm::Kick(TLSocket* socket, const std::string& reason) {
    SendLobbyMessage(reason, lmKick, socket);
    auto it = Clients.find(socket);
    if (it == Clients.end() || it->second.Dropped) return;
    it->second.Refused = true;
    it->second.Since = UiGetTicks();  // it waits to go like a stranger
    // What it sent is not heard any more: its socket is read and forgotten.
    it->second.Link.In.clear();
    it->second.Handled = 0;
    if (socket) socket->PauseReading(false);
    DropParticipant(socket);
}

// --- Connections that have not joined

bool TLWaitForm::Joined(TLSocket* socket) const { return ParticipantList->IndexOfObject(socket) > 0; }

void TLWaitForm::OnTcpAccept(TLSocket* socket) {
    if (Mode != nmServer || Done) {
        socket->Disconnect();
        return;
    }
    // Runs before the new entry is made: with 8 waiting the oldest goes, so the newcomer is the
    // 8th again.
    CloseOldestStranger("Lobby: too many connections wait to join; the oldest is closed", MaxWaiting);
    Clients[socket].Since = UiGetTicks();
}

bool TLWaitForm::CloseOldestStranger(const std::string& why, size_t atLeast) {
    TLSocket* oldest = nullptr;
    uint32_t oldestSince = 0;
    size_t waiting = 0;
    for (auto& [s, client] : Clients) {
        if (client.Dropped || Joined(s)) continue;
        ++waiting;
        // The sign of the difference orders ticks across a wrap of the counter: 10 against
        // 4294967290 gives 16, so the second is the older one.
        if (!oldest || static_cast<int32_t>(oldestSince - client.Since) > 0) {
            oldest = s;
            oldestSince = client.Since;
        }
    }
    if (waiting < atLeast || !oldest) return false;
    CloseStranger(oldest, why);
    return true;
}

void TLWaitForm::CloseOverdueStrangers() {
    if (Mode != nmServer) return;
    const uint32_t now = UiGetTicks();
    // Collected first, because CloseStranger erases from Clients and would invalidate the iterator
    // of the walk.
    std::vector<TLSocket*> overdue;
    for (auto& [s, client] : Clients)
        if (!client.Dropped && !Joined(s) && now - client.Since >= JoinWaitMs) overdue.push_back(s);
    for (TLSocket* s : overdue)
        CloseStranger(s, "Lobby: a connection that did not join within 10 s is closed");
}

void TLWaitForm::CloseStranger(TLSocket* socket, const std::string& why) {
    if (!why.empty()) LogOnce(llStatus, why);
    Clients.erase(socket);
    socket->Disconnect();
}

void TLWaitForm::DropClient(TLSocket* socket) {
    auto it = Clients.find(socket);
    if (it == Clients.end() || it->second.Dropped) return;
    const std::string name = ItemName(socket);
    Log(llWarning, "Lobby: " + (name.empty() ? std::string("a connection") : name) +
                       " reads nothing (" + std::to_string(it->second.Link.Out.Data.size()) +
                       " bytes wait); the connection is closed");
    it->second.Dropped = true;
    it->second.Link.Out.Data.clear();
    socket->Disconnect();
}

void TLWaitForm::SettleDepartures() {
    if (Mode == nmClient) {
        if (HostLost && !Done) {
            ShowMessage(1, mr07, true);
            Done = true;
        }
        return;
    }
    // A departure tells the others, which may give up another client: go on
    // until none is left.
    for (bool again = true; again;) {
        again = false;
        for (auto& [socket, client] : Clients) {
            if (!client.Dropped) continue;
            Depart(socket);
            again = true;
            // Depart erased the entry this iterator stood on, so the search starts afresh. Each
            // such turn removes one entry, so the outer loop comes to an end.
            break;
        }
    }
}

void TLWaitForm::Depart(TLSocket* socket) {
    Log(llStatus, "SERVER Disconnect: ");
    // Erased before the row is dropped, because DropParticipant sends to the clients and this one
    // must get nothing more.
    Clients.erase(socket);
    DropParticipant(socket);
}

void TLWaitForm::DropParticipant(TLSocket* socket) {
    const int item = ParticipantList->IndexOfObject(socket);
    if (item <= 0) return;
    ParticipantList->Delete(item);
    // The people behind the one who left move up a place, so the slot that
    // is free now is the one after the last person.
    const int freed = ParticipantList->Count() + 1;
    if (freed <= MaxParticipants) {
        AiSlots[freed]->Reset();
        AiSlots[freed]->SetEnabled(true);
        AiSlots[freed]->Next();
    }
    Due |= dueAiSlots | duePlayerList;
}

uint16_t TLWaitForm::ListenPort() const {
    for (TLSocket* s : Net().Sockets())
        if (s->IsListener()) return s->LocalPort();
    return 0;
}

// --- The start

bool TLWaitForm::TryPlay() {
    // What is due goes before the start, and so does a frag limit typed but
    // not yet left; a departure that sending causes tells the others first.
    SettleDepartures();
    SendDue();
    FragLimitChange();
    SettleDepartures();
    SendDue();
    int notReady = 0;
    for (int i = 1; i < ParticipantList->Count(); ++i) {
        auto* s = static_cast<TLSocket*>(ParticipantList->GetObject(i));
        auto it = Clients.find(s);
        if (it == Clients.end() || !it->second.Ready) ++notReady;
    }
    if (notReady > 0) {
        ShowMessage(0, std::to_string(notReady) + " players are not ready...", true);
        return false;
    }
    GameSetup.FragLimit = FragLimitFromText(FragsEdit->Text);
    if (ParticipantList->Count() < 2) {
        ShowMessage(1, mr05, false);
        return false;
    }
    if (LevelFiles.empty()) {
        ShowMessage(1, mr12, true);
        return false;
    }

    ClearConnectionPlayers();
    const int count = CountParticipants();
    GameSetup.PlayerCount = static_cast<uint8_t>(count);
    GameSetup.NetMode = nmServer;
    std::vector<TLSocket*> players;
    for (int i = 0; i < count; ++i) {
        TPlayerSetup& p = GameSetup.Players[static_cast<size_t>(i)];
        p.Color = static_cast<uint8_t>(i);
        if (i < ParticipantList->Count()) {
            p.Name = ParticipantList->GetText(i).substr(4);
            if (i == 0) {
                p.Kind = pkNetLocal;
            } else {
                p.Kind = pkNetRemote;
                auto* s = static_cast<TLSocket*>(ParticipantList->GetObject(i));
                SendLobbyMessage("", lmStart, s);
                SetConnectionPlayer(s, static_cast<uint8_t>(i));
                players.push_back(s);
            }
        } else {
            p.Name = "AI_" + std::to_string(i + 1);
            p.Kind = pkAI;
        }
    }
    // The game's socket walk must meet only the players' connections.
    for (TLSocket* s : Net().Sockets())
        if (!s->IsListener() && std::find(players.begin(), players.end(), s) == players.end())
            s->Disconnect();
    Result = 1;
    Done = true;
    return true;
}

}  // namespace zf

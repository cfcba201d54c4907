// The client's side of the lobby: what it does with the host's messages, and
// its start of the game.
#include "net/lobby.h"
#include "net/netconnection.h"
#include "shell/config.h"
#include "shell/texts.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/singleform.h"
#include "ui/widgets.h"

namespace zf {

// Done ends the loop as soon as a message closes the lobby, so nothing behind a start or a kick is
// read as a lobby message.
void TLWaitForm::HandleFromHost() {
    // The host's messages are handled one by one, as many as the pass's turns
    // allow, read in place and cut off once: what follows lmStart is the
    // game's.
    HostLink.NewPass();
    size_t at = 0;
    while (!Done && HostLink.TakeTurn()) {
        TLobbyMessage m;
        const TLobbyTake take = ReadLobbyMessage(HostLink.In, at, m);
        if (take == TLobbyTake::NeedMore) break;
        if (take == TLobbyTake::Corrupt) {
            Log(llWarning, "Lobby: the host sent something that is no lobby message");
            ExitMessage = LobbyMishmash;
            Done = true;
            break;
        }
        HandleClientMessage(m);
    }
    HostLink.In.erase(0, at);
    // Only StartAsClient sets Result to 1 here; a kick or a corrupt message sets Done alone, and
    // the bytes left over then stay in the link.
    if (Result == 1) {
        GameBytes = std::move(HostLink.In);
        // A moved-from string has no guaranteed content, so it is emptied explicitly.
        HostLink.In.clear();
    }
    const std::vector<TLSocket*> sockets = Net().Sockets();
    if (!sockets.empty()) HostLink.Resume(sockets.front());
}

void TLWaitForm::HandleClientMessage(const TLobbyMessage& m) {
    switch (m.Type) {
        case lmChat:
            AddChatLine(m.Text);
            return;
        case lmPlayerList: {
            // The list is rebuilt from the comma-separated rows: "a,b" gives "a", then from is 2
            // and the last piece runs to the end. An empty text still adds one empty row.
            ParticipantList->Clear();
            size_t from = 0;
            while (ParticipantList->Count() < MaxParticipants) {
                const size_t comma = m.Text.find(',', from);
                const std::string piece = m.Text.substr(from, comma - from);
                // The four extra bytes leave room for the ready mark in front of the name.
                ParticipantList->AddItem(CutUtf8(CleanText(piece), MaxPlayerNameBytes + 4));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            return;
        }
        case lmAiSlots:
            // The first digit belongs to slot 1, as SendAiSlots writes them; characters that are
            // no digits leave their slot alone.
            for (size_t i = 0; i < std::min<size_t>(m.Text.size(), MaxParticipants); ++i) {
                const char c = m.Text[i];
                if (c < '0' || c > '9') continue;
                TLBitList* slot = AiSlots[i + 1];
                if (c - '0' != slot->Index) slot->Next();
            }
            return;
        case lmFragLimit: {
            uint64_t v = 0;
            // Five digits are enough for 65535, the most the host sends; other text leaves the
            // field as it was.
            if (m.Text.size() <= 5 && ParseLobbyNumber(m.Text, v)) FragsEdit->SetText(m.Text);
            return;
        }
        case lmLevel:
            for (size_t i = 0; i < LevelNumbers.size(); ++i) {
                if (LevelNumbers[i] == m.Text) {
                    LevelList->SetItemIndex(static_cast<int32_t>(i));
                    return;
                }
            }
            // The host answers this report by kicking the client, so a level that is not installed
            // here ends its stay.
            SendLobbyMessage(mr12, lmMissingLevel);
            return;
        case lmStart:
            StartAsClient();
            return;
        case lmMissingLevel:
            return;
        case lmKick:
            ExitMessage = "Kicked from server: " + CutUtf8(CleanText(m.Text), MaxChatLine);
            Done = true;
            return;
        default:  // lmJoin, lmVersion, lmReady
            ExitMessage = LobbyMishmash;
            Done = true;
            return;
    }
}

void TLWaitForm::ReadyChange() {
    if (Mode != nmClient) return;
    SendLobbyMessage(ReadyBox->Checked ? "1" : "0", lmReady);
}

// Rows become players in list order, numbered as TryPlay does on the host. With 2 rows and 3
// participants, player 2 is "AI_3" on both sides, but pkNetRemote here and pkAI there.
void TLWaitForm::StartAsClient() {
    Result = 1;
    GameSetup.FragLimit = FragLimitFromText(FragsEdit->Text);
    const int count = CountParticipants();
    GameSetup.PlayerCount = static_cast<uint8_t>(count);
    GameSetup.NetMode = nmClient;
    for (int i = 0; i < count; ++i) {
        TPlayerSetup& p = GameSetup.Players[static_cast<size_t>(i)];
        p.Color = static_cast<uint8_t>(i);
        p.Kind = pkNetRemote;
        if (i < ParticipantList->Count()) {
            p.Name = StripMarks(ParticipantList->GetText(i));
            // The host turns away a joiner whose name is already listed, so the name is enough to
            // find the own row.
            if (p.Name.str() == OwnName) p.Kind = pkNetLocal;
        } else {
            p.Name = "AI_" + std::to_string(i + 1);
        }
    }
    Done = true;
}

}  // namespace zf

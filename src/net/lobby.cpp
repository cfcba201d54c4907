#include "net/lobby.h"

#include <algorithm>
#include <charconv>

#include "net/netconnection.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/singleform.h"
#include "ui/widgets.h"

namespace zf {

namespace {

std::string ButtonsFolder() { return GfxDir + "menu/buttons/"; }

constexpr TLColor LobbyTextColor{200, 200, 200, 0};
constexpr int MaxParticipants = 5;

void RemoveAll(std::string& text, const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// A decimal number of at most 10 digits and nothing else.
bool ParseDecimal(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// --- The protocol

std::string EncodeLobbyMessage(uint8_t type, const std::string& text) {
    const size_t length = text.size() + LobbyHeaderSize;
    if (length > MaxLobbyMessageSize) return {};
    std::string m;
    m.reserve(length);
    m.push_back(static_cast<char>(type));
    m.push_back(static_cast<char>(length & 0xFF));
    m.push_back(static_cast<char>(length >> 8));
    m += text;
    return m;
}

TLobbyTake TakeLobbyMessage(std::string& buffer, TLobbyMessage& out) {
    if (buffer.size() < LobbyHeaderSize) return TLobbyTake::NeedMore;
    const auto type = static_cast<uint8_t>(buffer[0]);
    const size_t length = static_cast<uint8_t>(buffer[1]) |
                          (static_cast<size_t>(static_cast<uint8_t>(buffer[2])) << 8);
    if (type >= LobbyMessageTypeCount || length < LobbyHeaderSize) return TLobbyTake::Corrupt;
    if (buffer.size() < length) return TLobbyTake::NeedMore;
    out.Type = type;
    out.Text = buffer.substr(LobbyHeaderSize, length - LobbyHeaderSize);
    buffer.erase(0, length);
    return TLobbyTake::Got;
}

TLobbyCut CutLobbyMessages(std::string& buffer, std::vector<TLobbyMessage>& out) {
    for (;;) {
        TLobbyMessage m;
        switch (TakeLobbyMessage(buffer, m)) {
            case TLobbyTake::Got: out.push_back(std::move(m)); break;
            case TLobbyTake::NeedMore: return TLobbyCut::Ok;
            case TLobbyTake::Corrupt: return TLobbyCut::Corrupt;
        }
    }
}

std::string LobbyName(const std::string& name) {
    std::string s = CleanText(name);
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    // Taking one mark out can join the bytes around it into another
    // ("[*[ ] ] x"): go on until none is left, so that the host, which cleans
    // the name again, ends with the very name the client calls its own.
    for (std::string before; before != s;) {
        before = s;
        RemoveAll(s, MarkReady);
        RemoveAll(s, MarkNotReady);
    }
    return CutUtf8(s, MaxPlayerNameBytes);
}

std::string StripMarks(const std::string& item) {
    std::string s = item;
    RemoveAll(s, MarkNotReady);
    RemoveAll(s, MarkReady);
    return s;
}

// --- The form

TLWaitForm::TLWaitForm() {
    Background = LoadKitImage(GfxDir + "menu/menu2.jpg");
    Udp = std::make_unique<TLUdp>();

    TLWidGetList* list = Widgets.get();
    FragsLabel = new TLLabel(list);
    FragsEdit = new TLEdit([this](uint8_t) { FragLimitChange(); }, list, 50);
    ChatEdit = new TLEdit([this](uint8_t) { ChatEnter(); }, list, 343);
    ChatList = new TLChatList(nullptr, ButtonsFolder() + "arrows/", list);
    ChatList->SetRows(5);
    SeparatorLabel = new TLLabel(list);
    LevelsLabel = new TLLabel(list);
    PlayersLabel = new TLLabel(list);

    auto click = [this](uint8_t id) { ButtonClick(id); };
    PlayButton = MakePlayButton(click, list);
    CancelButton = MakeCancelButton(click, list);
    KickButton = new TLBitButton(3, click, ButtonsFolder() + "kick/", list);
    KickButton->HoverMode = true;
    KickButton->LoopFrame = 4;
    KickButton->CaptionDX = ScaleX(-5);
    KickButton->CaptionDY = ScaleY(30);

    const std::vector<std::string> slotImages = {ButtonsFolder() + "iconai0.png",
                                                 ButtonsFolder() + "iconai1.png"};
    for (int k = 1; k <= MaxParticipants; ++k) {
        AiSlots[k] = new TLBitList(slotImages, list);
        AiSlots[k]->OnClick = [this](uint8_t) { AiSlotClick(); };
    }
    ReadyBox = new TLCheckBox([this](uint8_t) { ReadyChange(); }, ButtonsFolder() + "check/", list);
    ParticipantList = new TLTextList(nullptr, list);
    LevelList = new TLTextListWSC([this](uint8_t) { LevelChange(); }, ButtonsFolder() + "arrows/",
                                  list);

    for (int i = 0; i < Widgets->Count(); ++i) {
        TLComponent* w = Widgets->Get(i);
        if (!dynamic_cast<TLBitButton*>(w) && !dynamic_cast<TLDoubleButton*>(w))
            w->SetColor(LobbyTextColor);
    }
}

TLWaitForm::~TLWaitForm() {
    // The widgets go first: an edit that lets go of the focus may still call
    // into the form.
    FreeWidgets();
    if (Blitter && Background) Blitter->FreeGraphic(Background);
    Background = nullptr;
    Udp.reset();
}

TLTcp& TLWaitForm::Net() const { return Connection ? *Connection : *NetConnection; }

bool TLWaitForm::Run(TNetMode mode, const std::string& name) {
    Prepare(mode, name);
    while (!Done) Pass();
    return Finish();
}

void TLWaitForm::Prepare(TNetMode mode, const std::string& name) {
    Unicode = std::make_unique<TLUnicodeScope>();
    const int32_t port = Config ? Config->GetValue("Options/Net/Port", 4665) : 4665;
    DiscoveryPort = (port >= 0 && port <= 65535) ? static_cast<uint16_t>(port) : 4665;
    Net().Timeout = 0;

    ExitMessage.clear();
    ReadyBox->SetChecked(false);
    GameSetup.FragLimit = 50;
    Mode = mode;
    OwnName = name;
    // Emptied first, so that taking the focus away sends nothing.
    ChatEdit->SetText("");
    FragsEdit->SetText("");
    Widgets->ClearFocus();
    ParticipantList->Clear();
    LevelList->Clear();
    ParticipantList->SetEnabled(false);
    LevelList->SetEnabled(false);
    Done = false;
    Result = 0;
    Clients.clear();
    HostBuffer.clear();
    GameBytes.clear();

    TLTcp& net = Net();
    net.ClearEvents();
    net.OnReceive = [this](TLSocket* s) { OnTcpReceive(s); };
    net.OnDisconnect = [this](TLSocket* s) { OnTcpDisconnect(s); };
    net.OnError = [this](const std::string& text, TLSocket* s) { OnTcpError(text, s); };
    Udp->ClearEvents();
    Udp->OnReceive = [this](TLSocket* s) { OnUdpReceive(s); };
    Udp->OnError = [this](const std::string& text, TLSocket* s) { OnUdpError(text, s); };

    if (Mode == nmServer) {
        ReadyBox->Visible = false;
        LevelList->SetEnabled(true);
        ParticipantList->SetEnabled(true);
        ParticipantList->AddItem(MarkReady + OwnName, nullptr);
        PlayButton->Place(66, 356, rplay);
        KickButton->Place(440, 657, rkick);
        for (int k = 1; k <= MaxParticipants; ++k) {
            AiSlots[k]->Reset();
            AiSlots[k]->SetEnabled(k != 1);
            if (k != 1) AiSlots[k]->Next();
        }
        FragsEdit->SetEnabled(true);

        uint64_t listenPort = 0;
        const bool portOk = PortEdit && ParseDecimal(PortEdit->Text, listenPort) &&
                            listenPort <= 65535;
        if (!portOk || !net.Listen(static_cast<uint16_t>(listenPort), "0.0.0.0")) {
            Done = true;
            SetExitMessage(mr08);
        } else {
            Udp->SetEventer(net.Eventer());
            Udp->Listen(DiscoveryPort, "0.0.0.0");
        }
    } else {
        for (int k = 1; k <= MaxParticipants; ++k) AiSlots[k]->SetEnabled(false);
        FragsEdit->SetEnabled(false);
        PlayButton->Visible = false;
        KickButton->Visible = false;
        ReadyBox->Place(66, 356, rready);

        if (!net.Connect(Host, Port)) {
            Done = true;
            SetExitMessage(mr01);
        } else {
            // No input is read while the connection comes up; a failure the
            // connection reports ends the wait early.
            const uint32_t start = UiGetTicks();
            while (!net.Connected() && !Done && net.Count() > 0 &&
                   static_cast<uint32_t>(UiGetTicks() - start) <= 5000) {
                UiDelay(5);
                net.CallAction();
            }
            if (net.Connected()) {
                SendLobbyMessage(OwnName, lmJoin);
                SendLobbyMessage(ProgramVersion, lmVersion);
            } else {
                Done = true;
                SetExitMessage(mr01);
            }
        }
    }

    ChatList->Clear();
    ChatList->SetPos(59, 564);
    ChatEdit->Place(59, 710, emAny, "");
    CancelButton->Place(782, 317, rcancel);
    LoadLevelList(*LevelList, LevelFiles, &LevelNumbers);
    for (int k = 1; k <= MaxParticipants; ++k)
        AiSlots[k]->Place(320, static_cast<int16_t>(300 + 30 * (k - 1)));
    PlayersLabel->Place(320, 250, rplayers);
    SeparatorLabel->Place(320, 270, "- - - - - - - - - - - - - - - - - - - - - - - - - - - -");
    ParticipantList->SetPos(350, 300);
    LevelsLabel->Place(500, 250, rlevels);
    LevelList->SetPos(500, 300);
    FragsLabel->Place(320, 500, rfrags);
    const int16_t w = UnscaleX(static_cast<int16_t>(TextWidthOf(rfrags)));
    FragsEdit->Place(static_cast<int16_t>(330 + w), 500, emDigits,
                     std::to_string(GameSetup.FragLimit));
    Result = 0;
}

void TLWaitForm::Pass() {
    Net().CallAction();
    if (!Done) ProcessEvents();
}

bool TLWaitForm::Finish() {
    Udp->Disconnect();
    Udp->SetEventer(nullptr);
    const bool start = Result == 1;
    if (start) {
        if (Mode == nmClient) SetHandoverBytes(GameBytes);
    } else {
        if (Mode == nmServer) SendToClients(mr17, lmKick, false);
        NetShutdown(Mode, Net());
        if (!ExitMessage.empty()) ShowMessage(0, ExitMessage, true);
    }
    Net().ClearEvents();
    Unicode.reset();
    Clients.clear();
    return start;
}

void TLWaitForm::ProcessEvents() {
    Widgets->UpdateAll();
    SDL_Event event;
    if (UiPollEvent(&event)) {
        // Typing anywhere starts a chat line.
        if (event.type == SDL_KEYDOWN && !Widgets->HasFocus()) {
            const SDLKey sym = event.key.keysym.sym;
            const uint16_t c = event.key.keysym.unicode;
            if (c >= 0x20 && c != 0x7F && sym != SDLK_RETURN && sym != SDLK_KP_ENTER &&
                sym != SDLK_ESCAPE)
                Widgets->ClickAll(ScaleX(61), ScaleY(711), 0);
        }
        HandleFormEvent(event);
        Widgets->HandleKey(event);
    }
    RedrawIfDue();
    FinishPass();
}

void TLWaitForm::DrawScreen() {
    if (Blitter && Screen && Background) Blitter->Blit(Background, Screen, nullptr, nullptr);
    Widgets->DrawAll();
}

// --- Sending

void TLWaitForm::SendLobbyMessage(const std::string& text, uint8_t type, TLSocket* socket) {
    const std::string m = EncodeLobbyMessage(type, text);
    if (m.empty()) {
        Log(llError, "Lobby message too long to send: " + std::to_string(text.size()) + " bytes");
        return;
    }
    const int32_t sent = Net().Send(m, socket);
    if (sent != static_cast<int32_t>(m.size()))
        ShowMessage(2, "Error on send: " + std::to_string(sent) + " <> " + std::to_string(m.size()),
                    true);
}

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
    for (int k = 1; k <= MaxParticipants; ++k) text += std::to_string(AiSlots[k]->Index % 10);
    SendToClients(text, lmAiSlots, true);
}

// --- Receiving

void TLWaitForm::OnTcpReceive(TLSocket* socket) {
    const std::string data = Net().Get(socket);
    if (data.empty()) return;

    if (Mode == nmServer) {
        TClient& client = Clients[socket];
        if (client.Refused) return;
        std::string buffer = std::move(client.Buffer);
        buffer += data;
        std::vector<TLobbyMessage> messages;
        const TLobbyCut cut = CutLobbyMessages(buffer, messages);
        Clients[socket].Buffer = std::move(buffer);
        for (const TLobbyMessage& m : messages) {
            if (Clients[socket].Refused || Done) break;
            HandleServerMessage(m, socket);
        }
        if (cut == TLobbyCut::Corrupt && !Clients[socket].Refused) {
            Log(llWarning, "Lobby: a client sent something that is no lobby message");
            Kick(socket, LobbyMishmash);
        }
        return;
    }

    // A client reads its host's messages one by one: what follows lmStart is
    // the game's.
    HostBuffer += data;
    while (!Done) {
        TLobbyMessage m;
        const TLobbyTake take = TakeLobbyMessage(HostBuffer, m);
        if (take == TLobbyTake::NeedMore) break;
        if (take == TLobbyTake::Corrupt) {
            Log(llWarning, "Lobby: the host sent something that is no lobby message");
            ExitMessage = LobbyMishmash;
            Done = true;
            break;
        }
        HandleClientMessage(m);
    }
    if (Result == 1) {
        GameBytes = std::move(HostBuffer);
        HostBuffer.clear();
    }
}

void TLWaitForm::HandleServerMessage(const TLobbyMessage& m, TLSocket* socket) {
    TClient& client = Clients[socket];
    const int item = ParticipantList->IndexOfObject(socket);
    switch (m.Type) {
        case lmJoin: {
            if (item >= 0) return;  // joined already
            std::string name = LobbyName(m.Text);
            if (name.empty()) name = rplayer;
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
            client.Ready = false;
            if (p + 1 <= MaxParticipants) {
                AiSlots[p + 1]->Reset();
                AiSlots[p + 1]->SetEnabled(false);
            }
            SendAiSlots();
            SendPlayerList();
            LevelChange();
            FragLimitChange();
            return;
        }
        case lmVersion: {
            const std::string version = CutUtf8(CleanText(m.Text), 32);
            if (IsVersionCompatible(version)) return;
            const std::string reason = mr14 + " Server: " + ProgramVersion + " Client: " + version;
            AddChatLine("[" + ItemName(socket) + " ERROR]: " + reason);
            Kick(socket, reason);
            return;
        }
        case lmReady:
            client.Ready = m.Text == "1";
            if (item < 0) return;
            ParticipantList->SetText(item, (client.Ready ? MarkReady : MarkNotReady) +
                                               StripMarks(ParticipantList->GetText(item)));
            SendPlayerList();
            return;
        case lmChat:
            if (item < 0) return;  // only participants talk
            HostChat(m.Text);
            return;
        case lmMissingLevel: {
            const std::string text = CutUtf8(CleanText(m.Text), MaxChatLine);
            AddChatLine("[" + ItemName(socket) + " ERROR]: " + text);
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

void TLWaitForm::HandleClientMessage(const TLobbyMessage& m) {
    switch (m.Type) {
        case lmChat:
            AddChatLine(m.Text);
            return;
        case lmPlayerList: {
            ParticipantList->Clear();
            size_t from = 0;
            while (ParticipantList->Count() < MaxParticipants) {
                const size_t comma = m.Text.find(',', from);
                const std::string piece = m.Text.substr(from, comma - from);
                ParticipantList->AddItem(CutUtf8(CleanText(piece), MaxPlayerNameBytes + 4));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            return;
        }
        case lmAiSlots:
            for (size_t i = 0; i < std::min<size_t>(m.Text.size(), MaxParticipants); ++i) {
                const char c = m.Text[i];
                if (c < '0' || c > '9') continue;
                TLBitList* slot = AiSlots[i + 1];
                if (c - '0' != slot->Index) slot->Next();
            }
            return;
        case lmFragLimit: {
            uint64_t v = 0;
            if (m.Text.size() <= 5 && ParseDecimal(m.Text, v)) FragsEdit->SetText(m.Text);
            return;
        }
        case lmLevel:
            for (size_t i = 0; i < LevelNumbers.size(); ++i) {
                if (LevelNumbers[i] == m.Text) {
                    LevelList->SetItemIndex(static_cast<int32_t>(i));
                    return;
                }
            }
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

void TLWaitForm::OnTcpDisconnect(TLSocket* socket) {
    if (Mode == nmClient) {
        if (!Done) {
            ShowMessage(1, mr07, true);
            Done = true;
        }
        return;
    }
    Log(llStatus, "SERVER Disconnect: ");
    DropParticipant(socket);
    Clients.erase(socket);
}

void TLWaitForm::OnTcpError(const std::string& text, TLSocket*) {
    Done = true;
    ExitMessage = "TCP " + text;
}

void TLWaitForm::OnUdpError(const std::string& text, TLSocket*) {
    Done = true;
    ExitMessage = "UDP " + text;
}

void TLWaitForm::OnUdpReceive(TLSocket*) {
    const std::string request = Udp->Get();
    if (request.empty() || Mode != nmServer) return;
    if (!IsVersionCompatible(CutUtf8(CleanText(request), 32))) return;
    const std::string answer = std::to_string(ListenPort()) + ":" + OwnName;
    const std::string to = Udp->PeerAddress() + ":" + std::to_string(Udp->PeerPort());
    if (Udp->SendMessage(answer, to) <= 0) ShowMessage(2, "Send error on UDP", true);
}

// --- Participants

std::string TLWaitForm::ItemName(TLSocket* socket) const {
    const int item = ParticipantList->IndexOfObject(socket);
    return item < 0 ? std::string() : StripMarks(ParticipantList->GetText(item));
}

void TLWaitForm::Kick(TLSocket* socket, const std::string& reason) {
    SendLobbyMessage(reason, lmKick, socket);
    Clients[socket].Refused = true;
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
    SendAiSlots();
    SendPlayerList();
}

int TLWaitForm::CountParticipants() const {
    int n = 0;
    for (int k = 1; k <= MaxParticipants; ++k)
        if (ParticipantList->Count() >= k || AiSlots[k]->Index != 0) ++n;
    return n;
}

uint16_t TLWaitForm::ListenPort() const {
    for (TLSocket* s : Net().Sockets())
        if (s->IsListener()) return s->LocalPort();
    return 0;
}

void TLWaitForm::SetExitMessage(const std::string& text) {
    ExitMessage = ExitMessage.empty() ? text : JoinTexts({text, ": ", ExitMessage});
}

// --- Chat

void TLWaitForm::AddChatLine(const std::string& line) {
    ChatList->AddItem(CutUtf8(CleanText(line), MaxChatLine));
    // A talkative peer must not fill the memory: the oldest rows go.
    while (ChatList->Count() > MaxChatRows) ChatList->Delete(0);
}

void TLWaitForm::HostChat(const std::string& line) {
    const std::string clean = CutUtf8(CleanText(line), MaxChatLine);
    AddChatLine(clean);
    SendToClients(clean, lmChat, false);
}

void TLWaitForm::ChatEnter() {
    if (ChatEdit->Text.empty()) return;
    const std::string line = OwnName + ": " + ChatEdit->Text;
    if (Mode == nmServer)
        HostChat(line);
    else
        SendLobbyMessage(CutUtf8(line, MaxChatLine), lmChat);
    ChatEdit->SetText("");
}

// --- Widget handlers

void TLWaitForm::LevelChange() {
    if (Mode != nmServer) return;
    const int32_t i = LevelList->ItemIndex;
    if (i < 0 || i >= static_cast<int32_t>(LevelNumbers.size())) return;
    SendToClients(LevelNumbers[static_cast<size_t>(i)], lmLevel, true);
}

void TLWaitForm::FragLimitChange() {
    if (Mode != nmServer) return;
    uint64_t v = 0;
    if (!ParseDecimal(FragsEdit->Text, v) || v < 1)
        FragsEdit->SetText("1");
    else if (v > 65535)
        FragsEdit->SetText("65535");
    SendToClients(FragsEdit->Text, lmFragLimit, true);
}

void TLWaitForm::ReadyChange() {
    if (Mode != nmClient) return;
    SendLobbyMessage(ReadyBox->Checked ? "1" : "0", lmReady);
}

void TLWaitForm::AiSlotClick() { SendAiSlots(); }

void TLWaitForm::ButtonClick(uint8_t id) {
    switch (id) {
        case 1:
            if (Mode == nmServer) TryPlay();
            return;
        case 2:
            Result = 2;
            Done = true;
            return;
        case 3: {
            if (Mode != nmServer) return;
            auto* socket = static_cast<TLSocket*>(ParticipantList->SelectedObject());
            if (socket)
                Kick(socket, mr11);
            else
                ShowMessage(1, mr10, true);
            return;
        }
        default:
            return;
    }
}

bool TLWaitForm::TryPlay() {
    // A frag limit typed but not yet left goes to the clients before the start.
    FragLimitChange();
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
            if (p.Name.str() == OwnName) p.Kind = pkNetLocal;
        } else {
            p.Name = "AI_" + std::to_string(i + 1);
        }
    }
    Done = true;
}

}  // namespace zf

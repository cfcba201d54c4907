/*
 * Drives one lobby from start to end, for a host or for a client, and reports whether the game
 * begins. Run calls Prepare once, Pass until Done is set, then Finish. The receive events just
 * store bytes in a TPeerLink: HostLink on a client, an entry of Clients per connection on a host.
 * Pass works through the stored bytes afterwards, between the network poll and the player's input.
 * Everything that ends the lobby sets Done, and a Result of 1 makes Finish hand the open
 * connections and their unfinished bytes to the game instead of closing them.
 */
#include "net/lobby.h"

#include <algorithm>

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

// Ends in a slash, because callers append a file name or a subfolder directly.
std::string ButtonsFolder() { return GfxDir + "menu/buttons/"; }

constexpr TLColor LobbyTextColor{200, 200, 200, 0};

}  // namespace

// --- The form

TLWaitForm::TLWaitForm() {
    // The widgets are made here without positions; Prepare places them and resets their contents
    // for each run.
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
    // The 3 comes back as the id in ButtonClick, where it selects the kick case.
    KickButton = new TLBitButton(3, click, ButtonsFolder() + "kick/", list);
    KickButton->HoverMode = true;
    KickButton->LoopFrame = 4;
    KickButton->CaptionDX = ScaleX(-5);
    KickButton->CaptionDY = ScaleY(30);

    const std::vector<std::string> slotImages = {ButtonsFolder() + "iconai0.png",
                                                 ButtonsFolder() + "iconai1.png"};
    // Numbered from 1, so that slot k belongs to row k of the participant list; entry 0 stays
    // unused.
    for (int k = 1; k <= MaxParticipants; ++k) {
        AiSlots[k] = new TLBitList(slotImages, list);
        AiSlots[k]->OnClick = [this](uint8_t) { AiSlotClick(); };
    }
    ReadyBox = new TLCheckBox([this](uint8_t) { ReadyChange(); }, ButtonsFolder() + "check/", list);
    ParticipantList = new TLTextList(nullptr, list);
    LevelList = new TLTextListWSC([this](uint8_t) { LevelChange(); }, ButtonsFolder() + "arrows/",
                                  list);

    // Runs after the last widget is made, since it colours what the list holds by then; the
    // buttons keep their own colour.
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
    // The background belongs to the form and can be given back only while a blitter exists.
    if (Blitter && Background) Blitter->FreeGraphic(Background);
    Background = nullptr;
    Udp.reset();
}

// The form's own Connection goes first, the program-wide NetConnection otherwise. Neither is
// tested beyond that, so one of them must exist before Prepare runs.
TLTcp& TLWaitForm::Net() const { return Connection ? *Connection : *NetConnection; }

// Prepare may already set Done, when listening or connecting fails. Then no pass runs, but Finish
// still closes down and shows the exit message.
bool TLWaitForm::Run(TNetMode mode, const std::string& name) {
    Prepare(mode, name);
    while (!Done) Pass();
    return Finish();
}

void TLWaitForm::Prepare(TNetMode mode, const std::string& name) {
    Unicode = std::make_unique<TLUnicodeScope>();
    // This is the UDP port of discovery, not the TCP port of the game. A configured value outside
    // 0 to 65535 falls back, so 70000 gives 4665 and not the 4464 that the cast alone would leave.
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
    // Names and chat are the players' own texts, drawn in reading order; a
    // name stays in its column, which ends where the level list begins.
    ParticipantList->PersonTexts = true;
    // 150 design units, from the names' left edge at 350 to the levels' at 500; it must follow
    // when either SetPos below changes.
    ParticipantList->ColumnWidth = 500 - 350;
    ChatList->PersonTexts = true;
    ParticipantList->Clear();
    LevelList->Clear();
    ParticipantList->SetEnabled(false);
    LevelList->SetEnabled(false);
    // Reset before the network starts, because the branches below and the error events may set
    // Done again at once.
    Done = false;
    Result = 0;
    Clients.clear();
    HostLink = TPeerLink{};
    Due = 0;
    HostLost = false;
    LogOnce.Clear();
    GameBytes.clear();

    TLTcp& net = Net();
    // The handlers are in place before Listen or Connect, so that an error raised inside either
    // reaches ExitMessage; SetExitMessage then puts the general text in front of it.
    net.ClearEvents();
    net.OnReceive = [this](TLSocket* s) { OnTcpReceive(s); };
    net.OnDisconnect = [this](TLSocket* s) { OnTcpDisconnect(s); };
    net.OnCanSend = [this](TLSocket* s) { OnTcpCanSend(s); };
    net.OnAccept = [this](TLSocket* s) { OnTcpAccept(s); };
    net.OnError = [this](const std::string& text, TLSocket* s) { OnTcpError(text, s); };
    Udp->ClearEvents();
    Udp->OnReceive = [this](TLSocket* s) { OnUdpReceive(s); };
    Udp->OnError = [this](const std::string& text, TLSocket* s) { OnUdpError(text, s); };

    if (Mode == nmServer) {
        ReadyBox->Visible = false;
        LevelList->SetEnabled(true);
        ParticipantList->SetEnabled(true);
        // The host takes row one with no socket attached, which is why the kick button finds
        // nothing to kick there.
        ParticipantList->AddItem(MarkReady + OwnName, nullptr);
        PlayButton->Place(66, 356, rplay);
        KickButton->Place(440, 657, rkick);
        // Slot 1 stays reset and disabled because the host has that place. The others are moved on
        // by one picture; CountParticipants counts a slot by its Index being other than 0.
        for (int k = 1; k <= MaxParticipants; ++k) {
            AiSlots[k]->Reset();
            AiSlots[k]->SetEnabled(k != 1);
            if (k != 1) AiSlots[k]->Next();
        }
        FragsEdit->SetEnabled(true);

        uint64_t listenPort = 0;
        // Parsed into 64 bits so that the range is tested before narrowing: 65536 is refused here,
        // while the cast would turn it into port 0.
        const bool portOk = PortEdit && ParseLobbyNumber(PortEdit->Text, listenPort) &&
                            listenPort <= 65535;
        if (!portOk || !net.Listen(static_cast<uint16_t>(listenPort), "0.0.0.0")) {
            Done = true;
            SetExitMessage(mr08);
        } else {
            // With the TCP side's eventer shared, the one CallAction in Pass also serves the
            // discovery requests. Finish takes it away again.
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
            // The unsigned difference survives a wrap of the tick counter: from 4294967290 to 10
            // it gives 16 ms. The wait gives up after 5000 ms, or at once when no socket is left.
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
    // Slot 1 sits at y 300, slot 3 at 360. The participant list starts at 300 too, so both columns
    // begin at the same height.
    for (int k = 1; k <= MaxParticipants; ++k)
        AiSlots[k]->Place(320, static_cast<int16_t>(300 + 30 * (k - 1)));
    PlayersLabel->Place(320, 250, rplayers);
    SeparatorLabel->Place(320, 270, "- - - - - - - - - - - - - - - - - - - - - - - - - - - -");
    ParticipantList->SetPos(350, 300);
    LevelsLabel->Place(500, 250, rlevels);
    LevelList->SetPos(500, 300);
    FragsLabel->Place(320, 500, rfrags);
    // The text is measured in screen pixels while Place takes design units, hence the conversion.
    // The 330 is the label's 320 plus a gap of 10, so a label 60 units wide puts the edit at 390.
    const int16_t w = UnscaleX(static_cast<int16_t>(TextWidthOf(rfrags)));
    FragsEdit->Place(static_cast<int16_t>(330 + w), 500, emDigits,
                     std::to_string(GameSetup.FragLimit));
    Result = 0;
}

void TLWaitForm::Pass() {
    // The receive events read; what arrived is handled here, also what an
    // earlier pass had no turns left for.
    Net().CallAction();
    HandleArrived();
    SettleDepartures();
    CloseOverdueStrangers();
    // A message handled above may have ended the lobby; input is then left unread, but the rest of
    // the pass still runs.
    if (!Done) ProcessEvents();
    // Settled a second time because widget handlers can send, and a send that fails drops its
    // client.
    SettleDepartures();
    SendDue();
}

// Discovery stops first on both ways out. Starting the game keeps the TCP connections open and
// passes on their buffers; any other result shuts them down.
bool TLWaitForm::Finish() {
    Udp->Disconnect();
    Udp->SetEventer(nullptr);
    SettleDepartures();
    const bool start = Result == 1;
    if (start) {
        // The game goes on where the lobby stopped on each connection.
        if (Mode == nmClient) {
            SetHandoverBytes(GameBytes);
            const std::vector<TLSocket*> sockets = Net().Sockets();
            if (!sockets.empty()) {
                // The second part is empty because the bytes received for the game went to
                // SetHandoverBytes above; only the unsent output remains to be passed on.
                SetConnectionLeftovers(sockets.front(), {std::move(HostLink.Out.Data), std::string()});
                sockets.front()->PauseReading(false);  // the game reads from here on
            }
        } else {
            for (auto& [socket, client] : Clients)
                if (!client.Dropped && socket->Connected()) {
                    // Passes on what is still unsent and what arrived but was not handled: with
                    // 120 bytes in In and Handled at 100, the game gets the last 20. Handled must
                    // not exceed the size of In, or substr throws.
                    SetConnectionLeftovers(socket, {std::move(client.Link.Out.Data), client.Link.In.substr(client.Handled)});
                    socket->PauseReading(false);
                }
        }
    } else {
        if (Mode == nmServer) {
            SendToClients(mr17, lmKick, false);
            // The host waits for its clients to go, never for strangers.
            for (TLSocket* s : Net().Sockets())
                if (!s->IsListener() && !Joined(s)) CloseStranger(s, std::string());
        }
        NetShutdown(Mode, Net());
        if (!ExitMessage.empty()) ShowMessage(0, ExitMessage, true);
    }
    // The handlers capture this form, and the connection can outlive it, so none may stay behind.
    Net().ClearEvents();
    Unicode.reset();
    Clients.clear();
    return start;
}

void TLWaitForm::ProcessEvents() {
    Widgets->UpdateAll();
    SDL_Event event;
    // Takes at most one event per pass, so the network is polled between any two of them.
    if (UiPollEvent(&event)) {
        // Typing anywhere starts a chat line.
        if (event.type == SDL_KEYDOWN && !Widgets->HasFocus()) {
            const SDLKey sym = event.key.keysym.sym;
            const uint16_t c = event.key.keysym.unicode;
            // Control characters and Delete start no chat line. The click lands just inside the
            // chat edit placed at 59, 710 and comes before HandleKey, so the edit has the focus in
            // time to receive this same key.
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
    // Once the game has started, what follows on a connection is the game's
    // (a client given up at its start message leaves the others' lists as
    // they are).
    if (Result == 1) return;
    // An empty result means the text does not fit a message; it is logged and dropped, and the
    // connection stays.
    const std::string m = EncodeLobbyMessage(type, text);
    if (m.empty()) {
        Log(llError, "Lobby message too long to send: " + std::to_string(text.size()) + " bytes");
        return;
    }
    if (Mode == nmClient) {
        if (HostLost) return;
        if (!HostLink.Out.Send(Net(), nullptr, m, LobbySendBound)) {
            Log(llWarning, "Lobby: the host reads nothing (" + std::to_string(HostLink.Out.Data.size()) +
                               " bytes wait); the connection is given up");
            // From here on each further send returns early, so the connection is given up and
            // logged once.
            HostLost = true;
            Net().Disconnect();
        }
        return;
    }
    auto it = Clients.find(socket);
    if (!socket || it == Clients.end() || it->second.Dropped) return;
    // A client whose output cannot be taken any more is dropped alone; the lobby goes on for the
    // others.
    if (!it->second.Link.Out.Send(Net(), socket, m, LobbySendBound)) DropClient(socket);
}

// Continues with output that an earlier Send had to leave waiting. A dropped or unknown connection
// gets nothing more.
void TLWaitForm::OnTcpCanSend(TLSocket* socket) {
    if (Mode == nmClient) {
        HostLink.Out.Flush(Net(), socket);
        return;
    }
    auto it = Clients.find(socket);
    if (it != Clients.end() && !it->second.Dropped) it->second.Link.Out.Flush(Net(), socket);
}

// --- Receiving

TPeerLink* TLWaitForm::LinkOf(TLSocket* socket) {
    // A client has a single link. A host makes the record at a connection's first use and sets
    // Since only then, so later traffic does not renew it. Null tells the caller to discard the
    // bytes.
    if (Mode == nmClient) return &HostLink;
    auto it = Clients.find(socket);
    if (it == Clients.end()) {
        it = Clients.emplace(socket, TClient{}).first;
        it->second.Since = UiGetTicks();
    }
    return it->second.Refused || it->second.Dropped ? nullptr : &it->second.Link;
}

// Stores without interpreting, so that no message handler runs inside the network's own callback;
// HandleArrived does that later in the pass.
void TLWaitForm::OnTcpReceive(TLSocket* socket) {
    if (TPeerLink* link = LinkOf(socket))
        link->Receive(Net(), socket, UiGetTicks());
    else
        Net().Get(socket);  // no longer heard: read and forgotten
}

// Feeds bytes in as if the socket had delivered them, for the next HandleArrived; those for a
// refused or dropped client are discarded.
void TLWaitForm::ReceiveBytes(TLSocket* socket, const std::string& data) {
    if (TPeerLink* link = LinkOf(socket)) {
        link->In += data;
        link->LastHeard = UiGetTicks();
    }
}

void TLWaitForm::HandleArrived() {
    if (Mode == nmClient) {
        HandleFromHost();
        return;
    }
    // The walk takes the sockets first, since a handler may give a client
    // up, in the order the connections came (then any a test handed bytes
    // for), so that two joining in one pass take their places in that order.
    std::vector<TLSocket*> sockets;
    for (TLSocket* s : Net().Sockets())
        if (Clients.count(s)) sockets.push_back(s);
    // Adds only what the first loop did not: with A and B listed and A, B and C in Clients, the
    // walk becomes A, B, C.
    for (auto& [socket, client] : Clients) {
        client.Link.NewPass();
        if (std::find(sockets.begin(), sockets.end(), socket) == sockets.end()) sockets.push_back(socket);
    }
    // Once a handler sets Done, the remaining clients' bytes stay in their links, from where
    // Finish can pass them to the game.
    for (TLSocket* socket : sockets)
        if (!Done) HandleFromClient(socket);
}

void TLWaitForm::OnTcpDisconnect(TLSocket* socket) {
    if (Mode == nmClient) {
        // A connection that closes after the lobby has ended is expected and brings no message.
        if (!Done) {
            ShowMessage(1, mr07, true);
            Done = true;
        }
        return;
    }
    Depart(socket);
}

void TLWaitForm::OnTcpError(const std::string& text, TLSocket* socket) {
    if (Mode == nmServer && socket) {
        // A failed accept (out of descriptors, say) leaves the listener as it
        // is; a client whose connection failed is one that left.
        if (socket->IsListener()) {
            // Out of descriptors, the oldest stranger gives its own up (the
            // log needs one too).
            CloseOldestStranger(std::string());
            LogOnce(llWarning, "Lobby: TCP " + text);
            return;
        }
        auto it = Clients.find(socket);
        if (it != Clients.end()) {
            Log(llWarning, "Lobby: TCP " + text);
            // Only marked, not erased, so that a walk over Clients or a reference into it further
            // up the call stack stays valid.
            it->second.Dropped = true;
            return;
        }
    }
    // On a client every TCP error ends the lobby, on a host also one that names no socket.
    Done = true;
    ExitMessage = "TCP " + text;
}

void TLWaitForm::OnUdpError(const std::string& text, TLSocket*) {
    Done = true;
    ExitMessage = "UDP " + text;
}

// A place counts once even when both a list row and a slot claim it: two rows with slots 2 and 4
// set make places 1, 2 and 4, so 3.
int TLWaitForm::CountParticipants() const {
    int n = 0;
    for (int k = 1; k <= MaxParticipants; ++k)
        if (ParticipantList->Count() >= k || AiSlots[k]->Index != 0) ++n;
    return n;
}

// Keeps an earlier, more detailed error behind the new text, as in "text: earlier error".
void TLWaitForm::SetExitMessage(const std::string& text) {
    ExitMessage = ExitMessage.empty() ? text : JoinTexts({text, ": ", ExitMessage});
}

// --- Chat

void TLWaitForm::AddChatLine(const std::string& line) {
    // Cleaned before it is cut, so that the limit applies to the text as it is shown.
    ChatList->AddItem(CutUtf8(CleanText(line), MaxChatLine));
    // A talkative peer must not fill the memory: the oldest rows go.
    while (ChatList->Count() > MaxChatRows) ChatList->Delete(0);
}

void TLWaitForm::ChatEnter() {
    if (ChatEdit->Text.empty()) return;
    const std::string line = OwnName + ": " + ChatEdit->Text;
    if (Mode == nmServer)
        HostChat(line);
    else
        SendLobbyMessage(CutUtf8(line, MaxChatLine), lmChat);
    // Emptied after sending, so that a later call, such as one on losing the focus, finds nothing
    // to send twice.
    ChatEdit->SetText("");
}

// --- Widget handlers

void TLWaitForm::AiSlotClick() { SendAiSlots(); }

void TLWaitForm::ButtonClick(uint8_t id) {
    switch (id) {
        case 1:
            if (Mode == nmServer) TryPlay();
            return;
        case 2:
            // Any Result but 1 makes Finish close the connections; 2 marks the player's own
            // cancelling.
            Result = 2;
            Done = true;
            return;
        case 3: {
            if (Mode != nmServer) return;
            // The cast relies on each row carrying a TLSocket pointer or null. Null, as for the
            // host's own row, leads to the message instead of a kick.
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

}  // namespace zf

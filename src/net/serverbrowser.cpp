/*
 * Runs the screen where a player finds, joins or creates a network game. Run sets everything up
 * once through Prepare and then turns Pass over until Done is set; each Pass takes in UDP answers,
 * sends a new discovery request when a second has gone by, and handles the user's input. Answers
 * fill ServerList and Addresses in step, so a row number is also an index into Addresses. The pick
 * lives in PickedServer as an address key, because both lists are emptied before each request.
 * Join and Create run the lobby from inside the input step, and a started game comes back through
 * Result.
 */
#include "net/serverbrowser.h"

#include <errno.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "net/lobby.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/mainmenu.h"
#include "ui/widgets.h"
#include "world/gamesetup.h"

namespace zf {

namespace {

std::string ButtonsFolder() { return GfxDir + "menu/buttons/"; }

constexpr TLColor BrowserTextColor{200, 200, 200, 0};

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    // Without this return a blank text would reach substr with npos as its start, which throws.
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A decimal number of at most 10 digits and nothing else.
bool ParsePort(const std::string& text, uint64_t& value) {
    // Ten digits reach at most 9999999999, which fits 64 bits, so the number cannot overflow. It
    // can still exceed 65535.
    if (text.empty() || text.size() > 10) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit: "46a" gives 46 without an error,
    // and only the end check refuses it.
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

void InstallServerBrowser() {
    MakeMultiPlayerForm = [] {
        auto form = std::make_unique<TLNewMultiPlayerForm>();
        // The form moves into the returned screen, but the object itself stays where it is on the
        // heap, so this pointer holds as long as the screen keeps the form.
        TLNewMultiPlayerForm* browser = form.get();
        return TLSetupScreen{std::move(form), [browser] { return browser->Run(); }};
    };
}

TDiscoveryAnswer ParseDiscoveryAnswer(const std::string& datagram) {
    const size_t colon = datagram.find(':');
    if (colon == std::string::npos) return {"", datagram};
    // Later colons stay in the name: "4665:a:b" gives port "4665" and name "a:b".
    return {datagram.substr(0, colon), datagram.substr(colon + 1)};
}

TLNewMultiPlayerForm::TLNewMultiPlayerForm() {
    Udp = std::make_unique<TLUdp>();
    // The handlers capture this, so they are valid only while the form lives at the same place.
    Udp->OnReceive = [this](TLSocket* s) { OnUdpReceive(s); };
    Udp->OnError = [this](const std::string& text, TLSocket* s) { OnUdpError(text, s); };

    TLWidGetList* list = Widgets.get();
    JoinButton = new TLBitButton(1, [this](uint8_t id) { JoinClick(id); },
                                 ButtonsFolder() + "join/", list);
    JoinButton->HoverMode = true;
    JoinButton->CaptionDY = ScaleY(50);
    CreateButton = new TLBitButton(2, [this](uint8_t id) { CreateClick(id); },
                                   ButtonsFolder() + "create/", list);
    CreateButton->HoverMode = true;
    CreateButton->CaptionDY = ScaleY(-20);
    CancelButton = new TLBitButton(3, [this](uint8_t id) { CancelClick(id); },
                                   ButtonsFolder() + "cancel/", list);
    CancelButton->HoverMode = true;
    CancelButton->CaptionDY = ScaleY(50);

    ServerList = new TLTextListWSC([this](uint8_t i) { ServerListChange(i); },
                                   ButtonsFolder() + "arrows/", list);
    NameLabel = new TLLabel(list);
    IpLabel = new TLLabel(list);
    ServersLabel = new TLLabel(list);
    ColonLabel = new TLLabel(list);
    for (TLLabel* l : {NameLabel, IpLabel, ServersLabel, ColonLabel}) l->SetColor(BrowserTextColor);
    NameEdit = new TLEdit(nullptr, list, 200);
    IpEdit = new TLEdit(nullptr, list, 200);
    PortEdit = new TLEdit(nullptr, list, 100);

    Lobby = std::make_unique<TLWaitForm>();
    // The lobby works on the browser's own port edit, not on a copy.
    Lobby->PortEdit = PortEdit;

    for (int i = 0; i < Widgets->Count(); ++i) {
        TLComponent* w = Widgets->Get(i);
        if (!dynamic_cast<TLBitButton*>(w) && !dynamic_cast<TLDoubleButton*>(w))
            w->SetColor(BrowserTextColor);
    }
}

TLNewMultiPlayerForm::~TLNewMultiPlayerForm() {
    // The lobby holds a raw pointer to PortEdit, so it goes before the widgets do.
    Lobby.reset();
    FreeWidgets();
    Udp.reset();
}

std::string TLNewMultiPlayerForm::GetResult() {
    if (!Lobby || Lobby->LevelList->Count() == 0) return {};
    const int32_t i = Lobby->LevelList->ItemIndex;
    // The selection indexes a second list, LevelFiles, so it is checked against that list's own
    // size.
    if (i < 0 || i >= static_cast<int32_t>(Lobby->LevelFiles.size())) return {};
    return Lobby->LevelFiles[static_cast<size_t>(i)];
}

void TLNewMultiPlayerForm::PlaceLabels() {
    NameLabel->Place(320, 250, rname);
    IpLabel->Place(320, 300, rip);
    // Prepare starts the port edit from the same 380 plus edit width, one colon further right;
    // change both together.
    ColonLabel->Place(static_cast<int16_t>(380 + IpEdit->DesignWidth()), 300, ":");
    ServersLabel->Place(320, 350,
                        " - - - - - - - - - - - " + rservers + " - - - - - - - - - - - ");
}

int32_t TLNewMultiPlayerForm::Run() {
    Prepare();
    while (!Done) Pass();
    Unicode.reset();
    return Outcome;
}

void TLNewMultiPlayerForm::Prepare() {
    Unicode = std::make_unique<TLUnicodeScope>();
    const int32_t port = Config ? Config->GetValue("Options/Net/Port", 4665) : 4665;
    // A configured port outside 0 to 65535, such as 70000, falls back to 4665 instead of being cut
    // to 16 bits.
    DiscoveryPort = (port >= 0 && port <= 65535) ? static_cast<uint16_t>(port) : 4665;
    Done = false;
    ServerList->Clear();
    Addresses.clear();

    JoinButton->Place(37, 304, rjoin);
    CreateButton->Place(400, 664, rcreate);
    CancelButton->Place(782, 317, rcancel);

    Widgets->ClearFocus();
    NameEdit->Place(380, 250, emAny, "");
    IpEdit->Place(380, 300, emDigitsAndDot, "");
    const int16_t colon = UnscaleX(static_cast<int16_t>(TextWidthOf(":")));
    PortEdit->Place(static_cast<int16_t>(380 + IpEdit->DesignWidth() + colon), 300, emDigits, "");
    // This is only the starting text. Editing it does not move discovery, which keeps using
    // DiscoveryPort.
    PortEdit->SetText(std::to_string(DiscoveryPort));
    PlaceLabels();
    // The hosts' names, drawn in reading order, end at the monitor's edge.
    ServerList->PersonTexts = true;
    ServerList->ColumnWidth = 728 - 320;
    ServerList->SetPos(320, static_cast<int16_t>(350 + 2 * UnscaleY(static_cast<int16_t>(LineHeight()))));

    PickedServer.clear();
    PickedAnswered = false;
    PickedMissed = 0;
    ServerList->ShowSelection = true;
    LogSendFailure.Clear();
    Result = 0;
    Outcome = -2;
    // The first request therefore goes out about a second after the screen opens.
    LastRequest = UiGetTicks();
    Udp->Timeout = 0;
    Udp->Connect(BroadcastAddress, DiscoveryPort);
}

void TLNewMultiPlayerForm::Pass() {
    // Answers are taken in before the timer is looked at, so one that has already arrived still
    // counts for the previous request.
    Udp->CallAction();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms.
    if (static_cast<uint32_t>(UiGetTicks() - LastRequest) >= 1000) {
        // A lost or late answer does not lose the pick; a picked server that
        // missed MaxMissedRequests requests in a row is no longer there, and
        // the selection goes back to the first row.
        if (!PickedServer.empty()) {
            // After an answered request, three silent ones count 1, 2, 3, and the third clears the
            // pick. This must run before PickedAnswered is reset below.
            PickedMissed = PickedAnswered ? 0 : PickedMissed + 1;
            if (PickedMissed >= MaxMissedRequests) PickedServer.clear();
        }
        PickedAnswered = false;
        ServerList->Clear();
        // Until the picked server answers, the edits show it and no row is
        // marked, so that the list shows no other host as the one Join takes.
        ServerList->ShowSelection = PickedServer.empty();
        Addresses.clear();
        LastRequest = UiGetTicks();
        SendRequest();
    }
    ProcessEvents();
    // Only the click handlers run by ProcessEvents set Result. Cancel sets Done alone, so Outcome
    // stays -2.
    if (Result == 1) {
        Done = true;
        Outcome = 1;
    }
}

void TLNewMultiPlayerForm::SendRequest() {
    std::vector<std::string> targets{BroadcastAddress};
    if (InterfaceBroadcasts)
        for (const std::string& a : InterfaceBroadcasts())
            if (std::find(targets.begin(), targets.end(), a) == targets.end()) targets.push_back(a);
    const std::string port = std::to_string(DiscoveryPort);
    for (const std::string& address : targets) {
        const std::string to = address + ":" + port;
        // Cleared so that a failure that sets no errno does not report an old one.
        errno = 0;
        if (Udp->SendMessage(ProgramVersion, to) > 0) continue;
        // Saved at once, since building the text may change errno.
        const int code = errno;
        std::string text = "Discovery request to " + to + " not sent";
        if (code != 0) text += ": " + std::to_string(code) + " " + std::strerror(code);
        LogSendFailure(llWarning, text);
    }
}

void TLNewMultiPlayerForm::JoinClick(uint8_t) {
    if (ServerList->Count() == 0 && Trim(IpEdit->Text).empty()) {
        ShowMessage(2, mr03, true);
        return;
    }
    const std::string name = LobbyName(NameEdit->Text);
    if (name.empty()) {
        ShowMessage(1, mr02, true);
        return;
    }
    if (IpEdit->Text.empty()) {
        ShowMessage(2, mr09, true);
        return;
    }
    uint64_t port = 0;
    if (!ParsePort(PortEdit->Text, port)) {
        ShowMessage(1, mr13, true);
        return;
    }
    Lobby->Host = Trim(IpEdit->Text);
    Lobby->Port = static_cast<uint16_t>(port & 0xFFFF);
    if (Lobby->Run(nmClient, name)) Result = 1;
    PlaceLabels();
}

void TLNewMultiPlayerForm::CreateClick(uint8_t) {
    const std::string name = LobbyName(NameEdit->Text);
    if (name.empty()) {
        ShowMessage(1, mr02, true);
        return;
    }
    uint64_t port = 0;
    // ParsePort lets values up to ten digits through, so the range is checked here.
    if (!ParsePort(PortEdit->Text, port) || port > 65535) {
        ShowMessage(1, mr13, true);
        return;
    }
    if (Lobby->Run(nmServer, name)) Result = 1;
    PlaceLabels();
}

void TLNewMultiPlayerForm::CancelClick(uint8_t) { Done = true; }

void TLNewMultiPlayerForm::ServerListChange(uint8_t) {
    const int32_t i = ServerList->ItemIndex;
    // The handler goes by the list's ItemIndex, not its argument; with no valid row the old pick
    // stays.
    if (i < 0 || i >= static_cast<int32_t>(Addresses.size())) return;
    PickedServer = Addresses[static_cast<size_t>(i)];
    PickedAnswered = true;  // it is listed, so it answered the last request
    PickedMissed = 0;
    ServerList->ShowSelection = true;
    ShowEntry(i);
}

void TLNewMultiPlayerForm::ShowEntry(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(Addresses.size())) return;
    const std::string& key = Addresses[static_cast<size_t>(row)];
    const size_t colon = key.find(':');
    IpEdit->SetText(key.substr(0, colon));
    // A key ending in its colon, from an answer without a usable port, empties the port edit.
    PortEdit->SetText(colon == std::string::npos ? std::string() : key.substr(colon + 1));
}

void TLNewMultiPlayerForm::OnUdpReceive(TLSocket*) {
    const std::string datagram = Udp->Get();
    if (datagram.empty()) return;
    const TDiscoveryAnswer answer = ParseDiscoveryAnswer(datagram);
    // The port goes into a digits-only edit: an answer with anything else
    // there lists no port.
    const std::string port =
        std::all_of(answer.Port.begin(), answer.Port.end(), [](char c) { return c >= '0' && c <= '9'; })
            ? answer.Port.substr(0, 10)
            : std::string();
    const std::string key = Udp->PeerAddress() + ":" + port;
    // A host reached through several broadcast addresses may answer more than once; the same
    // address and port get one row.
    if (std::find(Addresses.begin(), Addresses.end(), key) != Addresses.end()) return;
    // A full list still takes the picked server: a stranger's flood of
    // answers must not push it out and send Join elsewhere.
    if (static_cast<int>(Addresses.size()) >= MaxListedServers && key != PickedServer) return;
    // Added together with the row below, before ShowEntry looks the row up here.
    Addresses.push_back(key);
    const int32_t row = ServerList->AddItem(CutUtf8(CleanText(answer.Name), MaxPlayerNameBytes));
    if (PickedServer.empty()) {
        // The edits show the selected entry, the first one after each clearing.
        ShowEntry(ServerList->ItemIndex);
    } else if (key == PickedServer) {
        // The picked server answered again: its row is selected, wherever
        // it stands now. Until it answers, the edits keep showing it.
        PickedAnswered = true;
        ServerList->ShowSelection = true;
        // Rows follow the order of arrival, so the picked server's index can differ after each
        // request.
        ServerList->SetItemIndex(row);
        ShowEntry(row);
    }
}

void TLNewMultiPlayerForm::OnUdpError(const std::string& text, TLSocket*) {
    // The error is only shown; Done is untouched and the browser goes on.
    ShowMessage(2, "UDP Error: " + text, true);
}

}  // namespace zf

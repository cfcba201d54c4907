// The host's side of discovery: while its lobby runs, a host answers a
// browser's request of a compatible version with its TCP port and name, as
// often as TDiscoveryLimit lets it.
#include <errno.h>

#include <cstring>

#include "net/lobby.h"
#include "shell/config.h"

namespace zf {

TDiscoveryLimit::TVerdict TDiscoveryLimit::Ask(const std::string& address, uint32_t now) {
    TSender* sender = nullptr;
    for (TSender& s : senders_)
        if (s.Recent.Count > 0 && s.Address == address) sender = &s;
    if (sender && sender->Recent.Full(now)) return TooManyFromAddress;
    if (all_.Full(now)) return TooManyInAll;
    if (!sender || sender->Recent.Idle(now)) {
        // A new entry, in the place of one that has not been answered for a
        // second; with fewer than Overall answers in the last second there is one.
        if (!sender)
            for (TSender& s : senders_)
                if (s.Recent.Idle(now)) {
                    sender = &s;
                    break;
                }
        if (!sender) return TooManyInAll;
        sender->Address = address;
        sender->Recent = {};
    }
    sender->Recent.Add(now);
    all_.Add(now);
    return Answer;
}

void TLWaitForm::OnUdpReceive(TLSocket*) {
    const std::string request = Udp->Get();
    if (request.empty() || Mode != nmServer) return;
    if (!IsVersionCompatible(CutUtf8(CleanText(request), 32))) return;
    // What the limit drops goes unanswered and unsaid: one log line per cause.
    switch (DiscoveryLimit.Ask(Udp->PeerAddress(), UiGetTicks())) {
    case TDiscoveryLimit::Answer:
        break;
    case TDiscoveryLimit::TooManyFromAddress:
        LogOnce(llWarning, "Discovery: requests beyond " + std::to_string(TDiscoveryLimit::PerAddress) +
                               " a second from one address are not answered");
        return;
    case TDiscoveryLimit::TooManyInAll:
        LogOnce(llWarning, "Discovery: requests beyond " + std::to_string(TDiscoveryLimit::Overall) +
                               " a second in all are not answered");
        return;
    }
    const std::string answer = std::to_string(ListenPort()) + ":" + OwnName;
    const std::string to = Udp->PeerAddress() + ":" + std::to_string(Udp->PeerPort());
    errno = 0;
    if (Udp->SendMessage(answer, to) > 0) return;
    // An answer that fails fails again for the next request: one log line per
    // cause, and the lobby goes on answering.
    const int code = errno;
    const std::string text =
        code ? "Send error on UDP " + std::to_string(code) + ": " + std::strerror(code) : "Send error on UDP";
    LogOnce(llWarning, text);
}

}  // namespace zf

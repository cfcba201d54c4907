// The host's side of discovery: while its lobby runs, a host answers every
// browser's request of a compatible version with its TCP port and name.
#include <errno.h>

#include <cstring>

#include "net/lobby.h"
#include "shell/config.h"

namespace zf {

void TLWaitForm::OnUdpReceive(TLSocket*) {
    const std::string request = Udp->Get();
    if (request.empty() || Mode != nmServer) return;
    if (!IsVersionCompatible(CutUtf8(CleanText(request), 32))) return;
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

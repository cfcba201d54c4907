/*
 * Runs non-blocking IPv4 sockets from a poll loop on the caller's thread. A TLEventer pass asks
 * the sockets of its connections which events they want, polls them together, and passes the
 * results to HandleEvents, which moves the socket's state on and fires the connection's handlers.
 * Errors can also reach OnError straight from Listen or Connect, outside a pass. Closing a socket
 * releases its descriptor at once but parks the object in closed_, because a running pass or
 * handler may still hold a pointer to it; the outermost pass frees it at its end.
 */
#include "platform/lnet.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zf {

namespace {

// Code 0 means the system has no error to add. On Linux, "Error on bind" with code 98 becomes
// "Error on bind 98: Address already in use".
std::string ErrorText(const std::string& text, int code) {
    if (code == 0) return text;
    return text + " " + std::to_string(code) + ": " + std::strerror(code);
}

bool MakeAddress(const std::string& address, uint16_t port, sockaddr_in& out) {
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    const std::string a = address.empty() ? "0.0.0.0" : (address == "localhost" ? "127.0.0.1" : address);
    return inet_pton(AF_INET, a.c_str(), &out.sin_addr) == 1;
}

std::string AddressText(const sockaddr_in& a) {
    char text[INET_ADDRSTRLEN] = {0};
    if (!inet_ntop(AF_INET, &a.sin_addr, text, sizeof text)) return std::string();
    return text;
}

// The errors that count as the end of a connection rather than a failure: for these
// TLTcp::HandleEvents fires OnDisconnect, for others OnError through Bail.
bool PeerIsGone(int code) {
    return code == ECONNRESET || code == EPIPE || code == ENOTCONN || code == ETIMEDOUT ||
           code == ECONNABORTED || code == EHOSTUNREACH || code == ENETUNREACH;
}

}  // namespace

// ------------------------------------------------------------------ TLSocket

TLSocket::~TLSocket() {
    // CloseSocket and ~TLConnection set fd_ to -1 after closing. Closing the same number twice
    // could hit an unrelated descriptor that the system has since given it to.
    if (fd_ >= 0) ::close(fd_);
}

// Needs fd_, stream_, listener_ and owner_ set beforehand, which NewSocket does; without an owner
// Bail could neither close nor report.
bool TLSocket::SetOptions() {
    const int flags = fcntl(fd_, F_GETFL, 0);
    // The old flags are kept and O_NONBLOCK is added. Accepted sockets get it here too, since
    // accept4 is called with SOCK_CLOEXEC alone.
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) {
        Bail("SetSockOpt error", errno);
        return false;
    }
    const int one = 1;
    // Tests listener_ and not the state, which turns to Listening or Bound only after the bind
    // this option has to precede.
    if (listener_ && setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        Bail("SetSockOpt error", errno);
        return false;
    }
    if (!stream_ && setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
        Bail("SetSockOpt error", errno);
        return false;
    }
    return true;
}

// The socket is closed before the handler runs, so the handler sees it with no descriptor and in
// state Closed. The object itself is still there, held in the owner's closed_ list.
void TLSocket::Bail(const std::string& text, int code) {
    const std::string message = ErrorText(text, code);
    if (!owner_) return;
    TLConnection* owner = owner_;
    owner->CloseSocket(this);
    owner->FireError(message, this);
}

// Asks the system rather than remembering the requested port, so it also gives the real number
// after a bind to port 0.
uint16_t TLSocket::LocalPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

// The cast gives null for a socket without an owner as well as for one owned by a UDP connection;
// both answer 0.
int32_t TLSocket::SendText(const std::string& text) {
    auto* tcp = dynamic_cast<TLTcp*>(owner_);
    return tcp ? tcp->Send(text, this) : 0;
}

std::string TLSocket::GetText() {
    auto* tcp = dynamic_cast<TLTcp*>(owner_);
    return tcp ? tcp->Get(this) : std::string();
}

void TLSocket::Disconnect() {
    if (owner_) owner_->CloseSocket(this);
}

// ----------------------------------------------------------------- TLEventer

TLEventer::~TLEventer() {
    // Connections still served here go back to their own loops.
    std::vector<TLConnection*> rest = connections_;
    // The loop walks a copy because SetEventer calls Remove on this very list. The connection
    // whose own_ is being destroyed is left out: its fallback would be this same loop.
    connections_.clear();
    for (TLConnection* c : rest)
        if (c->eventer_ == this && &c->own_ != this) c->SetEventer(nullptr);
}

// A connection is entered once at most; a second entry would poll and dispatch its sockets twice
// in a pass.
void TLEventer::Add(TLConnection* c) {
    if (!Serves(c)) connections_.push_back(c);
}

void TLEventer::Remove(TLConnection* c) {
    connections_.erase(std::remove(connections_.begin(), connections_.end(), c), connections_.end());
}

// Compares pointers without following them, so CallAction can ask about a connection that a
// handler has just destroyed.
bool TLEventer::Serves(const TLConnection* c) const {
    return std::find(connections_.begin(), connections_.end(), c) != connections_.end();
}

// Works on a snapshot: sockets that handlers open during the pass are first polled in the next
// one. The result is true only if an event reached a socket that was still open, not merely
// because poll reported one.
bool TLEventer::CallAction(int32_t timeoutMs) {
    struct Entry {
        TLConnection* connection;
        TLSocket* socket;
    };
    // The two lists run in parallel: entries[i] tells whose socket fds[i] is.
    std::vector<pollfd> fds;
    std::vector<Entry> entries;
    for (TLConnection* c : connections_) {
        for (const auto& s : c->sockets_) {
            if (s->fd_ < 0) continue;
            const short wanted = c->WantedEvents(s.get());
            pollfd p{};
            p.fd = s->fd_;
            p.events = wanted;
            fds.push_back(p);
            entries.push_back({c, s.get()});
        }
    }
    // A negative time-out would make poll wait without limit, so it is raised to 0. With no
    // sockets at all the call still waits out the time-out.
    const int n = ::poll(fds.empty() ? nullptr : fds.data(), fds.size(), std::max<int32_t>(timeoutMs, 0));
    bool any = false;
    if (n > 0) {
        // Counts the dispatch loops under way. A handler that calls CallAction runs a nested pass,
        // which returns to a depth of at least 1 and therefore skips the sweep below.
        ++depth_;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            TLConnection* c = entries[i].connection;
            // A handler may have freed a connection or closed a socket.
            if (!Serves(c)) continue;
            // The socket may be read only after Serves(c) has answered true, since a destroyed
            // connection takes its sockets with it. A socket that was merely closed is still
            // allocated and shows fd_ -1.
            TLSocket* s = entries[i].socket;
            if (s->fd_ < 0 || s->fd_ != fds[i].fd || s->owner_ != c) continue;
            any = true;
            c->HandleEvents(s, fds[i].revents);
        }
        --depth_;
    }
    // Only the outermost pass frees closed sockets: the entries of an outer pass still point at
    // them while a nested one ends. This also runs when poll timed out or failed.
    if (depth_ == 0)
        for (TLConnection* c : connections_) c->Sweep();
    return any;
}

// -------------------------------------------------------------- TLConnection

TLConnection::TLConnection() : eventer_(&own_) {
    own_.Add(this);
    factory_ = [] { return std::make_unique<TLSocket>(); };
}

// Handlers go first, so none fires into a half-destroyed object. The connection then leaves both
// the loop that serves it and its own; where they are the same, the second Remove finds nothing.
TLConnection::~TLConnection() {
    ClearEvents();
    for (auto& s : sockets_) {
        if (s->fd_ >= 0) ::close(s->fd_);
        s->fd_ = -1;
        s->state_ = TLSocketState::Closed;
    }
    if (eventer_) eventer_->Remove(this);
    own_.Remove(this);
}

void TLConnection::ClearEvents() {
    OnReceive = nullptr;
    OnAccept = nullptr;
    OnConnect = nullptr;
    OnDisconnect = nullptr;
    OnCanSend = nullptr;
    OnError = nullptr;
}

void TLConnection::CallAction() {
    if (eventer_) eventer_->CallAction(Timeout);
}

void TLConnection::SetEventer(TLEventer* eventer) {
    TLEventer* next = eventer ? eventer : &own_;
    if (next == eventer_) return;
    if (eventer_) eventer_->Remove(this);
    eventer_ = next;
    eventer_->Add(this);
}

// CloseSocket takes the front socket out of the list, which is what ends the loop. No disconnect
// event fires.
void TLConnection::Disconnect(bool forced) {
    while (!sockets_.empty()) {
        TLSocket* s = sockets_.front().get();
        if (forced && s->fd_ >= 0 && s->stream_) {
            // Lingering on with a time of 0 makes close drop unsent data and reset the connection.
            linger l{1, 0};
            setsockopt(s->fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        CloseSocket(s);
    }
    iter_ = 0;
}

int TLConnection::Count() const { return static_cast<int>(sockets_.size()); }

void TLConnection::IterReset() { iter_ = 0; }

// With three sockets, calls from the start answer true, true, false, and the walk is back on the
// first. With none it answers false and Iterator gives null.
bool TLConnection::IterNext() {
    if (iter_ + 1 < sockets_.size()) {
        ++iter_;
        return true;
    }
    iter_ = 0;
    return false;
}

TLSocket* TLConnection::Iterator() const { return iter_ < sockets_.size() ? sockets_[iter_].get() : nullptr; }

// The list is a copy, so a caller may close sockets while going through it; the pointers still
// belong to the connection.
std::vector<TLSocket*> TLConnection::Sockets() const {
    std::vector<TLSocket*> out;
    for (const auto& s : sockets_) out.push_back(s.get());
    return out;
}

// A TCP connect that is still under way does not count.
bool TLConnection::Connected() const {
    for (const auto& s : sockets_)
        if (s->state_ == TLSocketState::Connected || s->state_ == TLSocketState::Listening ||
            s->state_ == TLSocketState::Bound)
            return true;
    return false;
}

// Takes over fd. A negative one is reported with errno, so nothing may come between the failed
// system call and this one.
TLSocket* TLConnection::NewSocket(int fd, bool stream, bool listener) {
    if (fd < 0) {
        FireError(ErrorText("Socket error", errno), nullptr);
        return nullptr;
    }
    std::unique_ptr<TLSocket> made = factory_ ? factory_() : std::make_unique<TLSocket>();
    if (!made) made = std::make_unique<TLSocket>();
    TLSocket* s = made.get();
    s->fd_ = fd;
    s->stream_ = stream;
    s->listener_ = listener;
    s->owner_ = this;
    // Added before the options hook runs: if the hook calls Bail, CloseSocket must find the socket
    // here to move it to closed_, and the pointer s stays usable below.
    sockets_.push_back(std::move(made));
    if (!s->SetOptions()) {
        // A hook that failed without saying so still loses its socket.
        if (s->fd_ >= 0) {
            CloseSocket(s);
            FireError("SetSockOpt error", s);
        }
        return nullptr;
    }
    // A hook may have closed its socket and still answered true; the caller then gets null as
    // well.
    return s->fd_ >= 0 ? s : nullptr;
}

// Fires no event itself; callers that owe one fire it afterwards. Closing a socket a second time
// changes nothing, as its descriptor is already -1 and it is no longer in the list.
void TLConnection::CloseSocket(TLSocket* socket) {
    if (!socket) return;
    if (socket->fd_ >= 0) ::close(socket->fd_);
    socket->fd_ = -1;
    socket->state_ = TLSocketState::Closed;
    socket->wantSend_ = false;
    for (size_t i = 0; i < sockets_.size(); ++i) {
        if (sockets_[i].get() != socket) continue;
        closed_.push_back(std::move(sockets_[i]));
        sockets_.erase(sockets_.begin() + static_cast<std::ptrdiff_t>(i));
        // Keeps the walk on the same socket when an earlier one goes: resting on index 2, closing
        // index 0 moves it to 1. If the current socket itself goes, the walk rests on the one that
        // followed it, or on the first if it was the last.
        if (iter_ > i) --iter_;
        if (iter_ >= sockets_.size()) iter_ = 0;
        break;
    }
}

void TLConnection::FireError(const std::string& text, TLSocket* socket) {
    if (OnError) OnError(text, socket);
}

void TLConnection::Sweep() { closed_.clear(); }

short TLConnection::WantedEvents(const TLSocket* socket) const {
    return static_cast<short>((socket->readPaused_ ? 0 : POLLIN) | (socket->wantSend_ ? POLLOUT : 0));
}

// --------------------------------------------------------------------- TLTcp

TLTcp::TLTcp() = default;
TLTcp::~TLTcp() = default;

TLSocket* TLTcp::OpenStream(const std::string& address, uint16_t port, bool listener, sockaddr_in& a) {
    // What was open is closed before the address is checked, so a bad address also leaves the
    // connection without sockets.
    Disconnect(false);
    if (!MakeAddress(address, port, a)) {
        FireError("Invalid address: " + address, nullptr);
        return nullptr;
    }
    return NewSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), true, listener);
}

bool TLTcp::Listen(uint16_t port, const std::string& address) {
    sockaddr_in a{};
    TLSocket* s = OpenStream(address, port, true, a);
    if (!s) return false;
    if (::bind(s->fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        s->Bail("Error on bind", errno);
        return false;
    }
    if (::listen(s->fd_, 16) != 0) {
        s->Bail("Error on listen", errno);
        return false;
    }
    // Set only once listen has succeeded; from here on HandleEvents treats readable as clients
    // waiting to be accepted.
    s->state_ = TLSocketState::Listening;
    return true;
}

bool TLTcp::Connect(const std::string& address, uint16_t port) {
    sockaddr_in a{};
    TLSocket* s = OpenStream(address, port, false, a);
    if (!s) return false;
    s->peerAddress_ = AddressText(a);
    s->peerPort_ = port;
    if (::connect(s->fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        s->state_ = TLSocketState::Connected;
        return true;
    }
    // The usual outcome on a non-blocking socket: the attempt goes on in the background, and
    // HandleEvents learns the result when the socket turns writable. An interrupted connect
    // carries on in the same way.
    if (errno == EINPROGRESS || errno == EINTR) {
        s->state_ = TLSocketState::Connecting;
        return true;
    }
    s->Bail("Error on connect", errno);
    return false;
}

// Takes what the socket has room for and keeps no copy of the rest: of 1000 bytes with 600 taken
// it returns 600, and the caller must offer the other 400 again, at the latest on OnCanSend.
int32_t TLTcp::Send(const std::string& text, TLSocket* socket) {
    TLSocket* s = socket ? socket : (sockets_.empty() ? nullptr : sockets_.front().get());
    if (!s || s->owner_ != this || s->fd_ < 0 || !s->Connected() || text.empty()) return 0;
    // MSG_NOSIGNAL turns a write to a closed connection into an error code; without it SIGPIPE
    // would by default end the program.
    const ssize_t n = ::send(s->fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        // A peer that is gone shows as a disconnect in the next pass.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) s->wantSend_ = true;
        return 0;
    }
    if (static_cast<size_t>(n) < text.size()) s->wantSend_ = true;
    return static_cast<int32_t>(n);
}

std::string TLTcp::Get(TLSocket* socket) {
    TLSocket* s = socket ? socket : (sockets_.empty() ? nullptr : sockets_.front().get());
    std::string out;
    if (!s || s->owner_ != this || s->fd_ < 0 || !s->Connected()) return out;
    // One buffer at a time: what a fast sender keeps sending waits in the
    // socket for the next receive event, so that a single peer can neither
    // hold the loop nor fill our memory while the others wait.
    char buffer[GetLimit];
    const ssize_t n = ::recv(s->fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0)
        out.assign(buffer, static_cast<size_t>(n));
    else if (n == 0)
        s->eof_ = true;
    return out;
}

short TLTcp::WantedEvents(const TLSocket* socket) const {
    switch (socket->state_) {
        case TLSocketState::Listening: return POLLIN;
        // A connect under way reports its end, good or bad, by turning writable.
        case TLSocketState::Connecting: return POLLOUT;
        default: return TLConnection::WantedEvents(socket);
    }
}

void TLTcp::AcceptAll(TLSocket* listener) {
    // At most 64 clients per pass, so a flood of connects cannot hold the loop: of 100 waiting, 36
    // are left for the next pass. The descriptor is tested each round because OnAccept may close
    // the listener.
    for (int round = 0; round < 64 && listener->fd_ >= 0; ++round) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const int fd = ::accept4(listener->fd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            // An empty queue, an interruption or a client that gave up before being accepted is
            // normal and ends the round quietly.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                FireError(ErrorText("Error on accept", errno), listener);
            return;
        }
        TLSocket* s = NewSocket(fd, true, false);
        if (!s) continue;
        s->state_ = TLSocketState::Connected;
        s->peerAddress_ = AddressText(a);
        s->peerPort_ = ntohs(a.sin_port);
        if (OnAccept) OnAccept(s);
    }
}

// Closes first, so a send tried from the handler returns 0. The handler can still read the
// socket's fields, such as UserData and the peer's address.
void TLTcp::PeerGone(TLSocket* socket) {
    CloseSocket(socket);
    if (OnDisconnect) OnDisconnect(socket);
}

void TLTcp::HandleEvents(TLSocket* s, short revents) {
    switch (s->state_) {
        case TLSocketState::Listening:
            if (revents & POLLIN) AcceptAll(s);
            return;
        case TLSocketState::Connecting: {
            int err = 0;
            socklen_t len = sizeof err;
            // SO_ERROR holds the outcome of the background connect: 0 for success, otherwise the
            // error that connect would have returned.
            if (getsockopt(s->fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            if (err != 0) {
                s->Bail("Error on connect", err);
                return;
            }
            s->state_ = TLSocketState::Connected;
            if (OnConnect) OnConnect(s);
            return;
        }
        case TLSocketState::Connected: break;
        default: return;
    }
    if ((revents & POLLOUT) && s->wantSend_) {
        // Cleared before the handler runs, because a Send in the handler that is refused again
        // sets it anew; clearing afterwards would lose that request and the queue would stall.
        s->wantSend_ = false;
        if (OnCanSend) OnCanSend(s);
        if (s->fd_ < 0) return;
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        char c;
        // Peeks at one byte without taking it, to tell data, an orderly close (0) and an error
        // apart. Bytes sent before an orderly close are thus still offered through OnReceive
        // first; the disconnect follows once they have been read.
        const ssize_t n = ::recv(s->fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            if (OnReceive) OnReceive(s);
        } else if (n == 0) {
            PeerGone(s);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            if (PeerIsGone(errno))
                PeerGone(s);
            else
                s->Bail("Error on recv", errno);
        }
    }
}

// --------------------------------------------------------------------- TLUdp

TLUdp::TLUdp() = default;
TLUdp::~TLUdp() = default;

// Keeps a socket that is already there and ignores listener in that case, so the connection holds
// one datagram socket at most.
bool TLUdp::MakeSocket(bool listener) {
    if (!sockets_.empty()) return true;
    TLSocket* s = NewSocket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0), false, listener);
    return s != nullptr;
}

bool TLUdp::Listen(uint16_t port, const std::string& address) {
    Disconnect(false);
    sockaddr_in a{};
    if (!MakeAddress(address, port, a)) {
        FireError("Invalid address: " + address, nullptr);
        return false;
    }
    // A listener shares its port: two hosts on one machine both hear the requests.
    if (!MakeSocket(true)) return false;
    TLSocket* s = sockets_.front().get();
    if (::bind(s->fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        s->Bail("Error on bind", errno);
        return false;
    }
    s->state_ = TLSocketState::Bound;
    return true;
}

bool TLUdp::Connect(const std::string& address, uint16_t port) {
    sockaddr_in dest{};
    if (!MakeAddress(address, port, dest)) {
        FireError("Invalid address: " + address, nullptr);
        return false;
    }
    // An open socket is kept with its port, so Connect after Listen only sets the destination.
    // Otherwise binding to port 0 lets the system choose a free port, to which answers can come.
    if (sockets_.empty()) {
        if (!MakeSocket(false)) return false;
        TLSocket* s = sockets_.front().get();
        sockaddr_in any{};
        MakeAddress("0.0.0.0", 0, any);
        if (::bind(s->fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
            s->Bail("Error on bind", errno);
            return false;
        }
        s->state_ = TLSocketState::Bound;
    }
    defaultHost_ = address;
    defaultPort_ = port;
    return true;
}

int32_t TLUdp::Send(const std::string& text) {
    if (defaultHost_.empty()) return 0;
    return SendMessage(text, defaultHost_ + ":" + std::to_string(defaultPort_));
}

int32_t TLUdp::SendMessage(const std::string& text, const std::string& to) {
    if (sockets_.empty() || sockets_.front()->fd_ < 0) {
        errno = EBADF;
        return 0;
    }
    // Set ahead of the parsing, so each early return below already carries the right reason.
    errno = EINVAL;
    const size_t colon = to.rfind(':');
    if (colon == std::string::npos) return 0;
    const std::string portText = to.substr(colon + 1);
    // Five digits at most keep stoul from overflowing and throwing; 65536 to 99999 still pass here
    // and are caught by the range test after it.
    if (portText.empty() || portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const unsigned long port = std::stoul(portText);
    if (port > 65535) return 0;
    sockaddr_in a{};
    if (!MakeAddress(to.substr(0, colon), static_cast<uint16_t>(port), a)) return 0;
    // Cleared so that a 0 returned for an empty datagram that went out can be told from a failure,
    // where sendto sets errno.
    errno = 0;
    const ssize_t n = ::sendto(sockets_.front()->fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&a), sizeof a);
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

std::string TLUdp::Get() {
    if (sockets_.empty() || sockets_.front()->fd_ < 0) return std::string();
    // Larger than any UDP payload over IPv4, so a datagram is never cut short.
    char buffer[65536];
    sockaddr_in a{};
    socklen_t len = sizeof a;
    const ssize_t n = ::recvfrom(sockets_.front()->fd_, buffer, sizeof buffer, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&a), &len);
    if (n < 0) return std::string();
    // Changes only when a datagram was read. An empty datagram also returns an empty string, but
    // it does update the sender.
    lastPeer_ = AddressText(a);
    lastPeerPort_ = ntohs(a.sin_port);
    return std::string(buffer, static_cast<size_t>(n));
}

uint16_t TLUdp::LocalPort() const { return sockets_.empty() ? 0 : sockets_.front()->LocalPort(); }

// Forgets the default destination too, so Send returns 0 until the next Connect. Listen comes
// through here, so a destination has to be set after it.
void TLUdp::Disconnect(bool forced) {
    TLConnection::Disconnect(forced);
    defaultHost_.clear();
    defaultPort_ = 0;
}

void TLUdp::HandleEvents(TLSocket* s, short revents) {
    if ((revents & POLLOUT) && s->wantSend_) {
        s->wantSend_ = false;
        if (OnCanSend) OnCanSend(s);
        if (s->fd_ < 0) return;
    }
    if (revents & POLLERR) {
        int err = 0;
        socklen_t len = sizeof err;
        // Reading SO_ERROR also clears it; otherwise poll would report the same error in every
        // pass. The socket stays open unless the handler closes it.
        getsockopt(s->fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) FireError(ErrorText("UDP error", err), s);
        if (s->fd_ < 0) return;
    }
    if (revents & POLLIN) {
        // Each pass offers one receive event; datagrams still waiting make the socket readable
        // again in the next.
        if (OnReceive)
            OnReceive(s);
        else
            Get();  // nobody listens: the datagram is dropped
    }
}

// ------------------------------------------------------------- interfaces

std::vector<std::string> InterfaceBroadcastAddresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // The system lists an entry per address, so one interface can appear several times, with
        // other families or with no address at all.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        // The broadcast field is meaningful only with IFF_BROADCAST set; on point-to-point links
        // the same storage holds the peer's address.
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr) continue;
        const std::string a = AddressText(*reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr));
        if (!a.empty() && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    }
    freeifaddrs(list);
    return out;
}

}  // namespace zf

#pragma once
// The far end of a loopback conversation for the network fuzz targets: a
// plain non-blocking socket, and a wait on one that a signal does not cut
// short (libFuzzer's own timer interrupts system calls once a second).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>

namespace zf::fuzz {

// True once fd is ready for the events (or has an error), waiting at most ms
// in all; a wait that a signal interrupts goes on for the rest of the time.
inline bool WaitFor(int fd, short events, int ms) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int tries = 0; tries < 1000; ++tries) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max(0L, ms - spent)));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
    return false;
}

// One end of a loopback TCP or UDP conversation: a plain non-blocking socket.
class PeerSocket {
public:
    PeerSocket() = default;
    ~PeerSocket() { Close(true); }
    PeerSocket(const PeerSocket&) = delete;
    PeerSocket& operator=(const PeerSocket&) = delete;

    bool Open() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // A stream socket connected to 127.0.0.1:port (a loopback connect to a
    // listener completes at once; the game accepts it in its next pass). The
    // connect does not block, so that a signal (libFuzzer's own timer) cannot
    // cut it short: one that is interrupted or still in progress goes on, and
    // its end is what the socket says once it is writable (within 5 s: a
    // handshake that a full backlog dropped is tried again after a second).
    bool Connect(uint16_t port) {
        Close(true);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const sockaddr_in a = Loopback(port);
        int why = 0;
        if (!NonBlocking()) {
            why = errno;
        } else if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            why = errno;
            if (why == EINPROGRESS || why == EINTR) {
                socklen_t n = sizeof why;
                if (!WaitFor(fd_, POLLOUT, 5000)) why = ETIMEDOUT;
                else if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &why, &n) != 0) why = errno;
            }
        }
        if (why != 0) {
            Close(true);
            errno = why;  // what a failed check then names
            return false;
        }
        return true;
    }
    // A stream listener on 127.0.0.1 at a free port; the port, 0 on failure.
    uint16_t Listen() {
        Close(true);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return 0;
        const sockaddr_in a = Loopback(0);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
            !NonBlocking()) {
            Close(true);
            return 0;
        }
        return LocalPort();
    }
    // The connection waiting on this listener, if one is there.
    bool Accept(PeerSocket& into) {
        into.Close(true);
        into.fd_ = ::accept(fd_, nullptr, nullptr);
        return into.fd_ >= 0 && into.NonBlocking();
    }
    // A datagram socket on 127.0.0.1 at a free port; the port, 0 on failure.
    uint16_t BindDatagram() {
        Close(true);
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd_ < 0) return 0;
        const sockaddr_in a = Loopback(0);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || !NonBlocking()) {
            Close(true);
            return 0;
        }
        return LocalPort();
    }

    // A UDP port that is free on the loopback right now.
    static uint16_t FreeUdpPort() {
        PeerSocket probe;
        return probe.BindDatagram();
    }

    // Sends what the socket takes now (never blocks); the number of bytes.
    size_t Send(const std::string& bytes) {
        if (fd_ < 0 || bytes.empty()) return 0;
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    bool SendTo(const std::string& datagram, uint16_t port) {
        if (fd_ < 0) return false;
        const sockaddr_in a = Loopback(port);
        return ::sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a),
                        sizeof a) == static_cast<ssize_t>(datagram.size());
    }
    // Everything that has arrived (a stream's bytes, or datagrams one after
    // the other); empty when nothing has.
    std::string Drain() {
        std::string got;
        char buffer[16384];
        for (int i = 0; fd_ >= 0 && i < 1024; ++i) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    // The next datagram, empty when none has arrived.
    std::string Datagram() {
        char buffer[65536];
        const ssize_t n = fd_ >= 0 ? ::recv(fd_, buffer, sizeof buffer, 0) : -1;
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    // Forced: the connection is reset (and no time-wait state is left);
    // otherwise an orderly close.
    void Close(bool forced) {
        if (fd_ < 0) return;
        if (forced) {
            const linger l{1, 0};
            setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        ::close(fd_);
        fd_ = -1;
    }
    uint16_t LocalPort() const {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) return 0;
        return ntohs(a.sin_port);
    }

private:
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    bool NonBlocking() {
        const int flags = fcntl(fd_, F_GETFL, 0);
        return flags >= 0 && fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0;
    }
    int fd_ = -1;
};

}  // namespace zf::fuzz

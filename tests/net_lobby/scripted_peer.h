#pragma once
// A peer of the tests that is nothing but a plain socket on the loopback, so
// that it can misbehave as no lobby would: read nothing, flood, never join,
// vanish with a reset. Everything it does is non-blocking; Pump moves what it
// has queued and reads what arrived (unless it is a silent reader).
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "net/lobbyprotocol.h"
#include "shell/config.h"

namespace zf::test {

class ScriptedPeer {
public:
    // Connects to 127.0.0.1:port. A receive buffer of rcvbuf bytes (0: the
    // system's) keeps a silent reader's window small.
    explicit ScriptedPeer(uint16_t port, int rcvbuf = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        if (rcvbuf > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL, 0) | O_NONBLOCK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ScriptedPeer() { Close(); }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    bool Open() const { return fd_ >= 0; }
    uint16_t LocalPort() const {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
        return ntohs(a.sin_port);
    }

    // Queues a lobby message; Pump sends it.
    void Say(uint8_t type, const std::string& text) { out_ += EncodeLobbyMessage(type, text); }
    void Join(const std::string& name) {
        Say(lmJoin, name);
        Say(lmVersion, "1.1.0");
    }
    // Queues raw bytes.
    void SendBytes(const std::string& bytes) { out_ += bytes; }
    bool Reading = true;  // false: a silent reader
    // Sends what the socket takes and reads what arrived; true while open.
    bool Pump() {
        if (fd_ < 0) return false;
        while (!out_.empty()) {
            const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) break;
            out_.erase(0, static_cast<size_t>(n));
            BytesSent += static_cast<size_t>(n);
        }
        if (!Reading) return true;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                in_.append(buffer, static_cast<size_t>(n));
                BytesReceived += static_cast<size_t>(n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) Gone = true;
            break;
        }
        CutLobbyMessages(in_, Got);
        return true;
    }
    bool Sent() const { return out_.empty(); }
    // The texts of the messages of a type, in the order they came.
    std::vector<std::string> Texts(uint8_t type) const {
        std::vector<std::string> v;
        for (const auto& m : Got)
            if (m.Type == type) v.push_back(m.Text);
        return v;
    }
    // Leaves with a reset, as a program that is killed or crashes.
    void Abort() {
        if (fd_ < 0) return;
        linger l{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        Close();
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::vector<TLobbyMessage> Got;
    bool Gone = false;  // the other side closed
    // What the socket took from us, and what we read from it.
    size_t BytesSent = 0;
    size_t BytesReceived = 0;

private:
    int fd_ = -1;
    std::string out_;
    std::string in_;
};

// The lines of the program's log that hold the text.
inline int LogLinesWith(const std::string& text) {
    std::ifstream log(LogFile);
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.find(text) != std::string::npos;
    return n;
}

// Lowers this process's descriptor limit so that only spare more can be
// opened, for as long as it lives; the old limit comes back whatever happens.
class LowDescriptorLimit {
public:
    explicit LowDescriptorLimit(int spare) {
        ok_ = getrlimit(RLIMIT_NOFILE, &old_) == 0;
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit low = old_;
        low.rlim_cur = static_cast<rlim_t>(lowestFree + spare);
        ok_ = ok_ && setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~LowDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &old_); }
    LowDescriptorLimit(const LowDescriptorLimit&) = delete;
    LowDescriptorLimit& operator=(const LowDescriptorLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};

}  // namespace zf::test

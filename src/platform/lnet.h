#pragma once
// A small non-blocking TCP and UDP layer on poll(2). Everything runs on the
// calling thread: the handlers fire only inside CallAction, the event-loop
// pass, which waits at most Timeout milliseconds for socket activity.
//
//   TLTcp tcp;                        TLUdp udp;
//   tcp.SetSocketClass<MySocket>();   udp.SetEventer(tcp.Eventer());  // one pass serves both
//   tcp.OnReceive = ...;              udp.Listen(4665, "0.0.0.0");
//   tcp.Listen(4665, "0.0.0.0");
//   for (;;) tcp.CallAction();
//
// Sends never block: Send returns the number of bytes the socket took (0 when
// it takes none now); the can-send event tells when a socket that refused
// bytes can take more. Sockets closed while a pass runs stay allocated until
// the pass is over, so a handler may disconnect any socket, its own included.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sockaddr_in;

namespace zf {

class TLSocket;
class TLConnection;
class TLEventer;

using TLSocketEvent = std::function<void(TLSocket* socket)>;
using TLSocketErrorEvent = std::function<void(const std::string& text, TLSocket* socket)>;

enum class TLSocketState : uint8_t {
    Closed,
    Connecting,  // a TCP connect is under way
    Connected,   // a TCP connection is up
    Listening,   // a TCP listener
    Bound,       // a UDP socket
};

// One socket of a connection. A program may derive its own socket class (see
// TLTcp::SetSocketClass) to add options in SetOptions.
class TLSocket {
public:
    TLSocket() = default;
    virtual ~TLSocket();
    TLSocket(const TLSocket&) = delete;
    TLSocket& operator=(const TLSocket&) = delete;

    // The socket-options hook: runs once when the socket has been made, before
    // it binds, listens or connects (and for an accepted socket before the
    // accept event). The base applies the layer's own options: non-blocking
    // I/O, SO_REUSEADDR on listeners (TCP and UDP), SO_BROADCAST on datagram
    // sockets.
    // False means the hook failed and reported it through Bail; the socket is
    // then closed.
    virtual bool SetOptions();

    // Reports a failure of this socket: closes it at once and gives the text
    // (with the system's error text when code is not 0) to the connection's
    // error handler.
    void Bail(const std::string& text, int code);

    bool IsStream() const { return stream_; }
    bool IsListener() const { return state_ == TLSocketState::Listening; }
    bool Connected() const { return state_ == TLSocketState::Connected; }
    TLSocketState State() const { return state_; }
    int Handle() const { return fd_; }
    // The peer's IPv4 address as text ("127.0.0.1"); empty when there is none.
    const std::string& PeerAddress() const { return peerAddress_; }
    uint16_t PeerPort() const { return peerPort_; }
    // The local port the socket is bound to (0 when unknown).
    uint16_t LocalPort() const;

    // Sends on this socket (TCP): the number of bytes taken, 0 when none now.
    int32_t SendText(const std::string& text);
    // Reads every byte that has arrived (TCP).
    std::string GetText();
    // Closes this socket alone; no disconnect event.
    void Disconnect();
    // While paused, the event loop does not wait for the socket's data (no
    // receive events): what the peer sends waits in the system's buffers.
    void PauseReading(bool paused) { readPaused_ = paused; }
    bool ReadingPaused() const { return readPaused_; }
    // A send was refused and the can-send event has not come yet.
    bool WaitingToSend() const { return wantSend_; }

    // A number the program may set and read; -1 on a new socket.
    int32_t UserData = -1;

private:
    friend class TLConnection;
    friend class TLTcp;
    friend class TLUdp;
    friend class TLEventer;
    int fd_ = -1;
    bool stream_ = true;
    bool listener_ = false;   // being set up as a listener (for the options hook)
    bool wantSend_ = false;   // a send was refused: fire can-send once writable
    bool eof_ = false;        // the peer closed its side
    bool readPaused_ = false; // not read until resumed
    TLSocketState state_ = TLSocketState::Closed;
    std::string peerAddress_;
    uint16_t peerPort_ = 0;
    TLConnection* owner_ = nullptr;
};

// The poll loop shared by one or more connections.
class TLEventer {
public:
    TLEventer() = default;
    ~TLEventer();
    TLEventer(const TLEventer&) = delete;
    TLEventer& operator=(const TLEventer&) = delete;

    // Waits at most timeoutMs for activity on the sockets of every connection
    // served here, then fires their handlers; true when something happened.
    bool CallAction(int32_t timeoutMs);

private:
    friend class TLConnection;
    void Add(TLConnection* c);
    void Remove(TLConnection* c);
    bool Serves(const TLConnection* c) const;
    std::vector<TLConnection*> connections_;
    int depth_ = 0;  // passes running (a handler may start another)
};

// What TCP and UDP connections share: the handlers, the time-out, the sockets
// and the event loop they are served by.
class TLConnection {
public:
    TLConnection();
    virtual ~TLConnection();
    TLConnection(const TLConnection&) = delete;
    TLConnection& operator=(const TLConnection&) = delete;

    TLSocketEvent OnReceive;
    TLSocketEvent OnAccept;      // TCP: a client connection was accepted
    TLSocketEvent OnConnect;     // TCP: an outgoing connect succeeded
    TLSocketEvent OnDisconnect;  // TCP: the peer closed or reset the connection
    TLSocketEvent OnCanSend;     // a socket that refused bytes can take more
    TLSocketErrorEvent OnError;

    // Milliseconds one pass of the event loop waits at most; 0 returns at once.
    int32_t Timeout = 0;

    // Removes every handler.
    void ClearEvents();

    // One pass of the event loop this connection is served by (its own, or the
    // one given to SetEventer), with this connection's Timeout.
    void CallAction();

    // Serves this connection from another connection's event loop, so that one
    // pass serves both; null goes back to the connection's own.
    void SetEventer(TLEventer* eventer);
    TLEventer* Eventer() { return eventer_; }

    // Closes every socket of the connection. Not forced: data already sent
    // still goes out; forced: pending data is dropped (connection reset).
    virtual void Disconnect(bool forced = false);

    // Sockets: Count includes a host's listening socket.
    int Count() const;
    // The socket walk. IterReset rests on the first socket (the listener of a
    // host, a client's only socket); IterNext moves on and answers true, or
    // rewinds and answers false after the last one.
    void IterReset();
    bool IterNext();
    TLSocket* Iterator() const;
    // All open sockets, in the walk's order.
    std::vector<TLSocket*> Sockets() const;

    // True while some socket is connected or listening (UDP: bound).
    bool Connected() const;

protected:
    friend class TLSocket;
    friend class TLEventer;
    using TSocketFactory = std::function<std::unique_ptr<TLSocket>()>;

    // Makes a socket of the connection's class, runs its options hook and adds
    // it; null when the system call or the hook failed (the error handler has
    // been told).
    TLSocket* NewSocket(int fd, bool stream, bool listener);
    void CloseSocket(TLSocket* socket);
    void FireError(const std::string& text, TLSocket* socket);
    // Moves closed sockets out of the list; freed once no pass runs.
    void Sweep();
    virtual void HandleEvents(TLSocket* socket, short revents) = 0;
    virtual short WantedEvents(const TLSocket* socket) const;

    TSocketFactory factory_;
    std::vector<std::unique_ptr<TLSocket>> sockets_;
    std::vector<std::unique_ptr<TLSocket>> closed_;
    size_t iter_ = 0;

private:
    TLEventer own_;
    TLEventer* eventer_ = nullptr;
};

// A TCP connection: a host's listening socket with one socket per client, or a
// client's one socket to its host.
class TLTcp : public TLConnection {
public:
    TLTcp();
    ~TLTcp() override;

    // Every socket the connection makes from now on is of class T.
    template <class T>
    void SetSocketClass() {
        factory_ = [] { return std::unique_ptr<TLSocket>(new T()); };
    }

    // Listens on the port and address ("0.0.0.0" for every interface); false
    // when that failed (the error handler has been told).
    bool Listen(uint16_t port, const std::string& address = "0.0.0.0");
    // Starts connecting to an IPv4 address ("127.0.0.1") and port; true when
    // the attempt began. Connected() turns true once it succeeds.
    bool Connect(const std::string& address, uint16_t port);

    // Sends on a socket; null means the first socket (a client's connection).
    // Returns the number of bytes taken, 0 when the socket takes none now.
    int32_t Send(const std::string& text, TLSocket* socket = nullptr);
    // What has arrived on the socket (null: the first socket), at most
    // GetLimit bytes; the rest brings another receive event.
    std::string Get(TLSocket* socket = nullptr);
    static constexpr size_t GetLimit = 16384;

protected:
    void HandleEvents(TLSocket* socket, short revents) override;
    short WantedEvents(const TLSocket* socket) const override;

private:
    void AcceptAll(TLSocket* listener);
    void PeerGone(TLSocket* socket);
    // The first steps of Listen and Connect: closes what was open, reads the
    // address into a and makes the stream socket. Null when that failed (the
    // error handler has been told).
    TLSocket* OpenStream(const std::string& address, uint16_t port, bool listener, sockaddr_in& a);
};

// A UDP connection: one datagram socket.
class TLUdp : public TLConnection {
public:
    TLUdp();
    ~TLUdp() override;

    // Binds to the port and address; false when that failed.
    bool Listen(uint16_t port, const std::string& address = "0.0.0.0");
    // Makes the socket (bound to a free port) with a default destination for
    // Send; "255.255.255.255" broadcasts. The answers sent to the socket's
    // port arrive as receive events.
    bool Connect(const std::string& address, uint16_t port);

    // A datagram to the default destination; the number of bytes sent.
    int32_t Send(const std::string& text);
    // A datagram to "address:port"; the number of bytes sent (0 on failure,
    // with errno telling why: EINVAL for a destination that is no address
    // and port, EBADF when the connection has no socket).
    int32_t SendMessage(const std::string& text, const std::string& to);
    // The next datagram that has arrived (empty when there is none); the
    // sender's address is then PeerAddress.
    std::string Get();
    const std::string& PeerAddress() const { return lastPeer_; }
    uint16_t PeerPort() const { return lastPeerPort_; }
    uint16_t LocalPort() const;

    void Disconnect(bool forced = false) override;

protected:
    void HandleEvents(TLSocket* socket, short revents) override;

private:
    bool MakeSocket(bool listener);
    std::string lastPeer_;
    uint16_t lastPeerPort_ = 0;
    std::string defaultHost_;
    uint16_t defaultPort_ = 0;
};

// The broadcast address ("192.168.1.255") of every IPv4 interface that is up
// and has one, each address once, in the system's order.
std::vector<std::string> InterfaceBroadcastAddresses();

}  // namespace zf

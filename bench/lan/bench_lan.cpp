// What the host sends a client in a LAN game between two test hosts: one
// person on each side and three computer players fight for at least 30 s,
// while the client's host watches its link. Reports the bytes per second of
// the game stream (frame payloads, and with their headers) and on the wire
// (every frame the host's side puts on the link to the client, TCP/IP and
// Ethernet headers and bare acknowledgements included), with the mix of the
// records in the stream, and each as a ratio to its goal (at most 1 is met).
//
// Needs root for the test hosts; says so and does nothing without it.
#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/mainnet.h"
#include "tests/lan/lanrig.h"

namespace zf::lan {
namespace {

// Goals: what one client costs the host per second today, measured by hand.
constexpr double PayloadGoal = 800;  // bytes of records per second
constexpr double WireGoal = 2900;    // bytes on the wire per second
constexpr auto Fight = 30s;
constexpr uint16_t GamePort = 4665;

struct Packet {
    std::chrono::steady_clock::time_point At;
    size_t Wire = 0;     // the whole Ethernet frame
    uint32_t Seq = 0;    // TCP sequence number of the first payload byte
    std::string Payload;
};

// Every IPv4 TCP frame from the game port of From seen on a link of the
// namespace, from Start() to Stop().
class Tap {
public:
    Tap(const Namespace& ns, const std::string& from) : from_(inet_addr(from.c_str())) {
        // A packet socket belongs to the namespace it was opened in.
        const int own = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (own < 0 || !ns.Enter()) return;
        fd_ = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));  // from the IP header on
        if (setns(own, CLONE_NEWNET) != 0) std::abort();  // this thread must not stay there
        close(own);
    }
    ~Tap() {
        Stop();
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    void Start() {
        running_ = true;
        reader_ = std::thread([this] { Read(); });
    }
    std::vector<Packet> Stop() {
        running_ = false;
        if (reader_.joinable()) reader_.join();
        return packets_;
    }

private:
    void Read() {
        std::vector<unsigned char> buf(65536);
        while (running_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            sockaddr_ll from{};
            socklen_t len = sizeof from;
            const ssize_t n = recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            // what this namespace sends is seen as outgoing; the host's frames come in
            if (n < 0 || from.sll_pkttype == PACKET_OUTGOING) continue;
            if (static_cast<size_t>(n) < sizeof(iphdr)) continue;
            const auto* ip = reinterpret_cast<const iphdr*>(buf.data());
            if (ip->protocol != IPPROTO_TCP || ip->saddr != from_) continue;
            const size_t ipLen = ip->ihl * 4u, total = ntohs(ip->tot_len);
            if (total > static_cast<size_t>(n) || ipLen + sizeof(tcphdr) > total) continue;
            const auto* tcp = reinterpret_cast<const tcphdr*>(buf.data() + ipLen);
            if (ntohs(tcp->source) != GamePort) continue;
            const size_t head = ipLen + tcp->doff * 4u;
            if (head > total) continue;
            Packet packet;
            packet.At = std::chrono::steady_clock::now();
            packet.Wire = total + sizeof(ether_header);
            packet.Seq = ntohl(tcp->seq);
            packet.Payload.assign(reinterpret_cast<const char*>(buf.data() + head), total - head);
            packets_.push_back(std::move(packet));
        }
    }

    in_addr_t from_;
    int fd_ = -1;
    std::atomic<bool> running_{false};
    std::thread reader_;
    std::vector<Packet> packets_;
};

const char* RecordName(uint8_t type) {
    switch (type) {
        case ptQuit: return "quit";
        case ptDoodad: return "level object";
        case ptPopup:
        case ptWeaponPopup:
        case ptShieldPopup: return "pick-up";
        case ptEffect: return "effect";
        case ptBeam: return "beam";
        case ptPing: return "ping";
        case ptPingReport: return "ping report";
        case ptBullet: return "bullet";
        case ptPlayer: return "player";
        default: return "unknown";
    }
}

int Run() {
    const std::string unavailable = NamespacesUnavailable();
    if (!unavailable.empty()) {
        std::printf("bench_lan: skipped: %s\n", unavailable.c_str());
        return 0;
    }
    Network net(2);
    if (!net.error.empty()) {
        std::printf("bench_lan: %s\n", net.error.c_str());
        return 1;
    }
    const fs::path shots = fs::path(ZF_GAME_DIR).parent_path() / "bench/lan/shots";
    Machine client(net.host(0), "Ann", shots), host(net.host(1), "Bartholomew", shots);
    if (!client.Launch() || !host.Launch()) {
        std::printf("bench_lan: the games did not start\n%s%s", client.Says().c_str(), host.Says().c_str());
        return 1;
    }
    bool menus[2];
    std::thread first([&] { menus[0] = client.ToMenu(); });
    menus[1] = host.ToMenu();
    first.join();
    if (!menus[0] || !menus[1] || !host.OpenBrowser(host.name()) || host.CreateGame(65535).empty() ||
        !client.OpenBrowser(client.name())) {
        std::printf("bench_lan: the menus did not lead to a lobby\n");
        return 1;
    }
    if (!test::WaitFor([&] { return client.ListedServers().size() == 1; }, 20s) || !client.Join(0)) {
        std::printf("bench_lan: the client did not join\n");
        return 1;
    }
    client.TickReady();
    if (!test::WaitFor([&] { return host.MarkedReady(1); }, 10s)) {
        std::printf("bench_lan: the client never showed ready\n");
        return 1;
    }
    Tap tap(net.host(0), HostAddress(1));
    if (!tap.ok()) {
        std::printf("bench_lan: no packet socket on the client's link\n");
        return 1;
    }
    tap.Start();
    host.Play();
    if (!client.InGame()) {
        tap.Stop();
        std::printf("bench_lan: the game did not start\n");
        return 1;
    }
    std::this_thread::sleep_for(Fight + 2s);  // the fight that is measured
    const std::vector<Packet> packets = tap.Stop();
    host.Key("Escape");

    // The stream in order: the lobby's start message, then the game frames.
    std::map<uint32_t, const Packet*> bySeq;
    for (const Packet& p : packets)
        if (!p.Payload.empty()) bySeq.emplace(p.Seq, &p);
    if (bySeq.empty()) {
        std::printf("bench_lan: nothing came from the host\n");
        return 1;
    }
    std::string stream;
    std::vector<std::pair<size_t, std::chrono::steady_clock::time_point>> arrivals;  // stream offset, time
    uint32_t next = bySeq.begin()->first;
    for (auto& [seq, p] : bySeq) {
        const uint32_t skip = next - seq;  // a resent packet overlaps what came before
        if (static_cast<int32_t>(seq - next) > 0 || skip >= p->Payload.size()) continue;
        stream += p->Payload.substr(skip);
        arrivals.emplace_back(stream.size(), p->At);
        next = seq + static_cast<uint32_t>(p->Payload.size());
    }
    // Lobby messages still on their way may come before it.
    const size_t started = stream.find(std::string("\x08\x03\x00", 3));
    if (started == std::string::npos || started > 4096) {
        std::printf("bench_lan: the stream holds no start of the game (%zu bytes:", stream.size());
        for (size_t i = 0; i < std::min<size_t>(stream.size(), 32); ++i)
            std::printf(" %02x", static_cast<uint8_t>(stream[i]));
        std::printf(")\n");
        return 1;
    }
    // Measured: from the first game frame for Fight.
    auto timeOf = [&](size_t offset) {
        for (auto& [end, at] : arrivals)
            if (end > offset) return at;
        return arrivals.back().second;
    };
    const auto from = timeOf(started + 3), to = from + Fight;
    struct Mix {
        size_t Count = 0, Bytes = 0;
    };
    std::map<std::string, Mix> mix;
    size_t frames = 0, payload = 0, framed = 0, unknown = 0;
    for (size_t at = started + 3; at + 3 <= stream.size();) {
        const size_t length = static_cast<uint8_t>(stream[at]) | static_cast<uint8_t>(stream[at + 1]) << 8;
        if (at + 3 + length > stream.size() || timeOf(at + 3 + length - 1) > to) break;
        ++frames;
        payload += length;
        framed += length + 3;
        for (size_t r = at + 3; r < at + 3 + length;) {
            const uint8_t type = static_cast<uint8_t>(stream[r]);
            const size_t size = HostRecordSize(type);
            if (size == 0 || r + size > at + 3 + length) {
                unknown += at + 3 + length - r;
                break;
            }
            Mix& m = mix[RecordName(type)];
            ++m.Count;
            m.Bytes += size;
            r += size;
        }
        at += 3 + length;
    }
    size_t wire = 0, segments = 0;
    for (const Packet& p : packets)
        if (p.At >= from && p.At <= to) {
            wire += p.Wire;
            ++segments;
        }
    const double seconds = std::chrono::duration<double>(Fight).count();
    std::printf("host -> client, one client, five fighters (two people, three computer players), %.0f s:\n",
                seconds);
    std::printf("  payload  %7.0f B/s   ratio to the goal of %.0f B/s: %.2f\n", payload / seconds, PayloadGoal,
                payload / seconds / PayloadGoal);
    std::printf("  framed   %7.0f B/s   (payload and the 3-byte frame headers)\n", framed / seconds);
    std::printf("  wire     %7.0f B/s   ratio to the goal of %.0f B/s: %.2f\n", wire / seconds, WireGoal,
                wire / seconds / WireGoal);
    std::printf("  %.1f frames/s, %.1f packets/s (with bare acknowledgements)\n", frames / seconds,
                segments / seconds);
    std::printf("  records:\n");
    for (auto& [name, m] : mix)
        std::printf("    %-13s %6zu  %7.1f/s  %7.0f B/s  %5.1f %% of the payload\n", name.c_str(), m.Count,
                    m.Count / seconds, m.Bytes / seconds, payload ? 100.0 * m.Bytes / payload : 0.0);
    if (unknown) std::printf("    unreadable    %zu bytes\n", unknown);
    return 0;
}

}  // namespace
}  // namespace zf::lan

int main() { return zf::lan::Run(); }

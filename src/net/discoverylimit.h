#pragma once
// How often a host answers discovery requests. A request is a few bytes that
// anybody can send with a forged source address; the answer is many times
// larger and goes to that address. So a host answers at most PerAddress
// requests from one address in any second, and Overall in all; the rest are
// dropped. A browser asks once a second from each of its machine's
// broadcast addresses, well inside the limit.
#include <array>
#include <cstdint>
#include <string>

namespace zf {

class TDiscoveryLimit {
public:
    static constexpr int PerAddress = 4;
    static constexpr int Overall = 32;
    static constexpr uint32_t WindowMs = 1000;

    enum TVerdict { Answer, TooManyFromAddress, TooManyInAll };
    // Whether the request from the address that arrived at the tick is
    // answered; an answer is counted.
    TVerdict Ask(const std::string& address, uint32_t now);

private:
    // The ticks of the last N answers.
    template <int N>
    struct TRecent {
        std::array<uint32_t, N> Ticks{};
        int Count = 0;  // at most N
        int Next = 0;   // where the next tick goes: the oldest once full
        // N answers within the last WindowMs.
        bool Full(uint32_t now) const {
            return Count == N && static_cast<uint32_t>(now - Ticks[static_cast<size_t>(Next)]) < WindowMs;
        }
        // No answer within the last WindowMs.
        bool Idle(uint32_t now) const {
            const int newest = (Next + N - 1) % N;
            return Count == 0 || static_cast<uint32_t>(now - Ticks[static_cast<size_t>(newest)]) >= WindowMs;
        }
        void Add(uint32_t now) {
            Ticks[static_cast<size_t>(Next)] = now;
            Next = (Next + 1) % N;
            if (Count < N) ++Count;
        }
    };
    struct TSender {
        std::string Address;
        TRecent<PerAddress> Recent;
    };
    // Only an address answered within the last second needs its entry, and
    // there are at most Overall of those: a flood of forged addresses finds
    // a table of fixed size.
    std::array<TSender, Overall> senders_{};
    TRecent<Overall> all_;
};

}  // namespace zf

#include "net/lobbyprotocol.h"

#include <algorithm>
#include <charconv>

#include "shell/config.h"
#include "world/gamesetup.h"

namespace zf {

namespace {

void RemoveAll(std::string& text, const std::string& what) {
    // The search resumes at the cut, so a match formed with bytes before it is left in place.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

}  // namespace

bool ParseLobbyNumber(const std::string& text, uint64_t& value) {
    // Ten digits cannot overflow 64 bits. On false, value may still have changed: "12x" stores 12
    // and then fails the end check.
    if (text.empty() || text.size() > 10) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

std::string EncodeLobbyMessage(uint8_t type, const std::string& text) {
    const size_t length = text.size() + LobbyHeaderSize;
    if (length > MaxLobbyMessageSize) return {};
    std::string m;
    m.reserve(length);
    m.push_back(static_cast<char>(type));
    // The low byte goes first: 300 bytes of text give length 303, 0x012F, sent as 2F 01.
    m.push_back(static_cast<char>(length & 0xFF));
    m.push_back(static_cast<char>(length >> 8));
    m += text;
    return m;
}

TLobbyTake ReadLobbyMessage(const std::string& buffer, size_t& at, TLobbyMessage& out) {
    if (at > buffer.size() || buffer.size() - at < LobbyHeaderSize) return TLobbyTake::NeedMore;
    const char* m = buffer.data() + at;
    const auto type = static_cast<uint8_t>(m[0]);
    const size_t length = static_cast<uint8_t>(m[1]) | (static_cast<size_t>(static_cast<uint8_t>(m[2])) << 8);
    if (type >= LobbyMessageTypeCount || length < LobbyHeaderSize) return TLobbyTake::Corrupt;
    if (buffer.size() - at < length) return TLobbyTake::NeedMore;
    out.Type = type;
    out.Text.assign(m + LobbyHeaderSize, length - LobbyHeaderSize);
    at += length;
    return TLobbyTake::Got;
}

TLobbyTake TakeLobbyMessage(std::string& buffer, TLobbyMessage& out) {
    size_t at = 0;
    const TLobbyTake take = ReadLobbyMessage(buffer, at, out);
    buffer.erase(0, at);
    return take;
}

TLobbyCut CutLobbyMessages(std::string& buffer, std::vector<TLobbyMessage>& out) {
    // Read in place, cut off once: a buffer of many small messages is not
    // moved again for each.
    size_t at = 0;
    for (;;) {
        TLobbyMessage m;
        const TLobbyTake take = ReadLobbyMessage(buffer, at, m);
        if (take == TLobbyTake::Got) {
            out.push_back(std::move(m));
            continue;
        }
        buffer.erase(0, at);
        return take == TLobbyTake::NeedMore ? TLobbyCut::Ok : TLobbyCut::Corrupt;
    }
}

std::string LobbyName(const std::string& name) {
    std::string s = CleanText(name);
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    // Taking one mark out can join the bytes around it into another
    // ("[*[ ] ] x"): go on until none is left, so that the host, which cleans
    // the name again, ends with the very name the client calls its own.
    for (std::string before; before != s;) {
        before = s;
        RemoveAll(s, MarkReady);
        RemoveAll(s, MarkNotReady);
    }
    return CutUtf8(s, MaxPlayerNameBytes);
}

std::string StripMarks(const std::string& item) {
    std::string s = item;
    RemoveAll(s, MarkNotReady);
    RemoveAll(s, MarkReady);
    return s;
}

}  // namespace zf

// The lobby protocol on the stream, the names it carries and the discovery
// answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/lobby.h"
#include "net/serverbrowser.h"

namespace zf {
namespace {

// Spells the header out by hand, so that the encoder is held to exact bytes: the type, then the
// length with its low byte first. The caller passes the whole message's length, these three bytes
// included. A length of 303 (0x012F) gives 2F 01. The braces make a string of exactly three
// characters, so a zero byte stays in it. Lengths above 65535 do not fit.
std::string Header(uint8_t type, size_t length) {
    return std::string{char(type), char(length & 0xFF), char(length >> 8)};
}

TEST(LobbyProtocol, EveryTypeFramesWithTheHeaderInItsLength) {
    const std::string longText(300, 'x');  // the length needs its high byte
    const std::vector<TLobbyMessage> table = {
        {lmJoin, "Rita"},          {lmVersion, "1.1.0"},   {lmReady, "1"},
        {lmChat, "Rita: hi"},      {lmPlayerList, "[*] Hostess,[ ] Rita"},
        {lmAiSlots, "00111"},      {lmFragLimit, "50"},    {lmLevel, "25"},
        {lmStart, ""},             {lmMissingLevel, "Missing required level"},
        {lmKick, longText},
    };
    // A message type added without a row here fails at this point. Only the number of rows is
    // compared, not that each type has one.
    ASSERT_EQ(table.size(), size_t(LobbyMessageTypeCount));
    std::string stream;
    for (const auto& m : table) {
        const std::string framed = EncodeLobbyMessage(m.Type, m.Text);
        // An empty text, as with the start message, still makes a frame of three bytes.
        EXPECT_EQ(framed, Header(m.Type, m.Text.size() + 3) + m.Text) << int(m.Type);
        stream += framed;
    }
    std::vector<TLobbyMessage> got;
    // One call takes all the frames laid end to end, in their order, and removes them from the
    // stream.
    EXPECT_EQ(CutLobbyMessages(stream, got), TLobbyCut::Ok);
    EXPECT_EQ(got, table);
    EXPECT_TRUE(stream.empty());
}

TEST(LobbyProtocol, AMessageCutAcrossReadsIsTakenOnceWhole) {
    const std::string framed = EncodeLobbyMessage(lmChat, "Rita: across reads") +
                               EncodeLobbyMessage(lmReady, "1");
    std::string buffer;
    std::vector<TLobbyMessage> got;
    for (char c : framed) {  // one byte per read, the worst cut
        buffer += c;
        ASSERT_EQ(CutLobbyMessages(buffer, got), TLobbyCut::Ok);
        // Until the first message is whole, its bytes must stay in the buffer. It is complete at
        // byte 21 (3 + 18), when the buffer rightly runs empty, so the check holds only while got
        // is empty.
        if (got.empty()) EXPECT_FALSE(buffer.empty());
    }
    const std::vector<TLobbyMessage> want = {{lmChat, "Rita: across reads"}, {lmReady, "1"}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(buffer.empty());
}

TEST(LobbyProtocol, SizeLimitsAndBrokenHeaders) {
    // The largest text fits the 16-bit length exactly; one byte more does not.
    const std::string largest(65532, 'a');
    const std::string framed = EncodeLobbyMessage(lmChat, largest);
    ASSERT_EQ(framed.size(), 65535u);
    EXPECT_EQ(framed.substr(0, 3), Header(lmChat, 65535));
    // An empty string is the refusal: 65533 + 3 = 65536 would wrap to 0 in two bytes.
    EXPECT_TRUE(EncodeLobbyMessage(lmChat, largest + "a").empty());

    struct Case {
        const char* what;
        std::string bytes;
        TLobbyCut cut;
        // Bytes still in the buffer after the cut. An unfinished message stays for the next read,
        // and a corrupt header stays where it was found: in the last case the four good bytes go
        // and the three bad ones remain.
        size_t left;
    };
    const std::vector<Case> cases = {
        {"truncated text waits", Header(lmChat, 10) + "abc", TLobbyCut::Ok, 6},
        {"two header bytes wait", Header(lmChat, 10).substr(0, 2), TLobbyCut::Ok, 2},
        {"type above 10", Header(11, 3), TLobbyCut::Corrupt, 3},
        {"length below the header", Header(lmChat, 2) + "zz", TLobbyCut::Corrupt, 5},
        {"good then bad", EncodeLobbyMessage(lmReady, "0") + Header(200, 9), TLobbyCut::Corrupt, 3},
    };
    for (const auto& c : cases) {
        std::string buffer = c.bytes;
        std::vector<TLobbyMessage> got;
        EXPECT_EQ(CutLobbyMessages(buffer, got), c.cut) << c.what;
        EXPECT_EQ(buffer.size(), c.left) << c.what;
    }
}

TEST(LobbyProtocol, NamesLoseSeparatorsMarksAndControls) {
    // One pass over the marks is not enough: taking "[ ] " out of "[*[ ] ] Rita" leaves "[*]
    // Rita". Of an escape sequence only the control byte goes, the bytes of a letter beyond ASCII
    // stay, and a long name is cut to 255 bytes.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"Rita", "Rita"},
        {"Ri,ta,", "Rita"},
        {"[*] Rita", "Rita"},
        {"[ ] [*] Rita", "Rita"},
        // Marks and separators whose removal would make a new mark.
        {"[*[ ] ] Rita", "Rita"},
        {"[*,] Rita", "Rita"},
        {"Ri\x1b[2Jta\n", "Ri[2Jta"},
        {"Zoë", "Zoë"},
        {std::string(300, 'n'), std::string(255, 'n')},
    };
    for (const auto& [in, out] : table) {
        EXPECT_EQ(LobbyName(in), out) << in;
        EXPECT_EQ(LobbyName(LobbyName(in)), out) << in;  // the host cleans it once more
    }
    EXPECT_EQ(StripMarks("[ ] [*] Rita"), "Rita");
}

TEST(Discovery, AnswersSplitAtTheFirstColon) {
    struct Case {
        std::string datagram, port, name;
    };
    // Later colons belong to the name. Without a colon the whole datagram is the name and the port
    // is empty, the same result as for a leading colon.
    const std::vector<Case> table = {
        {"5000:Hostess", "5000", "Hostess"},
        {"4665:Ho:st:ess", "4665", "Ho:st:ess"},
        {"Hostess", "", "Hostess"},
        {":Hostess", "", "Hostess"},
        {"4665:", "4665", ""},
    };
    for (const auto& c : table) {
        const TDiscoveryAnswer a = ParseDiscoveryAnswer(c.datagram);
        EXPECT_EQ(a.Port, c.port) << c.datagram;
        EXPECT_EQ(a.Name, c.name) << c.datagram;
    }
}

}  // namespace
}  // namespace zf

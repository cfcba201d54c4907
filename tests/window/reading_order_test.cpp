// Hebrew that a player types and that a peer sends reads right on the real
// game's screens: a name typed into the server browser, the lobby's
// participants and its chat, with a peer on loopback that joins under a
// Hebrew name and talks. Each text is compared by its ink with the same font
// drawing the text as a Hebrew reader reads it (written out here by hand, in
// the order the letters stand on the screen from left to right), and with the
// letters in typing order, which it must not look like.
#include <SDL/SDL_image.h>
#include <SDL/SDL_ttf.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "game_window.h"

namespace zf::test {
namespace {

using namespace std::chrono_literals;

// In typing order and as they stand on the screen.
const std::string kDana = "\xd7\x93\xd7\xa0\xd7\x94";      // דנה
const std::string kDanaShown = "\xd7\x94\xd7\xa0\xd7\x93";
const std::string kYael = "\xd7\x99\xd7\xa2\xd7\x9c";      // יעל
const std::string kYaelShown = "\xd7\x9c\xd7\xa2\xd7\x99";
const std::string kShalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";  // שלום
const std::string kShalomShown = "\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9";
const std::string kLekulam = "\xd7\x9c\xd7\x9b\xd7\x95\xd7\x9c\xd7\x9d";  // לכולם
const std::string kLekulamShown = "\xd7\x9d\xd7\x9c\xd7\x95\xd7\x9b\xd7\x9c";

// A peer of the lobby on loopback: one TCP connection, lobby messages out,
// whatever the host sends read and dropped.
class LobbyPeer {
public:
    ~LobbyPeer() {
        if (fd >= 0) close(fd);
    }
    bool Connect(uint16_t port) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
            close(fd);
            fd = -1;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    // Type byte, 16-bit little-endian length with the header, text.
    void Send(uint8_t type, const std::string& text) {
        const size_t n = text.size() + 3;
        std::string m{static_cast<char>(type), static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        m += text;
        ASSERT_EQ(send(fd, m.data(), m.size(), MSG_NOSIGNAL), static_cast<ssize_t>(m.size()));
    }
    void Drain() {
        char buf[4096];
        for (int i = 0; i < 100 && recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0; ++i) {
        }
    }

private:
    int fd = -1;
};

// A port of loopback that nothing listens on just now.
uint16_t FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// How well a light text drawn on a dark ground at (x, y) of the photograph
// matches Text drawn alone in the screen font: of the pixels that either
// inks, the share that both ink (1: the same letters in the same places).
double InkMatch(SDL_Surface* photo, const std::string& text, int x, int y) {
    if (!TTF_WasInit() && TTF_Init() != 0) return 0;
    TTF_Font* font = TTF_OpenFont((GameDirOfBuild() + "data/gfx/font.ttf").c_str(), FontSize);
    if (!font) return 0;
    SDL_Color white{255, 255, 255, 0};
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    TTF_CloseFont(font);
    if (!drawn) return 0;
    SDL_LockSurface(drawn);
    SDL_LockSurface(photo);
    int both = 0, either = 0;
    for (int j = 0; j < drawn->h && y + j < photo->h; ++j)
        for (int i = 0; i < drawn->w && x + i < photo->w; ++i) {
            uint8_t r, g, b, a;
            SDL_GetRGBA(static_cast<uint32_t*>(drawn->pixels)[j * drawn->pitch / 4 + i], drawn->format, &r, &g, &b,
                        &a);
            const bool inked = a >= 128;
            const auto* p = static_cast<const uint8_t*>(photo->pixels) + (y + j) * photo->pitch +
                            (x + i) * photo->format->BytesPerPixel;
            uint32_t pixel = 0;
            for (int k = 0; k < photo->format->BytesPerPixel; ++k) pixel |= uint32_t(p[k]) << (8 * k);
            SDL_GetRGB(pixel, photo->format, &r, &g, &b);
            const bool shown = (r * 299 + g * 587 + b * 114) / 1000 >= 130;
            both += inked && shown;
            either += inked || shown;
        }
    SDL_UnlockSurface(photo);
    SDL_UnlockSurface(drawn);
    SDL_FreeSurface(drawn);
    return either ? double(both) / either : 0;
}

class ReadingOrderTest : public ::testing::Test, protected GameWindow {
protected:
    void SetUp() override {
        port = FreePort();
        ASSERT_GT(port, 0);
        PrepareHome(false, "reading-order", {{"Port", std::to_string(port)}});
    }
    void TearDown() override { StopGame(); }

    // The text at (x, y) of the photograph reads as Shown and not as Typed.
    void ExpectReads(SDL_Surface* photo, const std::string& what, const std::string& shown, const std::string& typed,
                     int x, int y) {
        const double right = InkMatch(photo, shown, x, y);
        const double wrong = InkMatch(photo, typed, x, y);
        // the same letters in another order still share some ink
        EXPECT_GT(right, 0.65) << what << " does not show \"" << shown << "\" (" << right << ")";
        EXPECT_LT(wrong, right / 2) << what << " looks like its typing order (" << wrong << " against " << right
                                    << ")";
    }

    uint16_t port = 0;
};

TEST_F(ReadingOrderTest, HebrewTypedAndReceivedReadsFromTheRight) {
    Start();
    ASSERT_GT(pid, 0) << "the game did not start\n" << Log() << ReadFile(home / "stderr.txt");
    const std::string logo = PhotoOfSplash("splash-logo", "velmora.jpg", 30s);
    Key("space");
    const std::string title = PhotoOfSplash("splash-title", "title.jpg");
    Key("space");
    Keep(logo);
    std::string shot = ShotOfNew("main-menu", Keep(title), 15s);

    // The server browser: a Hebrew name typed into the name field (xdotool
    // types it through a spare key, which SDL hands on as its Unicode value).
    const Size mode = ImageSize(Buttons + "sm/double00.png");
    ASSERT_GT(mode.W, 0);
    Click(370 + 3 * mode.W / 4, mode.H / 2);
    shot = ShotOfNew("server-browser", shot);
    Click(380 + 100, 250 + LineHeight / 2);
    Type(kDana);
    Key("Tab");  // the caret goes to the next field
    shot = ShotOfNew("name-typed", shot, 5s, Small);
    {
        SDL_Surface* photo = IMG_Load(shot.c_str());
        ASSERT_NE(photo, nullptr) << shot;
        ExpectReads(photo, "the name field", kDanaShown, kDana, 380 + 4, 250 + 2);
        SDL_FreeSurface(photo);
    }

    // The lobby as host; a peer joins under a Hebrew name and talks, then the
    // host answers in Hebrew with a Latin name in it.
    ClickButton("create", "button0.png", 400, 664);
    shot = ShotOfNew("lobby", shot);
    LobbyPeer peer;
    ASSERT_TRUE(peer.Connect(port)) << "no lobby on port " << port;
    peer.Send(0, kYael);      // join
    peer.Send(1, "1.1.0");    // version
    shot = ShotOfNew("lobby-joined", shot, 10s, Small);
    peer.Drain();
    peer.Send(3, kYael + ": " + kShalom + " " + kLekulam);  // chat
    shot = ShotOfNew("lobby-peer-chat", shot, 10s, Small);
    peer.Drain();
    Type(kShalom + " Dana");  // typing anywhere starts a chat line
    Key("Return");
    shot = ShotOfNew("lobby-host-chat", shot, 10s, Small);
    peer.Drain();

    SDL_Surface* photo = IMG_Load(shot.c_str());
    ASSERT_NE(photo, nullptr) << shot;
    ExpectReads(photo, "the host's row", kDanaShown + " [*]", "[*] " + kDana, 350, 300);
    ExpectReads(photo, "the peer's row", kYaelShown + " [ ]", "[ ] " + kYael, 350, 300 + LineHeight);
    const int chatX = 59 + ImageSize(Buttons + "arrows/arrowup.png").W;
    ExpectReads(photo, "the peer's chat line", kLekulamShown + " " + kShalomShown + " :" + kYaelShown,
                kYael + ": " + kShalom + " " + kLekulam, chatX, 564);
    ExpectReads(photo, "the host's chat line", "Dana " + kShalomShown + " :" + kDanaShown,
                kDana + ": " + kShalom + " Dana", chatX, 564 + LineHeight);
    SDL_FreeSurface(photo);
    EXPECT_EQ(Log().find("ERROR: "), std::string::npos) << Log();
}

}  // namespace
}  // namespace zf::test

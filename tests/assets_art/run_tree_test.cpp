// The generated run tree holds every picture the game loads, at the sizes and
// frame counts its screens rely on.
#include <SDL/SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "images.h"

namespace fs = std::filesystem;

namespace {

const std::string kGfx = std::string(ZF_GAME_DIR) + "/data/gfx/";

struct Size {
    int w = 0, h = 0;
};

Size SizeOf(const std::string& rel) {
    Size s;
    EXPECT_TRUE(PictureSize(kGfx + rel, s.w, s.h)) << "missing or unreadable: " << rel;
    return s;
}

// Frames base + n + ext for n = first, first + 1, ... while the file exists.
int CountFrames(const std::string& base, int first, const std::string& ext = ".png") {
    int n = first;
    while (fs::exists(kGfx + base + std::to_string(n) + ext)) ++n;
    return n - first;
}

void ExpectSameSize(const std::string& base, int first, int count) {
    Size s0 = SizeOf(base + std::to_string(first) + ".png");
    for (int n = first + 1; n < first + count; ++n) {
        Size s = SizeOf(base + std::to_string(n) + ".png");
        EXPECT_EQ(s.w, s0.w) << base << n;
        EXPECT_EQ(s.h, s0.h) << base << n;
    }
}

}  // namespace

TEST(RunTree, FullScreenPicturesAndInfoImages) {
    for (const char* f : {"menu/velmora.jpg", "menu/title.jpg", "menu/www.jpg", "menu/menu.jpg", "menu/menu2.jpg",
                          "menu/credits.jpg"}) {
        Size s = SizeOf(f);
        EXPECT_EQ(s.w, 1024) << f;
        EXPECT_EQ(s.h, 768) << f;
    }
    // the info images replace each other at (296, 232) and so share one size
    Size intro = SizeOf("menu/intro.jpg");
    EXPECT_LE(296 + intro.w, 1024);
    EXPECT_LE(232 + intro.h, 768);
    EXPECT_GT(intro.w, 200);
    for (const char* f : {"menu/single.jpg", "menu/multi.jpg", "menu/settings.jpg", "menu/menu_credits.jpg",
                          "menu/quit.jpg"}) {
        Size s = SizeOf(f);
        EXPECT_EQ(s.w, intro.w) << f;
        EXPECT_EQ(s.h, intro.h) << f;
    }
    Size icon = SizeOf("windowicon.png");
    EXPECT_EQ(icon.w, icon.h);
    EXPECT_TRUE(fs::exists(kGfx + "font.ttf"));
}

TEST(RunTree, ButtonFrameSets) {
    // the settings button: intro 0-7, loop 8-12, outro; exactly twenty files
    EXPECT_EQ(CountFrames("menu/buttons/settings/button", 0), 20);
    ExpectSameSize("menu/buttons/settings/button", 0, 20);
    struct Set {
        const char* folder;
        int minFrames;
    };
    // play and kick loop back to frame 4 after their last frame
    for (Set s : {Set{"credits", 2}, Set{"quit", 2}, Set{"keys", 1}, Set{"ok", 2}, Set{"cancel", 2}, Set{"create", 2},
                  Set{"join", 2}, Set{"play", 5}, Set{"kick", 5}}) {
        std::string base = std::string("menu/buttons/") + s.folder + "/button";
        int n = CountFrames(base, 0);
        EXPECT_GE(n, s.minFrames) << s.folder;
        if (n > 0) ExpectSameSize(base, 0, n);
    }
    int left = CountFrames("menu/buttons/sm/double0", 1), right = CountFrames("menu/buttons/sm/double1", 1);
    EXPECT_GE(left, 1);
    EXPECT_EQ(left, right);
    Size d0 = SizeOf("menu/buttons/sm/double00.png");
    for (int n = 1; n <= left; ++n)
        for (const char* half : {"double0", "double1"}) {
            Size s = SizeOf(std::string("menu/buttons/sm/") + half + std::to_string(n) + ".png");
            EXPECT_EQ(s.w, d0.w);
            EXPECT_EQ(s.h, d0.h);
        }
    // the power animation shows all but its last file
    int power = CountFrames("menu/buttons/power/anim", 0);
    EXPECT_GE(power, 3);
    ExpectSameSize("menu/buttons/power/anim", 0, power);
}

TEST(RunTree, KeyButtonFitsTheLongestKeyName) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont((kGfx + "font.ttf").c_str(), 768 / 40);
    ASSERT_NE(font, nullptr);
    int tw = 0, th = 0;
    ASSERT_EQ(TTF_SizeUTF8(font, "PageDown", &tw, &th), 0);
    Size key = SizeOf("menu/buttons/keys/button0.png");
    EXPECT_GE(key.w, tw + 16);
    EXPECT_GE(key.h, th + 6);
    // the message box's OK uses the same frames and must not swallow a line of text
    EXPECT_LE(key.h, 3 * th);
    TTF_CloseFont(font);
    TTF_Quit();
}

TEST(RunTree, SmallWidgets) {
    Size up = SizeOf("menu/buttons/arrows/arrowup.png");
    for (const char* f : {"menu/buttons/arrows/arrowup.png", "menu/buttons/arrows/arrowmiddle.png",
                          "menu/buttons/arrows/arrowdown.png"}) {
        Size s = SizeOf(f);
        EXPECT_EQ(s.w, s.h) << f;  // the scroll column measures its zones with the up arrow's width
        EXPECT_EQ(s.h, up.h) << f;
        EXPECT_GE(s.h, 20);
        EXPECT_LE(s.h, 24);
    }
    for (const char* f : {"menu/buttons/check/checkon.png", "menu/buttons/check/checkoff.png",
                          "menu/buttons/iconai0.png", "menu/buttons/iconai1.png"}) {
        Size s = SizeOf(f);
        EXPECT_EQ(s.w, s.h) << f;
        EXPECT_GE(s.h, 24) << f;
        EXPECT_LE(s.h, 30) << f;  // the lobby stacks the slots 30 points apart
    }
}

TEST(RunTree, ScoreBoardAndPanel) {
    Size board = SizeOf("rooms/scoreboard.png");
    const int th = 768 / 40;
    // title, headers and five rows below the margin must fit the picture
    EXPECT_LE(board.h / 10 + 4 * th + 5 * th, board.h);
    EXPECT_LE(board.w, 1024);
    EXPECT_GE(board.w, 400);
    Size panel = SizeOf("rooms/gamepanel.png");
    EXPECT_EQ(panel.w, 1024);
    EXPECT_GE(panel.h, 22 + 32);  // room for the weapon icon below its top margin
    EXPECT_LE(panel.h, 100);
    Size divider = SizeOf("rooms/displej.png");
    EXPECT_EQ(divider.h, panel.h);
    EXPECT_LT(divider.w, 1024 / 5);
}

TEST(RunTree, IconsAndEffects) {
    Size panel = SizeOf("rooms/gamepanel.png");
    for (int n = 1; n <= 5; ++n) {
        Size s = SizeOf("player/icons/weapon" + std::to_string(n) + "s.png");
        EXPECT_LE(22 + s.h, panel.h) << "small icon " << n << " spills out of the panel";
        EXPECT_LT(s.w, 1024 / 5 - 80) << "small icon " << n << " leaves no room for the ammo texts";
        Size b = SizeOf("player/icons/weapon" + std::to_string(n) + "b.png");
        EXPECT_GT(b.w, 16);
    }
    SizeOf("player/icons/powerup1.png");
    SizeOf("player/effects/shield.png");
    Size t1 = SizeOf("player/effects/1tf.png");
    for (const char* f : {"player/effects/2tf.png", "player/effects/3tf.png"}) {
        Size s = SizeOf(f);
        EXPECT_EQ(s.w, t1.w);
        EXPECT_EQ(s.h, t1.h);
    }
}

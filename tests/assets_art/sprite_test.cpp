// Figure and death frames: the files the loader walks through, the player
// colour rule, the body in the hit box and the weapon at the muzzle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "images.h"
#include "platform/xmlconfig.h"

namespace fs = std::filesystem;

namespace {

const std::string kGfx = std::string(ZF_GAME_DIR) + "/data/gfx/";
const std::string kData = std::string(ZF_GAME_DIR) + "/data/data.xml";

std::string FigureFile(int n, int d, int f) {
    return kGfx + "player/" + std::to_string(n) + "/" + std::to_string(d) + "000" + std::to_string(f) + ".png";
}

std::vector<std::string> DeathFiles(const zf::TXMLConfig& data) {
    std::vector<std::string> files;
    for (int n = 1; n <= 5; ++n) {
        bool oneWay = data.GetValue("Death" + std::to_string(n) + "/OneWay", false);
        for (int s = 0; s < (oneWay ? 1 : 2); ++s)
            for (int d = 1; d <= 4; ++d)
                for (int f = 1; f <= 6; ++f)
                    files.push_back(kGfx + "player/death" + std::to_string(n) + "/" +
                                    (oneWay ? "" : (s == 0 ? "f/" : "b/")) + std::to_string(d) + "000" +
                                    std::to_string(f) + ".png");
    }
    return files;
}

bool Reddish(const uint8_t* p) { return p[3] > 0 && p[0] > 82 && p[0] > p[1] && p[0] > p[2]; }
// A pixel of a painted suit part: clearly red, not orange or pink-grey.
bool SuitRed(const uint8_t* p) {
    return p[3] >= 200 && Reddish(p) && p[0] - std::max(p[1], p[2]) >= 40 && std::abs(int(p[1]) - int(p[2])) <= 30;
}

struct ColourReport {
    int suit = 0;
    int strayRed = 0;     // reddish far from any suit part: skin, wood, blood, shading
    int dirtyClear = 0;   // alpha 0 with colour left in it
};

ColourReport CheckColours(const Picture& p) {
    ColourReport r;
    std::vector<uint8_t> suit(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            suit[static_cast<size_t>(y) * p.w + x] = SuitRed(p.At(x, y));
            r.suit += suit[static_cast<size_t>(y) * p.w + x];
        }
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* px = p.At(x, y);
            if (px[3] == 0 && (px[0] || px[1] || px[2])) ++r.dirtyClear;
            if (!Reddish(px)) continue;
            bool near = false;
            // anti-aliased edges of a suit part blend into what lies beside it
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && yy >= 0 && xx < p.w && yy < p.h && suit[static_cast<size_t>(yy) * p.w + xx];
                }
            if (!near) ++r.strayRed;
        }
    return r;
}

class Sprites : public ::testing::Test {
protected:
    void SetUp() override { data_ = std::make_unique<zf::TXMLConfig>(kData); }
    std::unique_ptr<zf::TXMLConfig> data_;
};

}  // namespace

TEST_F(Sprites, EveryFigureAndDeathFrameFollowsTheColourRule) {
    std::vector<std::string> files;
    for (int n = 1; n <= 5; ++n)
        for (int d = 1; d <= 4; ++d)
            for (int f = 0; f <= 6; ++f) files.push_back(FigureFile(n, d, f));
    size_t figures = files.size();
    std::vector<std::string> deaths = DeathFiles(*data_);
    files.insert(files.end(), deaths.begin(), deaths.end());
    ASSERT_EQ(figures, 140u);
    for (size_t i = 0; i < files.size(); ++i) {
        Picture p;
        ASSERT_TRUE(ReadPng(files[i], p)) << files[i];
        EXPECT_EQ(p.w, 100) << files[i];
        EXPECT_EQ(p.h, 100) << files[i];
        ColourReport r = CheckColours(p);
        EXPECT_EQ(r.strayRed, 0) << files[i] << ": reddish pixels that are not the suit";
        EXPECT_EQ(r.dirtyClear, 0) << files[i];
        // the player's colour must show: plenty on a fighter, something left of a body
        EXPECT_GE(r.suit, i < figures ? 350 : 40) << files[i];
    }
}

TEST_F(Sprites, BodyFillsTheHitBox) {
    // hit box: 45 x 50 at (30, 30) of the sprite rectangle; the picture is drawn shifted
    const char* suffix[5] = {"", "HL", "HR", "VD", "VU"};
    for (int n = 1; n <= 5; ++n)
        for (int d = 1; d <= 4; ++d) {
            std::string w = "Weapon" + std::to_string(n);
            int ox = data_->GetValue(w + "/PlayerXOff" + suffix[d], 0);
            int oy = data_->GetValue(w + "/PlayerYOff" + suffix[d], 0);
            EXPECT_LE(std::abs(ox), 12) << w << suffix[d];
            EXPECT_LE(std::abs(oy), 12) << w << suffix[d];
            for (int f = 0; f <= 6; ++f) {
                Picture p;
                ASSERT_TRUE(ReadPng(FigureFile(n, d, f), p));
                int covered = 0, total = 0;
                for (int y = 30; y < 80; ++y)
                    for (int x = 30; x < 75; ++x) {
                        int ix = x - ox, iy = y - oy;
                        ++total;
                        if (ix >= 0 && iy >= 0 && ix < p.w && iy < p.h && p.At(ix, iy)[3] >= 128) ++covered;
                    }
                EXPECT_GE(covered * 100, total * 70) << FigureFile(n, d, f);
            }
        }
}

TEST_F(Sprites, ShotsLeaveAtTheWeaponTip) {
    // the game fires from the centre of the sprite rectangle plus a fixed
    // muzzle by facing; the bullet picture's top-left corner starts there
    struct Dir {
        int d;
        const char* suffix;
        int mx, my;   // muzzle from the centre (50, 50)
        int ax, ay;   // direction of fire
    };
    const Dir dirs[] = {{1, "HL", -50, -23, -1, 0}, {2, "HR", 50, 7, 1, 0}, {3, "VD", -23, 33, 0, 1},
                        {4, "VU", 10, -50, 0, -1}};
    for (int n = 1; n <= 5; ++n) {
        std::string w = "Weapon" + std::to_string(n);
        Picture bullet;
        ASSERT_TRUE(ReadPng(kGfx + "player/effects/" + data_->GetValue(w + "/Name", ""), bullet)) << w;
        for (const Dir& dir : dirs) {
            int ox = data_->GetValue(w + "/PlayerXOff" + dir.suffix, 0);
            int oy = data_->GetValue(w + "/PlayerYOff" + dir.suffix, 0);
            Picture p;
            ASSERT_TRUE(ReadPng(FigureFile(n, dir.d, 0), p));
            // the solid pixel furthest in the direction of fire is the weapon's tip
            int best = -1000, sumAcross = 0, count = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    if (p.At(x, y)[3] < 160) continue;
                    int along = (x + ox) * dir.ax + (y + oy) * dir.ay;
                    int across = dir.ax ? y + oy : x + ox;
                    if (along > best) {
                        best = along;
                        sumAcross = 0;
                        count = 0;
                    }
                    if (along == best) {
                        sumAcross += across;
                        ++count;
                    }
                }
            ASSERT_GT(count, 0);
            double across = double(sumAcross) / count;
            // where the bullet appears: its box starts at the muzzle
            double bx = 50 + dir.mx, by = 50 + dir.my;
            double wantAcross = dir.ax ? by + bullet.h / 2.0 : bx + bullet.w / 2.0;
            double wantAlong = dir.ax > 0 ? bx : dir.ax < 0 ? -(bx + bullet.w) : dir.ay > 0 ? by : -(by + bullet.h);
            EXPECT_NEAR(best, wantAlong, 6) << w << " " << dir.suffix << ": tip away from the muzzle";
            EXPECT_NEAR(across, wantAcross, 6) << w << " " << dir.suffix << ": tip beside the line of fire";
        }
    }
}

TEST_F(Sprites, DeathSetsMatchTheirOneWayFlag) {
    for (int n = 1; n <= 5; ++n) {
        std::string dir = kGfx + "player/death" + std::to_string(n) + "/";
        bool oneWay = data_->GetValue("Death" + std::to_string(n) + "/OneWay", false);
        EXPECT_EQ(fs::exists(dir + "10001.png"), oneWay) << dir;
        EXPECT_EQ(fs::exists(dir + "f/10001.png"), !oneWay) << dir;
        EXPECT_EQ(fs::exists(dir + "b/10001.png"), !oneWay) << dir;
    }
}

// The step-by-step sprite loader against a small fixture tree of every file.
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "mediafixture.h"
#include "media/sound.h"

namespace zf {
namespace {

using testimg::RGBA;

// The 2-D game blitter, noting every file it loads and every graphic it frees.
class RecordingBlitter : public TLMyBlitterSDL {
public:
    using TLMyBlitterSDL::TLMyBlitterSDL;
    // The name is noted before the real load and the result goes into Live, so Loaded keeps the
    // exact call order while Live holds what still has to be freed.
    TLGraphic* LoadGraphic(const std::string& fileName) override {
        Loaded.push_back(fileName);
        TLGraphic* g = TLMyBlitterSDL::LoadGraphic(fileName);
        Live.insert(g);
        return g;
    }
    void FreeGraphic(TLGraphic* g) override {
        // The screen does not come from LoadGraphic, so counting it would spoil the comparison of
        // Freed with Loaded. Null is passed on but not counted either.
        if (g && g != Screen) {
            Freed.push_back(g);
            Live.erase(g);
        }
        TLMyBlitterSDL::FreeGraphic(g);
    }
    std::vector<std::string> Loaded;
    // Addresses for comparing only; they must not be dereferenced after the free.
    std::vector<TLGraphic*> Freed;
    std::set<TLGraphic*> Live;
};

class LoaderTest : public ::testing::Test {
protected:
    // Writes every sprite file; death sets listed in oneWay get the one-way layout.
    void WriteTree(std::set<int> oneWay) {
        const std::string gfx = dir.str() + "gfx/";
        // The same set decides the file layout here and the OneWay attributes below, so tree and
        // configuration agree: {3} gives one folder without f and b, and one Death3 element.
        testimg::WriteSpriteTree(gfx, [&oneWay](int n) { return oneWay.count(n) > 0; }, [](const std::string& p) {
            testimg::WriteSolidPNG(p, 4, 4, RGBA{200, 40, 40, 255});
        });
        std::string xml = "<?xml version=\"1.0\"?><CONFIG>";
        for (int n : oneWay) xml += "<Death" + std::to_string(n) + " OneWay=\"True\"/>";
        xml += "</CONFIG>";
        DataConfig = std::make_unique<TXMLConfig>();
        DataConfig->LoadFromString(xml);
        GfxDir = gfx;
        ConfigDir = dir.str();
        StartLog();
    }
    void SetUp() override {
        ResX = 1024;
        ResY = 768;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        blitter = new RecordingBlitter(Screen, 1024, 768, 32, 0);
        Blitter = blitter;
    }
    void TearDown() override {
        // The sprites go first, while the blitter that frees them still exists; then the screen,
        // the blitter and SDL. Some tests have called FreeResources themselves, so it must bear a
        // second call.
        FreeResources();
        blitter->FreeGraphic(Screen);
        Screen = nullptr;
        delete blitter;
        SDL_Quit();
        DataConfig.reset();
        LogFile.clear();
    }
    std::string LogText() { return testimg::ReadText(LogFile); }
    std::string Gfx(const std::string& rest) { return dir.str() + "gfx/" + rest; }

    testimg::TempDir dir;
    // The same object as the global Blitter, kept under its own type so that tests can read the
    // records.
    RecordingBlitter* blitter = nullptr;
};

// One step for the shared images plus 5 sets x 4 directions x 7 frames makes 141. The files are 5
// shared ones, 10 weapon icons, 140 player frames and 5 x 4 x 6 x 2 = 240 death frames, 395
// together.
TEST_F(LoaderTest, HundredFortyOneStepsInFileOrderThenOneLogLine) {
    WriteTree({});
    Loader = new TLLoader;
    EXPECT_EQ(Loader->State, 0);
    EXPECT_EQ(Loader->SpriteSet, 1);
    EXPECT_EQ(Loader->Direction, 1);

    ASSERT_TRUE(Loader->LoadNext());
    const std::vector<std::string> basic = {
        Gfx("player/icons/powerup1.png"), Gfx("player/effects/shield.png"), Gfx("player/effects/1tf.png"),
        Gfx("player/effects/2tf.png"), Gfx("player/effects/3tf.png")};
    EXPECT_EQ(blitter->Loaded, basic);
    EXPECT_EQ(EffectImages[1]->Alpha, 128);
    EXPECT_EQ(EffectImages[2]->Alpha, 255);
    EXPECT_EQ(PowerupImage->Alpha, 255);

    blitter->Loaded.clear();
    ASSERT_TRUE(Loader->LoadNext());
    // A set's two weapon icons come along with its first frame. Frame 0 has no death pictures;
    // frame 1, in the next step, brings one from f and one from b.
    EXPECT_EQ(blitter->Loaded, (std::vector<std::string>{Gfx("player/icons/weapon1s.png"),
                                                          Gfx("player/icons/weapon1b.png"),
                                                          Gfx("player/1/10000.png")}));
    blitter->Loaded.clear();
    ASSERT_TRUE(Loader->LoadNext());
    EXPECT_EQ(blitter->Loaded, (std::vector<std::string>{Gfx("player/1/10001.png"), Gfx("player/death1/f/10001.png"),
                                                          Gfx("player/death1/b/10001.png")}));

    // Three steps were taken above, so the loop has to add 138.
    int trueSteps = 3;
    int most = 0;
    for (;;) {
        blitter->Loaded.clear();
        if (!Loader->LoadNext()) break;
        ++trueSteps;
        most = std::max<int>(most, int(blitter->Loaded.size()));
    }
    EXPECT_EQ(trueSteps, 141);
    EXPECT_LE(most, 5);
    EXPECT_EQ(Loader->FilesLoaded, 395);
    EXPECT_EQ(Loader->State, 3);
    // Taken after the call that returned false, so the further calls below must not add a second
    // summary line.
    const std::string log = LogText();
    EXPECT_NE(log.find("STATUS: Files loaded 395\r\n"), std::string::npos);
    EXPECT_FALSE(Loader->LoadNext());
    Loader->LoadAll();  // a finished loader returns at once
    EXPECT_EQ(LogText(), log);

    // Every table entry is there, and the last set's last frame too.
    EXPECT_NE(GetPlayerFrame(5, 4, 6), nullptr);
    EXPECT_NE(GetDeathFrame(5, 2, 4, 6), nullptr);
    EXPECT_NE(GetDeathFrame(5, 1, 4, 6), GetDeathFrame(5, 2, 4, 6));
    EXPECT_NE(GetWeaponIcon(3, true), nullptr);
    EXPECT_EQ(GetPlayerFrame(6, 1, 0), nullptr);
    // Death frames start at 1, while player frames start at 0.
    EXPECT_EQ(GetDeathFrame(1, 1, 1, 0), nullptr);
    EXPECT_EQ(GetEffectImage(5), nullptr);
}

TEST_F(LoaderTest, OneWayDeathSetSharesItsFramesAndIsFreedOnce) {
    WriteTree({3});
    Loader = new TLLoader;
    Loader->LoadAll();
    // A one-way set has one file instead of two for each of its 4 x 6 death frames, hence 24
    // fewer, or 371.
    EXPECT_EQ(Loader->FilesLoaded, 395 - 24);
    EXPECT_EQ(std::count(blitter->Loaded.begin(), blitter->Loaded.end(), Gfx("player/death3/20004.png")), 1);
    for (int d = 1; d <= 4; ++d)
        for (int f = 1; f <= 6; ++f) EXPECT_EQ(DeathFrames[3][1][d][f], DeathFrames[3][2][d][f]);
    EXPECT_NE(DeathFrames[2][1][1][1], DeathFrames[2][2][1][1]);

    FreeResources();
    std::set<TLGraphic*> unique(blitter->Freed.begin(), blitter->Freed.end());
    // Freeing the shared frames once for each side would put 24 addresses into Freed twice, and
    // the set would come out smaller.
    EXPECT_EQ(unique.size(), blitter->Freed.size()) << "a graphic was freed twice";
    EXPECT_EQ(blitter->Freed.size(), size_t(395 - 24));
    EXPECT_TRUE(blitter->Live.empty());
    EXPECT_EQ(GetDeathFrame(3, 2, 1, 1), nullptr);
    EXPECT_EQ(Loader, nullptr);
}

TEST_F(LoaderTest, ClosingEarlyFreesWhatWasLoadedWithoutLoadingTheRest) {
    WriteTree({1});
    Loader = new TLLoader;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Loader->LoadNext());
    const size_t loaded = blitter->Loaded.size();
    // Shared images, then icons with frame 0, then frames 1 and 2 with a single death picture each
    // because set 1 is one-way: 12 files.
    EXPECT_EQ(loaded, size_t(5 + 3 + 2 + 2));
    FreeResources();
    EXPECT_EQ(blitter->Loaded.size(), loaded);
    EXPECT_EQ(blitter->Freed.size(), loaded);
    EXPECT_TRUE(blitter->Live.empty());
}

// A child killed by a signal does not count, so a crash cannot pass for the orderly fatal exit.
bool ExitedWithFailure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST_F(LoaderTest, AMissingSpriteIsFatal) {
    // This style starts the test program afresh for the child, which runs the test from its
    // beginning in its own temporary folder; the pattern below therefore leaves the folder open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteTree({});
    std::filesystem::remove(Gfx("player/1/10000.png"));
    Loader = new TLLoader;
    // The first step does not touch the removed file; the second one is the first to need it.
    ASSERT_TRUE(Loader->LoadNext());
    EXPECT_EXIT(Loader->LoadNext(), ExitedWithFailure,
                "ERROR: I/O error: File not found: .*/gfx/player/1/10000.png");
}

}  // namespace
}  // namespace zf

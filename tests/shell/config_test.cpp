/*
 * Starts and finishes the shell inside the test process, using temporary game and user folders,
 * then checks the files, the log and the global settings left behind. The fixture lays out the
 * folders and resets the globals; tests plant files in the user folder where they need a
 * particular state, call InitShell, and read the results back from disk. Changed options reach
 * config.xml through FinishShell or FatalError, so file checks come after one of these. Starts
 * expected to end the program run in a child process through EXPECT_EXIT. The last tests check the
 * version, resolution and text helpers without any folder.
 */
#include "shell/config.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "../platform/testutil.h"
#include "platform/osfiles.h"
#include "shell/texts.h"

namespace zf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const char* const DefaultConfig =
    "<?xml version=\"1.0\"?>\n"
    "<CONFIG>\n"
    "  <Options>\n"
    "    <Video OpenGL=\"True\" FullScreen=\"False\" ResX=\"1024\" ResY=\"768\"/>\n"
    "  </Options>\n"
    "</CONFIG>\n";

// Differs from the default in both size and layout, so a kept file can be told from a reinstalled
// one by its bytes and by ResX: 1280 against 1024.
const char* const UserConfig =
    "<?xml version=\"1.0\"?>\r\n<CONFIG><Options><Video ResX=\"1280\" ResY=\"1024\"/></Options></CONFIG>\r\n";

// A game folder with its default configuration and a user folder inside a
// temporary folder; the shell's globals are torn down after each test.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LC_ALL", "C", 1);
        game = dir / "game/";
        // Just the path is set here. The folder does not exist yet, which is what makes a first
        // start; a test that plants files in it must call ForceDirectories(user) first.
        user = dir / "home/.config/zorbinfray/";
        ForceDirectories(game);
        WriteFile(game + "config.xml", DefaultConfig);
    }
    void TearDown() override {
        // Also runs after tests that have already finished the shell or whose InitShell threw, so
        // FinishShell has to bear a repeated call. It comes while the temporary folder still
        // exists, because dir is destroyed after TearDown.
        FinishShell();
        LogFile.clear();
        PlatformLogProc = nullptr;
        // The size is global and outlives the fixture; without the reset a test would begin with
        // the size its predecessor loaded.
        ResX = 800;
        ResY = 600;
    }
    std::string LogText() { return ReadFile(user + "zorbinfray.log"); }

    TempDir dir;
    std::string game, user;
};

// The default file as CopyTextFile writes it: every line ending in CR LF.
std::string WithCrLf(const std::string& text) {
    // Expects bare LF input: "a\n" becomes "a\r\n", but a text that already has CR LF would come
    // out with CR CR LF.
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

TEST_F(ShellTest, FirstStartInstallsTheDefaultsAndStartsTheLog) {
    InitShell(game, user);
    EXPECT_TRUE(DirectoryExists(user));
    EXPECT_EQ(ReadFile(user + "CONFIG_VERSION"), "1.1.0\r\n");
    EXPECT_EQ(ReadFile(user + "config.xml"), WithCrLf(DefaultConfig));
    EXPECT_EQ(LogText().rfind("STATUS: Starting log\r\n", 0), 0u);
    EXPECT_EQ(GameDir, game);
    EXPECT_EQ(ConfigDir, user);
    EXPECT_EQ(GfxDir, game + "data/gfx/");
    EXPECT_EQ(SoundDir, game + "data/sound/");
    // DataConfig must exist even though the fixture puts no data/data.xml into the game folder.
    ASSERT_TRUE(Config && DataConfig);
    EXPECT_EQ(ResX, 1024);
    EXPECT_EQ(ResY, 768);
    EXPECT_EQ(Resolutions.size(), 8u);
    EXPECT_EQ(Resolutions.front(), "1920x1200");
    EXPECT_EQ(Resolutions.back(), "800x600");
    EXPECT_TRUE(AvailableModes.empty());
}

TEST_F(ShellTest, MigrationKeepsOnlyACompatibleConfiguration) {
    struct Case {
        const char* version;  // nullptr: no version file
        bool kept;
    };
    // The first two numbers decide, so "1.1" is kept without a third one, while "1" has too few.
    // An empty, unreadable or absent version counts as incompatible.
    const Case cases[] = {
        {"1.1.0\r\n", true}, {"1.1.9\n", true},  {"1.1", true},      {"1.0.3\r\n", false},
        {"2.1.0", false},    {"1.2.0", false},   {"", false},        {"abc", false},
        {"1", false},        {"\x01\xff.1.x", false}, {nullptr, false},
    };
    for (const Case& k : cases) {
        ForceDirectories(user);
        WriteFile(user + "config.xml", UserConfig);
        // The rounds share one folder, so the version file left by the previous round has to be
        // deleted to get the missing-file case.
        if (k.version) WriteFile(user + "CONFIG_VERSION", k.version);
        else std::remove((user + "CONFIG_VERSION").c_str());
        InitShell(game, user);
        const std::string label = k.version ? k.version : "(missing)";
        if (k.kept) {
            EXPECT_EQ(ReadFile(user + "config.xml"), UserConfig) << label;
            // A compatible version file is not normalised either: "1.1.9\n" keeps its number and
            // its bare LF.
            EXPECT_EQ(ReadFile(user + "CONFIG_VERSION"), k.version) << label;
            EXPECT_EQ(ResX, 1280) << label;
        } else {
            EXPECT_EQ(ReadFile(user + "config.xml"), WithCrLf(DefaultConfig)) << label;
            EXPECT_EQ(ReadFile(user + "CONFIG_VERSION"), "1.1.0\r\n") << label;
            EXPECT_EQ(ResX, 1024) << label;
        }
        FinishShell();
    }
}

TEST_F(ShellTest, ADeletedConfigurationIsInstalledAgain) {
    InitShell(game, user);
    FinishShell();
    // CONFIG_VERSION stays behind and is compatible, so the absence of config.xml alone must
    // trigger the installation.
    std::remove((user + "config.xml").c_str());
    InitShell(game, user);
    EXPECT_EQ(ReadFile(user + "config.xml"), WithCrLf(DefaultConfig));
}

TEST_F(ShellTest, TheStartRemovesTheTemporariesOfInterruptedWrites) {
    struct Case {
        const char* name;
        bool removed;
    };
    // A stale name is exactly config.xml or CONFIG_VERSION, then ".tmp", then six letters or
    // digits. "Ab12C" is one short, "Ab12Cd7" one too long, and "Ab-2Cd" and ".12345" have the
    // right length but a wrong character.
    const Case cases[] = {
        {"config.xml.tmpAb12Cd", true},     {"CONFIG_VERSION.tmpXXXXXX", true},
        {"config.xml.tmp", false},          {"config.xml.tmpAb12C", false},
        {"config.xml.tmpAb12Cd7", false},   {"config.xml.tmpAb-2Cd", false},
        {"CONFIG_VERSION.tmp.12345", false}, {"levels.xml.tmpAb12Cd", false},
        {"my config.xml.tmpAb12Cd", false},
    };
    ForceDirectories(user);
    WriteFile(user + "CONFIG_VERSION", "1.1.0\r\n");
    WriteFile(user + "config.xml", UserConfig);
    for (const Case& k : cases) WriteFile(user + k.name, "left over");
    // FOLDER has six letters, so the name fits the pattern and only being a directory spares it.
    // The link names below fit it in the same way.
    ForceDirectories(user + "config.xml.tmpFOLDER/");  // not a file of ours
    // Nor are links with such names, wherever they point: out of the folder
    // or at a file of the folder.
    WriteFile(game + "keep.txt", "the player's");
    ASSERT_EQ(symlink((game + "keep.txt").c_str(), (user + "config.xml.tmpL1nkOu").c_str()), 0);
    ASSERT_EQ(symlink("CONFIG_VERSION", (user + "CONFIG_VERSION.tmpL1nkIn").c_str()), 0);
    InitShell(game, user);
    struct stat st;
    for (const char* link : {"config.xml.tmpL1nkOu", "CONFIG_VERSION.tmpL1nkIn"}) {
        // lstat looks at the link itself; stat would follow it and report on the target instead.
        EXPECT_EQ(lstat((user + link).c_str(), &st), 0) << link;
        EXPECT_EQ(LogText().find(link), std::string::npos) << link;
    }
    EXPECT_EQ(ReadFile(game + "keep.txt"), "the player's");
    for (const Case& k : cases) {
        EXPECT_EQ(FileExists(user + k.name), !k.removed) << k.name;
        // The line end is part of the search because some names are prefixes of others: the entry
        // for "config.xml.tmpAb12Cd" would otherwise also count as one for "config.xml.tmpAb12C".
        EXPECT_EQ(LogText().find(std::string("Removed the stale temporary file ") + k.name + "\r\n") !=
                      std::string::npos,
                  k.removed)
            << k.name;
    }
    EXPECT_TRUE(DirectoryExists(user + "config.xml.tmpFOLDER/"));
    EXPECT_EQ(ReadFile(user + "config.xml"), UserConfig);
    EXPECT_EQ(ReadFile(user + "CONFIG_VERSION"), "1.1.0\r\n");
}

TEST_F(ShellTest, AMissingDefaultOrAnUnusableFolderStopsTheStart) {
    std::remove((game + "config.xml").c_str());
    EXPECT_THROW(InitShell(game, user), std::runtime_error);
    WriteFile(game + "config.xml", DefaultConfig);
    // A regular file in the middle of the path makes creating the folder fail whatever rights the
    // user running the tests has.
    WriteFile(dir / "blocker", "a file where the user folder should go");
    EXPECT_THROW(InitShell(game, dir / "blocker/zorbinfray/"), std::runtime_error);
}

TEST_F(ShellTest, UnusableScreenSizesFallBackTo800x600) {
    struct Case {
        const char* x;
        const char* y;
        uint16_t wantX, wantY;
        bool warned;
    };
    // One bad dimension replaces both. The range has to be checked before narrowing to 16 bits,
    // where 65536 would become 0, 100000 would become 34464 and -768 would become 64768, the last
    // two passing for real sizes.
    const Case cases[] = {
        {"1280", "1024", 1280, 1024, false}, {"0", "600", 800, 600, true},
        {"1024", "-768", 800, 600, true},    {"100000", "768", 800, 600, true},
        {"65536", "65536", 800, 600, true},  {"12a", "x", 800, 600, false},  // unreadable: the defaults
        {"1920", "1200", 1920, 1200, false},
    };
    for (const Case& k : cases) {
        ForceDirectories(user);
        WriteFile(user + "CONFIG_VERSION", "1.1.0");
        WriteFile(user + "config.xml", std::string("<CONFIG><Options><Video ResX=\"") + k.x +
                                           "\" ResY=\"" + k.y + "\"/></Options></CONFIG>");
        InitShell(game, user);
        EXPECT_EQ(ResX, k.wantX) << k.x << "x" << k.y;
        EXPECT_EQ(ResY, k.wantY) << k.x << "x" << k.y;
        // A case without a warning follows cases with one, so this also needs each start to begin
        // a new log.
        EXPECT_EQ(LogText().find("WARNING: ") != std::string::npos, k.warned) << k.x << "x" << k.y;
        FinishShell();
    }
}

TEST_F(ShellTest, ChangedOptionsAreWrittenAtTheEndAndOnlyThen) {
    InitShell(game, user);
    const std::string installed = ReadFile(user + "config.xml");
    Config->SetValue("Options/Video/OpenGL", true);  // the value it has
    FinishShell();
    EXPECT_EQ(ReadFile(user + "config.xml"), installed);

    InitShell(game, user);
    Config->SetValue("Options/Video/OpenGL", false);
    FinishShell();
    TXMLConfig saved(user + "config.xml");
    EXPECT_FALSE(saved.GetValue("Options/Video/OpenGL", true));
    EXPECT_EQ(saved.GetValue("Options/Video/ResX", 0), 1024);
}

TEST_F(ShellTest, AFailedConfigurationWriteLeavesAReadableFile) {
    InitShell(game, user);
    const std::string installed = ReadFile(user + "config.xml");
    Config->SetValue("Options/Language/Code", std::string(8192, 'q'));
    {
        // Leaves room for the installed document but not for the 8192 added characters, so the
        // write fails. The block ends the limit before the checks.
        test::FileSizeLimit limit(installed.size() + 64);
        FinishShell();
    }
    EXPECT_EQ(ReadFile(user + "config.xml"), installed);
    EXPECT_NO_THROW(TXMLConfig(user + "config.xml"));
    EXPECT_NE(LogText().find("ERROR: Unable to write " + user + "config.xml"), std::string::npos);
    EXPECT_EQ(FindFiles(user, "*.tmp*").size(), 0u);
}

TEST_F(ShellTest, BrokenXmlIsFatalWithANonZeroExit) {
    ForceDirectories(user);
    // A compatible version is needed here; otherwise the migration would replace the broken file
    // with the default before it is parsed.
    WriteFile(user + "CONFIG_VERSION", "1.1.0");
    WriteFile(user + "config.xml", "<CONFIG><Options></CONFIG>");
    EXPECT_EXIT(InitShell(game, user), ::testing::ExitedWithCode(1), "LoadXML: XML parse error");
    // The child process wrote this log, but the file is on disk and can be read here; the child's
    // globals cannot.
    EXPECT_NE(LogText().find("ERROR: LoadXML: XML parse error"), std::string::npos);
    WriteFile(user + "config.xml", "<SETTINGS/>");
    EXPECT_EXIT(InitShell(game, user), ::testing::ExitedWithCode(1),
                "LoadXML: XML file has wrong root element name");
}

// A file nested deeper than any of ours is a damaged one: the settings take
// their defaults (and the file stays until a setting changes), data.xml
// stops the start as any damaged one does.
TEST_F(ShellTest, DeeplyNestedFilesAreHandledAsDamaged) {
    ForceDirectories(user);
    WriteFile(user + "CONFIG_VERSION", "1.1.0");
    std::string deep = "<CONFIG><Options><Video ResX=\"1280\" ResY=\"1024\"/></Options>";
    for (int i = 0; i < 20000; ++i) deep += "<a>";
    for (int i = 0; i < 20000; ++i) deep += "</a>";
    deep += "</CONFIG>";
    WriteFile(user + "config.xml", deep);
    InitShell(game, user);
    // The shallow Video element stands before the deep part, yet its 1280 must not survive: a
    // refused document leaves no partly loaded values.
    ASSERT_EQ(Config->GetValue("Options/Video/ResX", 0), 0);
    EXPECT_EQ(ResX, 800);
    EXPECT_NE(LogText().find("ERROR: LoadXML: " + user +
                             "config.xml: XML document nested deeper than 64 levels; the settings take their defaults"),
              std::string::npos);
    FinishShell();
    EXPECT_EQ(ReadFile(user + "config.xml"), deep);
    InitShell(game, user);
    Config->SetValue("Options/Video/ResY", int32_t(768));
    FinishShell();
    EXPECT_EQ(TXMLConfig(user + "config.xml").GetValue("Options/Video/ResY", 0), 768);

    ForceDirectories(game + "data");
    WriteFile(game + "data/data.xml", deep);
    // config.xml was rewritten as a small valid file above, so this exit comes from data.xml.
    EXPECT_EXIT(InitShell(game, user), ::testing::ExitedWithCode(1),
                "LoadXML: XML document nested deeper than 64 levels");
}

TEST_F(ShellTest, FatalErrorStillSavesChangedOptions) {
    InitShell(game, user);
    Config->SetValue("Options/Audio/Enabled", false);
    EXPECT_EXIT(FatalError("Missing image: button.png"), ::testing::ExitedWithCode(1),
                "Missing image: button.png");
    // Must be read before this process finishes its own shell: its store holds the same unsaved
    // change, and flushing it would hide a child that saved nothing.
    EXPECT_FALSE(TXMLConfig(user + "config.xml").GetValue("Options/Audio/Enabled", true));
    EXPECT_NE(LogText().find("ERROR: Missing image: button.png\r\n"), std::string::npos);
}

TEST_F(ShellTest, FatalErrorUsesTheMessageBoxWhileTheWindowExists) {
    InitShell(game, user);
    // The hook is set inside the child, so it never has to be reset here. In the second case the
    // box itself halts with 0, and the exit code must still be 1.
    EXPECT_EXIT(
        {
            FatalBoxProc = [](const std::string& text) { std::fprintf(stderr, "BOX[%s]\n", text.c_str()); };
            FatalError("gone");
        },
        ::testing::ExitedWithCode(1), "BOX\\[gone\\]");
    // a box that cannot be built and ends the program itself still fails
    EXPECT_EXIT(
        {
            FatalBoxProc = [](const std::string&) { Halt(0); };
            FatalError("no box");
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(Versions, CompatibleMeansSameMajorAndMinor) {
    const struct {
        const char* v;
        bool ok;
    } cases[] = {{"1.1.0", true}, {"1.1.7", true}, {"1.1", true},     {"1.1.x", true},
                 {"1.2.0", false}, {"2.1.0", false}, {"1.0.3", false}, {"1", false},
                 {"", false},      {"abc", false},   {"1.a.0", false}, {" 1.1.0", false}};
    for (const auto& k : cases) EXPECT_EQ(IsVersionCompatible(k.v), k.ok) << k.v;
    // Parsing stops at the first part that is not a number, so "x" is not counted and two numbers
    // remain.
    const TVersionNumbers n = ParseVersion("3.14.x");
    EXPECT_EQ(n.Count, 2);
    EXPECT_EQ(n.Number[0], 3);
    EXPECT_EQ(n.Number[1], 14);
}

TEST(Resolutions, ParseResolutionSplitsAtTheFirstX) {
    uint16_t w = 1, h = 2;
    ParseResolution("1280x1024", w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    ParseResolution("1280*1024", w, h);  // no "x": unchanged
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    EXPECT_THROW(ParseResolution("axb", w, h), std::runtime_error);
    EXPECT_THROW(ParseResolution("800x600x1", w, h), std::runtime_error);
    // An upper-case X does not separate, so the split falls at the final "x" and leaves "800X600"
    // and an empty height.
    EXPECT_THROW(ParseResolution("800X600x", w, h), std::runtime_error);
}

TEST(CleanText, DropsControlCharactersKeepsUtf8) {
    // Without its line break the text cannot start a log line of its own. Of the escape sequence
    // just the control byte goes; the printable "[31m" stays.
    EXPECT_EQ(CleanText("Bob\r\nERROR: fake\x1b[31m\x7f"), "BobERROR: fake[31m");
    EXPECT_EQ(CleanText("J\xc3\xbcrgen \xd7\xa9"), "J\xc3\xbcrgen \xd7\xa9");
    // The explicit length keeps the zero byte in the input; built from the literal alone, the
    // string would end after "a".
    EXPECT_EQ(CleanText(std::string("a\0b", 3)), "ab");
}

}  // namespace
}  // namespace zf

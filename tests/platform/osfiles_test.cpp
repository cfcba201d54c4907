/*
 * Checks the file helpers on real folders and files: where the user's and the program's folders
 * are, making and finding files, and replacing a file in one step. The tests work in a TempDir of
 * their own, apart from the two that ask for folder names. EnvVar changes the environment of the
 * whole process, so its objects live in small blocks that put the old values back before the next
 * case.
 */
#include "platform/osfiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "testutil.h"

namespace zf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    // A null value removes the variable. The old text is copied before setenv or unsetenv runs,
    // because the pointer from getenv may not outlive the change.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    // Tells a variable that was not set from one that was set to an empty text; the destructor
    // must remove the first and restore the second.
    bool had_ = false;
};

TEST(OSFiles, UserFolderFollowsXdgThenHome) {
    {
        EnvVar xdg("XDG_CONFIG_HOME", "/tmp/xdg");
        EnvVar home("HOME", "/home/someone");
        EXPECT_EQ(UserConfigDir("zorbinfray"), "/tmp/xdg/zorbinfray/");
    }
    {
        EnvVar xdg("XDG_CONFIG_HOME", nullptr);
        EnvVar home("HOME", "/home/someone/");
        // HOME ends in a slash here, and the result must not contain a double one.
        EXPECT_EQ(UserConfigDir("zorbinfray"), "/home/someone/.config/zorbinfray/");
    }
    {
        // a relative or empty XDG_CONFIG_HOME is not to be used
        EnvVar xdg("XDG_CONFIG_HOME", "relative/dir");
        EnvVar home("HOME", "/h");
        EXPECT_EQ(UserConfigDir("zorbinfray"), "/h/.config/zorbinfray/");
    }
}

TEST(OSFiles, ExeDirIsTheTestsOwnFolder) {
    const std::string dir = ExeDir();
    ASSERT_FALSE(dir.empty());
    // The slash at the end lets a file name be appended directly.
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(DirectoryExists(dir));
}

TEST(OSFiles, ExistenceAndFolderCreation) {
    TempDir dir;
    const std::string deep = dir / "a/b/c/";
    EXPECT_FALSE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));  // already there
    EXPECT_TRUE(ForceDirectories(dir / "a/b/d"));
    WriteFile(dir / "a/file", "x");
    EXPECT_TRUE(FileExists(dir / "a/file"));
    EXPECT_FALSE(FileExists(dir / "a/b"));      // a folder is no file
    EXPECT_FALSE(DirectoryExists(dir / "a/file"));
    EXPECT_FALSE(ForceDirectories(dir / "a/file/sub"));  // a file in the way
    EXPECT_FALSE(FileExists(""));
}

TEST(OSFiles, FindFilesMatchesAndSorts) {
    TempDir dir;
    for (const char* name : {"level10.xml", "level2.xml", "level1.xml", "levelx.txt", "rsunit.de.mo",
                             "rsunit.he.mo", "rsunit.mo", ".rsunit.x.mo"})
        WriteFile(dir / name, "");
    ForceDirectories(dir / "rsunit.dir.mo");  // folders are not listed
    // The order is by character, not by number: after "level1" the '.' sorts before the '0' of
    // level10, and both come before level2.
    EXPECT_EQ(FindFiles(dir.path(), "level*.xml"),
              (std::vector<std::string>{"level1.xml", "level10.xml", "level2.xml"}));
    // The pattern needs two dots after its start, so rsunit.mo does not match, and it must fit
    // from the first character on, which leaves out .rsunit.x.mo.
    EXPECT_EQ(FindFiles(dir.path(), "rsunit.*.mo"),
              (std::vector<std::string>{"rsunit.de.mo", "rsunit.he.mo"}));
    // The ? stands for exactly one character, so level10.xml is out.
    EXPECT_EQ(FindFiles(dir.path(), "level?.xml"),
              (std::vector<std::string>{"level1.xml", "level2.xml"}));
    EXPECT_TRUE(FindFiles(dir / "missing", "*").empty());
}

TEST(OSFiles, AtomicWriteReplacesWholeOrNotAtAll) {
    TempDir dir;
    const std::string file = dir / "CONFIG_VERSION";
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(file, "1.0.0\r\n", error)) << error;
    ASSERT_TRUE(WriteFileAtomic(file, "1.1.0\r\n", error)) << error;
    EXPECT_EQ(ReadFile(file), "1.1.0\r\n");
    {
        // The limit lets 16 of the 1000 bytes through, so the write fails midway; done in place,
        // it would have destroyed the old text.
        test::FileSizeLimit limit(16);
        EXPECT_FALSE(WriteFileAtomic(file, std::string(1000, 'z'), error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(file), "1.1.0\r\n");
    // A missing folder is an error; it is not created on the way.
    EXPECT_FALSE(WriteFileAtomic(dir / "no/such/folder/file", "x", error));
    // nothing but the file itself is left in the folder
    EXPECT_EQ(FindFiles(dir.path(), "*"), std::vector<std::string>{"CONFIG_VERSION"});

    // a linked file is replaced where it lives; the link stays a link
    ForceDirectories(dir / "dotfiles");
    WriteFile(dir / "dotfiles/config.xml", "old");
    ASSERT_EQ(symlink((dir / "dotfiles/config.xml").c_str(), (dir / "config.xml").c_str()), 0);
    // Renaming a new file onto the link's own name would replace the link, so the write has to go
    // to the file it points to.
    ASSERT_TRUE(WriteFileAtomic(dir / "config.xml", "new", error)) << error;
    EXPECT_EQ(ReadFile(dir / "dotfiles/config.xml"), "new");
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the plain file.
    ASSERT_EQ(lstat((dir / "config.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
}  // namespace zf

#include "platform/xmlconfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>

#include "platform/osfiles.h"
#include "testutil.h"

namespace zf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The caller owns the store and has to delete it; the test puts it in a unique_ptr at once. No
// file name is given, as the text comes from memory.
TXMLConfig* FromText(const std::string& xml) {
    auto* c = new TXMLConfig();
    c->LoadFromString(xml);
    return c;
}

TEST(XMLConfig, ReadsAttributesAlongThePath) {
    std::unique_ptr<TXMLConfig> c(FromText(
        "<?xml version=\"1.0\"?>\n"
        "<CONFIG Top=\"root level\">"
        "  <Options><Audio Channels=\"6\" Name=\"\" Neg=\"-12\"/></Options>"
        "  <Options><Audio Channels=\"99\"/><Video ResX=\"1280\"/></Options>"
        "  <Level><Object Count=\"3\"><Object Count=\"4\"/></Object></Level>"
        "</CONFIG>"));
    // The last part of a path names an attribute and the parts before it name nested elements
    // below the root, so a path of one part is an attribute of CONFIG itself.
    EXPECT_EQ(c->GetValue("Top", "x"), "root level");
    EXPECT_EQ(c->GetValue("Options/Audio/Channels", 2), 6);  // the first <Options> counts
    EXPECT_EQ(c->GetValue("Options/Audio/Neg", 0), -12);
    // The search takes the first element of each name and does not go back to try the next one, so
    // the default 800 comes out although the file holds 1280.
    EXPECT_EQ(c->GetValue("Options/Video/ResX", 800), 800);  // only in the second <Options>
    EXPECT_EQ(c->GetValue("Options/Audio/Name", "dflt"), "");  // present but empty
    EXPECT_EQ(c->GetValue("Level/Object/Object/Count", 0), 4);
    EXPECT_EQ(c->GetValue("Level/Object/Count", 0), 3);
    // missing element, missing attribute, a path ending in "/", odd paths
    EXPECT_EQ(c->GetValue("Options/Missing/Channels", 7), 7);
    EXPECT_EQ(c->GetValue("Options/Audio/Volume", 7), 7);
    EXPECT_EQ(c->GetValue("Options/Audio/", "d"), "d");
    EXPECT_EQ(c->GetValue("", "d"), "d");
    // An empty part in the middle is not skipped: the path does not fall back to an attribute of
    // Options.
    EXPECT_EQ(c->GetValue("Options//Channels", 5), 5);
}

TEST(XMLConfig, ParsesBooleansAndIntegersStrictly) {
    // Each text is read three ways. The two boolean columns differ just where the text is neither
    // true nor false, because then the default given by the caller comes back.
    struct Case {
        const char* text;
        bool asBoolDefFalse;
        bool asBoolDefTrue;
        int32_t asInt;  // default 42
    };
    // An integer must fill the whole text: "12a" and " 5" give the default 42, where strtol would
    // read 12 and 5. 2147483648 is one more than an int32_t can hold, so it also gives 42 and is
    // neither cut to the maximum nor wrapped to a negative number.
    const Case cases[] = {
        {"True", true, true, 42},     {"TRUE", true, true, 42},   {"true", true, true, 42},
        {"tRuE", true, true, 42},     {"False", false, false, 42}, {"FALSE", false, false, 42},
        {"yes", false, true, 42},     {"1", false, true, 1},      {"", false, true, 42},
        {" True", false, true, 42},   {"12a", false, true, 42},   {"-7", false, true, -7},
        {"+7", false, true, 7},       {"0x10", false, true, 42},  {"2147483647", false, true, 2147483647},
        {"-2147483648", false, true, INT32_MIN}, {"2147483648", false, true, 42},
        {"1.5", false, true, 42},     {"-", false, true, 42},     {" 5", false, true, 42},
    };
    for (const Case& k : cases) {
        TXMLConfig c;
        // The value is set as text, so the type of the default in each GetValue below decides how
        // it is read.
        c.SetValue("A/B", std::string(k.text));
        EXPECT_EQ(c.GetValue("A/B", false), k.asBoolDefFalse) << k.text;
        EXPECT_EQ(c.GetValue("A/B", true), k.asBoolDefTrue) << k.text;
        EXPECT_EQ(c.GetValue("A/B", int32_t(42)), k.asInt) << k.text;
    }
}

TEST(XMLConfig, WritesInTheFileLayout) {
    TempDir dir;
    const std::string file = dir / "config.xml";
    {
        TXMLConfig c(file);  // missing file: empty store, nothing written yet
        EXPECT_FALSE(FileExists(file));
        c.SetValue("Options/Video/OpenGL", false);
        c.SetValue("Options/Video/ResX", int32_t(-3));
        c.SetValue("Options/Language/Code", "de");
        // The & and the < have a meaning of their own in XML. They must be escaped on writing and
        // turned back on loading, or the file could not be read again.
        c.SetValue("Name", "one & <two>");
        EXPECT_TRUE(c.Flush());
    }
    const std::string text = ReadFile(file);
    // The tag is searched for without its closing bracket, because Name is written as an attribute
    // of the root.
    EXPECT_NE(text.find("<CONFIG"), std::string::npos);
    EXPECT_NE(text.find("OpenGL=\"False\""), std::string::npos);
    EXPECT_NE(text.find("ResX=\"-3\""), std::string::npos);
    TXMLConfig again(file);
    EXPECT_FALSE(again.GetValue("Options/Video/OpenGL", true));
    EXPECT_EQ(again.GetValue("Options/Video/ResX", 0), -3);
    EXPECT_EQ(again.GetValue("Options/Language/Code", ""), "de");
    EXPECT_EQ(again.GetValue("Name", ""), "one & <two>");
    // new elements go after the existing ones, and the first one keeps its place
    again.SetValue("Options/Audio/Enabled", true);
    const std::string saved = again.SaveToString();
    EXPECT_LT(saved.find("<Video"), saved.find("<Audio"));
}

TEST(XMLConfig, RefusesNamesThatWouldBreakTheFile) {
    TempDir dir;
    const std::string file = dir / "config.xml";
    TXMLConfig c(file);
    c.SetValue("Options/Video/ResX", int32_t(800));
    // These paths have a space, markup, a leading digit, a quote or an empty part. XML does not
    // allow such names, so a single one written out could make the whole file unreadable at the
    // next load. SetValue drops them without an error.
    for (const char* path : {"Player 1/Up", "Options/<x>", "Options/1st", "Options/a\"b", "/Lead", "A//B"})
        c.SetValue(path, "x");
    ASSERT_TRUE(c.Flush());
    TXMLConfig again(file);  // still well-formed
    EXPECT_EQ(again.GetValue("Options/Video/ResX", 0), 800);
    // The refused value must not turn up at all, not even under a corrected name.
    EXPECT_EQ(again.SaveToString().find("\"x\""), std::string::npos);
}

TEST(XMLConfig, WritesOnlyAChangedStore) {
    TempDir dir;
    const std::string file = dir / "config.xml";
    const std::string original =
        "<?xml version=\"1.0\"?>\r\n<CONFIG>\r\n  <Options><Video OpenGL=\"True\" ResX=\"800\"/></Options>\r\n</CONFIG>\r\n";
    WriteFile(file, original);
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    {
        TXMLConfig c(file);
        // the same texts again, and reads of missing keys, change nothing
        c.SetValue("Options/Video/OpenGL", true);
        // The number 800 and the text "800" are stored alike, so neither call changes anything.
        c.SetValue("Options/Video/ResX", int32_t(800));
        c.SetValue("Options/Video/ResX", "800");
        // Reading a missing key gives the default but must not add it to the store.
        c.GetValue("Options/Audio/Volume", 5);
        EXPECT_FALSE(c.Modified());
        // With nothing to write, Flush still reports success.
        EXPECT_TRUE(c.Flush());
    }  // the destructor flushes too
    EXPECT_EQ(ReadFile(file), original);  // byte for byte: never rewritten
    // A different text is a change; after its flush the store is clean again.
    TXMLConfig c(file);
    c.SetValue("Options/Video/OpenGL", false);
    EXPECT_TRUE(c.Modified());
    EXPECT_TRUE(c.Flush());
    EXPECT_FALSE(c.Modified());
    EXPECT_NE(ReadFile(file), original);
    // a value written as it was at load ("True" vs "TRUE") still differs as text
    c.SetValue("Options/Video/OpenGL", "FALSE");
    // "False" and "FALSE" read as the same boolean, but the comparison is of the exact text, so
    // this is a change.
    EXPECT_TRUE(c.Modified());
}

TEST(XMLConfig, RefusesBadFiles) {
    TempDir dir;
    // The message is a part that the text of the exception must contain. In the second case the
    // element a is never closed, in the third the quote is not.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"<OPTIONS><a b=\"1\"/></OPTIONS>", "XML file has wrong root element name"},
        {"<CONFIG><a b=\"1\"></CONFIG>", "XML parse error"},
        {"<CONFIG b=\"1></CONFIG>", "XML parse error"},
        {"garbage", ""},
        {"", ""},
    };
    for (const auto& k : cases) {
        const std::string file = dir / "bad.xml";
        WriteFile(file, k.text);
        try {
            // The constructor loads the file and throws if it is bad, so the next line is reached
            // only when a bad file was accepted.
            TXMLConfig c(file);
            ADD_FAILURE() << "accepted: " << k.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

// The root holding depth - 1 elements inside each other, after a shallow one.
std::string Nested(int depth) {
    std::string s = "<CONFIG><Options><Video ResX=\"1280\"/></Options>";
    for (int i = 1; i < depth; ++i) s += "<a>";
    for (int i = 1; i < depth; ++i) s += "</a>";
    return s + "</CONFIG>";
}

// Written back with its indentation, a small file of thousands of nested
// elements took gigabytes: no file of ours is nested that deep.
TEST(XMLConfig, RefusesDocumentsNestedDeeperThanAnyFileOfOurs) {
    TempDir dir;
    const std::string file = dir / "deep.xml";
    const std::string refusal = "XML document nested deeper than 64 levels";
    for (const int depth : {MaxXmlDepth, MaxXmlDepth + 1, 20000}) {
        SCOPED_TRACE(depth);
        WriteFile(file, Nested(depth));
        try {
            TXMLConfig c(file);
            EXPECT_LE(depth, MaxXmlDepth);
            EXPECT_EQ(c.GetValue("Options/Video/ResX", 0), 1280);
            TXMLConfig again;
            EXPECT_NO_THROW(again.LoadFromString(c.SaveToString()));
        } catch (const TXMLTooDeep& e) {
            EXPECT_GT(depth, MaxXmlDepth);
            EXPECT_EQ(e.what(), refusal);
        }
    }
    // A write never makes the store deeper than it would read.
    TXMLConfig c;
    std::string path;
    for (int i = 1; i < MaxXmlDepth; ++i) path += "a/";  // the root and these: the bound
    c.SetValue(path + "Last", "in");
    c.SetValue(path + "a/Past", "out");
    EXPECT_EQ(c.GetValue(path + "Last", ""), "in");
    EXPECT_EQ(c.GetValue(path + "a/Past", "none"), "none");
    TXMLConfig again;
    EXPECT_NO_THROW(again.LoadFromString(c.SaveToString()));
}

TEST(XMLConfig, FailedWriteKeepsTheOldFileAndIsReported) {
    TempDir dir;
    const std::string file = dir / "config.xml";
    TXMLConfig c(file);
    c.SetValue("Options/Video/ResX", int32_t(1024));
    ASSERT_TRUE(c.Flush());
    const std::string good = ReadFile(file);

    std::vector<std::string> logged;
    // The log goes to a list for this test. The level is put in front of the text, so the first
    // character can be checked below.
    PlatformLogProc = [&](int level, const std::string& text) {
        logged.push_back(std::to_string(level) + text);
    };
    c.SetValue("Options/Padding/Text", std::string(4096, 'x'));
    {
        // The first version of the file fits into 200 bytes, the new one with its 4096 characters
        // does not. The limit holds for all files of the process, so the block contains nothing
        // but the flush.
        test::FileSizeLimit limit(200);  // the new document does not fit
        EXPECT_FALSE(c.Flush());
    }
    // The handler refers to the local list and must be gone before the test returns. That includes
    // the early return of the ASSERT_EQ that follows, so the order of these two lines matters.
    PlatformLogProc = nullptr;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].substr(0, 1), "2");
    EXPECT_EQ(ReadFile(file), good);
    // A new store reads the disk, while c still holds the values that were not written.
    EXPECT_EQ(TXMLConfig(file).GetValue("Options/Video/ResX", 0), 1024);
    EXPECT_EQ(FindFiles(dir.path(), "*.tmp*").size(), 0u);  // no temporary left behind
    // still changed: the next flush tries again and succeeds
    EXPECT_TRUE(c.Modified());
    // The store kept the long text after the failure, so the same call works once the limit is
    // lifted.
    EXPECT_TRUE(c.Flush());
    EXPECT_EQ(TXMLConfig(file).GetValue("Options/Padding/Text", "").size(), 4096u);
}

}  // namespace
}  // namespace zf

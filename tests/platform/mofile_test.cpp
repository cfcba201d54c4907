/*
 * Checks the reader of gettext catalogues against files that msgfmt builds on the spot, so msgfmt
 * must be on the PATH. BuildCatalogue turns the text below into the bytes of a .mo file in either
 * byte order, and ExpectTranslations holds the lookups that a good one must give. The refusal
 * tests start from the same good bytes, cut them short or overwrite a part, and expect the load to
 * fail.
 */
#include "platform/mofile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testutil.h"

namespace zf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The entries cover plain texts, escaped quotes, a missing translation, a plural and a context.
// ExpectTranslations repeats these texts, so a change here needs the same change there.
const char* const CataloguePo = R"PO(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "Single"
msgstr "Einzel"

msgid "Quit"
msgstr "Beenden"

msgid "All players must be \"ready\""
msgstr "Alle müssen \"bereit\" sein"

msgid "Untranslated"
msgstr ""

msgid "frag"
msgid_plural "frags"
msgstr[0] "Abschuss"
msgstr[1] "Abschüsse"

msgctxt "menu"
msgid "Play"
msgstr "Spielen (Kontext)"
)PO";

// Builds a catalogue with msgfmt in the given byte order.
std::string BuildCatalogue(const TempDir& dir, const char* endianness) {
    const std::string po = dir / "cat.po";
    // With the byte order in its name, the little and the big catalogue can lie in one folder, and
    // a test can load either again by name.
    const std::string mo = dir / (std::string("cat.") + endianness + ".mo");
    WriteFile(po, CataloguePo);
    const std::string cmd =
        "msgfmt --endianness=" + std::string(endianness) + " -o '" + mo + "' '" + po + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ReadFile(mo);
}

void ExpectTranslations(const TMOFile& mo) {
    EXPECT_EQ(mo.Translate("Single"), "Einzel");
    EXPECT_EQ(mo.Translate("Quit"), "Beenden");
    EXPECT_EQ(mo.Translate("All players must be \"ready\""), "Alle müssen \"bereit\" sein");
    // A plural entry is found by its singular alone, and of its two forms Translate gives the
    // first.
    EXPECT_EQ(mo.Translate("frag"), "Abschuss");
    EXPECT_EQ(mo.Find("Missing"), nullptr);
    EXPECT_EQ(mo.Find("Untranslated"), nullptr);  // msgfmt leaves empty ones out
    EXPECT_EQ(mo.Find("Play"), nullptr);          // only with its context
    EXPECT_EQ(mo.Find(""), nullptr);              // the header is no message
}

TEST(MOFile, ReadsBothByteOrders) {
    TempDir dir;
    for (const char* order : {"little", "big"}) {
        const std::string data = BuildCatalogue(dir, order);
        // The header of a .mo file is seven 32-bit words, 28 bytes, so a catalogue with messages
        // is longer.
        ASSERT_GT(data.size(), 28u);
        TMOFile mo;
        ASSERT_TRUE(mo.LoadFromMemory(data)) << order;
        ExpectTranslations(mo);
        TMOFile fromFile;
        EXPECT_TRUE(fromFile.LoadFromFile(dir / (std::string("cat.") + order + ".mo")));
        EXPECT_EQ(fromFile.Count(), mo.Count());
    }
    TMOFile none;
    EXPECT_FALSE(none.LoadFromFile(dir / "missing.mo"));
    EXPECT_FALSE(none.LoadFromFile(dir.path()));  // a folder
}

TEST(MOFile, RefusesEveryTruncation) {
    TempDir dir;
    const std::string data = BuildCatalogue(dir, "little");
    // n stops one short of the full size: even a file that lacks just its last byte must be
    // refused.
    for (size_t n = 0; n < data.size(); ++n) {
        TMOFile mo;
        EXPECT_FALSE(mo.LoadFromMemory(std::string_view(data).substr(0, n))) << n;
        EXPECT_EQ(mo.Count(), 0u);
    }
}

// Overwrites the four bytes from at on, which must already be inside the string. 0x12345678
// becomes 12 34 56 78 when big is set, else 78 56 34 12.
void PutWord(std::string& d, size_t at, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i) {
        const int shift = big ? (24 - 8 * i) : (8 * i);
        d[at + i] = static_cast<char>((v >> shift) & 0xFF);
    }
}

uint32_t GetWord(const std::string& d, size_t at, bool big) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = big ? (24 - 8 * i) : (8 * i);
        // Where char is signed, a byte such as 0xFF would widen to 0xFFFFFFFF and spoil the higher
        // bytes, hence the cast to unsigned char first.
        v |= uint32_t(static_cast<unsigned char>(d[at + i])) << shift;
    }
    return v;
}

TEST(MOFile, RefusesDamagedHeadersAndTables) {
    TempDir dir;
    for (const bool big : {false, true}) {
        const std::string good = BuildCatalogue(dir, big ? "big" : "little");
        // The header holds the number of strings at 8 and the offsets of the two tables at 12 and
        // 16. A table entry is a length and then an offset, 4 bytes each, so entry 1 starts 8
        // bytes into its table.
        const uint32_t count = GetWord(good, 8, big);
        const uint32_t originals = GetWord(good, 12, big);
        const uint32_t translations = GetWord(good, 16, big);
        const uint32_t size = static_cast<uint32_t>(good.size());
        struct Damage {
            const char* what;
            size_t at;
            uint32_t value;
        };
        // Each row spoils one word of a good file. "originals wraps" is for sums done in 32 bits:
        // with 6 entries of 8 bytes, 0xFFFFFFF8 + 48 comes out as 40, which looks like a place
        // inside the file. "first offset at the end" fails even for a string of no length, as its
        // terminating zero would lie outside.
        const Damage damages[] = {
            {"magic", 0, 0x12345678u},
            {"major revision", 4, 0x00020000u},
            {"count huge", 8, 0xFFFFFFFFu},
            {"count past the tables", 8, count + 1000},
            {"originals past the end", 12, size},
            {"originals wraps", 12, 0xFFFFFFF8u},
            {"translations past the end", 16, size - 4},
            {"first length huge", originals, 0xFFFFFFFFu},
            {"first offset huge", originals + 4, 0xFFFFFFF0u},
            {"first offset at the end", originals + 4, size},
            {"length reaches the end", translations + 8, size},
        };
        for (const Damage& d : damages) {
            std::string bad = good;
            PutWord(bad, d.at, d.value, big);
            TMOFile mo;
            EXPECT_FALSE(mo.LoadFromMemory(bad)) << d.what << (big ? " (big)" : " (little)");
            EXPECT_EQ(mo.Count(), 0u);
        }
        // a string whose terminating zero is gone
        std::string bad = good;
        // Entry 1 of the translations; its terminating zero is not counted in the length, so it
        // sits at off + len.
        const uint32_t len = GetWord(good, translations + 8, big);
        const uint32_t off = GetWord(good, translations + 12, big);
        bad[off + len] = 'X';
        TMOFile mo;
        EXPECT_FALSE(mo.LoadFromMemory(bad));
    }
}

TEST(MOFile, ADamagedLoadForgetsTheOldCatalogue) {
    TempDir dir;
    const std::string good = BuildCatalogue(dir, "little");
    TMOFile mo;
    ASSERT_TRUE(mo.LoadFromMemory(good));
    // This text has 39 bytes, more than the header, so it is not refused merely for being too
    // short.
    EXPECT_FALSE(mo.LoadFromMemory("not a catalogue at all, but long enough"));
    EXPECT_EQ(mo.Find("Single"), nullptr);
}

}  // namespace
}  // namespace zf

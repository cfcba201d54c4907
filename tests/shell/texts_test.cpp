#include "shell/texts.h"

#include <gtest/gtest.h>

#include "../platform/testutil.h"
#include "platform/osfiles.h"

namespace zf {
namespace {

using test::TempDir;
using test::WriteFile;

// An intl folder with catalogues built by msgfmt from small .po texts.
class TextsTest : public ::testing::Test {
protected:
    // An empty code makes SelectLanguageFrom look at these variables, so the locale of the machine
    // would otherwise decide the results.
    void SetUp() override {
        intl = dir / "intl/";
        ForceDirectories(intl);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
    }
    // The text globals outlive the fixture, so the words of one test would otherwise still be
    // there for the next.
    void TearDown() override {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        ResetTexts();
        LoadTexts();
        FreeLanguages();
    }
    // The entry with the empty msgid is the catalogue's header, which declares the character set.
    // Ids and texts are pasted in unescaped, so they must not contain quotes, backslashes or line
    // breaks. The .po file is kept outside intl, where the language list would look.
    void Catalogue(const std::string& code, const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        for (const auto& [id, str] : entries) po += "msgid \"" + id + "\"\nmsgstr \"" + str + "\"\n\n";
        WriteFile(dir / "in.po", po);
        const std::string cmd = "msgfmt -o '" + intl + "rsunit." + code + ".mo' '" + (dir / "in.po") + "'";
        // A failed ASSERT only leaves this helper; the calling test runs on without its catalogue.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    TempDir dir;
    std::string intl;
};

TEST_F(TextsTest, TheTableHoldsTheEnglishTexts) {
    SelectLanguageFrom("", intl);
    EXPECT_EQ(rsingle, "Single");
    EXPECT_EQ(krenter, "Enter");
    EXPECT_EQ(mr07, "Lost connection");
    EXPECT_EQ(mr04, "All players must be \"ready\"");
    EXPECT_EQ(mr17, "Host closed the game");
    EXPECT_EQ(TextTable().size(), TextCount);
    // Pins one position in the table: an entry added or removed before index 46 shifts krenter and
    // fails here.
    EXPECT_EQ(TextTable()[46].Global, &krenter);
    EXPECT_FALSE(RightToLeft);
}

TEST_F(TextsTest, AConfiguredCatalogueTranslatesWhatItHas) {
    Catalogue("de", {{"Single", "Einzel"}, {"Quit", "Beenden"}, {"Lost connection", ""}});
    SelectLanguageFrom("de", intl);
    EXPECT_EQ(rsingle, "Einzel");
    EXPECT_EQ(rquit, "Beenden");
    EXPECT_EQ(rmulti, "Multi");            // not in the catalogue
    EXPECT_EQ(mr07, "Lost connection");    // empty translation
    // a code for which there is no catalogue leaves English
    SelectLanguageFrom("fr", intl);
    // "Einzel" was loaded just before, so the English text also shows that a new selection drops
    // the old language.
    EXPECT_EQ(rsingle, "Single");
}

TEST_F(TextsTest, TheCountrysCatalogueWinsOverTheLanguages) {
    Catalogue("de", {{"Single", "Einzel"}, {"Quit", "Beenden"}});
    Catalogue("de_AT", {{"Quit", "Aufhören"}});
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        setenv(var, "de_AT.UTF-8", 1);
        SelectLanguageFrom("", intl);
        // The two catalogues are combined: "Single" is missing from de_AT and comes from de, while
        // "Quit" is in both and the country's text wins. The ".UTF-8" ending of the locale is not
        // part of the code.
        EXPECT_EQ(rsingle, "Einzel") << var;
        EXPECT_EQ(rquit, "Aufhören") << var;
        // Cleared so that the next turn tests its variable alone.
        unsetenv(var);
    }
    // LC_ALL comes before LANG
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LANG", "de_AT.UTF-8", 1);
    SelectLanguageFrom("", intl);
    // de_DE has no catalogue of its own and falls back to de. Had LANG been used, this would be
    // "Aufhören".
    EXPECT_EQ(rquit, "Beenden");
    // the "C" locale is English
    setenv("LC_ALL", "C", 1);
    // LANG still says de_AT, so "C" in LC_ALL has to end the search rather than pass it on.
    SelectLanguageFrom("", intl);
    EXPECT_EQ(rsingle, "Single");
}

TEST_F(TextsTest, RightToLeftReversesOnlyTranslatedTexts) {
    // no catalogue: English stays readable
    SelectLanguageFrom("he", intl);
    EXPECT_TRUE(RightToLeft);
    EXPECT_EQ(rquit, "Quit");
    // "שלום" and "יציאה": two-byte characters reverse as whole characters
    Catalogue("he", {{"Quit", "\xd7\x99\xd7\xa6\xd7\x99\xd7\x90\xd7\x94"}, {"Single", "ab \xd7\xa9"}});
    SelectLanguageFrom("he", intl);
    // The five characters appear in opposite order, each with its two bytes still in sequence;
    // reversing byte by byte would break the UTF-8.
    EXPECT_EQ(rquit, "\xd7\x94\xd7\x90\xd7\x99\xd7\xa6\xd7\x99");
    EXPECT_EQ(rsingle, "\xd7\xa9 ba");
    EXPECT_EQ(rmulti, "Multi");
    // the same catalogue under another code is not reversed
    Catalogue("iw", {{"Quit", "\xd7\x99\xd7\xa6"}});
    SelectLanguageFrom("iw", intl);
    EXPECT_FALSE(RightToLeft);
    EXPECT_EQ(rquit, "\xd7\x99\xd7\xa6");
}

// A joined text runs the way its table texts are shown: Hebrew with no
// catalogue shows English, so "Scores: F1" keeps its colon after the word.
TEST_F(TextsTest, JoinedTextsRunRightToLeftOnlyWhenTheTextsDo) {
    const std::string word = "\xd7\x99\xd7\xa6";  // "יצ", shown reversed
    // The steps build on one another and must stay in this order: the second adds the catalogue
    // and the third overwrites that same file with text that is no catalogue.
    const struct {
        const char* step;
        std::string scores, player;
    } steps[] = {
        {"no catalogue", "Scores: F1", "Player2"},
        {"a catalogue", "F1 :" + ReverseUtf8(word), "2" + ReverseUtf8(word)},
        {"a damaged catalogue", "Scores: F1", "Player2"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (std::string(s.step) == "a catalogue") Catalogue("he", {{"Scores", word}, {"Player", word}});
        if (std::string(s.step) == "a damaged catalogue") WriteFile(intl + "rsunit.he.mo", "not a catalogue");
        SelectLanguageFrom("he", intl);
        EXPECT_TRUE(RightToLeft);
        // RightToLeft is true in all the steps, so the joining cannot go by it. With the catalogue
        // the pieces run backwards and ": " becomes " :", while "F1" stays readable.
        EXPECT_EQ(JoinTexts({rscores, ": ", "F1"}), s.scores);
        EXPECT_EQ(JoinTexts({rplayer, "2"}), s.player);
    }
}

TEST_F(TextsTest, OnlyPlainCodesBecomeFileNames) {
    // a catalogue outside the intl folder that a crafted code would reach
    Catalogue("de", {{"Single", "Einzel"}});
    ASSERT_EQ(std::rename((intl + "rsunit.de.mo").c_str(), (dir / "rsunit.x.mo").c_str()), 0);
    // Makes the first code below a path that resolves: intl/rsunit./../../rsunit.x.mo leads
    // through this folder and up to the moved catalogue. Without the folder the lookup would fail
    // even if the code were accepted.
    ForceDirectories(intl + "rsunit./");
    for (const char* code : {"/../../rsunit.x", "../x", "x", "abcdef", "de-AT", "d e", "de.", ""}) {
        EXPECT_EQ(IsValidLanguageCode(code), false) << code;
        SelectLanguageFrom(code, intl);
        EXPECT_EQ(rsingle, "Single") << code;
    }
    // The accepted samples are two small letters, alone or followed by an underscore and two
    // capitals.
    for (const char* code : {"de", "de_AT", "pt_BR", "he", "zh_TW"}) EXPECT_TRUE(IsValidLanguageCode(code)) << code;
}

TEST_F(TextsTest, DamagedCataloguesAreIgnored) {
    Catalogue("de", {{"Single", "Einzel"}});
    // Forty bytes keep the 28-byte header of a .mo file but cut off the texts it points to, so a
    // check of the header alone would not notice the damage.
    WriteFile(intl + "rsunit.de.mo", test::ReadFile(intl + "rsunit.de.mo").substr(0, 40));
    SelectLanguageFrom("de", intl);
    EXPECT_EQ(rsingle, "Single");
    EXPECT_FALSE(TranslateWith(intl + "rsunit.de.mo"));
}

TEST_F(TextsTest, LanguageListHasEnglishOnceAndFirst) {
    // English is built in, so it is listed even when the folder does not exist.
    EXPECT_EQ(ListLanguages(dir / "missing/"), std::vector<std::string>{"rsunit.en.mo"});
    // Only the names count here, so the files may be empty. English has a file too and must still
    // be listed once.
    for (const char* n : {"rsunit.he.mo", "rsunit.en.mo", "rsunit.de.mo", "other.mo"}) WriteFile(intl + n, "");
    EXPECT_EQ(ListLanguages(intl),
              (std::vector<std::string>{"rsunit.en.mo", "rsunit.de.mo", "rsunit.he.mo"}));
    SelectLanguageFrom("", intl);
    EXPECT_EQ(Languages, ListLanguages(intl));
}

// Every malformed, cut short or out-of-range position counts as length 1, so a loop that steps by
// the length keeps moving forward.
TEST(Utf8, CharacterLengthsAndReversal) {
    const struct {
        std::string text;
        size_t pos;
        int len;
    } cases[] = {
        {"a", 0, 1},
        {"\xc3\xbc", 0, 2},
        {"\xc3", 0, 1},              // cut short: the terminating zero is no continuation
        {"\xc3z", 0, 1},
        {"\xe2\x82\xac", 0, 3},
        {"\xe2\x82", 0, 1},
        {"\xe2\x82z", 0, 1},
        {"\xf0\x9f\x98\x80", 0, 4},
        {"\xf0\x9f\x98", 0, 1},
        {"\xf8\x80\x80\x80", 0, 1},
        {"\x80", 0, 1},              // a lone continuation byte
        {"x\xc3\xbc", 1, 2},
        {"ab", 5, 1},                // past the end
    };
    for (const auto& k : cases) EXPECT_EQ(Utf8CharLength(k.text, k.pos), k.len) << k.pos;
    EXPECT_EQ(ReverseUtf8("Quit"), "tiuQ");
    // The expected literal is split because a hex escape swallows all hex digits that follow, and
    // "a" is one of them.
    EXPECT_EQ(ReverseUtf8("a\xc3\xbc\xe2\x82\xac"), "\xe2\x82\xac\xc3\xbc" "a");
    EXPECT_EQ(ReverseUtf8("\xc3z\x80"), "\x80z\xc3");  // malformed bytes count one by one
    EXPECT_EQ(ReverseUtf8(""), "");
}

TEST(JoinTexts, RightToLeftMirrorsThePiecesOfAJoinedText) {
    // "שם" as its global holds it right to left (reversed): "םש"
    const std::string word = "\xd7\x9d\xd7\xa9";
    // Right to left, the pieces swap places and the separator ": " is mirrored to " :", but words
    // and numbers keep their own characters: "12" does not become "21".
    const struct {
        std::vector<std::string> pieces;
        std::string leftToRight, rightToLeft;
    } cases[] = {
        {{"Scores", ": ", "F1"}, "Scores: F1", "F1 :Scores"},
        {{word, ": ", "F1"}, word + ": F1", "F1 :" + word},
        {{word, ":"}, word + ":", ":" + word},
        {{word, "12"}, word + "12", "12" + word},
        {{"12", " ", word}, "12 " + word, word + " 12"},
        {{word, ": ", "Mishmash"}, word + ": Mishmash", "Mishmash :" + word},
        {{word}, word, word},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftToRight);
        // A braced list has its length fixed when compiled, so the vector's pieces are spelled out
        // for each size. The default branch passes three; a longer case would lose the rest.
        auto join = [&] {
            switch (c.pieces.size()) {
                case 1: return JoinTexts({c.pieces[0]});
                case 2: return JoinTexts({c.pieces[0], c.pieces[1]});
                default: return JoinTexts({c.pieces[0], c.pieces[1], c.pieces[2]});
            }
        };
        TextsRightToLeft = false;
        EXPECT_EQ(join(), c.leftToRight);
        TextsRightToLeft = true;
        EXPECT_EQ(join(), c.rightToLeft);
    }
    // There is no fixture here to restore this global, so it is put back by hand for the tests
    // that follow.
    TextsRightToLeft = false;
}

// Hebrew words in typing order; a Hebrew reader reads them from the right, so
// the left-to-right renderer must be handed them reversed.
const std::string kShalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";  // שלום
const std::string kMolash = "\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9";  // the same, as drawn
const std::string kOlam = "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";    // עולם
const std::string kMalo = "\xd7\x9d\xd7\x9c\xd7\x95\xd7\xa2";

TEST(VisualOrder, PersonTextsAreDrawnInReadingOrder) {
    using D = TTextDirection;
    const struct {
        std::string logical;
        D direction;
        std::string visual;
        bool rightToLeft;
    } cases[] = {
        {"Kanalarbeiterin", D::Auto, "Kanalarbeiterin", false},
        {"[*] Player 1: (ok)", D::Auto, "[*] Player 1: (ok)", false},
        {"", D::Auto, "", false},
        {"123", D::Auto, "123", false},
        {kShalom, D::Auto, kMolash, true},
        {kShalom + " " + kOlam, D::Auto, kMalo + " " + kMolash, true},
        // numbers and Latin inside a right-to-left text keep their own order
        {kShalom + " 123 abc", D::Auto, "abc 123 " + kMolash, true},
        {"abc " + kShalom + " 123", D::Auto, "abc 123 " + kMolash, false},
        {"Dana: " + kShalom + " " + kOlam, D::Auto, "Dana: " + kMalo + " " + kMolash, false},
        // the first strong character decides, whatever stands before it
        {"[*] " + kShalom, D::Auto, kMolash + " [*]", true},
        {"12 " + kShalom, D::Auto, kMolash + " 12", true},
        // brackets are mirrored in a right-to-left run
        {"(" + kShalom + ")", D::Auto, "(" + kMolash + ")", true},
        // a direction given from outside
        {"abc!", D::RightToLeft, "!abc", true},
        {kShalom + "!", D::LeftToRight, kMolash + "!", false},
        // a malformed byte is drawn as the replacement character
        {"\xd7" + kShalom, D::Auto, kMolash + "\xef\xbf\xbd", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logical);
        const TVisualText v = VisualOrder(c.logical, c.direction);
        EXPECT_EQ(v.Text, c.visual);
        EXPECT_EQ(VisualText(c.logical, c.direction), c.visual);
        EXPECT_EQ(v.RightToLeft, c.rightToLeft);
        if (c.direction == D::Auto)
            EXPECT_EQ(ParagraphDirection(c.logical), c.rightToLeft ? D::RightToLeft : D::LeftToRight);
        ASSERT_EQ(v.Starts.size(), v.LogicalToVisual.size() + 1);
        EXPECT_EQ(v.Starts.back(), v.Text.size());
    }
}

TEST(VisualOrder, TheMapTellsWhereEachTypedCharacterIsDrawn) {
    // "abc שלום": the Hebrew word is drawn reversed behind "abc "
    const TVisualText mixed = VisualOrder("abc " + kShalom);
    EXPECT_EQ(mixed.LogicalToVisual, (std::vector<int32_t>{0, 1, 2, 3, 7, 6, 5, 4}));
    EXPECT_EQ(mixed.CharRightToLeft, (std::vector<bool>{false, false, false, false, true, true, true, true}));
    // the last character typed (ם) is drawn fifth, at byte 4 of the drawn text
    EXPECT_EQ(mixed.Text.substr(mixed.Starts[4], mixed.Starts[5] - mixed.Starts[4]), "\xd7\x9d");
    // "שלום 12": the number is drawn leftmost, left to right
    const TVisualText number = VisualOrder(kShalom + " 12");
    EXPECT_EQ(number.LogicalToVisual, (std::vector<int32_t>{6, 5, 4, 3, 2, 0, 1}));
    EXPECT_EQ(number.CharRightToLeft, (std::vector<bool>{true, true, true, true, true, false, false}));
    const TVisualText latin = VisualOrder("ab");
    EXPECT_EQ(latin.LogicalToVisual, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(latin.Starts, (std::vector<size_t>{0, 1, 2}));
}

TEST(CutToWidth, KeepsTheLongestBeginningThatFitsWithItsMark) {
    // one pixel per character, the mark included
    const auto chars = [](const std::string& t) {
        int32_t n = 0;
        for (size_t i = 0; i < t.size(); i += static_cast<size_t>(Utf8CharLength(t, i))) ++n;
        return n;
    };
    const struct {
        std::string text;
        int32_t width;
        std::string cut;
    } cases[] = {
        {"Kanalarbeiterin", 15, "Kanalarbeiterin"},
        {"Kanalarbeiterin", 14, "Kanalarbeite" "r\xe2\x80\xa6"},
        {"Kanalarbeiterin", 1, "\xe2\x80\xa6"},
        {"Kanalarbeiterin", 0, ""},
        {"", 0, ""},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xe2\x80\xa6"},  // between whole characters
        {kShalom + kOlam, 5, kShalom + "\xe2\x80\xa6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.width));
        EXPECT_EQ(CutToWidth(c.text, c.width, chars), c.cut);
    }
    EXPECT_EQ(CutToWidth("abcdef", 5, chars, "..."), "ab...");
    // a cut right-to-left text keeps its start, on the right, and shows the
    // mark on its left, where its end was cut
    const std::string cut = CutToWidth(kShalom + kOlam, 5, chars);
    EXPECT_EQ(VisualText(cut, ParagraphDirection(kShalom + kOlam)), "\xe2\x80\xa6" + kMolash);
}

}  // namespace
}  // namespace zf

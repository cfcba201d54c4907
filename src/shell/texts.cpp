/*
 * Keeps the interface texts twice: as the globals that screens read and as table entries holding
 * the English, the current text and a translated flag. SelectLanguageFrom resets the table, lays
 * one or two catalogues over it, sets RightToLeft and ends with LoadTexts, which copies the
 * entries into the globals. LoadTexts has to come last, since it reads both the flags in the table
 * and RightToLeft. JoinTexts then follows TextsRightToLeft, the direction LoadTexts found to be in
 * effect.
 */
#include "shell/texts.h"

#include <cstdlib>
#include <iterator>

#include "platform/mofile.h"
#include "platform/osfiles.h"
#include "shell/config.h"

namespace zf {

#define ZF_DEFINE_TEXT(id, english) std::string id = english;
ZF_TEXT_TABLE(ZF_DEFINE_TEXT)
#undef ZF_DEFINE_TEXT

bool RightToLeft = false;
bool TextsRightToLeft = false;
std::vector<std::string> Languages;

namespace {

constexpr const char* EnglishCatalogue = "rsunit.en.mo";

std::vector<TTextEntry> MakeTable() {
    std::vector<TTextEntry> t;
    // Only a capacity hint: the table's length comes from ZF_TEXT_TABLE, so a differing TextCount
    // would not change the entries.
    t.reserve(TextCount);
// The entry keeps the global's address, through which LoadTexts later writes.
#define ZF_TEXT_ENTRY(id, english) t.push_back(TTextEntry{#id, english, english, false, &id});
    ZF_TEXT_TABLE(ZF_TEXT_ENTRY)
#undef ZF_TEXT_ENTRY
    return t;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string CatalogueName(const std::string& intlDir, const std::string& code) {
    return intlDir + "rsunit." + code + ".mo";
}

}  // namespace

// Built on the first call and shared afterwards, so changes made through the returned reference
// stay for later callers.
std::vector<TTextEntry>& TextTable() {
    static std::vector<TTextEntry> table = MakeTable();
    return table;
}

// The result is at least 1, even past the end, so a loop that advances by it always ends. A
// sequence cut off by the end of the text reads as 0 there, fails the continuation test and counts
// as one byte.
int Utf8CharLength(std::string_view s, size_t pos) {
    if (pos >= s.size()) return 1;
    auto at = [&](size_t i) -> unsigned {
        return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
    };
    const unsigned b0 = at(pos);
    int need;
    if (b0 < 0xC0) return 1;
    if ((b0 & 0xE0) == 0xC0) need = 1;
    else if ((b0 & 0xF0) == 0xE0) need = 2;
    else if ((b0 & 0xF8) == 0xF0) need = 3;
    else return 1;
    for (int i = 1; i <= need; ++i) {
        if ((at(pos + i) & 0xC0) != 0x80) return 1;
    }
    return need + 1;
}

// Fills the output from the back. For the bytes 61 C3 A9, 61 goes to index 2, then the pair C3 A9
// to index 0, its own order kept.
std::string ReverseUtf8(std::string_view s) {
    std::string out(s.size(), '\0');
    size_t pos = 0;
    size_t back = s.size();
    while (pos < s.size()) {
        const size_t len = static_cast<size_t>(Utf8CharLength(s, pos));
        back -= len;
        out.replace(back, len, s.substr(pos, len));
        pos += len;
    }
    return out;
}

namespace {

// Spaces and punctuation only: no letter or digit of any script (every byte
// of a character beyond ASCII counts as a letter).
bool IsSeparatorPiece(std::string_view piece) {
    for (const char c : piece) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x80 || (b >= '0' && b <= '9') || IsLetter(c)) return false;
    }
    return true;
}

}  // namespace

std::string JoinTexts(std::initializer_list<std::string_view> pieces) {
    std::string out;
    if (!TextsRightToLeft) {
        for (const std::string_view p : pieces) out += p;
        return out;
    }
    // Right to left, the pieces {word, ": ", "F1"} give "F1", then " :", then the word, which
    // LoadTexts has already reversed.
    for (auto it = std::rbegin(pieces); it != std::rend(pieces); ++it)
        out += IsSeparatorPiece(*it) ? ReverseUtf8(*it) : std::string(*it);
    return out;
}

// The globals keep their old texts until LoadTexts runs.
void ResetTexts() {
    for (TTextEntry& e : TextTable()) {
        e.Current = e.English;
        e.Translated = false;
    }
    RightToLeft = false;
    TextsRightToLeft = false;
}

// Entries the catalogue lacks keep their present text, so a second call layers over the first.
bool TranslateWith(const std::string& moFile) {
    TMOFile mo;
    if (!mo.LoadFromFile(moFile)) return false;
    for (TTextEntry& e : TextTable()) {
        const std::string* t = mo.Find(e.English);
        if (t && !t->empty()) {
            e.Current = *t;
            e.Translated = true;
        }
    }
    return true;
}

void LoadTexts() {
    // Each run starts from Current, never from the global, so a repeated call does not reverse a
    // text back.
    TextsRightToLeft = false;
    for (TTextEntry& e : TextTable()) {
        // Only texts a catalogue gave are written right to left; an English
        // text left over stays readable.
        const bool reversed = RightToLeft && e.Translated;
        *e.Global = reversed ? ReverseUtf8(e.Current) : e.Current;
        TextsRightToLeft = TextsRightToLeft || reversed;
    }
}

// With neither "/" nor "." allowed, the code cannot lead the catalogue name out of its folder.
bool IsValidLanguageCode(std::string_view code) {
    if (code.size() < 2 || code.size() > 5) return false;
    for (const char c : code) {
        if (!IsLetter(c) && c != '_') return false;
    }
    return true;
}

void SystemLanguage(std::string& language, std::string& full) {
    language.clear();
    full.clear();
    const char* value = nullptr;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && v[0]) {
            value = v;
            break;
        }
    }
    if (!value) return;
    // ll[_CC][.charset][@modifier]
    const std::string_view s(value);
    // "pt_BR.UTF-8" gives "pt" and "pt_BR", "de" gives "de" and an empty full name; "C" is too
    // short and "POSIX" fails on its third letter.
    if (s.size() < 2 || !IsLetter(s[0]) || !IsLetter(s[1])) return;
    if (s.size() > 2 && IsLetter(s[2])) {
        // a three-letter code has no two-letter catalogue name of its own
        return;
    }
    language = {Lower(s[0]), Lower(s[1])};
    if (s.size() >= 5 && s[2] == '_' && IsLetter(s[3]) && IsLetter(s[4])) {
        full = language + "_" + std::string{Upper(s[3]), Upper(s[4])};
    }
}

std::vector<std::string> ListLanguages(const std::string& folder) {
    // English is listed even without a catalogue file, and skipped below so it does not appear
    // twice.
    std::vector<std::string> list{EnglishCatalogue};
    for (const std::string& name : FindFiles(folder, "rsunit.*.mo")) {
        if (name != EnglishCatalogue) list.push_back(name);
    }
    return list;
}

void FreeLanguages() { Languages.clear(); }

void SelectLanguageFrom(const std::string& configuredCode, const std::string& intlDir) {
    ResetTexts();
    std::string code = configuredCode;
    if (!code.empty()) {
        // A rejected code leaves the texts English; the locale is consulted only when no code is
        // configured.
        if (IsValidLanguageCode(code)) {
            TranslateWith(CatalogueName(intlDir, code));
        } else {
            Log(llWarning, "Ignoring language code \"" + CleanText(code) + "\"");
        }
    } else {
        std::string language, full;
        SystemLanguage(language, full);
        if (IsValidLanguageCode(language)) TranslateWith(CatalogueName(intlDir, language));
        // the country's catalogue comes second, so its texts win
        if (IsValidLanguageCode(full)) TranslateWith(CatalogueName(intlDir, full));
        code = language;
    }
    // On the locale path code holds just the two-letter language, so "he_IL" also matches here.
    RightToLeft = code == "he";
    Languages = ListLanguages(intlDir);
    LoadTexts();
}

void SelectLanguage() {
    const std::string code = Config ? Config->GetValue("Options/Language/Code", std::string()) : "";
    SelectLanguageFrom(code, GameDir + "intl/");
}

}  // namespace zf

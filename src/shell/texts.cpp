/*
 * Keeps the program's user-visible strings as globals, translates them from catalogues and
 * prepares text for drawing in either direction. SelectLanguageFrom drives a language change: the
 * table goes back to English, one or two catalogues are laid over it, the direction is set, and
 * only then does LoadTexts copy the table into the globals. Right-to-left translations are stored
 * reversed in those globals, so JoinTexts and LogicalText depend on the flags that the last
 * selection left behind. VisualOrder works separately on logical text through FriBidi. All of the
 * character handling rests on Utf8CharLength, so malformed bytes are split the same way
 * everywhere.
 */
#include "shell/texts.h"

#include <fribidi.h>

#include <cstdlib>
#include <iterator>

#include "platform/mofile.h"
#include "platform/osfiles.h"
#include "shell/config.h"

namespace zf {

// The text table is expanded twice: here into one global string per text, holding its English
// wording until a language is selected, and in MakeTable into the entries that point at these
// globals.
#define ZF_DEFINE_TEXT(id, english) std::string id = english;
ZF_TEXT_TABLE(ZF_DEFINE_TEXT)
#undef ZF_DEFINE_TEXT

bool RightToLeft = false;
// Differs from RightToLeft: LoadTexts sets it only if at least one text was really stored
// reversed, so a right-to-left language without a catalogue leaves it false and JoinTexts keeps
// the normal order.
bool TextsRightToLeft = false;
std::vector<std::string> Languages;

namespace {

constexpr const char* EnglishCatalogue = "rsunit.en.mo";

std::vector<TTextEntry> MakeTable() {
    std::vector<TTextEntry> t;
    t.reserve(TextCount);
// The address of the global goes into the entry, so LoadTexts can write to it and LogicalText can
// recognise it.
#define ZF_TEXT_ENTRY(id, english) t.push_back(TTextEntry{#id, english, english, false, &id});
    ZF_TEXT_TABLE(ZF_TEXT_ENTRY)
#undef ZF_TEXT_ENTRY
    return t;
}

// These three helpers know ASCII only and ignore the C locale, so codes and file names come out
// the same on every system.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string CatalogueName(const std::string& intlDir, const std::string& code) {
    return intlDir + "rsunit." + code + ".mo";
}

}  // namespace

// Built at the first call and kept for the run; the entries are changed in place by ResetTexts and
// TranslateWith.
std::vector<TTextEntry>& TextTable() {
    static std::vector<TTextEntry> table = MakeTable();
    return table;
}

// Returns 1 to 4 and never 0, so loops that advance by it always end. A stray, malformed or
// cut-off sequence counts as single bytes: E2 82 at the end of the text gives 1, then 1 again.
int Utf8CharLength(std::string_view s, size_t pos) {
    if (pos >= s.size()) return 1;
    // Reading past the end gives 0, which is no continuation byte, so a truncated sequence fails
    // the test below without a separate length check.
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

// Reverses the order of characters but keeps the bytes inside each one: 61 C3 A9 becomes C3 A9 61.
// The output has the same length, filled from the back while the input is read from the front.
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

// The code point of the character of Len bytes at Pos (as Utf8CharLength
// splits the text); U+FFFD for a stray byte, an overlong form, a surrogate or
// a value past U+10FFFF, which the renderer would not draw either.
uint32_t DecodeChar(std::string_view s, size_t pos, size_t len) {
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[pos + i])); };
    constexpr uint32_t Bad = 0xFFFD;
    switch (len) {
        case 1:
            return b(0) < 0x80 ? b(0) : Bad;
        case 2: {
            const uint32_t c = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
            // An overlong form decodes to a value that needs fewer bytes: C1 81 gives 0x41, below
            // 0x80, and is refused.
            return c >= 0x80 ? c : Bad;
        }
        case 3: {
            const uint32_t c = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
            return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? c : Bad;
        }
        default: {
            const uint32_t c =
                ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
            return c >= 0x10000 && c <= 0x10FFFF ? c : Bad;
        }
    }
}

// Expects a value DecodeChar can return or FriBidi made from one. A replaced stray byte grows from
// one byte to three (EF BF BD), so offsets into the output must be taken from the output, not from
// the source text.
void EncodeChar(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<FriBidiChar> DecodeText(std::string_view s) {
    std::vector<FriBidiChar> chars;
    // The byte count is an upper bound for the number of characters.
    chars.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t len = static_cast<size_t>(Utf8CharLength(s, i));
        chars.push_back(DecodeChar(s, i, len));
        i += len;
    }
    return chars;
}

bool PlainAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

FriBidiParType ParTypeOf(TTextDirection direction) {
    switch (direction) {
        case TTextDirection::LeftToRight:
            return FRIBIDI_PAR_LTR;
        case TTextDirection::RightToLeft:
            return FRIBIDI_PAR_RTL;
        default:
            return FRIBIDI_PAR_ON;
    }
}

// Drawn as it stands: every character where it is, left to right.
TVisualText Unchanged(std::string_view logical, const std::vector<FriBidiChar>* chars) {
    TVisualText v;
    // Without decoded characters the text is plain ASCII, so bytes and characters have the same
    // index.
    const size_t n = chars ? chars->size() : logical.size();
    v.LogicalToVisual.resize(n);
    v.CharRightToLeft.assign(n, false);
    for (size_t i = 0; i < n; ++i) v.LogicalToVisual[i] = static_cast<int32_t>(i);
    if (chars) {
        for (const FriBidiChar c : *chars) {
            v.Starts.push_back(v.Text.size());
            EncodeChar(c, v.Text);
        }
    } else {
        v.Text = std::string(logical);
        for (size_t i = 0; i < n; ++i) v.Starts.push_back(i);
    }
    // One extra entry marks the end, so character i always spans Starts[i] to Starts[i + 1].
    v.Starts.push_back(v.Text.size());
    return v;
}

}  // namespace

TVisualText VisualOrder(std::string_view logical, TTextDirection direction) {
    // Latin letters, digits and punctuation alone read left to right as they
    // stand, unless the paragraph is meant to run right to left.
    if (PlainAscii(logical) && direction != TTextDirection::RightToLeft) return Unchanged(logical, nullptr);
    const std::vector<FriBidiChar> chars = DecodeText(logical);
    const auto n = static_cast<FriBidiStrIndex>(chars.size());
    std::vector<FriBidiChar> visual(chars.size() + 1);
    std::vector<FriBidiStrIndex> toVisual(chars.size() + 1);
    std::vector<FriBidiLevel> levels(chars.size() + 1);
    // Passed by address: FriBidi replaces a neutral base with the direction it found in the text,
    // which is read back below.
    FriBidiParType base = ParTypeOf(direction);
    // FriBidi returns 0 on failure; the text is then drawn in its logical order. An empty text
    // gets here only when right to left was asked for.
    if (n == 0 ||
        fribidi_log2vis(chars.data(), n, &base, visual.data(), toVisual.data(), nullptr, levels.data()) == 0) {
        TVisualText v = Unchanged(logical, &chars);
        v.RightToLeft = direction == TTextDirection::RightToLeft;
        return v;
    }
    TVisualText v;
    v.RightToLeft = FRIBIDI_IS_RTL(base);
    // Starts follows the visual order, while LogicalToVisual and CharRightToLeft are indexed by
    // logical character; go through LogicalToVisual before looking up Starts.
    for (FriBidiStrIndex i = 0; i < n; ++i) {
        v.Starts.push_back(v.Text.size());
        EncodeChar(visual[static_cast<size_t>(i)], v.Text);
    }
    v.Starts.push_back(v.Text.size());
    v.LogicalToVisual.assign(toVisual.begin(), toVisual.begin() + n);
    v.CharRightToLeft.resize(chars.size());
    // In the bidirectional algorithm odd embedding levels run right to left and even ones left to
    // right.
    for (size_t i = 0; i < chars.size(); ++i) v.CharRightToLeft[i] = (levels[i] & 1) != 0;
    return v;
}

std::string VisualText(std::string_view logical, TTextDirection direction) {
    if (PlainAscii(logical) && direction != TTextDirection::RightToLeft) return std::string(logical);
    return VisualOrder(logical, direction).Text;
}

TTextDirection ParagraphDirection(std::string_view logical) {
    if (PlainAscii(logical)) return TTextDirection::LeftToRight;
    const std::vector<FriBidiChar> chars = DecodeText(logical);
    std::vector<FriBidiCharType> types(chars.size());
    fribidi_get_bidi_types(chars.data(), static_cast<FriBidiStrIndex>(chars.size()), types.data());
    const FriBidiParType base =
        fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()));
    // A text without strongly directed characters stays neutral, which is not RTL, and so counts
    // as left to right.
    return FRIBIDI_IS_RTL(base) ? TTextDirection::RightToLeft : TTextDirection::LeftToRight;
}

// Finds the entry by address, not by content: a copy of a global is returned as it stands.
// Reversing a second time restores the order, provided RightToLeft has not changed since
// LoadTexts.
std::string LogicalText(const std::string& global) {
    for (const TTextEntry& e : TextTable())
        if (e.Global == &global) return RightToLeft && e.Translated ? ReverseUtf8(global) : global;
    return global;
}

std::string CutToWidth(std::string_view text, int32_t maxWidth,
                       const std::function<int32_t(const std::string&)>& measure, std::string_view mark) {
    const std::string whole(text);
    if (measure(whole) <= maxWidth) return whole;
    // Where each character begins, and the end.
    std::vector<size_t> at;
    for (size_t i = 0; i < text.size(); i += static_cast<size_t>(Utf8CharLength(text, i))) at.push_back(i);
    at.push_back(text.size());
    const auto cut = [&](size_t chars) { return std::string(text.substr(0, at[chars])) + std::string(mark); };
    // A longer beginning is never narrower: the longest one that fits is
    // found by halving, a few measurements for any length.
    size_t good = 0, bad = at.size() - 1;
    if (measure(cut(0)) > maxWidth) return {};
    while (bad - good > 1) {
        const size_t mid = good + (bad - good) / 2;
        (measure(cut(mid)) <= maxWidth ? good : bad) = mid;
    }
    return cut(good);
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

// With reversed texts the pieces are joined last to first, and separators are mirrored to match:
// "abc", ": ", "12" becomes "12 :abc". Pieces with letters or digits are taken as already in
// display order.
std::string JoinTexts(std::initializer_list<std::string_view> pieces) {
    std::string out;
    if (!TextsRightToLeft) {
        for (const std::string_view p : pieces) out += p;
        return out;
    }
    for (auto it = std::rbegin(pieces); it != std::rend(pieces); ++it)
        out += IsSeparatorPiece(*it) ? ReverseUtf8(*it) : std::string(*it);
    return out;
}

// Changes only the table and the flags; the globals keep their old wording until LoadTexts runs.
void ResetTexts() {
    for (TTextEntry& e : TextTable()) {
        e.Current = e.English;
        e.Translated = false;
    }
    RightToLeft = false;
    TextsRightToLeft = false;
}

// An unreadable catalogue returns false before anything is changed. Texts that the catalogue lacks
// or leaves empty keep their current wording, which lets a second catalogue refine the first.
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

// Must run after RightToLeft and all catalogues are settled, since both decide whether a text is
// stored reversed.
void LoadTexts() {
    TextsRightToLeft = false;
    for (TTextEntry& e : TextTable()) {
        // Only texts a catalogue gave are written right to left; an English
        // text left over stays readable.
        const bool reversed = RightToLeft && e.Translated;
        *e.Global = reversed ? ReverseUtf8(e.Current) : e.Current;
        TextsRightToLeft = TextsRightToLeft || reversed;
    }
}

// Accepts forms such as "de" and "pt_BR". The code becomes part of a file name, and this check
// keeps dots and slashes out of it.
bool IsValidLanguageCode(std::string_view code) {
    if (code.size() < 2 || code.size() > 5) return false;
    for (const char c : code) {
        if (!IsLetter(c) && c != '_') return false;
    }
    return true;
}

// "pt_BR.UTF-8" gives "pt" and "pt_BR"; "de" gives "de" and an empty full name. The first
// non-empty variable decides even if it names no language: LC_ALL=C leaves both empty and LANG is
// not consulted.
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
    // English is listed first even without a catalogue file, because its texts are built in; the
    // loop skips it to avoid a duplicate.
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
        if (IsValidLanguageCode(code)) {
            TranslateWith(CatalogueName(intlDir, code));
        } else {
            // A refused code leaves the texts in English; the system language is tried only when
            // no code is configured.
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
    // The environment's code is cut to two letters, so "he_IL.UTF-8" also matches. Without a
    // catalogue the flag is still set, but LoadTexts reverses nothing.
    RightToLeft = code == "he";
    Languages = ListLanguages(intlDir);
    LoadTexts();
}

// Needs GameDir to be set. Without a Config store the code is empty, so the environment decides.
void SelectLanguage() {
    const std::string code = Config ? Config->GetValue("Options/Language/Code", std::string()) : "";
    SelectLanguageFrom(code, GameDir + "intl/");
}

}  // namespace zf

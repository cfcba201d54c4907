#pragma once
// The user-interface texts: 87 entries with an identifier and an English
// text. At start-up SelectLanguage picks the language, takes the translations
// from the gettext catalogue "intl/rsunit.<code>.mo" beside the executable and
// fills the globals (zf::rsingle, zf::krenter, zf::mr07 ...), which every
// screen shows. For a right-to-left language the translated texts are
// reversed by characters, so the left-to-right renderer shows them in reading
// order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

// X(identifier, English text), in table order.
#define ZF_TEXT_TABLE(X) \
    X(rsingle, "Single") \
    X(rmulti, "Multi") \
    X(rsettings, "Settings") \
    X(rcredits, "Credits") \
    X(rquit, "Quit") \
    X(rplay, "Play") \
    X(ryes, "Yes") \
    X(rno, "No") \
    X(rcancel, "Cancel") \
    X(rcreate, "Create") \
    X(rjoin, "Join") \
    X(rsave, "Save") \
    X(rready, "Ready") \
    X(rname, "Name:") \
    X(rip, "IP:") \
    X(rservers, "Servers") \
    X(rclient, "Client") \
    X(rkick, "Kick") \
    X(rplayer, "Player") \
    X(rplayers, "Players") \
    X(raudio, "Audio") \
    X(rlanguage, "Language") \
    X(rvideo, "Video") \
    X(rsound, "Sound") \
    X(rmusic, "Music") \
    X(rfullscreen, "FullScreen") \
    X(rcontrols, "Controls") \
    X(rfire, "Fire") \
    X(rchange, "Change") \
    X(rscores, "Scores") \
    X(rscore, "Score") \
    X(rping, "Ping") \
    X(rfrags, "Frags") \
    X(rsystem, "System") \
    X(rrestart, "You need to reset the game for some settings to take effect") \
    X(rlevels, "Levels") \
    X(rstart1, "Connecting to sewer...") \
    X(rstart2, "Please wait") \
    X(rstart3, "Unit #13592 non functional") \
    X(rstart4, "Initiating backup sequence") \
    X(rstart5, "Backup complete, system online!!!") \
    X(rend1, "Sewer overflow!?!?!!") \
    X(rend2, "Evacutation plan initiated") \
    X(rend3, "Doorjam detected, manual override required") \
    X(rend4, "Manual override failure!") \
    X(rend5, "DEATH IMMINENT!") \
    X(krenter, "Enter") \
    X(krspace, "Space") \
    X(krbackspace, "BckSpc") \
    X(krtab, "Tab") \
    X(krdelete, "Delete") \
    X(krescape, "Esc") \
    X(krup, "Up") \
    X(krdown, "Down") \
    X(krright, "Right") \
    X(krleft, "Left") \
    X(krlctrl, "LCtrl") \
    X(krrctrl, "RCtrl") \
    X(krlalt, "LAlt") \
    X(krralt, "RAlt") \
    X(krlshift, "LShift") \
    X(krrshift, "RShift") \
    X(krrenter, "REnter") \
    X(krinsert, "Insert") \
    X(krhome, "Home") \
    X(krend, "End") \
    X(krpageup, "PageUp") \
    X(krpagedown, "PageDown") \
    X(krlwin, "LWin") \
    X(krrwin, "RWin") \
    X(mr01, "Error on connect") \
    X(mr02, "HostName not Set!") \
    X(mr03, "No Server selected") \
    X(mr04, "All players must be \"ready\"") \
    X(mr05, "Two or more players required!") \
    X(mr06, "Press a key") \
    X(mr07, "Lost connection") \
    X(mr08, "Unable to start UDP or TCP server") \
    X(mr09, "Unable reconstruct connect address") \
    X(mr10, "Can not kick hosting player!") \
    X(mr11, "Deliberately kicked from server") \
    X(mr12, "Missing required level") \
    X(mr13, "Port out of range") \
    X(mr14, "Version mismatch") \
    X(mr15, "Runtime fullscreen switch not supported in Windows(R)(c)(TM). Please set appropriate option in menu and restart.") \
    X(mr16, "Unknown command packet from client") \
    X(mr17, "Host closed the game")

#define ZF_DECLARE_TEXT(id, english) extern std::string id;
ZF_TEXT_TABLE(ZF_DECLARE_TEXT)
#undef ZF_DECLARE_TEXT

constexpr size_t TextCount = 87;

// One entry of the table.
struct TTextEntry {
    const char* Identifier;
    const char* English;
    std::string Current;      // English until a catalogue translates it
    bool Translated = false;  // a catalogue gave it a text
    std::string* Global;      // the global that shows it
};
// The table, in order (TextCount entries).
std::vector<TTextEntry>& TextTable();

// True when the chosen language is written right to left ("he").
extern bool RightToLeft;
// True when the texts shown run right to left: RightToLeft, and a catalogue
// gave at least one of them (set by LoadTexts). Joined texts follow it.
extern bool TextsRightToLeft;
// Catalogue file names for the settings screen: "rsunit.en.mo" first, then
// every other "rsunit.*.mo" of the intl folder, sorted.
extern std::vector<std::string> Languages;

// Chooses the language (the configured code, else the user's locale), applies
// its catalogues, fills Languages and the globals. Start-up only.
void SelectLanguage();
// The same, from a given code (empty: the locale) and catalogue folder.
void SelectLanguageFrom(const std::string& configuredCode, const std::string& intlDir);

// Looks every English text up in the catalogue and takes the non-empty
// translations; false when the file cannot be read or is damaged (then nothing
// changes).
bool TranslateWith(const std::string& moFile);

// Back to English, unreversed (start of SelectLanguage; tests).
void ResetTexts();
// Copies the current texts into their globals, reversing translated texts
// when RightToLeft.
void LoadTexts();

// The catalogue names of a folder, as Languages holds them.
std::vector<std::string> ListLanguages(const std::string& folder);
void FreeLanguages();

// True for a language code that may go into a file name: 2 to 5 characters,
// each a letter or "_".
bool IsValidLanguageCode(std::string_view code);
// The user's language from LC_ALL, LC_MESSAGES, LANG (the first that is set
// and not empty): "ll" and "ll_CC", lower-case language and upper-case
// country; empty texts when none is usable ("C", "POSIX").
void SystemLanguage(std::string& language, std::string& full);

// Length in bytes (1 to 4) of the UTF-8 character that starts at Pos; a
// malformed sequence counts as single bytes. Never reads past the text.
int Utf8CharLength(std::string_view s, size_t pos);
// S reversed by whole UTF-8 characters.
std::string ReverseUtf8(std::string_view s);

// Which way a paragraph runs: from its first strong character (Auto; none at
// all reads left to right), or as given.
enum class TTextDirection : uint8_t { Auto, LeftToRight, RightToLeft };

// A text in the order it is drawn in: the left-to-right renderer shows it as a
// reader reads it.
struct TVisualText {
    std::string Text;  // UTF-8, left to right as drawn
    // Byte offset in Text of each drawn character, and Text's size behind the
    // last: the drawn text's first v characters are Text.substr(0, Starts[v]).
    std::vector<size_t> Starts;
    // Per character of the logical text: where it is drawn (an index into the
    // drawn characters) and whether it runs right to left (an odd level).
    std::vector<int32_t> LogicalToVisual;
    std::vector<bool> CharRightToLeft;
    bool RightToLeft = false;  // the paragraph's resolved direction
};

// A text a person typed or a peer sent, in typing (logical) order, put into
// drawing order by the Unicode bidirectional algorithm (GNU FriBidi): mixed
// Hebrew, Latin and digits read right, mirrored brackets included. The
// characters are those Utf8CharLength gives; a malformed one is drawn as
// U+FFFD. The texts of the table are already in drawing order and must not
// come here.
TVisualText VisualOrder(std::string_view logical, TTextDirection direction = TTextDirection::Auto);
// Only the drawn text.
std::string VisualText(std::string_view logical, TTextDirection direction = TTextDirection::Auto);
// The direction Auto resolves to for the text.
TTextDirection ParagraphDirection(std::string_view logical);

// A global of the table (rplayer ...) as a person would have typed it, for
// the places that make a name or a chat line of it: turned back when start-up
// turned it for showing. Any other text comes back as it is.
std::string LogicalText(const std::string& global);

// The mark that shows a drawn text was cut short.
inline constexpr std::string_view CutMark = "\xE2\x80\xA6";  // U+2026
inline constexpr std::string_view PlainCutMark = "...";
// The longest beginning of Text, cut between whole characters, that with
// Mark behind it Measure finds at most MaxWidth wide, with Mark behind it;
// Text itself when it fits whole; empty when not even Mark fits. Measure is
// given logical texts (it may put them in drawing order to measure them).
std::string CutToWidth(std::string_view text, int32_t maxWidth,
                       const std::function<int32_t(const std::string&)>& measure,
                       std::string_view mark = CutMark);

// A text made of pieces, given in reading order: texts of the table (as their
// globals hold them), names, numbers and the punctuation between them. Left
// to right the pieces follow one another. Right to left (TextsRightToLeft) the
// whole reads from the right: the pieces come in mirrored order, and a piece
// of spaces and punctuation only is mirrored itself, so that a label's colon
// stays beside its word ("F1 :" + the reversed word); every other piece stays
// as it is (a global is already in showing order, a number or name keeps its
// own order).
std::string JoinTexts(std::initializer_list<std::string_view> pieces);

}  // namespace zf

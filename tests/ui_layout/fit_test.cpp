// Every screen in every language we ship, at 800 x 600, 1024 x 768 and
// 1920 x 1080: the real forms are built on the real pictures and the real
// font of the run tree (2-D back end, dummy video driver), and every text
// that is drawn must fit its widget, every widget the monitor, bracket or
// caption well of our art that it is drawn on. A failure names the screen,
// the widget and the overflow in pixels.
//
// The run also writes a contact sheet per language and size to
// build/layout-sheets/ (not part of the repository) for a look by eye.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "media/blitter.h"
#include "media/gameblitter.h"
#include "media/loader.h"
#include "media/sound.h"
#include "net/lobby.h"
#include "net/serverbrowser.h"
#include "panels.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/baseform.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/mainmenu.h"
#include "ui/messagebox.h"
#include "ui/settingsform.h"
#include "ui/singleform.h"
#include "ui/widgets.h"
#include "world/gamesetup.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/scoreboard.h"

namespace zf::test {
namespace {

namespace fs = std::filesystem;
namespace panels = art::panels;
using panels::Box;

struct Size {
    int w, h;
};
// The middle size is the one the art was designed at. The first has the same 4:3 shape, the last
// is 16:9, so there the width grows by 1.875 and the height by about 1.41. All sides are even,
// which the half-size contact sheet relies on.
const Size kSizes[] = {{800, 600}, {1024, 768}, {1920, 1080}};
// English and every catalogue the run tree ships ("rsunit.de.mo" gives "de").
std::vector<std::string> ShippedLanguages() {
    std::vector<std::string> codes;
    // Drops the seven characters of "rsunit." and the three of ".mo": "rsunit.de.mo" has 12
    // characters, so two are kept from position 7. A listed file name shorter than seven
    // characters would make substr throw.
    for (const std::string& file : ListLanguages(GameDir + "intl/")) codes.push_back(file.substr(7, file.size() - 10));
    return codes;
}

// A box of a picture (in its 1024 x 768 design pixels) on the screen, as the
// game blitter scales the picture drawn at the design point (atX, atY).
TLRect OnScreen(Box b, int atX = 0, int atY = 0) {
    // Both edges are scaled and the width is their difference, so the right edge lands where the
    // scaled design edge does. Scaling the width by itself could round it one pixel off from the
    // picture.
    return MakeRect(ScaleX(static_cast<int16_t>(atX + b.x)), ScaleY(static_cast<int16_t>(atY + b.y)),
                    static_cast<uint16_t>(ScaleX(static_cast<int16_t>(atX + b.Right())) -
                                          ScaleX(static_cast<int16_t>(atX + b.x))),
                    static_cast<uint16_t>(ScaleY(static_cast<int16_t>(atY + b.Bottom())) -
                                          ScaleY(static_cast<int16_t>(atY + b.y))));
}

// A box of a picture drawn at a screen point, the picture scaled like a
// loaded image.
TLRect OnScreenAt(Box b, int screenX, int screenY) {
    // The box is scaled as if its picture lay at the origin and only then moved. screenX and
    // screenY are already screen pixels, such as a widget's X and Y, and must not be scaled a
    // second time.
    const TLRect r = OnScreen(b);
    return MakeRect(static_cast<int16_t>(screenX + r.x), static_cast<int16_t>(screenY + r.y), r.w, r.h);
}

// Collects what does not fit, screen by screen.
class FitCheck {
public:
    // Language, At and Screen are copied into each message when a problem is found, so they have
    // to be set before the checks they belong to. Screen is changed for each new screen of a pass.
    std::string Language;
    Size At{};
    std::string Screen;
    // Overflows are gathered as text instead of failing at once, so one run reports what does not
    // fit on all screens together.
    std::vector<std::string> Problems;

    // The rectangle `what` of `widget` must lie inside `box` (named `boxName`).
    void Inside(const std::string& widget, const TLRect& r, const TLRect& box, const std::string& boxName,
                const std::string& what = "") {
        // Each entry is the overflow on one side in pixels, right and bottom edges being
        // exclusive. With r from 10 to 110 and a box from 20 to 100, left and right are both 10
        // and give two messages; an edge that just touches gives 0 and passes.
        const int sides[4] = {box.x - r.x, (r.x + r.w) - (box.x + box.w), box.y - r.y,
                              (r.y + r.h) - (box.y + box.h)};
        const char* names[4] = {"left", "right", "top", "bottom"};
        for (int i = 0; i < 4; ++i) {
            if (sides[i] <= 0) continue;
            std::ostringstream s;
            s << Language << " " << At.w << "x" << At.h << ", " << Screen << ": " << widget
              << (what.empty() ? "" : " (" + what + ")") << " runs " << sides[i] << " px past the "
              << names[i] << " of " << boxName;
            Problems.push_back(s.str());
        }
    }
    // The right edge of r must not reach x (the widget placed after it).
    void Before(const std::string& widget, const TLRect& r, int x, const std::string& next) {
        // Only the horizontal position counts: a widget that ends exactly where the next one
        // starts gives 0 and passes. Whether the two share a row is for the caller to know.
        const int over = (r.x + r.w) - x;
        if (over <= 0) return;
        std::ostringstream s;
        s << Language << " " << At.w << "x" << At.h << ", " << Screen << ": " << widget << " runs " << over
          << " px into " << next;
        Problems.push_back(s.str());
    }
};

// Takes the widget's numbers as they are now, so the form must have been placed before.
TLRect WidgetRect(const TLVisual* w) { return MakeRect(w->X, w->Y, w->W, w->H); }

// Where a button draws its caption picture (see DrawButtonCaption).
TLRect CaptionRect(const TLGraphic* caption, int x, int y, int w, int h, int dx, int dy) {
    // A missing caption gives an empty rectangle in the screen's corner, not an error; CheckButton
    // tests for the picture before it comes here.
    if (!caption) return MakeRect(0, 0, 0, 0);
    // The caption is centred on its own width, then shifted and kept from going left of the
    // screen: a button at 100, 200 wide, with an 80 pixel caption and no shift puts it at 100 +
    // 100 - 40 = 160.
    const int cx = std::max(x + w / 2 - caption->Width / 2 + dx, 0);
    // The height is centred by the font's line height, not by the picture's, so captions share one
    // baseline and a taller picture reaches further down.
    const int cy = std::max(y + h / 2 - LineHeight() / 2 + dy, 0);
    return MakeRect(static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<uint16_t>(caption->Width),
                    static_cast<uint16_t>(caption->Height));
}

// An image button's caption inside its well, the button on its bracket.
void CheckButton(FitCheck& fit, const std::string& name, const TLBitButton* b, const char* folder,
                 const TLRect* bracket = nullptr) {
    // A hidden button passes without a check, so forms that show a button only in some modes can
    // be checked with the same calls.
    if (!b->Visible) return;
    const panels::ButtonPlate* plate = panels::PlateOf(folder);
    // An unknown folder fails the test, but ASSERT in a helper leaves only the helper: the
    // remaining checks of the pass still run.
    ASSERT_NE(plate, nullptr) << folder;
    // The well comes from the plate of the button's picture and is moved to the button's place. A
    // button without a caption is still checked against its bracket below.
    if (b->CaptionGraphic)
        fit.Inside(name, CaptionRect(b->CaptionGraphic, b->X, b->Y, b->W, b->H, b->CaptionDX, b->CaptionDY),
                   OnScreenAt(plate->well, b->X, b->Y), "its caption well", "caption \"" + b->Caption + "\"");
    if (bracket) fit.Inside(name, WidgetRect(b), *bracket, "its bracket");
}

// The settings button has a type of its own, so CheckButton cannot take it. The caption is placed
// by the same rule, but here the bracket is required and the button is checked even if hidden.
void CheckSettingsButton(FitCheck& fit, const TLSettingsButton* b, const TLRect& bracket) {
    const panels::ButtonPlate* plate = panels::PlateOf("settings");
    fit.Inside("settings button", CaptionRect(b->CaptionGraphic, b->X, b->Y, b->W, b->H, b->CaptionDX, b->CaptionDY),
               OnScreenAt(plate->well, b->X, b->Y), "its caption well", "caption \"" + b->Caption + "\"");
    fit.Inside("settings button", WidgetRect(b), bracket, "its bracket");
}

// Every visible text-bearing widget of a form on the glass of a monitor:
// labels, lists, edit fields, check boxes and sliders with their captions,
// toggles and the typewriter texts. Image buttons are checked apart.
void CheckOnGlass(FitCheck& fit, TLWidGetList& widgets, const TLRect& glass, const std::string& glassName,
                  const std::function<std::string(const TLComponent*)>& nameOf) {
    for (int i = 0; i < widgets.Count(); ++i) {
        TLComponent* w = widgets.Get(i);
        // Hidden widgets are passed over, so a form with several pages needs one call for each
        // page after that page was shown.
        if (!w->Visible) continue;
        if (dynamic_cast<TLBitButton*>(w) || dynamic_cast<TLSettingsButton*>(w) ||
            dynamic_cast<TLDoubleButton*>(w) || dynamic_cast<TLAnimBlob*>(w))
            continue;
        const std::string name = nameOf(w);
        if (name.empty()) continue;  // a widget drawn elsewhere, checked apart
        TLRect r = WidgetRect(w);
        // Only the width is replaced; place and height stay the widget's own. Four entries with
        // cells of 60 pixels are checked as 240 pixels.
        if (auto* list = dynamic_cast<TLHorizontalTextList*>(w)) {
            // the cells side by side, each as wide as its highlight bar
            r.w = static_cast<uint16_t>(list->Count() * list->Cell());
        }
        fit.Inside(name, r, glass, glassName);
        // The caption is a label with its own rectangle, so the box may fit while its caption runs
        // off the glass. Both are checked, and likewise for the sliders below.
        if (auto* box = dynamic_cast<TLCheckBox*>(w))
            fit.Inside(name, WidgetRect(box->CaptionLabel.get()), glass, glassName,
                       "caption \"" + box->CaptionLabel->Caption + "\"");
        if (auto* bar = dynamic_cast<TLProgressBar*>(w))
            fit.Inside(name, WidgetRect(bar->CaptionLabel.get()), glass, glassName,
                       "caption \"" + bar->CaptionLabel->Caption + "\"");
    }
}

// Names for the widgets that the single-player set-up and the lobby share.
template <class SetupForm>
std::string SetupWidgetName(const SetupForm& f, const TLComponent* w) {
    // A template, as it needs only that both forms have members of these names. For other widgets
    // it returns an empty string, which CheckOnGlass would take as "skip"; the callers therefore
    // test for it and fall back to a name with the widget's index.
    if (w == f.LevelList) return "levels";
    if (w == f.FragsEdit) return "frag limit";
    if (w == f.FragsLabel) return "frags heading \"" + f.FragsLabel->Caption + "\"";
    if (w == f.LevelsLabel) return "levels heading \"" + f.LevelsLabel->Caption + "\"";
    if (w == f.PlayersLabel) return "players heading \"" + f.PlayersLabel->Caption + "\"";
    if (w == f.SeparatorLabel) return "separator";
    return {};
}

// Draws a 32-bit copy of the screen into the sheet at half size.
void PasteHalf(SDL_Surface* sheet, int atX, int atY) {
    SDL_Surface* s = static_cast<SDL_Surface*>(Screen->Data);
    // The copy has the sheet's pixel format, so the loops below can read and write whole 32-bit
    // pixels whatever format the screen has. The sheet itself must be a 32-bit surface.
    SDL_Surface* src = SDL_ConvertSurface(s, sheet->format, SDL_SWSURFACE);
    // Without a copy the cell of the sheet stays grey; the sheet is only for the eye, so this is
    // no test failure.
    if (!src) return;
    SDL_LockSurface(src);
    SDL_LockSurface(sheet);
    // The step of two and the test of y + 1 keep each 2 x 2 block inside the picture; an odd last
    // row or column would be left out.
    for (int y = 0; y + 1 < src->h; y += 2) {
        for (int x = 0; x + 1 < src->w; x += 2) {
            uint32_t sum[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // k walks the block: 0 is (x, y), 1 is (x + 1, y), 2 is (x, y + 1) and 3 is (x +
                // 1, y + 1). The pitch is in bytes, so it is divided by 4 to count pixels.
                const uint32_t p = static_cast<uint32_t*>(src->pixels)[(y + k / 2) * src->pitch / 4 + x + k % 2];
                uint8_t r, g, b;
                SDL_GetRGB(p, src->format, &r, &g, &b);
                sum[0] += r;
                sum[1] += g;
                sum[2] += b;
            }
            const int tx = atX + x / 2, ty = atY + y / 2;
            // Pixels beyond the right or bottom edge are dropped, so a shot too many for the grid
            // cannot write outside the sheet.
            if (tx >= sheet->w || ty >= sheet->h) continue;
            static_cast<uint32_t*>(sheet->pixels)[ty * sheet->pitch / 4 + tx] =
                SDL_MapRGB(sheet->format, uint8_t(sum[0] / 4), uint8_t(sum[1] / 4), uint8_t(sum[2] / 4));
        }
    }
    SDL_UnlockSurface(sheet);
    SDL_UnlockSurface(src);
    // Only the converted copy is freed; the screen surface stays with the blitter.
    SDL_FreeSurface(src);
}

// The longest name the name field takes: Letters typed in turn until it takes
// no more.
std::string FilledName(const std::vector<uint16_t>& letters) {
    // A real edit field decides the length, so the test names follow its limit without repeating
    // it here.
    TLEdit edit(nullptr, nullptr, 200);
    edit.Place(0, 0, emAny, "");
    // The bound ends the loop even if the field should never refuse a letter.
    for (size_t i = 0; i < 500; ++i) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_a;
        // The letters are taken in turn and start again after the last, so the list must not be
        // empty: the remainder by zero would be undefined. The key symbol stays the same for each
        // of them; only the character changes.
        e.key.keysym.unicode = letters[i % letters.size()];
        const size_t before = edit.Text.size();
        edit.HandleEvent(e);
        // The size counts bytes, and one Hebrew letter takes two in UTF-8, so the test is for any
        // growth at all. The first refused letter ends the name.
        if (edit.Text.size() == before) break;
    }
    return edit.Text;
}

// A row of W, the widest Latin letter, and a Hebrew name of every letter.
std::string WideLatinName() { return FilledName({'W'}); }
std::string LongHebrewName() {
    std::vector<uint16_t> letters;
    // The range holds 27 code points, the 22 Hebrew letters and their five final forms, in the
    // order of the code table.
    for (uint16_t c = 0x05D0; c <= 0x05EA; ++c) letters.push_back(c);
    return FilledName(letters);
}
// UTF-8 bytes written as escapes, with digits and punctuation between right-to-left words. A hex
// escape takes in each hex digit that follows it, so when this is edited a plain digit or a letter
// from a to f must not stand directly after one.
const std::string kHebrewChat =
    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\x9c\xd7\x9b\xd7\x95\xd7\x9c\xd7\x9d, "
    "\xd7\x9e\xd7\x99 \xd7\x9e\xd7\xa9\xd7\x97\xd7\xa7 \xd7\x94\xd7\xa2\xd7\xa8\xd7\x91 "
    "\xd7\x91\xd7\xa9\xd7\x9c\xd7\x91 12 \xd7\x94\xd7\x91\xd7\x90?";

// Ink (alpha at least 128) of a rendered text's pixel.
bool Ink(SDL_Surface* s, int x, int y) {
    // The surface must have 32-bit pixels and be locked by the caller, and the point must lie
    // inside it; nothing is tested here.
    const uint32_t p = static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
    uint8_t r, g, b, a;
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    // Only the coverage counts, not the colour, so the cut mark drawn in grey can be compared with
    // a row of another colour.
    return a >= 128;
}

// True when the picture of a drawn text shows the cut mark at its right end
// (at its left end for a right-to-left text): the mark drawn alone in the
// same font has its ink, and its gaps, where the row has them.
bool ShowsCutMark(const TLGraphic* row, bool onLeft) {
    if (!row) return false;
    TLGraphic* mark = RenderUiText(std::string(CutMark), TLColor{200, 200, 200, 0});
    if (!mark) return false;
    auto* m = static_cast<SDL_Surface*>(mark->Data);
    auto* r = static_cast<SDL_Surface*>(row->Data);
    bool shows = false;
    // A row narrower than the mark cannot show it, and the column offset below would turn
    // negative.
    if (m->w <= r->w) {
        // The mark is laid against the end where the text was cut: in a row 120 pixels wide a 12
        // pixel mark is compared from column 108, or from column 0 for a right-to-left text.
        const int dx = onLeft ? 0 : r->w - m->w;
        int inked = 0, agree = 0, all = 0;
        SDL_LockSurface(m);
        SDL_LockSurface(r);
        for (int y = 0; y < std::min(m->h, r->h); ++y)
            for (int x = 0; x < m->w; ++x) {
                const bool ink = Ink(m, x, y);
                inked += ink;
                // A gap that meets a gap counts as agreement just like ink on ink. Counting ink
                // alone would let any dense letter pass for the mark.
                agree += ink == Ink(r, x + dx, y);
                ++all;
            }
        SDL_UnlockSurface(r);
        SDL_UnlockSurface(m);
        // Three per cent of the pixels may differ: of 12 x 20 = 240 at least 233 must agree. The
        // test for ink keeps an empty mark from matching an empty end of the row.
        shows = inked > 0 && agree * 100 >= all * 97;
    }
    FreeUiGraphic(mark);
    return shows;
}

// True when the picture is the text, drawn in the colour (by its ink).
bool ShowsAs(const TLGraphic* drawn, const std::string& text, TLColor color) {
    TLGraphic* expected = RenderUiText(text, color);
    // The sizes must be equal before the pixels are looked at, because the loops below use the
    // bounds of one picture for both. The null tests come first for the same reason.
    bool same = drawn && expected && drawn->Width == expected->Width && drawn->Height == expected->Height;
    if (same) {
        auto* a = static_cast<SDL_Surface*>(drawn->Data);
        auto* b = static_cast<SDL_Surface*>(expected->Data);
        SDL_LockSurface(a);
        SDL_LockSurface(b);
        for (int y = 0; y < a->h && same; ++y)
            for (int x = 0; x < a->w && same; ++x) same = Ink(a, x, y) == Ink(b, x, y);
        SDL_UnlockSurface(b);
        SDL_UnlockSurface(a);
    }
    // The comparison picture belongs to this function; the drawn one stays with its widget.
    FreeUiGraphic(expected);
    return same;
}

// A row of a list, a name of the score board: drawn inside its column, and
// with the cut mark when the whole text is wider than the column.
void CheckPersonText(FitCheck& fit, const std::string& name, const std::string& text, const TLGraphic* drawn,
                     int x, int y, int columnEnd, const std::string& next) {
    // A row without a picture counts as an empty rectangle at its place. If its text is too wide
    // for the column, it is still reported below, because no mark can be found.
    const TLRect r = MakeRect(int16_t(x), int16_t(y), uint16_t(drawn ? drawn->Width : 0),
                              uint16_t(drawn ? drawn->Height : 0));
    fit.Before(name, r, columnEnd, next);
    // The direction of the text itself decides where the mark is looked for, not the language of
    // the screen: a Hebrew name in an English list is cut at its left.
    const bool rightToLeft = ParagraphDirection(text) == TTextDirection::RightToLeft;
    // The width is that of the whole text, not of the picture. A 250 pixel name at 100 would end
    // at 350; in a column that ends at 300 it must have been cut and show the mark. One that ends
    // exactly at 300 needs none.
    if (x + TextWidthOf(text) > columnEnd && !ShowsCutMark(drawn, rightToLeft)) {
        std::ostringstream s;
        s << fit.Language << " " << fit.At.w << "x" << fit.At.h << ", " << fit.Screen << ": " << name
          << " is cut without the mark on its " << (rightToLeft ? "left" : "right");
        fit.Problems.push_back(s.str());
    }
}

class ScreensFitTest : public ::testing::Test {
protected:
    // SDL is started once for the suite; the screen, font and pictures are made anew for each size
    // by StartVideo.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X in place with the name of the
        // directory it made.
        char pattern[] = "/tmp/zf_layout_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        // Comes before the configurations are made: the path of data.xml is built from GameDir.
        SetGameDir(std::string(ZF_GAME_DIR) + "/");
        // Settings go to the temporary directory, so a run neither depends on a player's own
        // configuration nor changes it.
        ConfigDir = home.string() + "/";
        Config = std::make_unique<TXMLConfig>();
        DataConfig = std::make_unique<TXMLConfig>(GameDir + "data/data.xml");
        // Messages are collected instead of shown, so a failing step, such as the client's refused
        // connection, does not open a box in the middle of a screen. The list is static because
        // the lambda captures nothing.
        ShowMessageProc = [](uint8_t, const std::string& text, bool) { shownMessages.push_back(text); };
        SoundReady = false;
        SoundEnabled = false;
        Beeper = nullptr;
        // A fixed list, so that the video page has the same rows to fit on each machine, whatever
        // modes its display offers.
        Resolutions = {"1920x1080", "1280x1024", "1024x768", "800x600"};
        AvailableModes = Resolutions;
        StartLog();
    }

    void TearDown() override {
        ResetUiSeams();
        StopVideo();
        DataConfig.reset();
        Config.reset();
        // The texts are global and the test has gone through the languages, so they are reset and
        // loaded again here.
        ResetTexts();
        LoadTexts();
        std::error_code ec;
        // With an error code the removal does not throw; a directory left behind does not fail the
        // test.
        fs::remove_all(home, ec);
    }

    void StartVideo(Size s) {
        // Makes the call repeatable: the pictures and font of the last size are released before
        // the new screen exists.
        StopVideo();
        // The resolution is set before anything is scaled or sized from it; NewSheet reads it too
        // and must come after StartVideo.
        ResX = s.w;
        ResY = s.h;
        Blitter = new TLMyBlitterSDL(Screen, s.w, s.h, 32, 0);
        // Needs the Screen that the blitter's constructor has just filled in. The font grows with
        // it, in whole pixels: 600 / 40 gives 15, 768 / 40 gives 19 and 1080 / 40 gives 27.
        ScreenFont = Blitter->LoadFont(GfxDir + "font.ttf", static_cast<uint16_t>(Screen->Height / 40),
                                       TLColor{220, 220, 100, 0});
        // Weapons are numbered from 1, so slot 0 gets no picture here.
        for (int n = 1; n <= 5; ++n)
            WeaponIcons[n].Small = Blitter->LoadGraphic(GfxDir + "player/icons/weapon" + std::to_string(n) + "s.png");
    }

    void StopVideo() {
        // Without a blitter there is nothing to release, so this may be called before the first
        // start and twice in a row.
        if (!Blitter) return;
        // The icons, the font and the screen are released through the blitter, so they go before
        // it does.
        for (int n = 1; n <= 5; ++n)
            if (WeaponIcons[n].Small) Blitter->FreeGraphic(WeaponIcons[n].Small);
        // Clears the slots of the freed icons too, so that no pointer into the old blitter's
        // pictures is left for the next size.
        for (TWeaponIcon& i : WeaponIcons) i = TWeaponIcon{};
        Blitter->FreeFont(ScreenFont);
        Blitter->FreeGraphic(Screen);
        FreeCurrentBlitter();
        Blitter = nullptr;
        Screen = nullptr;
    }

    // One screen for the sheet, drawn as the game draws it.
    void Shoot(const std::string& name, const std::function<void()>& draw) {
        // An empty draw function takes the screen as it stands; it serves for boxes that have
        // already drawn themselves.
        draw();
        shots.push_back(name);
        // Cells fill row by row: the fifth shot has a count of 4 and goes to column 0, row 1. At
        // 800 x 600 a cell with its gap is 404 x 304, so the shot starts at (0, 304).
        const int col = static_cast<int>(shotCount % kSheetColumns), row = static_cast<int>(shotCount / kSheetColumns);
        ++shotCount;
        if (sheet) PasteHalf(sheet, col * (ResX / 2 + 4), row * (ResY / 2 + 4));
    }

    void NewSheet() {
        if (sheet) SDL_FreeSurface(sheet);
        shotCount = 0;
        shots.clear();
        // Each cell is half a screen plus a gap of 4, which makes 1616 x 1216 pixels at 800 x 600.
        // The masks give 32-bit pixels without alpha, as PasteHalf needs them.
        sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, kSheetColumns * (ResX / 2 + 4), kSheetRows * (ResY / 2 + 4),
                                     32, 0xFF0000, 0xFF00, 0xFF, 0);
        // Grey shows up the gaps and the unused cells against the mostly dark screens.
        SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 60, 60, 60));
    }

    void SaveSheet(const std::string& language, Size s) {
        if (!sheet) return;
        const fs::path dir = fs::path(ZF_SHEET_DIR);
        std::error_code ec;
        fs::create_directories(dir, ec);
        // Language and size are both in the name, as in "de-800x600.bmp", so the passes do not
        // overwrite each other.
        const fs::path file = dir / (language + "-" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".bmp");
        SDL_SaveBMP(sheet, file.c_str());
        SDL_FreeSurface(sheet);
        // Cleared because NewSheet frees a sheet that is still set.
        sheet = nullptr;
    }

    // The grid has 16 cells and a pass takes 14 shots: two of the menu, four settings pages, the
    // key prompt, the set-up, the browser, two lobbies, the message box, the score board and the
    // panel. With more than 16 the rest would fall outside the sheet.
    static constexpr int kSheetColumns = 4;
    static constexpr int kSheetRows = 4;
    fs::path home;
    SDL_Surface* sheet = nullptr;
    size_t shotCount = 0;
    std::vector<std::string> shots;
    static inline std::vector<std::string> shownMessages;
};

// Feeds the screens a list of events, then Escape on every other poll (the
// message box drains the queue before it draws); time runs only through the
// screens' sleeps. A screen that never ends stops the test program.
struct Script {
    // A step returns true when it has written an event, false when the queue is to look empty for
    // this poll. It is used up either way, so a step can also serve just to look at a screen while
    // it waits.
    static inline std::vector<std::function<bool(SDL_Event*)>> Steps;
    static inline size_t Next = 0;
    static inline long Polls = 0;
    static inline uint32_t Clock = 100000;
    // Steps must be assigned before this call: it rewinds to the first one, and old steps would
    // run again with references to forms that may be gone. The clock is not set back, so time
    // never runs backwards from one screen to the next.
    static void Install() {
        Next = 0;
        Polls = 0;
        UiGetTicks = [] { return Clock; };
        UiDelay = [](uint32_t ms) { Clock += ms; };
        UiPollEvent = [](SDL_Event* e) -> int {
            // The screen's own loop is running here, so a failure alone would not end it. The
            // output is flushed first because abort does not do so.
            if (++Polls > 200000) {
                ADD_FAILURE() << "a screen did not end";
                std::fflush(stdout);
                std::abort();
            }
            if (Next < Steps.size()) return Steps[Next++](e) ? 1 : 0;
            // Polls are counted from Install, the steps included. With three steps the fourth poll
            // brings Escape and the fifth nothing; without steps the first poll is empty and the
            // second brings Escape.
            if (Polls % 2) return 0;
            *e = SDL_Event{};
            e->type = SDL_KEYDOWN;
            e->key.type = SDL_KEYDOWN;
            e->key.keysym.sym = SDLK_ESCAPE;
            return 1;
        };
    }
};

SDL_Event Mouse(uint8_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, and motion and button events keep their coordinates at different
    // places, so they are written through the member that fits the type. The button's state stays
    // zero; press and release differ by type alone.
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = type;
        e.motion.x = uint16_t(x);
        e.motion.y = uint16_t(y);
    } else {
        e.button.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = uint16_t(x);
        e.button.y = uint16_t(y);
    }
    return e;
}

void Language(const std::string& code) {
    SelectLanguageFrom(code, GameDir + "intl/");
    // Hebrew is the one language expected to turn the layout round; another right-to-left
    // catalogue has to be added here. A failure leaves only this helper, not the test.
    ASSERT_EQ(RightToLeft, code == "he");
    if (code != "en") {
        // the catalogue is there and was read
        ASSERT_NE(rsettings, "Settings") << code;
    }
}

// One pass for each language and size: a form is prepared, its parts are checked against the art,
// then it is drawn for the sheet. The passes share global state such as the screen, the texts and
// GameSetup, so their order within a pass matters.
TEST_F(ScreensFitTest, EveryScreenFitsItsArtInEveryLanguageAndSize) {
    std::vector<std::string> problems;
    const std::vector<std::string> languages = ShippedLanguages();
    // the test must see the catalogues, or it proves nothing about them
    ASSERT_GE(languages.size(), 3u);
    for (const std::string& language : languages) {
        for (const Size size : kSizes) {
            // Names the pass in failures raised by the helpers' own assertions; the collected
            // overflows carry language and size themselves.
            SCOPED_TRACE(language + " " + std::to_string(size.w) + "x" + std::to_string(size.h));
            StartVideo(size);
            Language(language);
            NewSheet();
            FitCheck fit;
            fit.Language = language;
            fit.At = size;

            // Scaled anew in each pass, after StartVideo, because the result depends on the
            // resolution.
            const TLRect menuGlass = OnScreen(panels::GlassOf(panels::MenuMonitor));
            TLRect menuBrackets[4];
            for (int i = 0; i < 4; ++i) menuBrackets[i] = OnScreen(panels::MenuBrackets[i]);
            const std::string glassName = "the monitor's glass";

            // --- main menu: the buttons, the start lines, then the quit sequence's lines
            TLMainForm menu;
            Script::Steps = {};
            Script::Install();
            menu.Run();  // placed, the start lines started; Escape ends it
            fit.Screen = "main menu";
            {
                TLDoubleButton* mode = menu.ModeButton;
                for (int i = 0; i < 2; ++i) {
                    const TLGraphic* c = mode->CaptionGraphics[static_cast<size_t>(i)];
                    if (!c) continue;
                    // The captions sit at one and three quarters of the button, each 10 pixels
                    // towards the middle. For a button 400 wide the centres are 100 + 10 = 110 and
                    // 300 - 10 = 290 from its left edge, before the caption's own offset.
                    const int cx = mode->X + (mode->W / 4) * (2 * i + 1) + 10 * (1 - 2 * i) - c->Width / 2 +
                                   mode->CaptionOffsets[static_cast<size_t>(i)].DX;
                    const int cy = mode->Y + mode->H / 2 - LineHeight() / 2 + mode->CaptionOffsets[static_cast<size_t>(i)].DY;
                    fit.Inside(i == 0 ? "single-player half" : "network half",
                               MakeRect(int16_t(cx), int16_t(cy), uint16_t(c->Width), uint16_t(c->Height)),
                               OnScreenAt(panels::DoubleWells[i], mode->X, mode->Y), "its caption well",
                               "caption \"" + mode->Captions[static_cast<size_t>(i)] + "\"");
                }
                CheckSettingsButton(fit, menu.SettingsButton, menuBrackets[0]);
                CheckButton(fit, "credits button", menu.CreditsButton, "credits", &menuBrackets[1]);
                CheckButton(fit, "quit button", menu.QuitButton, "quit", &menuBrackets[2]);
                fit.Inside("power gauge", WidgetRect(menu.PowerAnim), menuBrackets[3], "its bracket");
                fit.Inside("info image", menu.InfoRect, menuGlass, glassName);
                for (int i = 0; i < 5; ++i)
                    fit.Inside("status line " + std::to_string(i + 1), WidgetRect(menu.StartTexts[i]), menuGlass,
                               "the status display", "\"" + menu.StartTexts[i]->Text + "\"");
                // The lines are normally typed out over time; setting Shown to the whole text puts
                // the finished lines on the sheet.
                for (TLAnimText* t : menu.StartTexts) {
                    t->Visible = true;
                    t->Shown = t->Text;
                }
                Shoot("main menu", [&] { menu.DrawScreen(); });
            }
            // Move, press and release come on three polls in a row, five pixels inside the button.
            // The position is read when the step runs, so it holds even if Run places the button
            // again.
            Script::Steps = {
                [&](SDL_Event* e) { *e = Mouse(SDL_MOUSEMOTION, menu.QuitButton->X + 5, menu.QuitButton->Y + 5); return true; },
                [&](SDL_Event* e) { *e = Mouse(SDL_MOUSEBUTTONDOWN, menu.QuitButton->X + 5, menu.QuitButton->Y + 5); return true; },
                [&](SDL_Event* e) { *e = Mouse(SDL_MOUSEBUTTONUP, menu.QuitButton->X + 5, menu.QuitButton->Y + 5); return true; },
            };
            Script::Install();
            // Run must report the quit button's result here; the closing lines checked below
            // belong to that way out.
            EXPECT_EQ(menu.Run(), 5);
            fit.Screen = "main menu, quitting";
            for (int i = 0; i < 5; ++i)
                fit.Inside("closing line " + std::to_string(i + 1), WidgetRect(menu.EndTexts[i]), menuGlass,
                           "the status display", "\"" + menu.EndTexts[i]->Text + "\"");
            // Both sets of lines use the same status display, so the start lines are hidden or the
            // sheet would show one printed over the other.
            for (TLAnimText* t : menu.StartTexts) t->Visible = false;
            for (TLAnimText* t : menu.EndTexts) {
                t->Visible = true;
                t->Shown = t->Text;
            }
            Shoot("main menu, quitting", [&] { menu.DrawScreen(); });

            // --- the four settings pages
            TLControlsForm& settings = *menu.Controls();
            settings.Prepare();
            const char* pageNames[4] = {"settings: controls", "settings: video", "settings: audio",
                                        "settings: language"};
            for (uint8_t page = 0; page < 4; ++page) {
                // Comes before the checks, as CheckOnGlass looks only at what is visible now.
                settings.ShowPage(page);
                fit.Screen = pageNames[page];
                CheckButton(fit, "OK button", settings.OkButton, "ok", &menuBrackets[0]);
                CheckButton(fit, "Cancel button", settings.CancelButton, "cancel", &menuBrackets[1]);
                // A widget not listed here still gets a name with its index, never an empty one,
                // so a widget newly added to the form is checked and not skipped.
                auto nameOf = [&](const TLComponent* w) -> std::string {
                    if (w == settings.PageList) return "page names";
                    if (w == settings.PlayerList) return "player list";
                    if (w == settings.ScoresHint) return "scores hint \"" + settings.ScoresHint->Caption + "\"";
                    if (w == settings.ResolutionList) return "resolutions";
                    if (w == settings.LanguageList) return "languages";
                    if (w == settings.FullScreenCheck) return "full screen box";
                    if (w == settings.OpenGLCheck) return "OpenGL box";
                    if (w == settings.GLSLCheck) return "GLSL box";
                    if (w == settings.AudioCheck) return "sound box";
                    if (w == settings.SoundSlider) return "sound volume";
                    if (w == settings.MusicSlider) return "music volume";
                    for (int i = 0; i < 6; ++i)
                        if (w == settings.KeyLabels[i]) return "key label \"" + settings.KeyLabels[i]->Caption + "\"";
                    return "widget " + std::to_string(settings.Widgets->IndexOf(w));
                };
                CheckOnGlass(fit, *settings.Widgets, menuGlass, glassName, nameOf);
                // Key buttons are image buttons, which CheckOnGlass leaves out. They stand on the
                // glass and not on a bracket, so both their captions and their own rectangles are
                // checked here.
                if (page == 0) {
                    for (int i = 0; i < 6; ++i) {
                        TLBitButton* key = settings.KeyButtons[i];
                        const std::string name = "key button " + std::to_string(i + 1);
                        CheckButton(fit, name, key, "keys");
                        fit.Inside(name, WidgetRect(key), menuGlass, glassName);
                        fit.Before("key label \"" + settings.KeyLabels[i]->Caption + "\"",
                                   WidgetRect(settings.KeyLabels[i]), key->X, name);
                    }
                    fit.Before("key button 1", WidgetRect(settings.KeyButtons[0]), settings.PlayerList->X,
                               "the player list");
                }
                Shoot(pageNames[page], [&] { settings.DrawScreen(); });
            }
            // the key prompt over the controls page: looked at while it waits
            // for its key (the script's Escape leaves the binding as it was)
            settings.ShowPage(0);
            fit.Screen = "key prompt";
            // Runs from inside the wait of KeyButtonClick, when the prompt is already drawn, so
            // the shot needs no drawing. Returning false leaves the queue empty for this poll; the
            // next one brings Escape.
            Script::Steps = {[&](SDL_Event*) {
                const TLKeyMessage& prompt = *settings.KeyPrompt;
                fit.Inside("prompt \"" + prompt.Text + "\"",
                           MakeRect(int16_t(prompt.X + 50), int16_t(prompt.Y + 3), TextWidthOf(prompt.Text), LineHeight()),
                           menuGlass, glassName);
                Shoot("key prompt", [] {});
                return false;
            }};
            // Must precede the click, which does not return until a key has come.
            Script::Install();
            settings.KeyButtonClick(5);

            // --- single-player set-up
            TLNewGameForm& setup = *menu.NewGame();
            setup.Prepare();
            fit.Screen = "single-player set-up";
            CheckButton(fit, "Play button", setup.PlayButton, "play", &menuBrackets[0]);
            CheckButton(fit, "Cancel button", setup.CancelButton, "cancel", &menuBrackets[1]);
            CheckOnGlass(fit, *setup.Widgets, menuGlass, glassName, [&](const TLComponent* w) -> std::string {
                if (w == setup.PlayerCountList) return "player counts";
                if (std::string name = SetupWidgetName(setup, w); !name.empty()) return name;
                return "toggle " + std::to_string(setup.Widgets->IndexOf(w));
            });
            // The glass check alone would miss columns that overlap each other, so the neighbours
            // are also compared from left to right.
            fit.Before("players heading", WidgetRect(setup.PlayersLabel), setup.LevelsLabel->X, "the levels heading");
            fit.Before("player counts", WidgetRect(setup.PlayerCountList), setup.LevelList->X, "the level list");
            fit.Before("toggle 1", WidgetRect(setup.AiToggles[0]), setup.PlayerCountList->X, "the player counts");
            Shoot("single-player set-up", [&] { setup.DrawScreen(); });

            // --- the server browser (no request leaves: Prepare only binds)
            {
                TLNewMultiPlayerForm browser;
                browser.Prepare();
                fit.Screen = "server browser";
                // hosts that answered with the longest names a player can
                // type, and one longer still
                const std::vector<std::string> hosts = {WideLatinName(), LongHebrewName(),
                                                        "Kanalarbeiterin " + WideLatinName(),
                                                        JoinTexts({rplayer, "1"})};
                for (const std::string& host : hosts) browser.ServerList->AddItem(host);
                CheckButton(fit, "Join button", browser.JoinButton, "join", &menuBrackets[0]);
                CheckButton(fit, "Create button", browser.CreateButton, "create", &menuBrackets[2]);
                CheckButton(fit, "Cancel button", browser.CancelButton, "cancel", &menuBrackets[1]);
                CheckOnGlass(fit, *browser.Widgets, menuGlass, glassName, [&](const TLComponent* w) -> std::string {
                    if (w == browser.NameLabel) return "name label \"" + browser.NameLabel->Caption + "\"";
                    if (w == browser.IpLabel) return "address label \"" + browser.IpLabel->Caption + "\"";
                    if (w == browser.ServersLabel) return "servers heading \"" + browser.ServersLabel->Caption + "\"";
                    if (w == browser.ColonLabel) return "colon";
                    if (w == browser.ServerList) return "server list";
                    if (w == browser.NameEdit) return "name field";
                    if (w == browser.IpEdit) return "address field";
                    if (w == browser.PortEdit) return "port field";
                    return "widget " + std::to_string(browser.Widgets->IndexOf(w));
                });
                fit.Before("name label", WidgetRect(browser.NameLabel), browser.NameEdit->X, "the name field");
                fit.Before("address label", WidgetRect(browser.IpLabel), browser.IpEdit->X, "the address field");
                {
                    const TLTextListWSC& list = *browser.ServerList;
                    // Rows start to the right of the arrow pictures; a list without arrows starts
                    // at its own left edge.
                    const int up = list.Arrows[0] ? list.Arrows[0]->Width : 0;
                    // The name in a report is cut to 12 bytes, which is six Hebrew letters, while
                    // the check gets the whole text to tell whether the row had to be cut.
                    for (int i = 0; i < list.Count(); ++i)
                        CheckPersonText(fit, "server \"" + list.GetText(i).substr(0, 12) + "\"", list.GetText(i),
                                        list.ItemGraphics[size_t(i)], list.X + up, list.Y + i * LineHeight(),
                                        menuGlass.x + menuGlass.w, "the monitor's edge");
                }
                Shoot("server browser", [&] { browser.DrawScreen(); });
                // Gives up the socket that Prepare bound, before the next pass binds again.
                browser.Udp->Disconnect();
            }

            // --- the lobby, as host and as client (the client's connection
            // to a closed loopback port fails at once)
            const TLRect lobbyGlass = OnScreen(panels::GlassOf(panels::LobbyMonitor));
            const TLRect chatGlass = OnScreen(panels::GlassOf(panels::ChatMonitor));
            TLRect lobbyBrackets[3];
            for (int i = 0; i < 3; ++i) lobbyBrackets[i] = OnScreen(panels::LobbyBrackets[i]);
            for (const TNetMode mode : {nmServer, nmClient}) {
                // Declared before the lobby, which keeps a pointer to it: locals are destroyed in
                // reverse order, so the connection outlives the form.
                TLTcp connection;
                TLWaitForm lobby;
                lobby.Connection = &connection;
                lobby.Host = "127.0.0.1";
                lobby.Port = 1;
                GameSetup.FragLimit = 50;
                // the host under the widest name it may type, guests with a
                // long Hebrew name, an ordinary long German word and a short one
                lobby.Prepare(mode, WideLatinName());
                fit.Screen = mode == nmServer ? "lobby (host)" : "lobby (client)";
                // No server answers the client, so nobody sends it a list and the host's row is
                // put in by hand.
                if (mode == nmClient) lobby.ParticipantList->AddItem("[*] " + WideLatinName());
                lobby.ParticipantList->AddItem("[ ] " + LongHebrewName());
                lobby.ParticipantList->AddItem("[*] Kanalarbeiterin");
                lobby.ParticipantList->AddItem("[ ] " + LogicalText(rplayer) + "4");
                CheckButton(fit, "Play button", lobby.PlayButton, "play", &lobbyBrackets[1]);
                CheckButton(fit, "Kick button", lobby.KickButton, "kick", &lobbyBrackets[0]);
                CheckButton(fit, "Cancel button", lobby.CancelButton, "cancel", &lobbyBrackets[2]);
                // The box shares the bracket of the Play button. CheckButton skips a hidden button
                // and this test a hidden box, so what is checked follows the mode.
                if (lobby.ReadyBox->Visible) {
                    fit.Inside("ready box", WidgetRect(lobby.ReadyBox), lobbyBrackets[1], "its bracket");
                    fit.Inside("ready box", WidgetRect(lobby.ReadyBox->CaptionLabel.get()), lobbyBrackets[1],
                               "its bracket", "caption \"" + lobby.ReadyBox->CaptionLabel->Caption + "\"");
                }
                CheckOnGlass(fit, *lobby.Widgets, lobbyGlass, glassName, [&](const TLComponent* w) -> std::string {
                    // These three lie on a bracket or on the chat monitor, not on this glass; the
                    // empty name leaves them to the checks around this call.
                    if (w == lobby.ReadyBox || w == lobby.ChatList || w == lobby.ChatEdit) return "";
                    if (w == lobby.ParticipantList) return "participants";
                    if (std::string name = SetupWidgetName(lobby, w); !name.empty()) return name;
                    return "slot " + std::to_string(lobby.Widgets->IndexOf(w));
                });
                // the chat monitor, with a line as long as a row holds, and
                // long lines of the longest names
                lobby.ChatList->AddItem(LogicalText(rplayer) + "1: " + LogicalText(rstart5));
                lobby.ChatList->AddItem(WideLatinName() + ": " + WideLatinName() + WideLatinName());
                lobby.ChatList->AddItem(LongHebrewName() + ": " + kHebrewChat + " " + kHebrewChat);
                fit.Inside("chat", WidgetRect(lobby.ChatList), chatGlass, "the chat monitor's glass");
                {
                    const TLChatList& chat = *lobby.ChatList;
                    const int up = chat.Arrows[0] ? chat.Arrows[0]->Width : 0;
                    // BottomIndex is one past the last row shown. A row's height on the screen
                    // counts from TopIndex, so the third visible row lies two line heights down,
                    // however far the list has scrolled.
                    for (int i = chat.TopIndex; i < chat.BottomIndex; ++i) {
                        const TLGraphic* g = chat.ItemGraphics[size_t(i)];
                        fit.Inside("chat row " + std::to_string(i + 1),
                                   MakeRect(int16_t(chat.X + up), int16_t(chat.Y + (i - chat.TopIndex) * LineHeight()),
                                            uint16_t(g ? g->Width : 0), uint16_t(g ? g->Height : 0)),
                                   chatGlass, "the chat monitor's glass");
                    }
                    const TLTextList& people = *lobby.ParticipantList;
                    // Rows are placed from index 0, so this holds for a list that is not scrolled;
                    // the few participants added above keep it so.
                    for (int i = 0; i < people.Count(); ++i)
                        CheckPersonText(fit, "participant \"" + people.GetText(i).substr(0, 12) + "\"",
                                        people.GetText(i), people.ItemGraphics[size_t(i)], people.X,
                                        people.Y + i * LineHeight(), lobby.LevelList->X, "the level list");
                }
                fit.Inside("chat line", WidgetRect(lobby.ChatEdit), chatGlass, "the chat monitor's glass");
                fit.Before("players heading", WidgetRect(lobby.PlayersLabel), lobby.LevelsLabel->X,
                           "the levels heading");
                fit.Before("participants", WidgetRect(lobby.ParticipantList), lobby.LevelList->X, "the level list");
                Shoot(fit.Screen, [&] { lobby.DrawScreen(); });
                lobby.Finish();
            }

            // --- the message box: every message a screen shows, one after the other
            fit.Screen = "message box";
            {
                // Pointers to the global texts, so each pass reads them in its own language, and
                // one message can be picked out by its address below.
                const std::string* messages[] = {&rrestart, &mr01, &mr02, &mr03, &mr05, &mr06, &mr07, &mr08,
                                                 &mr09, &mr10, &mr11, &mr12, &mr13, &mr14, &mr15, &mr16, &mr17};
                const TLRect screenRect = MakeRect(0, 0, uint16_t(ResX), uint16_t(ResY));
                for (const std::string* text : messages) {
                    // shown as ShowMessage shows it; the script's Escape closes
                    // it after its first frame, which stays on the screen
                    TLMessage box;
                    Script::Steps = {};
                    Script::Install();
                    box.ShowCentered(*text);
                    const std::string name = "message \"" + text->substr(0, 24) + "\"";
                    fit.Inside(name, box.Rect(), screenRect, "the screen");
                    for (size_t i = 0; i < box.LineRects.size(); ++i)
                        fit.Inside(name, box.LineRects[i], box.Rect(), "its box", "line " + std::to_string(i + 1));
                    // The box's button uses the plate of the key buttons. It has no bracket; its
                    // place inside the box is checked on its own.
                    CheckButton(fit, name + " OK", box.OKButton.get(), "keys");
                    fit.Inside(name, box.ButtonRect, box.Rect(), "its box", "OK button");
                    if (text == &mr15) Shoot("message box", [] {});
                }
            }

            // --- the score board and the panel of a game with five players
            {
                fit.Screen = "score board";
                // the names the single-player set-up gives
                setup.PlayerCountList->SetItemIndex(4);
                // Writes the players' names, so the long ones have to be put in afterwards.
                // Players 4 and 5 keep the names given here, which the score board check relies
                // on.
                setup.FillSetup();
                // names as long as the name field takes them
                GameSetup.Players[0].Name = WideLatinName();
                GameSetup.Players[1].Name = LongHebrewName();
                GameSetup.Players[2].Name = "Kanalarbeiterin";
                auto game = std::make_unique<TMainWindow>();
                // The board, the players and the panel are handed to the window; the test deletes
                // none of them itself.
                game->ScoreBoard = new TScoreBoard(5, 50);
                for (uint8_t i = 0; i < 5; ++i) {
                    TPlayerKeys keys{};
                    auto* p = new TPlayer(i == 0 ? pkLocal : pkAI, keys, i, i, game->Deaths);
                    game->Players.push_back(p);
                    // Kept in step with the list after each player added, before the board is
                    // given that player's numbers.
                    game->PlayerCount = static_cast<int32_t>(game->Players.size());
                    game->ScoreBoard->SetScore(i, 9999);
                    game->ScoreBoard->SetPing(i, 999);
                }
                TScoreBoard& board = *game->ScoreBoard;
                const TLRect boardScreen = OnScreenAt(panels::ScoreBoardScreen, board.Pos.x, board.Pos.y);
                const std::string headers[4] = {"title", "player heading", "score heading", "ping heading"};
                // The positions repeat the board's own layout and must change with it. With the
                // board at 100, 400 high, and lines of 20, the margin is 40, the title lies at 160
                // and the column headings at 200.
                const int th = LineHeight(), margin = board.Pos.h / 10;
                const int headerX[4] = {board.Pos.x + board.Pos.w / 2 - (board.Headers[0] ? board.Headers[0]->Width : 0) / 2,
                                        board.NameX, board.ScoreX, board.PingX};
                const int headerY[4] = {board.Pos.y + margin + th, board.Pos.y + margin + 3 * th,
                                        board.Pos.y + margin + 3 * th, board.Pos.y + margin + 3 * th};
                // A missing picture becomes an empty rectangle, so its place is still checked
                // though its size is not.
                auto cell = [](const TLGraphic* g, int x, int y) {
                    return MakeRect(int16_t(x), int16_t(y), uint16_t(g ? g->Width : 0), uint16_t(g ? g->Height : 0));
                };
                for (int k = 0; k < 4; ++k)
                    fit.Inside(headers[k], cell(board.Headers[k], headerX[k], headerY[k]), boardScreen,
                               "the score board's screen");
                fit.Before("player heading", cell(board.Headers[1], board.NameX, headerY[1]), board.ScoreX,
                           "the score column");
                fit.Before("score heading", cell(board.Headers[2], board.ScoreX, headerY[2]), board.PingX,
                           "the ping column");
                for (int i = 0; i < board.Count; ++i) {
                    const int y = board.RowsY + margin + i * th;
                    const std::string row = "row " + std::to_string(i + 1);
                    fit.Inside(row + " name", cell(board.NameTexts[i], board.NameX, y), boardScreen,
                               "the score board's screen");
                    CheckPersonText(fit, row + " name", board.Rows[i].Name, board.NameTexts[i], board.NameX, y,
                                    board.ScoreX, "the score column");
                    // Rows 4 and 5 carry the names from the set-up. Fitting is not enough for
                    // them: the picture must be the one that the joined text gives, so words and
                    // number stand in the right order in a right-to-left language too.
                    if (i >= 3 && !ShowsAs(board.NameTexts[i], JoinTexts({rplayer, std::to_string(i + 1)}),
                                           board.Rows[i].Color))
                        fit.Problems.push_back(language + ", score board: " + row + " name \"" + board.Rows[i].Name +
                                               "\" does not read as the table shows it");
                    fit.Before(row + " score", cell(board.ScoreTexts[i], board.ScoreX, y), board.PingX, "the ping column");
                    fit.Inside(row + " ping", cell(board.PingTexts[i], board.PingX, y), boardScreen,
                               "the score board's screen");
                }
                board.Visible = true;
                // The screen is cleared first, since the board covers only part of it and the last
                // message box would show around it.
                Shoot("score board", [&] {
                    Blitter->FillRect(Screen, nullptr, 0);
                    board.Draw();
                });

                fit.Screen = "game panel";
                game->GamePanel = new TGamePanel(GfxDir + "rooms/gamepanel.png", GfxDir + "rooms/displej.png");
                TGamePanel& panel = *game->GamePanel;
                for (uint8_t i = 0; i < 5; ++i) {
                    TPlayer* p = game->Players[i];
                    // 0x3E has bits 1 to 5 set, one for each of the weapons numbered 1 to 5. Each
                    // player then holds a different one, so the five sections cover all five
                    // icons.
                    p->OwnedWeapons = 0x3E;
                    p->CurrentWeapon = static_cast<uint8_t>(i + 1);
                    TWeapon* w = p->WeaponAt(p->CurrentWeapon);
                    w->Clips = 99;  // the widest numbers a player sees
                    w->Fired = 0;
                    // Comes after the weapon was changed, so that the clip and ammunition pictures
                    // measured below show the new numbers.
                    panel.UpdatePlayer(i);
                }
                // Whole pixels for each player: 160 at 800, 204 at 1024 with 4 left over at the
                // right, and 384 at 1920.
                const int section = ResX / 5;
                for (int i = 0; i < 5; ++i) {
                    const TPlayer* p = game->Players[i];
                    const TLGraphic* clips = panel.ClipTexts[i];
                    const TLGraphic* ammo = panel.AmmoTexts[i];
                    const TLGraphic* icon = WeaponIcons[p->CurrentWeapon].Small;
                    const int x = i * section + panel.FrameRect.x + panel.TextX;
                    const int textY = panel.FrameRect.y + panel.FrameRect.h / 3;
                    // Clips, icon and ammunition stand side by side without a gap, so their widths
                    // are added up; a missing picture adds nothing.
                    const int right = x + (clips ? clips->Width : 0) + (icon ? icon->Width : 0) + (ammo ? ammo->Width : 0);
                    // Takes the lower end of the clip number and the icon, which start at
                    // different heights.
                    const int bottom = std::max(textY + (clips ? clips->Height : 0),
                                                panel.FrameRect.y + panel.IconY + (icon ? icon->Height : 0));
                    fit.Inside("section " + std::to_string(i + 1),
                               MakeRect(int16_t(x), int16_t(textY), uint16_t(right - x), uint16_t(bottom - textY)),
                               OnScreenAt(panels::PanelReadout(i), 0, panel.FrameRect.y), "its readout");
                }
                Shoot("game panel", [&] {
                    Blitter->FillRect(Screen, nullptr, 0);
                    board.Visible = false;
                    panel.Draw();
                });
                game.reset();
                // The window is gone, so the global pointer must not go on naming it when the next
                // pass builds its forms.
                CurrentGame = nullptr;
            }

            SaveSheet(language, size);
            // The collector ends with the pass, so its messages are carried over to the list for
            // the whole run.
            problems.insert(problems.end(), fit.Problems.begin(), fit.Problems.end());
        }
    }
    std::string report;
    for (const std::string& p : problems) report += "\n  " + p;
    // One expectation at the very end, so that an overflow in one language does not hide those in
    // the next.
    EXPECT_TRUE(problems.empty()) << problems.size() << " things do not fit:" << report;
}

}  // namespace
}  // namespace zf::test

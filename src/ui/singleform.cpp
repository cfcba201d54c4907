/*
 * Runs the single-player set-up screen and turns the state of its widgets into GameSetup. The
 * constructor creates the widgets once; Prepare gives them their places, texts and start values on
 * each visit. Run then processes events until ButtonClick sets Result or Done ends the loop, and
 * calls FillSetup for the players. The frag limit takes another path: ButtonClick stores it, so
 * leaving without a button keeps the old limit. LevelList and LevelFiles must stay index for index
 * in step, because GetResult uses the selected row to look up the path.
 */
#include "ui/singleform.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/osfiles.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/widgets.h"
#include "world/gamesetup.h"

namespace zf {

namespace {

constexpr int MaxLevelNumber = 25;
constexpr int MaxPlayers = 5;

std::string ButtonsFolder() { return GfxDir + "menu/buttons/"; }

// The value of a text of digits, capped at 65536 so that long texts cannot
// overflow; -1 for an empty text or one with anything but digits.
int32_t DigitsValue(const std::string& text) {
    if (text.empty()) return -1;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        // Capping at every digit keeps the largest intermediate at 65536 * 10 + 9 = 655369, which
        // fits.
        value = std::min<int32_t>(value * 10 + (c - '0'), 65536);
    }
    return value;
}

}  // namespace

void LoadLevelList(TLTextList& list, std::vector<std::string>& files,
                   std::vector<std::string>* numbers) {
    list.Clear();
    files.clear();
    if (numbers) numbers->clear();
    for (int n = 1; n <= MaxLevelNumber; ++n) {
        const std::string number = std::to_string(n);
        const std::string path = GameDir + "level" + number + ".xml";
        // Gaps in the numbering are allowed, so a row is not a level number: with only level1 and
        // level3 present, row 1 is level3.
        if (!FileExists(path)) continue;
        std::string name;
        try {
            TXMLConfig level(path);
            name = level.GetValue("Settings/Name", "");
        } catch (const std::exception& e) {
            // One broken level file must not take the others with it.
            Log(llWarning, "Skipping unreadable level file " + path + ": " + e.what());
            continue;
        }
        name = CleanText(name);
        if (name.empty()) name = "level" + number;
        // The lists grow only after every check that can skip the file, which keeps their indexes
        // equal.
        files.push_back(path);
        list.AddItem(name, nullptr);
        if (numbers) numbers->push_back(number);
    }
}

uint16_t FragLimitFromText(const std::string& text) {
    // Empty or non-digit text gives -1 and ends as 1, as does "0"; "70000" is capped at 65536 and
    // ends as 65535.
    return uint16_t(std::clamp<int32_t>(DigitsValue(text), 1, 65535));
}

TLBitButton* MakePlayButton(TLWidgetEvent onClick, TLWidGetList* list) {
    auto* b = new TLBitButton(1, std::move(onClick), ButtonsFolder() + "play/", list);
    b->HoverMode = true;
    // After its last frame the hover run goes on from frame 4; the Cancel plate keeps the default
    // -1 and holds its last frame.
    b->LoopFrame = 4;
    b->StepMs = 100;
    b->CaptionDY = ScaleY(10);
    return b;
}

TLBitButton* MakeCancelButton(TLWidgetEvent onClick, TLWidGetList* list) {
    auto* b = new TLBitButton(2, std::move(onClick), ButtonsFolder() + "cancel/", list);
    b->HoverMode = true;
    b->CaptionDY = ScaleY(50);
    return b;
}

TLNewGameForm::TLNewGameForm() {
    TLWidGetList* list = Widgets.get();
    FragsLabel = new TLLabel(list);
    LevelsLabel = new TLLabel(list);
    PlayersLabel = new TLLabel(list);
    SeparatorLabel = new TLLabel(list);

    FragsEdit = new TLEdit([this](uint8_t id) { FragsEnter(id); }, list, 50);

    auto click = [this](uint8_t id) { ButtonClick(id); };
    PlayButton = MakePlayButton(click, list);
    CancelButton = MakeCancelButton(click, list);

    const std::string person = ButtonsFolder() + "iconai0.png";
    const std::string computer = ButtonsFolder() + "iconai1.png";
    // Picture 0 is the person and 1 the computer, the order FillSetup relies on. Players 4 and 5
    // get a fixed computer icon instead of a toggle.
    for (int k = 0; k < 3; ++k) {
        AiToggles[k] = new TLBitList({person, computer}, list);
        if (k < 2) AiIcons[k] = new TLBitList({computer}, list);
    }

    LevelList = new TLTextListWSC(nullptr, ButtonsFolder() + "arrows/", list);
    PlayerCountList = new TLTextList(nullptr, list);

    const TLColor grey{200, 200, 200, 0};
    // Must follow the creation of all widgets, as one added later would miss the grey.
    for (int i = 0; i < list->Count(); ++i) {
        TLComponent* w = list->Get(i);
        if (dynamic_cast<TLBitButton*>(w) || dynamic_cast<TLDoubleButton*>(w)) continue;
        w->SetColor(grey);
    }
}

TLNewGameForm::~TLNewGameForm() { FreeWidgets(); }

std::string TLNewGameForm::GetResult() {
    if (LevelList->Count() == 0) return {};
    int32_t i = LevelList->ItemIndex;
    if (i < 0 || i >= int32_t(LevelFiles.size())) return {};
    return LevelFiles[i];
}

void TLNewGameForm::Prepare() {
    // A focus left in the frag edit by the last visit goes; the text is set
    // anew below.
    Widgets->ClearFocus();
    PlayButton->Place(96, 336, rplay);
    CancelButton->Place(782, 317, rcancel);

    PlayerCountList->Clear();
    LoadLevelList(*LevelList, LevelFiles, nullptr);
    // Row k - 1 stands for k players; FillSetup adds the 1 back.
    for (int k = 1; k <= MaxPlayers; ++k)
        PlayerCountList->AddItem(JoinTexts({std::to_string(k), " ", k == 1 ? rplayer : rplayers}), nullptr);

    LevelsLabel->Place(500, 250, rlevels);
    LevelList->SetPos(500, 300);

    for (int k = 0; k < 3; ++k) AiToggles[k]->Place(320, int16_t(300 + 30 * k));
    AiIcons[0]->Place(320, 390);
    AiIcons[1]->Place(320, 420);

    FragsLabel->Place(320, 500, rfrags);
    // The caption width is in screen pixels, so it is unscaled before being added to design
    // coordinates.
    FragsEdit->Place(int16_t(330 + UnscaleX(int16_t(TextWidthOf(rfrags)))), 500, emDigits, "");
    FragsEdit->SetText("50");

    PlayersLabel->Place(320, 250, rplayers);
    PlayerCountList->SetItemIndex(1);
    PlayerCountList->SetPos(350, 300);

    SeparatorLabel->Place(320, 270, "- - - - - - - - - - - - - - - - - - - - - - - - - - - -");

    // A leftover Done would skip Run's loop, and a leftover Result would end it after one pass.
    Done = false;
    Result = 0;
}

int32_t TLNewGameForm::Run() {
    TLUnicodeScope unicode;
    Prepare();
    // Stays -2 when Done ends the loop without a button's Result.
    int32_t outcome = -2;
    while (!Done) {
        ProcessEvents();
        if (Result > 0) {
            outcome = Result;
            break;
        }
    }
    FillSetup();
    return outcome;
}

void TLNewGameForm::FillSetup() {
    // No selection (-1) becomes one player; the upper bound limits the index into Players.
    int count = std::clamp<int>(PlayerCountList->ItemIndex + 1, 1, MaxPlayers);
    GameSetup.PlayerCount = uint8_t(count);
    for (int i = 0; i < count; ++i) {
        TPlayerSetup& p = GameSetup.Players[i];
        p.Color = uint8_t(i);
        // a name as a player would type it; the score board draws it in
        // reading order
        p.Name = LogicalText(rplayer) + std::to_string(i + 1);
        // Tested first because AiToggles has only three entries.
        if (i >= 3) p.Kind = pkAI;
        else p.Kind = AiToggles[i]->Index > 0 ? pkAI : pkLocal;
    }
}

void TLNewGameForm::ButtonClick(uint8_t id) {
    if (id == 1 && LevelList->Count() == 0) {
        // Nothing to play: say so and stay on the screen.
        ShowMessage(llWarning, mr12, true);
        return;
    }
    // Reached for Cancel too, so both buttons store the limit.
    GameSetup.FragLimit = FragLimitFromText(FragsEdit->Text);
    Result = id;
}

void TLNewGameForm::FragsEnter(uint8_t) {
    int32_t v = DigitsValue(FragsEdit->Text);
    // Only a zero, such as "000", is rewritten; empty text (-1) stays as it is and counts as 1
    // when a button is clicked.
    if (v == 0) FragsEdit->SetText("1");
}

}  // namespace zf

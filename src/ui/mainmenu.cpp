/*
 * Shows the main menu and loops until a game has been set up or the player quits. Run resets the
 * state and then repeats ProcessEvents, which handles input and redraws. The button callbacks
 * leave their outcome in Result, which the loop reads after each pass: 1 ends the menu, 5 starts a
 * timed closing sequence, and other values keep it open. The callbacks also choose SetupForm, from
 * which GetResult answers, while the hover handlers switch the picture that DrawScreen fades in.
 */
#include "ui/mainmenu.h"

#include <algorithm>

#include "media/blitter.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/messagebox.h"
#include "ui/settingsform.h"
#include "ui/singleform.h"
#include "ui/widgets.h"
#include "world/gamesetup.h"

namespace zf {

namespace {

// Until the network layer provides its server browser, the network button
// opens a screen that returns at once, as if it had been left with Escape.
TLSetupScreen NoNetworkScreen() {
    TLSetupScreen s;
    s.Form = std::make_unique<TLBaseForm>();
    // The menu loop acts only on 1 and 5, so this value leaves the menu open.
    s.Run = [] { return int32_t(-2); };
    return s;
}

std::string MenuFolder() { return GfxDir + "menu/"; }
std::string ButtonFolder(const std::string& name) { return MenuFolder() + "buttons/" + name + "/"; }

// Where the status lines type themselves in (design points).
struct LinePos {
    int16_t X, Y;
};
// One entry for each line; the opening and closing texts with the same index share a place.
constexpr LinePos StatusLines[5] = {{340, 280}, {440, 350}, {340, 400}, {440, 430}, {340, 470}};

// The order matters: ButtonEnter uses the button IDs 3, 4 and 5 as indexes, takes 1 or 2 for the
// halves of the mode button, and 0 is the picture shown when no button is hovered.
constexpr const char* InfoFiles[6] = {"intro.jpg",        "single.jpg", "multi.jpg",
                                      "settings.jpg",     "menu_credits.jpg", "quit.jpg"};

// Both times are in milliseconds from QuitStart, so the backward animation gets the last second of
// the sequence.
constexpr uint32_t QuitTime = 6000;      // the closing sequence ends the menu
constexpr uint32_t AnimBackTime = 5000;  // the animation runs backward from here

}  // namespace

// Read once, in the constructor of TLMainForm, so a replacement has to be set before the form is
// created.
std::function<TLSetupScreen()> MakeMultiPlayerForm = NoNetworkScreen;

TLMainForm::TLMainForm() {
    InfoAlpha = 255;
    GameSetup.PlayerCount = 0;

    TLWidGetList* list = Widgets.get();
    MenuBackground = Blitter->LoadGraphic(MenuFolder() + "menu.jpg");
    for (int i = 0; i < 6; ++i) InfoImages[i] = Blitter->LoadGraphic(MenuFolder() + InfoFiles[i]);
    // All six pictures are drawn into this one rectangle, which takes its size from the first.
    InfoRect = MakeRect(ScaleX(296), ScaleY(232), uint16_t(InfoImages[0]->Width),
                        uint16_t(InfoImages[0]->Height));

    for (int i = 0; i < 5; ++i) {
        StartTexts[i] = new TLAnimText(list);
        EndTexts[i] = new TLAnimText(list);
    }
    PowerAnim = new TLAnimBlob(ButtonFolder("power"), list);
    // One button with two halves: its callback passes 1 or 2, which ModeClick tells apart, while
    // its own ID is 1. ID 2 is therefore not given to another button.
    ModeButton = new TLDoubleButton(1, [this](uint8_t id) { ModeClick(id); }, ButtonFolder("sm"), list);
    ModeButton->HoverMode = true;
    SettingsButton = new TLSettingsButton(3, [this](uint8_t id) { SettingsClick(id); },
                                          ButtonFolder("settings"), list);
    SettingsButton->LoopFrom = 8;
    SettingsButton->LoopTo = 12;
    CreditsButton =
        new TLBitButton(4, [this](uint8_t id) { CreditsClick(id); }, ButtonFolder("credits"), list);
    CreditsButton->HoverMode = true;
    QuitButton = new TLBitButton(5, [this](uint8_t id) { QuitClick(id); }, ButtonFolder("quit"), list);
    QuitButton->HoverMode = true;

    TLComponent* buttons[4] = {ModeButton, SettingsButton, CreditsButton, QuitButton};
    for (TLComponent* b : buttons) {
        b->OnMouseEnter = [this](TLComponent* sender) { ButtonEnter(sender); };
        b->OnMouseLeave = [this](TLComponent* sender) { ButtonLeave(sender); };
    }

    ModeButton->CaptionOffsets[0].DX = ScaleX(-40);
    ModeButton->CaptionOffsets[1].DX = ScaleX(5);
    SettingsButton->CaptionDX = ScaleX(10);
    SettingsButton->CaptionDY = ScaleY(40);
    // Shifts the caption left by half its width: a text 80 wide gets -40.
    CreditsButton->CaptionDX = int16_t(-(TextWidthOf(rcredits) / 2));
    CreditsButton->CaptionDY = ScaleY(-9);
    QuitButton->CaptionDY = ScaleY(-15);

    Result = 0;
    ControlsForm = std::make_unique<TLControlsForm>();
    NewGameForm = std::make_unique<TLNewGameForm>();
    MultiForm = MakeMultiPlayerForm ? MakeMultiPlayerForm() : NoNetworkScreen();
    // A factory that returns a screen without a form or a Run function is replaced too, so
    // MultiClick can call Run without a check.
    if (!MultiForm.Form || !MultiForm.Run) MultiForm = NoNetworkScreen();
    SetupForm = NewGameForm.get();
}

TLMainForm::~TLMainForm() {
    // SetupForm only points at a form owned by one of the members below, so it is cleared before
    // they are destroyed.
    SetupForm = nullptr;
    ControlsForm.reset();
    NewGameForm.reset();
    MultiForm.Form.reset();
    MultiForm.Run = nullptr;
    FreeWidgets();
    if (Blitter) {
        TLGraphic* background = MenuBackground;
        MenuBackground = nullptr;
        Blitter->FreeGraphic(background);
        for (TLGraphic*& g : InfoImages) FreeUiGraphic(g);
    }
    // This was only a second pointer to one of the pictures freed above, so it is cleared and not
    // freed.
    InfoImage = nullptr;
}

// Answers from the setup form that ran last, or from the new game form if none has run since Run
// began.
std::string TLMainForm::GetResult() { return SetupForm ? SetupForm->GetResult() : std::string(); }

// Finds the current picture by comparing pointers; -1 means that none is shown.
int TLMainForm::InfoIndex() const {
    for (int i = 0; i < 6; ++i)
        if (InfoImage && InfoImages[i] == InfoImage) return i;
    return -1;
}

void TLMainForm::PlaceWidgets() {
    PowerAnim->Place(722, 605);
    ModeButton->Place(370, 0, rsingle, rmulti);
    SettingsButton->Place(61, 316, rsettings);
    CreditsButton->Place(782, 318, rcredits);
    QuitButton->Place(440, 617, rquit);
}

// Returns the last Result, which is 5 after quitting. Everything a former showing changed is set
// back first, so the form can be run again.
int32_t TLMainForm::Run() {
    const std::string startTexts[5] = {rstart1, rstart2, rstart3, rstart4, rstart5};

    SetupForm = NewGameForm.get();
    GameSetup.PlayerCount = 0;
    GameSetup.NetMode = nmLocal;

    PlaceWidgets();
    InfoImage = InfoImages[0];
    InfoAlpha = 255;

    // The status lines type themselves in anew at every showing; hovering a
    // button during the last showing stopped and hid them.
    for (int i = 0; i < 5; ++i) {
        StartTexts[i]->SetEnabled(true);
        StartTexts[i]->Start(StatusLines[i].X, StatusLines[i].Y, startTexts[i], (i + 1) * 1000);
        EndTexts[i]->Visible = false;
    }

    Done = false;
    Result = 0;
    Blitter->ShowCursor(true);
    QuitStart = 0;

    while (!Done) {
        ProcessEvents();
        // Read after ProcessEvents, because a click handled there may have run a whole other form.
        uint32_t now = UiGetTicks();
        if (Result == 1) Done = true;
        else if (Quitting() && now - QuitStart > QuitTime) Done = true;
        // Result stays 5 during the sequence; without the second test every pass would start it
        // again.
        if (Result == 5 && !Quitting()) StartQuitSequence();
        if (Quitting() && UiGetTicks() - QuitStart >= AnimBackTime) PowerAnim->PlayBackward();
    }

    // Copied first, since the member is set to -1 before the function returns.
    int32_t result = Result;
    Result = -1;
    ControlsForm->ApplyControls();
    return result;
}

void TLMainForm::StartQuitSequence() {
    const std::string endTexts[5] = {rend1, rend2, rend3, rend4, rend5};
    QuitStart = std::max<uint32_t>(UiGetTicks(), 1);  // 0 means "not quitting"
    for (int i = 0; i < 5; ++i) {
        StartTexts[i]->Visible = false;  // the closing lines take their places
        EndTexts[i]->SetEnabled(true);
        EndTexts[i]->Start(StatusLines[i].X, StatusLines[i].Y, endTexts[i], (i + 1) * 1000);
    }
}

void TLMainForm::ProcessEvents() {
    Widgets->UpdateAll();
    SDL_Event event;
    // Takes at most one event in each pass, so updating and redrawing go on between events.
    if (UiPollEvent(&event)) {
        if (!Quitting()) {
            HandleFormEvent(event);
        } else {
            // The closing sequence ends early on Escape or a click; nothing
            // else reaches the buttons any more.
            switch (event.type) {
                case SDL_KEYDOWN:
                    if (event.key.keysym.sym == SDLK_ESCAPE) Done = true;
                    break;
                case SDL_MOUSEBUTTONUP: Done = true; break;
                case SDL_QUIT: QuitProc(true); break;
                default: break;
            }
        }
        Widgets->HandleKey(event);
    }
    RedrawIfDue();
    FinishPass();
}

void TLMainForm::DrawScreen() {
    BlitAt(MenuBackground, 0, 0);
    if (InfoImage) {
        Blitter->SetAlpha(InfoImage, InfoAlpha);
        // Blit gets a copy, so InfoRect stays as the constructor set it.
        TLRect r = InfoRect;
        Blitter->Blit(InfoImage, Screen, nullptr, &r);
        // The fade advances with each drawing: from 0 in steps of 15 it takes 17 drawings to reach
        // 255.
        if (InfoAlpha < 255) InfoAlpha = uint8_t(std::min(255, InfoAlpha + 15));
    }
    Widgets->DrawAll();
}

// --- buttons ---------------------------------------------------------------

void TLMainForm::ModeClick(uint8_t id) {
    if (id == 1) SingleClick();
    else if (id == 2) MultiClick();
}

void TLMainForm::SingleClick() {
    // The form runs to its end inside this callback, and its result goes to the menu loop, where 1
    // closes the menu. SetupForm is set so that GetResult asks this form.
    Result = NewGameForm->Run();
    SetupForm = NewGameForm.get();
}

void TLMainForm::MultiClick() {
    Result = MultiForm.Run();
    SetupForm = MultiForm.Form.get();
}

void TLMainForm::SettingsClick(uint8_t) {
    ControlsForm->Execute();
    // Any value other than 1 and 5 would keep the menu open in the same way.
    Result = 3;
}

void TLMainForm::CreditsClick(uint8_t) {
    Blitter->ShowCursor(false);
    ShowSplash(0, MenuFolder() + "credits.jpg", false);
    Blitter->ShowCursor(true);
    Result = 4;
}

// Only records the wish to quit; the loop in Run starts the closing sequence once ProcessEvents
// has returned. The first picture comes back because ButtonLeave may not have been called yet.
void TLMainForm::QuitClick(uint8_t) {
    Result = 5;
    InfoImage = InfoImages[0];
    InfoAlpha = 255;
}

void TLMainForm::ButtonEnter(TLComponent* sender) {
    // During the closing sequence the picture stays as QuitClick left it.
    if (Quitting() || !sender) return;
    for (TLAnimText* t : StartTexts) t->Visible = false;
    uint8_t id = sender->ID;
    if (id == 1 || id == 3 || id == 4 || id == 5) {
        // The opening lines stay stopped after the first hover, until Run enables them again.
        for (TLAnimText* t : StartTexts) t->SetEnabled(false);
        if (id == 1) InfoImage = ModeButton->LeftHalf ? InfoImages[1] : InfoImages[2];
        else InfoImage = InfoImages[id];
        // Starts the new picture fully transparent, and DrawScreen then fades it in.
        InfoAlpha = 0;
    } else {
        ButtonLeave(sender);
    }
}

// The first picture returns at full opacity, without a fade.
void TLMainForm::ButtonLeave(TLComponent*) {
    InfoImage = InfoImages[0];
    InfoAlpha = 255;
}

}  // namespace zf

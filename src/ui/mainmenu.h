#pragma once
// The main menu: the screen the program returns to between games.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/baseform.h"

namespace zf {

class TLSettingsButton;
class TLBitButton;
class TLDoubleButton;
class TLAnimBlob;
class TLAnimText;
class TLControlsForm;
class TLNewGameForm;
class TLGraphic;

// A set-up screen the menu runs from one of its buttons: the form (whose
// GetResult names the level to start) and the call that runs it.
struct TLSetupScreen {
    std::unique_ptr<TLBaseForm> Form;
    std::function<int32_t()> Run;
};

// Builds the network game screen (the server browser). The network layer sets
// it before the main menu is created; until then the menu gets a screen that
// returns at once with -2, as if it had been left with Escape.
extern std::function<TLSetupScreen()> MakeMultiPlayerForm;

class TLMainForm : public TLBaseForm {
public:
    // Builds the widgets, loads the menu pictures and creates the sub-screens.
    TLMainForm();
    ~TLMainForm() override;

    // Shows the menu until it ends: 1 when a set-up screen asked to play, 5
    // after the quit sequence, otherwise the current Result (Escape).
    int32_t Run();
    // The level file chosen on the set-up screen that ran last.
    std::string GetResult() override;
    void ProcessEvents() override;
    // The backdrop, the info image (fading in) and every widget.
    void DrawScreen() override;

    TLControlsForm* Controls() const { return ControlsForm.get(); }
    TLNewGameForm* NewGame() const { return NewGameForm.get(); }

    // Button handlers (public so that tests can drive the menu directly).
    void SingleClick();
    void MultiClick();
    void SettingsClick(uint8_t id);
    void CreditsClick(uint8_t id);
    void QuitClick(uint8_t id);
    void ModeClick(uint8_t id);
    void ButtonEnter(TLComponent* sender);
    void ButtonLeave(TLComponent* sender);

    bool Quitting() const { return QuitStart != 0; }
    uint8_t GetInfoAlpha() const { return InfoAlpha; }
    int InfoIndex() const;  // index of InfoImage in InfoImages, -1 for none

    TLSettingsButton* SettingsButton = nullptr;
    TLBitButton* CreditsButton = nullptr;
    TLBitButton* QuitButton = nullptr;
    uint8_t InfoAlpha = 255;
    TLGraphic* InfoImage = nullptr;
    uint32_t QuitStart = 0;
    TLAnimBlob* PowerAnim = nullptr;
    TLDoubleButton* ModeButton = nullptr;
    std::array<TLAnimText*, 5> StartTexts{};
    std::array<TLAnimText*, 5> EndTexts{};
    std::array<TLGraphic*, 6> InfoImages{};
    TLRect InfoRect{};

private:
    void PlaceWidgets();
    void StartQuitSequence();

    std::unique_ptr<TLControlsForm> ControlsForm;
    TLBaseForm* SetupForm = nullptr;
    std::unique_ptr<TLNewGameForm> NewGameForm;
    TLSetupScreen MultiForm;
};

}  // namespace zf

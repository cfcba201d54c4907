#pragma once
// The settings screen: key bindings of the three keyboard players, video,
// audio and language, with the key bindings' entries in the configuration.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/baseform.h"
#include "world/gamesetup.h"

namespace zf {

class TLKeyMessage;
class TLCheckBox;
class TLTextList;
class TLTextListWSC;
class TLProgressBar;
class TLHorizontalTextList;
class TLLabel;
class TLBitButton;
class TLButton;
class TXMLConfig;

// The keys of players 1 to 3 on a first start.
extern const std::array<TPlayerKeys, 3> DefaultBindings;

// The text under which a key code is shown: never empty, always valid UTF-8.
std::string KeyName(uint16_t code);

// Reads the bindings of players 1 to 3 from "Options/Controls/PlayerN/..."
// (missing entries take the defaults) and writes all 18 entries back.
std::array<TPlayerKeys, 3> ReadBindings(TXMLConfig& config);
void WriteBindings(TXMLConfig& config, const std::array<TPlayerKeys, 3>& bindings);

// Slider position (screen pixels, 0..barLength) for a volume 0..128 and back.
uint16_t VolumeToSlider(int32_t volume, int32_t barLength);
int32_t SliderToVolume(uint16_t position);

// The one default of every audio entry, wherever it is read.
inline constexpr bool DefaultSoundEnabled = true;
inline constexpr int32_t DefaultSoundVolume = 128;
inline constexpr int32_t DefaultMusicVolume = 64;

class TLControlsForm : public TLBaseForm {
public:
    TLControlsForm();
    ~TLControlsForm() override;

    // Prepares the widgets from the current settings and runs the screen
    // until OK, Cancel or Escape closes it.
    void Execute();
    // Copies the bindings into GameSetup (players 4 and 5 get codes that no
    // key produces).
    void ApplyControls();

    // Event handlers.
    void KeyButtonClick(uint8_t id);
    void OkClick(uint8_t id);
    void CancelClick(uint8_t id);
    void PlayerSelect(uint8_t row);
    void ResolutionSelect(uint8_t row);
    void LanguageSelect(uint8_t row);
    void ShowPage(uint8_t page);
    void SoundVolumeChange(uint16_t position);
    void MusicVolumeChange(uint16_t position);
    void FullScreenClick(uint8_t id);
    void AudioClick(uint8_t id);
    void OpenGLClick(uint8_t id);

    // Prepares the widgets as Execute does, without running the loop (tests
    // drive the handlers between Prepare and Finish).
    void Prepare();
    // What Execute does once its loop has ended.
    void Finish();

    void SetKey(int action, uint16_t code);  // action 1..6, selected player
    const std::array<TPlayerKeys, 3>& GetBindings() const { return Bindings; }
    std::string KeyCaption(int index) const;  // caption of key button 0..5

    std::unique_ptr<TLKeyMessage> KeyPrompt;
    std::array<TPlayerKeys, 3> Bindings{};
    TLCheckBox* AudioCheck = nullptr;
    TLCheckBox* OpenGLCheck = nullptr;
    TLCheckBox* GLSLCheck = nullptr;
    TLCheckBox* FullScreenCheck = nullptr;
    TLTextList* ResolutionList = nullptr;
    TLTextList* PlayerList = nullptr;
    TLTextListWSC* LanguageList = nullptr;
    TLProgressBar* SoundSlider = nullptr;
    TLProgressBar* MusicSlider = nullptr;
    TLHorizontalTextList* PageList = nullptr;
    std::array<TLLabel*, 6> KeyLabels{};
    std::array<TLBitButton*, 6> KeyButtons{};
    TLBitButton* OkButton = nullptr;
    TLBitButton* CancelButton = nullptr;
    TLButton* ScoresHint = nullptr;
    bool NeedsRestart = false;
    bool ResolutionChosen = false;
    bool LanguageChosen = false;

private:
    void LoadControls();
    void SaveControls();
    void SaveVideo();
    void SaveAudio();
    void SaveLanguage();
    void ShowKeyCaptions(const TPlayerKeys& keys);
    void HidePages();
    void ShowControlsPage();
    void ShowVideoPage();
    void ShowAudioPage();
    void ShowLanguagePage();
    int SelectedPlayer() const;

    // What the user touched in this opening, so that OK stores only that.
    bool FullScreenClicked = false;
    bool AudioTouched = false;
    bool Saved = false;
};

}  // namespace zf

/*
 * Runs the settings screen, whose controls, video, audio and language pages share one set of
 * widgets. Prepare fills them from the configuration and the running sound and video state, and
 * each page function hides the other pages' widgets before placing its own. Key and list choices
 * wait in Bindings and the lists, while volume, sound and full-screen changes take effect at once.
 * The handlers also set flags such as AudioTouched and ResolutionChosen, which tell the Save
 * functions what the user changed. OK stores those changes, Cancel puts sound and screen mode
 * back, and Finish reloads the bindings unless OK set Saved.
 */
#include "ui/settingsform.h"

#include <algorithm>
#include <exception>

#include "media/blitter.h"
#include "media/gameblitter.h"
#include "media/sound.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/inputs.h"
#include "ui/lists.h"
#include "ui/messagebox.h"
#include "ui/widgets.h"

namespace zf {

namespace {

std::string ImageFolder(const std::string& name) { return GfxDir + "menu/buttons/" + name + "/"; }

}  // namespace

TLControlsForm::TLControlsForm() {
    TLWidGetList* list = Widgets.get();
    KeyPrompt = std::make_unique<TLKeyMessage>(mr06);

    // The id is the array index plus one, because SetKey takes actions 1 to 6 and subtracts one
    // again. The button with id 3 is KeyButtons[2] and sets key 2, the one captioned krright.
    for (int i = 0; i < 6; ++i) {
        KeyLabels[i] = new TLLabel(list);
        KeyButtons[i] = new TLBitButton(uint8_t(i + 1), [this](uint8_t id) { KeyButtonClick(id); },
                                        ImageFolder("keys"), list);
        KeyButtons[i]->CaptionDY = 3;
        KeyButtons[i]->Color = TLColor{0, 0, 0, 0};
    }
    PlayerList = new TLTextList([this](uint8_t row) { PlayerSelect(row); }, list);

    OkButton = new TLBitButton(7, [this](uint8_t id) { OkClick(id); }, ImageFolder("ok"), list);
    OkButton->HoverMode = true;
    OkButton->CaptionDX = ScaleX(-10);
    OkButton->CaptionDY = ScaleY(50);
    CancelButton =
        new TLBitButton(8, [this](uint8_t id) { CancelClick(id); }, ImageFolder("cancel"), list);
    CancelButton->HoverMode = true;
    CancelButton->CaptionDX = 0;
    CancelButton->CaptionDY = ScaleY(50);

    const std::string knob = ImageFolder("arrows") + "arrowdown.png";
    SoundSlider = new TLProgressBar([this](uint16_t p) { SoundVolumeChange(p); }, knob, list);
    MusicSlider = new TLProgressBar([this](uint16_t p) { MusicVolumeChange(p); }, knob, list);

    LanguageList = new TLTextListWSC([this](uint8_t row) { LanguageSelect(row); },
                                     ImageFolder("arrows"), list);
    PageList = new TLHorizontalTextList([this](uint8_t page) { ShowPage(page); }, list);
    ResolutionList = new TLTextList([this](uint8_t row) { ResolutionSelect(row); }, list);

    const std::string check = ImageFolder("check");
    FullScreenCheck = new TLCheckBox([this](uint8_t id) { FullScreenClick(id); }, check, list);
    AudioCheck = new TLCheckBox([this](uint8_t id) { AudioClick(id); }, check, list);
    OpenGLCheck = new TLCheckBox([this](uint8_t id) { OpenGLClick(id); }, check, list);
    // It has no handler because it only reports: Prepare sets it from HasGLSL and ShowVideoPage
    // disables it.
    GLSLCheck = new TLCheckBox(nullptr, check, list);

    // A button without a handler serves as plain text here, and ShowControlsPage gives it its
    // caption.
    ScoresHint = new TLButton(255, nullptr, list);

    const TLColor grey{200, 200, 200, 0};
    // This has to follow the creation of the widgets, since it walks the list they were given.
    // Image buttons are skipped and so keep their own colour, such as the one set on the key
    // buttons above.
    for (int i = 0; i < list->Count(); ++i) {
        TLComponent* w = list->Get(i);
        if (dynamic_cast<TLBitButton*>(w) || dynamic_cast<TLDoubleButton*>(w)) continue;
        w->SetColor(grey);
    }
    // Bindings must hold usable keys before the screen is first opened, because ApplyControls and
    // GetBindings can be called without Prepare.
    LoadControls();
}

TLControlsForm::~TLControlsForm() {
    FreeWidgets();
    KeyPrompt.reset();
}

void TLControlsForm::LoadControls() {
    if (Config) Bindings = ReadBindings(*Config);
    else Bindings = DefaultBindings;
}

void TLControlsForm::SaveControls() {
    if (Config) WriteBindings(*Config, Bindings);
}

// The result indexes Bindings, so it is forced into 0 to 2. An ItemIndex of -1, for example,
// counts as the first player.
int TLControlsForm::SelectedPlayer() const {
    return std::clamp<int>(PlayerList->ItemIndex, 0, 2);
}

// Config must exist here, as it is read without a check. The flags are cleared before ShowPage(0),
// and that call also resets Done, which lets the loop in Execute start.
void TLControlsForm::Prepare() {
    NeedsRestart = false;
    LoadControls();
    ResolutionChosen = false;
    LanguageChosen = false;
    FullScreenClicked = false;
    AudioTouched = false;
    Saved = false;
    // Both lists are built again when their page is first shown in this
    // opening, so a choice that was cancelled earlier is never stored.
    ResolutionList->Clear();
    LanguageList->Clear();

    FullScreenCheck->SetChecked(Blitter && Blitter->GetFullScreen());
    // The box stays off when there is no sound device, whatever the configuration says.
    AudioCheck->SetChecked(false);
    OpenGLCheck->SetChecked(Config->GetValue("Options/Video/OpenGL", true));
    GLSLCheck->SetChecked(HasGLSL);
    if (SoundReady)
        AudioCheck->SetChecked(Config->GetValue("Options/Audio/Enabled", DefaultSoundEnabled));

    int32_t sound, music;
    // With sound on, the sliders show the volumes in use. With it off they show the stored ones.
    if (SoundEnabled && Beeper) {
        sound = Beeper->GetSoundVolume();
        music = Beeper->GetMusicVolume();
    } else {
        sound = Config->GetValue("Options/Audio/SoundVolume", DefaultSoundVolume);
        music = Config->GetValue("Options/Audio/MusicVolume", DefaultMusicVolume);
    }
    SoundSlider->SetPosition(VolumeToSlider(sound, SoundSlider->BarLength));
    MusicSlider->SetPosition(VolumeToSlider(music, MusicSlider->BarLength));

    // The order of the items is the page number that ShowPage switches on, so a new page needs its
    // item and its case at the same position.
    PageList->Clear();
    PageList->AddItem(rcontrols, nullptr);
    PageList->AddItem(rvideo, nullptr);
    PageList->AddItem(raudio, nullptr);
    PageList->AddItem(rlanguage, nullptr);
    PageList->SetPos(320, 250);
    ShowPage(0);
}

void TLControlsForm::Execute() {
    Prepare();
    while (!Done) ProcessEvents();
    Finish();
}

void TLControlsForm::Finish() {
    // Only OK keeps bindings changed on this opening; Cancel and Escape go
    // back to the stored ones.
    if (!Saved) LoadControls();
}

// Does nothing while GameSetup has no players. Otherwise the current Bindings are copied, so this
// belongs after Finish, when cancelled changes are gone.
void TLControlsForm::ApplyControls() {
    if (GameSetup.PlayerCount == 0) return;
    for (int i = 0; i < 3; ++i) GameSetup.Players[i].Keys = Bindings[i];
    // Players 4 and 5 are always computer players: codes no key produces.
    uint16_t code = 0xFFFF;
    // The codes count down across both players, so no two actions share one. With six keys each,
    // index 3 gets 0xFFFF to 0xFFFA and index 4 gets 0xFFF9 to 0xFFF4.
    for (int p = 3; p <= 4; ++p)
        for (int k = 0; k < TPlayerKeys::Count; ++k) GameSetup.Players[p].Keys.Set(k, code--);
}

// --- pages -----------------------------------------------------------------

void TLControlsForm::ShowPage(uint8_t page) {
    switch (page) {
        case 0: ShowControlsPage(); break;
        case 1: ShowVideoPage(); break;
        case 2: ShowAudioPage(); break;
        case 3: ShowLanguagePage(); break;
        default: break;
    }
}

// OkButton and CancelButton are image buttons and stay visible on every page, which is why only
// ShowControlsPage, the first page of each opening, places them.
void TLControlsForm::HidePages() {
    for (int i = 0; i < Widgets->Count(); ++i) {
        TLComponent* w = Widgets->Get(i);
        if (w == PageList || dynamic_cast<TLBitButton*>(w) || dynamic_cast<TLDoubleButton*>(w))
            continue;
        w->Visible = false;
    }
    // The first loop passes over the key buttons because they have the same type as OK and Cancel,
    // so they are hidden here by name.
    for (int i = 0; i < 6; ++i) {
        KeyButtons[i]->Visible = false;
        KeyLabels[i]->SetVisible(false);
    }
}

void TLControlsForm::ShowControlsPage() {
    HidePages();
    // OK and Cancel leave Done set. Without this reset the next Execute would end before handling
    // an event.
    Done = false;
    PlayerList->Clear();
    for (int p = 1; p <= 3; ++p) PlayerList->AddItem(JoinTexts({rplayer, std::to_string(p)}), nullptr);
    ScoresHint->Place(600, 520, JoinTexts({rscores, ": ", "F1"}), false);

    // The order here is the key index used by TPlayerKeys: up, down, right, left, change, fire.
    // Each button sits 7 points above its label, for example 293 against 300.
    const std::string* captions[6] = {&krup, &krdown, &krright, &krleft, &rchange, &rfire};
    static constexpr int16_t LabelY[6] = {300, 345, 390, 430, 475, 520};
    static constexpr int16_t ButtonY[6] = {293, 338, 383, 423, 468, 513};
    for (int i = 0; i < 6; ++i) {
        KeyLabels[i]->Place(320, LabelY[i], JoinTexts({*captions[i], ": "}));
        KeyButtons[i]->Place(420, ButtonY[i], "", false);
    }
    OkButton->Place(110, 300, rsave, false);
    CancelButton->Place(782, 317, rcancel, false);
    ShowKeyCaptions(Bindings[SelectedPlayer()]);
    PlayerList->SetPos(600, 300);
}

void TLControlsForm::ShowVideoPage() {
    HidePages();
    // The list is built anew on each visit until the user picks a row. After that it is left
    // alone, so changing pages does not lose the choice.
    if (!ResolutionChosen) {
        ResolutionList->Clear();
        int32_t wantX = Config->GetValue("Options/Video/ResX", int32_t(ResX));
        int32_t wantY = Config->GetValue("Options/Video/ResY", int32_t(ResY));
        int selected = -1;
        for (const std::string& mode : AvailableModes) {
            int row = ResolutionList->AddItem(mode, nullptr);
            uint16_t w = 0, h = 0;
            try {
                // A mode that cannot be parsed keeps its row in the list but is never preselected.
                ParseResolution(mode, w, h);
            } catch (const std::exception&) {
                continue;
            }
            if (w == wantX && h == wantY) selected = row;
        }
        if (selected >= 0) ResolutionList->SetItemIndex(selected);
    }
    ResolutionList->SetPos(600, 300);
    FullScreenCheck->Place(320, 300, rfullscreen);
    OpenGLCheck->Place(320, 350, "OpenGL");
    GLSLCheck->SetEnabled(false);
    GLSLCheck->Place(320, 400, "GLSL");
}

void TLControlsForm::ShowAudioPage() {
    HidePages();
    SoundSlider->Place(320, 300, rsound);
    MusicSlider->Place(320, 345, rmusic);
    AudioCheck->Place(320, 490, rsound);
}

void TLControlsForm::ShowLanguagePage() {
    HidePages();
    std::string stored = Config->GetValue("Options/Language/Code", "");
    // As with the resolutions, a row the user picked survives a change of page. Row 0 is the
    // system language and stays selected when the stored code matches no file.
    if (!LanguageChosen) {
        LanguageList->Clear();
        LanguageList->AddItem(rsystem, nullptr);
        int selected = 0;
        for (const std::string& file : Languages) {
            // "rsunit." + code + ".mo"
            const std::string prefix = "rsunit.", suffix = ".mo";
            // Prefix and suffix take 10 characters, so a name must be longer to hold a code.
            // "rsunit.de.mo" has 12, and the 2 characters from position 7 give "de".
            if (file.size() <= prefix.size() + suffix.size()) continue;
            std::string code =
                file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
            int row = LanguageList->AddItem(code, nullptr);
            if (selected == 0 && !stored.empty() && code == stored) selected = row;
        }
        LanguageList->SetItemIndex(selected);
    }
    LanguageList->SetPos(320, 300);
}

// --- key bindings ----------------------------------------------------------

void TLControlsForm::ShowKeyCaptions(const TPlayerKeys& keys) {
    for (int i = 0; i < 6; ++i) KeyButtons[i]->SetCaption(KeyName(keys.At(i)));
}

std::string TLControlsForm::KeyCaption(int index) const {
    if (index < 0 || index > 5) return {};
    return KeyButtons[index]->Caption;
}

void TLControlsForm::SetKey(int action, uint16_t code) {
    // Actions count from 1, and others are ignored. The change stays in Bindings until OK writes
    // it to the configuration.
    if (action < 1 || action > 6) return;
    TPlayerKeys& keys = Bindings[SelectedPlayer()];
    keys.Set(action - 1, code);
    ShowKeyCaptions(keys);
}

void TLControlsForm::KeyButtonClick(uint8_t id) {
    // Blocks until a key is pressed. Passing this form lets the prompt redraw the screen beneath
    // it, before and after.
    uint16_t code = KeyPrompt->Execute(500, 450, this);
    if (code == SDLK_ESCAPE) return;  // Escape can never be bound
    SetKey(id, code);
}

// The row argument is unused: SelectedPlayer reads ItemIndex, so the list must have updated it
// before calling this.
void TLControlsForm::PlayerSelect(uint8_t) { ShowKeyCaptions(Bindings[SelectedPlayer()]); }

// --- video -----------------------------------------------------------------

void TLControlsForm::ResolutionSelect(uint8_t) {
    // The running screen keeps its size. SaveVideo stores the new one on OK, and it needs a
    // restart to apply.
    ResolutionChosen = true;
    NeedsRestart = true;
}

void TLControlsForm::FullScreenClick(uint8_t) {
    FullScreenClicked = true;
    if (!Blitter) {
        NeedsRestart = true;
        return;
    }
    // Only a switch that left the screen as it was needs a restart; the 2-D
    // back end answers false when it opened the mode anew, which did switch.
    const TLGraphic* oldScreen = Screen;
    // Both values must be taken before the toggle, which may replace Screen. The old pointer is
    // only compared afterwards, never followed.
    const bool wasFull = Blitter->GetFullScreen();
    bool switched = Blitter->ToggleFullScreen(Screen) || Screen != oldScreen ||
                    Blitter->GetFullScreen() != wasFull;
    if (!switched) NeedsRestart = true;
}

void TLControlsForm::OpenGLClick(uint8_t) {
    Config->SetValue("Options/Video/OpenGL", OpenGLCheck->Checked);
    NeedsRestart = true;
}

// --- audio -----------------------------------------------------------------

void TLControlsForm::AudioClick(uint8_t) {
    // Without a device the click is undone, and AudioTouched stays false so that OK stores
    // nothing.
    if (!SoundReady || !Beeper) {
        AudioCheck->SetChecked(false);
        return;
    }
    AudioTouched = true;
    SoundEnabled = AudioCheck->Checked;
    if (SoundEnabled) {
        // Slider moves made while sound was off never reached Beeper. The positions are handed
        // over before the music starts, so that it plays at the volume shown.
        Beeper->SetMusicVolume(SliderToVolume(MusicSlider->Position));
        Beeper->SetSoundVolume(SliderToVolume(SoundSlider->Position));
        PlayMenuMusic();
    } else {
        Beeper->PauseMusic();
    }
}

void TLControlsForm::SoundVolumeChange(uint16_t position) {
    // With sound off the slider moves but nothing is applied. AudioClick picks up its position
    // when sound comes back on.
    if (!SoundEnabled || !Beeper) return;
    AudioTouched = true;
    Beeper->SetSoundVolume(SliderToVolume(position));
}

void TLControlsForm::MusicVolumeChange(uint16_t position) {
    if (!SoundEnabled || !Beeper) return;
    AudioTouched = true;
    Beeper->SetMusicVolume(SliderToVolume(position));
}

// --- language --------------------------------------------------------------

void TLControlsForm::LanguageSelect(uint8_t) {
    LanguageChosen = true;
    NeedsRestart = true;
}

// --- OK and Cancel -----------------------------------------------------------

void TLControlsForm::SaveVideo() {
    std::string row = ResolutionList->SelectedText();
    // Prepare empties the list, so it has no rows unless the video page was shown in this opening.
    if (ResolutionList->Count() == 0 ||
        std::find(Resolutions.begin(), Resolutions.end(), row) == Resolutions.end())
        return;
    if (FullScreenClicked) Config->SetValue("Options/Video/FullScreen", FullScreenCheck->Checked);
    if (ResolutionChosen) {
        uint16_t w = ResX, h = ResY;
        // Parsing comes before either write, so a failure leaves the stored width and height as
        // the pair they were.
        try {
            ParseResolution(row, w, h);
        } catch (const std::exception&) {
            return;
        }
        Config->SetValue("Options/Video/ResX", int32_t(w));
        Config->SetValue("Options/Video/ResY", int32_t(h));
    }
}

void TLControlsForm::SaveAudio() {
    // Without an audio device the box cannot be switched, so there is nothing
    // the user changed here.
    if (!SoundReady || !Beeper || !AudioTouched) return;
    Config->SetValue("Options/Audio/Enabled", AudioCheck->Checked);
    Config->SetValue("Options/Audio/MusicVolume", Beeper->GetMusicVolume());
    Config->SetValue("Options/Audio/SoundVolume", Beeper->GetSoundVolume());
}

void TLControlsForm::SaveLanguage() {
    // Without the flag, a stored code whose file is not in Languages, shown as row 0, would be
    // overwritten by an OK that never touched the language.
    if (!LanguageChosen || LanguageList->Count() == 0) return;
    std::string code = LanguageList->ItemIndex == 0 ? std::string() : LanguageList->SelectedText();
    // A failed write is dropped here, since an exception would leave OkClick before Saved and Done
    // are set and keep the screen open.
    try {
        Config->SetValue("Options/Language/Code", code);
    } catch (const std::exception&) {
    }
}

void TLControlsForm::OkClick(uint8_t) {
    // The message box, when shown, runs its own loop, so storing starts after the user has closed
    // it.
    if (NeedsRestart) ShowMessage(llStatus, rrestart, true);
    SaveControls();
    SaveVideo();
    SaveAudio();
    SaveLanguage();
    // Set after the Save calls, because Finish takes it as the sign that Bindings may be kept.
    Saved = true;
    Done = true;
}

void TLControlsForm::CancelClick(uint8_t) {
    Done = true;
    if (SoundReady && Beeper) {
        // Remembered before SoundEnabled is overwritten, to tell whether the music has to be
        // started again below.
        bool wasOn = SoundEnabled;
        SoundEnabled = Config->GetValue("Options/Audio/Enabled", DefaultSoundEnabled);
        if (SoundEnabled) {
            Beeper->SetSoundVolume(Config->GetValue("Options/Audio/SoundVolume", DefaultSoundVolume));
            Beeper->SetMusicVolume(Config->GetValue("Options/Audio/MusicVolume", DefaultMusicVolume));
            // Music paused by switching sound off on this screen plays again.
            if (!wasOn) PlayMenuMusic();
        } else {
            // Reached when the stored setting is off, so music started by switching sound on here
            // falls silent again.
            Beeper->StopMusic();
        }
    }
    // Comparing the real mode with the stored one handles repeated clicks. If full screen is
    // stored, one click leaves a window and is toggled back, while two clicks have already
    // restored it.
    if (FullScreenClicked && Blitter &&
        Config->GetValue("Options/Video/FullScreen", true) != Blitter->GetFullScreen())
        Blitter->ToggleFullScreen(Screen);
}

}  // namespace zf

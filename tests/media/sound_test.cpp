// The sound player on the dummy audio driver, the effect table and the music.
#include <SDL_mixer.h>

#include <filesystem>

#include "media/loader.h"
#include "media/sound.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/random.h"
#include "testimages.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // never a real sound card in the tests
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        SoundDir = dir.str();
        GfxDir = dir.str();
        savedBox = ShowMessageProc;
        ShowMessageProc = [this](uint8_t level, const std::string& text, bool logIt) {
            messages.push_back(text);
            EXPECT_EQ(level, 2);
            EXPECT_TRUE(logIt);
        };
    }
    // The start of the audio as the program does it.
    void StartAudio(bool enabled) {
        SoundList = new TLSoundList;
        MusicList = new TLMusicList;
        Beeper = new TLBeeperSDL(44100, 2, 2048);
        SoundEnabled = enabled;
        SoundReady = Beeper->Initialize();
    }
    void TearDown() override {
        FreeResources();
        ShowMessageProc = savedBox;
        SoundEnabled = SoundReady = false;
        SDL_Quit();
    }
    void WriteEffects() {
        for (const char* name : SoundFiles) testimg::WriteWAV(dir.str() + name);
    }

    testimg::TempDir dir;
    std::vector<std::string> messages;
    std::function<void(uint8_t, const std::string&, bool)> savedBox;
};

TEST_F(SoundTest, TheDeviceOpensOnceWithTheConfiguredValues) {
    StartAudio(true);
    EXPECT_TRUE(SoundReady);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);  // opened once
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_TRUE(Beeper->Initialize());
    EXPECT_FALSE(Beeper->OpenAudio(22050, 1, 1024));  // never reopened with other values
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(Beeper->GetSoundVolume(), 64);
    EXPECT_EQ(Beeper->GetMusicVolume(), 128);
    Beeper->SetSoundVolume(100);
    Beeper->SetMusicVolume(30);
    EXPECT_EQ(Beeper->GetSoundVolume(), 100);
    EXPECT_EQ(Beeper->GetMusicVolume(), 30);
    delete Beeper;
    Beeper = nullptr;
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0);  // closed by the player
}

TEST_F(SoundTest, AllEffectsLoadInTableOrder) {
    WriteEffects();
    StartAudio(true);
    LoadSounds();
    ASSERT_EQ(SoundList->Count(), 11);
    for (int i = 0; i < 11; ++i) {
        ASSERT_NE(SoundList->GetSound(i), nullptr);
        EXPECT_EQ(SoundList->GetSound(i)->FileName, dir.str() + SoundFiles[i]);
        EXPECT_NE(SoundList->GetSound(i)->Data, nullptr) << i;
    }
    EXPECT_EQ(SoundList->GetSound(SoundList->Count() - 1)->FileName, dir.str() + "gun2.ogg");
    EXPECT_EQ(SoundList->GetSound(11), nullptr);
    EXPECT_EQ(SoundList->GetSound(-1), nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(Loader, nullptr);
    EXPECT_TRUE(Beeper->PlaySound(SoundList->GetSound(SoundGun0), -1));
}

TEST_F(SoundTest, AMissingEffectIsReportedAndKeepsItsPlace) {
    WriteEffects();
    std::filesystem::remove(dir.str() + "click.ogg");
    StartAudio(true);
    LoadSounds();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "File not found: " + dir.str() + "click.ogg");
    ASSERT_EQ(SoundList->Count(), 11);
    EXPECT_EQ(SoundList->GetSound(SoundClick)->Data, nullptr);
    EXPECT_EQ(SoundList->GetSound(SoundGiggle0)->FileName, dir.str() + "giggle0.ogg");
    EXPECT_EQ(SoundList->GetSound(SoundList->Count() - 1)->FileName, dir.str() + "gun2.ogg");
    EXPECT_FALSE(Beeper->PlaySound(SoundList->GetSound(SoundClick), -1));
    PlaySoundEffect(SoundList->GetSound(SoundClick));  // plays nothing, quietly
    PlaySoundEffect(nullptr);
}

TEST_F(SoundTest, MusicCountStopsAtTheFirstGap) {
    testimg::WriteWAV(dir.str() + "music0.ogg");
    testimg::WriteMOD(dir.str() + "music1.mod");
    testimg::WriteWAV(dir.str() + "music3.mid");
    StartAudio(true);
    LoadSounds();
    ASSERT_EQ(MusicList->Count(), 2);
    EXPECT_EQ(MusicList->GetMusic(0)->FileName, dir.str() + "music0.ogg");
    EXPECT_EQ(MusicList->GetMusic(1)->FileName, dir.str() + "music1.mod");
    EXPECT_NE(MusicList->GetMusic(1)->Data, nullptr);
    EXPECT_EQ(MusicList->GetMusic(0)->Data, nullptr);  // not a real Ogg: an entry that plays nothing
    EXPECT_FALSE(Beeper->PlayMusic(MusicList->GetMusic(0)));
    EXPECT_EQ(MusicList->GetMusic(2), nullptr);
}

TEST_F(SoundTest, RandomMusicNeedsASecondTrack) {
    testimg::WriteMOD(dir.str() + "music0.mod");
    StartAudio(true);
    LoadSounds();
    ASSERT_EQ(MusicList->Count(), 1);
    PlayRandomMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    PlayMenuMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    PlayRandomMusic();  // the menu music goes on
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(SoundTest, SilentWithoutMusicOrWhenSwitchedOff) {
    WriteEffects();
    testimg::WriteMOD(dir.str() + "music0.mod");
    testimg::WriteMOD(dir.str() + "music1.mod");
    StartAudio(false);
    LoadSounds();
    EXPECT_EQ(SoundList->Count(), 11);  // loaded all the same
    EXPECT_EQ(MusicList->Count(), 2);
    PlayMenuMusic();
    PlayRandomMusic();
    PlaySoundEffect(SoundList->GetSound(SoundGun0));
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);

    SoundEnabled = true;
    RandSeed(7);
    PlayRandomMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    FreeResources();  // stops the music and every channel before the device closes
    EXPECT_EQ(Beeper, nullptr);
    EXPECT_EQ(SoundList, nullptr);
    EXPECT_EQ(MusicList, nullptr);
}

TEST_F(SoundTest, NoMusicFilesMeansSilenceWithoutAnError) {
    StartAudio(true);
    LoadSounds();
    EXPECT_EQ(MusicList->Count(), 0);
    PlayMenuMusic();
    PlayRandomMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(messages.size(), 11u);  // only the effects are reported
}

}  // namespace
}  // namespace zf

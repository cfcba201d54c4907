// The sound player on the dummy audio driver, the effect table and the music.
#include <SDL_mixer.h>

#include <filesystem>

#include "media/loader.h"
#include "media/sound.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/random.h"
#include "testimages.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

// Sound and image folders both point to the temporary folder, and message boxes are collected
// instead of shown. StartAudio is left to the tests, since they differ in whether sound is enabled
// and one opens the device itself.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver that is already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // never a real sound card in the tests
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        SoundDir = dir.str();
        GfxDir = dir.str();
        savedBox = ShowMessageProc;
        // The lambda holds this fixture's address, so TearDown has to put the saved procedure back
        // before the fixture is destroyed.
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
        // Sounds and device are released before SDL_Quit shuts the library down.
        FreeResources();
        ShowMessageProc = savedBox;
        SoundEnabled = SoundReady = false;
        SDL_Quit();
    }
    void WriteEffects() {
        // The files hold WAV data under their table names; effects are recognised by content, so
        // they load all the same.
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
    // Mix_QuerySpec returns how often the device has been opened. It must still be 1 after the
    // second Initialize and the refused OpenAudio below, and 0 after the delete.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);  // opened once
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_TRUE(Beeper->Initialize());
    EXPECT_FALSE(Beeper->OpenAudio(22050, 1, 1024));  // never reopened with other values
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 44100);
    // The two volumes start at different values and are kept apart: setting one to 100 and the
    // other to 30 leaves both as set.
    EXPECT_EQ(Beeper->GetSoundVolume(), 64);
    EXPECT_EQ(Beeper->GetMusicVolume(), 128);
    Beeper->SetSoundVolume(100);
    Beeper->SetMusicVolume(30);
    EXPECT_EQ(Beeper->GetSoundVolume(), 100);
    EXPECT_EQ(Beeper->GetMusicVolume(), 30);
    delete Beeper;
    // TearDown still calls FreeResources, which must not meet the deleted player.
    Beeper = nullptr;
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0);  // closed by the player
}

TEST_F(SoundTest, AudioOptionsNoDeviceWorksWithGiveWayToTheirDefaults) {
    struct Case {
        const char* frequency;  // nullptr: not in the file
        const char* channels;
        const char* chunk;
        TAudioSpec want;
        const char* warned;  // the option whose value was refused, or nullptr
    };
    // The values sit on both sides of the limits: 8000 and 192000 Hz pass, 7999 and 192001 do not;
    // a chunk of 256 passes, 255 does not. Only the refused option falls back, so 192001/1/1024
    // becomes 44100/1/1024. Text that is no number, such as "fast", gives the default without a
    // warning.
    const Case cases[] = {
        {"22050", "1", "512", {22050, 1, 512}, nullptr},
        {"8000", "2", "256", {8000, 2, 256}, nullptr},
        {"192000", "1", "8192", {192000, 1, 8192}, nullptr},
        {nullptr, nullptr, nullptr, {44100, 2, 2048}, nullptr},
        {"fast", "2", "2048", {44100, 2, 2048}, nullptr},
        {"10", "2", "2048", {44100, 2, 2048}, "Options/Audio/Frequency = 10 "},
        {"7999", "2", "2048", {44100, 2, 2048}, "Options/Audio/Frequency = 7999 "},
        {"192001", "1", "1024", {44100, 1, 1024}, "Options/Audio/Frequency = 192001 "},
        {"-44100", "2", "2048", {44100, 2, 2048}, "Options/Audio/Frequency = -44100 "},
        {"44100", "0", "2048", {44100, 2, 2048}, "Options/Audio/Channels = 0 "},
        {"44100", "255", "2048", {44100, 2, 2048}, "Options/Audio/Channels = 255 "},
        {"44100", "2", "255", {44100, 2, 2048}, "Options/Audio/ChunkSize = 255 "},
        {"44100", "2", "65536", {44100, 2, 2048}, "Options/Audio/ChunkSize = 65536 "},
        {"44100", "2", "2147483647", {44100, 2, 2048}, "Options/Audio/ChunkSize = 2147483647 "},
    };
    LogFile = dir.str() + "log.txt";
    for (const Case& k : cases) {
        // Each case starts without a log file. If nothing is logged, the file stays absent, fopen
        // fails below and log remains empty, which is what the cases without a warning expect.
        std::remove(LogFile.c_str());
        Config = std::make_unique<TXMLConfig>();
        if (k.frequency) Config->SetValue("Options/Audio/Frequency", std::string(k.frequency));
        if (k.channels) Config->SetValue("Options/Audio/Channels", std::string(k.channels));
        if (k.chunk) Config->SetValue("Options/Audio/ChunkSize", std::string(k.chunk));
        const TAudioSpec got = ReadAudioSpec();
        const std::string label = std::string(k.frequency ? k.frequency : "-") + "/" +
                                  (k.channels ? k.channels : "-") + "/" + (k.chunk ? k.chunk : "-");
        EXPECT_EQ(got.Frequency, k.want.Frequency) << label;
        EXPECT_EQ(got.Channels, k.want.Channels) << label;
        EXPECT_EQ(got.ChunkSize, k.want.ChunkSize) << label;
        std::string log;
        if (std::FILE* f = std::fopen(LogFile.c_str(), "rb")) {
            char buf[512];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) log.append(buf, n);
            std::fclose(f);
        }
        if (k.warned) {
            // The strings in warned end with a space, so the parts join to "Frequency = 10 is not
            // usable, using ".
            EXPECT_NE(log.find(std::string("WARNING: Audio option ") + k.warned + "is not usable, using "),
                      std::string::npos)
                << label << ": " << log;
        } else {
            EXPECT_EQ(log, "") << label;
        }
    }
    // The device opens with what was read: a ten-hertz file plays at 44100 Hz.
    Config->SetValue("Options/Audio/Frequency", int32_t(10));
    // Config still holds the last case, so the chunk size of 2147483647 is refused here together
    // with the new frequency.
    const TAudioSpec spec = ReadAudioSpec();
    // The constructor alone opens the device; Initialize is not called here.
    Beeper = new TLBeeperSDL(spec.Frequency, spec.Channels, spec.ChunkSize);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 44100);
    // The fixture's TearDown leaves these two globals alone, so the test clears them itself.
    Config.reset();
    LogFile.clear();
}

TEST_F(SoundTest, AllEffectsLoadInTableOrder) {
    WriteEffects();
    StartAudio(true);
    LoadSounds();
    ASSERT_EQ(SoundList->Count(), 11);
    for (int i = 0; i < 11; ++i) {
        ASSERT_NE(SoundList->GetSound(i), nullptr);
        // The Sound constants are used as list positions, so the list has to follow the order of
        // SoundFiles exactly.
        EXPECT_EQ(SoundList->GetSound(i)->FileName, dir.str() + SoundFiles[i]);
        EXPECT_NE(SoundList->GetSound(i)->Data, nullptr) << i;
    }
    EXPECT_EQ(SoundList->GetSound(SoundList->Count() - 1)->FileName, dir.str() + "gun2.ogg");
    EXPECT_EQ(SoundList->GetSound(11), nullptr);
    EXPECT_EQ(SoundList->GetSound(-1), nullptr);
    EXPECT_TRUE(messages.empty());
    // The test made no loader itself; one is there once the sounds are loaded.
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
    // The missing file still gets an entry, only without data. Without it every later sound would
    // move down one place and its constant would select the wrong effect.
    EXPECT_EQ(SoundList->GetSound(SoundClick)->Data, nullptr);
    EXPECT_EQ(SoundList->GetSound(SoundGiggle0)->FileName, dir.str() + "giggle0.ogg");
    EXPECT_EQ(SoundList->GetSound(SoundList->Count() - 1)->FileName, dir.str() + "gun2.ogg");
    EXPECT_FALSE(Beeper->PlaySound(SoundList->GetSound(SoundClick), -1));
    PlaySoundEffect(SoundList->GetSound(SoundClick));  // plays nothing, quietly
    PlaySoundEffect(nullptr);
}

// The numbers are tried from 0 upwards: 0 and 1 exist, 2 does not, so music3.mid is not reached
// and the count is 2. A file counts by being there, even when it cannot be played.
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
    // With a single track there is nothing to choose from, so the call neither starts music nor
    // disturbs what is playing.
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
    // The switch acts when something is played, not when it is loaded. Turning SoundEnabled on
    // further down is therefore enough, without loading again.
    StartAudio(false);
    LoadSounds();
    EXPECT_EQ(SoundList->Count(), 11);  // loaded all the same
    EXPECT_EQ(MusicList->Count(), 2);
    PlayMenuMusic();
    PlayRandomMusic();
    PlaySoundEffect(SoundList->GetSound(SoundGun0));
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // Channel -1 asks for the number of channels playing, over all of them.
    EXPECT_EQ(Mix_Playing(-1), 0);

    SoundEnabled = true;
    // A fixed seed makes the choice of track repeatable.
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
    // None of the effect files was written, so each of the 11 gives one message; a twelfth would
    // come from the music.
    EXPECT_EQ(messages.size(), 11u);  // only the effects are reported
}

}  // namespace
}  // namespace zf

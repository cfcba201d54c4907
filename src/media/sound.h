#pragma once
// Sound effects and music on SDL_mixer, the fixed table of effect files, and
// the release of all media at shut-down.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zf {

// One loaded sound effect: the mixer's sample (null when the file is missing or
// could not be decoded, which plays nothing) and the file it came from.
class TLSound {
public:
    TLSound(void* data, std::string fileName) : Data(data), FileName(std::move(fileName)) {}
    virtual ~TLSound();
    TLSound(const TLSound&) = delete;
    TLSound& operator=(const TLSound&) = delete;

    void* Data;  // Mix_Chunk* (Mix_Music* in TLMusic)
    std::string FileName;
};

// One loaded music track; Data holds the mixer's music.
class TLMusic : public TLSound {
public:
    using TLSound::TLSound;
    ~TLMusic() override;
};

// An ordered list that owns its entries.
class TLBeeperList {
public:
    virtual ~TLBeeperList() = default;
    int32_t Count() const { return int32_t(Items.size()); }

protected:
    std::vector<std::unique_ptr<TLSound>> Items;
};

class TLSoundList : public TLBeeperList {
public:
    // The entry at i, or null when i is outside the list.
    TLSound* GetSound(int32_t i) const;
    void Add(TLSound* sound);  // takes ownership
};

class TLMusicList : public TLBeeperList {
public:
    TLMusic* GetMusic(int32_t i) const;
    void Add(TLMusic* music);  // takes ownership
};

// The abstract sound player. Channel -1 means all channels (or the first free
// one where a sound starts). Volumes are 0..128.
class TLBeeper {
public:
    virtual ~TLBeeper() = default;
    virtual int32_t GetMusicVolume() = 0;
    virtual int32_t GetSoundVolume() = 0;
    virtual void SetMusicVolume(int32_t v) = 0;
    virtual void SetSoundVolume(int32_t v) = 0;
    // Whether the audio device is open (it is opened once, by the constructor).
    virtual bool Initialize() = 0;
    // Opens the mixer when it is not open yet; true when it is open with these
    // values (an open device is never reopened with other values).
    virtual bool OpenAudio(int32_t frequency, int32_t channels, int32_t chunkSize) = 0;
    virtual TLMusic* LoadMusic(const std::string& fileName) = 0;
    virtual TLSound* LoadSound(const std::string& fileName) = 0;
    virtual bool PlayMusic(TLMusic* m) = 0;
    virtual bool PlaySound(TLSound* s, int32_t channel) = 0;
    virtual void StopMusic() = 0;
    virtual void StopSound(int32_t channel) = 0;
    virtual void PauseMusic() = 0;
    virtual void PauseSound(int32_t channel) = 0;
    virtual void FadeOutMusic(int32_t ms) = 0;
    virtual void FadeOutSound(int32_t channel, int32_t ms) = 0;
    virtual void FadeInMusic(TLMusic* m, int32_t ms) = 0;
    virtual void FadeInSound(TLSound* s, int32_t channel, int32_t ms) = 0;
    virtual void FreeMusic(TLMusic* m) = 0;
    virtual void FreeSound(TLSound* s) = 0;
};

// How the mixer opens the device, from "Options/Audio/Frequency", "/Channels"
// and "/ChunkSize". A value no sound device works with (a frequency outside
// 8000 to 192000 Hz, other than 1 or 2 channels, a chunk outside 256 to 8192
// samples) is logged and gives way to its default: a ten-hertz device would
// take minutes to play out one chunk, and closing it waits for that.
struct TAudioSpec {
    int32_t Frequency = 44100;
    int32_t Channels = 2;
    int32_t ChunkSize = 2048;
};
TAudioSpec ReadAudioSpec();

// The player on SDL_mixer: signed 16-bit little-endian samples.
class TLBeeperSDL : public TLBeeper {
public:
    // Opens the device; throws std::runtime_error with SDL's text on failure.
    // Sets every channel's volume to 64 and the music volume to 128.
    TLBeeperSDL(int32_t frequency, int32_t channels, int32_t chunkSize);
    ~TLBeeperSDL() override;  // closes the device

    int32_t GetMusicVolume() override;
    int32_t GetSoundVolume() override;
    void SetMusicVolume(int32_t v) override;
    void SetSoundVolume(int32_t v) override;
    bool Initialize() override;
    bool OpenAudio(int32_t frequency, int32_t channels, int32_t chunkSize) override;
    TLMusic* LoadMusic(const std::string& fileName) override;
    TLSound* LoadSound(const std::string& fileName) override;
    bool PlayMusic(TLMusic* m) override;
    bool PlaySound(TLSound* s, int32_t channel) override;
    void StopMusic() override;
    void StopSound(int32_t channel) override;
    void PauseMusic() override;
    void PauseSound(int32_t channel) override;
    void FadeOutMusic(int32_t ms) override;
    void FadeOutSound(int32_t channel, int32_t ms) override;
    void FadeInMusic(TLMusic* m, int32_t ms) override;
    void FadeInSound(TLSound* s, int32_t channel, int32_t ms) override;
    void FreeMusic(TLMusic* m) override;
    void FreeSound(TLSound* s) override;

private:
    bool Opened = false;
};

// Sound indices of SoundList.
constexpr int32_t SoundGun0 = 0;
constexpr int32_t SoundGun1 = 1;
constexpr int32_t SoundClick = 2;
constexpr int32_t SoundGiggle0 = 3;
constexpr int32_t SoundGiggle1 = 4;
constexpr int32_t SoundScream0 = 5;
constexpr int32_t SoundScream1 = 6;
constexpr int32_t SoundButtonHover = 7;
constexpr int32_t SoundButtonClick = 8;
constexpr int32_t SoundError = 9;
constexpr int32_t SoundBeam = 10;  // also the last entry: SoundList->Count() - 1

// The effect files in SoundDir, in index order.
extern const char* const SoundFiles[11];

extern TLBeeper* Beeper;         // null when the device failed to open
extern TLSoundList* SoundList;
extern TLMusicList* MusicList;
extern bool SoundReady;          // the device opened and sounds may be loaded
extern bool SoundEnabled;        // sound is switched on and working

// Loads the effects and the music (when SoundReady), then creates Loader.
void LoadSounds();
// Appends one effect to SoundList; a missing file is reported in a message box
// and keeps its place as an entry that plays nothing.
void LoadSoundFile(const std::string& fileName);
void PlaySoundEffect(TLSound* s);
void PlayMenuMusic();
// A random track other than the menu track; nothing with fewer than two tracks.
void PlayRandomMusic();
// Stops the sound, frees the sprite tables (what was loaded; nothing more is
// loaded), the lists, the player and the loader.
void FreeResources();

}  // namespace zf

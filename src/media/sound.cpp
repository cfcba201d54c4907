/*
 * Opens the SDL_mixer device, loads effects and music into two owning lists and plays from them.
 * LoadSounds fills SoundList in the order of SoundFiles and MusicList from numbered tracks, and
 * the play routines reach the mixer through Beeper. These globals may be null, and the play
 * routines test them, so the program can run silently. At the end FreeResources deletes the lists
 * before Beeper, because samples and music should be freed while the mixer is still open.
 */
#include "media/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <stdexcept>

#include "media/loader.h"
#include "platform/osfiles.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/random.h"

namespace zf {

TLBeeper* Beeper = nullptr;
TLSoundList* SoundList = nullptr;
TLMusicList* MusicList = nullptr;
bool SoundReady = false;
bool SoundEnabled = false;

// The position is the index used by the constants in the header: "click.ogg" is entry 2,
// SoundClick. Change both together.
const char* const SoundFiles[11] = {"gun0.ogg",    "gun1.ogg",    "click.ogg",   "giggle0.ogg",
                                    "giggle1.ogg", "scream0.ogg", "scream1.ogg", "button0.ogg",
                                    "button1.ogg", "error.ogg",   "gun2.ogg"};

namespace {
constexpr Uint16 SampleFormat = AUDIO_S16LSB;  // 0x8010
}

// ------------------------------------------------------------------ entries

TLSound::~TLSound() {
    // SDL_mixer halts a channel that is still playing the chunk before freeing it.
    if (Data) Mix_FreeChunk(static_cast<Mix_Chunk*>(Data));
}

TLMusic::~TLMusic() {
    if (Data) Mix_FreeMusic(static_cast<Mix_Music*>(Data));
    Data = nullptr;  // not a chunk: the base has nothing left to free
}

TLSound* TLSoundList::GetSound(int32_t i) const {
    return (i >= 0 && i < Count()) ? Items[size_t(i)].get() : nullptr;
}

void TLSoundList::Add(TLSound* sound) { Items.emplace_back(sound); }

TLMusic* TLMusicList::GetMusic(int32_t i) const {
    // The downcast holds because Add accepts nothing but TLMusic.
    return (i >= 0 && i < Count()) ? static_cast<TLMusic*>(Items[size_t(i)].get()) : nullptr;
}

void TLMusicList::Add(TLMusic* music) { Items.emplace_back(music); }

// ------------------------------------------------------------------- player

namespace {

// Both limits are inclusive. The default is returned without a second test, so it must itself lie
// within them.
int32_t AudioOption(const char* name, int32_t def, int32_t low, int32_t high) {
    const std::string path = std::string("Options/Audio/") + name;
    const int32_t v = Config ? Config->GetValue(path, def) : def;
    if (v >= low && v <= high) return v;
    Log(llWarning, "Audio option " + path + " = " + std::to_string(v) + " is not usable, using " +
                       std::to_string(def));
    return def;
}

}  // namespace

TAudioSpec ReadAudioSpec() {
    TAudioSpec spec;
    spec.Frequency = AudioOption("Frequency", spec.Frequency, 8000, 192000);
    spec.Channels = AudioOption("Channels", spec.Channels, 1, 2);
    spec.ChunkSize = AudioOption("ChunkSize", spec.ChunkSize, 256, 8192);
    return spec;
}

TLBeeperSDL::TLBeeperSDL(int32_t frequency, int32_t channels, int32_t chunkSize) {
    // After a throw here the destructor does not run, so there is no device to close.
    if (Mix_OpenAudio(frequency, SampleFormat, channels, chunkSize) != 0) throw std::runtime_error(Mix_GetError());
    Opened = true;
    Mix_Volume(-1, 64);
    Mix_VolumeMusic(128);
}

TLBeeperSDL::~TLBeeperSDL() {
    if (Opened) Mix_CloseAudio();
}

int32_t TLBeeperSDL::GetMusicVolume() { return Mix_VolumeMusic(-1); }
// A volume of -1 asks without changing anything; for channel -1 SDL_mixer answers with the average
// over its channels.
int32_t TLBeeperSDL::GetSoundVolume() { return Mix_Volume(-1, -1); }
void TLBeeperSDL::SetMusicVolume(int32_t v) { Mix_VolumeMusic(v); }
void TLBeeperSDL::SetSoundVolume(int32_t v) { Mix_Volume(-1, v); }

bool TLBeeperSDL::Initialize() {
    // The device was opened once, with the configured values; it stays so.
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    return Opened && Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

bool TLBeeperSDL::OpenAudio(int32_t frequency, int32_t channels, int32_t chunkSize) {
    if (Opened) {
        int f = 0, c = 0;
        Uint16 fmt = 0;
        // The chunk size is not compared, since Mix_QuerySpec does not report it. Asking for 22050
        // Hz on a device open at 44100 gives false and leaves the device as it is.
        return Mix_QuerySpec(&f, &fmt, &c) != 0 && f == frequency && c == channels;
    }
    if (Mix_OpenAudio(frequency, SampleFormat, channels, chunkSize) != 0) return false;
    Opened = true;
    return true;
}

TLMusic* TLBeeperSDL::LoadMusic(const std::string& fileName) {
    // The result is an entry even when loading fails; its Data is then null and PlayMusic returns
    // false for it.
    return new TLMusic(Mix_LoadMUS(fileName.c_str()), fileName);
}

TLSound* TLBeeperSDL::LoadSound(const std::string& fileName) {
    SDL_RWops* rw = SDL_RWFromFile(fileName.c_str(), "rb");
    // The 1 hands the stream to the mixer, which closes it on failure too.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    return new TLSound(chunk, fileName);
}

bool TLBeeperSDL::PlayMusic(TLMusic* m) {
    if (!m || !m->Data) return false;
    // A loop count of -1 repeats the track until it is stopped.
    return Mix_PlayMusic(static_cast<Mix_Music*>(m->Data), -1) >= 0;
}

bool TLBeeperSDL::PlaySound(TLSound* s, int32_t channel) {
    if (!s || !s->Data) return false;
    // Plays once, as 0 is the number of repeats. With channel -1 and none free, the mixer returns
    // -1 and the sound is dropped.
    return Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(s->Data), 0) >= 0;
}

void TLBeeperSDL::StopMusic() { Mix_HaltMusic(); }
void TLBeeperSDL::StopSound(int32_t channel) { Mix_HaltChannel(channel); }
void TLBeeperSDL::PauseMusic() { Mix_PauseMusic(); }
void TLBeeperSDL::PauseSound(int32_t channel) { Mix_Pause(channel); }
void TLBeeperSDL::FadeOutMusic(int32_t ms) { Mix_FadeOutMusic(ms); }
void TLBeeperSDL::FadeOutSound(int32_t channel, int32_t ms) { Mix_FadeOutChannel(channel, ms); }

void TLBeeperSDL::FadeInMusic(TLMusic* m, int32_t ms) {
    if (m && m->Data) Mix_FadeInMusic(static_cast<Mix_Music*>(m->Data), -1, ms);
}

void TLBeeperSDL::FadeInSound(TLSound* s, int32_t channel, int32_t ms) {
    // Unlike PlaySound this loops without end, so the caller has to stop or fade out the channel.
    if (s && s->Data) Mix_FadeInChannel(channel, static_cast<Mix_Chunk*>(s->Data), -1, ms);
}

// Not for entries that sit in a list: the list owns them and would delete them a second time.
void TLBeeperSDL::FreeMusic(TLMusic* m) { delete m; }
void TLBeeperSDL::FreeSound(TLSound* s) { delete s; }

// ----------------------------------------------------------------- routines

void LoadSoundFile(const std::string& fileName) {
    if (!SoundList) return;
    if (Beeper && FileExists(fileName)) {
        SoundList->Add(Beeper->LoadSound(fileName));
        return;
    }
    // The message is for missing files only; a file that exists while there is no Beeper becomes a
    // silent entry without a word.
    if (!FileExists(fileName)) ShowMessage(2, "File not found: " + fileName, true);
    // The entry keeps its place, so the fixed indices keep naming the same sounds.
    SoundList->Add(new TLSound(nullptr, fileName));
}

void LoadSounds() {
    if (SoundReady && Beeper && SoundList && MusicList) {
        for (const char* name : SoundFiles) LoadSoundFile(SoundDir + name);
        static const char* const kinds[3] = {".ogg", ".mod", ".mid"};
        // Counts up from music0 and ends at the first number without a file: with music0, music1
        // and music3 present, two tracks load. The list index thus equals the number in the name.
        // For one number .ogg is preferred to .mod, and .mod to .mid.
        for (int n = 0;; ++n) {
            std::string found;
            for (const char* kind : kinds) {
                const std::string path = SoundDir + "music" + std::to_string(n) + kind;
                if (FileExists(path)) {
                    found = path;
                    break;
                }
            }
            if (found.empty()) break;
            MusicList->Add(Beeper->LoadMusic(found));
        }
    }
    // Done with or without sound, so a Loader exists after this call in either case.
    delete Loader;
    Loader = new TLLoader;
}

void PlaySoundEffect(TLSound* s) {
    if (SoundEnabled && Beeper && s) Beeper->PlaySound(s, -1);
}

void PlayMenuMusic() {
    if (!SoundEnabled || !Beeper || !MusicList) return;
    TLMusic* m = MusicList->GetMusic(0);
    if (m) Beeper->PlayMusic(m);
}

void PlayRandomMusic() {
    if (!SoundEnabled || !Beeper || !MusicList || MusicList->Count() < 2) return;
    // Track 0 is the menu music, so the pick is shifted by one. The check above keeps the argument
    // of Random at 1 or more.
    const int32_t pick = 1 + Random(MusicList->Count() - 1);
    TLMusic* m = MusicList->GetMusic(pick);
    if (m) Beeper->PlayMusic(m);
}

void FreeResources() {
    // Stopped also when sound was switched off meanwhile: paused music still
    // holds its track.
    if (Beeper) {
        Beeper->StopMusic();
        Beeper->StopSound(-1);
    }
    // Only what was loaded goes: a window closed during the first splash must not
    // wait for the remaining sprites.
    FreeSpriteTables();
    // The lists go before Beeper, whose destructor closes the mixer. Each pointer is cleared so
    // that a later play call finds null instead of a deleted object.
    delete MusicList;
    MusicList = nullptr;
    delete SoundList;
    SoundList = nullptr;
    delete Beeper;
    Beeper = nullptr;
    delete Loader;
    Loader = nullptr;
}

}  // namespace zf

#pragma once
// The program body: the start-up steps, Main, and the end-of-run steps.
#include <cstdint>
#include <string>

namespace zf {

class TMainWindow;
class TLMainForm;
struct TGameSetup;

// The game being played (one at a time) and the main menu while it runs.
extern TMainWindow* GameWindow;
extern TLMainForm* MainForm;

// Window caption, with the program's version.
inline constexpr const char* WindowCaption = "ZorbinFray v1.1.0";
// SDL's timer, audio and video.
inline constexpr uint32_t SdlStartFlags = 0x31;
// SDL 1.2's RLEACCEL, and FULLSCREEN added to it.
inline constexpr uint32_t WindowFlags = 0x00004000u;
inline constexpr uint32_t FullScreenFlags = 0x80004000u;
// How long each splash image may stay, and the music's fade at quit.
inline constexpr uint32_t SplashTime = 5000;
inline constexpr int32_t QuitFadeTime = 5000;

// Runs the whole program and returns its exit code (in practice the program
// leaves through Halt, which exits with that code after the end-of-run steps).
int RunProgram();

// From the first log lines to Shutdown (false). False when SDL did not start.
bool Main();
void StartVideo();
void StartAudio();
void MenuLoop();
// One game of the menu loop: starts it with the chosen level and set-up, runs
// it and shows its end message; a network game that cannot start closes the
// connection the lobby handed over. GameWindow holds the game meanwhile.
void PlayGame(const std::string& levelFile, const TGameSetup& setup);
// Frees what the run built and shuts the media library down; with DoHalt the
// program then ends at once with exit code 0 (after the end-of-run steps).
void Shutdown(bool doHalt);
// The end-of-run steps, in order; run once.
void EndOfRun();

}  // namespace zf

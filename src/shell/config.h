#pragma once
// The game's ground: folders, the two stores that live for the whole run, the
// version migration of the user's configuration, the log, fatal errors and
// the way out of the program.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmlconfig.h"
#include "shell/scaling.h"  // ResX, ResY

namespace zf {

// The program's version; the configuration and network peers are compared
// with it through IsVersionCompatible.
inline constexpr const char* ProgramVersion = "1.1.0";
// Name of the per-user folder and of the log file's stem.
inline constexpr const char* AppName = "zorbinfray";

// Folders, each ending in "/".
extern std::string GameDir;    // the executable's folder
extern std::string ConfigDir;  // the per-user folder
extern std::string DataDir;    // GameDir + "data/"
extern std::string GfxDir;     // DataDir + "gfx/"
extern std::string SoundDir;   // DataDir + "sound/"

// Sets GameDir and the folders below it (DataDir, GfxDir, SoundDir).
void SetGameDir(const std::string& dir);

// The user's options (ConfigDir + "config.xml") and the game data
// (DataDir + "data.xml"); they exist from start-up to the end of the run.
extern std::unique_ptr<TXMLConfig> Config;
extern std::unique_ptr<TXMLConfig> DataConfig;

// The eight supported screen sizes, largest first, and those the display
// offers (filled when the video starts).
extern std::vector<std::string> Resolutions;
extern std::vector<std::string> AvailableModes;

// The log file's full name; empty until StartLog.
extern std::string LogFile;

// Log levels.
enum : int { llStatus = 0, llWarning = 1, llError = 2 };

// Creates the log (ConfigDir + "zorbinfray.log") anew with "STATUS: Starting log".
void StartLog();
// Appends one line with the level's prefix. Dropped before StartLog.
void Log(int level, const std::string& text);
// Logs each text once until Clear: for what may repeat at every pass (a send
// that keeps failing, a peer's leftovers), one line per cause.
class TLogOnce {
public:
    void operator()(int level, const std::string& text) {
        if (seen_.insert(text).second) Log(level, text);
    }
    void Clear() { seen_.clear(); }

private:
    std::set<std::string> seen_;
};

// A text from outside (a peer's version or name) made safe for the log and the
// screen: control characters (below 0x20 and 0x7F) are removed; UTF-8 stays.
std::string CleanText(std::string_view text);

// Tells the user and ends the program with a non-zero exit code after the
// end-of-run steps. While a window exists (FatalBoxProc set) the text shows in
// a message box; before that it goes to the log and standard error.
[[noreturn]] void FatalError(const std::string& text);

// Set by the program while its window exists: shows the fatal text to the user
// (message box, mouse cursor back on). Empty before the window and after it.
extern std::function<void(const std::string& text)> FatalBoxProc;

// The end-of-run steps of the whole program, set by the program body; by
// default the shell's own (FinishShell). Run once.
extern std::function<void()> EndOfRunProc;

// Runs the end-of-run steps (once) and ends the program with the exit code.
[[noreturn]] void Halt(int exitCode);

// Makes a new store for the file (a missing file gives an empty store); any
// failure is fatal ("LoadXML: " + message). Returns true.
bool LoadXML(std::unique_ptr<TXMLConfig>& store, const std::string& fileName);

// The numbers of a version text. A number that does not convert stops the
// parse (logged "Error on version conversion: ..."); Count says how many came.
struct TVersionNumbers {
    int32_t Number[3] = {0, 0, 0};
    int Count = 0;
};
TVersionNumbers ParseVersion(const std::string& version);
// True when Version has the same first and second number as ProgramVersion.
bool IsVersionCompatible(const std::string& version);

// Splits "1280x1024" at the first "x"; without one W and H stay as they are.
// A part that is not an integer throws std::runtime_error.
void ParseResolution(const std::string& text, uint16_t& w, uint16_t& h);

// Steps of the start-up; I/O failures throw std::runtime_error.
std::string ReadConfigVersion();  // "1.0.0" when the file is missing
void WriteConfigVersion();        // writes ProgramVersion, atomically
void CopyTextFile(const std::string& source, const std::string& destination);
void PrepareUserConfig();
// Removes what interrupted writes of "config.xml" and "CONFIG_VERSION" left in
// ConfigDir ("config.xml.tmpXXXXXX" ...); the names removed.
std::vector<std::string> RemoveStaleTemporaries();

// The start-up of the shell (folders from the executable and the user's
// environment, resolutions, migration, log, stores, screen size and
// language). Throws std::runtime_error on an I/O error before the log exists.
void InitShell();
// The same with given folders (tests, tools).
void InitShell(const std::string& gameDir, const std::string& configDir);

// Reads ResX/ResY from Config; a size that is not positive or is absurdly
// large falls back to 800 x 600 with a warning.
void ReadScreenSize();

// The shell's end-of-run steps: Config is written when it changed and freed,
// then DataConfig and the resolution lists.
void FinishShell();

}  // namespace zf

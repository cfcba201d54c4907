#include "shell/config.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/osfiles.h"
#include "shell/random.h"
#include "shell/texts.h"

namespace zf {

std::string GameDir;
std::string ConfigDir;
std::string DataDir;
std::string GfxDir;
std::string SoundDir;

std::unique_ptr<TXMLConfig> Config;
std::unique_ptr<TXMLConfig> DataConfig;

std::vector<std::string> Resolutions;
std::vector<std::string> AvailableModes;

std::string LogFile;

std::function<void(const std::string&)> FatalBoxProc;
std::function<void()> EndOfRunProc = [] { FinishShell(); };

namespace {

constexpr const char* VersionFileName = "CONFIG_VERSION";
constexpr const char* ConfigFileName = "config.xml";
constexpr const char* LogFileName = "zorbinfray.log";

// Larger than any screen the game could sensibly open; keeps the scaling
// products well inside 32 bits.
constexpr int32_t MaxScreenSide = 8192;

bool halting = false;
bool inFatal = false;

const char* LevelPrefix(int level) {
    switch (level) {
        case llWarning: return "WARNING: ";
        case llError: return "ERROR: ";
        default: return "STATUS: ";
    }
}

// The first line of a text, without its line end.
std::string FirstLine(const std::string& text) {
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

void SetGameDir(const std::string& dir) {
    GameDir = IncludeTrailingSlash(dir);
    DataDir = GameDir + "data/";
    GfxDir = DataDir + "gfx/";
    SoundDir = DataDir + "sound/";
}

void StartLog() {
    LogFile = ConfigDir + LogFileName;
    std::FILE* f = std::fopen(LogFile.c_str(), "wb");
    if (!f) {
        const std::string name = LogFile;
        LogFile.clear();
        throw std::runtime_error("Unable to create log file " + name);
    }
    std::fputs("STATUS: Starting log\r\n", f);
    std::fclose(f);
}

void Log(int level, const std::string& text) {
    if (LogFile.empty()) return;
    std::FILE* f = std::fopen(LogFile.c_str(), "ab");
    if (!f) return;
    std::fputs(LevelPrefix(level), f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputs("\r\n", f);
    std::fclose(f);
}

std::string CleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) continue;
        out.push_back(c);
    }
    return out;
}

void Halt(int exitCode) {
    // a message box that gives up while it shows a fatal error must not turn
    // the failure into a normal end
    if (inFatal && exitCode == 0) exitCode = 1;
    if (!halting) {
        halting = true;
        if (EndOfRunProc) {
            try {
                EndOfRunProc();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zorbinfray: %s\n", e.what());
            }
        }
    }
    std::fflush(nullptr);
    std::exit(exitCode);
}

void FatalError(const std::string& text) {
    // standard error hears of it in every case, for whoever started the game
    // from a terminal
    std::fprintf(stderr, "zorbinfray: %s\n", text.c_str());
    bool shown = false;
    if (!inFatal && FatalBoxProc) {
        inFatal = true;
        try {
            FatalBoxProc(text);  // the box logs the text itself
            shown = true;
        } catch (const std::exception& e) {
            Log(llError, e.what());
        }
    }
    inFatal = true;
    // before the window, after it, or a second fatal error while the first
    // one shows: the log
    if (!shown) Log(llError, text);
    Halt(1);
}

bool LoadXML(std::unique_ptr<TXMLConfig>& store, const std::string& fileName) {
    store.reset();
    try {
        store = std::make_unique<TXMLConfig>(fileName);
    } catch (const std::exception& e) {
        FatalError(std::string("LoadXML: ") + e.what());
    }
    return true;
}

namespace {

// The user's settings. A file nested deeper than any settings of ours is a
// damaged one: the run goes on with the defaults, and the file is replaced
// only when a setting is changed. Every other failure is fatal, as in LoadXML.
void LoadSettings(const std::string& fileName) {
    Config.reset();
    try {
        Config = std::make_unique<TXMLConfig>(fileName);
        return;
    } catch (const TXMLTooDeep& e) {
        Log(llError, "LoadXML: " + fileName + ": " + e.what() + "; the settings take their defaults");
    } catch (const std::exception& e) {
        FatalError(std::string("LoadXML: ") + e.what());
    }
    Config = std::make_unique<TXMLConfig>();
    Config->SetFileName(fileName);
}

}  // namespace

TVersionNumbers ParseVersion(const std::string& version) {
    TVersionNumbers v;
    std::string rest = version;
    for (int i = 0; i < 3; ++i) {
        std::string part;
        if (i < 2) {
            const size_t dot = rest.find('.');
            if (dot == std::string::npos) {
                part = rest;
                rest.clear();
            } else {
                part = rest.substr(0, dot);
                rest.erase(0, dot + 1);
            }
        } else {
            part = rest;
        }
        int32_t n;
        if (!ParseDecimal(part, n)) {
            Log(llError, "Error on version conversion: \"" + CleanText(part) + "\" is not a valid integer");
            break;
        }
        v.Number[i] = n;
        v.Count = i + 1;
    }
    return v;
}

bool IsVersionCompatible(const std::string& version) {
    const TVersionNumbers ours = ParseVersion(ProgramVersion);
    const TVersionNumbers theirs = ParseVersion(version);
    return ours.Count >= 2 && theirs.Count >= 2 && ours.Number[0] == theirs.Number[0] &&
           ours.Number[1] == theirs.Number[1];
}

void ParseResolution(const std::string& text, uint16_t& w, uint16_t& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return;
    int32_t a, b;
    if (!ParseDecimal(text.substr(0, x), a) || !ParseDecimal(text.substr(x + 1), b))
        throw std::runtime_error("\"" + text + "\" is not a valid resolution");
    w = static_cast<uint16_t>(a);
    h = static_cast<uint16_t>(b);
}

std::string ReadConfigVersion() {
    const std::string name = ConfigDir + VersionFileName;
    if (!FileExists(name)) return "1.0.0";
    std::string text;
    if (!ReadWholeFile(name, text)) throw std::runtime_error("Unable to read " + name);
    return FirstLine(text);
}

void WriteConfigVersion() {
    std::string error;
    if (!WriteFileAtomic(ConfigDir + VersionFileName, std::string(ProgramVersion) + "\r\n", error))
        throw std::runtime_error(error);
}

void CopyTextFile(const std::string& source, const std::string& destination) {
    std::string text;
    if (!FileExists(source) || !ReadWholeFile(source, text))
        throw std::runtime_error("Unable to read " + source);
    // line by line, every line ending in CR LF
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        size_t lineEnd = end;
        if (lineEnd > pos && text[lineEnd - 1] == '\r') --lineEnd;
        out.append(text, pos, lineEnd - pos);
        out += "\r\n";
        pos = next;
    }
    std::string error;
    if (!WriteFileAtomic(destination, out, error)) throw std::runtime_error(error);
}

std::vector<std::string> RemoveStaleTemporaries() {
    // A write of ours that was cut short between the temporary file and the
    // rename leaves "<name>.tmpXXXXXX" (six letters or digits) behind.
    const std::string suffix = ".tmp[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]";
    std::vector<std::string> removed;
    for (const char* name : {ConfigFileName, VersionFileName}) {
        for (const std::string& file : FindFiles(ConfigDir, std::string(name) + suffix)) {
            // Such a write leaves a plain file: a link of that name is the
            // player's, whatever it points at.
            const std::string path = ConfigDir + file;
            struct stat st;
            if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (unlink(path.c_str()) == 0) removed.push_back(file);
        }
    }
    return removed;
}

void PrepareUserConfig() {
    if (!ForceDirectories(ConfigDir))
        throw std::runtime_error("Unable to create the folder " + ConfigDir);
    const std::string version = ReadConfigVersion();
    const std::string userFile = ConfigDir + ConfigFileName;
    if (!IsVersionCompatible(version)) {
        // the configuration first, then the version that describes it: a
        // failed copy leaves the old version, so the next start tries again
        CopyTextFile(GameDir + ConfigFileName, userFile);
        WriteConfigVersion();
    } else if (!FileExists(userFile)) {
        CopyTextFile(GameDir + ConfigFileName, userFile);
    }
}

void ReadScreenSize() {
    const int32_t w = Config ? Config->GetValue("Options/Video/ResX", int32_t(800)) : 800;
    const int32_t h = Config ? Config->GetValue("Options/Video/ResY", int32_t(600)) : 600;
    if (w <= 0 || h <= 0 || w > MaxScreenSide || h > MaxScreenSide) {
        Log(llWarning, "Screen size " + std::to_string(w) + "x" + std::to_string(h) +
                           " is not usable, using 800x600");
        ResX = 800;
        ResY = 600;
        return;
    }
    ResX = static_cast<uint16_t>(w);
    ResY = static_cast<uint16_t>(h);
}

void InitShell(const std::string& gameDir, const std::string& configDir) {
    halting = false;
    inFatal = false;
    SetGameDir(gameDir);
    ConfigDir = IncludeTrailingSlash(configDir);
    PlatformLogProc = [](int level, const std::string& text) { Log(level, text); };
    Resolutions = {"1920x1200", "1920x1080", "1600x1200", "1280x1024",
                   "1280x960",  "1280x800",  "1024x768",  "800x600"};
    AvailableModes.clear();
    LogFile.clear();  // nothing is logged before the log is started
    PrepareUserConfig();
    StartLog();
    for (const std::string& file : RemoveStaleTemporaries())
        Log(llStatus, "Removed the stale temporary file " + file);
    LoadXML(DataConfig, DataDir + "data.xml");
    LoadSettings(ConfigDir + ConfigFileName);
    ReadScreenSize();
    SelectLanguage();
}

void InitShell() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    RandSeed(static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000));
    InitNumerics();
    InitShell(ExeDir(), UserConfigDir(AppName));
}

void FinishShell() {
    // freeing the store writes it when it changed; a failed write is logged
    // by the store and leaves the old file whole
    Config.reset();
    DataConfig.reset();
    Resolutions.clear();
    AvailableModes.clear();
}

}  // namespace zf

#pragma once
// Folders and files of the operating system: the per-user folder, the
// executable's folder, existence tests, folder creation, file search and
// whole-file reads and safe (temporary file + rename) writes.
#include <functional>
#include <string>
#include <vector>

namespace zf {

// Where the platform layer reports what it cannot do itself (a failed write of
// a store, say). The shell points it at its log; by default it is silent.
// Levels as the log: 0 status, 1 warning, 2 error.
extern std::function<void(int level, const std::string& text)> PlatformLogProc;
void PlatformLog(int level, const std::string& text);

// The per-user folder of the application: $XDG_CONFIG_HOME/<appName>/ when that
// variable is set and absolute, else $HOME/.config/<appName>/. Ends in "/".
// The folder is not created.
std::string UserConfigDir(const std::string& appName);

// The folder of the running executable, ending in "/" (the current folder
// when it cannot be found).
std::string ExeDir();

// Appends "/" when the text does not end in one (an empty text stays empty).
std::string IncludeTrailingSlash(const std::string& path);

// True for an existing regular file (or a link to one).
bool FileExists(const std::string& path);
// True for an existing folder (or a link to one).
bool DirectoryExists(const std::string& path);
// Creates the folder with all missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);

// Names (without folder) of the regular files in Folder that match Pattern
// ("*" any run of characters, "?" one character, "[...]" a class), sorted
// byte-wise. A missing folder gives an empty list.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& contents);

// Writes Contents to Path through a temporary file in the same folder that is
// flushed to disk and then renamed over Path, so Path is either the old file
// or the new one, never a half-written one. On failure the temporary file is
// removed, Path is untouched, Error holds the reason and the result is false.
bool WriteFileAtomic(const std::string& path, const std::string& contents, std::string& error);

}  // namespace zf

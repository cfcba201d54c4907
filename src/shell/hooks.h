#pragma once
// Procedures that low layers call but higher layers provide. The program body
// sets them at start-up; until then they are safe stand-ins.
#include <cstdint>
#include <functional>
#include <string>

namespace zf {

// What every event loop calls when the window is closed; does not return when
// DoHalt is true.
extern std::function<void(bool doHalt)> QuitProc;

// The modal message box; Level only serves the log line. Until the widget kit
// installs the real box, the text goes to the log (when LogIt) and stderr.
extern std::function<void(uint8_t level, const std::string& text, bool logIt)> ShowMessageProc;

inline void ShowMessage(uint8_t level, const std::string& text, bool logIt) {
    ShowMessageProc(level, text, logIt);
}

}  // namespace zf

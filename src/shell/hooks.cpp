#include "shell/hooks.h"

#include <cstdio>

#include "shell/config.h"

namespace zf {

// Until the program body installs Shutdown: end at once, through the
// end-of-run steps.
std::function<void(bool)> QuitProc = [](bool doHalt) {
    if (doHalt) Halt(0);
};

// Until the widget kit installs the real message box: the log and stderr.
std::function<void(uint8_t, const std::string&, bool)> ShowMessageProc =
    [](uint8_t level, const std::string& text, bool logIt) {
        if (logIt) Log(level, text);
        std::fprintf(stderr, "%s\n", text.c_str());
    };

}  // namespace zf

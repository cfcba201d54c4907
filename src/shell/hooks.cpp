#include "shell/hooks.h"

#include <cstdio>
#include <cstdlib>

namespace zf {

std::function<void(bool)> QuitProc = [](bool doHalt) {
    if (doHalt) std::exit(0);
};

std::function<void(uint8_t, const std::string&, bool)> ShowMessageProc =
    [](uint8_t, const std::string& text, bool) { std::fprintf(stderr, "%s\n", text.c_str()); };

}  // namespace zf

// Level files: arbitrary bytes as a level, loaded the way the game starts a
// game on it, then played briefly by five computer players.
#include <cstddef>
#include <cstdint>
#include <string>

#include "world_run.h"

namespace {
std::string levelFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    levelFile = zf::fuzz::StartWorld() + "level.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    if (!zf::WriteFileAtomic(levelFile, std::string(reinterpret_cast<const char*>(data), size), error))
        zf::fuzz::Fail("cannot write the level");
    std::string message;
    if (!zf::fuzz::PlayBriefly(levelFile, 10, message) && message.empty())
        zf::fuzz::Fail("a level failed without a message");
    return 0;
}

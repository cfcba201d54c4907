// The weapon table (with the death animations and the figures' weapon shifts):
// arbitrary bytes as data.xml, read as the start-up reads it, then a short game
// of five computer players on the first shipped level.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "world_run.h"

namespace {
std::string dataFile;
std::string levelFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dataFile = zf::fuzz::StartWorld() + "data.xml";
    levelFile = zf::GameDir + "level1.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    if (!zf::WriteFileAtomic(dataFile, std::string(reinterpret_cast<const char*>(data), size), error))
        zf::fuzz::Fail("cannot write the weapon table");
    try {
        zf::DataConfig = std::make_unique<zf::TXMLConfig>(dataFile);
    } catch (const std::runtime_error&) {
        return 0;  // a data.xml that is no store ends the start-up with its message
    }
    std::string message;
    if (!zf::fuzz::PlayBriefly(levelFile, 60, message) && message.empty())
        zf::fuzz::Fail("a game failed without a message");
    return 0;
}

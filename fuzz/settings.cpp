// The settings the game reads from the user's config.xml at start: arbitrary
// bytes as that file, then the program's own start-up on SDL's dummy drivers
// (the shell with the screen size and the language, the video mode and its
// font, the mixer with its frequency, channels, chunk size and volumes), the
// players' keys, and the end of the run that writes the file back.
#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/program.h"
#include "fuzz_input.h"
#include "media/blitter.h"
#include "media/sound.h"
#include "platform/osfiles.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "ui/settingsform.h"

namespace {
std::string configDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    configDir = zf::fuzz::SetUpHeadless();
    zf::ForceDirectories(configDir);
    // A compatible version: the start keeps the file it finds.
    std::string error;
    if (!zf::WriteFileAtomic(configDir + "CONFIG_VERSION", std::string(zf::ProgramVersion) + "\r\n", error))
        zf::fuzz::Fail("cannot write the version file");
    // Messages go to the log only, not to standard error for every input.
    zf::ShowMessageProc = [](uint8_t level, const std::string& text, bool logIt) {
        if (logIt) zf::Log(level, text);
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    // A file that is no store ends the start with its message (and the
    // program), as the configuration store's own target shows; one nested
    // too deep starts with the defaults.
    try {
        zf::TXMLConfig check;
        check.LoadFromString(file);
    } catch (const zf::TXMLTooDeep&) {
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::string error;
    if (!zf::WriteFileAtomic(configDir + "config.xml", file, error)) zf::fuzz::Fail("cannot write config.xml");

    zf::InitShell(ZF_GAME_DIR, configDir);
    if (SDL_Init(zf::SdlStartFlags) < 0) zf::fuzz::Fail("SDL did not start");
    zf::StartVideo();
    zf::StartAudio();
    const auto keys = zf::ReadBindings(*zf::Config);
    for (const zf::TPlayerKeys& k : keys)
        for (int i = 0; i < 6; ++i) zf::KeyName(k.At(i));

    // The end of the run, as the program's own.
    zf::FreeResources();
    zf::Blitter->FreeFont(zf::ScreenFont);
    zf::Blitter->FreeGraphic(zf::Screen);
    zf::Screen = nullptr;
    SDL_Quit();
    zf::FreeCurrentBlitter();
    zf::Blitter = nullptr;
    zf::FinishShell();
    return 0;
}

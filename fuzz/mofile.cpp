// The message-catalogue reader on arbitrary catalogue bytes, through the game's
// own start-up path: the bytes are the catalogue of a right-to-left language,
// so the translated texts are also reversed by characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/mofile.h"
#include "platform/osfiles.h"
#include "shell/texts.h"

namespace {
std::string intlDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    intlDir = zf::fuzz::SetUpHeadless() + "intl/";
    zf::ForceDirectories(intlDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!zf::WriteFileAtomic(intlDir + "rsunit.he.mo", bytes, error)) zf::fuzz::Fail("cannot write the catalogue");
    zf::SelectLanguageFrom("he", intlDir);

    // Whatever the file gave, every text the screens show is there.
    for (const zf::TTextEntry& e : zf::TextTable()) {
        if (e.Translated && e.Current.empty()) zf::fuzz::Fail("an empty translation replaced a text");
    }
    // A catalogue read from memory reads the same as from its file.
    zf::TMOFile fromMemory, fromFile;
    const bool a = fromMemory.LoadFromMemory(bytes);
    const bool b = fromFile.LoadFromFile(intlDir + "rsunit.he.mo");
    if (a != b || fromMemory.Count() != fromFile.Count()) zf::fuzz::Fail("file and memory reads differ");
    return 0;
}

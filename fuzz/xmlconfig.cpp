// The configuration store on an arbitrary file: the bytes up to the first zero
// are the file, the rest a script of reads and writes of paths (the game's own
// paths or any). What the store writes must read back as it was written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/osfiles.h"
#include "platform/xmlconfig.h"

namespace {

std::string fileName;

const char* const GamePaths[] = {
    "Options/Audio/Frequency", "Options/Audio/Channels", "Options/Audio/ChunkSize",
    "Options/Audio/Enabled", "Options/Audio/SoundVolume", "Options/Audio/MusicVolume",
    "Options/Video/OpenGL", "Options/Video/FullScreen", "Options/Video/ResX", "Options/Video/ResY",
    "Options/Language/Code", "Options/Net/Port", "Options/Controls/Player1/Up",
    "Options/Controls/Player2/Fire", "Options/Controls/Player3/Change", "Version", "Options/",
    "/Options", "Options//Net", "",
};

std::string PickPath(zf::fuzz::FuzzInput& in) {
    if (in.Byte() & 1) return GamePaths[in.Below(sizeof GamePaths / sizeof GamePaths[0])];
    return in.Text(40);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string dir = zf::fuzz::SetUpHeadless();
    zf::ForceDirectories(dir);
    fileName = dir + "config.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::fuzz::FuzzInput in(data, size);
    const std::string file = in.Until('\0');
    std::string error;
    if (!zf::WriteFileAtomic(fileName, file, error)) zf::fuzz::Fail("cannot write the file");

    std::unique_ptr<zf::TXMLConfig> store;
    try {
        store = std::make_unique<zf::TXMLConfig>(fileName);
    } catch (const std::runtime_error&) {
        store = std::make_unique<zf::TXMLConfig>();  // the game starts from defaults
    }

    std::vector<std::string> written;
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        const std::string path = PickPath(in);
        switch (in.Below(6)) {
            case 0: store->GetValue(path, std::string("default")); break;
            case 1: store->GetValue(path, in.Int32()); break;
            case 2: store->GetValue(path, (in.Byte() & 1) != 0); break;
            case 3: {
                const std::string before = store->GetValue(path, std::string("\x01"));
                std::string value = in.Text(40);
                value = value.substr(0, value.find('\0'));  // the game stores texts
                store->SetValue(path, value);
                const std::string after = store->GetValue(path, std::string("\x01"));
                if (after != value && after != before) zf::fuzz::Fail("a write stored another text");
                written.push_back(path);
                break;
            }
            case 4: store->SetValue(path, in.Int32()); written.push_back(path); break;
            default: store->SetValue(path, (in.Byte() & 1) != 0); written.push_back(path); break;
        }
    }

    // The written document reads back, holds every value written, and writes
    // the same text again.
    const std::string saved = store->SaveToString();
    zf::TXMLConfig reread;
    try {
        reread.LoadFromString(saved);
    } catch (const std::runtime_error& e) {
        zf::fuzz::Fail("the store wrote a document it cannot read");
    }
    for (const std::string& path : written) {
        if (reread.GetValue(path, std::string("\x01")) != store->GetValue(path, std::string("\x01")))
            zf::fuzz::Fail("a written value reads back changed");
    }
    if (reread.SaveToString() != saved) zf::fuzz::Fail("the document changes on every write");
    if (store->FileName() == fileName && !store->Flush()) zf::fuzz::Fail("a flush failed");
    return 0;
}

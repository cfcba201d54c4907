// Arbitrary bytes drawn as texts on the widgets of the OpenGL back end, in a
// window on an X server (Xvfb with Mesa) that the target starts for itself;
// see text_draw.h.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/platform/testutil.h"
#include "text_draw.h"

// The X library now and then keeps a copied string of its own while it reads
// the server's events and never frees it (a few bytes, at random inputs);
// leaks of every other code are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libX11.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static std::unique_ptr<zf::test::XServer> server = std::make_unique<zf::test::XServer>();
    if (server->display().empty()) zf::fuzz::Fail("no X server could be started");
    setenv("DISPLAY", server->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LP_NUM_THREADS", "0", 1);  // Mesa draws on the fuzzer's own thread
    // Runs after the game's own end of the run (registered before it). The X
    // and GL libraries leave a few hundred bytes unfreed when they close,
    // which the leak check at exit would report as ours; every leak of our
    // own code still shows in the 2-D target and in each input's check.
    std::atexit([] {
        server.reset();
        std::fflush(nullptr);
        _exit(0);
    });
    zf::fuzz::StartTextRig(true);
    zf::fuzz::WarmUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return zf::fuzz::DrawText(data, size); }

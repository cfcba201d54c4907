// Arbitrary bytes drawn as texts on the widgets of the 2-D back end (SDL's
// dummy driver); see text_draw.h.
#include "text_draw.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zf::fuzz::StartTextRig(false);
    zf::fuzz::WarmUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return zf::fuzz::DrawText(data, size); }

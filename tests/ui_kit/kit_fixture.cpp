#include "kit_fixture.h"

// The run tree and the screen live for the whole test program.
static ::testing::Environment* const kitEnvironment =
    ::testing::AddGlobalTestEnvironment(new zf::kittest::KitEnvironment);

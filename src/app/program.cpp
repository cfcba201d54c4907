#include "app/program.h"

namespace zf {
// Replaced by the real start-up and main routine.
int RunProgram() { return 0; }
}

#include "world/mainwindow.h"

namespace zf {

void InstallGameNetwork() {}

}  // namespace zf

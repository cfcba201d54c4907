// ZorbinFray: the entry point. The program reads no command line.
#include "app/program.h"

int main(int, char**) {
    return zf::RunProgram();
}

#pragma once
// The program body: the start-up steps, Main, and the end-of-run steps.
namespace zf {
int RunProgram();
}

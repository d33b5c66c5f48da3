#pragma once
// The program's entry sequence, called by main().
#include <functional>

class QtGenericApplication;

namespace dj::main {

// Runs the program and returns its exit code. `started`, when given, is
// called once the start-up is done, right before the event loop (test
// programs use it to watch or end the run).
int run(int& argc, char** argv, const std::function<void(QtGenericApplication&)>& started = {});

} // namespace dj::main

#pragma once
// Work to settle before a program returns from main: the worker threads of process-wide services
// must stop touching shared objects before static destruction starts tearing those down (the
// JSON parser's implementation tables, the logging registry, ...). Services register once;
// programs (and the test main) call Run() just before returning. Any thread may register.
#include <functional>

class ProcessExit {
  public:
    static void Register(std::function<void()> settle);
    // Runs every registered action once, last registered first. Later calls do nothing.
    static void Run();
};

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/DebugLog.h"
#include "engine/ProcessExit.h"

int main(int argc, char** argv) {
    // No window, no sound card and no signal capture in tests.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    if (const char* lvl = std::getenv("QUIZ_TEST_LOG")) {
        LogLevel level;
        if (DebugLog::ParseLevel(lvl, level)) DebugLog::SetLevel(level);
    } else {
        DebugLog::SetLevel(LogLevel::Off);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ProcessExit::Run();
    return result;
}

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/DebugLog.h"
#include "engine/ProcessExit.h"
#include "support/StateReset.h"

namespace {

LogLevel testLevel = LogLevel::Off;  // QUIZ_TEST_LOG, else nothing

void ResetLog() {
    DebugLog::SetLevel(testLevel);
    DebugLog::SetScreenSink(nullptr);
    DebugLog::SetRemoteSink(nullptr);
}

// Every test starts from the shared reset and leaves through it, once its fixture is gone.
class StateResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { StateReset::Run(); }
    void OnTestEnd(const ::testing::TestInfo&) override { StateReset::Run(); }
};

}  // namespace

int main(int argc, char** argv) {
    // No window, no sound card and no signal capture in tests.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    if (const char* lvl = std::getenv("QUIZ_TEST_LOG")) {
        LogLevel level;
        if (DebugLog::ParseLevel(lvl, level)) testLevel = level;
    }
    StateReset::Add(StateReset::kLog, &ResetLog);
    ResetLog();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateResetListener);
    const int result = RUN_ALL_TESTS();
    ProcessExit::Run();
    return result;
}

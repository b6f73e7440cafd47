#pragma once
// The --bot mode: plays on its own, through the same requests the control channel answers, as a
// player tapping the screen would: guest login, the cheapest ranked room, a random answer to each
// question, the settlement's continue and play again, prompts confirmed. For load and soak runs
// against the reference services. Main thread only.
#include <cstdint>
#include <random>
#include <string>

class AutoPlayer {
  public:
    // Acts every `everyFrames` frames from the next one on, for as long as the process runs.
    static void Start(std::uint32_t seed, int everyFrames = 10);
    static AutoPlayer& Ins();

    // One look at the screen and at most one tap. Returns what it did ("" when it only waited).
    std::string Step();
    int battlesFinished() const { return battles_; }

  private:
    bool Open(const char* view) const;
    bool Click(const char* view, const char* name, int index = -1) const;

    std::mt19937 random_{1};
    int battles_ = 0;
    bool inSettlement_ = false;
};

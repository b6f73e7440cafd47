#pragma once
// The --bot mode: plays on its own, through the same requests the control channel answers, as a
// player tapping the screen would: guest login, the cheapest ranked room, a random answer to each
// question, the settlement's continue and play again. Every prompt it meets is closed (taken when
// it offers something, declined otherwise), and with no strength left it waits on the main menu
// for the top bar's count-down to grant the next point. For load and soak runs against the
// reference services. Main thread only.
#include <cstdint>
#include <random>
#include <string>

class AutoPlayer {
  public:
    // Acts every `everyFrames` frames from the next one on. With `battles` > 0 it quits the client
    // (as its window's close button would) once that many settlements have been reached.
    static void Start(std::uint32_t seed, int everyFrames = 10, int battles = 0);
    static AutoPlayer& Ins();

    // One look at the screen and at most one tap. Returns what it did ("" when it only waited).
    std::string Step();
    int battlesFinished() const { return battles_; }
    // Whether the last steps found the player without strength and waited.
    bool waitingForStrength() const { return waitingForStrength_; }
    // Test use: back to a fresh bot with the given quota.
    void Reset(int battlesWanted = 0);

  private:
    bool Open(const char* view) const;
    bool Click(const char* view, const char* name, int index = -1) const;
    // A number of the local player's record ("physicalstrength"), or -1 when there is none yet.
    int PlayerValue(const char* field) const;
    static constexpr int kReportWaitSteps = 120;  // about 20 s at 10 frames a step
    std::string ClosePrompt();

    std::mt19937 random_{1};
    int battles_ = 0;
    int battlesWanted_ = 0;
    bool inSettlement_ = false;
    bool waitingForStrength_ = false;
    bool quitting_ = false;
    int stepsInSettlement_ = 0;
    int fightsBefore_ = -1;
};

#pragma once
// Runner of resumable per-frame routines. A routine is a callable returning whether it is
// still running; it is first resumed in the frame after Start and then once per frame until it
// returns false or is stopped. The runner lives on a persistent node "Coroutiner" made on
// first use; on application quit it forgets itself. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"

class Coroutiner : public Behaviour {
  public:
    static constexpr const char* kName = "Coroutiner";
    using Routine = std::function<bool()>;

    // Returns an id for Stop.
    static int Start(Routine routine);
    static void Stop(int id);
    static void StopAll();
    // The current runner, or null when none was made (or it forgot itself at quit).
    static Coroutiner* Instance();

    ~Coroutiner() override;
    void Update() override;
    void OnApplicationQuit() override;
    int RunningCount() const;

  private:
    struct Entry {
        int id;
        Routine routine;
        bool running;
    };
    std::vector<std::unique_ptr<Entry>> routines_;  // boxed: a routine may Start another mid-walk
    int nextId_ = 1;
};

#pragma once
// Move a node's local position or scale to a target over a duration (game time).
// Tweens advance once per frame inside Engine::RunFrame. Main thread only.
#include <functional>

#include "engine/Math.h"

class Node;

enum class Ease : std::uint8_t { Linear, OutQuad, InOutQuad, OutBack };

class Tween {
  public:
    using Done = std::function<void()>;
    // Returns an id for Kill. A new tween of the same property on the same node replaces the
    // running one (its completion does not run). A node destroyed mid-tween is dropped safely
    // as long as its tweens are killed (Node's destructor does that).
    static int MoveTo(Node* node, Vec2 target, float seconds, Done done = {}, Ease ease = Ease::Linear);
    static int ScaleTo(Node* node, Vec2 target, float seconds, Done done = {}, Ease ease = Ease::Linear);
    // Stops a tween, leaving the node where it is; `complete` jumps to the end and runs done.
    static void Kill(int id, bool complete = false);
    static void KillAll(Node* node, bool complete = false);
    static bool IsRunning(int id);
    static int RunningCount();
    // Advances every tween by dt seconds (called by the engine).
    static void Advance(float dt);
};

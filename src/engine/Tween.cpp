#include "engine/Tween.h"

#include <algorithm>
#include <exception>
#include <map>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {

enum class Prop : std::uint8_t { Position, Scale };

struct Rec {
    Node* node = nullptr;  // borrowed; Node's destructor kills the node's tweens
    Prop prop = Prop::Position;
    Vec2 from{};
    Vec2 to{};
    float duration = 0;
    float elapsed = 0;
    Ease ease = Ease::Linear;
    Tween::Done done;
};

// Main thread only, like the nodes the tweens move.
struct Tweens {
    std::map<int, Rec> running;  // by id, so ids advance in creation order
    int nextId = 1;
};

Tweens& State() {
    static Tweens* t = new Tweens();  // lives for the process, like the nodes' destructors that call in
    return *t;
}

float Apply(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

Vec2& Target(Rec& r) {
    return r.prop == Prop::Position ? r.node->localPosition : r.node->localScale;
}

void Set(Rec& r, float t) {
    float k = Apply(r.ease, std::clamp(t, 0.0f, 1.0f));
    if (t >= 1) k = 1;  // land exactly on the target whatever the curve
    Target(r) = {r.from.x + (r.to.x - r.from.x) * k, r.from.y + (r.to.y - r.from.y) * k};
}

int Start(Node* node, Prop prop, Vec2 target, float seconds, Tween::Done done, Ease ease) {
    AssertMainThread("Tween");
    if (!node) return 0;
    Tweens& s = State();
    // The newer tween of the same property wins; the replaced one's completion does not run.
    for (auto it = s.running.begin(); it != s.running.end();) {
        if (it->second.node == node && it->second.prop == prop)
            it = s.running.erase(it);
        else
            ++it;
    }
    Rec r;
    r.node = node;
    r.prop = prop;
    r.from = prop == Prop::Position ? node->localPosition : node->localScale;
    r.to = target;
    r.duration = std::max(0.0f, seconds);
    r.ease = ease;
    r.done = std::move(done);
    int id = s.nextId++;
    s.running.emplace(id, std::move(r));
    return id;
}

// Takes the tween out of the table before its completion runs, so the completion may start,
// kill or destroy anything, this tween included.
void Finish(int id) {
    Tweens& s = State();
    auto it = s.running.find(id);
    if (it == s.running.end()) return;
    Set(it->second, 1);
    Tween::Done done = std::move(it->second.done);
    s.running.erase(it);
    if (!done) return;
    try {
        done();
    } catch (const std::exception& e) {
        // Logged here so one bad completion cannot stop the frame or the other tweens.
        DebugLog::LogError(std::string("Tween: completion threw: ") + e.what());
    }
}

}  // namespace

int Tween::MoveTo(Node* node, Vec2 target, float seconds, Done done, Ease ease) {
    return Start(node, Prop::Position, target, seconds, std::move(done), ease);
}

int Tween::ScaleTo(Node* node, Vec2 target, float seconds, Done done, Ease ease) {
    return Start(node, Prop::Scale, target, seconds, std::move(done), ease);
}

void Tween::Kill(int id, bool complete) {
    if (complete) {
        Finish(id);
        return;
    }
    State().running.erase(id);
}

void Tween::KillAll(Node* node, bool complete) {
    Tweens& s = State();
    std::vector<int> ids;
    for (auto& [id, r] : s.running)
        if (r.node == node) ids.push_back(id);
    for (int id : ids) Kill(id, complete);
}

bool Tween::IsRunning(int id) {
    return State().running.count(id) != 0;
}

int Tween::RunningCount() {
    return static_cast<int>(State().running.size());
}

void Tween::Advance(float dt) {
    Tweens& s = State();
    // Tweens started by a completion during this pass begin moving next frame.
    std::vector<int> ids;
    ids.reserve(s.running.size());
    for (auto& [id, r] : s.running) ids.push_back(id);
    for (int id : ids) {
        auto it = s.running.find(id);
        if (it == s.running.end()) continue;  // killed by an earlier completion
        Rec& r = it->second;
        r.elapsed += dt;
        // The slack absorbs float rounding of summed frame steps (60 x 1/60 s is a hair under 1 s).
        if (r.duration <= 0 || r.elapsed + 1e-5f >= r.duration) {
            Finish(id);
        } else {
            Set(r, r.elapsed / r.duration);
        }
    }
}

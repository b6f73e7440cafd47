#pragma once
// A component that receives the per-frame call and the application lifecycle notifications.
// The engine calls these on every behaviour of the scene whose node is visible (Update) or on
// every behaviour at all (lifecycle), on the main thread.
#include <memory>

#include "engine/Node.h"

class Behaviour : public Component {
  public:
    virtual void Start() {}       // before the first Update
    virtual void Update() {}      // once per frame
    virtual void LateUpdate() {}  // once per frame after every Update
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}
    // Behaviours are engine-side singletons or scene scripts; they are not copied with a node.
    std::unique_ptr<Component> Clone() const override { return nullptr; }

    bool started = false;  // set by the engine after Start ran

    // Expires when this behaviour is destroyed, so the engine's frame walk can skip behaviours
    // that an earlier Update destroyed. Copies get their own token.
    std::weak_ptr<void> lifeToken() const { return life_.token; }

  private:
    struct Life {
        std::shared_ptr<int> token = std::make_shared<int>(0);
        Life() = default;
        Life(const Life&) : token(std::make_shared<int>(0)) {}
        Life& operator=(const Life&) { return *this; }
    };
    Life life_;
};

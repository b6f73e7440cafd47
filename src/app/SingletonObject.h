#pragma once
// Engine-hosted process-wide singleton: `T::Ins()` creates, on first use, a persistent scene
// root named T::kName carrying a T (so T receives the per-frame and lifecycle calls), then
// calls the virtual Spawn. The node survives scene reloads; the instance is never destroyed.
// The first call must come from the main thread (it adds a scene root); later calls from any.
#include <atomic>
#include <memory>
#include <mutex>

#include "engine/Behaviour.h"
#include "engine/Engine.h"

template <class T>
class SingletonObject : public Behaviour {
  public:
    static T& Ins() {
        T* p = instance_.load(std::memory_order_acquire);
        if (p) return *p;
        {
            std::scoped_lock lock(createLock_);
            p = instance_.load(std::memory_order_relaxed);
            if (p) return *p;
            Engine& engine = Engine::Ins();
            Node* root = engine.AddRoot(std::string(T::kName));
            p = root->Add<T>();
            engine.DontDestroyOnLoad(root);
            self_ = p;
            instance_.store(p, std::memory_order_release);
        }
        p->Spawn();
        return *p;
    }
    // Whether Ins has created the instance (lets shutdown paths avoid creating one).
    static bool Exists() { return instance_.load(std::memory_order_acquire) != nullptr; }

    virtual void Spawn() {}

  protected:
    SingletonObject() = default;
    // Only a test that tears the whole scene down (Engine::Reset) destroys the host; the next
    // Ins then builds a fresh one instead of handing out a dead object.
    ~SingletonObject() override {
        std::scoped_lock lock(createLock_);
        if (self_ == this) {
            self_ = nullptr;
            instance_.store(nullptr, std::memory_order_release);
        }
    }

  private:
    static inline std::atomic<T*> instance_{nullptr};
    static inline SingletonObject* self_ = nullptr;  // the same object, for the destructor
    static inline std::mutex createLock_;  // guards creation (one per T), instance_ and self_ writes
};

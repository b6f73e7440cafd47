/*
 * Resumes registered callables once per Update and drops those that have finished. The static
 * calls share one runner, made by the first Start; stopping merely marks an entry, and Update
 * removes marked entries after its walk, so indexes and the entry being run stay valid when a
 * routine stops itself or another.
 */
#include "app/Coroutiner.h"

#include <algorithm>

#include "engine/Engine.h"

namespace {
Coroutiner* gRunner = nullptr;  // main thread only
}

Coroutiner* Coroutiner::Instance() {
    return gRunner;
}

int Coroutiner::Start(Routine routine) {
    if (!gRunner) {
        Engine& engine = Engine::Ins();
        Node* root = engine.AddRoot(std::string(kName));
        engine.DontDestroyOnLoad(root);
        gRunner = root->Add<Coroutiner>();
    }
    const int id = gRunner->nextId_++;
    gRunner->routines_.push_back(std::make_unique<Entry>(Entry{id, std::move(routine), true}));
    return id;
}

void Coroutiner::Stop(int id) {
    if (!gRunner) return;
    for (auto& e : gRunner->routines_)
        if (e->id == id) e->running = false;
}

void Coroutiner::StopAll() {
    if (!gRunner) return;
    for (auto& e : gRunner->routines_) e->running = false;
}

Coroutiner::~Coroutiner() {
    if (gRunner == this) gRunner = nullptr;
}

void Coroutiner::OnApplicationQuit() {
    if (gRunner == this) gRunner = nullptr;
}

int Coroutiner::RunningCount() const {
    return static_cast<int>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& e) { return e->running; }));
}

void Coroutiner::Update() {
    // Routines started during this walk wait for the next frame.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
        Entry* e = routines_[i].get();
        if (!e->running) continue;
        // An empty routine ends here without being called. One that stopped itself stays stopped
        // even if it returns true.
        if (!e->routine || !e->routine()) e->running = false;
    }
    // Entries started during the walk are kept, unless they were already stopped.
    std::erase_if(routines_, [](const auto& e) { return !e->running; });
}

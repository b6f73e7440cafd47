#pragma once
// The process-wide state a test may leave behind (engine, main thread, data folder, prefs,
// start-up services, logger, APP, timers, views, controllers, version record, ...), put back
// to a known start before every test and again after it, once its fixture is gone, so tests
// pass in any order and repetition. The test main runs the steps; each layer's support code
// (tests/support/engine, tests/support/client) adds the steps of its layer, and a test program
// links the layers it uses.
namespace StateReset {

// Step order: higher layers first, so views and controllers go while the engine's nodes they
// hold still exist, and the engine is reset before what starts afresh on top of it.
enum Order : int {
    kConnection = 10,   // game connection: its threads post into the bus
    kScreens = 20,      // frame actions, timers, views, controllers
    kServices = 30,     // version record, start-up hooks, local player, logger, APP
    kEngine = 50,       // main thread, scene, data folder, prefs
    kAfterEngine = 60,  // what reads the fresh engine (game time)
    kLog = 90,          // log level and sinks
};

// Adds a step; steps run in ascending order, equal orders in the order they were added.
void Add(int order, void (*step)());
// Runs every step, on the test thread (bound as the main thread by the engine step).
void Run();

}  // namespace StateReset

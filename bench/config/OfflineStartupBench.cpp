// An offline start-up of the whole client, headless with a fixed 16 ms step, until the
// background, the main menu and the top bar are open, on the tables of TableLoadBench (the
// 10,000-question table among them) as the saved copies. The first start builds every view;
// later ones are restarts in the same process (as after a long pause), where managers and
// views survive and the tables are read and parsed again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "BenchTables.h"
#include "analytics/ServiceHooks.h"
#include "app/APP.h"
#include "app/ClientRunner.h"
#include "app/StartupServices.h"
#include "config/ConfigStartupHooks.h"
#include "ui/framework/ViewDef.h"
#include "ui/framework/ViewStartupHooks.h"

namespace {

constexpr int kMaxFrames = 5000;

bool ThreeViewsOpen() {
    StartupServices& s = StartupServices::Ins();
    return s.isShow && s.isShow(static_cast<int>(ViewDef::BackGround)) &&
           s.isShow(static_cast<int>(ViewDef::Main)) && s.isShow(static_cast<int>(ViewDef::TopInfo));
}

// Frames until the three views are open; -1 when they never open.
int RunUntilOpen() {
    for (int frame = 1; frame <= kMaxFrames; ++frame) {
        Engine::Ins().RunFrame(0.016f);
        if (ThreeViewsOpen()) return frame;
    }
    return -1;
}

// The client set up once per process, as quizclient --offline --headless would.
bool StartClient(std::string& error) {
    static bool started = false;
    static std::string setupError;
    if (started) {
        error = setupError;
        return setupError.empty();
    }
    started = true;
    bench_tables::Fixture& f = bench_tables::Files();
    Settings s;
    s.mode = RunMode::Offline;
    s.offline = true;
    s.headless = true;
    s.fixedStepMs = 16;
    s.dataDir = f.dir;
    s.assetsDir = QUIZ_ASSETS_DIR;
    s.logLevel = "off";
    static ClientRunner* runner = new ClientRunner(s);  // kept: the engine refers to its backends
    setupError = runner->SetUp();
    if (setupError.empty()) {
        InstallPlayerServiceHooks(s);
        InstallViewStartupHooks(StartupServices::Ins(), [] { Engine::Ins().Quit(); });
        InstallConfigStartupHooks(StartupServices::Ins());
        Engine::Ins().LoadStartScene();
        if (RunUntilOpen() < 0) setupError = "the first start-up never opened the three views";
    }
    error = setupError;
    return setupError.empty();
}

void OfflineStartup_First(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::string error;
        if (!StartClient(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(OfflineStartup_First)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Restarts, each timed from the restart to the three open views, alternated with a load of the
// tables alone: "ratio" is start-up over tables (goal: at most 3).
void OfflineStartup(benchmark::State& state) {
    std::string error;
    if (!StartClient(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench_tables::Fixture& f = bench_tables::Files();
    double startSeconds = 0, tableSeconds = 0;
    int frames = 0;
    for (auto _ : state) {
        StartupServices::Ins().closeAll();
        auto t0 = std::chrono::steady_clock::now();
        APP::Ins().Restart();
        const int n = RunUntilOpen();
        auto t1 = std::chrono::steady_clock::now();
        if (n < 0) {
            state.SkipWithError("a restart never opened the three views");
            break;
        }
        frames += n;
        bench_tables::LoadAllTables(f.dir);
        auto t2 = std::chrono::steady_clock::now();
        startSeconds += std::chrono::duration<double>(t1 - t0).count();
        tableSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["startup_ms"] = 1e3 * startSeconds / n;
    state.counters["tables_ms"] = 1e3 * tableSeconds / n;
    state.counters["ratio"] = tableSeconds > 0 ? startSeconds / tableSeconds : 0;
    state.counters["frames"] = frames / n;
}
BENCHMARK(OfflineStartup)->Unit(benchmark::kMillisecond);

}  // namespace

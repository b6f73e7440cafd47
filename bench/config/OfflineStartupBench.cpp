// An offline start-up of the whole client, headless with a fixed 16 ms step, until the
// background, the main menu and the top bar are open, on the tables of TableLoadBench (the
// 10,000-question table among them) as the saved copies.
//
// OfflineStartup_First: the start a player waits for, the first in a process, where every view
// is built. Each iteration is a new child process (this program run again with
// --first-start-child), timed inside the child from main() to the three open views, on a data
// folder without preferences or device id (a fresh install whose tables are saved). The tables
// folder is made once, outside the timing. Next to it, the tables alone: read and parsed in this
// process (warm, as the restarts compare) and as the first thing of a child process (cold).
// "ratio" is mean start-up over mean warm tables (goal: at most 3); "median_ratio" the same of
// the medians, which a moment of load on a shared machine moves less.
//
// OfflineStartup: restarts in the same process (as after a long pause), where managers and
// views survive and the tables are read and parsed again.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTables.h"
#include "FirstStartChild.h"
#include "analytics/ServiceHooks.h"
#include "app/APP.h"
#include "app/ClientRunner.h"
#include "app/StartupServices.h"
#include "config/ConfigStartupHooks.h"
#include "ui/framework/ViewDef.h"
#include "ui/framework/ViewStartupHooks.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxFrames = 5000;
constexpr const char* kModeFlag = "--first-start-child=";
constexpr const char* kDirFlag = "--first-start-dir=";
constexpr const char* kResultTag = "first-start-child-us ";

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

struct ChildResult {
    double innerSeconds = -1;    // reported by the child: main() to done
    double processSeconds = -1;  // spawn to exit, as seen here
    std::string error;
};

// Runs this program again as a child in `mode` ("start" or "tables") on the tables in `dir`.
ChildResult RunChildProcess(const std::string& mode, const std::string& dir) {
    ChildResult r;
    int fds[2];
    if (::pipe(fds) != 0) {
        r.error = std::string("pipe: ") + std::strerror(errno);
        return r;
    }
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string modeArg = kModeFlag + mode, dirArg = kDirFlag + dir;
    std::vector<char*> argv = {exe.data(), modeArg.data(), dirArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int rc = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        r.error = std::string("posix_spawn: ") + std::strerror(rc);
        return r;
    }
    std::string out;
    std::array<char, 4096> buf;
    for (ssize_t n; (n = ::read(fds[0], buf.data(), buf.size())) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buf.data(), static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.processSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::size_t at = out.rfind(kResultTag);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        r.error = "the " + mode + " child failed: " + out.substr(0, 300);
        return r;
    }
    r.innerSeconds = std::stod(out.substr(at + std::strlen(kResultTag))) / 1e6;
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void OfflineStartup_First(benchmark::State& state) {
    bench_tables::Fixture& f = bench_tables::Files();
    double startSeconds = 0, startProcess = 0, coldTables = 0, coldProcess = 0, warmTables = 0;
    std::vector<double> starts, warms;   // per iteration, for medians that a busy moment cannot sway
    bench_tables::LoadAllTables(f.dir);  // warm-up, not counted
    for (auto _ : state) {
        // Every child starts as a fresh install whose tables are saved.
        std::error_code ec;
        std::filesystem::remove(f.dir + "/prefs.json", ec);
        std::filesystem::remove(f.dir + "/device_id", ec);
        ChildResult start = RunChildProcess("start", f.dir);
        if (!start.error.empty()) {
            state.SkipWithError(start.error.c_str());
            break;
        }
        state.SetIterationTime(start.innerSeconds);
        state.PauseTiming();
        ChildResult tables = RunChildProcess("tables", f.dir);
        if (!tables.error.empty()) {
            state.SkipWithError(tables.error.c_str());
            break;
        }
        const auto t0 = Clock::now();
        bench_tables::LoadAllTables(f.dir);
        const double warm = std::chrono::duration<double>(Clock::now() - t0).count();
        warmTables += warm;
        starts.push_back(start.innerSeconds);
        warms.push_back(warm);
        state.ResumeTiming();
        startSeconds += start.innerSeconds;
        startProcess += start.processSeconds;
        coldTables += tables.innerSeconds;
        coldProcess += tables.processSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0 || warmTables <= 0 || coldTables <= 0) return;
    state.counters["startup_ms"] = 1e3 * startSeconds / n;
    state.counters["tables_ms"] = 1e3 * warmTables / n;
    state.counters["ratio"] = startSeconds / warmTables;
    state.counters["median_startup_ms"] = 1e3 * Median(starts);
    state.counters["median_ratio"] = Median(starts) / Median(warms);
    state.counters["tables_cold_ms"] = 1e3 * coldTables / n;
    state.counters["ratio_cold"] = startSeconds / coldTables;
    // Whole processes (exec, loading, exit included), start-up child over tables child.
    state.counters["process_ms"] = 1e3 * startProcess / n;
    state.counters["ratio_process"] = startProcess / coldProcess;
}
BENCHMARK(OfflineStartup_First)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();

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
        auto t0 = Clock::now();
        APP::Ins().Restart();
        const int n = RunUntilOpen();
        auto t1 = Clock::now();
        if (n < 0) {
            state.SkipWithError("a restart never opened the three views");
            break;
        }
        frames += n;
        bench_tables::LoadAllTables(f.dir);
        auto t2 = Clock::now();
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

bool first_start::RunChild(int argc, char** argv, int& exitCode) {
    std::string mode, dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(kModeFlag, 0) == 0) mode = a.substr(std::strlen(kModeFlag));
        if (a.rfind(kDirFlag, 0) == 0) dir = a.substr(std::strlen(kDirFlag));
    }
    if (mode.empty()) return false;
    const auto t0 = Clock::now();
    exitCode = 1;
    if (dir.empty() || (mode != "start" && mode != "tables")) {
        std::fprintf(stderr, "first-start child: needs --first-start-child=start|tables and a folder\n");
        return true;
    }
    bench_tables::ExistingDir() = dir;
    if (mode == "start") {
        std::string error;
        if (!StartClient(error)) {
            std::fprintf(stderr, "first-start child: %s\n", error.c_str());
            return true;
        }
    } else {
        bench_tables::LoadAllTables(bench_tables::Files().dir);
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    std::printf("\n%s%.1f\n", kResultTag, us);
    std::fflush(stdout);
    exitCode = 0;
    return true;
}

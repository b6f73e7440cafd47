#pragma once
// Sets the engine up for a client run (folders, preferences, log sinks, sound backend, the
// start scene "Main") and runs the frame loop. main() and in-process tests and benchmarks use
// it. Main thread only.
#include <cstddef>
#include <memory>
#include <string>

#include "app/Settings.h"

class Engine;
class Main;

class ClientRunner {
  public:
    explicit ClientRunner(Settings settings);
    ~ClientRunner();
    ClientRunner(const ClientRunner&) = delete;
    ClientRunner& operator=(const ClientRunner&) = delete;

    // Folders, preferences, sinks, backends and the start scene; returns an error text or "".
    std::string SetUp();
    // Runs frames until quit or the frame limit; returns the process exit code.
    int Run();

    // Copies the [build] settings into a Main.
    static void Configure(Main& main, const Settings& s);
    // Adds the start scene's roots: "Main" carrying the entry component, and "Demo" (the
    // design-size node the loading overlay is attached to).
    static void BuildStartScene(Engine& engine, const Settings& s);

    // <exe dir>/../../assets when it exists, else ./assets.
    static std::string DefaultAssetsDir();
    // $XDG_DATA_HOME/quizclient, else ~/.local/share/quizclient.
    static std::string DefaultDataDir();

    // Makes the data folder when it is missing (mode 0700); an existing one keeps its mode and
    // is only checked (a warning when others can read it). Returns an error text or "".
    static std::string PrepareDataDir(const std::string& dataDir);
    // The diagnostic log: every line at debug level, rotated by size, in the data folder.
    static constexpr std::size_t kLogFileBytes = 2 * 1024 * 1024;
    static constexpr std::size_t kLogFiles = 3;
    static std::string LogFilePath(const std::string& dataDir);
    bool OpenLogFile(const std::string& dataDir);
    void CloseLogFile();

    const Settings& settings() const { return settings_; }
    // The control channel's port (0 when it is off).
    int port() const;

  private:
    Settings settings_;
    struct Backends;
    std::unique_ptr<Backends> backends_;
};

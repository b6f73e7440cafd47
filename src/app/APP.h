#pragma once
// The application-wide object: the per-frame tick (update actions, clock, timers, back key),
// the start of the main screens, restart and quit, the app-store link and the remote log.
// Main thread only, except SendLog and isPlaying.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/BaseClass.h"

class Node;

enum class LanguageType : std::int32_t { English = 0, Chinese = 1, Japan = 2, korea = 3 };
enum class HttpServerAddress : std::int32_t { tesk = 0, formal = 1, Intranet = 2 };

class APP : public BaseClass<APP> {
  public:
    enum class LogType : std::int32_t { Log = 0, Error = 1 };

    std::vector<std::function<void()>> update;
    LanguageType Language = LanguageType::English;
    Node* loadingGO = nullptr;  // the loading overlay; cleared when it is destroyed
    HttpServerAddress httpAddress = HttpServerAddress::tesk;
    bool isOfflineRun = true;
    std::string googlePlayID;
    bool FirstRun = true;
    std::atomic<bool> isPlaying{false};  // read by the heartbeat thread

    void StartGame();
    void ExitGame();
    void Restart();
    void ReUpdate(std::function<void()> action);
    void Update();
    void openAPPinMarket();
    // Queues one remote log line; dropped while no version record has arrived, and a Log line
    // also while the record's isLogInfo is off. Any thread.
    static void SendLog(const std::string& log, LogType type);
    static void SendLog(const std::string& log, int type);
    // Routes DebugLog::Remote (code below the application layer) to SendLog.
    static void InstallRemoteSink();
};

// "tesk" -> tesk, ...; false on an unknown name.
bool ParseLanguageType(const std::string& name, LanguageType& out);
bool ParseHttpServerAddress(const std::string& name, HttpServerAddress& out);

#pragma once
// SQLite storage of the reference services. Every statement is prepared with bound
// parameters; nothing from a request is ever pasted into SQL. Safe from any thread (one
// connection behind a mutex: the reference services serve a handful of players).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

class ServerStore {
  public:
    ServerStore() = default;
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    // Opens (creating when needed) the database file; ":memory:" for a throw-away store.
    // Returns an error text on failure.
    std::optional<std::string> Open(const std::string& file);

    struct LogLine {
        std::int64_t id = 0;
        std::string kind;  // "info" or "error"
        std::string text;
    };
    void AddLogLine(const std::string& kind, const std::string& text);
    std::vector<LogLine> LogLines();

  private:
    std::mutex mu_;  // guards db_
    sqlite3* db_ = nullptr;
};

#include "server/ServerStore.h"

#include <sqlite3.h>

#include "engine/DebugLog.h"

ServerStore::~ServerStore() {
    if (db_) sqlite3_close(db_);
}

std::optional<std::string> ServerStore::Open(const std::string& file) {
    std::scoped_lock lock(mu_);
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        std::string err = db_ ? sqlite3_errmsg(db_) : "out of memory";
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return "cannot open database " + file + ": " + err;
    }
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS log_lines("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, text TEXT NOT NULL,"
        "  at INTEGER NOT NULL DEFAULT (strftime('%s','now')));";
    char* msg = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string err = msg ? msg : "unknown error";
        sqlite3_free(msg);
        return "cannot create tables in " + file + ": " + err;
    }
    return std::nullopt;
}

void ServerStore::AddLogLine(const std::string& kind, const std::string& text) {
    std::scoped_lock lock(mu_);
    if (!db_) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO log_lines(kind, text) VALUES(?1, ?2)", -1, &st, nullptr) !=
        SQLITE_OK) {
        DebugLog::LogError(std::string("server store: ") + sqlite3_errmsg(db_));
        return;
    }
    sqlite3_bind_text(st, 1, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE)
        DebugLog::LogError(std::string("server store: ") + sqlite3_errmsg(db_));
    sqlite3_finalize(st);
}

std::vector<ServerStore::LogLine> ServerStore::LogLines() {
    std::scoped_lock lock(mu_);
    std::vector<LogLine> out;
    if (!db_) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, kind, text FROM log_lines ORDER BY id", -1, &st, nullptr) !=
        SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        LogLine l;
        l.id = sqlite3_column_int64(st, 0);
        l.kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        l.text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        out.push_back(std::move(l));
    }
    sqlite3_finalize(st);
    return out;
}

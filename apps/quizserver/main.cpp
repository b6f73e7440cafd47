// quizserver: the reference services for local play, tests and load tests.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "engine/DebugLog.h"
#include "server/PlayerService.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"

namespace {
std::atomic<bool> gStop{false};
void OnSignal(int) {
    gStop = true;
}

bool SplitHostPort(const std::string& text, std::string& host, int& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    try {
        std::size_t used = 0;
        port = std::stoi(text.substr(colon + 1), &used);
        if (used != text.size() - colon - 1) return false;
    } catch (const std::exception&) {
        return false;
    }
    return !host.empty() && port >= 0 && port <= 65535;
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"quizserver: reference player service and game server"};
    std::string http = "127.0.0.1:0", udp, db = "quizserver.db", salt, assets = "assets", pace = "normal",
                logLevel = "info";
    int gameVersion = 1;
    bool strictAuth = false;
    app.add_option("--http", http, "player service address HOST:PORT (port 0 picks a free one)");
    app.add_option("--udp", udp,
                   "game server address HOST:PORT, a numeric address (port 0 picks a free one)");
    app.add_option("--db", db, "SQLite database file");
    app.add_option("--salt", salt, "7-character signing salt (or the QUIZ_SALT environment variable)");
    app.add_option("--assets", assets, "assets folder holding Json/ tables");
    app.add_option("--pace", pace, "fast | normal")->check(CLI::IsMember({"fast", "normal"}));
    app.add_option("--game-version", gameVersion, "current build number announced in the version record");
    app.add_option("--log-level", logLevel, "debug, info, warning, error, off");
    app.add_flag("--strict-auth", strictAuth,
                 "per-player session keys: the login answer carries one, every later POST must be signed "
                 "with it and may act for that player only");
    CLI11_PARSE(app, argc, argv);

    LogLevel level;
    if (!DebugLog::ParseLevel(logLevel, level)) {
        std::fprintf(stderr, "quizserver: unknown log level '%s'\n", logLevel.c_str());
        return 2;
    }
    DebugLog::SetLevel(level);
    if (salt.empty())
        if (const char* env = std::getenv("QUIZ_SALT")) salt = env;
    if (salt.size() != 7) {
        std::fprintf(stderr,
                     "quizserver: the signing salt must be exactly 7 characters (--salt or QUIZ_SALT)\n");
        return 2;
    }
    PlayerServiceOptions opt;
    if (!SplitHostPort(http, opt.host, opt.port)) {
        std::fprintf(stderr, "quizserver: --http wants HOST:PORT, got '%s'\n", http.c_str());
        return 2;
    }
    opt.salt = salt;
    opt.assetsDir = assets;
    opt.dbFile = db;
    opt.gameVersion = gameVersion;
    opt.strictAuth = strictAuth;
    // The game server binds first so the version record can name its real port; it shares the
    // player service's store, which the service opens, and starts once the service has.
    PlayerService service;
    StoreDirectory directory(service.store());
    GameServer game;
    if (!udp.empty()) {
        GameServerOptions g;
        if (!SplitHostPort(udp, g.host, g.port)) {
            std::fprintf(stderr, "quizserver: --udp wants HOST:PORT, got '%s'\n", udp.c_str());
            return 2;
        }
        g.assetsDir = assets;
        g.pace = *GamePace::Named(pace);
        g.directory = &directory;
        // Beside the database: fees of battles a killed server never ended go back at its next start.
        if (db != ":memory:" && !db.empty()) g.feeJournal = db + ".held-fees";
        if (auto err = game.Bind(g)) {
            std::fprintf(stderr, "quizserver: %s\n", err->c_str());
            return 1;
        }
        // A wildcard bind is announced as loopback: clients need an address to send to.
        const std::string announced = g.host == "0.0.0.0" ? "127.0.0.1" : g.host;
        opt.rpcEndpoint = announced + ":" + std::to_string(game.port());
    }
    if (auto err = service.Start(opt)) {
        std::fprintf(stderr, "quizserver: %s\n", err->c_str());
        return 1;
    }
    game.Run();
    std::printf("http %s:%d\n", opt.host.c_str(), service.port());
    if (!udp.empty()) std::printf("udp %s\n", opt.rpcEndpoint.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    game.Stop();
    service.Stop();
    return 0;
}

#pragma once
// Reference player service: the HTTP + JSON side the client talks to, on loopback or a LAN.
// Serves the version record and the configuration tables from an assets folder, the player
// endpoints (PlayerEndpoints) on a SQLite store, and refuses every POST whose signing headers do
// not verify against the shared salt (HTTP 403). GETs carry no signing headers.
// Start/Stop from one thread; requests are served on the server's own threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerStore.h"
#include "server/player/PlayerEndpoints.h"

namespace httplib {
class Server;
}

struct PlayerServiceOptions {
    std::string host = "127.0.0.1";
    int port = 0;           // 0 picks a free port
    std::string salt;       // the 7-character signing salt shared with the client
    std::string assetsDir;  // holds Json/<Table>.json
    std::string dbFile = ":memory:";
    int gameVersion = 1;  // the current build number announced to clients
    std::string googleId = "com.quiz.battle";
    int isLogInfo = 1;
    std::string rpcEndpoint;  // "host:port" of the game server; empty when none runs
    PlayerRules rules;        // starting values and limits of the economy
    // A question pack's media, served at GET /pack/media/<name>: only the names listed, only
    // from that folder.
    std::string packMediaDir;
    std::vector<std::string> packMedia;
};

class PlayerService {
  public:
    PlayerService();
    ~PlayerService();
    PlayerService(const PlayerService&) = delete;
    PlayerService& operator=(const PlayerService&) = delete;

    // Binds and starts serving; returns an error text on failure.
    std::optional<std::string> Start(const PlayerServiceOptions& options);
    void Stop();
    int port() const { return port_; }
    ServerStore& store() { return store_; }
    // The player endpoints while serving (null before Start); tests move its clock.
    PlayerEndpoints* endpoints() { return endpoints_.get(); }

    // "METHOD path" of every request served, in arrival order (tests and operators).
    std::vector<std::string> RequestLog() const;
    // Changes what the version record announces (tests).
    void SetGameVersion(int v);
    void SetIsLogInfo(int v);

    // The resource names the client downloads, and the table file each one is.
    static const char* TableForResource(const std::string& resource);
    // Whether the signing headers verify for `body` (constant-time comparison).
    static bool VerifySignature(const std::string& salt, const std::string& body,
                                const std::string& signature, const std::string& ts,
                                const std::string& token);

  private:
    std::string VersionRecord();
    void Record(const std::string& line);

    PlayerServiceOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    ServerStore store_;
    std::unique_ptr<PlayerEndpoints> endpoints_;
    mutable std::mutex mu_;  // guards requests_, options_.gameVersion, options_.isLogInfo
    std::vector<std::string> requests_;
};

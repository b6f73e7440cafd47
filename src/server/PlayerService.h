#pragma once
// Reference player service: the HTTP + JSON side the client talks to, on loopback or a LAN.
// Serves the version record and the configuration tables from an assets folder, the player
// endpoints (PlayerEndpoints) on a SQLite store, and refuses every POST whose signing headers do
// not verify against the shared salt (HTTP 403), and every exact replay of a signed POST. GETs
// carry no signing headers.
//
// Under load and attack: sockets run without Nagle's delay; a pool of workers wide enough for
// many idle keep-alive clients, each of which is dropped after a short idle time; bodies capped
// whatever their transfer encoding; log uploads under a quota per sender; the request log is a
// ring. With `strictAuth` the login answer also carries a per-player session key ("sessionKey",
// beside code, msg and data), every later POST must carry the header "session" = "<player
// id>.<HMAC-SHA256 of ts, a newline and the body under that key, hex>", and a POST that names
// another player is refused. The session key is never logged.
// Start/Stop from one thread; requests are served on the server's own threads.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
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
    std::string dbVfs;  // the SQLite file layer (empty: the system's; tests: a failing disk)
    int gameVersion = 1;  // the current build number announced to clients
    std::string googleId = "com.quiz.battle";
    int isLogInfo = 1;
    std::string rpcEndpoint;  // "host:port" of the game server; empty when none runs
    PlayerRules rules;        // starting values and limits of the economy
    // A question pack's media, served at GET /pack/media/<name>: only the names listed, only
    // from that folder.
    std::string packMediaDir;
    std::vector<std::string> packMedia;
    bool strictAuth = false;  // per-player session keys on top of the shared salt (see above)
    // The service's own secret the session keys are made from, kept in this file (created with
    // owner-only access when missing) so that sessions outlive a restart. Empty: the database
    // file's name with ".session-secret" (a throw-away store gets a secret for its run only).
    std::string sessionSecretFile;
    // The table documents served under /res/ and announced in the version record. Empty: the
    // files <assetsDir>/Json/<Table>.json. `tablesStamp` changes whenever any of them does (the
    // answers are built again then); empty: the files' sizes and modification times.
    std::function<std::optional<std::string>(const std::string& table)> tableText;
    std::function<std::string()> tablesStamp;
    int workers = 128;              // requests served at once (an idle keep-alive client holds one)
    int idleSeconds = 2;            // a connection that sends nothing for this long is closed
    std::size_t maxBody = 1 << 20;  // bytes of one request body, however it is sent
    // Log uploads from one sender (its session's player under strictAuth, else its address):
    // at most this many lines and bytes per minute. A client forwards its remote-log lines one
    // upload each, about ten a question, so a battle at the fast test pace sends some 600 a
    // minute: the quota leaves room for that and stops a flood.
    int logLinesPerMinute = 1200;
    std::size_t logBytesPerMinute = 1 << 20;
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

    // "METHOD path" of the requests served, in arrival order, the last kRequestLogSize of them
    // (tests and operators).
    std::vector<std::string> RequestLog() const;
    static constexpr std::size_t kRequestLogSize = 4096;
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
    struct Served;  // the answers built from the table files, once per change of them
    std::shared_ptr<const Served> ServedNow();
    std::string VersionRecord();
    void Record(const std::string& line);
    // Remembers a signed request; false when exactly the same was seen before.
    bool FirstTime(const std::string& path, const std::string& signature, const std::string& ts,
                   const std::string& token);
    // Whether `sender` may upload `bytes` more of log now (and counts them when it may).
    bool LogQuota(const std::string& sender, std::size_t bytes);
    // A new session for the player (its nonce stored first); empty when it cannot be stored.
    std::string NewSessionKey(std::int32_t playerId);
    std::string SessionKeyOf(std::int32_t playerId, const std::string& nonce) const;
    std::optional<std::string> LoadSessionSecret();
    // The player a strict-mode "session" header proves, or nothing.
    std::optional<std::int32_t> SessionPlayer(const std::string& header, const std::string& ts,
                                              const std::string& body);

    PlayerServiceOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    ServerStore store_;
    std::unique_ptr<PlayerEndpoints> endpoints_;
    mutable std::mutex mu_;  // guards requests_, options_.gameVersion, options_.isLogInfo, served_
    std::deque<std::string> requests_;
    std::shared_ptr<const Served> served_;

    std::mutex guardMu_;  // guards the replay memory, the log quotas and the session keys
    using SteadyTime = std::chrono::steady_clock::time_point;
    std::unordered_set<std::string> seen_;
    std::deque<std::pair<SteadyTime, std::string>> seenOrder_;
    struct Quota {
        SteadyTime windowStart{};
        int lines = 0;
        std::size_t bytes = 0;
    };
    std::unordered_map<std::string, Quota> quotas_;
    std::unordered_map<std::int32_t, std::string> sessions_;  // player -> key (a cache of the store's)
    std::string sessionSecret_;
};

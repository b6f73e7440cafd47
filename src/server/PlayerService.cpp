/*
 * Runs an HTTP server that answers JSON and checks signed POSTs before they reach the player
 * endpoints. Start() copies the options, opens the store, loads the session secret under
 * strictAuth, registers the routes, binds and then starts the listening thread; Stop() undoes the
 * serving part. A POST passes through body reading, signature check, replay check and, where asked
 * for, session check, and only then reaches its handler. Handlers run on pool threads, so shared
 * state sits behind two mutexes: mu_ for the request log and the cached table answers, guardMu_
 * for replays, quotas and session keys. The code shown does not hold both at once.
 */
#include "server/PlayerService.h"

#include <fcntl.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/DebugLog.h"

namespace {

// The case of the digits matters, because SameText compares the result byte for byte with the
// header the client sent; a lowercase digest would be refused.
std::string Md5Upper(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // The high four bits come first, so the byte 0xAF becomes "AF".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// The size test comes first because CRYPTO_memcmp reads the same number of bytes from both sides.
// Its running time does not depend on where the texts differ, so a refusal does not tell how many
// leading characters were right.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Returns nothing when the file cannot be opened, but an empty string for an empty file; callers
// such as ServedNow() and the media route treat only the first as missing.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ordered_json keeps members in insertion order, so the answer reads code, msg, data. Passing
// nullptr as data produces a JSON null, which the error answers use.
std::string Envelope(int code, const std::string& msg, const nlohmann::ordered_json& data) {
    nlohmann::ordered_json j;
    j["code"] = code;
    j["msg"] = msg;
    j["data"] = data;
    return j.dump();
}

// Every answer of the service is JSON.
void Reply(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json; charset=utf-8");
}

struct TableRes {
    const char* resource;
    const char* table;
    const char* versionField;
};
// Ties the name in a /res/ URL to the table file's name without ".json". ServedNow(), the default
// stamp and TableForResource() all walk this list, so a table added here is served and watched;
// the version record names its tables one by one in ServedNow() and needs its own line there.
constexpr TableRes kTables[] = {
    {"localinfo", "StrConfig", "localinfoVersion"},
    {"questions", "QuestionConfig", "questionVersion"},
    {"achievement", "AchievementConfig", "achievementVersion"},
    {"prop", "PropConfig", "propVersion"},
    {"mission", "TaskConfig", "missionVersion"},
    {"ranking", "RankingConfig", "rankingVersion"},
    {"ability", "AbilityConfig", "abilityVersion"},
};

// Gives two lowercase digits per byte, so 16 bytes become 32 characters and 32 bytes become 64.
std::string Hex(const unsigned char* d, std::size_t n) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(hex[d[i] >> 4]);
        out.push_back(hex[d[i] & 15]);
    }
    return out;
}

// HMAC-SHA256 yields 32 bytes, hence 64 lowercase hex characters. The key is used as the text it
// is: a session key or secret goes in as its hex characters, not decoded back to bytes.
std::string HmacHex(const std::string& key, const std::string& text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), d, &n);
    return Hex(d, n);
}

// The player a request body names ("playerId"), when it is a JSON object that names one.
std::optional<std::int32_t> BodyPlayer(const std::string& body) {
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so falls out at the next test.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto it = j.find("playerId");
    // A playerId written as a string or with a fraction, such as "42" or 42.0, does not count as
    // naming a player.
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return static_cast<std::int32_t>(it->get<std::int64_t>());
}

}  // namespace

// What /res/version and /res/<table> answer, built from one state of the table files.
struct PlayerService::Served {
    // The stamp, gameVersion and isLogInfo are the values this state was built from; ServedNow()
    // compares them with the current ones to decide whether it can be used again.
    std::string stamp;
    std::map<std::string, std::string> tableAnswers;  // resource -> answer body
    std::map<std::string, std::string> versions;      // table -> version text
    std::string versionRecord;                        // with gameVersion and isLogInfo of its time
    int gameVersion = 0;
    int isLogInfo = 0;
};

PlayerService::PlayerService() = default;
PlayerService::~PlayerService() {
    Stop();
}

// The returned pointer refers to a string literal and stays valid for the whole run; null means
// the resource is unknown.
const char* PlayerService::TableForResource(const std::string& resource) {
    for (const auto& t : kTables)
        if (resource == t.resource) return t.table;
    return nullptr;
}

// The signature covers the salt followed by the body, the token the salt followed by ts. Both
// digests are computed before the results are combined, so a wrong signature does not skip the
// token check. An empty ts is refused even when its token matches.
bool PlayerService::VerifySignature(const std::string& salt, const std::string& body,
                                    const std::string& signature, const std::string& ts,
                                    const std::string& token) {
    bool sigOk = SameText(Md5Upper(salt + body), signature);
    bool tokOk = SameText(Md5Upper(salt + ts), token);
    return sigOk && tokOk && !ts.empty();
}

// Takes mu_, which is not recursive, so it must not be called with that lock held. Once the log is
// full the oldest line goes, keeping at most kRequestLogSize lines.
void PlayerService::Record(const std::string& line) {
    std::scoped_lock lock(mu_);
    requests_.push_back(line);
    while (requests_.size() > kRequestLogSize) requests_.pop_front();
}

std::vector<std::string> PlayerService::RequestLog() const {
    std::scoped_lock lock(mu_);
    return {requests_.begin(), requests_.end()};
}

// Takes effect at the next version request: ServedNow() sees that the cached state was built with
// another number and builds it again.
void PlayerService::SetGameVersion(int v) {
    std::scoped_lock lock(mu_);
    options_.gameVersion = v;
}

void PlayerService::SetIsLogInfo(int v) {
    std::scoped_lock lock(mu_);
    options_.isLogInfo = v;
}

// Returns the cached answers while nothing they depend on has changed, and otherwise builds a new
// set. rpcEndpoint and googleId are not compared, because they change only in Start(), which drops
// the cache.
std::shared_ptr<const PlayerService::Served> PlayerService::ServedNow() {
    // The stamp is taken before the tables are read. If a file changes during the build, the
    // result carries the older stamp and the next call builds again; taken afterwards, the stamp
    // could mark old content as current.
    const std::string stamp = options_.tablesStamp();
    int gameVersion, isLogInfo;
    {
        // The lock covers only the comparison and the copying of the two numbers. Reading and
        // parsing happen without it, so Record() is not held up by file access; two requests may
        // therefore build at the same time, and the last to finish is kept.
        std::scoped_lock lock(mu_);
        if (served_ && served_->stamp == stamp && served_->gameVersion == options_.gameVersion &&
            served_->isLogInfo == options_.isLogInfo)
            return served_;
        gameVersion = options_.gameVersion;
        isLogInfo = options_.isLogInfo;
    }
    auto built = std::make_shared<Served>();
    built->stamp = stamp;
    built->gameVersion = gameVersion;
    built->isLogInfo = isLogInfo;
    for (const auto& t : kTables) {
        auto text = options_.tableText(t.table);
        // A table without text gets no entry at all, so its route answers 404 and its version is
        // announced as an empty string.
        if (!text) continue;
        auto j = nlohmann::ordered_json::parse(*text, nullptr, false);
        if (j.is_discarded()) {
            // A damaged table stays listed, so the client gets HTTP 200 with code -1 instead of a
            // 404. No version is recorded for it.
            built->tableAnswers[t.resource] = Envelope(-1, "table file is damaged", nullptr);
            continue;
        }
        // A table's version is the "version" member of the file served, so a client that parsed
        // the file stores exactly the text announced here and does not fetch it again.
        if (j.is_object() && j.contains("version")) {
            const auto& v = j["version"];
            // A string version is taken without its quotes and other values as their JSON text, so
            // both "3" and 3 are announced as 3.
            built->versions[t.table] = v.is_string() ? v.get<std::string>() : v.dump();
        }
        built->tableAnswers[t.resource] = Envelope(0, "ok", j);
    }
    // Uses find() instead of operator[] so that asking for a table without a version does not add
    // an entry to the map.
    auto version = [&](const char* table) {
        auto it = built->versions.find(table);
        return it == built->versions.end() ? std::string() : it->second;
    };
    nlohmann::ordered_json d;
    d["achievementVersion"] = version("AchievementConfig");
    d["propVersion"] = version("PropConfig");
    d["localinfoVersion"] = version("StrConfig");
    d["rankingVersion"] = version("RankingConfig");
    d["robotDifficultVersion"] = "1";
    d["abilityVersion"] = version("AbilityConfig");
    d["robotVersion"] = "1";
    d["missionVersion"] = version("TaskConfig");
    d["questionVersion"] = version("QuestionConfig");
    d["rpcEndpoint"] = options_.rpcEndpoint;
    // The build number goes out as text while isLogInfo stays a number; changing either type
    // changes what clients have to parse.
    d["gameVersion"] = std::to_string(gameVersion);
    d["googleId"] = options_.googleId;
    d["isLogInfo"] = isLogInfo;
    built->versionRecord = Envelope(0, "ok", d);
    std::scoped_lock lock(mu_);
    served_ = built;
    return built;
}

std::string PlayerService::VersionRecord() {
    return ServedNow()->versionRecord;
}

// Called only after the signature verified, so requests with bad headers do not fill the memory.
// seen_ answers the lookup and seenOrder_ holds the same keys by age, so the two must gain and
// lose entries together.
bool PlayerService::FirstTime(const std::string& path, const std::string& signature, const std::string& ts,
                              const std::string& token) {
    // Remembered for 10 minutes and up to 200,000 requests.
    constexpr auto kWindow = std::chrono::minutes(10);
    constexpr std::size_t kMaxRemembered = 200000;
    const auto now = std::chrono::steady_clock::now();
    std::string key = path + "|" + signature + "|" + ts + "|" + token;
    std::scoped_lock lock(guardMu_);
    // New entries go to the back, so the oldest is in front and the loop can stop at the first one
    // that is young enough. With the window of 10 minutes, a key stored at 12:00:00 is dropped by
    // a request at 12:10:01.
    while (!seenOrder_.empty() &&
           (now - seenOrder_.front().first > kWindow || seenOrder_.size() > kMaxRemembered)) {
        seen_.erase(seenOrder_.front().second);
        seenOrder_.pop_front();
    }
    // A repeat leaves the stored time as it was, so sending a request again does not lengthen the
    // time it is remembered.
    if (!seen_.insert(key).second) return false;
    seenOrder_.emplace_back(now, std::move(key));
    return true;
}

// Counts in fixed windows: the first upload more than a minute after the window began opens a new
// one with zero counts. A refused upload is not added to the counts.
bool PlayerService::LogQuota(const std::string& sender, std::size_t bytes) {
    const auto now = std::chrono::steady_clock::now();
    std::scoped_lock lock(guardMu_);
    if (quotas_.size() > 10000) quotas_.clear();  // a sweep of senders long gone
    Quota& q = quotas_[sender];
    if (now - q.windowStart > std::chrono::minutes(1)) q = Quota{now, 0, 0};
    // Reaching a limit exactly is allowed. With 1200 lines a minute, the 1200th passes as 1199 + 1
    // and the 1201st is refused.
    if (q.lines + 1 > options_.logLinesPerMinute || q.bytes + bytes > options_.logBytesPerMinute)
        return false;
    ++q.lines;
    q.bytes += bytes;
    return true;
}

// The key follows entirely from the secret, the player id and the nonce, so storing the nonce is
// enough to make it again. For player 42 the text signed is "42:" followed by the nonce.
std::string PlayerService::SessionKeyOf(std::int32_t playerId, const std::string& nonce) const {
    return HmacHex(sessionSecret_, std::to_string(playerId) + ":" + nonce);
}

std::string PlayerService::NewSessionKey(std::int32_t playerId) {
    unsigned char raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) return "";
    const std::string nonce = Hex(raw, sizeof raw);
    // The nonce is stored before the key is handed out; in the other order a failed write would
    // leave the client with a key that could not be made again after a restart.
    if (!store_.SetSessionNonce(playerId, nonce)) return "";
    std::string key = SessionKeyOf(playerId, nonce);
    std::scoped_lock lock(guardMu_);
    // Replaces the cached key of an earlier login, so requests signed with that older key no
    // longer match it.
    sessions_[playerId] = key;
    return key;
}

// Returns an error text on failure and nothing on success. A file named in the options wins, then
// a name derived from the database file; an in-memory store with no file named keeps the fresh
// secret for this run only.
std::optional<std::string> PlayerService::LoadSessionSecret() {
    unsigned char raw[32];
    if (RAND_bytes(raw, sizeof raw) != 1) return std::string("no random bytes for the session secret");
    const std::string fresh = Hex(raw, sizeof raw);
    std::string file = options_.sessionSecretFile;
    if (file.empty() && options_.dbFile != ":memory:") file = options_.dbFile + ".session-secret";
    if (file.empty()) {
        sessionSecret_ = fresh;
        return std::nullopt;
    }
    // Text shorter than 32 characters is not accepted as a secret and is overwritten with a fresh
    // one of 64 hex characters. Replacing the secret changes every key derived from it, so players
    // then have to log in again.
    if (auto text = ReadFile(file); text && text->size() >= 32) {
        sessionSecret_ = *text;
        return std::nullopt;
    }
    // Owner-only from the start: the secret makes every session key.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return "cannot create the session secret " + file;
    // A short write counts as a failure, so Start() reports it and does not go on with a secret
    // that is only partly on disk.
    const bool written = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size());
    ::close(fd);
    if (!written) return "cannot write the session secret " + file;
    sessionSecret_ = fresh;
    return std::nullopt;
}

// Splits the header at its first dot, finds the key of the player named before it and checks the
// hex text after it. Any failure gives nothing, without telling the caller which step failed.
std::optional<std::int32_t> PlayerService::SessionPlayer(const std::string& header, const std::string& ts,
                                                         const std::string& body) {
    auto dot = header.find('.');
    // The id must have between one and ten digits, ten being the length of the largest 32-bit
    // number.
    if (dot == std::string::npos || dot == 0 || dot > 10) return std::nullopt;
    std::int32_t id = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        if (header[i] < '0' || header[i] > '9') return std::nullopt;
        // Builds the number digit by digit: for "42" the id is 4 after the first step and 4 * 10 +
        // 2 = 42 after the second.
        id = id * 10 + (header[i] - '0');
    }
    std::string key;
    {
        // The key is copied out so that the lock is free again before the store is asked and the
        // digest computed.
        std::scoped_lock lock(guardMu_);
        if (auto it = sessions_.find(id); it != sessions_.end()) key = it->second;
    }
    if (key.empty()) {
        // A session from before a restart: made again from its stored nonce.
        const std::string nonce = store_.SessionNonce(id);
        if (nonce.empty()) return std::nullopt;
        key = SessionKeyOf(id, nonce);
        std::scoped_lock lock(guardMu_);
        sessions_[id] = key;
    }
    // The digest covers ts and the body, so a header made for one request does not fit another
    // with a different body or time. The comparison is exact, so the client must send lowercase
    // hex.
    if (!SameText(HmacHex(key, ts + "\n" + body), header.substr(dot + 1))) return std::nullopt;
    return id;
}

std::optional<std::string> PlayerService::Start(const PlayerServiceOptions& options) {
    // Ends an earlier run first, so no handler thread reads options_ while it is replaced.
    Stop();
    options_ = options;
    if (options_.salt.size() != 7) return std::string("the signing salt must be 7 characters");
    if (!options_.tableText) {
        // The lambda holds its own copy of the folder name and does not refer to the options.
        const std::string dir = options_.assetsDir;
        options_.tableText = [dir](const std::string& table) {
            return ReadFile(dir + "/Json/" + table + ".json");
        };
    }
    if (!options_.tablesStamp) {
        const std::string dir = options_.assetsDir;
        options_.tablesStamp = [dir] {
            std::string stamp;
            // One entry per table in list order. A file of 120 bytes with modification time
            // 1700000000 s and 5 ns and inode 7 adds "120:1700000000.5:7;", a missing one "-;".
            // The inode reveals a file swapped for another of the same size and time, and the "-"
            // makes a file's appearing or vanishing a change too.
            for (const auto& t : kTables) {
                struct stat st {};
                const std::string path = dir + "/Json/" + t.table + ".json";
                if (::stat(path.c_str(), &st) == 0)
                    stamp += std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                             std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino) + ";";
                else
                    stamp += "-;";
            }
            return stamp;
        };
    }
    {
        // Nothing cached from an earlier run may survive, since the assets, the endpoint address
        // or the database may differ now.
        std::scoped_lock lock(mu_);
        served_.reset();
        requests_.clear();
    }
    {
        std::scoped_lock lock(guardMu_);
        seen_.clear();
        seenOrder_.clear();
        quotas_.clear();
        sessions_.clear();
    }
    if (auto err = store_.Open(options_.dbFile, options_.dbVfs)) return err;
    if (options_.strictAuth)
        if (auto err = LoadSessionSecret()) return err;
    PlayerTables tables = PlayerTables::Load(options_.assetsDir);
    // Problems in the tables are logged and do not stop the start. The loop must come before the
    // next statement, which moves the tables away.
    for (const auto& problem : tables.problems) DebugLog::Log("player service: " + problem);
    endpoints_ = std::make_unique<PlayerEndpoints>(store_, std::move(tables), options_.rules);
    server_ = std::make_unique<httplib::Server>();
    auto& srv = *server_;
    const int workers = std::max(options_.workers, 4);
    // The server takes ownership of the pool returned here and deletes it when listening ends.
    srv.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<std::size_t>(workers)); };
    // Without this every kept-alive answer waits for the peer's delayed acknowledgement.
    srv.set_tcp_nodelay(true);
    srv.set_payload_max_length(options_.maxBody);
    // An idle connection holds a worker: it is closed soon after its last request (and soon after
    // it opened, when it never sends one), so idle clients cannot hold every worker for long and
    // Stop() never waits long.
    srv.set_keep_alive_timeout(std::max(options_.idleSeconds, 1));
    srv.set_read_timeout(std::max(options_.idleSeconds, 1), 0);
    srv.set_write_timeout(5, 0);

    // Registered before the /res/ pattern below, which would also match "version"; the server
    // tries routes in the order they were added.
    srv.Get("/res/version", [this](const httplib::Request& req, httplib::Response& res) {
        Record("GET " + req.path);
        Reply(res, 200, VersionRecord());
    });
    srv.Get(R"(/res/([A-Za-z]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Record("GET " + req.path);
        // Holding the pointer for the whole handler keeps the answer text alive even if another
        // request replaces the cached state meanwhile.
        auto served = ServedNow();
        auto it = served->tableAnswers.find(req.matches[1]);
        if (!TableForResource(req.matches[1]) || it == served->tableAnswers.end()) {
            Reply(res, 404, Envelope(-1, "no such resource", nullptr));
            return;
        }
        Reply(res, 200, it->second);
    });
    srv.Get(R"(/pack/media/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Record("GET " + req.path);
        const std::string name = req.matches[1];
        const auto& allowed = options_.packMedia;
        // The name must equal a listed one before any path is built from it, so a file that merely
        // lies in the folder is not served.
        auto file = std::find(allowed.begin(), allowed.end(), name) != allowed.end()
                        ? ReadFile(options_.packMediaDir + "/" + name)
                        : std::nullopt;
        if (!file) {
            Reply(res, 404, Envelope(-1, "no such media", nullptr));
            return;
        }
        // For a name without a dot, rfind gives npos and adding 1 wraps to 0, so the whole name is
        // taken as the extension and the type falls through to image/jpeg.
        const std::string ext = name.substr(name.rfind('.') + 1);
        const char* type = ext == "png" ? "image/png" : ext == "gif" ? "image/gif" : ext == "mp4" ? "video/mp4"
                           : ext == "ogg" ? "audio/ogg" : ext == "wav" ? "audio/wav" : ext == "mp3" ? "audio/mpeg"
                                                                                                   : "image/jpeg";
        res.status = 200;
        res.set_content(*file, type);
    });

    // A signed POST, as its handler receives it.
    struct Post {
        const httplib::Request& req;
        std::string body;
        std::optional<std::int32_t> session;  // the player a strict-mode session proves
    };
    using PostHandler = std::function<void(const Post&, httplib::Response&)>;
    // Every POST is signed; a request whose headers do not verify, or that repeats one already
    // served, is refused. The body is read here, at most maxBody bytes of it whether it comes with
    // a length or in chunks.
    auto signedPost = [this](bool needsSession, PostHandler handler) {
        return [this, needsSession, handler](const httplib::Request& req, httplib::Response& res,
                                             const httplib::ContentReader& reader) {
            std::string body;
            bool tooLarge = false;
            const bool read = reader([&](const char* data, std::size_t n) {
                // Checked before appending, so the buffer never grows past the cap; a body of
                // exactly maxBody bytes is accepted. Returning false stops the reading.
                if (body.size() + n > options_.maxBody) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, n);
                return true;
            });
            if (!read && !tooLarge) {
                // A length above the cap is refused before anything is read.
                const auto length = req.get_header_value("Content-Length");
                tooLarge = !length.empty() && std::strtoull(length.c_str(), nullptr, 10) > options_.maxBody;
                if (!tooLarge) {
                    Record("POST " + req.path + " refused: body not readable");
                    // Part of the body may still be unread on the connection and would be taken
                    // for the next request, so the connection is closed.
                    res.set_header("Connection", "close");
                    Reply(res, 400, Envelope(-1, "the body could not be read", nullptr));
                    return;
                }
            }
            if (tooLarge) {
                Record("POST " + req.path + " refused: body too large");
                res.set_header("Connection", "close");
                Reply(res, 413, Envelope(-413, "the body is too large", nullptr));
                return;
            }
            const std::string signature = req.get_header_value("signature");
            const std::string ts = req.get_header_value("ts");
            const std::string token = req.get_header_value("token");
            if (!VerifySignature(options_.salt, body, signature, ts, token)) {
                Record("POST " + req.path + " refused");
                Reply(res, 403, Envelope(-403, "signature check failed", nullptr));
                return;
            }
            // Uses the target, query included, so that two requests differing only in their
            // parameters are not taken for one. The request is remembered before the session
            // check, so one refused there needs a new ts or body to be tried again.
            if (!FirstTime(req.target, signature, ts, token)) {
                Record("POST " + req.path + " refused: replayed");
                Reply(res, 403, Envelope(-403, "this request was served already", nullptr));
                return;
            }
            Post post{req, std::move(body), std::nullopt};
            if (options_.strictAuth && needsSession) {
                // Uses post.body because body was moved into post just above and no longer holds
                // the text.
                post.session = SessionPlayer(req.get_header_value("session"), ts, post.body);
                if (!post.session) {
                    Record("POST " + req.path + " refused: no session");
                    Reply(res, 403, Envelope(-403, "the session check failed; log in again", nullptr));
                    return;
                }
            }
            Record("POST " + req.path);
            handler(post, res);
        };
    };
    // Under strictAuth a body naming another player than the session's is refused.
    auto samePlayer = [this](const Post& post, std::optional<std::int32_t> named, httplib::Response& res) {
        // Comparing optionals makes an absent id unequal to a present one, so under strictAuth a
        // request that names no player is refused as well. When this returns false the answer is
        // already written and the caller must just return.
        if (!options_.strictAuth || !post.session || named == post.session) return true;
        Reply(res, 403, Envelope(-403, "the request is for another player", nullptr));
        return false;
    };

    srv.Post(
        R"(/log/upload/(info|error))", signedPost(true, [this](const Post& post, httplib::Response& res) {
            // The prefixes keep the two kinds of sender apart in the one quota map.
            const std::string sender =
                post.session ? "player " + std::to_string(*post.session) : "address " + post.req.remote_addr;
            // The quota is charged before the line is stored, so an upload that then fails in the
            // store still counts.
            if (!LogQuota(sender, post.body.size())) {
                Reply(res, 429, Envelope(-429, "too many log lines; try later", nullptr));
                return;
            }
            TxResult r = store_.AddLogLine(post.req.matches[1], post.body);
            if (!r.committed) {
                // A full disk or a busy store may pass, so those answer 503; other failures answer
                // 500.
                Reply(res, r.fault == StoreFault::DiskFull || r.fault == StoreFault::Busy ? 503 : 500,
                      Envelope(PlayerCode::kStoreFailed, "the line could not be stored", nullptr));
                return;
            }
            Reply(res, 200, Envelope(0, "ok", nullptr));
        }));
    auto send = [](httplib::Response& res, const PlayerEndpoints::Answer& a) {
        Reply(res, a.status, a.body);
    };
    // GETs of player data: "{0}" is the decimal player id.
    using IdCall = PlayerEndpoints::Answer (PlayerEndpoints::*)(const std::string&);
    // Registers one GET route for a member function of PlayerEndpoints. The text captured by the
    // pattern is passed on unchecked and may be empty, since the patterns use * and not +.
    auto idGet = [this, send](const char* pattern, IdCall call) {
        server_->Get(pattern, [this, send, call](const httplib::Request& req, httplib::Response& res) {
            Record("GET " + req.path);
            send(res, (endpoints_.get()->*call)(req.matches[1]));
        });
    };
    idGet(R"(/player/get/([^/]*))", &PlayerEndpoints::GetPlayer);
    idGet(R"(/player/mission/get/([^/]*))", &PlayerEndpoints::GetMissions);
    idGet(R"(/player/achievement/get/([^/]*))", &PlayerEndpoints::GetAchievements);
    idGet(R"(/player/friends/get/([^/]*))", &PlayerEndpoints::GetFriends);
    idGet(R"(/player/prop/get/([^/]*))", &PlayerEndpoints::GetProps);
    idGet(R"(/player/rank/scores/([^/]*))", &PlayerEndpoints::RankScores);
    idGet(R"(/player/ability/get/([^/]*))", &PlayerEndpoints::GetAbility);
    // Signed POSTs with a JSON body.
    auto bodyPost = [this, send, signedPost, samePlayer](const char* path, IdCall call) {
        server_->Post(
            path, signedPost(true, [this, send, call, samePlayer](const Post& post, httplib::Response& res) {
                if (!samePlayer(post, BodyPlayer(post.body), res)) return;
                send(res, (endpoints_.get()->*call)(post.body));
            }));
    };
    // No session is asked for, because this is the request that creates one.
    srv.Post("/player/login", signedPost(false, [this, send](const Post& post, httplib::Response& res) {
                 auto answer = endpoints_->Login(post.body);
                 if (options_.strictAuth && answer.status == 200) {
                     auto j = nlohmann::ordered_json::parse(answer.body, nullptr, false);
                     // Answers with a code other than 0, or without an id in data, go out
                     // unchanged and create no session.
                     if (j.is_object() && j.value("code", -1) == 0 && j.contains("data") &&
                         j["data"].contains("id")) {
                         const std::string key = NewSessionKey(j["data"]["id"].get<std::int32_t>());
                         if (key.empty()) {
                             Reply(res, 503,
                                   Envelope(PlayerCode::kStoreFailed, "the session could not be stored",
                                            nullptr));
                             return;
                         }
                         // Placed beside code, msg and data, so the player record under data stays
                         // as the endpoint wrote it.
                         j["sessionKey"] = key;
                         // The replace handler turns invalid UTF-8 into replacement characters,
                         // where the default one would throw.
                         answer.body =
                             j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
                     }
                 }
                 send(res, answer);
             }));
    bodyPost("/player/mission/update", &PlayerEndpoints::SubmitMission);
    bodyPost("/player/mission/gainreward", &PlayerEndpoints::GainReward);
    bodyPost("/player/prop/update", &PlayerEndpoints::BuyProp);
    bodyPost("/player/prop/use", &PlayerEndpoints::UseProp);
    bodyPost("/player/update", &PlayerEndpoints::Update);
    // The binding changes an account, so it is a signed POST like every other change, and it
    // needs the guest's own device id.
    srv.Post("/player/bind",
             signedPost(true, [this, send, samePlayer](const Post& post, httplib::Response& res) {
                 const auto& q = post.req;
                 std::optional<std::int32_t> named;
                 try {
                     // std::stoi throws when the text does not begin with a number or the number
                     // is out of range. named then stays empty, which samePlayer refuses for a
                     // session, while without strictAuth the endpoint gets the original text.
                     named = std::stoi(q.get_param_value("playerid"));
                 } catch (const std::exception&) {
                 }
                 if (!samePlayer(post, named, res)) return;
                 send(res, endpoints_->Bind(q.get_param_value("facebookid"), q.get_param_value("playerid"),
                                            q.get_param_value("deviceid")));
             }));
    // Other paths still check the signature first, so a client learns of a bad salt.
    srv.Post(R"(/.*)", signedPost(false, [](const Post&, httplib::Response& res) {
                 Reply(res, 404, Envelope(-1, "not found", nullptr));
             }));
    srv.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Only fills in answers that have no body yet, such as those for unmatched GETs; the error
        // texts written by the handlers are kept.
        if (res.body.empty()) Reply(res, res.status, Envelope(-1, "not found", nullptr));
    });

    if (options_.port == 0) {
        port_ = srv.bind_to_any_port(options_.host);
    } else {
        port_ = srv.bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    // Both ways of binding report failure as a value that is not positive. No thread has been
    // started yet, so dropping the server is all the cleanup the serving part needs.
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        return "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket already listens, so clients may connect now; wait briefly for the accept loop
    // only so that Stop() right after Start() finds it running.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DebugLog::Log("player service listening on " + options_.host + ":" + std::to_string(port_));
    return std::nullopt;
}

// The order matters: stop() makes the listening thread return, join() waits for it, and only then
// may the server it uses be destroyed. Calling this twice or before Start() does nothing more, as
// each step checks whether there is something to end. The store and the endpoints stay in place.
void PlayerService::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    port_ = 0;
}

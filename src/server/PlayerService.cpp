#include "server/PlayerService.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/DebugLog.h"

namespace {

std::string Md5Upper(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
constexpr TableRes kTables[] = {
    {"localinfo", "StrConfig", "localinfoVersion"},
    {"questions", "QuestionConfig", "questionVersion"},
    {"achievement", "AchievementConfig", "achievementVersion"},
    {"prop", "PropConfig", "propVersion"},
    {"mission", "TaskConfig", "missionVersion"},
    {"ranking", "RankingConfig", "rankingVersion"},
    {"ability", "AbilityConfig", "abilityVersion"},
};

}  // namespace

PlayerService::PlayerService() = default;
PlayerService::~PlayerService() {
    Stop();
}

const char* PlayerService::TableForResource(const std::string& resource) {
    for (const auto& t : kTables)
        if (resource == t.resource) return t.table;
    return nullptr;
}

bool PlayerService::VerifySignature(const std::string& salt, const std::string& body,
                                    const std::string& signature, const std::string& ts,
                                    const std::string& token) {
    bool sigOk = SameText(Md5Upper(salt + body), signature);
    bool tokOk = SameText(Md5Upper(salt + ts), token);
    return sigOk && tokOk && !ts.empty();
}

void PlayerService::Record(const std::string& line) {
    std::scoped_lock lock(mu_);
    requests_.push_back(line);
}

std::vector<std::string> PlayerService::RequestLog() const {
    std::scoped_lock lock(mu_);
    return requests_;
}

void PlayerService::SetGameVersion(int v) {
    std::scoped_lock lock(mu_);
    options_.gameVersion = v;
}

void PlayerService::SetIsLogInfo(int v) {
    std::scoped_lock lock(mu_);
    options_.isLogInfo = v;
}

std::string PlayerService::VersionRecord() {
    // A table's version is the "version" member of the file served, so a client that parsed
    // the file stores exactly the text announced here and does not fetch it again.
    auto tableVersion = [&](const char* table) -> std::string {
        auto text = ReadFile(options_.assetsDir + "/Json/" + table + ".json");
        if (!text) return "";
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object() && j.contains("version")) {
            const auto& v = j["version"];
            return v.is_string() ? v.get<std::string>() : v.dump();
        }
        return "";
    };
    int gameVersion, isLogInfo;
    {
        std::scoped_lock lock(mu_);
        gameVersion = options_.gameVersion;
        isLogInfo = options_.isLogInfo;
    }
    nlohmann::ordered_json d;
    d["achievementVersion"] = tableVersion("AchievementConfig");
    d["propVersion"] = tableVersion("PropConfig");
    d["localinfoVersion"] = tableVersion("StrConfig");
    d["rankingVersion"] = tableVersion("RankingConfig");
    d["robotDifficultVersion"] = "1";
    d["abilityVersion"] = tableVersion("AbilityConfig");
    d["robotVersion"] = "1";
    d["missionVersion"] = tableVersion("TaskConfig");
    d["questionVersion"] = tableVersion("QuestionConfig");
    d["rpcEndpoint"] = options_.rpcEndpoint;
    d["gameVersion"] = std::to_string(gameVersion);
    d["googleId"] = options_.googleId;
    d["isLogInfo"] = isLogInfo;
    return Envelope(0, "ok", d);
}

std::optional<std::string> PlayerService::Start(const PlayerServiceOptions& options) {
    Stop();
    options_ = options;
    if (options_.salt.size() != 7) return std::string("the signing salt must be 7 characters");
    if (auto err = store_.Open(options_.dbFile)) return err;
    PlayerTables tables = PlayerTables::Load(options_.assetsDir);
    for (const auto& problem : tables.problems) DebugLog::Log("player service: " + problem);
    endpoints_ = std::make_unique<PlayerEndpoints>(store_, std::move(tables), options_.rules);
    server_ = std::make_unique<httplib::Server>();
    auto& srv = *server_;
    srv.set_payload_max_length(1 << 20);
    // Keep-alive connections are closed soon after their last request, so Stop() never waits long.
    srv.set_keep_alive_timeout(1);

    srv.Get("/res/version", [this](const httplib::Request& req, httplib::Response& res) {
        Record("GET " + req.path);
        Reply(res, 200, VersionRecord());
    });
    srv.Get(R"(/res/([A-Za-z]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Record("GET " + req.path);
        const char* table = TableForResource(req.matches[1]);
        auto text = table ? ReadFile(options_.assetsDir + "/Json/" + table + ".json") : std::nullopt;
        if (!text) {
            Reply(res, 404, Envelope(-1, "no such resource", nullptr));
            return;
        }
        auto j = nlohmann::ordered_json::parse(*text, nullptr, false);
        if (j.is_discarded()) {
            Reply(res, 200, Envelope(-1, "table file is damaged", nullptr));
            return;
        }
        Reply(res, 200, Envelope(0, "ok", j));
    });
    srv.Get(R"(/pack/media/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Record("GET " + req.path);
        const std::string name = req.matches[1];
        const auto& allowed = options_.packMedia;
        auto file = std::find(allowed.begin(), allowed.end(), name) != allowed.end()
                        ? ReadFile(options_.packMediaDir + "/" + name)
                        : std::nullopt;
        if (!file) {
            Reply(res, 404, Envelope(-1, "no such media", nullptr));
            return;
        }
        const std::string ext = name.substr(name.rfind('.') + 1);
        const char* type = ext == "png" ? "image/png" : ext == "gif" ? "image/gif" : ext == "mp4" ? "video/mp4"
                           : ext == "ogg" ? "audio/ogg" : ext == "wav" ? "audio/wav" : ext == "mp3" ? "audio/mpeg"
                                                                                                   : "image/jpeg";
        res.status = 200;
        res.set_content(*file, type);
    });
    // Every POST is signed; a request whose headers do not verify is refused. (The check runs in
    // the handler because the body is read only after routing.)
    auto signedPost = [this](auto handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            if (!VerifySignature(options_.salt, req.body, req.get_header_value("signature"),
                                 req.get_header_value("ts"), req.get_header_value("token"))) {
                Record("POST " + req.path + " refused");
                Reply(res, 403, Envelope(-403, "signature check failed", nullptr));
                return;
            }
            Record("POST " + req.path);
            handler(req, res);
        };
    };
    srv.Post(R"(/log/upload/(info|error))",
             signedPost([this](const httplib::Request& req, httplib::Response& res) {
                 store_.AddLogLine(req.matches[1], req.body);
                 Reply(res, 200, Envelope(0, "ok", nullptr));
             }));
    auto send = [](httplib::Response& res, const PlayerEndpoints::Answer& a) {
        Reply(res, a.status, a.body);
    };
    // GETs of player data: "{0}" is the decimal player id.
    using IdCall = PlayerEndpoints::Answer (PlayerEndpoints::*)(const std::string&);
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
    auto bodyPost = [this, send, signedPost](const char* path, IdCall call) {
        server_->Post(path,
                      signedPost([this, send, call](const httplib::Request& req, httplib::Response& res) {
                          send(res, (endpoints_.get()->*call)(req.body));
                      }));
    };
    bodyPost("/player/login", &PlayerEndpoints::Login);
    bodyPost("/player/mission/update", &PlayerEndpoints::SubmitMission);
    bodyPost("/player/mission/gainreward", &PlayerEndpoints::GainReward);
    bodyPost("/player/prop/update", &PlayerEndpoints::BuyProp);
    bodyPost("/player/prop/use", &PlayerEndpoints::UseProp);
    bodyPost("/player/update", &PlayerEndpoints::Update);
    // The binding changes an account, so it is a signed POST like every other change.
    srv.Post("/player/bind", signedPost([this, send](const httplib::Request& req, httplib::Response& res) {
                 send(res,
                      endpoints_->Bind(req.get_param_value("facebookid"), req.get_param_value("playerid")));
             }));
    // Other paths still check the signature first, so a client learns of a bad salt.
    srv.Post(R"(/.*)", signedPost([](const httplib::Request&, httplib::Response& res) {
                 Reply(res, 404, Envelope(-1, "not found", nullptr));
             }));
    srv.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) Reply(res, res.status, Envelope(-1, "not found", nullptr));
    });

    if (options_.port == 0) {
        port_ = srv.bind_to_any_port(options_.host);
    } else {
        port_ = srv.bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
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

void PlayerService::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    port_ = 0;
}

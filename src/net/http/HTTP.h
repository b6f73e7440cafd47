#pragma once
// The one facade for all traffic with the player service: builds the full address, sends an
// unsigned GET or a signed POST without blocking the caller, and hands the body text (or
// nothing on any failure) to the callback on an HTTP worker thread. Each request reports
// exactly once. Callbacks must not touch views or main-thread state: post a Callback instead.
//
// Configure must run before the first request (the composition root does it from Settings).
// The salt is kept only here; it is never logged or shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/BaseClass.h"
#include "net/http/HTTPRequest.h"

class HTTP : public BaseClass<HTTP> {
  public:
    using TextCallback = std::function<void(std::optional<std::string> text)>;

    // Base addresses (no trailing "/") for HttpServerAddress tesk 0, formal 1, Intranet 2,
    // and the signing salt. Any thread.
    void Configure(std::string baseTesk, std::string baseFormal, std::string baseIntranet, std::string salt);

    // Base address for the address setting in force, followed by `path`; for a value outside
    // 0..2, `path` alone (the request then fails).
    std::string GetSeverUrl(const std::string& path) const;

    // Unsigned GET of `path`; `callback` gets the body text, or nothing on any failure.
    std::shared_ptr<HTTPRequest> HttpAsyncGet(const std::string& path, TextCallback callback);
    // Signed POST of `json` (sent as it is) to `path`; `callback` as for HttpAsyncGet.
    std::shared_ptr<HTTPRequest> HttpAsyncPost(const std::string& path, const std::string& json,
                                               TextCallback callback, bool isAdd = true);

    // The three signing values for a body: "signature" = UserMd5(salt + body),
    // "ts" = real seconds since start (%.7g), "token" = UserMd5(salt + ts).
    struct Signing {
        std::string signature;
        std::string ts;
        std::string token;
        // With a session from a strict service's login: "<uid>.<HMAC-SHA256(key, ts + "\n" + body)>"
        // for the extra header "session"; empty otherwise (nothing extra is sent).
        std::string session;
    };
    Signing Sign(const std::string& body) const;
    // UserMd5(salt + text): the "signature" of a body and the "token" of a ts. Any thread.
    static std::string SignatureOf(std::string_view salt, std::string_view text);
    // The same into a buffer (32 digits and a terminating zero), without allocating.
    static void SignatureOf(std::string_view salt, std::string_view text, char (&out)[33]);
    // ts as the header carries it: up to seven significant digits, like %.7g.
    static std::string FormatTs(float seconds);

    // The per-player session a strict player service hands out in its login answer
    // ("sessionKey"); HttpAsyncPost picks it up from every login answer by itself. The key is a
    // secret: it is kept in memory only and never logged.
    void SetSession(std::int32_t uid, std::string key);
    void ClearSession();
    bool HasSession() const;

    // ---- hooks; the defaults reach the application (tests replace them)
    // The HttpServerAddress in force (default: APP's httpAddress).
    void SetAddressSource(std::function<int()> source);
    // The real-time clock for "ts" (default: the engine's realtimeSinceStartup).
    void SetClock(std::function<float()> clock);
    // Time-out of every request, 5000 ms unless a test shortens it.
    void SetTimeoutMs(std::int32_t ms);
    std::int32_t TimeoutMs() const;

  private:
    friend class BaseClass<HTTP>;
    HTTP();

    mutable std::mutex mu_;  // guards every field below
    std::string bases_[3];
    std::string salt_;
    std::int32_t sessionUid_ = 0;
    std::string sessionKey_;
    std::function<int()> addressSource_;
    std::function<float()> clock_;
    std::int32_t timeoutMs_ = 5000;
};

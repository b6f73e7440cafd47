/*
 * Turns a path and a body into a finished request: GetSeverUrl picks the address, Sign computes
 * the header values, and an HTTPRequest carries them off without blocking the caller. The
 * settings, the clock and the session share one mutex and are copied out before use, so no hook,
 * digest or callback runs under it. A login answer feeds back into that state: its session key
 * changes what Sign produces for later posts.
 */
#include "net/http/HTTP.h"

// Signing runs on every POST: OpenSSL's low-level MD5 skips the EVP provider dispatch, which
// costs about a third of a 200-byte digest. Same digest as StrUtils::UserMd5 (tested).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/hmac.h>
#include <openssl/md5.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/APP.h"
#include "engine/Engine.h"
#include "net/http/HTTPConst.h"

HTTP::HTTP()
    : addressSource_([] { return static_cast<int>(APP::Ins().httpAddress); }),
      clock_([] { return Time::realtimeSinceStartup(); }) {}

void HTTP::Configure(std::string baseTesk, std::string baseFormal, std::string baseIntranet,
                     std::string salt) {
    std::scoped_lock lock(mu_);
    bases_[0] = std::move(baseTesk);
    bases_[1] = std::move(baseFormal);
    bases_[2] = std::move(baseIntranet);
    salt_ = std::move(salt);
}

void HTTP::SetAddressSource(std::function<int()> source) {
    std::scoped_lock lock(mu_);
    addressSource_ = std::move(source);
}

void HTTP::SetClock(std::function<float()> clock) {
    std::scoped_lock lock(mu_);
    clock_ = std::move(clock);
}

void HTTP::SetTimeoutMs(std::int32_t ms) {
    std::scoped_lock lock(mu_);
    timeoutMs_ = ms;
}

std::int32_t HTTP::TimeoutMs() const {
    std::scoped_lock lock(mu_);
    return timeoutMs_;
}

std::string HTTP::GetSeverUrl(const std::string& path) const {
    std::function<int()> source;
    {
        std::scoped_lock lock(mu_);
        source = addressSource_;
    }
    // Called with the lock released: the mutex is not recursive, so a source that calls back into
    // this object would otherwise deadlock. An empty source counts as address 0.
    const int address = source ? source() : 0;
    std::scoped_lock lock(mu_);
    // The check keeps the index inside the three-element array.
    if (address < 0 || address > 2) return path;
    return bases_[address] + path;
}

std::string HTTP::FormatTs(float seconds) {
    char buf[32];
    // 12.5 gives "12.5", while 12345678 needs more than seven digits and gives "1.234568e+07".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(seconds));
    return buf;
}

void HTTP::SignatureOf(std::string_view salt, std::string_view text, char (&out)[33]) {
    MD5_CTX ctx;
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5_Init(&ctx);
    // Two updates give the same digest as one over the joined text, without building a temporary
    // string.
    MD5_Update(&ctx, salt.data(), salt.size());
    MD5_Update(&ctx, text.data(), text.size());
    MD5_Final(digest, &ctx);
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < MD5_DIGEST_LENGTH; ++i) {
        // High half first: byte 0x3F becomes "3F". The 16 bytes fill out[0] to out[31], which
        // leaves out[32] for the terminator.
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    out[32] = 0;
}

std::string HTTP::SignatureOf(std::string_view salt, std::string_view text) {
    char out[33];
    SignatureOf(salt, text, out);
    return std::string(out, 32);
}

void HTTP::SetSession(std::int32_t uid, std::string key) {
    std::scoped_lock lock(mu_);
    sessionUid_ = uid;
    sessionKey_ = std::move(key);
}

void HTTP::ClearSession() {
    // An empty key is what marks "no session"; HasSession and Sign test the key and not the uid.
    SetSession(0, "");
}

bool HTTP::HasSession() const {
    std::scoped_lock lock(mu_);
    return !sessionKey_.empty();
}

HTTP::Signing HTTP::Sign(const std::string& body) const {
    std::function<float()> clock;
    std::string salt, key;
    std::int32_t uid = 0;
    {
        // One lock covers all four copies, so uid and key come from the same login even if
        // SetSession runs at the same time.
        std::scoped_lock lock(mu_);
        clock = clock_;
        salt = salt_;
        key = sessionKey_;
        uid = sessionUid_;
    }
    Signing s;
    s.signature = SignatureOf(salt, body);
    s.ts = FormatTs(clock ? clock() : 0.0f);
    // Digests the formatted text and not the float, so the "ts" header must carry exactly this
    // string.
    s.token = SignatureOf(salt, s.ts);
    if (!key.empty()) {
        // The HMAC covers the time as well as the body, so the same body gets a different value
        // when ts changes. For uid 42 the result is "42." and 64 lower-case digits; the MD5 values
        // above use upper case.
        const std::string text = s.ts + "\n" + body;
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &n);
        static const char kHex[] = "0123456789abcdef";
        s.session = std::to_string(uid) + ".";
        for (unsigned int i = 0; i < n; ++i) {
            s.session.push_back(kHex[mac[i] >> 4]);
            s.session.push_back(kHex[mac[i] & 15]);
        }
    }
    return s;
}

std::shared_ptr<HTTPRequest> HTTP::HttpAsyncGet(const std::string& path, TextCallback callback) {
    auto req = std::make_shared<HTTPRequest>(GetSeverUrl(path), "Get", TimeoutMs(),
                                             [cb = std::move(callback)](const HTTPResponse& r) {
                                                 if (cb) cb(r.GetResponseText());
                                             });
    // With isAdd false, Start ignores the three signing strings.
    req->Start(false, "", "", "");
    return req;
}

std::shared_ptr<HTTPRequest> HTTP::HttpAsyncPost(const std::string& path, const std::string& json,
                                                 TextCallback callback, bool isAdd) {
    // The session handling depends on this exact match, so a login path with anything appended
    // would skip it.
    const bool login = path == HTTPConst::singup;
    auto req = std::make_shared<HTTPRequest>(
        GetSeverUrl(path), "POST", TimeoutMs(),
        [this, login, cb = std::move(callback)](const HTTPResponse& r) {
            auto text = r.GetResponseText();
            // A strict service's login answer carries the session's key beside its record; any
            // other successful login answer ends a session held from before.
            if (login && text) {
                // Parsing without exceptions: malformed text yields a discarded value, which is
                // not an object, so the text reaches the callback unchanged.
                auto j = nlohmann::ordered_json::parse(*text, nullptr, false);
                // A missing code reads as -1, a failed login, and leaves the present session
                // alone.
                if (j.is_object() && j.value("code", -1) == 0) {
                    auto key = j.find("sessionKey");
                    const auto* data = j.contains("data") && j["data"].is_object() ? &j["data"] : nullptr;
                    if (key != j.end() && key->is_string() && data && data->contains("id") &&
                        (*data)["id"].is_number_integer()) {
                        // Both key and data point into j, so they are read before the erase below.
                        // The session is set before the callback runs, so a post made from there
                        // already carries it.
                        SetSession((*data)["id"].get<std::int32_t>(), key->get<std::string>());
                        // The callers log answers as they arrive: the key stays here.
                        j.erase("sessionKey");
                        // The ordered type keeps the remaining fields in their sequence.
                        text = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
                    } else {
                        ClearSession();
                    }
                }
            }
            if (cb) cb(std::move(text));
        });
    // Signs the string that the request itself holds, so the signature matches the bytes sent.
    const std::string body = req->SetPostData(json);
    const Signing s = Sign(body);
    // Must come before Start, which copies the extra headers into the job.
    if (isAdd && !s.session.empty()) req->extraHeaders.push_back("session: " + s.session);
    req->Start(isAdd, s.signature, s.ts, s.token);
    return req;
}

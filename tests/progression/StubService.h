#pragma once
// A small player service for the screen tests: an HTTP server on 127.0.0.1 that answers each
// request with the body `answer(method, path, body)` returns and records every request.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"

class StubService {
  public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
    };
    using Answer = std::function<std::string(const Request&)>;

    explicit StubService(Answer answer) : answer_(std::move(answer)) {}

    std::string base() const { return listener_.base(); }
    std::vector<Request> Requests() const {
        std::scoped_lock lock(mu_);
        return requests_;
    }
    // Requests whose path starts with `prefix`.
    std::vector<Request> To(const std::string& prefix) const {
        std::vector<Request> out;
        for (auto& r : Requests())
            if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }

  private:
    std::string Serve(const std::string& raw) {
        Request r;
        auto sp1 = raw.find(' ');
        auto sp2 = raw.find(' ', sp1 + 1);
        if (sp1 != std::string::npos && sp2 != std::string::npos) {
            r.method = raw.substr(0, sp1);
            r.path = raw.substr(sp1 + 1, sp2 - sp1 - 1);
        }
        auto end = raw.find("\r\n\r\n");
        if (end != std::string::npos) r.body = raw.substr(end + 4);
        const std::string body = answer_(r);
        {
            std::scoped_lock lock(mu_);
            requests_.push_back(r);
        }
        return LoopbackHttpServer::JsonAnswer(body);
    }

    Answer answer_;
    mutable std::mutex mu_;  // guards requests_
    std::vector<Request> requests_;
    LoopbackHttpServer listener_{[this](const std::string& raw) { return Serve(raw); }};  // last: stops first
};

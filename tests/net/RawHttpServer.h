#pragma once
// A one-request-at-a-time HTTP server on 127.0.0.1 that records the exact bytes of each request
// and answers with a fixed response. For tests that check every header byte.
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"

class RawHttpServer {
  public:
    explicit RawHttpServer(std::string response) : response_(std::move(response)) {}
    int port() const { return listener_.port(); }
    std::string base() const { return listener_.base(); }
    static std::string JsonAnswer(const std::string& body) { return LoopbackHttpServer::JsonAnswer(body); }
    std::vector<std::string> Requests() const {
        std::scoped_lock lock(mu_);
        return requests_;
    }

  private:
    std::string Record(const std::string& raw) {
        {
            std::scoped_lock lock(mu_);
            requests_.push_back(raw);
        }
        return response_;
    }

    std::string response_;
    mutable std::mutex mu_;  // guards requests_
    std::vector<std::string> requests_;
    LoopbackHttpServer listener_{
        [this](const std::string& raw) { return Record(raw); }};  // last: stops first
};

#pragma once
// An httplib server on a free port of 127.0.0.1, running on its own thread for one test.
#include <httplib.h>

#include <string>
#include <thread>

#include "support/WaitFor.h"

class TestServer {
  public:
    httplib::Server http;

    // Call after the handlers are set.
    void Start() {
        // One request per connection: the client keeps connections alive, and a kept one would
        // hold stop() up for the whole keep-alive time-out.
        http.set_keep_alive_max_count(1);
        port_ = http.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http.listen_after_bind(); });
        WaitFor([this] { return http.is_running(); });
    }
    ~TestServer() {
        http.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int port_ = 0;
    std::thread thread_;
};

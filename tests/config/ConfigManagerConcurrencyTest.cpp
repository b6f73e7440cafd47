/*
 * Runs one whole ConfigManager start-up with replies arriving on real threads. A request starts a
 * worker that looks up the packaged table for the path and calls done itself, while actions given
 * to PostMain land in a queue that the test thread drains between engine frames until the load
 * callback has run. The order of the requests and one loaded task row are checked at the end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConfigTestSupport.h"
#include "config/ConfigManager.h"
#include "config/TaskConfig.h"
#include "support/WaitFor.h"

namespace {

// The player service answers on its own threads, as the HTTP layer does; the loop must go on
// only through the main thread and save every table whole.
TEST(ConfigManagerThreads, RepliesOnWorkerThreadsContinueOnTheMainThread) {
    TempDataDir dir;
    std::mutex mu;  // guards posted and paths
    std::deque<std::function<void()>> posted;
    std::vector<std::string> paths;
    std::vector<std::thread> workers;

    ConfigManager& cm = ConfigManager::Ins();
    cm.userLocalConfig = false;
    // The data folder is new and holds no copies or stored versions, so the server tables all
    // count as out of date and are requested.
    cm.VersionField = [](const std::string&) { return std::string("5"); };
    cm.OnLoadError = [](const std::string& text, std::function<void()>) { ADD_FAILURE() << text; };
    cm.PostMain = [&](std::function<void()> action) {
        std::scoped_lock lock(mu);
        posted.push_back(std::move(action));
    };
    cm.HttpGet = [&](const std::string& path, ConfigManager::HttpDone done) {
        {
            std::scoped_lock lock(mu);
            paths.push_back(path);
        }
        // workers has no lock of its own, which relies on HttpGet being called from the test
        // thread.
        workers.emplace_back([path, done = std::move(done)] {
            std::string table;
            for (const std::string& name : ConfigManager::TableNames())
                if (path == "/res/" + ConfigManager::GetResName(name))
                    table = ReadWholeFile(ConfigManager::PackagedPath(name));
            done(nlohmann::json{{"code", 0}, {"msg", ""}, {"data", table}}.dump());
        });
    };

    int loaded = 0;
    cm.Init([&] { ++loaded; });
    ASSERT_TRUE(WaitFor([&] {
        std::deque<std::function<void()>> now;
        {
            std::scoped_lock lock(mu);
            now.swap(posted);
        }
        // The actions run after the lock is released, because one that sends a request or posts
        // again locks mu, and a std::mutex must not be locked twice by one thread.
        for (auto& a : now) a();
        Engine::Ins().RunFrame(0.016f);
        return loaded == 1;
    }));
    // Joined before the queue, the mutex and the other locals that the callbacks use go out of
    // scope.
    for (auto& w : workers) w.join();
    std::scoped_lock lock(mu);
    EXPECT_EQ(paths, (std::vector<std::string>{"/res/localinfo", "/res/questions", "/res/achievement",
                                               "/res/prop", "/res/mission", "/res/ranking", "/res/ability"}));
    EXPECT_NE(TaskConfig::Get(1), nullptr);
}

}  // namespace

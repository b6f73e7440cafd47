// The client against the real player service where the service refuses: on a full disk the
// local player keeps what it had, and against a strict service the client's session signs its
// own requests while another player's are refused.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "net/PlayerTestEnv.h"
#include "net/http/HTTPConst.h"
#include "server/FailingDisk.h"
#include "server/PlayerService.h"
#include "server/PlayerServiceFixture.h"
#include "support/LogCapture.h"

namespace {

constexpr const char* kSalt = "s4LtX9q";  // the salt PlayerTestBase configures

// Runs the client's local player against a real service whose database sits on a disk the test can
// fill at will. A test calls Start itself, because the strictness of the service has to be chosen
// before it starts.
class ServiceRefusalsClientTest : public PlayerTestBase {
  protected:
    // The failing disk is installed first because the service opens its database through it by
    // name. The folder carries the process id, so parallel runs keep apart, and it is emptied
    // before the tables are written so that nothing from an earlier run is served.
    void Start(bool strict) {
        FailingDisk::Install();
        dir = std::filesystem::temp_directory_path() / ("refusals-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        WriteTestTables(dir);
        PlayerServiceOptions o;
        o.salt = kSalt;
        o.assetsDir = dir.string();
        o.dbVfs = FailingDisk::kName;
        o.strictAuth = strict;
        ASSERT_FALSE(real.Start(o).has_value());
        const std::string base = "http://127.0.0.1:" + std::to_string(real.port());
        HTTP::Ins().Configure(base, base, base, kSalt);
        // Each reading is a millisecond later than the last (5.000, 5.001, 5.002), so two requests
        // with the same content still differ in their time.
        HTTP::Ins().SetClock([] {
            static std::atomic<int> step{0};
            return 5.0f + 0.001f * static_cast<float>(step++);
        });
    }
    // The full-disk switch is static and would carry over into the next test, so it is cleared
    // first. The service stops before its folder is removed, and the base class cleans up last.
    void TearDown() override {
        FailingDisk::Full() = false;
        HTTP::Ins().ClearSession();
        real.Stop();
        std::filesystem::remove_all(dir);
        PlayerTestBase::TearDown();
    }
    // One signed POST through the client's facade; the answer's code, or nothing.
    std::optional<int> PostCode(const std::string& path, const std::string& body) {
        std::atomic<bool> done{false};
        std::optional<int> code;
        HTTP::Ins().HttpAsyncPost(path, body, [&](std::optional<std::string> text) {
            if (text) {
                // Parsing without exceptions turns a bad answer into a value that is not an
                // object, which leaves the code empty. An object without a code gives -9999, so
                // the two cases stay apart.
                auto j = nlohmann::json::parse(*text, nullptr, false);
                if (j.is_object()) code = j.value("code", -9999);
            }
            // Set last: code is a plain optional, and the waiting thread reads it only after it
            // has seen this flag.
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return done.load(); }));
        return code;
    }
    int LoggedIn() {
        bool loggedIn = false;
        Me().Login([&] { loggedIn = true; });
        EXPECT_TRUE(Pump([&] { return loggedIn; }));
        return Me().uid;
    }

    std::filesystem::path dir;
    PlayerService real;
};

TEST_F(ServiceRefusalsClientTest, OnAFullDiskTheLocalPlayerKeepsItsState) {
    Start(false);
    const int uid = LoggedIn();
    ASSERT_GT(uid, 0);
    // Taken after the login and before the disk fills, so these are the values the refused update
    // must leave alone.
    const int gold = Me().gold, life = Me().physicalstrength;
    FailingDisk::Full() = true;
    bool continued = false;
    LogCapture log;
    Me().AddingData(-1, -10, 0, 0, 0, -1, [&] { continued = true; });
    // The refusal is logged and nothing else happens.
    ASSERT_TRUE(Pump([&] { return log.Count("AddingData") > 0; }));
    // A success callback still waiting in the event queue would run during these dispatches, so
    // the check that it never ran comes after them.
    EventMgrHelper::Ins().Dispatch();
    EventMgrHelper::Ins().Dispatch();
    EXPECT_FALSE(continued);
    EXPECT_EQ(Me().gold, gold);
    EXPECT_EQ(Me().physicalstrength, life);
    FailingDisk::Full() = false;
    // The service's own record is unchanged too: the refused entry fee of 10 was not taken on
    // either side.
    EXPECT_EQ(real.store().GetPlayer(uid)->coins, gold);
}

TEST_F(ServiceRefusalsClientTest, AgainstAStrictServiceTheSessionActsForItsOwnPlayerOnly) {
    Start(true);
    // Put straight into the store without a login, so the client never gets a session for this
    // player.
    const int other = real.store()
                          .CreatePlayer(
                              [] {
                                  StoredPlayer p;
                                  p.deviceid = "someone-else";
                                  p.coins = 500;
                                  return p;
                              }(),
                              0)
                          ->id;
    LogCapture log;
    const int uid = LoggedIn();
    ASSERT_GT(uid, 0);
    EXPECT_TRUE(HTTP::Ins().HasSession());
    EXPECT_TRUE(log.Has("Login:")) << "the answer is logged";
    EXPECT_FALSE(log.Has("sessionKey")) << "but not the session's key";
    EXPECT_EQ(PostCode(HTTPConst::buyProp, "{\"playerId\":" + std::to_string(uid) + ",\"propId\":2}"), 0);
    // Refused with 403, which the client takes as a failed call.
    EXPECT_EQ(PostCode(HTTPConst::buyProp, "{\"playerId\":" + std::to_string(other) + ",\"propId\":2}"),
              std::nullopt);
    // The full 500 coins show that the purchase was turned down before anything was charged.
    EXPECT_EQ(real.store().GetPlayer(other)->coins, 500);
}

}  // namespace

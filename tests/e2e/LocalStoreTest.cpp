// The default mode's store file: a player kept by one run of the in-process services is there
// for the next run on the same data folder, and a damaged file is set aside, not replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LocalStore.h"
#include "server/PlayerService.h"

namespace fs = std::filesystem;

namespace {

// Each test gets an empty data folder and ready service options, then drives local_store::Start
// against that folder and looks at what is left on disk. Start returns an empty string on success,
// and the store file's path comes from local_store::PathIn, so the tests can plant or check the
// file themselves. A service is stopped before its file is opened or judged again.
class LocalStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("quiz-localstore-" + std::to_string(::getpid()));
        // The process id keeps parallel runs apart, but tests in one process share this path, so
        // leftovers must go first.
        fs::remove_all(data);
        fs::create_directories(data);
        options.salt = "Ls7!abc";
        options.assetsDir = QUIZ_ASSETS_DIR;
    }
    void TearDown() override { fs::remove_all(data); }

    fs::path data;
    PlayerServiceOptions options;
};

TEST_F(LocalStoreTest, AGuestKeptByOneRunIsThereForTheNext) {
    std::int32_t id = 0;
    {
        PlayerService service;
        ASSERT_EQ(local_store::Start(service, options, data.string()), "");
        StoredPlayer guest;
        guest.deviceid = "device-1";
        guest.coins = 480;
        auto made = service.store().CreatePlayer(guest, 0);
        ASSERT_TRUE(made.has_value());
        // Kept outside the block because the first service is destroyed before the second one
        // looks the guest up.
        id = made->id;
        service.Stop();
    }
    EXPECT_TRUE(fs::exists(local_store::PathIn(data.string())));
    // The mask keeps all permission bits, so the mode must be exactly 0600: one group or other bit
    // fails the test.
    EXPECT_EQ(fs::status(local_store::PathIn(data.string())).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    PlayerService again;
    ASSERT_EQ(local_store::Start(again, options, data.string()), "");
    auto found = again.store().FindGuestByDevice("device-1");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, id);
    EXPECT_EQ(found->coins, 480);
}

TEST_F(LocalStoreTest, ADamagedStoreIsSetAsideAndANewOneStarted) {
    const struct {
        const char* what;
        // The explicit length 18 is needed because the text holds a NUL: 15 characters, the NUL,
        // then two more bytes. Without it the string would end after 15.
        std::string bytes;
    } cases[] = {
        {"not a database", "this is not a SQLite file at all, just some text written over it\n"},
        {"a cut-off header", std::string("SQLite format 3\0\x10\x00", 18)},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the count of set-aside files below starts from zero.
        fs::remove_all(data);
        fs::create_directories(data);
        const std::string file = local_store::PathIn(data.string());
        { std::ofstream(file, std::ios::binary) << c.bytes; }
        EXPECT_TRUE(local_store::IsDamaged(file)) << c.what;
        PlayerService service;
        ASSERT_EQ(local_store::Start(service, options, data.string()), "") << c.what;
        // The damaged bytes are kept beside the new store for inspection.
        int aside = 0;
        for (const auto& e : fs::directory_iterator(data)) {
            // rfind from position 0 matches only at the start of the name, which skips the new
            // store itself.
            if (e.path().filename().string().rfind("player-store.db.damaged-", 0) != 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string kept((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(kept, c.bytes) << c.what;
            ++aside;
        }
        EXPECT_EQ(aside, 1) << c.what;
        // The same path now names the fresh store.
        EXPECT_FALSE(local_store::IsDamaged(file)) << c.what;
        service.Stop();
    }
}

TEST_F(LocalStoreTest, AHealthyOrMissingStoreIsNotDamaged) {
    // SetUp left the folder empty, so this asks about a file that does not exist.
    EXPECT_FALSE(local_store::IsDamaged(local_store::PathIn(data.string())));
    PlayerService service;
    ASSERT_EQ(local_store::Start(service, options, data.string()), "");
    service.Stop();
    EXPECT_FALSE(local_store::IsDamaged(local_store::PathIn(data.string())));
}

}  // namespace

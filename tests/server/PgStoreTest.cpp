// The store on a database server, where several processes share it: the schema is versioned and
// made once however many open it at once, a commit the server refuses is reported refused, a lost
// connection fails a call without losing what was reported stored, and the replay window and
// sessions are the same for every instance.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "StoreBackEnds.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

class PgStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!db.url()) {
            if (HasFailure()) FAIL() << db.why();
            GTEST_SKIP() << db.why();
        }
    }
    std::unique_ptr<PgStore> Open(bool gameServerHere = true) {
        auto s = std::make_unique<PgStore>();
        PgStore::Options o;
        o.resetsOnlineStates = gameServerHere;
        if (auto err = s->Open(*db.url(), o)) {
            ADD_FAILURE() << *err;
            return nullptr;
        }
        return s;
    }
    TestDatabase db;
};

TEST_F(PgStoreTest, StoresOpeningAtOnceMakeTheSchemaAndTheRobotsOnce) {
    std::vector<std::future<std::unique_ptr<PgStore>>> opening;
    for (int i = 0; i < 4; ++i) opening.push_back(std::async(std::launch::async, [&] { return Open(); }));
    std::vector<std::unique_ptr<PgStore>> stores;
    for (auto& f : opening) stores.push_back(f.get());
    for (auto& s : stores) ASSERT_TRUE(s);
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM players WHERE robot = 1"), "20");
    EXPECT_EQ(db.Scalar("SELECT string_agg(version::text, ',') FROM schema_version"),
              std::to_string(PgStore::kSchemaVersion));
}

TEST_F(PgStoreTest, ADatabaseOfANewerSchemaIsRefusedWithoutNamingTheUrl) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(db.Run("UPDATE schema_version SET version = version + 1"));
    PgStore s;
    auto err = s.Open(*db.url());
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("newer"), std::string::npos) << *err;
    EXPECT_EQ(err->find("postgresql://"), std::string::npos) << *err;
    // Nothing of the newer schema was touched.
    EXPECT_EQ(db.Scalar("SELECT version FROM schema_version"), std::to_string(PgStore::kSchemaVersion + 1));
}

TEST_F(PgStoreTest, AnUnreachableServerIsAClearErrorThatHidesThePassword) {
    PgStore s;
    auto err = s.Open("postgresql://quiz:Secr3tPw@127.0.0.1:1/quiz?connect_timeout=2");
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("cannot connect"), std::string::npos) << *err;
    EXPECT_EQ(err->find("Secr3tPw"), std::string::npos) << *err;
}

TEST_F(PgStoreTest, ACommitTheServerRefusesIsARefusalAndNothingIsStored) {
    auto store = Open();
    ASSERT_TRUE(store);
    StoredPlayer g;
    g.deviceid = "c";
    g.coins = 10;
    auto p = store->CreatePlayer(g, 0);
    ASSERT_TRUE(p);
    // A check that runs only at commit time, and fails there.
    ASSERT_TRUE(db.Run("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'refused at commit'; END $$;"
                       "CREATE CONSTRAINT TRIGGER refuse_results AFTER INSERT ON battle_results "
                       "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse()"));
    EXPECT_FALSE(store->AddBattleResult({p->id, 1, 30, 20, 10, 7}));
    TxResult r = store->Transact([&] {
        StoredPlayer richer = *p;
        richer.coins = 500;
        return store->SavePlayer(richer) && store->AddBattleResult({p->id, 1, 30, 20, 10, 7});
    });
    EXPECT_FALSE(r.committed);
    EXPECT_NE(r.fault, StoreFault::None);
    EXPECT_TRUE(store->BattleResults(p->id).empty());
    EXPECT_EQ(store->GetPlayer(p->id)->coins, 10);
    // The store goes on working once the server accepts again.
    ASSERT_TRUE(db.Run("DROP TRIGGER refuse_results ON battle_results"));
    EXPECT_TRUE(store->AddBattleResult({p->id, 1, 30, 20, 10, 7}));
    EXPECT_EQ(store->BattleResults(p->id).size(), 1u);
}

TEST_F(PgStoreTest, ALostConnectionFailsACallButNeverWhatWasReportedStored) {
    auto store = Open();
    ASSERT_TRUE(store);
    StoredPlayer g;
    g.deviceid = "lost";
    auto p = store->CreatePlayer(g, 0);
    ASSERT_TRUE(p);
    ASSERT_TRUE(db.Scalar("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = '" +
                          db.schema() + "' AND pid <> pg_backend_pid()"));
    // Each call either fails or stores; within a few the store has new connections.
    int reported = -1;
    EXPECT_TRUE(WaitFor(
        [&] {
            StoredPlayer next = *p;
            next.coins = reported + 2;
            if (store->SavePlayer(next)) reported = next.coins;
            auto now = store->GetPlayer(p->id);
            if (reported >= 0 && now) {
                EXPECT_EQ(now->coins, reported);
            }
            return reported >= 0 && now;
        },
        10000ms));
}

TEST_F(PgStoreTest, InstancesShareTheReplayWindowAndTheSessions) {
    auto a = Open(true), b = Open(false);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->FirstSeen("POST /player/login|sig|ts|tok", 600));
    EXPECT_FALSE(b->FirstSeen("POST /player/login|sig|ts|tok", 600));
    EXPECT_FALSE(a->FirstSeen("POST /player/login|sig|ts|tok", 600));
    EXPECT_TRUE(b->FirstSeen("POST /player/login|sig|ts|other", 600));
    // An expired signature is new again.
    EXPECT_TRUE(a->FirstSeen("gone", 0));
    EXPECT_TRUE(b->FirstSeen("gone", 600));
    EXPECT_FALSE(a->FirstSeen("gone", 600));

    StoredPlayer g;
    g.deviceid = "s";
    auto p = a->CreatePlayer(g, 0);
    ASSERT_TRUE(p);
    ASSERT_TRUE(a->SetSessionNonce(p->id, "n1"));
    EXPECT_EQ(b->SessionNonce(p->id), "n1");
    ASSERT_TRUE(b->SetSessionNonce(p->id, "n2"));
    EXPECT_EQ(a->SessionNonce(p->id), "n2");
}

TEST_F(PgStoreTest, OnlyTheGameServersProcessStartsPlayersOffline) {
    auto a = Open(true);
    ASSERT_TRUE(a);
    StoredPlayer g;
    g.deviceid = "on";
    auto p = a->CreatePlayer(g, 0);
    ASSERT_TRUE(p);
    a->SetStatus(p->id, 1);
    a->Flush();
    auto instance = Open(false);  // another player-service instance starts
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->GetPlayer(p->id)->status, 1);
    auto restarted = Open(true);  // the game server's process starts again
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->GetPlayer(p->id)->status, PlayerStore::kOffline);
}

}  // namespace

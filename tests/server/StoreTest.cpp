// The store on every back end: seeding, friendships, stocks that never go negative,
// transactions, texts stored as given, and data surviving a reopen.
#include <gtest/gtest.h>

#include <stdexcept>

#include "StoreBackEnds.h"

namespace {

// Builds an unsaved player without a Facebook id, so the store counts it as a guest findable by
// its device id. Tests pass a different device for each player they create on one place, and the
// 10 coins are the value the rollback test expects to find again.
StoredPlayer Guest(const std::string& device) {
    StoredPlayer p;
    p.deviceid = device;
    p.name = "G";
    p.coins = 10;
    p.life = 5;
    return p;
}

using StoreTest = BackEndTest;

TEST_P(StoreTest, SeedsNamedRobotsThatFillARanking) {
    auto robots = store->Robots();
    ASSERT_GE(robots.size(), 10u);
    for (const auto& r : robots) {
        EXPECT_TRUE(r.robot);
        EXPECT_FALSE(r.name.empty());
        EXPECT_FALSE(r.icon.empty());
    }
    auto top = store->TopByScores(3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_GE(top[0].scores, top[1].scores);
    // The list and the rank have to agree on one order, ties included: entry 0 ranks 1 and entry 2
    // ranks 3 even if their scores are equal.
    EXPECT_EQ(store->ScoresRank(top[0].id), 1);
    EXPECT_EQ(store->ScoresRank(top[2].id), 3);
    // Ranks start at 1, which leaves 0 to mean that no such player exists.
    EXPECT_EQ(store->ScoresRank(999999), 0);
}

TEST_P(StoreTest, NewPlayersGetRobotFriendsAndFriendshipsGoBothWays) {
    // The second argument is how many robot friends the new player starts with: 3 here, and 0 for
    // the second player below.
    auto p = store->CreatePlayer(Guest("d1"), 3);
    ASSERT_TRUE(p);
    auto friends = store->Friends(p->id);
    ASSERT_EQ(friends.size(), 3u);
    for (const auto& f : friends) {
        EXPECT_TRUE(f.robot);
        EXPECT_TRUE(store->AreFriends(f.id, p->id));
    }
    auto q = store->CreatePlayer(Guest("d2"), 0);
    ASSERT_TRUE(q);
    EXPECT_TRUE(store->Friends(q->id).empty());
    EXPECT_TRUE(store->AddFriendship(p->id, q->id));
    EXPECT_TRUE(store->AddFriendship(q->id, p->id));  // already friends: still fine, no duplicate
    EXPECT_EQ(store->Friends(q->id).size(), 1u);
    // Three robots plus the other player make 4. The repeated add with the ids swapped reports
    // success but adds nothing on either side.
    EXPECT_EQ(store->Friends(p->id).size(), 4u);
    // Befriending oneself or an unknown id is refused, and the list stays at 4.
    EXPECT_FALSE(store->AddFriendship(p->id, p->id));
    EXPECT_FALSE(store->AddFriendship(p->id, 999999));
    EXPECT_EQ(store->Friends(p->id).size(), 4u);
}

TEST_P(StoreTest, StocksNeverGoNegative) {
    auto p = store->CreatePlayer(Guest("d"), 0);
    ASSERT_TRUE(p);
    // Nothing is stocked yet, so taking 1 would give -1 and is refused. Then +1 gives 1, -2 would
    // again give -1 and is refused without touching the 1, and -1 reaches exactly 0, which is
    // allowed.
    EXPECT_FALSE(store->AddProp(p->id, 3, -1));
    auto one = store->AddProp(p->id, 3, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->count, 1);
    EXPECT_FALSE(store->AddProp(p->id, 3, -2));
    auto zero = store->AddProp(p->id, 3, -1);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->count, 0);
    EXPECT_EQ(zero->id, one->id);  // the same stock row
    // A stock that reaches zero stays listed with count 0 instead of disappearing.
    ASSERT_EQ(store->Props(p->id).size(), 1u);
    EXPECT_EQ(store->Props(p->id)[0].count, 0);
}

TEST_P(StoreTest, ARefusedTransactionLeavesNothingBehind) {
    auto p = store->CreatePlayer(Guest("d"), 0);
    ASSERT_TRUE(p);
    // Both writes succeed inside the body, so only its false return can undo them. That return
    // value decides between commit and rollback.
    bool committed = store->InTransaction([&] {
        StoredPlayer changed = *p;
        changed.coins = 999;
        EXPECT_TRUE(store->SavePlayer(changed));
        EXPECT_TRUE(store->AddProp(p->id, 1, 5));
        return false;
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(store->GetPlayer(p->id)->coins, 10);
    EXPECT_TRUE(store->Props(p->id).empty());
}

TEST_P(StoreTest, TextsAreStoredExactlyAsGiven) {
    // The quotes, semicolons and comment marks would change the statement if these values were
    // pasted into SQL text, so they have to come back character for character.
    StoredPlayer odd = Guest("dev'; DROP TABLE players; --");
    odd.name = "Robert'); DELETE FROM players; --";
    odd.facebookid = "fb\"1";
    auto p = store->CreatePlayer(odd, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, odd.name);
    auto found = store->FindGuestByDevice(odd.deviceid);
    EXPECT_FALSE(found);  // it has a Facebook id, so it is no guest
    auto byFb = store->FindByFacebook("fb\"1");
    ASSERT_TRUE(byFb);
    EXPECT_EQ(byFb->deviceid, odd.deviceid);
    EXPECT_GE(store->Robots().size(), 10u);
}

TEST_P(StoreTest, DataSurvivesAReopenAndRobotsAreSeededOnce) {
    std::int32_t id = 0;
    std::size_t robots = 0;
    {
        // Taking the store out of the fixture makes it close at the end of this block, before the
        // place is opened again. TearDown then resets an empty pointer, which does nothing.
        auto s = std::move(store);
        auto p = s->CreatePlayer(Guest("keep"), 2);
        ASSERT_TRUE(p);
        id = p->id;
        // A transaction whose body throws is rolled back, and later writes still commit.
        EXPECT_THROW(s->InTransaction([&]() -> bool {
            // Prop 9 must vanish with the exception. After the reopen only prop 2 with its count
            // of 4 may be left, which is why exactly one stock is expected there.
            s->AddProp(id, 9, 1);
            throw std::runtime_error("broken handler");
        }),
                     std::runtime_error);
        s->AddProp(id, 2, 4);
        s->AddBattleResult({id, 1, 30, 20, 10, 7});
        robots = s->Robots().size();
    }
    auto s = place->Open();
    ASSERT_TRUE(s);
    // Opening a place that already holds data must not seed a second set of robots.
    EXPECT_EQ(s->Robots().size(), robots);
    auto p = s->FindGuestByDevice("keep");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, id);
    EXPECT_EQ(s->Friends(id).size(), 2u);
    ASSERT_EQ(s->Props(id).size(), 1u);
    EXPECT_EQ(s->Props(id)[0].count, 4);
    ASSERT_EQ(s->BattleResults(id).size(), 1u);
    EXPECT_EQ(s->BattleResults(id)[0].correct_count, 7);
}

TEST_P(StoreTest, RanksCountTiesByAgeAndSeeTheTransactionsOwnChange) {
    // Three players level on scores: the older ranks first; an uncommitted change counts inside
    // its transaction only.
    std::vector<StoredPlayer> made;
    for (const char* d : {"r1", "r2", "r3"}) {
        StoredPlayer g = Guest(d);
        // The scores must lie above every seeded robot's, or the expected ranks 1 and 3 would not
        // hold.
        g.scores = 100000;
        g.coins = 7;
        auto p = store->CreatePlayer(g, 0);
        ASSERT_TRUE(p);
        made.push_back(*p);
    }
    EXPECT_EQ(store->ScoresRank(made[0].id), 1);
    EXPECT_EQ(store->ScoresRank(made[2].id), 3);
    // How many robots have more than 7 coins depends on the seeding, so this rank is noted now and
    // compared after the rollback instead of being written as a number.
    const std::int32_t coinsBefore = store->CoinsRank(made[2].id);
    store->InTransaction([&] {
        StoredPlayer up = made[2];
        up.scores = 100001;
        up.coins = 1000000;
        EXPECT_TRUE(store->SavePlayer(up));
        // One point more, 100001 against 100000, lifts the youngest from third to first. The rank
        // is asked for before any commit, so it has to be computed from the transaction's own
        // view.
        EXPECT_EQ(store->ScoresRank(made[2].id), 1);
        EXPECT_EQ(store->CoinsRank(made[2].id), 1);
        return false;
    });
    EXPECT_EQ(store->ScoresRank(made[2].id), 3);
    EXPECT_EQ(store->CoinsRank(made[2].id), coinsBefore);
    EXPECT_EQ(store->CoinsRank(999999), 0);
}

TEST_P(StoreTest, LogLinesKeepEveryByte) {
    static const char raw[] = "line\0with a nul\xff\xfe and 'quotes'";
    // The length is passed because a string built from the bare pointer would end at the embedded
    // nul, after the 4 bytes of "line". The 1 taken off is the literal's own closing nul.
    const std::string odd(raw, sizeof raw - 1);
    ASSERT_TRUE(store->AddLogLine("error", odd).committed);
    auto lines = store->LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, "error");
    EXPECT_EQ(lines[0].text, odd);
}

// Each test above runs once per back end, and where a back end is not available its tests are
// skipped with the reason.
INSTANTIATE_ON_EVERY_BACK_END(StoreTest);

}  // namespace

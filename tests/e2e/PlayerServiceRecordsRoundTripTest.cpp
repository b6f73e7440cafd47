// The client's transport and records against the reference player service on loopback: every
// player endpoint's answer decodes into the record the client expects, with the values the
// service holds, and the shipped tables serve tasks, items, achievements and abilities.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/APP.h"
#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"
#include "net/http/PlayerServiceRecords.h"
#include "server/PlayerService.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSalt = "Rt9$pQ2";

class PlayerServiceRecordsRoundTripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = fs::temp_directory_path() / ("quiz-roundtrip-" + std::to_string(::getpid()) + ".db");
        fs::remove(db);
        PlayerServiceOptions o;
        o.salt = kSalt;
        o.assetsDir = QUIZ_ASSETS_DIR;
        o.dbFile = db.string();
        ASSERT_FALSE(service.Start(o).has_value());
        APP::Ins().httpAddress = HttpServerAddress::tesk;
        // The clock moves between requests, as a client's does: the service refuses an exact repeat.
        HTTP::Ins().SetClock([] {
            static std::atomic<int> step{0};
            return 3.5f + 0.001f * static_cast<float>(step++);
        });
        HTTP::Ins().Configure("http://127.0.0.1:" + std::to_string(service.port()), "", "", kSalt);
    }
    void TearDown() override {
        service.Stop();
        for (const char* ext : {"", "-wal", "-shm"}) fs::remove(db.string() + ext);
    }

    // One request through the client's facade; the text it delivered, or nothing.
    std::optional<std::string> Call(const std::string& path, const std::optional<std::string>& postBody) {
        struct Box {
            std::mutex mu;  // guards done and text
            bool done = false;
            std::optional<std::string> text;
        };
        auto box = std::make_shared<Box>();
        auto cb = [box](std::optional<std::string> t) {
            std::scoped_lock lock(box->mu);
            box->text = std::move(t);
            box->done = true;
        };
        if (postBody)
            HTTP::Ins().HttpAsyncPost(path, *postBody, cb, true);
        else
            HTTP::Ins().HttpAsyncGet(path, cb);
        EXPECT_TRUE(WaitFor([&] {
            std::scoped_lock lock(box->mu);
            return box->done;
        })) << path;
        std::scoped_lock lock(box->mu);
        EXPECT_TRUE(box->text.has_value()) << path;
        return box->text;
    }
    template <class R>
    R Decode(const std::string& path, const std::optional<std::string>& postBody = std::nullopt) {
        R r{};
        auto text = Call(path, postBody);
        std::string error;
        EXPECT_TRUE(text && FromJson(*text, r, &error))
            << path << ": " << error << " in " << text.value_or("");
        return r;
    }
    static std::string Path(const char* pattern, std::int32_t id) {
        return fmt::format(fmt::runtime(pattern), id);
    }

    fs::path db;
    PlayerService service;
};

TEST_F(PlayerServiceRecordsRoundTripTest, EveryPlayerAnswerDecodesIntoTheClientsRecords) {
    // A guest's login body: the three Facebook members empty.
    LoginRequest login{"", "", "", "roundtrip-device"};
    auto me = Decode<PlayerInfoReceive>(HTTPConst::singup, ToJson(login));
    ASSERT_EQ(me.code, 0);
    ASSERT_TRUE(me.data);
    const std::int32_t uid = me.data->id;
    EXPECT_GT(uid, 0);
    EXPECT_EQ(me.data->deviceid, "roundtrip-device");
    EXPECT_GT(me.data->coins, 0);
    EXPECT_GT(me.data->life, 0);
    EXPECT_FALSE(me.data->name.value_or("").empty());

    auto info = Decode<PlayerInfoReceive>(Path(HTTPConst::getPlayerInfo, uid));
    ASSERT_TRUE(info.data);
    EXPECT_EQ(info.data->coins, me.data->coins);
    EXPECT_GT(info.data->scores_rank, 0);

    auto friends = Decode<PlayerInfoListReceive>(Path(HTTPConst::getFriendsList, uid));
    EXPECT_EQ(friends.code, 0);
    EXPECT_EQ(friends.data.size(), 3u);

    // Items of the shipped table: buy the cheapest, then fire it.
    auto buy = Decode<PropBuyReceive>(HTTPConst::buyProp, ToJson(BuyPropRequest{uid, 1}));
    ASSERT_EQ(buy.code, 0) << buy.msg.value_or("");
    ASSERT_TRUE(buy.data);
    EXPECT_EQ(buy.data->prop.id, 1);
    EXPECT_EQ(buy.data->propCount, 1);
    EXPECT_GT(buy.data->prop.spend, 0);
    EXPECT_EQ(Decode<PlayerInfoReceive>(Path(HTTPConst::getPlayerInfo, uid)).data->coins,
              me.data->coins - buy.data->prop.spend);
    auto props = Decode<PropReceive>(Path(HTTPConst::getPropList, uid));
    ASSERT_EQ(props.data.size(), 1u);
    EXPECT_EQ(props.data[0].propCount, 1);
    auto used = Decode<PropUseReceive>(HTTPConst::useProp, ToJson(PropUserRequest{uid, 1}));
    ASSERT_TRUE(used.data);
    EXPECT_EQ(used.data->propCount, 0);

    // Gold the player does not have: the refusal the shop tells apart.
    PropBuyReceive broke{};
    for (int i = 0; i < 100 && broke.code == 0; ++i)
        broke = Decode<PropBuyReceive>(HTTPConst::buyProp, ToJson(BuyPropRequest{uid, 3}));
    EXPECT_EQ(broke.code, -102);

    // Tasks: the type-1 task advances once and pays once.
    auto missions = Decode<MissionListReceive>(Path(HTTPConst::getmissionList, uid));
    ASSERT_EQ(missions.code, 0);
    ASSERT_FALSE(missions.data.empty());
    const auto& first = missions.data[0];
    EXPECT_EQ(first.playerId, uid);
    EXPECT_GT(first.mission.target, 0);
    EXPECT_FALSE(first.mission.name.value_or("").empty());
    auto submitted = Decode<MissionPrizeReceive>(HTTPConst::mission,
                                                 ToJson(MissionSubmitRequest{uid, first.mission.id, 1}));
    EXPECT_EQ(submitted.code, 0);
    auto prize = Decode<MissionPrizeReceive>(HTTPConst::gainreward,
                                             ToJson(MissionPrizeRequest{uid, first.mission.id}));
    EXPECT_EQ(prize.code, first.mission.target == 1 ? 0 : -103);
    EXPECT_EQ(prize.data, first.mission.target == 1);

    // A random battle: entry, the battle's end on the game server, then the report the settlement
    // sends.
    service.store().RecordBattle(uid, 1);
    auto entry =
        Decode<PlayerInfoReceive>(HTTPConst::playerUpdate, PlayerUpdateBody(uid, -1, -10, 0, 0, 0, -1));
    ASSERT_EQ(entry.code, 0) << entry.msg.value_or("");
    EXPECT_GT(entry.data->lifeCDSecond, 0);
    auto report =
        Decode<PlayerInfoReceive>(HTTPConst::playerUpdate, PlayerUpdateBody(uid, 0, 30, 30, 10, 8, 1));
    ASSERT_EQ(report.code, 0) << report.msg.value_or("");
    EXPECT_EQ(report.data->winning_count, 1);
    EXPECT_EQ(report.data->scores, 30);
    EXPECT_EQ(report.data->correct_count, 8);

    // A refused update still carries the record.
    auto early = Decode<PlayerInfoReceive>(HTTPConst::playerUpdate, PlayerUpdateBody(uid, 1, 0, 0, 0, 0, -1));
    EXPECT_NE(early.code, 0);
    ASSERT_TRUE(early.data);
    EXPECT_EQ(early.data->life, entry.data->life);

    auto ranks = Decode<RankReceive>(Path(HTTPConst::getrankList, uid));
    ASSERT_TRUE(ranks.data);
    EXPECT_GE(ranks.data->scoreRank.size(), 4u);  // a podium and a list
    EXPECT_GT(ranks.data->scoreOrder, 0);
    EXPECT_FALSE(ranks.data->scoreRank[0].name.value_or("").empty());

    service.store().AddAchievement(uid, 1);
    auto achievements = Decode<AchievementReceive>(Path(HTTPConst::getAchievementList, uid));
    EXPECT_EQ(achievements.code, 0);
    ASSERT_EQ(achievements.data.size(), 1u);
    EXPECT_EQ(achievements.data[0].achievement.id, 1);
    EXPECT_EQ(achievements.data[0].playerId, uid);
    EXPECT_FALSE(achievements.data[0].achievement.icon.value_or("").empty());
    auto abilities = Decode<AbilityReceive>(Path(HTTPConst::getAbility, uid));
    EXPECT_EQ(abilities.code, 0);
    ASSERT_FALSE(abilities.data.empty());
    EXPECT_GT(abilities.data[0].name, 0);

    // Unknown players are refused in the envelope, which decodes too.
    auto nobody = Decode<PlayerInfoReceive>(Path(HTTPConst::getPlayerInfo, 987654));
    EXPECT_NE(nobody.code, 0);
    EXPECT_FALSE(nobody.data);
}

}  // namespace

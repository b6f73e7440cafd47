// The player endpoints over HTTP: main paths and refusals.
#include <algorithm>
#include <string>
#include <vector>

#include "PlayerServiceFixture.h"

namespace {

using Json = nlohmann::json;

class PlayerServiceEndpointsTest : public PlayerServiceFixture {};

std::string Ids(int playerId, const char* key, int value) {
    return "{\"playerId\":" + std::to_string(playerId) + ",\"" + key + "\":" + std::to_string(value) + "}";
}

TEST_F(PlayerServiceEndpointsTest, GuestLoginCreatesOneAccountPerDeviceWithRobotFriends) {
    Json first = Login("device-A");
    EXPECT_GT(first["id"].get<int>(), 0);
    EXPECT_EQ(first["coins"], 500);
    EXPECT_EQ(first["life"], 5);
    EXPECT_EQ(first["lifeCDSecond"], 0);  // full strength: no count-down
    EXPECT_EQ(first["deviceid"], "device-A");
    EXPECT_EQ(first["facebookid"], "");
    EXPECT_EQ(first["name"], "Guest" + std::to_string(first["id"].get<int>()));
    EXPECT_EQ(first["icon"].get<std::string>().rfind("icon", 0), 0u);
    EXPECT_GT(first["scores_rank"].get<int>(), 0);

    EXPECT_EQ(Login("device-A")["id"], first["id"]);
    EXPECT_NE(Login("device-B")["id"], first["id"]);

    Json friends = Get("/player/friends/get/" + std::to_string(first["id"].get<int>()));
    ASSERT_EQ(friends["code"], 0);
    ASSERT_EQ(friends["data"].size(), 3u);
    for (const auto& f : friends["data"]) {
        EXPECT_FALSE(f["name"].get<std::string>().empty());
        EXPECT_EQ(f["deviceid"], "");
        ASSERT_TRUE(service.store().GetPlayer(f["id"].get<int>()));
        EXPECT_TRUE(service.store().GetPlayer(f["id"].get<int>())->robot);
    }
}

TEST_F(PlayerServiceEndpointsTest, FacebookLoginKeepsTheGuestsProgressAndFindsTheAccountFromAnyDevice) {
    int guest = LoginId("phone-1");
    Json fb = Login("phone-1", "fb-77", "Ann", "https://graph.example/77/picture?type=large");
    EXPECT_EQ(fb["id"], guest);
    EXPECT_EQ(fb["facebookid"], "fb-77");
    EXPECT_EQ(fb["name"], "Ann");
    EXPECT_EQ(fb["icon"], "https://graph.example/77/picture?type=large");

    EXPECT_EQ(Login("tablet-2", "fb-77", "Ann")["id"], guest);
    // A guest login on the device no longer reaches the Facebook account.
    EXPECT_NE(LoginId("phone-1"), guest);

    // A portrait that is neither a web address nor a picture name is not stored.
    Json odd = Login("phone-3", "fb-88", "Bo", "../../secret");
    EXPECT_NE(odd["icon"], "../../secret");
    EXPECT_EQ(odd["name"], "Bo");
}

TEST_F(PlayerServiceEndpointsTest, MalformedLoginsAreRefusedAndCreateNobody) {
    const char* bodies[] = {
        "not json",
        "[1,2]",
        R"({"fbId":"","fbName":"","fbIcon":""})",                // no device id
        R"({"fbId":"","fbName":"","fbIcon":"","deviceId":""})",  // empty device id
        R"({"fbId":7,"fbName":"","fbIcon":"","deviceId":"d"})",  // wrong type
    };
    auto before = service.store().TopByScores(1000).size();
    for (const char* body : bodies) {
        Json j = Post("/player/login", body);
        EXPECT_NE(j["code"], 0) << body;
        EXPECT_FALSE(j.contains("data")) << body;
    }
    EXPECT_EQ(service.store().TopByScores(1000).size(), before);
}

TEST_F(PlayerServiceEndpointsTest, PlayerRecordsOfOthersCarryNoDeviceIdAndUnknownIdsAreRefused) {
    int id = LoginId("secret-device");
    Json p = Player(id);
    EXPECT_EQ(p["id"], id);
    EXPECT_EQ(p["deviceid"], "");
    EXPECT_EQ(p["coins"], 500);

    int robot = service.store().Robots().front().id;
    Json r = Get("/player/get/" + std::to_string(robot));
    EXPECT_EQ(r["code"], 0);
    EXPECT_FALSE(r["data"]["name"].get<std::string>().empty());

    for (const char* path :
         {"/player/get/999999", "/player/get/abc", "/player/get/-3", "/player/mission/get/999999",
          "/player/prop/get/999999", "/player/rank/scores/999999", "/player/friends/get/0",
          "/player/achievement/get/999999", "/player/ability/get/999999"}) {
        Json j = Get(path);
        EXPECT_EQ(j["code"], -101) << path;
        EXPECT_FALSE(j.contains("data")) << path;
    }
}

// Robots are players others may look at, but nobody acts as one through the service.
TEST_F(PlayerServiceEndpointsTest, RobotsCanBeReadButNotActedFor) {
    const StoredPlayer robot = service.store().Robots().front();
    const std::string rid = std::to_string(robot.id);
    for (const char* read : {"/player/friends/get/", "/player/prop/get/", "/player/rank/scores/",
                             "/player/achievement/get/", "/player/ability/get/"}) {
        Json j = Get(read + rid);
        EXPECT_EQ(j["code"], 0) << read;
        EXPECT_TRUE(j.contains("data")) << read;
    }
    struct Act {
        std::string path, body;
        Json data;  // the refusal's data; null: none
    };
    const std::vector<Act> acts = {
        {"/player/mission/update", R"({"playerId":)" + rid + R"(,"missionId":1,"progress":1})", false},
        {"/player/mission/gainreward", Ids(robot.id, "missionId", 1), false},
        {"/player/prop/update", Ids(robot.id, "propId", 1), nullptr},
        {"/player/prop/use", Ids(robot.id, "propId", 1), nullptr},
        {"/player/bind?facebookid=fb-robot&playerid=" + rid, "", nullptr},
    };
    for (const auto& act : acts) {
        Json j = Post(act.path, act.body);
        EXPECT_EQ(j["code"], -101) << act.path;
        EXPECT_EQ(j.value("data", Json()), act.data) << act.path;
    }
    EXPECT_EQ(Get("/player/mission/get/" + rid)["code"], -101);
    auto after = service.store().GetPlayer(robot.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->coins, robot.coins);
    EXPECT_EQ(after->facebookid, "");
    EXPECT_TRUE(service.store().Props(robot.id).empty());
    EXPECT_TRUE(service.store().Tasks(robot.id).empty());
}

TEST_F(PlayerServiceEndpointsTest, BuyingNeedsTheGoldAndUsingNeedsTheItem) {
    int id = LoginId("shopper");
    Json buy = Post("/player/prop/update", Ids(id, "propId", 1));
    ASSERT_EQ(buy["code"], 0) << buy.dump();
    EXPECT_EQ(buy["data"]["propCount"], 1);
    EXPECT_EQ(buy["data"]["prop"]["id"], 1);
    EXPECT_EQ(buy["data"]["prop"]["spend"], 300);
    EXPECT_EQ(buy["data"]["playerId"], id);
    EXPECT_EQ(Player(id)["coins"], 200);

    Json broke = Post("/player/prop/update", Ids(id, "propId", 1));
    EXPECT_EQ(broke["code"], -102);
    EXPECT_EQ(Player(id)["coins"], 200);
    EXPECT_EQ(Post("/player/prop/update", Ids(id, "propId", 9))["code"], -103);  // no such item

    Json held = Get("/player/prop/get/" + std::to_string(id));
    ASSERT_EQ(held["data"].size(), 1u);
    EXPECT_EQ(held["data"][0]["propCount"], 1);

    Json use = Post("/player/prop/use", Ids(id, "propId", 1));
    ASSERT_EQ(use["code"], 0);
    EXPECT_EQ(use["data"]["propCount"], 0);
    EXPECT_EQ(Post("/player/prop/use", Ids(id, "propId", 1))["code"], -103);
    EXPECT_EQ(Post("/player/prop/use", Ids(id, "propId", 2))["code"], -103);  // never held
    EXPECT_EQ(Get("/player/prop/get/" + std::to_string(id))["data"][0]["propCount"], 0);
}

TEST_F(PlayerServiceEndpointsTest, UpdateAddsARankedEntryAndABattleReport) {
    int id = LoginId("fighter");
    Json entry =
        Post("/player/update", R"({"playerId":)" + std::to_string(id) + R"(,"life":-1,"coins":-10})");
    ASSERT_EQ(entry["code"], 0) << entry.dump();
    EXPECT_EQ(entry["data"]["life"], 4);
    EXPECT_EQ(entry["data"]["coins"], 490);
    EXPECT_EQ(entry["data"]["lifeCDSecond"], 300);

    // Two battles at level 1 and one at level 2 ran on the game server.
    service.store().RecordBattle(id, 1);
    service.store().RecordBattle(id, 1);
    service.store().RecordBattle(id, 2);
    std::string won = R"({"playerId":)" + std::to_string(id) +
                      R"(,"coins":30,"scores":20,"answer_count":10,"correct_count":7,"fight_result":1})";
    Json w = Post("/player/update", won);
    ASSERT_EQ(w["code"], 0) << w.dump();
    EXPECT_EQ(w["data"]["coins"], 520);
    EXPECT_EQ(w["data"]["total_coins"], 30);
    EXPECT_EQ(w["data"]["scores"], 20);
    EXPECT_EQ(w["data"]["answer_count"], 10);
    EXPECT_EQ(w["data"]["correct_count"], 7);
    EXPECT_EQ(w["data"]["fight_count"], 1);
    EXPECT_EQ(w["data"]["winning_count"], 1);
    EXPECT_EQ(w["data"]["winning_streak_count"], 1);
    Post("/player/update", won);
    // A loss ends the streak; the score never drops below 0.
    Json l =
        Post("/player/update", R"({"playerId":)" + std::to_string(id) + R"(,"scores":-60,"fight_result":0})");
    ASSERT_EQ(l["code"], 0) << l.dump();
    EXPECT_EQ(l["data"]["scores"], 0);
    EXPECT_EQ(l["data"]["fight_count"], 3);
    EXPECT_EQ(l["data"]["winning_streak_count"], 0);
    EXPECT_EQ(l["data"]["max_winning_streak_count"], 2);
    // {"playerId":N} alone changes nothing and is answered with the record.
    Json none = Post("/player/update", "{\"playerId\":" + std::to_string(id) + "}");
    EXPECT_EQ(none["code"], 0);
    EXPECT_EQ(none["data"]["coins"], 550);

    auto results = service.store().BattleResults(id);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].result, 1);
    EXPECT_EQ(results[2].result, 0);
    EXPECT_EQ(results[2].scores, -60);

    // Fight count 1 and a streak of 2 earned achievements 1 and 3 (table targets 1 and 2).
    Json ach = Get("/player/achievement/get/" + std::to_string(id));
    ASSERT_EQ(ach["code"], 0);
    std::vector<int> earned;
    for (const auto& a : ach["data"]) earned.push_back(a["achievement"]["id"].get<int>());
    EXPECT_EQ(earned, (std::vector<int>{1, 3}));
}

TEST_F(PlayerServiceEndpointsTest, UpdateRefusalsChangeNothing) {
    int id = LoginId("cheater");
    const std::string p = "{\"playerId\":" + std::to_string(id);
    const struct {
        std::string body;
        int code;
    } cases[] = {
        {p + ",\"coins\":-501}", -102},                     // more gold than held
        {p + ",\"life\":-6}", -103},                        // more strength than held
        {p + ",\"coins\":100}", -103},                      // gold without a battle
        {p + ",\"scores\":10}", -103},                      // score without a battle
        {p + ",\"coins\":1501,\"fight_result\":1}", -103},  // more than a battle pays
        {p + ",\"scores\":61,\"fight_result\":1}", -103},   // more than a battle scores
        {p + ",\"life\":1}", -103},                         // no strength due
        {p + ",\"fight_result\":2}", -1},                   // no such result
        {p + ",\"answer_count\":3,\"correct_count\":5,\"fight_result\":1}", -1},
        {p + ",\"answer_count\":-1,\"fight_result\":0}", -1},
        {p + ",\"coins\":\"9\"}", -1},               // wrong type
        {"{\"playerId\":999999,\"life\":1}", -101},  // unknown player
        {"{\"playerId\":" + std::to_string(service.store().Robots().front().id) + ",\"coins\":-1}", -101},
        {"{\"coins\":10}", -1},  // no player
    };
    for (const auto& c : cases) {
        Json j = Post("/player/update", c.body);
        EXPECT_EQ(j["code"], c.code) << c.body;
    }
    Json after = Player(id);
    EXPECT_EQ(after["coins"], 500);
    EXPECT_EQ(after["life"], 5);
    EXPECT_EQ(after["scores"], 0);
    EXPECT_EQ(after["fight_count"], 0);
    EXPECT_TRUE(service.store().BattleResults(id).empty());
}

TEST_F(PlayerServiceEndpointsTest, StrengthComesBackOnTheServicesClock) {
    int id = LoginId("tired");
    const std::string p = "{\"playerId\":" + std::to_string(id);
    Post("/player/update", p + ",\"life\":-3}");
    EXPECT_EQ(Player(id)["life"], 2);

    Json early = Post("/player/update", p + ",\"life\":1}");
    EXPECT_EQ(early["code"], -103);
    EXPECT_EQ(early["data"]["life"], 2);  // the refusal still carries the record
    EXPECT_EQ(early["data"]["lifeCDSecond"], 300);

    now += 299;  // the client's count-down ends a moment before the due time
    Json due = Post("/player/update", p + ",\"life\":1}");
    EXPECT_EQ(due["code"], 0) << due.dump();
    EXPECT_EQ(due["data"]["life"], 3);
    EXPECT_EQ(due["data"]["lifeCDSecond"], 301);

    now += 10'000;  // a long absence refills to the maximum, not beyond
    Json back = Player(id);
    EXPECT_EQ(back["life"], 5);
    EXPECT_EQ(back["lifeCDSecond"], 0);
}

TEST_F(PlayerServiceEndpointsTest, DailyTasksAdvanceOncePayOnceAndStartAgainNextDay) {
    int id = LoginId("worker");
    auto missions = [&] { return Get("/player/mission/get/" + std::to_string(id)); };
    Json list = missions();
    ASSERT_EQ(list["code"], 0);
    ASSERT_EQ(list["data"].size(), 2u);
    EXPECT_EQ(list["data"][0]["mission"]["id"], 1);
    EXPECT_EQ(list["data"][0]["mission"]["name"], "161");
    EXPECT_EQ(list["data"][0]["mission"]["target"], 1);
    EXPECT_EQ(list["data"][0]["progress"], 0);
    EXPECT_EQ(list["data"][0]["gainreward"], false);
    EXPECT_EQ(list["data"][0]["playerId"], id);

    const std::string p = "{\"playerId\":" + std::to_string(id);
    EXPECT_EQ(Post("/player/mission/gainreward", p + ",\"missionId\":1}")["code"], -103);  // not done yet
    Json done = Post("/player/mission/update", p + ",\"missionId\":1,\"progress\":1}");
    EXPECT_EQ(done["code"], 0);
    EXPECT_EQ(done["data"], true);
    Json again = Post("/player/mission/update", p + ",\"missionId\":1,\"progress\":1}");
    EXPECT_EQ(again["code"], 0);
    EXPECT_EQ(again["data"], false);
    EXPECT_EQ(missions()["data"][0]["progress"], 1);  // capped at the target
    EXPECT_EQ(Post("/player/mission/update", p + ",\"missionId\":2,\"progress\":0}")["code"], -1);
    EXPECT_EQ(Post("/player/mission/update", p + ",\"missionId\":2,\"progress\":-4}")["code"], -1);
    EXPECT_EQ(Post("/player/mission/update", p + ",\"missionId\":77,\"progress\":1}")["code"], -103);

    Json paid = Post("/player/mission/gainreward", p + ",\"missionId\":1}");
    EXPECT_EQ(paid["code"], 0);
    EXPECT_EQ(paid["data"], true);
    EXPECT_EQ(Player(id)["coins"], 550);
    EXPECT_EQ(Post("/player/mission/gainreward", p + ",\"missionId\":1}")["code"], -103);
    EXPECT_EQ(Player(id)["coins"], 550);
    EXPECT_EQ(missions()["data"][0]["gainreward"], true);

    now += 24 * 3600;
    Json tomorrow = missions();
    EXPECT_EQ(tomorrow["data"][0]["progress"], 0);
    EXPECT_EQ(tomorrow["data"][0]["gainreward"], false);
}

TEST_F(PlayerServiceEndpointsTest, RankingListsPlayersBestFirstWithTheAskersPlace) {
    int id = LoginId("ranked");
    Post("/player/update", "{\"playerId\":" + std::to_string(id) + ",\"scores\":60,\"fight_result\":1}");
    Json r = Get("/player/rank/scores/" + std::to_string(id));
    ASSERT_EQ(r["code"], 0);
    const Json& list = r["data"]["scoreRank"];
    ASSERT_GE(list.size(), 10u);  // a podium and a list
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1]["scores"], list[i]["scores"]);
    int place = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]["id"] == id) place = static_cast<int>(i) + 1;
    ASSERT_GT(place, 0);
    EXPECT_EQ(r["data"]["scoreOrder"], place);
    EXPECT_EQ(Player(id)["scores_rank"], place);
    for (const auto& e : list) EXPECT_EQ(e["deviceid"], "");
}

TEST_F(PlayerServiceEndpointsTest, AbilitiesComeFromTheTable) {
    int id = LoginId("able");
    Json a = Get("/player/ability/get/" + std::to_string(id));
    ASSERT_EQ(a["code"], 0);
    ASSERT_EQ(a["data"].size(), 2u);
    EXPECT_EQ(a["data"][1]["name"], 172);
    EXPECT_EQ(a["data"][1]["showtype"], 2);
    EXPECT_EQ(a["data"][1]["bewrite"], 0);
}

TEST_F(PlayerServiceEndpointsTest, BindingAttachesAFreeFacebookIdOnly) {
    int a = LoginId("bind-a");
    int b = LoginId("bind-b");
    auto bind = [&](const std::string& fb, int id, const std::string& device) {
        return Post("/player/bind?facebookid=" + fb + "&playerid=" + std::to_string(id) + "&deviceid=" + device,
                    "");
    };
    // Another guest's id alone (public in rankings and friends lists) does not move the account.
    EXPECT_EQ(bind("fb-1", a, "")["code"], -103);
    EXPECT_EQ(bind("fb-1", a, "bind-b")["code"], -103);
    EXPECT_EQ(Player(a)["facebookid"], "");
    Json ok = bind("fb-1", a, "bind-a");
    ASSERT_EQ(ok["code"], 0) << ok.dump();
    EXPECT_EQ(ok["data"]["facebookid"], "fb-1");
    EXPECT_EQ(bind("fb-1", b, "bind-b")["code"], -103);
    EXPECT_EQ(bind("fb-2", a, "bind-a")["code"], -103);
    EXPECT_EQ(bind("fb-3", 999999, "x")["code"], -101);
    EXPECT_EQ(Player(b)["facebookid"], "");
}

TEST_F(PlayerServiceEndpointsTest, EveryChangeNeedsAValidSignature) {
    int id = LoginId("signed");
    const std::string p = "{\"playerId\":" + std::to_string(id);
    const struct {
        const char* path;
        std::string body;
    } cases[] = {
        {"/player/login", R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"intruder"})"},
        {"/player/update", p + ",\"life\":-5}"},
        {"/player/prop/update", p + ",\"propId\":2}"},
        {"/player/prop/use", p + ",\"propId\":2}"},
        {"/player/mission/update", p + ",\"missionId\":1,\"progress\":1}"},
        {"/player/mission/gainreward", p + ",\"missionId\":1}"},
        {"/player/bind?facebookid=x&playerid=1", ""},
    };
    auto players = service.store().TopByScores(1000).size();
    for (const auto& c : cases) {
        int status = 0;
        Post(c.path, c.body, &status, "wrong!!");
        EXPECT_EQ(status, 403) << c.path;
    }
    EXPECT_EQ(service.store().TopByScores(1000).size(), players);
    Json after = Player(id);
    EXPECT_EQ(after["life"], 5);
    EXPECT_EQ(after["coins"], 500);
    EXPECT_TRUE(service.store().Props(id).empty());
}

}  // namespace

// Encoding and decoding of the player-service records.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "net/http/PlayerServiceRecords.h"

namespace {

// Compares encoded records with exact JSON text, and decodes texts to see which values reach a
// record. The encoding tests fix member names, member order, null for absent strings and the
// members an update body omits. The decoding tests separate gaps that are tolerated, such as
// unknown or missing members, from texts that must fail without touching the target record.
// Records are local to their test, so the tests depend on no shared state or running order.
TEST(PlayerServiceRecords, RequestsAreCompactInMemberOrderWithNullForAbsentStrings) {
    LoginRequest guest;
    // An empty string is a present value and encodes as "", while the untouched members of `unset`
    // are absent and encode as null.
    guest.fbId = "";
    guest.fbName = "";
    guest.fbIcon = "";
    guest.deviceId = "dev-9";
    LoginRequest unset;
    // Aggregate initialisation follows declaration order, so life gets -1, coins 20 and
    // fight_result 1. Moving a member in the struct changes which number it receives.
    AddingRequest adding{42, -1, 20, 30, 10, 7, 1};
    const struct {
        std::string got;
        const char* want;
    } cases[] = {
        {ToJson(guest), R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"dev-9"})"},
        {ToJson(unset), R"({"fbId":null,"fbName":null,"fbIcon":null,"deviceId":null})"},
        {ToJson(PropUserRequest{42, 3}), R"({"playerId":42,"propId":3})"},
        {ToJson(BuyPropRequest{42, 5}), R"({"playerId":42,"propId":5})"},
        {ToJson(MissionSubmitRequest{42, 7, 2}), R"({"playerId":42,"missionId":7,"progress":2})"},
        {ToJson(MissionPrizeRequest{42, 7}), R"({"playerId":42,"missionId":7})"},
        {ToJson(adding),
         R"({"playerId":42,"life":-1,"coins":20,"scores":30,"answer_count":10,"correct_count":7,"fight_result":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// A zero amount is left out because it changes nothing, but fight_result is left out only at -1,
// since 0 is a result of its own. Hence the second row sends just the id and the third adds
// "fight_result":0.
TEST(PlayerServiceRecords, PlayerUpdateBodyLeavesOutWhatAddsNothing) {
    const struct {
        std::string got;
        const char* want;
    } cases[] = {
        {PlayerUpdateBody(42, 1, 0, 0, 0, 0, -1), R"({"playerId":42,"life":1})"},
        {PlayerUpdateBody(7, 0, 0, 0, 0, 0, -1), R"({"playerId":7})"},
        {PlayerUpdateBody(7, 0, 0, 0, 0, 0, 0), R"({"playerId":7,"fight_result":0})"},
        {PlayerUpdateBody(7, -1, -50, 12, 10, 6, 1),
         R"({"playerId":7,"life":-1,"coins":-50,"scores":12,"answer_count":10,"correct_count":6,"fight_result":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PlayerServiceRecords, AnswerRoundTripsInDeclaredOrder) {
    // Members not set here, such as rewardCount, status and gainreward, must still appear in the
    // text with their defaults 0, null and false.
    MissionListReceive m;
    m.code = 0;
    m.msg = "ok";
    MissionListReceiveInfo info;
    info.complete = true;
    info.id = 5;
    info.mission.id = 101;
    info.mission.name = "win";
    info.playerId = 42;
    info.progress = 2;
    m.data.push_back(info);
    const std::string text = ToJson(m);
    EXPECT_EQ(
        text,
        R"({"code":0,"data":[{"complete":true,"id":5,"mission":{"id":101,"name":"win","rewardCount":0,)"
        R"("rewardType":0,"status":null,"target":0,"type":0},"playerId":42,"progress":2,"gainreward":false}],)"
        R"("msg":"ok"})");
    MissionListReceive back;
    ASSERT_TRUE(FromJson(text, back));
    // Encoding the decoded record again compares its encoded members at once. The literal above is
    // still needed, because a round trip alone would accept a name misspelt the same way in both
    // directions.
    EXPECT_EQ(ToJson(back), text);
}

TEST(PlayerServiceRecords, DecodeIgnoresUnknownAndKeepsDefaultsForMissing) {
    PlayerInfoReceive r;
    // Unknown members appear at the top level ("extra", with nested content) and inside data
    // ("future"), so both levels have to skip them.
    ASSERT_TRUE(FromJson(R"({"extra":{"x":[1,2]},"code":0,"data":{"id":42,"name":"Ann","coins":300,)"
                         R"("icon":null,"future":true}})",
                         r));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.msg, std::nullopt);
    ASSERT_TRUE(r.data.has_value());
    EXPECT_EQ(r.data->id, 42);
    EXPECT_EQ(r.data->name, std::optional<std::string>("Ann"));
    EXPECT_EQ(r.data->coins, 300);
    EXPECT_EQ(r.data->icon, std::nullopt);
    EXPECT_EQ(r.data->life, 0);

    // A refusal carries no data, and the optional stays empty, which lets callers tell it from a
    // record full of zeros.
    PlayerInfoReceive refused;
    ASSERT_TRUE(FromJson(R"({"code":-1,"msg":"no such player"})", refused));
    EXPECT_EQ(refused.code, -1);
    EXPECT_FALSE(refused.data.has_value());
}

TEST(PlayerServiceRecords, BadAnswersFailAndLeaveTheRecordUnchanged) {
    // The rows go from no JSON at all, through a wrong top-level type, to wrong types deep inside
    // data. 4294967296 is 2^32, which would become 0 if cut to 32 bits. The row with "name":false
    // fails after earlier members were readable, and the last row lacks one closing brace.
    const char* bad[] = {
        "",
        "not json",
        "[1,2,3]",
        "\"text\"",
        R"({"code":"0","msg":"ok"})",
        R"({"code":0.5})",
        R"({"code":4294967296})",
        R"({"code":0,"msg":12})",
        R"({"code":0,"data":[]})",
        R"({"code":0,"data":{"scoreOrder":"42"}})",
        R"({"code":0,"data":{"scoreOrder":1,"scoreRank":{"id":1}}})",
        R"({"code":0,"data":{"scoreRank":[{"id":1},{"name":false}]}})",
        R"({"code":0,"data":{"scoreRank":[{"id":1}]})",
    };
    // The brackets balance, so the depth of 5000 is what must make this fail, although "x" is an
    // unknown member that would otherwise be skipped.
    const std::string deep = "{\"x\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    std::vector<std::string> texts(std::begin(bad), std::end(bad));
    texts.push_back(deep);
    texts.push_back(R"({"code":0} trailing)");
    // The byte 0xFF never occurs in valid UTF-8. A raw literal would not turn \xFF into that byte,
    // so this one is escaped.
    texts.push_back(std::string("{\"code\":0,\"msg\":\"\xFF\"}"));
    for (const std::string& text : texts) {
        RankReceive r;
        // Values that no text contains, so a decoder that stored code 0 before it failed, or reset
        // the record first, would be noticed.
        r.code = 77;
        r.msg = "kept";
        std::string error;
        // Failure messages show only the first 60 characters, because the deep text is over 10000
        // long.
        EXPECT_FALSE(FromJson(text, r, &error)) << text.substr(0, 60);
        EXPECT_FALSE(error.empty()) << text.substr(0, 60);
        EXPECT_EQ(r.code, 77) << text.substr(0, 60);
        EXPECT_EQ(r.msg, std::optional<std::string>("kept")) << text.substr(0, 60);
    }
}

TEST(PlayerServiceRecords, RankAndVersionDecode) {
    RankReceive r;
    ASSERT_TRUE(
        FromJson(R"({"code":0,"msg":"","data":{"scoreOrder":3,"scoreRank":[)"
                 R"({"id":1,"name":"A","scores":90,"vectory_count":4,"status":1},{"id":2,"deviceid":"d"}]}})",
                 r));
    ASSERT_TRUE(r.data.has_value());
    EXPECT_EQ(r.data->scoreOrder, 3);
    ASSERT_EQ(r.data->scoreRank.size(), 2u);
    EXPECT_EQ(r.data->scoreRank[0].vectory_count, 4);
    EXPECT_EQ(r.data->scoreRank[1].deviceid, std::optional<std::string>("d"));

    VersionReceive v;
    ASSERT_TRUE(FromJson(R"({"code":0,"msg":"ok","data":{"gameVersion":"12","rpcEndpoint":"10.0.0.2:9000",)"
                         R"("isLogInfo":1,"localinfoVersion":"3"}})",
                         v));
    ASSERT_TRUE(v.data.has_value());
    EXPECT_EQ(v.data->gameVersion, std::optional<std::string>("12"));
    EXPECT_EQ(v.data->isLogInfo, 1);
    // Field looks a string member up by its name and gives "" for an absent one, not null.
    EXPECT_EQ(v.data->Field("localinfoVersion"), "3");
    EXPECT_EQ(v.data->Field("questionVersion"), "");
    EXPECT_EQ(
        ToJson(VersionReceiveData{}),
        R"({"achievementVersion":null,"propVersion":null,"localinfoVersion":null,"rankingVersion":null,)"
        R"("robotDifficultVersion":null,"abilityVersion":null,"robotVersion":null,"missionVersion":null,)"
        R"("questionVersion":null,"rpcEndpoint":null,"gameVersion":null,"googleId":null,"isLogInfo":0})");
}

}  // namespace

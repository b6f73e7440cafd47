#pragma once
// One player's record and the player-service calls made for it. The local player's instance
// (PlayerManager::Ins().GetPlayer()) is the single source of the values the screens show; other
// instances (friends, ranked players, rivals, robots) are made by the screens that show them.
//
// Threads: fields and lists are read and written on the main thread only. Every answer is
// decoded on the HTTP worker that completed it and applied on the main thread (posted as a
// Callback), together with the event that announces it, so a screen never sees half an update.
// Consequently every continuation runs on the main thread: "posted" ones at the dispatch after
// the answer was applied, the others right after applying, in the same dispatch.
// An instance may be destroyed while its calls are in flight: their answers are then dropped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/http/PlayerServiceRecords.h"
#include "net/http/PlayerState.h"

struct FBUserInfo;

// Base of every player-like record; carries nothing itself.
class Character {
  public:
    virtual ~Character() = default;
};

class Player : public Character {
  public:
    using Action = std::function<void()>;
    using PrizeAction = std::function<void(const MissionPrizeReceive& prize)>;

    explicit Player(bool isSelf = false);
    Player(const Player& other);
    Player& operator=(const Player& other);
    ~Player() override = default;

    // ---- record (initial values matter only until the first update from the service)
    std::int32_t uid = 0;
    std::string name;
    std::int32_t physicalstrength = 0;
    std::int32_t gold = 0;
    std::string icon;
    std::string deviceid;
    std::string facebookID;
    std::int32_t lifecd_time = 543000;
    bool isSelf = false;
    PlayerState currentState = PlayerState::idle;
    std::int32_t fight_count = 9;
    std::int32_t vectory_count = 9;
    std::int32_t totalGold = 0;
    std::int32_t topStreak = 0;
    std::int32_t highestRanking = 0;
    std::int32_t highestGoldRanking = 0;
    std::int32_t totalQuestions = 10;
    std::int32_t totalReply = 5;
    std::int32_t fraction = 0;
    std::int32_t currentRanking = 0;
    std::int32_t currentGoldRanking = 0;
    std::int32_t rankLevel = 1;
    std::int32_t streak = 0;
    std::int32_t linkStatus = 0;  // a FriendsStatus value
    // Absent until the first successful query; each success replaces the list whole.
    std::optional<std::vector<MissionListReceiveInfo>> missionList;
    std::optional<std::vector<AchievementReceiveInfo>> achievementList;
    std::optional<std::vector<PlayerInfoReceiveData>> friendsList;
    std::optional<std::vector<PropReceiveInfo>> propList;
    std::optional<RankListReceiveInfo> rankList;
    std::optional<std::vector<AbilityData>> abilityList;

    // ---- accessors: read only
    std::int32_t Uid() const { return uid; }
    std::int32_t TotalGold() const { return totalGold; }
    std::int32_t TopStreak() const { return topStreak; }
    std::int32_t HighestRanking() const { return highestRanking; }
    std::int32_t HighestGoldRanking() const { return highestGoldRanking; }
    std::int32_t TotalQuestions() const { return totalQuestions; }
    std::int32_t TotalReply() const { return totalReply; }
    std::int32_t CurrentRanking() const { return currentRanking; }
    std::int32_t CurrentGoldRanking() const { return currentGoldRanking; }
    std::int32_t Streak() const { return streak; }
    // ---- accessors: read and write
    const std::string& Name() const { return name; }
    void SetName(const std::string& value) { name = value; }
    std::int32_t Physicalstrength() const { return physicalstrength; }
    void SetPhysicalstrength(std::int32_t value) { physicalstrength = value; }
    std::int32_t Gold() const { return gold; }
    void SetGold(std::int32_t value) { gold = value; }
    const std::string& Icon() const { return icon; }
    void SetIcon(const std::string& value) { icon = value; }
    const std::string& Deviceid() const { return deviceid; }
    void SetDeviceid(const std::string& value) { deviceid = value; }
    const std::string& FaceBookID() const { return facebookID; }
    void SetFaceBookID(const std::string& value) { facebookID = value; }
    std::int32_t LifecdTime() const { return lifecd_time; }
    void SetLifecdTime(std::int32_t value) { lifecd_time = value; }
    bool IsSelf() const { return isSelf; }
    void SetIsSelf(bool value) { isSelf = value; }
    PlayerState CurrentState() const { return currentState; }
    void SetCurrentState(PlayerState value) { currentState = value; }
    std::int32_t Fight_Count() const { return fight_count; }
    void SetFight_Count(std::int32_t value) { fight_count = value; }
    std::int32_t VectoryCount() const { return vectory_count; }
    void SetVectoryCount(std::int32_t value) { vectory_count = value; }
    std::int32_t RankLevel() const { return rankLevel; }
    void SetRankLevel(std::int32_t value) { rankLevel = value; }
    std::int32_t Status() const { return linkStatus; }
    void SetStatus(std::int32_t value) { linkStatus = value; }
    std::int32_t Fraction() const { return fraction; }
    // Also recomputes rankLevel.
    void SetFraction(std::int32_t value);

    // ---- player-service calls (main thread; answers applied on the main thread)
    // POST "/player/login" with the Facebook members and the device id; on success fills the
    // record, sets idle, raises UpdateAbility and posts `action`. A refusal never posts it.
    // `onRefused` (posted to the main thread) runs when the service refuses or gives no answer.
    void Login(Action action = {}, Action onRefused = {});
    void InquirePlayerInfo(Action action = {});  // posts `action`
    void InquirePlayerInfoByID(std::int32_t id, Action action = {});
    // InquireMission, InquireFriends, InquireProps, InquireRanks, in that order.
    void Inquire();
    void InquireMission(Action action = {});  // then SubmitMission(1, 1) is posted
    void InquireFriends(Action action = {});
    void InquireProps(Action action = {});
    void InquireRanks(Action action = {});
    void InquireAchievement(Action action = {});
    void InquireAbility(Action action = {});
    void UseProps(std::int32_t id, Action action = {});  // posts `action`
    void SendSubmitMission(std::int32_t id, std::int32_t pro, PrizeAction action = {});
    // Amounts are added by the service (0 = nothing to add; fight_result -1 = no result). The
    // answer's record is copied in and UpdateAchievement raised whatever the code; `action`
    // runs only on success.
    void AddingData(std::int32_t life, std::int32_t coins, std::int32_t scores, std::int32_t answer_count,
                    std::int32_t correct_count, std::int32_t fight_result, Action action = {});

    // ---- local operations (main thread)
    void UpdateData(const FBUserInfo& info);
    // Copies the service's record; raises AttributeChange for the local player; recomputes
    // rankLevel.
    void UpdateData(const PlayerInfoReceiveData& info);
    void SetRobot(std::int32_t id, const std::string& robotName, const std::string& robotIcon,
                  std::int32_t score);
    // rankLevel = id of the last ranking-table row whose score is <= fraction (kept if none).
    void UpdateRankLevel();
    // The portrait frame of the ranking-table row rankLevel; "" when there is none.
    std::string GetAvatarBox() const;
    // Submits progress `pro` for every task of type `type` still below its target.
    void SubmitMission(std::int32_t type, std::int32_t pro);
    std::int32_t GetPropCount(std::int32_t id) const;
    void UPdatePropCount(const PropReceiveInfo& info);
    void PropCountUser(std::int32_t id);

    // Expires when this instance is destroyed; lets an answer that arrives later find out, on
    // the main thread, whether its instance still exists.
    std::weak_ptr<int> Alive() const { return alive_; }

  private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // each instance, copies too, has its own
    // Task id -> the progress at which it was last submitted, while that submission is not
    // refused; keeps a task the service does not advance from being submitted on every fetch.
    std::map<std::int32_t, std::int32_t> submittedAt_;
};

#pragma once
// The "GameCallback" service the client offers the game server on its connection. Each method
// runs on the connection's reading thread, one call at a time, and turns the call into an event
// on the bus (or a Callback action on the main thread); none returns anything, so a Call is
// answered with an empty reply.
//
// Event payloads (slots not named keep the push defaults):
//   JoinRoomConfirm    IntParam0 playerid, IntParam1 status
//   UpdatePkList       Object0 std::vector<RpcPlayer> (the room's players), Object1 std::int32_t master id
//   UseProp            IntParam0 playerid, IntParam1 propid
//   IssuedQuestion     IntParam0 question id, IntParam1 question mark
//   PKEnd, questionEnd no payload
//   AnswerResult       Object0 bool correct, Object1 std::int32_t playerid, IntParam0 question id,
//                      IntParam1 rank
//   UpdatePlayerStatus Object0 std::vector<RpcPlayer>
// Views opened: CommonPrompt [TipsType::Friends, FriendTips] for invitations and friend requests;
// WaitTeam [waitType, std::string room id] when a room was created or an invitation accepted.
#include <cstdint>
#include <string>
#include <vector>

#include "rpc/PlayerList.h"
#include "rpc/RpcPlayer.h"
#include "rpc/RpcTypes.h"

class MyCallback : public RpcHandler {
  public:
    static constexpr const char* kServiceName = "GameCallback";

    const RpcServiceInfo* ServiceInfo() const override;

    void inviteJoinRoom(std::int32_t playerid, std::string roomid);
    void inviteJoinRoomConfirm(std::int32_t playerid, std::int32_t status);
    void playersInRoom(PlayerList players);
    void kickOutMe();
    void addFriend(std::int32_t sourceid, std::int32_t targetid);
    void addFriendConfirm(std::int32_t targetid, std::int32_t statu);
    void heartbeat(std::int64_t timestamp);
    void unleashProp(std::int32_t playerid, std::int32_t propid);
    void question(std::int32_t questid, std::int32_t questiMark, std::int32_t currentPlayerid);
    void gameEnd(std::int32_t currentPlayerId);
    void playerRank(std::int32_t playerid, std::int32_t questid, bool correct, std::int32_t rank);
    void createdRoomSuccess(std::string roomid);
    void questionEnd();
    void errorCode(std::int32_t code, std::int32_t playerid);
    void friendStatus(std::vector<RpcPlayer> list);
};

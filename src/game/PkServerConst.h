#pragma once
// The game server's methods, as sent through ConnectManager::Send: service name, a full stop and
// the method name. All go one-way except Heartbeat, which the connection's timer calls and waits
// on. Argument lists (in order, wire type):
//   Heartbeat            uid (I32)                                  -> I64 result
//   Login                uid
//   pkInvite             uid, invited friend's id (I32), room id (String)
//   pkInviteConfirm      inviter's id, uid, answer (I32: 1 accept, 0 refuse)
//   friendInvite         uid, the other player's id (I32)
//   friendInviteConfirm  requester's id, requested player's id, answer (I32: 1 / 0)
//   queryPlayerStatus    uid, friends' ids (List of I32: ToRpcValue(std::vector<std::int32_t>))
//   createRoom           uid
//   joinRoom             uid, room id (String)
//   exitRoom             uid
//   masterLeavePlayer    (never sent)
//   beginQuestion        uid
//   matchingRoom         uid, room level (I32)
//   fireProp             uid, prop id (I32)
//   finisheQuestion      uid, question id (I32), answered right (Bool)
//   getQuestionByIndex   uid, question index (I32)
class PkServerConst {
  public:
    static constexpr const char* Heartbeat = "playerServer.heartbeat";
    static constexpr const char* Login = "playerServer.login";
    static constexpr const char* pkInvite = "playerServer.pkInvite";
    static constexpr const char* pkInviteConfirm = "playerServer.pkInviteConfirm";
    static constexpr const char* friendInvite = "playerServer.friendInvite";
    static constexpr const char* friendInviteConfirm = "playerServer.friendInviteConfirm";
    static constexpr const char* queryPlayerStatus = "playerServer.queryPlayerStatus";
    static constexpr const char* createRoom = "roomServer.createRoom";
    static constexpr const char* joinRoom = "roomServer.joinRoom";
    static constexpr const char* exitRoom = "roomServer.exitRoom";
    static constexpr const char* masterLeavePlayer = "roomServer.masterLeavePlayer";
    static constexpr const char* beginQuestion = "roomServer.beginQuestion";
    static constexpr const char* matchingRoom = "roomServer.matchingRoom";
    static constexpr const char* fireProp = "roomServer.fireProp";
    static constexpr const char* finisheQuestion = "roomServer.finisheQuestion";
    static constexpr const char* getQuestionByIndex = "roomServer.getQuestionByIndex";
};

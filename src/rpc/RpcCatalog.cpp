/*
 * Holds the fixed table of wire methods and answers lookups by key, by full name or by the
 * client's service prefix. The table is built on the first call to All, with each key hashed from
 * the name, and every lookup then scans it in order.
 */
#include "rpc/RpcCatalog.h"

#include "rpc/PlayerList.h"
#include "rpc/StringHashCode.h"

const std::vector<RpcCatalogEntry>& RpcCatalog::All() {
    // Initialised once even when threads race to the first call, and never freed, so entry
    // pointers handed out by the lookups stay valid until the process ends.
    static const std::vector<RpcCatalogEntry>* all = [] {
        const RpcType* i32 = TypeOf<std::int32_t>();
        const RpcType* i64 = TypeOf<std::int64_t>();
        const RpcType* b = TypeOf<bool>();
        const RpcType* str = TypeOf<std::string>();
        const RpcType* i32s = TypeOf<std::vector<std::int32_t>>();
        const RpcType* room = TypeOf<PlayerList>();
        const RpcType* players = TypeOf<std::vector<RpcPlayer>>();
        // Parameter types are listed in argument order, and an empty list means the method takes
        // none. The service is part of the name: playerServer.heartbeat takes a 32-bit integer,
        // GameCallback.heartbeat a 64-bit one.
        std::vector<std::pair<std::string, std::vector<const RpcType*>>> list = {
            {"playerServer.heartbeat", {i32}},
            {"playerServer.login", {i32}},
            {"playerServer.pkInvite", {i32, i32, str}},
            {"playerServer.pkInviteConfirm", {i32, i32, i32}},
            {"playerServer.friendInvite", {i32, i32}},
            {"playerServer.friendInviteConfirm", {i32, i32, i32}},
            {"playerServer.queryPlayerStatus", {i32, i32s}},
            {"roomServer.createRoom", {i32}},
            {"roomServer.joinRoom", {i32, str}},
            {"roomServer.exitRoom", {i32}},
            {"roomServer.masterLeavePlayer", {i32}},
            {"roomServer.beginQuestion", {i32}},
            {"roomServer.matchingRoom", {i32, i32}},
            {"roomServer.fireProp", {i32, i32}},
            {"roomServer.finisheQuestion", {i32, i32, b}},
            {"roomServer.getQuestionByIndex", {i32, i32}},
            {"GameCallback.inviteJoinRoom", {i32, str}},
            {"GameCallback.inviteJoinRoomConfirm", {i32, i32}},
            {"GameCallback.playersInRoom", {room}},
            {"GameCallback.kickOutMe", {}},
            {"GameCallback.addFriend", {i32, i32}},
            {"GameCallback.addFriendConfirm", {i32, i32}},
            {"GameCallback.heartbeat", {i64}},
            {"GameCallback.unleashProp", {i32, i32}},
            {"GameCallback.question", {i32, i32, i32}},
            {"GameCallback.gameEnd", {i32}},
            {"GameCallback.playerRank", {i32, i32, b, i32}},
            {"GameCallback.createdRoomSuccess", {str}},
            {"GameCallback.questionEnd", {}},
            {"GameCallback.errorCode", {i32, i32}},
            {"GameCallback.friendStatus", {players}},
        };
        auto* out = new std::vector<RpcCatalogEntry>();
        // Hashes the whole "service.method" string, as Send does for an outgoing call, so a
        // renamed entry gets another key.
        for (auto& [name, params] : list) out->push_back({name, StringHashCode(name), params});
        return out;
    }();
    return *all;
}

// Returns the first entry with this key, or nullptr for an unknown one, which callers must check.
const RpcCatalogEntry* RpcCatalog::FindByKey(std::int32_t key) {
    for (const auto& e : All())
        if (e.key == key) return &e;
    return nullptr;
}

const RpcCatalogEntry* RpcCatalog::FindByName(const std::string& wireName) {
    for (const auto& e : All())
        if (e.wireName == wireName) return &e;
    return nullptr;
}

std::vector<const RpcCatalogEntry*> RpcCatalog::GameCallback() {
    std::vector<const RpcCatalogEntry*> out;
    // rfind from position 0 can match only at the start, which makes this a prefix test. The dot
    // keeps out services whose names merely begin with GameCallback.
    for (const auto& e : All())
        if (e.wireName.rfind("GameCallback.", 0) == 0) out.push_back(&e);
    return out;
}

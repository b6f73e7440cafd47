/*
 * Keeps entry fees in memory and mirrors them in an append-only text journal, "+ uid coins" for a
 * hold and "- uid" for a release. Replaying the journal at start yields the fees still owed, and
 * Rewrite shrinks it to the fees held now. With an empty path the journal steps do nothing.
 */
#include "server/game/HeldFees.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/DebugLog.h"

HeldFees::HeldFees(std::string journalPath) : path_(std::move(journalPath)) {}

HeldFees::~HeldFees() {
    if (fd_ >= 0) ::close(fd_);
}

// Call this before the first Hold, because it clears the held fees and the journal with them.
std::vector<std::int32_t> HeldFees::RefundLeftOvers(const RefundFn& refund) {
    if (path_.empty()) return {};
    std::map<std::int32_t, std::int32_t> left;
    {
        std::ifstream in(path_);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream f(line);
            char op = 0;
            std::int32_t uid = 0, coins = 0;
            if (!(f >> op >> uid)) continue;  // a line cut short by the end of the process
            // The last line for a player wins: "+ 7 50", "+ 9 20", "- 7" leaves only 9 with 20.
            if (op == '+' && (f >> coins) && coins > 0)
                left[uid] = coins;
            else if (op == '-')
                left.erase(uid);
        }
    }
    std::vector<std::int32_t> refunded;
    for (const auto& [uid, coins] : left) {
        if (refund(uid, coins)) {
            refunded.push_back(uid);
            DebugLog::Log("game server: gave player " + std::to_string(uid) + " back " +
                          std::to_string(coins) + " gold for a battle that never ended");
        } else {
            DebugLog::LogWarning("game server: could not give player " + std::to_string(uid) + " back " +
                                 std::to_string(coins) + " gold");
        }
    }
    held_.clear();
    Rewrite();
    return refunded;
}

void HeldFees::Hold(std::int32_t uid, std::int32_t coins) {
    if (coins <= 0) return;
    held_[uid] = coins;
    Append("+ " + std::to_string(uid) + " " + std::to_string(coins) + "\n");
}

void HeldFees::Release(std::int32_t uid) {
    if (held_.erase(uid) == 0) return;
    Append("- " + std::to_string(uid) + "\n");
    if (lines_ > 64 && lines_ > 4 * held_.size()) Rewrite();
}

std::vector<std::int32_t> HeldFees::RefundAll(const RefundFn& refund) {
    std::vector<std::int32_t> refunded;
    // The callback must not call Hold or Release, which would change the map during this loop.
    for (const auto& [uid, coins] : held_)
        if (refund(uid, coins)) refunded.push_back(uid);
    held_.clear();
    if (!path_.empty()) Rewrite();
    return refunded;
}

void HeldFees::Append(const std::string& line) {
    if (path_.empty()) return;
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0 || ::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        DebugLog::LogWarning("game server: cannot write the fee journal " + path_);
        return;
    }
    ++lines_;
}

void HeldFees::Rewrite() {
    if (path_.empty()) return;
    // The open descriptor would keep pointing at the replaced file, so it is closed here and
    // Append reopens the path.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Writing a second file and renaming it over the journal means a process that dies midway
    // leaves the old journal whole.
    const std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& [uid, coins] : held_) out << "+ " << uid << " " << coins << "\n";
        if (!out) {
            DebugLog::LogWarning("game server: cannot write the fee journal " + tmp);
            return;
        }
    }
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        DebugLog::LogWarning("game server: cannot replace the fee journal " + path_);
        return;
    }
    lines_ = held_.size();
}

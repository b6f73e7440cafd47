#pragma once
// Entry fees the game server holds for ranked battles it has started and not yet ended. A fee
// is held when the battle starts, let go when the battle ends or the player leaves it (a player
// who gives up forfeits the fee), and given back when the battle never ended: at Stop, and, for
// a server that died, at the next start from the journal file.
//
// The journal is append-only ("+ uid fee" / "- uid" lines), so a battle start costs one short
// write, not a rewrite of every fee held; it is compacted when it has grown well past what is
// held. Without a journal path the fees live in memory only (a store in memory cannot keep the
// refunds either). Game thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class HeldFees {
  public:
    // Gives `coins` back to `uid`; false when that could not be stored.
    using RefundFn = std::function<bool(std::int32_t uid, std::int32_t coins)>;

    explicit HeldFees(std::string journalPath = {});
    ~HeldFees();
    HeldFees(const HeldFees&) = delete;
    HeldFees& operator=(const HeldFees&) = delete;

    // Refunds what an earlier run left in the journal and starts it afresh. The players paid.
    std::vector<std::int32_t> RefundLeftOvers(const RefundFn& refund);
    void Hold(std::int32_t uid, std::int32_t coins);
    void Release(std::int32_t uid);
    // Refunds and lets go every fee held now (the server stops with battles running).
    std::vector<std::int32_t> RefundAll(const RefundFn& refund);
    std::size_t Count() const { return held_.size(); }

  private:
    void Append(const std::string& line);
    void Rewrite();

    std::string path_;
    int fd_ = -1;
    std::size_t lines_ = 0;  // lines in the journal since it was last rewritten
    std::map<std::int32_t, std::int32_t> held_;
};

#pragma once
// The writes a store takes without making its caller wait (the game server's status changes,
// battle records, friendships): a thread of their own runs them, everything queued so far in one
// transaction of the store, and one by one when that transaction fails, so one bad write does
// not take the others with it. Push, Flush: any thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PlayerStore;

class StoreWriteQueue {
  public:
    explicit StoreWriteQueue(PlayerStore& store) : store_(store) {}
    ~StoreWriteQueue() { Stop(); }
    StoreWriteQueue(const StoreWriteQueue&) = delete;
    StoreWriteQueue& operator=(const StoreWriteQueue&) = delete;

    void Start();
    // Dropped when the queue is not running.
    void Push(std::function<void()> job);
    // Returns once everything pushed before has been run.
    void Flush();
    // Runs what is queued, then ends the thread.
    void Stop();

  private:
    void Loop();

    PlayerStore& store_;
    std::mutex mu_;  // guards the fields below
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    bool busy_ = false;
    std::thread thread_;
};

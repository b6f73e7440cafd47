// Application-core benchmarks: the event bus under four producer threads (against the two
// queue shapes of the mpsc-queue reference harness, re-run here in the same process) and one
// timer tick with 1,000 live timers.
//
// Allocation counting: operator new/delete are replaced in this program; `bytes_per_event`
// is what every thread allocated between releasing the producers and the last event arriving,
// divided by the events.
//
// The bus trial: 4 producer threads push IssuedQuestion events as fast as the bus lets them,
// while the measuring thread runs simulated frames, one Dispatch each, back to back (a game
// with nothing else to draw). The bus keeps at most 50 free records, so with more than 50
// records alive at once the surplus would be let go and allocated anew: the producers are
// bounded by 48 credits shared among them, one per record pushed and not yet back in the pool.
// A producer takes up to 12 credits at a time, so all four can push at once, and any producer
// may use what another left (the one that holds a core keeps pushing); it spins a while when
// none are left and then sleeps until a frame hands some back. The bus recycles a frame's records when its
// Dispatch ends, so each frame hands back the credit of the events it delivered after Dispatch returns: at
// most 48 records are ever alive, and in steady state all of them come from the pool. A frame that delivered
// nothing yields before the next one, as a game between frames would; otherwise the frames run back to back.
#include <benchmark/benchmark.h>
#include <concurrentqueue/concurrentqueue.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/Clock.h"
#include "app/EventMgrHelper.h"
#include "app/TimerManager.h"

// ---------------------------------------------------------------- allocation counter

namespace {
std::atomic<bool> gCounting{false};
std::atomic<std::uint64_t> gBytes{0};
}  // namespace

// Out of line: inlined into callers, g++ 12 pairs malloc/free across them and warns
// (-Wmismatched-new-delete) although new and delete are replaced together.
__attribute__((noinline)) void* operator new(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gBytes.fetch_add(n, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n) {
    return operator new(n);
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kProducers = 4;
constexpr int kPerProducer = 250000;
constexpr long kTotal = static_cast<long>(kProducers) * kPerProducer;
constexpr int kCredit = 48;  // live records <= the pool's 50

void Check(bool ok, const char* what, benchmark::State& state) {
    if (!ok) state.SkipWithError(what);
}

// ---------------------------------------------------------------- the client's event bus

constexpr int kCreditChunk = 12;         // credits a producer takes at once: a quarter each
constexpr int kSpinsBeforeSleep = 4096;  // pauses a producer out of credit spins before sleeping

// Credits left for the producers; on its own cache line (the producers spin on it).
struct alignas(64) Credit {
    std::atomic<int> left{kCredit};

    // Takes between 1 and `want` credits; waits while none are left.
    int Take(int want) {
        int c = left.load(std::memory_order_acquire);
        for (;;) {
            for (int spins = 0; c == 0; ++spins) {
                if (spins < kSpinsBeforeSleep) {
                    Pause();
                    c = left.load(std::memory_order_acquire);
                } else {
                    // Out of credit for a while: sleep, so the dispatching thread gets the core.
                    std::unique_lock lock(sleepLock);
                    sleepers.fetch_add(1);
                    wake.wait(lock, [&] { return left.load() > 0; });
                    sleepers.fetch_sub(1);
                    c = left.load(std::memory_order_acquire);
                    spins = 0;
                }
            }
            const int n = std::min(c, want);
            if (left.compare_exchange_weak(c, c - n, std::memory_order_acquire)) return n;
        }
    }
    void Give(int n) { left.fetch_add(n); }  // seq_cst: ordered before Wake's look at sleepers
    // Wakes sleeping producers; costs nothing while none sleeps.
    void Wake() {
        if (sleepers.load() == 0) return;
        { std::lock_guard lock(sleepLock); }  // a producer between its test and its sleep sees the credit
        wake.notify_all();
    }
    alignas(64) std::atomic<int> sleepers{0};
    std::mutex sleepLock;
    std::condition_variable wake;
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
};

// Checks every producer's sequence as the anchor's consumer does, and hands back the credit of
// records that are back in the pool.
class CountingHandler : public EventHandler {
  public:
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        const int p = le->IntParam0;
        const bool inRange = p >= 0 && p < kProducers;
        faults += !(inRange && ev == EventDef::IssuedQuestion && le->IntParam1 == next[p] &&
                    le->StrParam0 == "room-42" && le->StrParam1 == "ok");
        if (inRange) next[p] = le->IntParam1 + 1;
        ++unreturned;
        ++received;
    }
    // After Dispatch: every record of the frame is back in the pool.
    void EndFrame() {
        if (unreturned == 0) return;
        credit.Give(unreturned);
        credit.Wake();
        unreturned = 0;
    }
    void Clear() {
        for (int p = 0; p < kProducers; ++p) next[p] = 0;
        credit.left.store(kCredit);
        unreturned = 0;
        received = 0;
        faults = 0;
    }
    int next[kProducers] = {};
    int unreturned = 0;
    long received = 0;
    long faults = 0;
    Credit credit;
};

struct BusTrialResult {
    double seconds;
    std::uint64_t bytes;
    long faults;
    long frames;
};

BusTrialResult BusTrial(EventMgrHelper& bus, CountingHandler& h, int perProducer) {
    h.Clear();
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire)) {
            }
            for (int k = 0; k < perProducer;) {
                const int n = h.credit.Take(std::min(kCreditChunk, perProducer - k));
                for (const int end = k + n; k < end; ++k)
                    bus.PushEvent(EventDef::IssuedQuestion, p, k, "room-42", "ok");
            }
        });
    }
    while (ready.load() < kProducers) {
    }
    const long total = static_cast<long>(kProducers) * perProducer;
    gBytes.store(0);
    gCounting.store(true);
    long frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    while (h.received < total) {
        // One simulated frame. A frame that found nothing gives its core away before the next
        // one, as a game waiting for its next frame would.
        const long before = h.received;
        bus.Dispatch();
        h.EndFrame();
        ++frames;
        if (h.received == before) std::this_thread::yield();
    }
    const auto t1 = std::chrono::steady_clock::now();
    gCounting.store(false);
    for (auto& t : producers) t.join();
    return {std::chrono::duration<double>(t1 - t0).count(), gBytes.load(), h.faults, frames};
}

void EventBus_FourProducers(benchmark::State& state) {
    EventMgrHelper bus;
    bus.Init();
    CountingHandler h;
    bus.RegisterEventHandler(EventDef::IssuedQuestion, &h);
    BusTrial(bus, h, 2000);  // warm-up: fills the pool and sizes the lists
    std::uint64_t bytes = 0;
    long frames = 0;
    for (auto _ : state) {
        BusTrialResult r = BusTrial(bus, h, kPerProducer);
        Check(r.faults == 0, "every producer's events arrive once, in order, intact", state);
        state.SetIterationTime(r.seconds);
        bytes += r.bytes;
        frames += r.frames;
    }
    const double events = static_cast<double>(state.iterations()) * kTotal;
    state.SetItemsProcessed(static_cast<std::int64_t>(events));
    state.counters["bytes_per_event"] = static_cast<double>(bytes) / events;
    state.counters["events_per_frame"] = events / static_cast<double>(frames);
    state.counters["pool_free"] = static_cast<double>(bus.PoolCount());
}
BENCHMARK(EventBus_FourProducers)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---------------------------------------------------------------- the reference queue shapes

struct Event {  // like a LogicEvent: an id, two ints, two short strings
    int id = 0;
    int producer = 0;
    int seq = 0;
    std::string str0, str1;
};

struct SwapVectors {
    std::mutex m;  // guards pending
    std::vector<Event> pending;
    struct Producer {
        explicit Producer(SwapVectors& owner) : s(owner) {}
        void push(Event&& e) {
            std::lock_guard<std::mutex> lock(s.m);
            s.pending.push_back(std::move(e));
        }
        SwapVectors& s;
    };
    struct Consumer {
        explicit Consumer(SwapVectors& owner) : s(owner) {}
        template <class F>
        void drain(F&& f) {
            batch.clear();
            {
                std::lock_guard<std::mutex> lock(s.m);
                s.pending.swap(batch);
            }
            for (Event& e : batch) f(e);
        }
        SwapVectors& s;
        std::vector<Event> batch;
    };
};

struct MoodyTokens {
    moodycamel::ConcurrentQueue<Event> q;
    struct Producer {
        explicit Producer(MoodyTokens& owner) : q(owner.q), tok(owner.q) {}
        void push(Event&& e) { q.enqueue(tok, std::move(e)); }
        moodycamel::ConcurrentQueue<Event>& q;
        moodycamel::ProducerToken tok;
    };
    struct Consumer {
        explicit Consumer(MoodyTokens& owner) : q(owner.q), tok(owner.q) {}
        template <class F>
        void drain(F&& f) {
            size_t n = q.try_dequeue_bulk(tok, buf, kBatch);
            for (size_t i = 0; i < n; ++i) f(buf[i]);
        }
        static constexpr size_t kBatch = 256;
        moodycamel::ConcurrentQueue<Event>& q;
        moodycamel::ConsumerToken tok;
        Event buf[kBatch];
    };
};

// The reference harness's trial: a fresh queue, producers unthrottled.
template <class Q>
double QueueTrial(long& faults) {
    Q q;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            typename Q::Producer prod(q);
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire)) {
            }
            for (int k = 0; k < kPerProducer; ++k) prod.push(Event{14, p, k, "room-42", "ok"});
        });
    auto cons = std::make_unique<typename Q::Consumer>(q);
    while (ready.load() < kProducers) {
    }
    std::vector<int> next(kProducers, 0);
    long received = 0;
    faults = 0;
    const auto t0 = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    while (received < kTotal) {
        cons->drain([&](Event& e) {
            const bool inRange = e.producer >= 0 && e.producer < kProducers;
            faults += !(inRange && e.id == 14 && e.seq == next[e.producer] && e.str0 == "room-42" &&
                        e.str1 == "ok");
            if (inRange) next[e.producer] = e.seq + 1;
            ++received;
        });
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (auto& t : producers) t.join();
    return std::chrono::duration<double>(t1 - t0).count();
}

template <class Q>
void QueueBench(benchmark::State& state) {
    long faults = 0;
    QueueTrial<Q>(faults);  // warm-up
    for (auto _ : state) {
        state.SetIterationTime(QueueTrial<Q>(faults));
        Check(faults == 0, "every producer's events arrive once, in order, intact", state);
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}

void Anchor_mutex_swap_vectors(benchmark::State& state) {
    QueueBench<SwapVectors>(state);
}
void Anchor_moodycamel_tokens(benchmark::State& state) {
    QueueBench<MoodyTokens>(state);
}
BENCHMARK(Anchor_mutex_swap_vectors)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Anchor_moodycamel_tokens)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The three interleaved trial by trial, as the reference harness does, so a slow spell of this
// shared machine hits all alike: the ratios are the figures to compare.
void EventBus_RatioInterleaved(benchmark::State& state) {
    EventMgrHelper bus;
    bus.Init();
    CountingHandler h;
    bus.RegisterEventHandler(EventDef::IssuedQuestion, &h);
    BusTrial(bus, h, 2000);
    std::vector<double> busRates, swapRates, moodyRates;
    long faults = 0;
    for (auto _ : state) {
        BusTrialResult r = BusTrial(bus, h, kPerProducer);
        busRates.push_back(kTotal / r.seconds);
        swapRates.push_back(kTotal / QueueTrial<SwapVectors>(faults));
        moodyRates.push_back(kTotal / QueueTrial<MoodyTokens>(faults));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    state.counters["bus_Mev_s"] = median(busRates) / 1e6;
    state.counters["swap_Mev_s"] = median(swapRates) / 1e6;
    state.counters["moody_Mev_s"] = median(moodyRates) / 1e6;
    state.counters["bus_over_swap"] = median(busRates) / median(swapRates);
    state.counters["bus_over_moody"] = median(busRates) / median(moodyRates);
}
BENCHMARK(EventBus_RatioInterleaved)->Iterations(7)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- timers

void TimerTick_1000(benchmark::State& state) {
    float seconds = 0;
    Clock clock;
    clock.SetSource({[&] { return seconds; }, [] { return 1.0f / 60; }});
    TimerManager tm(clock);
    std::int64_t fired = 0;
    for (int i = 0; i < 1000; ++i) tm.SetTimer(100 + (i % 10) * 100, [&fired] { ++fired; });
    for (auto _ : state) {
        seconds += 1.0f / 60;
        clock.Update();
        tm.Update();
    }
    benchmark::DoNotOptimize(fired);
    state.counters["per_timer"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["fired_per_tick"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
}
BENCHMARK(TimerTick_1000);

}  // namespace

BENCHMARK_MAIN();

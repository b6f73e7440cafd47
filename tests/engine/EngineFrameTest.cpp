/*
 * Pins down the order of events inside one engine frame and what is put off to the next. The frame
 * tests hang Probe behaviours on a small node tree, step the engine by hand with RunFrame, and
 * compare the shared journal with the exact sequence expected. Posted events and callbacks wait
 * until a frame begins; updates follow, then late updates, and a Quit or ReloadScene called from
 * an update takes effect after those. Other tests check engine services such as scaled time, the
 * device id and the main-thread check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "EngineFixture.h"
#include "engine/Behaviour.h"
#include "engine/FileUtil.h"
#include "support/LogCapture.h"

using FrameTest = EngineTest;

namespace {

// Writes every call it receives, tagged with its name, into a shared journal.
class Probe : public Behaviour {
  public:
    Probe(std::string tag, std::vector<std::string>* journal) : tag_(std::move(tag)), journal_(journal) {}
    void Start() override { Note("start"); }
    void Update() override {
        Note("update");
        // The note is made before the hook runs, so an update whose hook throws or quits is still
        // in the journal.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("late"); }
    void OnApplicationPause(bool p) override { Note(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { Note(f ? "focus" : "blur"); }
    void OnApplicationQuit() override { Note("quit"); }
    std::function<void()> onUpdate;

  private:
    void Note(const char* what) { journal_->push_back(tag_ + ":" + what); }
    std::string tag_;
    // Not owned. The journal is a local of the test body and is gone before TearDown resets the
    // engine, so a probe must not write to it while being destroyed.
    std::vector<std::string>* journal_;
};

}  // namespace

// Start is held back until a behaviour's first visible frame and comes right before its first
// Update. The inner node sits under inactive b, so frame one journals only a. In frame two b gets
// start and update together, while a, already started, gets no second start. Late updates begin
// only after the last update.
TEST_F(FrameTest, StartOnceThenUpdateAndLateUpdateOnVisibleNodesOnly) {
    std::vector<std::string> j;
    Node* root = engine().AddRoot("root");
    root->AddChild("a")->Add<Probe>("a", &j);
    Node* b = root->AddChild("b");
    b->AddChild("inner")->Add<Probe>("b", &j);
    b->SetActive(false);

    engine().RunFrame(0.016f);
    EXPECT_EQ(j, (std::vector<std::string>{"a:start", "a:update", "a:late"}));
    j.clear();
    b->SetActive(true);
    engine().RunFrame(0.016f);
    EXPECT_EQ(j, (std::vector<std::string>{"a:update", "b:start", "b:update", "a:late", "b:late"}));
}

// The victim comes after the killer in tree order and is gone before its turn. No v:start appears
// either, which shows that Start runs just ahead of the behaviour's own Update and not in an
// earlier pass over the whole tree.
TEST_F(FrameTest, BehaviourDestroyedByAnEarlierUpdateIsSkipped) {
    std::vector<std::string> j;
    Node* root = engine().AddRoot("root");
    auto* killer = root->AddChild("killer")->Add<Probe>("k", &j);
    Node* victim = root->AddChild("victim");
    victim->Add<Probe>("v", &j);
    // The captured pointer dangles once the victim is destroyed, so this test must not run a
    // second frame.
    killer->onUpdate = [victim] { victim->Destroy(); };
    engine().RunFrame(0.016f);
    EXPECT_EQ(j, (std::vector<std::string>{"k:start", "k:update", "k:late"}));
}

TEST_F(FrameTest, LifecycleIsDeliveredNextFrameInPostOrderToEveryBehaviour) {
    std::vector<std::string> j;
    Node* root = engine().AddRoot("root");
    root->Add<Probe>("r", &j);
    Node* hidden = root->AddChild("hidden");
    hidden->Add<Probe>("h", &j);
    hidden->SetActive(false);  // hidden behaviours hear the lifecycle too
    // Uses up r's Start, so it can't turn up in the journal checked below. The hidden probe has
    // not started, yet it still gets the pause and focus events.
    engine().RunFrame(0.016f);
    j.clear();

    engine().PostPause(true);
    engine().PostFocus(false);
    engine().RunOnMainThread([&] { j.push_back("call"); });
    engine().PostPause(false);
    engine().PostFocus(true);
    EXPECT_TRUE(j.empty());  // nothing before the next frame
    engine().RunFrame(0.016f);
    // Pause, focus and callbacks share one queue: the five posts come out in the order they were
    // made, and each reaches parent and child before the next begins. Only r is updated, because h
    // is still hidden.
    EXPECT_EQ(j, (std::vector<std::string>{"r:pause", "h:pause", "r:blur", "h:blur", "call", "r:resume",
                                           "h:resume", "r:focus", "h:focus", "r:update", "r:late"}));
}

TEST_F(FrameTest, PostsMadeDuringAFrameWaitForTheNextOne) {
    std::vector<std::string> j;
    engine().RunOnMainThread([&] {
        j.push_back("first");
        // Queued while the first callback is running. If it ran in the same frame, a callback that
        // reposts itself could keep that frame from ending.
        engine().RunOnMainThread([&] { j.push_back("second"); });
    });
    engine().RunFrame(0.016f);
    EXPECT_EQ(j, (std::vector<std::string>{"first"}));
    engine().RunFrame(0.016f);
    EXPECT_EQ(j, (std::vector<std::string>{"first", "second"}));
}

// The key state changes only when a frame takes up the post, so asking right after PostBackKey
// still gives false. The three frames see false, true, false: the second takes up the post and the
// third clears it without any key-up event.
TEST_F(FrameTest, BackKeyIsDownForExactlyTheFrameAfterThePost) {
    std::vector<bool> seen;
    Node* root = engine().AddRoot("root");
    std::vector<std::string> j;
    root->Add<Probe>("r", &j)->onUpdate = [&] { seen.push_back(engine().BackKeyDown()); };
    engine().RunFrame(0.016f);
    engine().PostBackKey();
    EXPECT_FALSE(engine().BackKeyDown());
    engine().RunFrame(0.016f);
    engine().RunFrame(0.016f);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(FrameTest, QuitRunsOnApplicationQuitOnceAndEndsTheLoop) {
    std::vector<std::string> j;
    engine().AddRoot("root")->Add<Probe>("r", &j);
    engine().PostQuit();
    engine().RunFrame(0.016f);
    EXPECT_TRUE(engine().quitRequested());
    EXPECT_EQ(std::count(j.begin(), j.end(), "r:quit"), 1);
    // A direct Quit after the posted one has been handled must not notify the behaviours again, so
    // the count stays at 1.
    engine().Quit();
    EXPECT_EQ(std::count(j.begin(), j.end(), "r:quit"), 1);
}

// Quit called from an update only marks the request. Here b still gets its start and update after
// a has asked to quit, both late updates run, and only then do a and b hear the quit.
TEST_F(FrameTest, QuitFromUpdateRunsAfterTheFramesBehaviours) {
    std::vector<std::string> j;
    Node* root = engine().AddRoot("root");
    root->Add<Probe>("a", &j)->onUpdate = [&] { engine().Quit(); };
    root->AddChild("b")->Add<Probe>("b", &j);
    engine().RunFrame(0.016f);
    EXPECT_TRUE(engine().quitRequested());
    EXPECT_EQ(j, (std::vector<std::string>{"a:start", "a:update", "b:start", "b:update", "a:late", "b:late",
                                           "a:quit", "b:quit"}));
}

// LoadStartScene makes the first build and the reload at the end of the frame the second, so
// builds ends at 2. Two roots remain: the keeper, which is the same node with its child intact,
// and a new Demo.
TEST_F(FrameTest, ReloadSceneAtFrameEndKeepsPersistentRootsAndRebuilds) {
    int builds = 0;
    engine().SetStartScene("Main", [&](Engine& e) {
        ++builds;
        e.AddRoot("Demo")->AddChild("Main");
    });
    engine().LoadStartScene();
    Node* keeper = engine().AddRoot("EventMgrHelper");
    engine().DontDestroyOnLoad(keeper);
    keeper->AddChild("state");
    Node* oldDemo = engine().Find("Demo");
    ASSERT_NE(oldDemo, nullptr);

    std::vector<std::string> j;
    bool sawDemoInFrame = false;
    keeper->Add<Probe>("k", &j)->onUpdate = [&] {
        // On the first update the journal holds k:start and k:update, so its size is 2 and the
        // reload is asked for. From the second frame on it would be at least 4, which stops the
        // scene from reloading every frame.
        if (j.size() < 3) {
            engine().ReloadScene();
            sawDemoInFrame = engine().Find("Demo") == oldDemo;  // not yet: deferred to frame end
        }
    };
    engine().RunFrame(0.016f);
    EXPECT_TRUE(sawDemoInFrame);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(engine().RootCount(), 2u);
    EXPECT_EQ(engine().Find("EventMgrHelper"), keeper);
    EXPECT_NE(keeper->FindDirect("state"), nullptr);
    EXPECT_NE(engine().Find("Demo"), nullptr);
    // Find looks below the roots as well, since Main is a child of Demo.
    EXPECT_EQ(engine().Find("Main"), engine().Find("Demo")->FindDirect("Main"));
    EXPECT_EQ(engine().sceneName(), "Main");
}

TEST_F(FrameTest, DestroyingARootRemovesItFromTheScene) {
    engine().AddRoot("a");
    Node* b = engine().AddRoot("b");
    b->Destroy();
    EXPECT_EQ(engine().RootCount(), 1u);
    EXPECT_EQ(engine().Find("b"), nullptr);
}

// Scaling applies to the step before it is added to game time. The first frame gives 0.5; at scale
// 2 a step of 0.25 counts as 0.5, making 1.0; at scale 0 a whole second adds nothing. The unscaled
// delta keeps the raw 0.25.
TEST_F(FrameTest, TimeIsSampledPerFrameAndScaled) {
    engine().RunFrame(0.5f);
    EXPECT_FLOAT_EQ(Time::time(), 0.5f);
    EXPECT_EQ(Time::frameCount(), 1);
    Time::SetTimeScale(2);
    engine().RunFrame(0.25f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::time(), 1.0f);
    Time::SetTimeScale(0);
    engine().RunFrame(1.0f);
    EXPECT_FLOAT_EQ(Time::time(), 1.0f);
    EXPECT_GE(Time::realtimeSinceStartup(), 0.0f);
}

TEST_F(FrameTest, WallClockMovesWithTheTestOffset) {
    std::int64_t before = engine().UtcNowUnixSeconds();
    engine().AdvanceWallClock(91);
    std::int64_t after = engine().UtcNowUnixSeconds();
    EXPECT_GE(after - before, 91);
    // The real clock runs on between the two reads and is cut to whole seconds, so up to two extra
    // seconds are allowed.
    EXPECT_LE(after - before, 93);
    EXPECT_GT(before, 1700000000);
}

TEST_F(FrameTest, DeviceIdIsRandomHexStoredOnceInTheDataFolder) {
    std::string id = engine().DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(engine().DeviceUniqueIdentifier(), id);
    // The file holds the id plus a newline, so whoever reads it back must strip the line end to
    // get the same 32 characters.
    EXPECT_EQ(engine_file::Read(data / "device_id"), id + "\n");

    // The id belongs to the data folder, not to the process: switching folders must not go on
    // using an id cached from the first one.
    TempDir other;
    engine().SetDataDir(other.path());
    std::string otherId = engine().DeviceUniqueIdentifier();
    EXPECT_NE(otherId, id);  // another installation
    engine().SetDataDir(data.path());
    EXPECT_EQ(engine().DeviceUniqueIdentifier(), id);  // the stored one, as on the next run
    EXPECT_EQ(engine().GraphicsDeviceId(), engine().GraphicsDeviceId());
}

TEST_F(FrameTest, VibrateRunsTheBackendsRumbleWhenOneIsInstalled) {
    engine().Vibrate();  // no device: counted only
    int rumbles = 0;
    engine().SetVibrateHook([&] { ++rumbles; });
    engine().Vibrate();
    EXPECT_EQ(rumbles, 1);
    // The count covers both calls so far, including the one made before a hook was installed.
    EXPECT_EQ(engine().vibrateCount(), 2);
    engine().Reset();  // the hook belongs to the backend that installed it
    engine().Vibrate();
    EXPECT_EQ(rumbles, 1);
}

TEST_F(FrameTest, OpenUrlIsLoggedAndRemembered) {
    LogCapture log;
    engine().OpenURL("market://details?id=com.example.quiz");
    EXPECT_TRUE(log.Has("open url: market://details?id=com.example.quiz"));
    EXPECT_EQ(engine().openedUrls(), (std::vector<std::string>{"market://details?id=com.example.quiz"}));
    EXPECT_EQ(engine().internetReachability(), NetworkReachability::ViaLocalAreaNetwork);
}

// The exception is caught per behaviour, not around the whole frame: b comes after a in the tree
// and still gets its update.
TEST_F(FrameTest, AnErrorEscapingABehaviourIsLoggedAndTheFrameGoesOn) {
    std::vector<std::string> j;
    Node* root = engine().AddRoot("root");
    root->Add<Probe>("a", &j)->onUpdate = [] { throw std::runtime_error("boom"); };
    root->AddChild("b")->Add<Probe>("b", &j);
    LogCapture log;
    engine().RunFrame(0.016f);
    EXPECT_TRUE(log.Has("Update threw: boom"));
    EXPECT_NE(std::find(j.begin(), j.end(), "b:update"), j.end());
}

#ifndef NDEBUG
TEST(AssertMainThreadDeathTest, OffTheMainThreadItStopsWithTheFix) {
    // In the threadsafe style the child process runs the test binary again instead of carrying on
    // from a bare fork, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Engine::Ins().BindMainThread();
            std::thread([] { AssertMainThread("Node::AddChild"); }).join();
        },
        "Node::AddChild called off the main thread: post a Callback instead");
}
#endif

#ifndef NDEBUG
TEST(AssertMainThreadDeathTest, ChangingTheSceneTreeOffTheMainThreadStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Engine& e = Engine::Ins();
            e.BindMainThread();
            Node* root = e.AddRoot("scene");
            std::thread([root] { root->AddChild("late"); }).join();
        },
        "Node::AddChild called off the main thread: post a Callback instead");
}
#endif

// The path is made absolute and tidied: "sub/.." cancels out although the test makes no such
// folder, and the trailing slash goes. A relative path is taken from the current directory.
TEST_F(FrameTest, FoldersAreKeptAbsolute) {
    engine().SetDataDir(data.path() + "/sub/../");
    EXPECT_EQ(engine().dataDir(), data.path());
    engine().SetAssetsDir("relative/assets");
    EXPECT_EQ(engine().assetsDir(), (std::filesystem::current_path() / "relative/assets").string());
}

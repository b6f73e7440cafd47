/*
 * Follows a singleton hosted on an engine node through its life: created on first use, updated by
 * frames, kept across a scene reload and gone after an engine reset.
 */
#include <gtest/gtest.h>

#include "app/SingletonObject.h"
#include "engine/Engine.h"

namespace {

class Hosted : public SingletonObject<Hosted> {
  public:
    static constexpr const char* kName = "Hosted";
    void Spawn() override { ++spawns; }
    void Update() override { ++updates; }
    int spawns = 0;
    int updates = 0;
};

TEST(SingletonObject, InsHostsOnePersistentNodeNamedAfterTheType) {
    Engine& e = Engine::Ins();
    e.Reset();
    e.BindMainThread();
    int builds = 0;
    // The builder runs at the load and again at the reload, so a count of 2 proves the scene
    // really was rebuilt.
    e.SetStartScene("Main", [&](Engine& en) {
        ++builds;
        en.AddRoot("Main");
    });
    e.LoadStartScene();
    Hosted& h = Hosted::Ins();
    // A second request returns the same object without spawning it again.
    EXPECT_EQ(&Hosted::Ins(), &h);
    EXPECT_EQ(h.spawns, 1);
    Node* host = e.Find("Hosted");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->Get<Hosted>(), &h);
    EXPECT_TRUE(host->persistent);
    e.RunFrame(1.0f / 60);
    EXPECT_EQ(h.updates, 1);  // it gets the per-frame call
    e.ReloadScene();
    e.RunFrame(1.0f / 60);
    e.RunFrame(1.0f / 60);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(&Hosted::Ins(), &h);  // survives the reload
    EXPECT_EQ(h.spawns, 1);
    e.Reset();
    EXPECT_FALSE(Hosted::Exists());  // a torn-down engine takes the host with it
}

}  // namespace

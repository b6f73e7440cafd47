/*
 * Checks file lookup, template instancing and the delayed release of ResourceLoader, together with
 * Coroutiner, which runs that release. The fixture writes a small assets folder of its own and
 * points the engine at it, so the results do not depend on the packaged assets. Coroutines advance
 * only when a test calls RunFrame, which makes the frame counts exact.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Coroutiner.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "ui/framework/ResourceLoader.h"

namespace {

class ResourceLoaderTest : public ::testing::Test {
  protected:
    // The process id in the folder name keeps test programs running at once apart, and the removal
    // clears what an earlier run with the same id left. The engine is reset first, so the assets
    // folder set at the end stays in force. The audio files hold only a few letters, enough for
    // lookups by name.
    void SetUp() override {
        Engine::Ins().Reset();
        Engine::Ins().BindMainThread();
        root = std::filesystem::temp_directory_path() / ("quiz-resloader-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Templates" / "Items");
        std::filesystem::create_directories(root / "Audio" / "system");
        std::ofstream(root / "Templates" / "Items" / "Row.json")
            << R"({"name":"Row","pos":[5,6],"size":[100,40],"children":[{"name":"txt_name","text":{"text":"n"}}]})";
        std::ofstream(root / "Audio" / "system" / "audiobtn.wav") << "RIFF";
        std::ofstream(root / "Audio" / "system" / "victory.ogg") << "OggS";
        Engine::Ins().SetAssetsDir(root.string());
    }
    void TearDown() override {
        Engine::Ins().Reset();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(ResourceLoaderTest, LoadsByPathAndFolder) {
    ResourceLoader& rl = ResourceLoader::Ins();
    // The path carries no extension; the kind decides which files can match.
    auto file = rl.Load("Audio/system/audiobtn", ResourceKind::Audio);
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(std::filesystem::exists(*file));
    EXPECT_FALSE(rl.Load("Audio/system/none", ResourceKind::Audio).has_value());
    // A path that climbs out of the assets folder gives no result, even for any kind.
    EXPECT_FALSE(rl.Load("../outside", ResourceKind::Any).has_value());
    // The result is keyed by file name without extension, and takes .wav and .ogg alike. The Video
    // folder was never created, which gives an empty result.
    auto all = rl.LoadAll("Audio/system", ResourceKind::Audio);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_TRUE(all.count("audiobtn") && all.count("victory"));
    EXPECT_TRUE(rl.LoadAll("Video", ResourceKind::Video).empty());
}

TEST_F(ResourceLoaderTest, IdentityTemplateSitsUnderItsParentAtIdentity) {
    ResourceLoader& rl = ResourceLoader::Ins();
    Node parent("list");
    parent.AddChild("first");
    Node* row = rl.InstantiateIdentityTemplate("Items/Row", "row_3", &parent, true);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name(), "row_3");
    EXPECT_EQ(parent.Child(parent.ChildCount() - 1), row);
    // The template itself says position 5,6, so 0,0 shows that the identity variant overrides it.
    EXPECT_EQ(row->localPosition, (Vec2{0, 0}));
    EXPECT_EQ(row->localScale, (Vec2{1, 1}));
    EXPECT_TRUE(row->stretch);
    EXPECT_NE(row->FindDirect("txt_name"), nullptr);
    Node* plain = rl.InstantiateIdentityTemplate("Items/Row", "row_4", &parent, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->stretch);
    EXPECT_EQ(rl.InstantiateIdentityTemplate("Items/Missing", "x", &parent, true), nullptr);
    EXPECT_EQ(rl.InstantiateTemplate("Items/Missing", "x"), nullptr);
    auto loose = rl.InstantiateTemplate("Items/Row", "loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->parent(), nullptr);
}

// The first call marks a release as pending and starts one coroutine; the second finds the mark
// and starts none. Two frames are enough to finish it and clear the mark.
TEST_F(ResourceLoaderTest, CallGCTwiceInAFrameStartsOneRelease) {
    ResourceLoader& rl = ResourceLoader::Ins();
    rl.CallGC();
    rl.CallGC();
    ASSERT_NE(Coroutiner::Instance(), nullptr);
    EXPECT_EQ(Coroutiner::Instance()->RunningCount(), 1);
    EXPECT_TRUE(rl.gcPending());
    Engine::Ins().RunFrame(1.0f / 60);
    Engine::Ins().RunFrame(1.0f / 60);
    EXPECT_FALSE(rl.gcPending());
    EXPECT_EQ(Coroutiner::Instance()->RunningCount(), 0);
    rl.CallGC();  // allowed again once the release is done
    EXPECT_EQ(Coroutiner::Instance()->RunningCount(), 1);
    Engine::Ins().RunFrame(1.0f / 60);
    Engine::Ins().RunFrame(1.0f / 60);
    EXPECT_FALSE(rl.gcPending());
}

TEST_F(ResourceLoaderTest, CoroutinerResumesOncePerFrameUntilDoneOrStopped) {
    int a = 0, b = 0;
    // Returning true asks for another frame. This one returns true at 1 and 2 and false at 3, so a
    // stays at 3 however many frames follow.
    Coroutiner::Start([&a] { return ++a < 3; });
    const int idB = Coroutiner::Start([&b] { return ++b < 100; });
    EXPECT_EQ(a, 0);  // first resumed in the next frame
    Engine::Ins().RunFrame(1.0f / 60);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Stopped after one step, so b stays at 1, although its own condition would have kept it going
    // to 100.
    Coroutiner::Stop(idB);
    for (int i = 0; i < 5; ++i) Engine::Ins().RunFrame(1.0f / 60);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);
    Node* host = Engine::Ins().Find("Coroutiner");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->persistent);
}

}  // namespace

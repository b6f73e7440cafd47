/*
 * Checks how a picture name becomes an image's sprite and how a score picks an avatar box. The
 * picture tests share a fixture that points the engine at a temporary asset folder, starts the
 * image with the sprite "before", and then reads both the sprite and the captured log to tell
 * success, a missing file and a refusal apart. The avatar box test instead parses a small ranking
 * table and looks scores up in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/ConfigTestSupport.h"
#include "config/RankingConfig.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "support/LogCapture.h"
#include "update/LoadUtils.h"

namespace {

// A packaged asset folder with one item icon.
class LoadUtilsImages : public ::testing::Test {
  protected:
    void SetUp() override {
        assets = dir.path + "/assets";
        // The eight signature bytes are the whole file; these tests compare sprite names and need
        // no decodable picture.
        WriteWholeFile(assets + "/Texture/prop/p3.png", std::string("\x89PNG\r\n\x1a\n", 8));
        Engine::Ins().SetAssetsDir(assets);
        img = node.Add<Image>();
        img->sprite = "before";
    }
    // The asset folder is a setting of the engine singleton, so it has to be put back or later
    // tests would look in a deleted folder.
    void TearDown() override { Engine::Ins().SetAssetsDir(QUIZ_ASSETS_DIR); }
    TempDataDir dir;
    std::string assets;
    Node node{"icon"};
    Image* img = nullptr;
};

TEST_F(LoadUtilsImages, EmptyNameChangesNothingAndLogsNothing) {
    LogCapture log;
    LoadUtils::SetImage("", img, "Texture/prop/");
    EXPECT_EQ(img->sprite, "before");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LoadUtilsImages, NameWithOrWithoutPngExtensionIsTheSameBuiltInPicture) {
    for (const char* name : {"p3.png", "p3"}) {
        // Reset on each pass, or the second name could pass on the sprite left by the first.
        img->sprite = "before";
        LoadUtils::SetImage(name, img, "Texture/prop/");
        EXPECT_EQ(img->sprite, "Texture/prop/p3") << name;
    }
}

TEST_F(LoadUtilsImages, MissingPictureIsLoggedAndTheImageKept) {
    LogCapture log;
    LoadUtils::SetImage("p9", img, "Texture/prop/");
    EXPECT_EQ(img->sprite, "before");
    EXPECT_TRUE(log.Has("LoadUtils SetImage error: Texture/prop/p9"));
}

TEST_F(LoadUtilsImages, NameThatWouldLeaveItsFolderIsRefused) {
    // A real file sits just outside the prop folder, so "../secret" would find a picture if the
    // name check let it through.
    WriteWholeFile(assets + "/Texture/secret.png", std::string("\x89PNG\r\n\x1a\n", 8));
    for (const char* name :
         {"../secret", "../secret.png", "/etc/passwd", "..\\secret", "a/../../secret", "C:x"}) {
        LogCapture log;
        img->sprite = "before";
        LoadUtils::SetImage(name, img, "Texture/prop/");
        EXPECT_EQ(img->sprite, "before") << name;
        EXPECT_TRUE(log.Has("LoadUtils SetImage refused: ")) << name;
    }
    EXPECT_TRUE(LoadUtils::IsSafePictureName("sub/p3"));
}

TEST(LoadUtilsAvatarBox, LastRowInFileOrderWithinTheScore) {
    TempDataDir dir;
    std::string error;
    ASSERT_TRUE(RankingConfig::Parse(R"({"version":"1","datas":[
        {"id":1,"score":0,"icon":"box1"},{"id":2,"score":100,"icon":"box2"},{"id":3,"score":300,"icon":"box3"}]})",
                                     error))
        << error;
    // A row applies from its own score upward: 99 is still below 100 and gives box1, 5000 is past
    // the last row and keeps box3, and -1 is below the first row and gives an empty name.
    const struct {
        int score;
        const char* want;
    } cases[] = {{0, "box1"}, {99, "box1"}, {100, "box2"}, {5000, "box3"}, {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(LoadUtils::GetAvatarBox(c.score), c.want) << c.score;
}

}  // namespace

/*
 * Checks how resource names become files below the assets folder and how results are cached. A
 * name is first tested as text, then tried with the extensions of its kind; templates are also
 * parsed and kept until UnloadUnused. Failures give an empty result and a log line instead of an
 * exception. The fixture drops the cache around each test that uses it, so files written by one
 * test are not hidden by another's templates.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Node.h"
#include "support/LogCapture.h"

using ResourcesTest = EngineTest;

// The check looks only at the text and needs no files. A ".." segment is refused wherever it
// stands, even in "UI/..", which would not climb above the assets folder. Backslashes and the
// colons of drives and schemes are refused too, whatever the platform.
TEST(Resources, RefusesPathsThatLeaveTheAssetsFolder) {
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"UI/MainUI/UIMainView", true},
        {"Texture/Icon/icon_1", true},
        {"a..b/c", true},  // dots inside a name are fine
        {"./Texture/x", true},
        {"", false},
        {"..", false},
        {"../secret", false},
        {"UI/../../etc/passwd", false},
        {"UI/..", false},
        {"/etc/passwd", false},
        {"//server/share", false},
        {"UI\\MainUI", false},
        {"..\\x", false},
        {"C:/Windows/win.ini", false},
        {"c:x", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Resources::IsSafeRelativePath(c.path), c.safe) << c.path;
    // The explicit length keeps the zero byte in the view. Refusing it matters because C file
    // calls would stop reading the name at "a".
    EXPECT_FALSE(Resources::IsSafeRelativePath(std::string_view("a\0b", 3)));
}

TEST_F(ResourcesTest, RefusalIsLoggedOncePerPath) {
    // The report is once per process: paths unique to this run.
    std::string up = "../x-" + assets.path().substr(assets.path().rfind('/') + 1);
    // Skips the leading "../", so the absolute path ends in the same random folder name and is
    // just as unique.
    std::string abs = "/abs/" + up.substr(3);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Resources::Resolve(up, ResourceKind::Any));
        EXPECT_FALSE(Resources::LoadTemplate(up));
    }
    EXPECT_FALSE(Resources::Resolve(abs, ResourceKind::Texture));
    // Six refused calls, through two different functions, share a single report for this path.
    EXPECT_EQ(log.Count("refused path \"" + up + "\""), 1);
    EXPECT_EQ(log.Count("refused path \"" + abs + "\""), 1);
}

// With both a png and a jpg present, the name without extension gives the png. A name that already
// has its extension is taken as it is. The kind limits the search, so an ogg is not found as a
// texture but is found with Any.
TEST_F(ResourcesTest, ResolveTriesTheKindsExtensionsInOrder) {
    std::string png = assets.Write("Texture/icon.png", "png");
    assets.Write("Texture/icon.jpg", "jpg");
    std::string ogg = assets.Write("Audio/system/new_bg.ogg", "ogg");
    std::string bytes = assets.Write("Json/StrConfig.bytes", "{}");
    EXPECT_EQ(Resources::Resolve("Texture/icon", ResourceKind::Texture), png);
    EXPECT_EQ(Resources::Resolve("Texture/icon.png", ResourceKind::Texture), png);
    EXPECT_EQ(Resources::Resolve("Audio/system/new_bg", ResourceKind::Audio), ogg);
    EXPECT_FALSE(Resources::Resolve("Audio/system/new_bg", ResourceKind::Texture));
    EXPECT_EQ(Resources::Resolve("Audio/system/new_bg", ResourceKind::Any), ogg);
    EXPECT_EQ(Resources::Resolve("Json/StrConfig.bytes", ResourceKind::Any), bytes);
    EXPECT_FALSE(Resources::Resolve("Texture/missing", ResourceKind::Texture));
    EXPECT_FALSE(Resources::Resolve("Texture", ResourceKind::Any));  // a folder is no resource
}

TEST_F(ResourcesTest, TemplatesAreParsedOnceAndCached) {
    assets.Write("UI/MainUI/UIOne.json", R"({"name":"UIOne","children":[{"name":"txt_a"}]})");
    auto first = Resources::LoadTemplate("UI/MainUI/UIOne");
    ASSERT_TRUE(first);
    // A change on disk is not seen until the cache is dropped.
    assets.Write("UI/MainUI/UIOne.json", R"({"name":"UIOneChanged"})");
    // Compares the handles, not the contents: a cached template is the same object.
    EXPECT_EQ(Resources::LoadTemplate("UI/MainUI/UIOne"), first);
    Resources::UnloadUnused();
    auto second = Resources::LoadTemplate("UI/MainUI/UIOne");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->rootName(), "UIOneChanged");
    // Dropping the cache doesn't end the life of a template that a caller still holds, so the old
    // handle goes on building nodes from the old text.
    EXPECT_EQ(first->Instantiate()->FindDirect("txt_a") != nullptr, true);  // still usable
}

TEST_F(ResourcesTest, BadOrMissingTemplateIsLoggedWithTheReasonAndGivesNull) {
    assets.Write("UI/MainUI/UIBad.json", R"({"name":"UIBad","pos":"here"})");
    LogCapture log;
    EXPECT_FALSE(Resources::LoadTemplate("UI/MainUI/UIBad"));
    EXPECT_FALSE(Resources::LoadTemplate("UI/MainUI/UIBad"));
    EXPECT_FALSE(Resources::LoadTemplate("UI/MainUI/UINone"));
    // The second load of the bad file gives null as well but logs nothing more. The message names
    // the file, the node and the field at fault.
    EXPECT_EQ(log.Count("UIBad.json is bad: UIBad: \"pos\" must be [x,y]"), 1);
    EXPECT_EQ(log.Count("no template at \"UI/MainUI/UINone\""), 1);
}

TEST_F(ResourcesTest, LoadTextAndLoadAll) {
    assets.Write("Json/GuiConfig.json", "{\"version\":1}");
    assets.Write("Audio/question/a1.ogg", "x");
    assets.Write("Audio/question/a2.wav", "x");
    assets.Write("Audio/question/readme.txt", "x");
    assets.Write("Audio/question/sub/a3.ogg", "x");
    EXPECT_EQ(Resources::LoadText("Json/GuiConfig"), "{\"version\":1}");
    EXPECT_FALSE(Resources::LoadText("Json/Missing"));
    // Only direct files with an audio extension count, so readme.txt and sub/a3.ogg are left out.
    // The keys are file names without extension, and a missing or refused folder gives an empty
    // map.
    auto all = Resources::LoadAll("Audio/question", ResourceKind::Audio);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all["a1"], assets / "Audio/question/a1.ogg");
    EXPECT_EQ(all["a2"], assets / "Audio/question/a2.wav");
    EXPECT_TRUE(Resources::LoadAll("Audio/none", ResourceKind::Audio).empty());
    EXPECT_TRUE(Resources::LoadAll("../Audio", ResourceKind::Audio).empty());
}

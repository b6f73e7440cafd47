/*
 * Parses a JSON view description into a Template, instantiates it and checks the resulting node
 * tree, component by component. One shared description serves both the content test and the test
 * that two instances have nothing in common. The last test goes the other way: descriptions that
 * are broken in syntax or in meaning must give a null template and an error text that points to
 * the cause. Parse does all the checking, so Instantiate is reached only through a template that
 * passed.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Media.h"
#include "engine/Template.h"
#include "engine/Ui.h"

namespace {

// The scroll content is written as a path from the node that holds the scroll, and it stands
// before the children it leads to. It can therefore be resolved only once the subtree exists.
const char* kView = R"({
  "name": "UITestView", "size": [1080, 1920], "stretch": true,
  "children": [
    {"name": "img_bg", "image": {"color": "#336699", "sprite": "Texture/bg", "alpha": 0.5, "fill": 0.25}},
    {"name": "btn_play", "pos": [0, -300], "size": [400, 120], "button": {"interactable": false},
     "children": [{"name": "txt_label", "text": {"text": "Play", "size": 48, "color": "#FFFFFF",
                                                 "align": "UpperLeft", "wrap": false}}]},
    {"name": "trs_hidden", "active": false, "scale": [2, 3], "rot": 90, "stretch": [1, 2, 3, 4]},
    {"name": "scr_list", "scroll": {"content": "trs_Viewport/trs_Content", "vertical": true},
     "children": [{"name": "trs_Viewport", "children": [{"name": "trs_Content"}]}]},
    {"name": "sli_volume", "slider": {"min": 0, "max": 2, "value": 1.5}},
    {"name": "tog_music", "toggle": {"on": true}},
    {"name": "raw_pic", "raw": {"texture": "Texture/q1", "uv": [0, 0, 0.5, 0.5]},
     "video": {"clip": "Video/q12"}, "gif": {"file": "Gif/q7"}, "audio": {"loop": true}}
  ]
})";

}  // namespace

TEST(Template, InstantiateBuildsTheDescribedTree) {
    std::string error;
    auto t = Template::Parse(kView, &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->rootName(), "UITestView");
    auto root = t->Instantiate();
    EXPECT_TRUE(root->stretch);

    auto* img = root->FindDirect("img_bg")->Get<Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->color.ToHex(), "#336699");
    // The six-digit colour has no alpha of its own, so the 0.5 comes from the separate "alpha"
    // key.
    EXPECT_FLOAT_EQ(img->color.a, 0.5f);
    EXPECT_EQ(img->sprite, "Texture/bg");
    EXPECT_FLOAT_EQ(img->fillAmount, 0.25f);

    Node* play = root->FindDirect("btn_play");
    // Vec2 is compared exactly, which works because 0, -300, 400 and 120 have exact float values.
    EXPECT_EQ(play->localPosition, (Vec2{0, -300}));
    EXPECT_EQ(play->size, (Vec2{400, 120}));
    EXPECT_FALSE(play->Get<Button>()->interactable);
    auto* label = root->FindDirect("btn_play/txt_label")->Get<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Play");
    EXPECT_EQ(label->fontSize, 48);
    EXPECT_EQ(label->alignment, TextAlign::UpperLeft);
    EXPECT_FALSE(label->wrap);

    Node* hidden = root->FindDirect("trs_hidden");
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->localScale, (Vec2{2, 3}));
    EXPECT_FLOAT_EQ(hidden->localRotation, 90);
    // The key "stretch" has two forms: the root gives true, this node gives four offsets.
    EXPECT_EQ(hidden->stretchOffsets, (Vec4{1, 2, 3, 4}));

    auto* scroll = root->FindDirect("scr_list")->Get<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->content, root->FindDirect("scr_list/trs_Viewport/trs_Content"));

    // 1.5 survives only if "max" is applied before "value". Against a slider's default upper limit
    // of 1 it would be clamped to 1.
    EXPECT_FLOAT_EQ(root->FindDirect("sli_volume")->Get<Slider>()->value(), 1.5f);
    EXPECT_TRUE(root->FindDirect("tog_music")->Get<Toggle>()->isOn());
    // One node carries four media components here, and each must be found by its own type.
    Node* raw = root->FindDirect("raw_pic");
    EXPECT_EQ(raw->Get<RawImage>()->uvRect, (Rect{0, 0, 0.5f, 0.5f}));
    EXPECT_EQ(raw->Get<VideoSurface>()->clip, "Video/q12");
    EXPECT_EQ(raw->Get<GifPlayer>()->file, "Gif/q7");
    EXPECT_TRUE(raw->Get<AudioSource>()->loop());
}

TEST(Template, InstancesAreIndependent) {
    auto t = Template::Parse(kView);
    ASSERT_TRUE(t);
    auto one = t->Instantiate();
    // Both changes are made before the second Instantiate, so anything written back into the
    // template would show up in the second tree.
    one->FindDirect("btn_play/txt_label")->Get<Text>()->text = "changed";
    one->FindDirect("scr_list/trs_Viewport/trs_Content")->AddChild("row");
    auto two = t->Instantiate();
    EXPECT_EQ(two->FindDirect("btn_play/txt_label")->Get<Text>()->text, "Play");
    EXPECT_EQ(two->FindDirect("scr_list/trs_Viewport/trs_Content")->ChildCount(), 0u);
    // The content pointer must be resolved anew for each instance. A pointer kept from the first
    // tree would differ from this node and dangle once that tree is gone.
    EXPECT_EQ(two->FindDirect("scr_list")->Get<ScrollRect>()->content,
              two->FindDirect("scr_list/trs_Viewport/trs_Content"));
}

TEST(Template, BadTemplatesReturnNullWithTheReason) {
    const struct {
        const char* json;
        // Only a part of the message is compared, so the wording around it may change, but the
        // key, path or value named here must stay in it.
        const char* reasonPart;
    } cases[] = {
        {"", "parse"},
        {R"({"name": "x", "children": [)", "parse"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"name": 5})", "\"name\" must be a text"},
        {R"({"name": "v", "pos": [1]})", "v: \"pos\" must be [x,y]"},
        {R"({"name": "v", "children": [{"name": "c", "size": "big"}]})", "v/c: \"size\""},
        {R"({"name": "v", "image": {"color": "blue"}})", "image.color"},
        {R"({"name": "v", "text": {"align": "Middle"}})", "\"Middle\" is not a text alignment"},
        {R"({"name": "v", "scroll": {"content": "nowhere"}})", "scroll content \"nowhere\""},
        {R"({"name": "v", "children": {"name": "c"}})", "\"children\" must be an array"},
        {R"({"name": "v", "stretch": [1, 2]})", "\"stretch\""},
    };
    // Errors in nested nodes carry the path from the root: the child c of v with a bad size is
    // reported as "v/c:". A broken reference such as the scroll content "nowhere" is already found
    // while parsing.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Template::Parse(c.json, &error), nullptr) << c.json;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.json << " -> " << error;
    }
}

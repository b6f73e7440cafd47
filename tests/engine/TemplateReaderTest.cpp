// The template reader's JSON: escapes, numbers, repeated names and malformed texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/Ui.h"

TEST(TemplateReader, EscapesNumbersAndRepeatedNamesReadAsJson) {
    const char* text = R"( {"name": "first", "name": "a\u00e9\ud83d\ude00\n\"q\"",
        "pos": [-1.5e2, 0.25], "rot": 1E1, "size": [0, 12],
        "text": {"text": "x\/y\\z\t\u4f60"}, "children": [ ] } )";
    std::string error;
    auto t = Template::Parse(text, &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->rootName(), "a\xC3\xA9\xF0\x9F\x98\x80\n\"q\"");  // the last "name" counts
    auto root = t->Instantiate();
    EXPECT_FLOAT_EQ(root->localPosition.x, -150.0f);
    EXPECT_FLOAT_EQ(root->localPosition.y, 0.25f);
    EXPECT_FLOAT_EQ(root->localRotation, 10.0f);
    ASSERT_NE(root->Get<Text>(), nullptr);
    EXPECT_EQ(root->Get<Text>()->text, "x/y\\z\t\xE4\xBD\xA0");
}

TEST(TemplateReader, MalformedTextsAreParseErrors) {
    // 300 balanced brackets are well-formed JSON, so only a limit on nesting can turn this text
    // down.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // One case is an ordinary literal instead of a raw string, so that a real control byte, 0x01,
    // lands inside the JSON string.
    const std::string cases[] = {
        "   ",
        "{",
        R"({"name": })",
        R"({"name": "x",})",
        R"({"children": [1,]})",
        R"({"active": tru})",
        R"({"name": "x"} {})",
        R"({"name": "\ud800"})",
        R"({"name": "\udc00x"})",
        R"({"name": "\x"})",
        R"({"name": "\u12g4"})",
        "{\"name\": \"a\x01\"}",
        R"({"name": "open)",
        R"({"rot": 01})",
        R"({"rot": -})",
        R"({"rot": 1.})",
        R"({"rot": 1e})",
        R"({"rot": 1e999})",
        R"({name: "x"})",
        deep,
    };
    for (const std::string& c : cases) {
        std::string error;
        EXPECT_EQ(Template::Parse(c, &error), nullptr) << c;
        // A text that parsed but was no valid template would give another message, so this shows
        // that the syntax itself was refused.
        EXPECT_NE(error.find("parse error at byte"), std::string::npos) << c << " -> " << error;
    }
}

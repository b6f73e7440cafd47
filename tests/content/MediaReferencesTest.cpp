// Every media name the tables, the templates and the code use must resolve, as the engine
// resolves it, to a packaged file that its player can open. The tables and templates are walked
// generically, so new rows and new template nodes are covered without touching this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/MediaCheck.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Reference {
    std::string where;  // table row or template node, for the failure message
    std::string path;   // resource path relative to the assets folder, as the screen loads it
    ResourceKind kind;
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string UpToFirstDot(const std::string& s) {
    return s.substr(0, s.find('.'));
}

// How the picture loader turns a built-in picture name into a path: "a1.png" -> folder + "a1".
std::string PicturePath(const std::string& folder, const std::string& name) {
    return folder + (name.find("png") != std::string::npos ? UpToFirstDot(name) : name);
}

// Table numbers may be written as numbers or as numeric texts.
int AsInt(const json& v) {
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) return std::atoi(v.get<std::string>().c_str());
    return 0;
}

// Member of a row, matched without regard to letter case (as the table reader does).
const json* Member(const json& row, const std::string& lowerName) {
    for (auto it = row.begin(); it != row.end(); ++it)
        if (Lower(it.key()) == lowerName) return &*it;
    return nullptr;
}

// Media fields of the tables: table name -> field (lower case) -> references of one row.
using FieldRule = std::function<void(const json& row, const std::string& value, const std::string& where,
                                     std::vector<Reference>& out)>;

FieldRule Picture(const std::string& folder) {
    return
        [folder](const json&, const std::string& v, const std::string& where, std::vector<Reference>& out) {
            if (v.rfind("http", 0) == 0) return;  // a web address, downloaded at run time
            out.push_back({where, PicturePath(folder, v), ResourceKind::Texture});
        };
}

// A question's asset is read according to its presentation kind.
void QuestionAsset(const json& row, const std::string& v, const std::string& where,
                   std::vector<Reference>& out) {
    const json* showtype = Member(row, "showtype");
    switch (showtype ? AsInt(*showtype) : 0) {
        case 2:  // still picture
            out.push_back({where, PicturePath("Texture/Topic/", v), ResourceKind::Texture});
            break;
        case 3:  // video clip, extension dropped
            out.push_back({where, "Video/" + UpToFirstDot(v), ResourceKind::Video});
            break;
        case 4:  // animated picture, the whole name
            out.push_back({where, "Gif/" + v, ResourceKind::Gif});
            break;
        case 5:  // sound clip, extension dropped
            out.push_back({where, "Audio/question/" + UpToFirstDot(v), ResourceKind::Audio});
            break;
        default:  // a text question shows no media
            break;
    }
}

const std::map<std::string, std::map<std::string, FieldRule>>& TableRules() {
    static const std::map<std::string, std::map<std::string, FieldRule>> rules{
        {"QuestionConfig", {{"assetname", QuestionAsset}}},
        {"PropConfig", {{"icon", Picture("Texture/prop/")}}},
        {"AchievementConfig", {{"icon", Picture("Texture/medal/")}}},
        {"RankingConfig", {{"icon", Picture("Texture/IconBox/")}, {"roomicon", Picture("Texture/room/")}}},
    };
    return rules;
}

// Field names that look like media: a table field like this without a rule above is reported,
// so a new kind of media reference cannot slip past unchecked.
bool LooksLikeMediaField(const std::string& lowerName) {
    for (const char* word : {"icon", "asset", "sprite", "image", "picture", "clip", "video", "gif"})
        if (lowerName.find(word) != std::string::npos) return true;
    return false;
}

std::vector<Reference> TableReferences(std::vector<std::string>& problems) {
    std::vector<Reference> refs;
    const fs::path dir = fs::path(QUIZ_ASSETS_DIR) / "Json";
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        const std::string table = entry.path().stem().string();
        const json doc = json::parse(ReadFile(entry.path()), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            problems.push_back(table + ": not a JSON object");
            continue;
        }
        auto rulesIt = TableRules().find(table);
        for (auto member = doc.begin(); member != doc.end(); ++member) {
            if (!member->is_array()) continue;  // "version"
            for (std::size_t i = 0; i < member->size(); ++i) {
                const json& row = (*member)[i];
                if (!row.is_object()) continue;
                for (auto f = row.begin(); f != row.end(); ++f) {
                    if (!f->is_string() || f->get<std::string>().empty()) continue;
                    const std::string field = Lower(f.key());
                    const json* id = Member(row, "id");
                    const std::string where =
                        table + " row " + (id ? id->dump() : std::to_string(i)) + " field " + f.key();
                    if (rulesIt != TableRules().end()) {
                        auto rule = rulesIt->second.find(field);
                        if (rule != rulesIt->second.end()) {
                            rule->second(row, f->get<std::string>(), where, refs);
                            continue;
                        }
                    }
                    if (LooksLikeMediaField(field))
                        problems.push_back(where + ": no rule says where this media lives");
                }
            }
        }
    }
    return refs;
}

// Template members naming media: component -> (member, kind).
const std::map<std::string, std::pair<std::string, ResourceKind>>& TemplateRules() {
    static const std::map<std::string, std::pair<std::string, ResourceKind>> rules{
        {"image", {"sprite", ResourceKind::Texture}}, {"raw", {"texture", ResourceKind::Texture}},
        {"video", {"clip", ResourceKind::Video}},     {"gif", {"file", ResourceKind::Gif}},
        {"audio", {"clip", ResourceKind::Audio}},
    };
    return rules;
}

void WalkTemplate(const json& node, const std::string& where, std::vector<Reference>& refs) {
    if (node.is_array()) {
        for (const json& child : node) WalkTemplate(child, where, refs);
        return;
    }
    if (!node.is_object()) return;
    const std::string here = node.contains("name") && node["name"].is_string()
                                 ? where + "/" + node["name"].get<std::string>()
                                 : where;
    for (auto it = node.begin(); it != node.end(); ++it) {
        auto rule = TemplateRules().find(it.key());
        if (rule != TemplateRules().end() && it->is_object()) {
            auto value = it->find(rule->second.first);
            if (value != it->end() && value->is_string() && !value->get<std::string>().empty())
                refs.push_back({here + " " + it.key() + "." + rule->second.first, value->get<std::string>(),
                                rule->second.second});
        }
        WalkTemplate(*it, here, refs);
    }
}

std::vector<Reference> TemplateReferences(std::vector<std::string>& problems, int& templates) {
    std::vector<Reference> refs;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUIZ_ASSETS_DIR) / "UI")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const json doc = json::parse(ReadFile(entry.path()), nullptr, false);
        const std::string name = fs::relative(entry.path(), QUIZ_ASSETS_DIR).string();
        if (doc.is_discarded()) {
            problems.push_back(name + ": bad JSON");
            continue;
        }
        ++templates;
        WalkTemplate(doc, name, refs);
    }
    return refs;
}

const char* KindName(ResourceKind k) {
    switch (k) {
        case ResourceKind::Texture:
            return "picture";
        case ResourceKind::Audio:
            return "sound";
        case ResourceKind::Video:
            return "video";
        case ResourceKind::Gif:
            return "animated picture";
        case ResourceKind::Font:
            return "font";
        default:
            return "resource";
    }
}

// Resolves like the engine and checks the file; an animated picture needs at least two frames.
void ExpectLoadable(const Reference& r) {
    auto file = Resources::Resolve(r.path, r.kind);
    if (!file) {
        ADD_FAILURE() << r.where << ": no " << KindName(r.kind) << " at \"" << r.path << "\"";
        return;
    }
    const MediaInfo info = media_check::File(*file);
    EXPECT_TRUE(info.ok()) << r.where << ": " << *file << ": " << info.error;
    if (r.kind == ResourceKind::Gif && info.ok()) {
        EXPECT_GE(info.frames, 2) << r.where << ": " << *file << " is not animated";
    }
}

class MediaReferences : public ::testing::Test {
  protected:
    void SetUp() override { Engine::Ins().SetAssetsDir(QUIZ_ASSETS_DIR); }
};

TEST_F(MediaReferences, EveryTableMediaNameResolvesToALoadableFile) {
    std::vector<std::string> problems;
    const auto refs = TableReferences(problems);
    for (const auto& p : problems) ADD_FAILURE() << p;
    std::map<ResourceKind, int> perKind;
    for (const auto& r : refs) {
        ExpectLoadable(r);
        ++perKind[r.kind];
    }
    // The walk itself must have found the tables' media, or this test proves nothing.
    EXPECT_GT(perKind[ResourceKind::Texture], 0);
    EXPECT_GT(refs.size(), 10u);
}

TEST_F(MediaReferences, EveryTemplateSpriteClipAndAnimationResolves) {
    std::vector<std::string> problems;
    int templates = 0;
    const auto refs = TemplateReferences(problems, templates);
    for (const auto& p : problems) ADD_FAILURE() << p;
    EXPECT_GT(templates, 0);
    for (const auto& r : refs) ExpectLoadable(r);
}

TEST(TemplateWalk, FindsMediaOfEveryComponentAtAnyDepth) {
    const json tpl = json::parse(R"({"name":"UIX","image":{"sprite":"Texture/Common/vs"},"children":[
        {"name":"raw_bg","raw":{"texture":"Texture/Background/star","uv":[0,0,1,1]}},
        {"name":"trs_a","children":[{"name":"raw_v","video":{"clip":"Video/quiz"}},
                                    {"name":"raw_g","gif":{"file":"Gif/anim.gif"}},
                                    {"name":"img_empty","image":{"sprite":""}}]}]})");
    std::vector<Reference> refs;
    WalkTemplate(tpl, "t", refs);
    ASSERT_EQ(refs.size(), 4u);  // the empty sprite names nothing
    const struct {
        const char* path;
        ResourceKind kind;
        const char* where;
    } want[] = {
        {"Texture/Common/vs", ResourceKind::Texture, "t/UIX image.sprite"},
        {"Texture/Background/star", ResourceKind::Texture, "t/UIX/raw_bg raw.texture"},
        {"Video/quiz", ResourceKind::Video, "t/UIX/trs_a/raw_v video.clip"},
        {"Gif/anim.gif", ResourceKind::Gif, "t/UIX/trs_a/raw_g gif.file"},
    };
    for (const auto& w : want) {  // object members are walked in key order, not file order
        auto it =
            std::find_if(refs.begin(), refs.end(), [&](const Reference& r) { return r.path == w.path; });
        ASSERT_NE(it, refs.end()) << w.path;
        EXPECT_EQ(it->kind, w.kind) << w.path;
        EXPECT_EQ(it->where, w.where);
    }
}

TEST_F(MediaReferences, SoundsPicturesAndFontNamedByTheCodeExist) {
    const Reference fixed[] = {
        {"click sound", "Audio/system/audiobtn", ResourceKind::Audio},
        {"right-answer and result sound", "Audio/system/victory", ResourceKind::Audio},
        {"count-down sound", "Audio/system/questiondowntime", ResourceKind::Audio},
        {"background music", "Audio/system/new_bg", ResourceKind::Audio},
        {"task reward picture", "Texture/prop/jinbi", ResourceKind::Texture},
        {"interface font", "Fonts/wqy-microhei", ResourceKind::Font},
    };
    for (const auto& r : fixed) ExpectLoadable(r);
}

TEST_F(MediaReferences, EveryPackagedMediaFileIsValidForItsExtension) {
    int files = 0;
    for (const char* folder : {"Texture", "Audio", "Video", "Gif", "Fonts"}) {
        const fs::path dir = fs::path(QUIZ_ASSETS_DIR) / folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            const MediaInfo info = media_check::File(entry.path().string());
            EXPECT_TRUE(info.ok()) << entry.path() << ": " << info.error;
            if (info.ok() && std::string(folder) == "Gif") {
                EXPECT_GE(info.frames, 2) << entry.path() << " is not animated";
            }
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace

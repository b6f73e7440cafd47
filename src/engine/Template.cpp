#include "engine/Template.h"

#include <nlohmann/json.hpp>

#include "engine/Audio.h"
#include "engine/Media.h"
#include "engine/Node.h"
#include "engine/Ui.h"

using nlohmann::json;

namespace {

// A field of the wrong shape: carries the node path and the field for the error text.
struct BadField {
    std::string what;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw BadField{where + ": " + what};
}

float Num(const json& v, const std::string& where, const char* field) {
    if (!v.is_number()) Fail(where, std::string("\"") + field + "\" must be a number");
    return v.get<float>();
}

bool Bool(const json& v, const std::string& where, const char* field) {
    if (!v.is_boolean()) Fail(where, std::string("\"") + field + "\" must be true or false");
    return v.get<bool>();
}

std::string Str(const json& v, const std::string& where, const char* field) {
    if (!v.is_string()) Fail(where, std::string("\"") + field + "\" must be a text");
    return v.get<std::string>();
}

void Numbers(const json& v, float* out, std::size_t n, const std::string& where, const char* field,
             const char* shape) {
    if (!v.is_array() || v.size() != n) Fail(where, std::string("\"") + field + "\" must be " + shape);
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) Fail(where, std::string("\"") + field + "\" must be " + shape);
        out[i] = v[i].get<float>();
    }
}

Vec2 Pair(const json& v, const std::string& where, const char* field, const char* shape) {
    float f[2];
    Numbers(v, f, 2, where, field, shape);
    return {f[0], f[1]};
}

const json& Obj(const json& v, const std::string& where, const char* field) {
    if (!v.is_object()) Fail(where, std::string("\"") + field + "\" must be an object");
    return v;
}

Color Colour(const json& v, const std::string& where, const char* field) {
    Color c;
    if (!v.is_string() || !Color::Parse(v.get<std::string>(), c))
        Fail(where, std::string("\"") + field + "\" must be \"#RRGGBB\" or \"#RRGGBBAA\"");
    return c;
}

TextAlign Align(const json& v, const std::string& where) {
    static const std::pair<const char*, TextAlign> kNames[] = {
        {"UpperLeft", TextAlign::UpperLeft},       {"UpperCenter", TextAlign::UpperCenter},
        {"UpperRight", TextAlign::UpperRight},     {"MiddleLeft", TextAlign::MiddleLeft},
        {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
        {"LowerLeft", TextAlign::LowerLeft},       {"LowerCenter", TextAlign::LowerCenter},
        {"LowerRight", TextAlign::LowerRight},
    };
    std::string name = Str(v, where, "align");
    for (auto& [n, a] : kNames)
        if (name == n) return a;
    Fail(where, "\"align\" \"" + name + "\" is not a text alignment");
}

// Scroll views bind their content after the whole subtree exists.
struct PendingContent {
    Node* node;
    std::string path;
    std::string where;
};

std::unique_ptr<Node> Build(const json& j, const std::string& parentWhere,
                            std::vector<PendingContent>& scrolls) {
    if (!j.is_object()) Fail(parentWhere, "a node must be a JSON object");
    std::string name;
    if (auto it = j.find("name"); it != j.end()) name = Str(*it, parentWhere, "name");
    std::string where = parentWhere.empty() ? name : parentWhere + "/" + name;
    if (where.empty()) where = "(root)";
    auto node = std::make_unique<Node>(name);

    if (auto it = j.find("pos"); it != j.end()) node->localPosition = Pair(*it, where, "pos", "[x,y]");
    if (auto it = j.find("size"); it != j.end()) node->size = Pair(*it, where, "size", "[w,h]");
    if (auto it = j.find("scale"); it != j.end()) node->localScale = Pair(*it, where, "scale", "[sx,sy]");
    if (auto it = j.find("rot"); it != j.end()) node->localRotation = Num(*it, where, "rot");
    if (auto it = j.find("active"); it != j.end()) node->SetActive(Bool(*it, where, "active"));
    if (auto it = j.find("stretch"); it != j.end()) {
        if (it->is_boolean()) {
            node->stretch = it->get<bool>();
        } else {
            float f[4];
            Numbers(*it, f, 4, where, "stretch", "true, false or [l,b,r,t]");
            node->stretch = true;
            node->stretchOffsets = {f[0], f[1], f[2], f[3]};
        }
    }
    if (auto it = j.find("image"); it != j.end()) {
        const json& o = Obj(*it, where, "image");
        auto* img = node->Add<Image>();
        if (auto f = o.find("color"); f != o.end()) img->color = Colour(*f, where, "image.color");
        if (auto f = o.find("sprite"); f != o.end()) img->sprite = Str(*f, where, "image.sprite");
        if (auto f = o.find("alpha"); f != o.end()) img->color.a = Num(*f, where, "image.alpha");
        if (auto f = o.find("raycast"); f != o.end()) img->raycastTarget = Bool(*f, where, "image.raycast");
        if (auto f = o.find("fill"); f != o.end()) img->fillAmount = Num(*f, where, "image.fill");
    }
    if (auto it = j.find("raw"); it != j.end()) {
        const json& o = Obj(*it, where, "raw");
        auto* raw = node->Add<RawImage>();
        if (auto f = o.find("texture"); f != o.end()) raw->texture = Str(*f, where, "raw.texture");
        if (auto f = o.find("color"); f != o.end()) raw->color = Colour(*f, where, "raw.color");
        if (auto f = o.find("uv"); f != o.end()) {
            float u[4];
            Numbers(*f, u, 4, where, "raw.uv", "[x,y,w,h]");
            raw->uvRect = {u[0], u[1], u[2], u[3]};
        }
    }
    if (auto it = j.find("text"); it != j.end()) {
        const json& o = Obj(*it, where, "text");
        auto* t = node->Add<Text>();
        if (auto f = o.find("text"); f != o.end()) t->text = Str(*f, where, "text.text");
        if (auto f = o.find("size"); f != o.end())
            t->fontSize = static_cast<int>(Num(*f, where, "text.size"));
        if (auto f = o.find("color"); f != o.end()) t->color = Colour(*f, where, "text.color");
        if (auto f = o.find("align"); f != o.end()) t->alignment = Align(*f, where);
        if (auto f = o.find("wrap"); f != o.end()) t->wrap = Bool(*f, where, "text.wrap");
    }
    if (auto it = j.find("button"); it != j.end()) {
        const json& o = Obj(*it, where, "button");
        auto* b = node->Add<Button>();
        if (auto f = o.find("interactable"); f != o.end())
            b->interactable = Bool(*f, where, "button.interactable");
    }
    if (auto it = j.find("slider"); it != j.end()) {
        const json& o = Obj(*it, where, "slider");
        auto* s = node->Add<Slider>();
        if (auto f = o.find("min"); f != o.end()) s->minValue = Num(*f, where, "slider.min");
        if (auto f = o.find("max"); f != o.end()) s->maxValue = Num(*f, where, "slider.max");
        if (auto f = o.find("interactable"); f != o.end())
            s->interactable = Bool(*f, where, "slider.interactable");
        float v = s->minValue;
        if (auto f = o.find("value"); f != o.end()) v = Num(*f, where, "slider.value");
        s->SetValue(v, false);
    }
    if (auto it = j.find("toggle"); it != j.end()) {
        const json& o = Obj(*it, where, "toggle");
        auto* t = node->Add<Toggle>();
        if (auto f = o.find("on"); f != o.end()) t->SetIsOn(Bool(*f, where, "toggle.on"), false);
        if (auto f = o.find("interactable"); f != o.end())
            t->interactable = Bool(*f, where, "toggle.interactable");
    }
    if (auto it = j.find("scroll"); it != j.end()) {
        const json& o = Obj(*it, where, "scroll");
        auto* s = node->Add<ScrollRect>();
        if (auto f = o.find("vertical"); f != o.end()) s->vertical = Bool(*f, where, "scroll.vertical");
        if (auto f = o.find("horizontal"); f != o.end()) s->horizontal = Bool(*f, where, "scroll.horizontal");
        if (auto f = o.find("content"); f != o.end())
            scrolls.push_back({node.get(), Str(*f, where, "scroll.content"), where});
    }
    if (auto it = j.find("audio"); it != j.end()) {
        const json& o = Obj(*it, where, "audio");
        auto* a = node->Add<AudioSource>();
        if (auto f = o.find("loop"); f != o.end()) a->SetLoop(Bool(*f, where, "audio.loop"));
    }
    if (auto it = j.find("video"); it != j.end()) {
        const json& o = Obj(*it, where, "video");
        auto* v = node->Add<VideoSurface>();
        if (auto f = o.find("clip"); f != o.end()) v->clip = Str(*f, where, "video.clip");
        if (auto f = o.find("loop"); f != o.end()) v->loop = Bool(*f, where, "video.loop");
    }
    if (auto it = j.find("gif"); it != j.end()) {
        const json& o = Obj(*it, where, "gif");
        auto* g = node->Add<GifPlayer>();
        if (auto f = o.find("file"); f != o.end()) g->file = Str(*f, where, "gif.file");
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) Fail(where, "\"children\" must be an array");
        for (const json& c : *it) node->AddChild(Build(c, where, scrolls));
    }
    return node;
}

}  // namespace

Template::Template() = default;
Template::~Template() = default;

std::shared_ptr<Template> Template::Parse(std::string_view jsonText, std::string* error) {
    json doc;
    try {
        doc = json::parse(jsonText.begin(), jsonText.end());
    } catch (const json::parse_error& e) {
        if (error) *error = e.what();  // names the byte where the text went wrong
        return nullptr;
    }
    std::vector<PendingContent> scrolls;
    std::unique_ptr<Node> root;
    try {
        root = Build(doc, "", scrolls);
        for (auto& p : scrolls) {
            Node* content = p.node->FindDirect(p.path);
            if (!content) Fail(p.where, "scroll content \"" + p.path + "\" is not below this node");
            p.node->Get<ScrollRect>()->content = content;
        }
    } catch (const BadField& bad) {
        if (error) *error = bad.what;
        return nullptr;
    }
    std::shared_ptr<Template> t(new Template());
    t->rootName_ = root->name();
    t->prototype_ = std::move(root);
    return t;
}

std::unique_ptr<Node> Template::Instantiate() const {
    return prototype_->Clone();
}

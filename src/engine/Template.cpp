/*
 * Turns the JSON text of an interface template into a node tree and hands out clones of it.
 * Template::Parse has Reader turn the text into a JVal tree, then Build walks that tree
 * recursively and makes a Node with its components for each object. Scroll contents are named by
 * path, so they are gathered on the way and bound only once the whole tree stands. Errors leave
 * the recursion as SyntaxError or BadField, and Parse turns both into null plus a message. The
 * finished tree stays untouched as a prototype that Instantiate copies.
 */
#include "engine/Template.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/Audio.h"
#include "engine/Media.h"
#include "engine/Node.h"
#include "engine/Ui.h"

namespace {

// Templates are read at start-up, 23 of them before the first frame can show: a small reader
// that builds only what Build walks costs a fraction of a general JSON document.
struct JVal {
    // Tells which of the fields below holds the value; the others keep their defaults.
    enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<JVal> items;        // array elements, or object values
    std::vector<std::string> keys;  // object keys, parallel to items

    bool is_number() const { return kind == Kind::Number; }
    bool is_boolean() const { return kind == Kind::Bool; }
    bool is_string() const { return kind == Kind::String; }
    bool is_array() const { return kind == Kind::Array; }
    bool is_object() const { return kind == Kind::Object; }
    std::size_t size() const { return items.size(); }
    // No bounds check: test size() first, as Numbers does.
    const JVal& operator[](std::size_t i) const { return items[i]; }
    // The member of that name (the last one, if repeated), or null.
    const JVal* find(std::string_view key) const {
        // Testing before the decrement lets the unsigned index reach 0 without wrapping inside the
        // body. The pointer returned points into items, so it lasts only while this value is alive
        // and unchanged.
        for (std::size_t i = keys.size(); i-- > 0;)
            if (keys[i] == key) return &items[i];
        return nullptr;
    }
};

// Not derived from std::exception, so only a handler naming this type, like the one in Parse,
// catches it.
struct SyntaxError {
    std::string what;
};

// Recursive descent with a single cursor, p_, the index of the next unread byte. It only moves
// forward, so each method must be entered with p_ exactly where its part of the grammar begins.
class Reader {
  public:
    explicit Reader(std::string_view text) : t_(text) {}

    // Good for one call per Reader: p_ is not reset, so a second call would meet the end of the
    // input.
    JVal Document() {
        JVal v;
        Value(v, 0);
        Space();
        if (p_ != t_.size()) Fail("unexpected text after the document");
        return v;
    }

  private:
    // Bounds the recursion of Value, and through it that of Build, so deep nesting ends in an
    // error and not in an exhausted stack. The root has depth 0 and each level of child nodes
    // costs two, the array and the object, so 128 levels of children fit below the root.
    static constexpr int kMaxDepth = 256;

    [[noreturn]] void Fail(const std::string& what) const {
        throw SyntaxError{"parse error at byte " + std::to_string(p_ + 1) + ": " + what};
    }
    void Space() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '\t')) ++p_;
    }
    // On a mismatch the white space is gone but the character stays, so the caller can try another
    // one.
    bool Eat(char c) {
        Space();
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Eat(c)) Fail(std::string("expected '") + c + "'");
    }
    // Compares from the word's first letter, which Value has looked at but not consumed. A cut-off
    // "tru" gives a shorter substr and fails. What follows the word is left to the caller: "truex"
    // passes here and fails on the x.
    void Literal(std::string_view word) {
        if (t_.substr(p_, word.size()) != word) Fail("invalid literal");
        p_ += word.size();
    }

    // Expects a freshly made v: items and keys are appended to, "false" relies on b being false
    // already and "null" on kind being Null.
    void Value(JVal& v, int depth) {
        if (depth > kMaxDepth) Fail("nested too deeply");
        Space();
        if (p_ >= t_.size()) Fail("unexpected end of input");
        const char c = t_[p_];
        if (c == '{') {
            ++p_;
            v.kind = JVal::Kind::Object;
            // The empty object is settled here because the loop insists on a member. For the same
            // reason {"a":1,} fails: after a comma a quote must follow.
            if (Eat('}')) return;
            do {
                Space();
                if (p_ >= t_.size() || t_[p_] != '"') Fail("expected a member name");
                v.keys.emplace_back();
                String(v.keys.back());
                Expect(':');
                // One item per key keeps the two vectors parallel. The recursion fills the new
                // element in place and never grows this vector, so the reference passed down stays
                // valid.
                v.items.emplace_back();
                Value(v.items.back(), depth + 1);
            } while (Eat(','));
            Expect('}');
        } else if (c == '[') {
            ++p_;
            v.kind = JVal::Kind::Array;
            if (Eat(']')) return;
            // In [1,] the bracket after the comma reaches Value as if it began a value and ends as
            // "invalid value" in Number.
            do {
                v.items.emplace_back();
                Value(v.items.back(), depth + 1);
            } while (Eat(','));
            Expect(']');
        } else if (c == '"') {
            v.kind = JVal::Kind::String;
            String(v.str);
        } else if (c == 't') {
            Literal("true");
            v.kind = JVal::Kind::Bool;
            v.b = true;
        } else if (c == 'f') {
            Literal("false");
            v.kind = JVal::Kind::Bool;
        } else if (c == 'n') {
            Literal("null");
        } else {
            // Also the catch-all: any byte that starts no JSON value is rejected there.
            Number(v);
        }
    }

    // Checks the JSON grammar by hand before converting, because std::from_chars alone would also
    // take forms JSON forbids, such as "inf", "1." or "012".
    void Number(JVal& v) {
        const std::size_t start = p_;
        auto digits = [&] {
            const std::size_t from = p_;
            while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
            return p_ > from;
        };
        if (p_ < t_.size() && t_[p_] == '-') ++p_;
        // A leading zero stands alone: of "012" only the 0 is consumed, and the caller then fails
        // on the "12".
        if (p_ < t_.size() && t_[p_] == '0')
            ++p_;
        else if (!digits())
            Fail("invalid value");
        if (p_ < t_.size() && t_[p_] == '.') {
            ++p_;
            if (!digits()) Fail("invalid number");
        }
        if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
            ++p_;
            if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
            if (!digits()) Fail("invalid number");
        }
        v.kind = JVal::Kind::Number;
        // from_chars ignores the locale, so the decimal point is always a dot. A value such as
        // 1e999 sets ec and is refused.
        auto [end, ec] = std::from_chars(t_.data() + start, t_.data() + p_, v.num);
        if (ec != std::errc() || end != t_.data() + p_) Fail("number out of range");
    }

    unsigned Hex4() {
        if (p_ + 4 > t_.size()) Fail("unexpected end of input in \\u escape");
        unsigned u = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = t_[p_++];
            u <<= 4;
            if (h >= '0' && h <= '9')
                u |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                u |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                u |= static_cast<unsigned>(h - 'A' + 10);
            else
                Fail("invalid \\u escape");
        }
        return u;
    }

    // Needs a code point up to 0x10FFFF that is no surrogate; String sees to both. Example: 0xE9
    // lies below 0x800, so it becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    static void Utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // At the opening quote; leaves p_ after the closing one.
    void String(std::string& out) {
        ++p_;
        for (;;) {
            const std::size_t run = p_;
            // Plain text is copied in whole runs, up to a quote, a backslash or a control byte.
            // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is
            // signed and would pass for control bytes.
            while (p_ < t_.size() && t_[p_] != '"' && t_[p_] != '\\' &&
                   static_cast<unsigned char>(t_[p_]) >= 0x20)
                ++p_;
            out.append(t_.data() + run, p_ - run);
            if (p_ >= t_.size()) Fail("unexpected end of input in a string");
            const char c = t_[p_++];
            if (c == '"') return;
            // The run stops at three kinds of byte; with the quote and the backslash ruled out, a
            // raw control byte is left.
            if (c != '\\') Fail("control character in a string");
            if (p_ >= t_.size()) Fail("unexpected end of input in a string");
            switch (t_[p_++]) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        // A high surrogate means nothing by itself, so its low half must follow at
                        // once as a second escape.
                        if (t_.substr(p_, 2) != "\\u") Fail("lone surrogate in \\u escape");
                        p_ += 2;
                        const unsigned lo = Hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) Fail("lone surrogate in \\u escape");
                        // Each half carries ten bits above the 0x10000 base. D83D DE00 gives
                        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail("lone surrogate in \\u escape");
                    }
                    Utf8(out, cp);
                    break;
                }
                default:
                    Fail("invalid escape in a string");
            }
        }
    }

    // Borrowed: the text must outlive the Reader. The values read do not depend on it, since
    // strings are copied out.
    std::string_view t_;
    std::size_t p_ = 0;
};

// A field of the wrong shape: carries the node path and the field for the error text.
struct BadField {
    std::string what;
};

// Gives messages such as: UIMainView/Row: "pos" must be [x,y].
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw BadField{where + ": " + what};
}

// Like the helpers below, it demands the exact JSON type and converts nothing: "1" in quotes is no
// number.
float Num(const JVal& v, const std::string& where, const char* field) {
    if (!v.is_number()) Fail(where, std::string("\"") + field + "\" must be a number");
    return static_cast<float>(v.num);
}

bool Bool(const JVal& v, const std::string& where, const char* field) {
    if (!v.is_boolean()) Fail(where, std::string("\"") + field + "\" must be true or false");
    return v.b;
}

std::string Str(const JVal& v, const std::string& where, const char* field) {
    if (!v.is_string()) Fail(where, std::string("\"") + field + "\" must be a text");
    return v.str;
}

// out must have room for n floats. The length has to match exactly, so [1,2,3] for a pair is an
// error and is not cut short.
void Numbers(const JVal& v, float* out, std::size_t n, const std::string& where, const char* field,
             const char* shape) {
    if (!v.is_array() || v.size() != n) Fail(where, std::string("\"") + field + "\" must be " + shape);
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) Fail(where, std::string("\"") + field + "\" must be " + shape);
        out[i] = static_cast<float>(v[i].num);
    }
}

Vec2 Pair(const JVal& v, const std::string& where, const char* field, const char* shape) {
    float f[2];
    Numbers(v, f, 2, where, field, shape);
    return {f[0], f[1]};
}

// A null value counts as present and fails here, while an empty object passes and gives a
// component with its defaults.
const JVal& Obj(const JVal& v, const std::string& where, const char* field) {
    if (!v.is_object()) Fail(where, std::string("\"") + field + "\" must be an object");
    return v;
}

// Color::Parse is tried only on a string, and c is returned only when it reports success.
Color Colour(const JVal& v, const std::string& where, const char* field) {
    Color c;
    if (!v.is_string() || !Color::Parse(v.str, c))
        Fail(where, std::string("\"") + field + "\" must be \"#RRGGBB\" or \"#RRGGBBAA\"");
    return c;
}

TextAlign Align(const JVal& v, const std::string& where) {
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
    // Borrowed. It stays valid while ownership moves up the tree, because the unique_ptr moves and
    // the Node does not.
    Node* node;
    std::string path;
    std::string where;
};

// Absent fields keep the defaults of Node and its components, and unknown keys are ignored. If a
// field throws, the unique_ptrs on the way out free the part built so far.
std::unique_ptr<Node> Build(const JVal& j, const std::string& parentWhere,
                            std::vector<PendingContent>& scrolls) {
    if (!j.is_object()) Fail(parentWhere, "a node must be a JSON object");
    std::string name;
    // Read first because the error path needs it; a bad name is therefore reported under the
    // parent's path.
    if (const JVal* it = j.find("name")) name = Str(*it, parentWhere, "name");
    std::string where = parentWhere.empty() ? name : parentWhere + "/" + name;
    // For a root without a name, so that messages from it and its children still start with
    // something readable.
    if (where.empty()) where = "(root)";
    auto node = std::make_unique<Node>(name);

    if (const JVal* it = j.find("pos")) node->localPosition = Pair(*it, where, "pos", "[x,y]");
    if (const JVal* it = j.find("size")) node->size = Pair(*it, where, "size", "[w,h]");
    if (const JVal* it = j.find("scale")) node->localScale = Pair(*it, where, "scale", "[sx,sy]");
    if (const JVal* it = j.find("rot")) node->localRotation = Num(*it, where, "rot");
    if (const JVal* it = j.find("active")) node->SetActive(Bool(*it, where, "active"));
    if (const JVal* it = j.find("stretch")) {
        // A boolean sets only the flag and leaves the offsets at their defaults; four numbers
        // switch stretching on and set them too.
        if (it->is_boolean()) {
            node->stretch = it->b;
        } else {
            float f[4];
            Numbers(*it, f, 4, where, "stretch", "true, false or [l,b,r,t]");
            node->stretch = true;
            node->stretchOffsets = {f[0], f[1], f[2], f[3]};
        }
    }
    // Each component is added only if its key is present, in the order of this code and not of the
    // keys in the JSON.
    if (const JVal* it = j.find("image")) {
        const JVal& o = Obj(*it, where, "image");
        auto* img = node->Add<Image>();
        if (const JVal* f = o.find("color")) img->color = Colour(*f, where, "image.color");
        if (const JVal* f = o.find("sprite")) img->sprite = Str(*f, where, "image.sprite");
        // Must come after "color", which overwrites the alpha as well: "#FF0000" with alpha 0.5
        // gives half-transparent red.
        if (const JVal* f = o.find("alpha")) img->color.a = Num(*f, where, "image.alpha");
        if (const JVal* f = o.find("raycast")) img->raycastTarget = Bool(*f, where, "image.raycast");
        if (const JVal* f = o.find("fill")) img->fillAmount = Num(*f, where, "image.fill");
    }
    if (const JVal* it = j.find("raw")) {
        const JVal& o = Obj(*it, where, "raw");
        auto* raw = node->Add<RawImage>();
        if (const JVal* f = o.find("texture")) raw->texture = Str(*f, where, "raw.texture");
        if (const JVal* f = o.find("color")) raw->color = Colour(*f, where, "raw.color");
        if (const JVal* f = o.find("uv")) {
            float u[4];
            Numbers(*f, u, 4, where, "raw.uv", "[x,y,w,h]");
            raw->uvRect = {u[0], u[1], u[2], u[3]};
        }
    }
    if (const JVal* it = j.find("text")) {
        const JVal& o = Obj(*it, where, "text");
        auto* t = node->Add<Text>();
        if (const JVal* f = o.find("text")) t->text = Str(*f, where, "text.text");
        // The cast drops the fraction: 36.9 becomes 36.
        if (const JVal* f = o.find("size")) t->fontSize = static_cast<int>(Num(*f, where, "text.size"));
        if (const JVal* f = o.find("color")) t->color = Colour(*f, where, "text.color");
        if (const JVal* f = o.find("align")) t->alignment = Align(*f, where);
        if (const JVal* f = o.find("wrap")) t->wrap = Bool(*f, where, "text.wrap");
    }
    if (const JVal* it = j.find("button")) {
        const JVal& o = Obj(*it, where, "button");
        auto* b = node->Add<Button>();
        if (const JVal* f = o.find("interactable")) b->interactable = Bool(*f, where, "button.interactable");
    }
    if (const JVal* it = j.find("slider")) {
        const JVal& o = Obj(*it, where, "slider");
        auto* s = node->Add<Slider>();
        if (const JVal* f = o.find("min")) s->minValue = Num(*f, where, "slider.min");
        if (const JVal* f = o.find("max")) s->maxValue = Num(*f, where, "slider.max");
        if (const JVal* f = o.find("interactable")) s->interactable = Bool(*f, where, "slider.interactable");
        // Set after min and max because SetValue clamps to them. Starting from the minimum matters
        // when "value" is absent: with min 5 and max 10 the slider begins at 5 instead of keeping
        // its initial 0.
        float v = s->minValue;
        if (const JVal* f = o.find("value")) v = Num(*f, where, "slider.value");
        s->SetValue(v, false);
    }
    if (const JVal* it = j.find("toggle")) {
        const JVal& o = Obj(*it, where, "toggle");
        auto* t = node->Add<Toggle>();
        if (const JVal* f = o.find("on")) t->SetIsOn(Bool(*f, where, "toggle.on"), false);
        if (const JVal* f = o.find("interactable")) t->interactable = Bool(*f, where, "toggle.interactable");
    }
    if (const JVal* it = j.find("scroll")) {
        const JVal& o = Obj(*it, where, "scroll");
        auto* s = node->Add<ScrollRect>();
        if (const JVal* f = o.find("vertical")) s->vertical = Bool(*f, where, "scroll.vertical");
        if (const JVal* f = o.find("horizontal")) s->horizontal = Bool(*f, where, "scroll.horizontal");
        // The path cannot be resolved yet, since the children it leads to are built further down.
        if (const JVal* f = o.find("content"))
            scrolls.push_back({node.get(), Str(*f, where, "scroll.content"), where});
    }
    if (const JVal* it = j.find("audio")) {
        const JVal& o = Obj(*it, where, "audio");
        auto* a = node->Add<AudioSource>();
        if (const JVal* f = o.find("loop")) a->SetLoop(Bool(*f, where, "audio.loop"));
    }
    if (const JVal* it = j.find("video")) {
        const JVal& o = Obj(*it, where, "video");
        auto* v = node->Add<VideoSurface>();
        if (const JVal* f = o.find("clip")) v->clip = Str(*f, where, "video.clip");
        if (const JVal* f = o.find("loop")) v->loop = Bool(*f, where, "video.loop");
    }
    if (const JVal* it = j.find("gif")) {
        const JVal& o = Obj(*it, where, "gif");
        auto* g = node->Add<GifPlayer>();
        if (const JVal* f = o.find("file")) g->file = Str(*f, where, "gif.file");
    }
    if (const JVal* it = j.find("children")) {
        // The children keep their array order, and all of them share the one scrolls list, so
        // nested scroll views end up in it too.
        if (!it->is_array()) Fail(where, "\"children\" must be an array");
        for (const JVal& c : it->items) node->AddChild(Build(c, where, scrolls));
    }
    return node;
}

}  // namespace

// Both are defined here, where Node is complete: the header only declares it, and a unique_ptr
// needs the full type to delete its object.
Template::Template() = default;
Template::~Template() = default;

// *error is written only on failure, so a caller should judge by the returned pointer.
std::shared_ptr<Template> Template::Parse(std::string_view jsonText, std::string* error) {
    JVal doc;
    try {
        doc = Reader(jsonText).Document();
    } catch (const SyntaxError& e) {
        if (error) *error = e.what;  // names the byte where the text went wrong
        return nullptr;
    }
    std::vector<PendingContent> scrolls;
    std::unique_ptr<Node> root;
    try {
        root = Build(doc, "", scrolls);
        // Each path is looked up from the scroll view's own node. Only views that named a content
        // are listed; the others keep a null content. Doing this inside the try reports a wrong
        // path like any other bad field.
        for (auto& p : scrolls) {
            Node* content = p.node->FindDirect(p.path);
            if (!content) Fail(p.where, "scroll content \"" + p.path + "\" is not below this node");
            p.node->Get<ScrollRect>()->content = content;
        }
    } catch (const BadField& bad) {
        if (error) *error = bad.what;
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Template> t(new Template());
    // The name is copied before the move below, which leaves root null.
    t->rootName_ = root->name();
    t->prototype_ = std::move(root);
    return t;
}

// The caller owns the copy. prototype_ is never null here, as Parse hands out a Template only
// after setting it.
std::unique_ptr<Node> Template::Instantiate() const {
    return prototype_->Clone();
}

/*
 * Turns one JSON request into one JSON answer by driving the live user interface and engine
 * directly. Handle reads "cmd" and passes the request to a helper. The node helpers first resolve
 * the view's root, then a node below it, and then read it or act on it. A step that fails fills a
 * shared `error` value, which becomes the whole answer, so callers test it before going on. Data
 * that has no direct route here comes from callbacks kept in one static Hooks object, which have
 * to be set before the requests that need them.
 */
#include "control/ControlRequests.h"

#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/APP.h"
#include "app/Logger.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/PlayerPrefs.h"
#include "engine/Ui.h"
#include "engine/Window.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ViewDef.h"
#include "ui/framework/ViewManager.h"

using json = nlohmann::json;

namespace {

// An empty function here means that the subsystem was not connected. The commands test for that
// before calling, since calling an empty std::function throws.
struct Hooks {
    ControlRequests::Provider player;
    ControlRequests::Provider analytics;
    ControlRequests::ScreenshotFn screenshot;
};

// Built on first use, so a setter can run at any point of start-up without depending on the order
// of static initialisation. The fields have no lock of their own.
Hooks& hooks() {
    static Hooks h;
    return h;
}

// Accepts a view by name or by number. An integer is turned into its decimal text first, so 3 and
// "3" take the same path through ParseViewDef. Other JSON types, such as 3.5, true or null, give
// no view.
std::optional<ViewDef> ViewOf(const json& v) {
    if (v.is_string()) return ParseViewDef(v.get<std::string>());
    if (v.is_number_integer()) return ParseViewDef(std::to_string(v.get<long long>()));
    return std::nullopt;
}

// Text for error messages: a string appears without its JSON quotes, anything else as JSON, so a
// bad value of null reads "unknown view null".
std::string Describe(const json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// The root node of a view. The start-up loading overlay is not a registered view: while it
// exists it stands for "Loading", so its error text and retry button can be driven.
Node* FrameOf(ViewDef def) {
    // The overlay is tested before the view manager, so while it exists it wins over a registered
    // view of the same id.
    if (def == ViewDef::Loading && APP::Ins().loadingGO) return APP::Ins().loadingGO;
    IBaseView* view = ViewManager::Ins().getView(def);
    return view ? view->Frame() : nullptr;
}

// The view's root for a request, or an error answer in `error`.
Node* RequestFrame(const json& req, json& error) {
    // Each null return leaves `error` filled, so a caller can return `error` at once without a
    // check of its own. The three failures have separate texts: no "view" field, a value that
    // names no view, and a known view that has no root node at present.
    auto it = req.find("view");
    if (it == req.end()) {
        error = ControlRequests::Error("missing \"view\"");
        return nullptr;
    }
    std::optional<ViewDef> def = ViewOf(*it);
    if (!def) {
        error = ControlRequests::Error("unknown view " + Describe(*it));
        return nullptr;
    }
    Node* frame = FrameOf(*def);
    if (!frame) error = ControlRequests::Error("view " + std::string(ViewDefName(*def)) + " is not built");
    return frame;
}

// The node a request names by "name" (first match, depth first) or "path" ("a/b" below the
// view's root). Null with `error` set when the request names nothing; null without an error
// when nothing matches.
Node* RequestNode(const json& req, Node* frame, json& error, std::string& label) {
    // "path" wins when a request carries both fields. A "path" that is not a string is passed over
    // and "name" is tried instead.
    if (auto p = req.find("path"); p != req.end() && p->is_string()) {
        label = p->get<std::string>();
        return frame->FindDirect(label);
    }
    if (auto n = req.find("name"); n != req.end() && n->is_string()) {
        // `label` is filled before the search so that the caller can name the node in its error
        // text even when nothing was found.
        label = n->get<std::string>();
        auto index = req.find("index");
        // Without "index" the search does not test visibility here, so it may return a hidden
        // node. With "index": 0 hidden nodes are skipped, so the two forms can give different
        // nodes.
        if (index == req.end()) return BaseEuiView::FindChildIn(frame, label);
        // Rows of a list share their names: "index" picks the K-th visible one, depth first.
        if (!index->is_number_integer() || index->get<long long>() < 0) {
            error = ControlRequests::Error("\"index\" is not a whole number from 0");
            return nullptr;
        }
        long long left = index->get<long long>();
        Node* found = nullptr;
        // The order of the tests matters: `left` goes down only for a visible node with the right
        // name. With "index": 1, the first match sees 1 and lowers it to 0, and the second sees 0
        // and is taken. The root itself is never counted.
        frame->Walk([&](Node* at) {
            if (at != frame && at->name() == label && at->IsVisible() && left-- == 0) found = at;
            return found == nullptr;
        });
        // Added after the walk because the walk compares names with the plain label. Errors then
        // read like "row[1]".
        label += "[" + std::to_string(index->get<long long>()) + "]";
        return found;
    }
    error = ControlRequests::Error("missing \"name\" or \"path\"");
    return nullptr;
}

// The node's own text, else the first text below it (a button's caption).
const Text* TextOf(Node* node) {
    // The walk begins at the node itself, which is why its own text comes before a caption below
    // it. The callback returns false once a text is found, so a later one does not replace it.
    const Text* found = nullptr;
    node->Walk([&](Node* n) {
        found = n->Get<Text>();
        return found == nullptr;
    });
    return found;
}

// The first control found decides: a disabled Button gives false even if the node also has an
// enabled Toggle. A node with none of the three counts as not interactable.
bool Interactable(const Node* n) {
    if (auto* b = n->Get<Button>()) return b->interactable;
    if (auto* t = n->Get<Toggle>()) return t->interactable;
    if (auto* s = n->Get<Slider>()) return s->interactable;
    return false;
}

// Keeps three decimals: 1.23456 becomes 1234.56, rounds to 1235 and is returned as 1.235.
json Round(float v) {
    // Positions are design units; keep answers short and stable.
    return std::round(v * 1000.0f) / 1000.0f;
}

// Every key is present in each answer for a found node, with null where nothing applies, so a
// reader need not test for missing fields.
json NodeState(Node* n) {
    json out = {{"found", true}, {"active", n->activeSelf()}, {"visible", n->IsVisible()}};
    // This may be the text of a node further down, so for a node without a picture both "text" and
    // "color" can describe its caption.
    const Text* text = TextOf(n);
    out["text"] = text ? json(text->text) : json(nullptr);
    out["interactable"] = Interactable(n);
    // A picture on the node takes priority over text, so a button with a background reports the
    // background's colour and not the caption's.
    if (auto* img = n->Get<Image>()) {
        out["color"] = img->color.ToHex();
        out["image"] = img->sprite;
    } else if (auto* raw = n->Get<RawImage>()) {
        out["color"] = raw->color.ToHex();
        out["image"] = raw->texture;
    } else if (text) {
        out["color"] = text->color.ToHex();
        out["image"] = nullptr;
    } else {
        out["color"] = nullptr;
        out["image"] = nullptr;
    }
    // Position and scale are relative to the parent, so moving a parent does not change these
    // numbers.
    out["x"] = Round(n->localPosition.x);
    out["y"] = Round(n->localPosition.y);
    out["sx"] = Round(n->localScale.x);
    out["sy"] = Round(n->localScale.y);
    // One field serves several controls, and the more specific one is asked first. A slider that
    // also has an Image reports its slider value, not the picture's fill amount.
    if (auto* s = n->Get<Slider>())
        out["value"] = Round(s->value());
    else if (auto* t = n->Get<Toggle>())
        out["value"] = t->isOn() ? 1 : 0;
    else if (auto* sc = n->Get<ScrollRect>())
        out["value"] = Round(sc->verticalNormalizedPosition());
    else if (auto* img = n->Get<Image>())
        out["value"] = Round(img->fillAmount);
    else
        out["value"] = nullptr;
    return out;
}

// The two arrays run in parallel: names[i] belongs to the number open[i].
json Views() {
    json open = json::array();
    json names = json::array();
    for (ViewDef def : ViewManager::Ins().openViews()) {
        open.push_back(static_cast<int>(def));
        names.push_back(std::string(ViewDefName(def)));
    }
    return {{"ok", true}, {"open", open}, {"names", names}};
}

json NodeRequest(const json& req) {
    json error;
    Node* frame = RequestFrame(req, error);
    if (!frame) return error;
    std::string label;
    Node* n = RequestNode(req, frame, error, label);
    // Must come before `n` is used: a null node with an error is a bad request, while a null node
    // without one is a valid answer of "found": false, which lets a caller check that something is
    // absent.
    if (!error.is_null()) return error;
    json out = n ? NodeState(n) : json{{"found", false}};
    out["ok"] = true;
    return out;
}

// Lists hidden and inactive nodes too, with flags to tell them apart.
json Tree(const json& req) {
    json error;
    Node* frame = RequestFrame(req, error);
    if (!frame) return error;
    json nodes = json::array();
    frame->Walk([&](Node* n) {
        // The root is left out of the list, but returning true lets the walk go on to its
        // children.
        if (n == frame) return true;
        // Only the node's own text, unlike the "node" command, so a caption is listed once at its
        // own node and not again at the button above it.
        const Text* text = n->Get<Text>();
        json entry = {{"path", n->PathFrom(frame)},
                      {"name", n->name()},
                      {"active", n->activeSelf()},
                      {"visible", n->IsVisible()},
                      {"text", text ? json(text->text) : json(nullptr)},
                      {"interactable", Interactable(n)},
                      {"button", n->Get<Button>() != nullptr || n->Get<Toggle>() != nullptr}};
        // What a picture shows, so a tool can tell a control that changed only a picture.
        if (const Image* img = n->Get<Image>()) {
            entry["image"] = img->sprite;
            entry["color"] = img->color.ToHex();
        }
        nodes.push_back(std::move(entry));
        return true;
    });
    return {{"ok", true}, {"nodes", nodes}};
}

// The checks run from existence to kind, visibility and enabled state, so the error names the
// first obstacle. On a node with both controls the Button is used.
json Click(const json& req) {
    json error;
    Node* frame = RequestFrame(req, error);
    if (!frame) return error;
    std::string label;
    Node* n = RequestNode(req, frame, error, label);
    if (!error.is_null()) return error;
    if (!n) return ControlRequests::Error("no node " + label);
    auto* button = n->Get<Button>();
    auto* toggle = button ? nullptr : n->Get<Toggle>();
    if (!button && !toggle) return ControlRequests::Error(label + " is not a button");
    if (!n->IsVisible()) return ControlRequests::Error(label + " is hidden");
    if (!(button ? button->interactable : toggle->interactable))
        return ControlRequests::Error(label + " is not interactable");
    // The control itself can still refuse, and that is reported as an error, so an "ok" answer
    // means the click was taken.
    const bool ran = button ? button->Click() : toggle->Click();
    if (!ran) return ControlRequests::Error(label + " did not take the click");
    return {{"ok", true}};
}

json Drag(const json& req) {
    json error;
    Node* frame = RequestFrame(req, error);
    if (!frame) return error;
    std::string label;
    Node* n = RequestNode(req, frame, error, label);
    if (!error.is_null()) return error;
    if (!n) return ControlRequests::Error("no node " + label);
    auto dy = req.find("dy");
    if (dy == req.end() || !dy->is_number()) return ControlRequests::Error("missing number \"dy\"");
    ScrollRect* scroll = nullptr;
    // Starts at the named node and climbs, so naming a row is enough to move the list around it.
    // With nested lists the innermost one moves.
    for (Node* at = n; at && !scroll; at = at->parent()) scroll = at->Get<ScrollRect>();
    if (!scroll) return ControlRequests::Error(label + " is not in a scroll list");
    if (!n->IsVisible()) return ControlRequests::Error(label + " is hidden");
    // A whole gesture runs inside one request, so no drag is left open between frames. The "y" in
    // the answer is read after EndDrag and so shows where the content stands then.
    scroll->BeginDrag();
    scroll->Drag({0, dy->get<float>()});
    scroll->EndDrag();
    json out = {{"ok", true}};
    if (scroll->content) out["y"] = Round(scroll->content->localPosition.y);
    return out;
}

json Key(const json& req) {
    const std::string key = req.value("key", "");
    if (key != "back") return ControlRequests::Error("unknown key \"" + key + "\" (only \"back\")");
    Engine::Ins().PostBackKey();
    return {{"ok", true}};
}

// The event name is checked before the clock is touched, so a misspelt event leaves the time as it
// was.
json Lifecycle(const json& req) {
    const std::string event = req.value("event", "");
    if (event != "pause" && event != "resume" && event != "quit")
        return ControlRequests::Error("unknown lifecycle event \"" + event + "\" (pause, resume or quit)");
    // Time moves before the event is posted, so {"event":"resume","advance_s":90} acts like a
    // return after 90 seconds away. Fractions round to whole seconds, halves away from zero: 2.5
    // becomes 3.
    if (auto adv = req.find("advance_s"); adv != req.end()) {
        if (!adv->is_number()) return ControlRequests::Error("\"advance_s\" is not a number");
        Engine::Ins().AdvanceWallClock(static_cast<std::int64_t>(std::llround(adv->get<double>())));
    }
    Engine& engine = Engine::Ins();
    if (event == "pause")
        engine.PostPause(true);
    else if (event == "resume")
        engine.PostPause(false);
    else
        engine.PostQuit();
    return {{"ok", true}};
}

json FromProvider(const ControlRequests::Provider& p, const char* what) {
    if (!p) return ControlRequests::Error(std::string(what) + " is not available");
    std::string error;
    std::string text = p(error);
    if (!error.empty()) return ControlRequests::Error(error);
    // Parsing without exceptions gives a discarded value for malformed text. That is not an object
    // either, so one test covers both bad text and a wrong type.
    json out = json::parse(text, nullptr, false);
    if (!out.is_object()) return ControlRequests::Error(std::string(what) + " gave no object");
    // Written last, so it replaces any "ok" the provider supplied: {"uid":7} becomes
    // {"ok":true,"uid":7}.
    out["ok"] = true;
    return out;
}

json Prefs() {
    json prefs = json::parse(PlayerPrefs::ToJson(), nullptr, false);
    // Unreadable preferences are answered as an empty object and the request still succeeds.
    if (prefs.is_discarded()) prefs = json::object();
    return {{"ok", true}, {"prefs", prefs}};
}

json Screenshot(const json& req) {
    // The name needs at least one character before the extension: "a.png" passes, ".png" does not.
    // The length test also comes first because size() - 4 would wrap around for shorter names. The
    // comparison is case-sensitive, so "a.PNG" is refused.
    const std::string file = req.value("file", "");
    // A screenshot is a PNG; refusing other names keeps the channel from overwriting any file.
    if (file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0)
        return ControlRequests::Error("\"file\" must name a .png file");
    // When a window exists its result is final; a failed save does not fall back to the hook.
    if (IWindowBackend* window = Engine::Ins().window()) {
        if (!window->SaveScreenshot(file)) return ControlRequests::Error("screenshot failed (see the log)");
        return {{"ok", true}, {"file", file}};
    }
    if (!hooks().screenshot)
        return ControlRequests::Error("no window and no off-screen renderer for a screenshot");
    std::string error;
    if (!hooks().screenshot(file, error))
        return ControlRequests::Error(error.empty() ? "screenshot failed" : error);
    return {{"ok", true}, {"file", file}};
}

}  // namespace

// Each setter replaces the earlier hook, and passing an empty function disconnects it again.
void ControlRequests::SetPlayerProvider(Provider p) {
    hooks().player = std::move(p);
}
void ControlRequests::SetAnalyticsProvider(Provider p) {
    hooks().analytics = std::move(p);
}
void ControlRequests::SetScreenshotHandler(ScreenshotFn fn) {
    hooks().screenshot = std::move(fn);
}

json ControlRequests::Error(const std::string& text) {
    return {{"ok", false}, {"error", text}};
}

// "ok" tells whether the question made sense and "holds" gives its answer, so a waiting caller can
// tell "not yet" from a view name that can never match. With wantOpen false, a closed view gives
// "holds": true.
json ControlRequests::CheckView(const json& view, bool wantOpen) {
    std::optional<ViewDef> def = ViewOf(view);
    if (!def) return Error("unknown view " + Describe(view));
    return {{"ok", true}, {"holds", ViewManager::Ins().isShow(*def) == wantOpen}};
}

// Commands match exactly and in full. Malformed requests and unknown commands, which here include
// wait_view, are answered with an error object.
json ControlRequests::Handle(const json& req) {
    if (!req.is_object()) return Error("a request is one JSON object");
    auto cmdIt = req.find("cmd");
    if (cmdIt == req.end() || !cmdIt->is_string()) return Error("missing \"cmd\"");
    const std::string cmd = cmdIt->get<std::string>();
    if (cmd == "views") return Views();
    if (cmd == "node") return NodeRequest(req);
    if (cmd == "tree") return Tree(req);
    if (cmd == "click") return Click(req);
    if (cmd == "drag") return Drag(req);
    if (cmd == "key") return Key(req);
    if (cmd == "lifecycle") return Lifecycle(req);
    if (cmd == "player") return FromProvider(hooks().player, "player");
    if (cmd == "analytics") return FromProvider(hooks().analytics, "analytics");
    if (cmd == "log") return {{"ok", true}, {"text", Logger::Text()}};
    if (cmd == "prefs") return Prefs();
    if (cmd == "screenshot") return Screenshot(req);
    // Posts the same request as the "quit" lifecycle event, without the option to move the clock.
    if (cmd == "quit") {
        Engine::Ins().PostQuit();
        return {{"ok", true}};
    }
    return Error("unknown cmd \"" + cmd + "\"");
}

/*
 * Maps each identifier to one borrowed view, keeps the open identifiers in opening order, and
 * hangs view frames under layer canvases that are scene roots of the engine. Register makes a view
 * reachable; open and close then look it up by identifier and call the view's own open and close.
 * While a hidden view's open runs, its entry sits on the opening_ stack, so a close that arrives
 * before it is listed is recorded and carried out afterwards. closeAll and closeView go through
 * close too, so list and view change together.
 */
#include "ui/framework/ViewManager.h"

#include <algorithm>
#include <array>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "ui/framework/BaseEuiView.h"

void ViewManager::Init() {
    needPreload.clear();
    changeSceneClose.clear();
    enterFBClose.clear();
    freeResClose.clear();
    LoadCanvas();
}

void ViewManager::LoadCanvas() {
    constexpr std::array<LayoutUI, 5> kLayers{LayoutUI::Bg, LayoutUI::Main, LayoutUI::Popup,
                                              LayoutUI::Message, LayoutUI::Tips};
    Engine& engine = Engine::Ins();
    // A canvas is a scene root; one that is no longer (the scene was reset, as tests do) is
    // forgotten so the layer gets a new one instead of a dangling pointer.
    for (auto it = layDic.begin(); it != layDic.end();) {
        // The stored pointer is only compared with the live roots, never dereferenced, so this
        // works even when the canvas is already destroyed.
        bool alive = false;
        for (std::size_t i = 0; i < engine.RootCount() && !alive; ++i) alive = engine.Root(i) == it->second;
        it = alive ? std::next(it) : layDic.erase(it);
    }
    for (LayoutUI lay : kLayers) {
        if (layDic.count(lay)) return;
        const std::string name(LayoutUIName(lay));
        auto tpl = Resources::LoadTemplate("UI/Canvas/Canvas" + name);
        if (!tpl) {
            DebugLog::LogError("LoadCanvas error " + name);
            continue;
        }
        std::unique_ptr<Node> canvas = tpl->Instantiate();
        canvas->localScale = {1, 1};
        // The engine takes ownership here; layDic keeps a bare pointer, which the loop above
        // checks again on the next call.
        Node* root = engine.AddRoot(std::move(canvas));
        engine.DontDestroyOnLoad(root);
        layDic[lay] = root;
    }
}

Node* ViewManager::GetLayout(LayoutUI lay) const {
    auto it = layDic.find(lay);
    return it == layDic.end() ? nullptr : it->second;
}

void ViewManager::SetLayout(LayoutUI lay, IBaseView* view) {
    Node* canvas = GetLayout(lay);
    Node* frame = view ? view->Frame() : nullptr;
    // A frame already under this canvas is left where it is, so repeated calls do not detach and
    // re-add it.
    if (!canvas || !frame || frame->parent() == canvas) return;
    std::unique_ptr<Node> moved = frame->Detach();
    if (moved) canvas->AddChild(std::move(moved));
}

void ViewManager::Register(ViewDef key, IBaseView* view) {
    AssertMainThread("ViewManager::Register");
    if (!view || views.count(key)) return;
    // Stored before addToParent runs, so a lookup made from inside that call already finds the
    // view.
    views[key] = view;
    view->addToParent();
}

// Drops only the map entry; unlike unregisterIf, it leaves the identifier in opens.
void ViewManager::unregister(ViewDef key) {
    views.erase(key);
}

void ViewManager::unregisterIf(ViewDef key, const IBaseView* view) {
    auto it = views.find(key);
    // After destroy has put view B under the key of view A, a late call from A finds B here and
    // must not remove it.
    if (it == views.end() || it->second != view) return;
    views.erase(it);
    opens.erase(std::remove(opens.begin(), opens.end(), key), opens.end());
}

void ViewManager::destroy(ViewDef key, IBaseView* newView) {
    if (IBaseView* old = getView(key)) {
        // The key is freed first: getView no longer returns the old view while it is torn down,
        // and Register, which ignores taken keys, accepts the new one. A null newView just leaves
        // the key empty.
        unregister(key);
        old->destroy();
    }
    Register(key, newView);
}

IBaseView* ViewManager::getView(ViewDef key) const {
    auto it = views.find(key);
    return it == views.end() ? nullptr : it->second;
}

IBaseView* ViewManager::open(ViewDef key, const ViewParams& param) {
    AssertMainThread("ViewManager::open");
    IBaseView* view = getView(key);
    if (!view) return nullptr;
    // The first element is held as exactly IBaseView*, the type ViewParam must be asked for, and
    // the second is a copy of the caller's whole list, nested and not spliced in.
    const ViewParams args{std::any(view), std::any(param)};
    // A view already showing just receives the new parameters and keeps its place in opens.
    if (view->isShow()) {
        view->open(args);
    } else {
        view->addToParent();
        opening_.push_back({key, false, {}});
        view->open(args);
        // A view may open others from inside its own open. Those calls push and pop above this
        // entry, so the last element is this call's own again.
        const Opening done = std::move(opening_.back());
        opening_.pop_back();
        if (done.closedMeanwhile) {
            // The view refused its parameters and closed itself while opening: it was not in
            // the open list yet, so finish that close here instead of leaving it open.
            view->close(done.closeParam);
            return view;
        }
        // The identifier can still be listed although its view was hidden, for example after
        // destroy swapped the view; it then keeps its one entry and its old position.
        if (std::find(opens.begin(), opens.end(), key) == opens.end()) opens.push_back(key);
    }
    view->setViewTop();
    return view;
}

IBaseView* ViewManager::open(std::int32_t key, const ViewParams& param) {
    return open(static_cast<ViewDef>(key), param);
}

void ViewManager::close(ViewDef key, const ViewParams& param) {
    AssertMainThread("ViewManager::close");
    auto it = std::find(opens.begin(), opens.end(), key);
    if (it == opens.end()) {
        // The view may be in the middle of its own open and not listed yet. Marking the entry lets
        // open finish the close; if close is called several times, the last parameters win.
        for (Opening& o : opening_) {
            if (o.key == key) {
                o.closedMeanwhile = true;
                o.closeParam = param;
            }
        }
        return;
    }
    IBaseView* view = getView(key);
    if (!view) return;
    // Removed before the view's close runs, so a nested close of the same key finds nothing listed
    // and does not recurse.
    opens.erase(it);
    view->close(param);
}

void ViewManager::close(std::int32_t key, const ViewParams& param) {
    close(static_cast<ViewDef>(key), param);
}

bool ViewManager::isShow(ViewDef key) const {
    return std::find(opens.begin(), opens.end(), key) != opens.end();
}

bool ViewManager::isShow(std::int32_t key) const {
    return isShow(static_cast<ViewDef>(key));
}

void ViewManager::closeAll() {
    // Takes the front afresh on each pass because a closing view may open or close others, which
    // would invalidate an iterator. Views opened meanwhile are closed as well.
    while (!opens.empty()) {
        const ViewDef first = opens.front();
        close(first, {});
        // An open id without a view would never leave the list.
        if (!opens.empty() && opens.front() == first) opens.erase(opens.begin());
    }
}

void ViewManager::clear() {
    // Views must be closed while they are still in the map, since close finds them there.
    closeAll();
    views.clear();
}

void ViewManager::closeView(const IBaseView* view, const ViewParams& param) {
    for (const auto& [key, v] : views) {
        if (v == view) {
            close(key, param);
            // Leaves at once: the closing view may unregister itself, which would invalidate the
            // loop's iterator.
            return;
        }
    }
}

void ViewManager::closeChangeSceneUI() {
    for (ViewDef key : std::vector<ViewDef>(changeSceneClose)) close(key, {});
}

void ViewManager::closeEnterFBUI() {
    for (ViewDef key : std::vector<ViewDef>(enterFBClose)) close(key, {});
}

std::string ViewManager::getSkin(const std::string&) const {
    return {};
}

std::vector<ViewDef> ViewManager::registeredViews() const {
    std::vector<ViewDef> out;
    for (const auto& entry : views) out.push_back(entry.first);
    return out;
}

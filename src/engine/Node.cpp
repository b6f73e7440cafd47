/*
 * Keeps a tree in which each parent owns its children through unique_ptr while each child holds a
 * raw pointer back. InsertChild and Detach are where the two links are set and cleared, so they
 * must change them together. Visibility, position, scale and stretched size are not cached: each
 * query walks or recurses up the parent chain, so a change to an ancestor shows at once. Tree
 * edits first climb to the topmost node and check the thread only if that node is a scene root.
 * Cloning runs in two passes, first copying the subtree, then redirecting references between its
 * nodes.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace {

// Debug builds: a change to the scene's tree off the main thread stops with the fix.
void AssertSceneOnMainThread(const Node* n, const char* what) {
    const Node* top = n;
    while (top->parent()) top = top->parent();
    if (top->IsSceneRoot()) AssertMainThread(what);
}

}  // namespace

Node::Node(std::string name) : name_(std::move(name)) {}

// After this body, components_ is destroyed before children_ because it is declared later, so a
// component's destructor runs while the node's children still exist.
Node::~Node() {
    // A tween keeps a raw pointer to its node; it must not outlive it.
    Tween::KillAll(this);
}

Node* Node::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
    return InsertChild(children_.size(), std::move(child));
}

Node* Node::InsertChild(std::size_t index, std::unique_ptr<Node> child) {
    AssertSceneOnMainThread(this, "Node::AddChild");
    if (!child) return nullptr;
    if (child->parent_) {
        DebugLog::LogError("Node::AddChild: \"" + child->name_ + "\" already has a parent");
        return nullptr;
    }
    // An index past the end means append: with 3 children, index 9 becomes 3.
    index = std::min(index, children_.size());
    child->parent_ = this;
    // Taken before the move below, which leaves `child` empty.
    Node* raw = child.get();
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    return raw;
}

Node* Node::AddChild(std::string name) {
    return AddChild(std::make_unique<Node>(std::move(name)));
}

// The parent's list and this node's parent_ must agree, because the search result is used without
// a check for "not found".
std::unique_ptr<Node> Node::Detach() {
    AssertSceneOnMainThread(this, "Node::Detach");
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    // Ownership moves out before the erase; erasing the filled slot would delete this node while
    // its own method is still running.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

void Node::Destroy() {
    AssertSceneOnMainThread(this, "Node::Destroy");
    if (parent_) {
        // The returned owner is reset at once, which deletes `this`, so no member may be touched
        // from here on.
        Detach().reset();
        return;
    }
    if (auto owned = Engine::Ins().DetachRoot(this)) return;  // destroyed here
    // A node with neither a parent nor a root entry belongs to whoever holds its unique_ptr, and
    // deleting it here would free it twice.
    DebugLog::LogError("Node::Destroy: \"" + name_ +
                       "\" has no parent and is not a scene root; not destroyed");
}

// Linear search. A node without a parent also gives 0, so 0 alone does not prove that it is a
// first child.
std::size_t Node::SiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

void Node::SetSiblingIndex(std::size_t index) {
    AssertSceneOnMainThread(this, "Node::SetSiblingIndex");
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::size_t from = SiblingIndex();
    // The list holds at least this node, so size() - 1 cannot wrap below zero.
    index = std::min(index, siblings.size() - 1);
    if (from == index) return;
    // `index` is the final position, counted after the removal. Moving A to 2 in [A, B, C, D]
    // leaves [B, C, D], then inserts at 2 to give [B, C, A, D].
    std::unique_ptr<Node> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void Node::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->children_.size() - 1);
}

// For "a/b" the first pass finds child "a" and the second looks for "b" below it. There is no
// backtracking: if two siblings are named "a", only the first is searched. Inactive nodes are
// found too.
Node* Node::FindDirect(std::string_view nameOrPath) const {
    const Node* cur = this;
    while (cur) {
        std::size_t slash = nameOrPath.find('/');
        std::string_view part = nameOrPath.substr(0, slash);
        const Node* next = nullptr;
        for (auto& c : cur->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (slash == std::string_view::npos) return const_cast<Node*>(next);
        cur = next;
        nameOrPath.remove_prefix(slash + 1);
    }
    return nullptr;
}

std::string Node::PathFrom(const Node* root) const {
    // The descendant test guarantees that the climb below meets `root` before it runs into a null
    // parent.
    if (!root || this == root || !IsDescendantOf(root)) return {};
    std::vector<const Node*> chain;
    // Collected from this node upwards, hence the reverse walk when the names are joined.
    for (const Node* n = this; n != root; n = n->parent_) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name_;
    }
    return path;
}

// Strict: a node is not its own descendant.
bool Node::IsDescendantOf(const Node* ancestor) const {
    if (!ancestor) return false;
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

bool Node::IsVisible() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

// `size` and localRotation are left as they were; EffectiveSize ignores `size` while the node is
// stretched and has a parent.
void Node::StretchToParent() {
    stretch = true;
    stretchOffsets = {0, 0, 0, 0};
    localScale = {1, 1};
    localPosition = {0, 0};
}

// Recurses because the parent may be stretched itself. In a 1080 x 1920 parent, offsets of left
// 40, bottom 100, right 40 and top 200 give 1000 x 1620.
Vec2 Node::EffectiveSize() const {
    if (!stretch || !parent_) return size;
    Vec2 p = parent_->EffectiveSize();
    return {p.x - (stretchOffsets.x + stretchOffsets.z), p.y - (stretchOffsets.y + stretchOffsets.w)};
}

Vec2 Node::WorldPosition() const {
    // A root is the origin of the canvas, so its own localPosition is ignored, although WorldScale
    // does include its scale.
    if (!parent_) return {0, 0};
    Vec2 base = parent_->WorldPosition();
    Vec2 s = parent_->WorldScale();
    Vec2 local = localPosition;
    // Left 40 and right 0 shift the centre by +20 in x; bottom 100 and top 200 shift it by -50 in
    // y.
    if (stretch) {
        // Unequal offsets move the stretched rectangle's centre.
        local.x += (stretchOffsets.x - stretchOffsets.z) / 2;
        local.y += (stretchOffsets.y - stretchOffsets.w) / 2;
    }
    // The offset is scaled by the parent's world scale, not by this node's own. Rotation plays no
    // part.
    return {base.x + s.x * local.x, base.y + s.y * local.y};
}

Vec2 Node::WorldScale() const {
    Vec2 s = localScale;
    for (const Node* n = parent_; n; n = n->parent_) {
        s.x *= n->localScale.x;
        s.y *= n->localScale.y;
    }
    return s;
}

bool Node::ContainsWorldPoint(Vec2 p) const {
    Vec2 c = WorldPosition();
    Vec2 s = WorldScale();
    Vec2 sz = EffectiveSize();
    // fabs keeps the half extents positive under a mirroring scale: width 200 at scale -0.5 gives
    // 50. Points on the edge count as inside.
    float hw = std::fabs(sz.x * s.x) / 2;
    float hh = std::fabs(sz.y * s.y) / 2;
    return std::fabs(p.x - c.x) <= hw && std::fabs(p.y - c.y) <= hh;
}

Component* Node::AttachComponent(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    c->node_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Runs last, so OnAttach can already use node() and find the component through Get. `raw`
    // stays valid even if OnAttach adds components and the vector reallocates.
    raw->OnAttach();
    return raw;
}

void Node::RemoveComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end()) return;
    // The component leaves the list first and is destroyed when `owned` goes out of scope, so its
    // destructor no longer finds itself among the node's components. An unknown pointer is
    // ignored.
    std::unique_ptr<Component> owned = std::move(*it);
    components_.erase(it);
}

namespace {

// Copies `src` and its subtree, recording original -> copy in `map` for the second pass in Clone.
// `persistent` and the scene root flag keep their defaults.
std::unique_ptr<Node> CloneInto(const Node& src, std::unordered_map<const Node*, Node*>& map) {
    auto copy = std::make_unique<Node>(src.name());
    map[&src] = copy.get();
    copy->SetActive(src.activeSelf());
    copy->localPosition = src.localPosition;
    copy->localScale = src.localScale;
    copy->localRotation = src.localRotation;
    copy->size = src.size;
    copy->stretch = src.stretch;
    copy->stretchOffsets = src.stretchOffsets;
    for (std::size_t i = 0; i < src.ComponentCount(); ++i) {
        // Components are attached before the children are copied, so OnAttach on a copy sees no
        // children and no parent yet. A component whose Clone gives null is left out.
        if (auto c = src.ComponentAt(i)->Clone()) copy->AttachComponent(std::move(c));
    }
    for (std::size_t i = 0; i < src.ChildCount(); ++i) copy->AddChild(CloneInto(*src.Child(i), map));
    return copy;
}

}  // namespace

std::unique_ptr<Node> Node::Clone() const {
    std::unordered_map<const Node*, Node*> map;
    auto copy = CloneInto(*this, map);
    // A scroll view's content is a node of the copied subtree, not of the original.
    for (auto& [orig, dup] : map) {
        for (std::size_t i = 0; i < orig->ComponentCount(); ++i) {
            auto* src = dynamic_cast<ScrollRect*>(orig->ComponentAt(i));
            if (!src || !src->content) continue;
            auto* dst = dup->Get<ScrollRect>();
            // Content outside the copied subtree is not in the map, and the copy's pointer then
            // stays as the component's own Clone left it.
            auto hit = map.find(src->content);
            if (dst && hit != map.end()) dst->content = hit->second;
        }
    }
    return copy;
}

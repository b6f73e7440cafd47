#pragma once
// Scene and interface node tree. Main thread only.
//
// A node has a name, ordered children (owned), an active flag, a local transform in design
// units (canvas 1080 x 1920, origin at the parent's centre, +y up), a size, and components.
// A node is visible when it and all its ancestors are active.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Math.h"

class Node;

// Base of everything attached to a node. A component is owned by its node.
class Component {
  public:
    virtual ~Component() = default;
    Node* node() const { return node_; }
    // Deep copy for Node::Clone; the copy is attached to another node afterwards.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Called once when attached to a node.
    virtual void OnAttach() {}

  private:
    friend class Node;
    Node* node_ = nullptr;
};

class Node {
  public:
    explicit Node(std::string name = {});
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // ---- tree
    Node* parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    Node* Child(std::size_t index) const;
    // Appends (or inserts) a child and returns it; the child must not have a parent.
    Node* AddChild(std::unique_ptr<Node> child);
    Node* InsertChild(std::size_t index, std::unique_ptr<Node> child);
    // Convenience: a new empty child with that name.
    Node* AddChild(std::string name);
    // Detaches this node from its parent and hands it to the caller (null if it had none).
    std::unique_ptr<Node> Detach();
    // Detaches and destroys this node; `this` is dangling afterwards.
    void Destroy();
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    // A direct child of that name; a name containing "/" is a relative path of direct children.
    Node* FindDirect(std::string_view nameOrPath) const;
    // Names from just below `root` down to this node joined by "/" (empty when not under root).
    std::string PathFrom(const Node* root) const;
    bool IsDescendantOf(const Node* ancestor) const;
    // Whether this node is one of the engine's scene roots (Engine::AddRoot).
    bool IsSceneRoot() const { return sceneRoot_; }

    // ---- state
    bool activeSelf() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    // Active in the hierarchy: this node and every ancestor are active.
    bool IsVisible() const;
    // Nodes marked persistent survive Engine::ReloadScene (only meaningful on scene roots).
    bool persistent = false;

    // ---- transform (local, design units)
    Vec2 localPosition{0, 0};
    Vec2 localScale{1, 1};
    float localRotation = 0;  // degrees, counter-clockwise
    Vec2 size{0, 0};
    // Stretch: when set, size follows the parent's size minus the offsets (left, bottom, right, top).
    bool stretch = false;
    Vec4 stretchOffsets{0, 0, 0, 0};
    // Fills the parent: stretch on, offsets zero, scale 1, position zero.
    void StretchToParent();
    // Size after applying stretch.
    Vec2 EffectiveSize() const;
    // Centre of this node in canvas coordinates (origin at the root's centre, +y up), and the
    // product of the scales from the root down.
    Vec2 WorldPosition() const;
    Vec2 WorldScale() const;
    // Whether a canvas point lies inside this node's rectangle (rotation ignored).
    bool ContainsWorldPoint(Vec2 p) const;

    // ---- components
    template <class T>
    T* Get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T, class... Args>
    T* Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* GetOrAdd() {
        if (T* t = Get<T>()) return t;
        return Add<T>();
    }
    Component* AttachComponent(std::unique_ptr<Component> c);
    void RemoveComponent(Component* c);
    std::size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(std::size_t i) const { return components_[i].get(); }

    // Independent deep copy of this subtree (components included), with no parent.
    std::unique_ptr<Node> Clone() const;

    // Depth-first walk (pre-order), by index so the callee may add children to nodes not yet
    // visited. Return false from fn to stop the walk.
    template <class Fn>
    bool Walk(Fn&& fn) {
        if (!fn(this)) return false;
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (!children_[i]->Walk(fn)) return false;
        return true;
    }

  private:
    std::string name_;
    Node* parent_ = nullptr;  // borrowed
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    // Set while this node is one of the engine's scene roots. Trees outside the scene may be
    // built on any thread; the scene itself is main-thread only.
    bool sceneRoot_ = false;
    friend class Engine;
};

#pragma once
// Child lookup in interface templates by name. Main thread only.
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Node.h"

class ObjUtils {
  public:
    // The first node named `name` below `node`: a direct child of that name first (a name with
    // "/" is a relative path of direct children); otherwise each child's subtree in child
    // order, by the same rule. Null when nothing matches.
    static Node* FindChild(Node* node, std::string_view name);
    // The component T on the node FindChild finds (T = Node gives the node itself).
    template <class T>
    static T* FindChild(Node* node, std::string_view name) {
        Node* n = FindChild(node, name);
        if (!n) return nullptr;
        if constexpr (std::is_same_v<T, Node>)
            return n;
        else
            return n->Get<T>();
    }
    // Names from just below `root` down to `node`, joined by "/".
    static std::string GetPath(const Node* node, const Node* root);
};

#include "ui/framework/ObjUtils.h"

Node* ObjUtils::FindChild(Node* node, std::string_view name) {
    if (!node || name.empty()) return nullptr;
    if (Node* direct = node->FindDirect(name)) return direct;
    // By index, re-reading the count, as every walk of the tree does.
    for (std::size_t i = 0; i < node->ChildCount(); ++i)
        if (Node* hit = FindChild(node->Child(i), name)) return hit;
    return nullptr;
}

std::string ObjUtils::GetPath(const Node* node, const Node* root) {
    if (!node) return {};
    return node->PathFrom(root);
}

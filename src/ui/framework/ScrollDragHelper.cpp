/*
 * Tracks entries and gives each non-null one a ScrollDrag; the clean-up methods all empty the list
 * and differ in what they do to those components.
 */
#include "ui/framework/ScrollDragHelper.h"

#include "ui/framework/ScrollDrag.h"

void ScrollDragHelper::Setup() {
    if (!node()) return;
    // Configured entries suppress the child scan. GetOrAdd keeps a repeated Setup from adding a
    // second ScrollDrag.
    if (entries.empty())
        for (std::size_t i = 0; i < node()->ChildCount(); ++i) entries.push_back(node()->Child(i));
    for (Node* n : entries)
        if (n) n->GetOrAdd<ScrollDrag>();
}

void ScrollDragHelper::PushChildAddDragComponent(Node* n) {
    if (!n) return;
    entries.push_back(n);
    n->GetOrAdd<ScrollDrag>();
}

// The entries keep their ScrollDrag as it is.
void ScrollDragHelper::CleanChild() {
    entries.clear();
}

void ScrollDragHelper::CleanChildIgnoreComponent() {
    for (Node* n : entries)
        if (auto* d = n ? n->Get<ScrollDrag>() : nullptr) d->enabled = false;
    entries.clear();
}

void ScrollDragHelper::CleanChildDestroyComponent() {
    for (Node* n : entries)
        if (auto* d = n ? n->Get<ScrollDrag>() : nullptr) n->RemoveComponent(d);
    entries.clear();
}

#pragma once
// Put on a template where draggable entries sit in a scroll list: when it starts, gives each
// configured entry (or every direct child when none is configured) a ScrollDrag.
// Main thread only.
#include <vector>

#include "engine/Behaviour.h"

class ScrollDragHelper : public Behaviour {
  public:
    std::vector<Node*> entries;  // borrowed; children of the list's content

    void Start() override { Setup(); }
    void Setup();
    void PushChildAddDragComponent(Node* node);
    // Empty the entry list; the latter two switch the entries' ScrollDrag off or remove it.
    void CleanChild();
    void CleanChildIgnoreComponent();
    void CleanChildDestroyComponent();
};

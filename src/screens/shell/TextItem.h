#pragma once
// One rising floating message: a copy of the view's hidden template that climbs 5 units a
// frame for one second, then hides and hands itself back to the view's pool.
// Main thread only. Owned by UIFloatingView; its per-frame action holds it weakly.
#include <functional>
#include <memory>
#include <string>

class Node;

class TextItem {
  public:
    // Copies `tmpl` under `parent` at scale 1, hidden, and registers the per-frame rise.
    static std::shared_ptr<TextItem> Create(Node* tmpl, Node* parent);

    // Shows `text` at the centre and starts rising; `finish` runs with this item when done.
    void Floating(const std::string& text, std::function<void(TextItem*)> finish);
    // One frame of `dt` seconds (does nothing while hidden).
    void Update(float dt);

    Node* entity = nullptr;  // the text node, owned by `parent`
    Node* parent = nullptr;
    float timer = 1;  // seconds left; 1 while idle
    std::function<void(TextItem*)> action;
    float y = 0;

    static constexpr float kRisePerFrame = 5;
};

#pragma once
// One barrage row: a short notice (portrait, name, prop picture) that flies across the question
// area when a player fires a prop. Made on demand by UIBattleView from its template and reused;
// hiding is the only removal. Main thread only.
#include <memory>

#include "engine/Math.h"

class Node;
class Player;

class BarrageItem {
  public:
    // `entity` is the copy (already under `parent`); the row starts hidden and joins APP's
    // per-frame actions for the rest of the run.
    BarrageItem(Node* entity, Node* parent);

    // Portrait, name and prop picture; placed at `position` (canvas coordinates) and shown.
    void UpdateItem(const Player& player, int propId, Vec2 position);
    // One frame of motion: a shown row moves 5 units right per frame once it has lived 0.05 s,
    // and hides when it reaches x 1000.
    void Move(float dt);

    Node* entity = nullptr;
    Node* parent = nullptr;
    Node* img_barage = nullptr;
    Node* txt_barage = nullptr;
    Node* img_barage_prop = nullptr;
    bool isShow = false;
    float time = 0;  // seconds shown, accumulated; never reset

  private:
    // The per-frame action outlives the row in APP's list; it holds this weakly.
    std::shared_ptr<BarrageItem*> self_;
};

// Canvas position of a node, and placing a node at a canvas position.
Vec2 CanvasPosition(const Node* node);
void SetCanvasPosition(Node* node, Vec2 position);

#pragma once
// One player's row in the battle's score list: portrait, name, live score, crown and a colour
// by place. A copy of the row template, made on demand by UIBattleView and reused.
// Main thread only.
#include <cstdint>

class BattlePlayer;
class Node;

class ScoreItem {
  public:
    // `entity` is the copy (already under `parent`); the row starts hidden.
    ScoreItem(Node* entity, Node* parent);

    // Shows the row for that player, portrait, frame and self mark included.
    void UpdateItem(const BattlePlayer& bp);
    // Score, name, crown and colour only.
    void UpdateData(const BattlePlayer& bp);
    // Moves the row to the end of its parent's children.
    void SetIndex();
    void Hide();

    Node* parent = nullptr;
    Node* entity = nullptr;
    // The row's player, by id: the model's records move when it sorts.
    std::int32_t playerId = 0;
    Node* btn_rival = nullptr;  // portrait
    Node* txt_rival_score = nullptr;
    Node* txt_rival_name = nullptr;
    Node* img_avater_rival = nullptr;  // frame
    Node* img_self = nullptr;
    Node* img_item_bg = nullptr;
    Node* img_huangguan = nullptr;  // crown
    bool isShow = false;
};

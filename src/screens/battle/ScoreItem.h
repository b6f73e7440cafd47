#pragma once
// One player's row in the battle's score list: portrait, name, live score, crown and a colour
// by place. A copy of the row template, made on demand by UIBattleView and reused.
// Main thread only.
#include <cstdint>
#include <string>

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
    // The "answered" mark: shown once the player's result for the question on screen arrived.
    void SetAnswered(bool on);
    // "+N" (and the props' effect) rising above the tile, then hidden.
    void ShowGain(const std::string& text);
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
    Node* img_rival_answered = nullptr;
    Node* txt_rival_answered = nullptr;
    Node* txt_rival_gain = nullptr;
    bool isShow = false;
};

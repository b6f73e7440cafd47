#pragma once
// One answer button of the battle: a copy of the answer template, coloured by its state.
// Made on demand by UIBattleView and reused for the life of the view. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

class Node;

enum class AnswerState : std::int32_t { normal = 0, Selected = 1, correct = 2, error = 3 };

class AnswerItem {
  public:
    using Handler = std::function<void(AnswerItem&)>;

    // `entity` is the copy (already under its parent); the item starts hidden.
    explicit AnswerItem(Node* entity);

    // Index, click handler and text; state normal; shown and enabled.
    void UpdateItem(int idx, const std::string& text, Handler handler);
    void ChangeState(AnswerState state);
    void SetEnable(bool flag);
    // What a tap does: the click sound, Selected, then the handler.
    void OnClick();

    Node* entity = nullptr;
    Node* item_btn = nullptr;  // btn_area
    Node* con_text = nullptr;  // txt_area
    Node* img_duihao = nullptr;
    Node* img_cuohao = nullptr;
    AnswerState currentState = AnswerState::normal;
    int index = 0;

  private:
    Handler handler_;
};

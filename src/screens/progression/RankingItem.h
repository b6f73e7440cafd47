#pragma once
// One row of the ranking list (place 4 onward): place, portrait, frame, name and score. Made
// from the view's hidden template and reused on every refresh. Main thread only.
#include "engine/Node.h"
#include "net/http/PlayerServiceRecords.h"

class RankingItem {
  public:
    RankingItem(Node* entity, Node* parent);

    void UpdateUI(const RankReceiveData& rank, int place);

    Node* entity = nullptr;
    Node* parent = nullptr;
    RankReceiveData rank;
    Node* img_level_icon = nullptr;   // place 1
    Node* img_level_icon1 = nullptr;  // place 2
    Node* img_level_icon2 = nullptr;  // place 3
    Node* img_player_icon = nullptr;
    Node* img_avater = nullptr;
    Node* img_bg = nullptr;
    Node* txt_level_text = nullptr;
    Node* txt_player_name = nullptr;
    Node* txt_player_score = nullptr;
};

#pragma once
// One row of the friends list: portrait (a button that opens the friend's profile), frame,
// name and online state. Made from the view's hidden template and reused on every refresh.
// Main thread only.
#include <memory>

#include "engine/Node.h"

class Player;

class ConItem {
  public:
    ConItem(Node* entity, Node* parent);

    void UpdateUI(const std::shared_ptr<Player>& friendPlayer);
    // Opens the friend's profile in place of the list.
    void OnClickPlayerICon();

    Node* entity = nullptr;
    Node* parent = nullptr;
    std::shared_ptr<Player> con;  // the friend shown
    Node* txt_player_name = nullptr;
    Node* btn_Player_icon = nullptr;
    Node* btn_item = nullptr;
    Node* btn_line_send = nullptr;
    Node* img_avater = nullptr;
    Node* img_online = nullptr;
    Node* img_offline = nullptr;
    Node* txt_online = nullptr;
    Node* txt_offline = nullptr;
    bool isOnline = true;
};

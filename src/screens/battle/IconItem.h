#pragma once
// One rival slot of the search screen: portrait, frame and name of a player in the room.
// One per child of the slot group, made when the view is built. Main thread only.
#include <memory>

class Node;
class Player;

class IconItem {
  public:
    // Every slot starts hidden.
    IconItem(Node* entity, Node* parent);

    // Remembers the player and shows the slot with their portrait, frame and name.
    void UpdateItem(std::shared_ptr<Player> p);
    // Hides the slot; the player stays remembered.
    void Hide();

    Node* entity = nullptr;
    Node* parent = nullptr;
    std::shared_ptr<Player> player;
    Node* nameTxt = nullptr;  // txt_kemp_name
    Node* img_kemp_icon_new = nullptr;
    Node* img_kemp_avater = nullptr;
    bool isShow = false;
};

#pragma once
// One entry of the item shop: an item's count, icon, name, price and buy button on its
// information face, and its description on the other face. Made from the view's hidden
// template and reused on every refresh. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>

#include "config/PropConfig.h"
#include "engine/Math.h"
#include "engine/Node.h"

class propItem {
  public:
    // Binds the nodes of `entity` (a copy of the template under `parent`), captions and buttons.
    propItem(Node* entity, Node* parent);

    // Shows item `id` held `count` times, on its information face.
    void UpdateItem(std::int32_t id, std::int32_t count);
    // Flips between the information face and the description face.
    void OnClickState();
    // Asks the player to confirm the purchase through the common prompt.
    void OnClickBuy();
    // Sends the purchase of item `id`; `action` runs on the main thread after a success.
    static void BuyProp(std::int32_t id, std::function<void()> action);

    std::int32_t id = 0;
    // A copy of the item-table row (absent when the table lacks it): the tables are refilled
    // at a restart, while the entries live on.
    std::optional<PropConfigItem> confi;
    Node* entity = nullptr;
    Node* parent = nullptr;
    Node* txt_name = nullptr;
    Node* trs_prop_info = nullptr;
    Node* trs_count = nullptr;
    Node* txt_count = nullptr;
    Node* trs_icon = nullptr;
    Node* img_bg_effect = nullptr;
    Node* img_icon = nullptr;
    Node* txt_summary1 = nullptr;
    Node* txt_summary2 = nullptr;
    Node* trs_buy_info = nullptr;
    Node* trs_gold = nullptr;
    Node* txt_gold_count = nullptr;
    Node* trs_buy_button = nullptr;
    Node* btn_buy = nullptr;
    Node* txt_buy = nullptr;
    Node* trs_state = nullptr;
    Node* btn_state = nullptr;
    Node* txt_state = nullptr;
    Node* btn_text_con = nullptr;
    Node* txt_content = nullptr;
    bool isBuy = true;  // the information face is shown

    // Whether the player's gold covers the item's price.
    bool CanAfford() const;

  private:
    void ShowFace(bool info);
    std::optional<Color> buyColour_;  // the Buy button's own tint
};

#pragma once
// One ability row of the profile: the ability's name and the shown player's value, as a number
// or as a rate bar. Built once per ability-table row when the profile view is made.
// Main thread only.
#include <string>

#include "config/AbilityConfig.h"
#include "engine/Node.h"

class Player;

class PowerItem {
  public:
    PowerItem(Node* entity, Node* parent, const AbilityConfigItem& config);

    // Shows `player`'s value of this ability.
    void UpdateItem(const Player& player);

    // A rate as the bar's caption: the smallest whole percent not below 100 * rate, and "%".
    static std::string Percent(double rate);

    Node* entity = nullptr;
    Node* parent = nullptr;
    Node* txt_power1 = nullptr;
    Node* txt_count_5 = nullptr;
    Node* sli_Slider1 = nullptr;
    Node* txt_count_1 = nullptr;
    AbilityConfigItem config;  // a copy: the tables are refilled at a restart
    const Player* player = nullptr;

  private:
    void ShowRate(int part, int whole);
};

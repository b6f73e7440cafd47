#pragma once
// Entries of the profile's medal and adornment pages: a picture button with a caption. A
// medal is tinted by whether the shown player has earned it; an adornment is a ranking level's
// portrait frame. Built once per table row when the profile view is made. Main thread only.
#include <string>
#include <string_view>

#include "config/AchievementConfig.h"
#include "config/RankingConfig.h"
#include "engine/Node.h"

class Player;

// Whether `player` has earned the medal of `row`; `previous` for a rule type the client
// does not know.
bool MedalEarned(const AchievementConfigItem& row, const Player& player, bool previous);

// The nodes both kinds of entry carry; binding them captions the entry, sets its picture and
// shows it.
class MedalEntry {
  public:
    MedalEntry(Node* entity, Node* parent, const std::string& caption, const std::string& icon,
               std::string_view folder);

    Node* entity = nullptr;
    Node* parent = nullptr;
    Node* img_heng = nullptr;
    Node* img_shu = nullptr;
    Node* txt_medal = nullptr;
    Node* btn_medal = nullptr;
    Node* btn_Image = nullptr;
};

class MedalItem : public MedalEntry {
  public:
    MedalItem(Node* entity, Node* parent, const AchievementConfigItem& config);

    // Evaluates the medal for `player` into isActive and tints the picture.
    void UpdateItem(const Player& player);

    AchievementConfigItem config;    // a copy: the tables are refilled at a restart
    const Player* player = nullptr;  // the player last evaluated
    bool isActive = false;
    // Whether the local player holds this medal (last evaluated for them, or announced); other
    // players' profiles change isActive only.
    bool selfEarned = false;
};

class AdornmentItem : public MedalEntry {
  public:
    AdornmentItem(Node* entity, Node* parent, const RankingConfigItem& config);

    RankingConfigItem config;
    const Player* player = nullptr;
};

#pragma once
// Helpers the progression screens share beyond ui/framework/ViewHelpers.h: tints, the PlayerInfo
// parameter and row placement in lists. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Node.h"
#include "ui/framework/ViewParams.h"

class Player;

namespace ProgressionUi {

// Where the profile's back button leads (its second parameter): the main menu, the friends list,
// or the ranking the profile was opened from.
constexpr int kProfileBackToMain = 0;
constexpr int kProfileBackToFriends = 1;
constexpr int kProfileBackToRanking = 2;

// Tints the node's Image ("#RRGGBB").
void SetColor(Node* node, std::string_view hex);
// The player a PlayerInfo parameter list names at `index`: a std::shared_ptr<Player> (kept
// alive by the profile while shown) or a Player* (which must outlive the run, like the local
// player or the ranking's cache). Null for anything else.
std::shared_ptr<Player> PlayerParam(const ViewParams& params, std::size_t index);

// Copies a hidden row template under `content` and returns the copy (hidden too), named after
// the template with "_" and `index` so that automation can address each row by path.
Node* CopyRow(Node* tpl, Node* content, std::size_t index);

// Puts `row` as entry `index` of a grid of `columns` columns, counted from the content's top
// edge, `gap` units apart.
void PlaceRow(Node* content, Node* row, std::size_t index, int columns = 1, float gap = 16);
// Sizes `content` to hold `count` entries of `row`'s size (at least `minHeight`), with its top
// edge at the top of its parent, so a scroll list reaches every entry.
void FitContent(Node* content, const Node* row, std::size_t count, float minHeight, int columns = 1,
                float gap = 16);

}  // namespace ProgressionUi

/*
 * Shows one ability of a player either as text or as a rate bar with a percent caption. The
 * constructor binds the nodes and picks the visible one from showtype; UpdateItem then picks the
 * value from type, sending the two rates through ShowRate and Percent.
 */
#include "screens/progression/PowerItem.h"

#include <cmath>

#include "config/AbilityConfig.h"
#include "config/RankingConfig.h"
#include "config/StrUtils.h"
#include "engine/Ui.h"
#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ViewHelpers.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

PowerItem::PowerItem(Node* node, Node* owner, const AbilityConfigItem& row)
    : entity(node), parent(owner), config(row) {
    auto find = [node](const char* name) { return BaseEuiView::FindChildIn(node, name); };
    txt_power1 = find("txt_power1");
    txt_count_5 = find("txt_count_5");
    sli_Slider1 = find("sli_Slider1");
    txt_count_1 = find("txt_count_1");
    SetText(txt_power1, StrUtils::GetStr(row.name));
    // Text shows for showtype 1 and 3, the bar for 2, and neither for other values. UpdateItem
    // goes by type alone, so a table row of type 3 or 4 needs showtype 2, or its rate goes to a
    // hidden bar.
    Show(txt_count_5, row.showtype == 1 || row.showtype == 3);
    Show(sli_Slider1, row.showtype == 2);
    Show(entity, true);
}

std::string PowerItem::Percent(double rate) {
    // Rounded first so that 2/3 (66.666...) gives 67 and an exact 0.29 gives 29, not 30 from
    // the float error of 100 * 0.29.
    const double scaled = std::round(rate * 100.0 * 1e6) / 1e6;
    // Rounding up keeps a small share from reading 0%: 1 of 300 scales to 0.333333 and shows 1%.
    // Likewise 299 of 300 shows 100%.
    return std::to_string(static_cast<long long>(std::ceil(scaled))) + "%";
}

void PowerItem::ShowRate(int part, int whole) {
    // With nothing counted yet the rate is 0 instead of a division by zero. The casts matter too,
    // as 2 / 3 in integers would be 0.
    const double rate = whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
    SetSlider(sli_Slider1, static_cast<float>(rate));
    SetFill(BaseEuiView::FindChildIn(sli_Slider1, "img_rate_fill"), static_cast<float>(rate));
    SetText(txt_count_1, Percent(rate));
}

void PowerItem::UpdateItem(const Player& shown) {
    player = &shown;
    switch (config.type) {
        case 1:
            SetText(txt_count_5, std::to_string(shown.Fight_Count()));
            break;
        case 2:
            SetText(txt_count_5, std::to_string(shown.TotalQuestions()));
            break;
        case 3:
            ShowRate(shown.TotalReply(), shown.TotalQuestions());
            break;
        case 4:
            ShowRate(shown.VectoryCount(), shown.Fight_Count());
            break;
        case 5:
            SetText(txt_count_5, std::to_string(shown.CurrentRanking()));
            break;
        case 6:
            SetText(txt_count_5, std::to_string(shown.Fraction()));
            break;
        case 7:
            // A level without a ranking row leaves the text as it was.
            if (const RankingConfigItem* level = RankingConfig::Get(shown.RankLevel()))
                SetText(txt_count_5, StrUtils::GetStr(level->name));
            break;
        case 8:
            SetText(txt_count_5, std::to_string(shown.Streak()));
            break;
        default:
            break;
    }
}

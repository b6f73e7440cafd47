/*
 * Shows the ranking in three parts: the local player's own row, a podium for the first three
 * places and a list for the rest. UpdateUI fills all of them, keeping list rows between refreshes
 * and adding more when the ranking grows. A tap on a podium picture or a row ends in OnOpenInfo,
 * which turns the position into a player id, finds that player and swaps this view for the
 * profile.
 */
#include "screens/progression/UIRankingView.h"

#include <string>

#include "config/StrUtils.h"
#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "screens/progression/RankingModel.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

namespace {

constexpr const char* kIconFolder = "Texture/Icon/";
constexpr const char* kFrameFolder = "Texture/IconBox/";
// Places shown on the podium. It is also the offset between a list row and its position in the
// ranking.
constexpr std::size_t kPodium = 3;

// The ranking makes way for the profile, whose back button brings the ranking back.
void OpenProfile(Player* player) {
    // The number passed with the player becomes the profile's showType, which its back button
    // reads to return here.
    ViewManager::Ins().close(ViewDef::Ranking);
    ViewManager::Ins().open(ViewDef::PlayerInfo, {player, ProgressionUi::kProfileBackToRanking});
}

}  // namespace

void UIRankingView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    txt_title = Need("txt_title");
    btn_back = Need("btn_back");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_settlement_item = Need("trs_settlement_item");
    trs_icons = Need("trs_icons");
    img_kemp_icon = Need("img_kemp_icon");
    img_kemp_title = Need("img_kemp_title");
    txt_kemp_name = Need("txt_kemp_name");
    txt_kemp_score = Need("txt_kemp_score");
    img_kemp_avater = Need("img_kemp_avater");
    img_runner_up_icon = Need("img_runner_up_icon");
    img_runner_up_title = Need("img_runner_up_title");
    txt_runner_up_name = Need("txt_runner_up_name");
    txt_runner_up_score = Need("txt_runner_up_score");
    img_up_avater = Need("img_up_avater");
    img_third_icon = Need("img_third_icon");
    img_third_title = Need("img_third_title");
    txt_third_name = Need("txt_third_name");
    txt_third_score = Need("txt_third_score");
    img_third_avater = Need("img_third_avater");
    trs_self_item = Need("trs_self_item");
    txt_level_self = Need("txt_level_self");
    img_player_self = Need("img_player_self");
    txt_self_name = Need("txt_self_name");
    txt_self_score = Need("txt_self_score");
    img_self_avater = Need("img_self_avater");

    SetText(txt_title, StrUtils::GetStr(4));
    Show(trs_settlement_item, false);
    OnClick(btn_back, [this] {
        ViewManager::Ins().close(key);
        ViewManager::Ins().open(ViewDef::Main);
        ClickSound();
    });
    // The array order must match the ranking order, since the index is what OnOpenInfo receives: 0
    // is the first place, 2 the third.
    Node* podium[kPodium] = {img_kemp_icon, img_runner_up_icon, img_third_icon};
    for (std::size_t i = 0; i < kPodium; ++i) OnClick(podium[i], [this, i] { OnOpenInfo(i); });
}

void UIRankingView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    ViewManager::Ins().close(ViewDef::TopInfo);
}

// Opening this view closed the top bar, so each close brings it back, including the one made on
// the way to a profile.
void UIRankingView::close(const ViewParams& args) {
    BaseEuiView::close(args);
    ViewManager::Ins().open(ViewDef::TopInfo, {TopType::up});
}

// The own row comes from the local player and is filled before the ranking is checked, so it is
// current even when no ranking has arrived.
void UIRankingView::UpdateUI() {
    const Player& self = LocalPlayer();
    SetText(txt_self_name, self.Name());
    SetText(txt_self_score, std::to_string(self.Fraction()));
    SetText(txt_level_self, std::to_string(self.CurrentRanking()));
    SetImage(img_player_self, self.Icon(), kIconFolder);
    SetImage(img_self_avater, self.GetAvatarBox(), kFrameFolder);

    // Three things can be absent: the model, its pointer to the ranking holder, and the ranking
    // inside that holder.
    if (!model || !model->ranks || !*model->ranks) return;
    const std::vector<RankReceiveData>& ranks = (*model->ranks)->scoreRank;

    struct Place {
        Node* icon;
        Node* name;
        Node* score;
        Node* frame;
    };
    const Place podium[kPodium] = {
        {img_kemp_icon, txt_kemp_name, txt_kemp_score, img_kemp_avater},
        {img_runner_up_icon, txt_runner_up_name, txt_runner_up_score, img_up_avater},
        {img_third_icon, txt_third_name, txt_third_score, img_third_avater},
    };
    // Stops at the shorter of podium and ranking, so with two ranked players only places 0 and 1
    // are written.
    for (std::size_t i = 0; i < kPodium && i < ranks.size(); ++i) {
        const RankReceiveData& r = ranks[i];
        // A ranking entry carries no frame name here, so the frame is derived from the score; the
        // own row asks the Player instead.
        SetImage(podium[i].frame, LoadUtils::GetAvatarBox(r.scores), kFrameFolder);
        SetImage(podium[i].icon, r.icon.value_or(""), kIconFolder);
        SetText(podium[i].name, r.name.value_or(""));
        SetText(podium[i].score, std::to_string(r.scores));
    }

    Show(trs_settlement_item, false);
    // Hides all rows made so far, so that rows left over from a longer ranking do not stay on
    // screen.
    for (auto& row : rankings) Show(row->entity, false);
    // The sizes are unsigned, so 2 - 3 would wrap to a huge number; the test gives 0 instead. Ten
    // ranked players give 7 rows.
    const std::size_t listed = ranks.size() > kPodium ? ranks.size() - kPodium : 0;
    FitContent(trs_Content, trs_settlement_item, listed,
               scr_ScrollView_list ? scr_ScrollView_list->EffectiveSize().y : 0, 1, 12);
    for (std::size_t n = 0; n < listed; ++n) {
        // Rows are made only when the list is longer than before. The handler is bound once per
        // row, since a reused row keeps its position.
        if (n >= rankings.size()) {
            Node* copy = CopyRow(trs_settlement_item, trs_Content, rankings.size());
            if (!copy) return;
            auto row = std::make_unique<RankingItem>(copy, trs_Content);
            // Row n always shows position n + 3, whichever player is there.
            OnClick(row->img_player_icon, [this, n] { OnOpenInfo(n + kPodium); });
            rankings.push_back(std::move(row));
        }
        PlaceRow(trs_Content, rankings[n]->entity, n, 1, 12);
        // Row 0 takes ranks[3] and is labelled 4: the data index counts from 0, the displayed
        // place from 1.
        rankings[n]->UpdateUI(ranks[n + kPodium], static_cast<int>(n + kPodium + 1));
    }
}

void UIRankingView::OnOpenInfo(std::size_t index) {
    if (!model || !model->ranks || !*model->ranks) return;
    const std::vector<RankReceiveData>& ranks = (*model->ranks)->scoreRank;
    // Handlers keep a fixed index while the ranking can shrink, so a position that no longer
    // exists is ignored without a click sound.
    if (index >= ranks.size()) return;
    const std::int32_t id = ranks[index].id;
    ClickSound();
    Player& self = LocalPlayer();
    // The local player is passed as the LocalPlayer object itself, because the profile recognises
    // its owner by address.
    if (id == self.Uid()) {
        OpenProfile(&self);
        return;
    }
    if (Player* cached = model->GetPlayer(id)) {
        OpenProfile(cached);
        return;
    }
    // Without a cached record the ranking stays open until the fetched player is delivered, and
    // only then is it swapped for the profile.
    model->Fetch(id, [](Player* fetched) { OpenProfile(fetched); });
}

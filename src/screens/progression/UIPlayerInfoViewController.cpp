#include "screens/progression/UIPlayerInfoViewController.h"

UIPlayerInfoViewController::UIPlayerInfoViewController() {
    view = CreateView<UIPlayerInfoView>(LayoutUI::Main, ViewDef::PlayerInfo);
    RegisterEvent(EventDef::UpdateAbility);
    RegisterEvent(EventDef::UpdateAchievement);
}

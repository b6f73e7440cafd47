#include "screens/progression/UIFriendsListViewController.h"

UIFriendsListViewController::UIFriendsListViewController() {
    view = CreateView<UIFriendsListView>(LayoutUI::Main, ViewDef::Friends);
    mModel = CreateModel<FriendsListModel>();
    RegisterEvent(EventDef::UpdateFriends);
    RegisterEvent(EventDef::UpdatePlayerStatus);
}

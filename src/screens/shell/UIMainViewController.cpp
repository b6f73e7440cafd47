#include "screens/shell/UIMainViewController.h"

UIMainViewController::UIMainViewController() {
    view = CreateView<UIMainView>(LayoutUI::Main, ViewDef::Main);
    RegisterEvent(EventDef::UpdateMission);
}

#include "screens/shell/UIFloatingViewController.h"

#include "app/LogicEvent.h"
#include "ui/framework/ViewManager.h"

UIFloatingViewController::UIFloatingViewController() {
    view = CreateView<UIFloatingView>(LayoutUI::Tips, ViewDef::Floating);
    RegisterEvent(EventDef::floating);
}

void UIFloatingViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev != EventDef::floating || !view || !le) return;
    // Once opened the view stays open; messages rise over whatever is shown.
    if (!ViewManager::Ins().isShow(ViewDef::Floating)) ViewManager::Ins().open(ViewDef::Floating);
    view->ShowFloating(le->StrParam0);
}

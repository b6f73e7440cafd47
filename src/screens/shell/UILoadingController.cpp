/*
 * Creates the loading view on the Main layer and writes a log line when the Test event arrives.
 */
#include "screens/shell/UILoadingController.h"

#include "engine/DebugLog.h"

UILoadingController::UILoadingController() {
    view = CreateView<UILoadingView>(LayoutUI::Main, ViewDef::Loading);
    RegisterEvent(EventDef::Test);
}

void UILoadingController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev == EventDef::Test) DebugLog::Log("test event");
}

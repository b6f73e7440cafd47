/*
 * Builds the popup view and registers no events here.
 */
#include "screens/battle/UIBeInvitedViewController.h"

UIBeInvitedViewController::UIBeInvitedViewController() {
    view = CreateView<UIBeInvitedView>(LayoutUI::Popup, ViewDef::BeInvited);
}

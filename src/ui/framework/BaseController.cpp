/*
 * Links models to their controllers and forwards model lookups and view registration to the
 * managers.
 */
#include "ui/framework/BaseController.h"

#include "ui/framework/BaseModel.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/ViewManager.h"

// Attaches itself during construction; a null controller leaves the model unattached.
BaseModel::BaseModel(BaseController* ctrl) : controller(ctrl) {
    if (ctrl) ctrl->model = this;
}

BaseController::~BaseController() = default;

BaseModel* BaseController::getControllerModel(ControllerConst c) const {
    return ControllerManager::Ins().getControllerModel(c);
}

void BaseController::RegisterView(ViewDef id, IBaseView* v) {
    ViewManager::Ins().Register(id, v);
}

/*
 * Keeps two containers that must change together: the map owns the controllers and answers
 * lookups, while the vector remembers the registration order, which the map loses by sorting on
 * the key.
 */
#include "ui/framework/ControllerManager.h"

#include <algorithm>
#include <cassert>

#include "ui/framework/ViewManager.h"

BaseController* ControllerManager::Register(ControllerConst key, std::unique_ptr<BaseController> controller) {
    // Tested before anything is stored, so a repeated key cannot appear twice in order_.
    if (!controller || modules.count(key)) return nullptr;
    BaseController* raw = controller.get();
    modules[key] = std::move(controller);
    order_.push_back(key);
    return raw;
}

void ControllerManager::unregister(ControllerConst key) {
    // This destroys the controller, so pointers handed out earlier for this key dangle from here
    // on.
    modules.erase(key);
    order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

bool ControllerManager::isExists(ControllerConst key) const {
    return modules.count(key) != 0;
}

void ControllerManager::clear() {
    modules.clear();
    order_.clear();
}

BaseController* ControllerManager::getController(ControllerConst c) const {
    auto it = modules.find(c);
    // With NDEBUG the assert disappears and null is returned instead, which getControllerModel
    // passes on.
    assert(it != modules.end() &&
           "getController of a constant never registered (before RegisterAllController?)");
    return it == modules.end() ? nullptr : it->second.get();
}

BaseModel* ControllerManager::getControllerModel(ControllerConst c) const {
    BaseController* ctrl = getController(c);
    return ctrl ? ctrl->getModel() : nullptr;
}

void ControllerManager::loadingPreloadUI(const std::function<void()>&) {
    ViewManager::Ins().onLoadingPreloadUI();
}

/*
 * Fills StartupServices with lambdas that forward to the ViewManager and ControllerManager
 * singletons, so start-up code can drive views with plain ints and lists of std::any. Each lambda
 * fetches its singleton when it is called, so installing the hooks touches no manager.
 */
#include "ui/framework/ViewStartupHooks.h"

#include <any>
#include <utility>
#include <vector>

#include "app/StartupServices.h"
#include "config/StrUtils.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewManager.h"

namespace {

constexpr int kQuitQuestion = 76;
constexpr int kUpdateText = 77;

}  // namespace

void InstallViewStartupHooks(StartupServices& s, std::function<void()> quit) {
    s.viewManagerInit = [] { ViewManager::Ins().Init(); };
    s.registerGameController = [] { ControllerManager::Ins().RegisterGameController(); };
    s.registerAllController = [] { ControllerManager::Ins().RegisterAllController(); };
    s.openView = [](int viewDef, std::vector<std::any> params) {
        // True means a view is registered under that identifier; one that closed itself during its
        // own open still counts.
        return ViewManager::Ins().open(viewDef, params) != nullptr;
    };
    s.closeAll = [] { ViewManager::Ins().closeAll(); };
    s.isShow = [](int viewDef) { return ViewManager::Ins().isShow(viewDef); };
    s.topInfoParams = [] { return std::vector<std::any>{TopType::up}; };
    s.openQuitPrompt = [quit = std::move(quit)] {
        // The captured quit is copied, not moved, so the prompt can be opened again later. The
        // empty last field means that no cancel action is passed.
        TextTips tips{StrUtils::GetStr(kQuitQuestion), quit, {}};
        ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Text, tips});
    };
    s.openUpdatePrompt = [](StartupServices::Done onConfirm, StartupServices::Done onCancel) {
        TextTips tips{StrUtils::GetStr(kUpdateText), std::move(onConfirm), std::move(onCancel)};
        ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Text, tips});
    };
}

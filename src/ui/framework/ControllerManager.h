#pragma once
// Holds every controller under its ControllerConst. GameController comes first (before the
// tables load); the eighteen screen controllers are created once, in a fixed order, after the
// tables are loaded, because each view reads its template name from the interface table.
// Both creation functions are defined by the composition root (src/app/), the one place that
// names every screen. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/BaseClass.h"
#include "ui/framework/BaseController.h"
#include "ui/framework/ControllerConst.h"

class BaseModel;

class ControllerManager : public BaseClass<ControllerManager> {
  public:
    ControllerManager() = default;

    // Only while APP.FirstRun: creates GameController under GameMain.
    void RegisterGameController();
    // Only while APP.FirstRun (which it clears): creates the eighteen screen controllers in the
    // fixed order LoadingUI, GameMainUI, TopInfoUI, BattleUI, RomFindUI, RankingUI, TaskUI,
    // FriendsUI, SettingUI, PropBuyUI, PlayerInfoUI, SettlementUI, WaitTeamUI, BeInvitedUI,
    // CommonPromptUI, RinkRoom, floating, BackGround.
    void RegisterAllController();

    // Keeps the controller under `key`; a taken key is ignored (the new controller is dropped)
    // and null is returned. (`register` is a C++ keyword.)
    BaseController* Register(ControllerConst key, std::unique_ptr<BaseController> controller);
    void unregister(ControllerConst key);
    bool isExists(ControllerConst key) const;
    void clear();

    // Both require a registered constant.
    BaseController* getController(ControllerConst c) const;
    BaseModel* getControllerModel(ControllerConst c) const;
    // The controller as its class, or null when it is not registered or of another class.
    template <class T>
    T* Find(ControllerConst c) const {
        auto it = modules.find(c);
        return it == modules.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }

    void loadingPreloadUI(const std::function<void()>& callback);

    // Constants in the order their controllers were registered.
    const std::vector<ControllerConst>& registrationOrder() const { return order_; }

  private:
    std::map<ControllerConst, std::unique_ptr<BaseController>> modules;
    std::vector<ControllerConst> order_;
};

#pragma once
// Base of every screen controller: the screen's event handler. A controller builds its view,
// registers it with ViewManager, owns its model and reacts to bus events. Controllers are
// created once at start-up by ControllerManager::RegisterAllController and live for the run.
//
// Construction order every screen follows: view (built completely), ViewManager::Register,
// model, then RegisterEvent for each event in order. A view's initUI therefore never sees the
// model. Main thread only.
#include <memory>

#include "app/EventHandler.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/BaseModel.h"
#include "ui/framework/ControllerConst.h"
#include "ui/framework/LayoutUI.h"
#include "ui/framework/ViewDef.h"

class BaseController : public EventHandler {
  public:
    BaseController() = default;
    ~BaseController() override;

    void setModel(BaseModel* m) { model = m; }
    BaseModel* getModel() const { return model; }
    // ControllerManager::getControllerModel of that constant.
    BaseModel* getControllerModel(ControllerConst c) const;

    // The view this controller built, or null when its template was missing.
    IBaseView* baseView() const { return view_.get(); }

    BaseModel* model = nullptr;  // owned by the subclass (or by the model holder below)

  protected:
    // Builds the view and registers it under `id`; null (the view left out, logged) when its
    // template cannot be had. The controller keeps the view alive.
    template <class V>
    V* CreateView(LayoutUI lay, ViewDef id) {
        std::unique_ptr<V> v = BaseEuiView::Create<V>(this, lay, id);
        V* raw = v.get();
        if (raw) {
            view_ = std::move(v);
            RegisterView(id, raw);
        }
        return raw;
    }
    // Makes the model (which sets `model`), keeps it and calls setModel.
    template <class M>
    M* CreateModel() {
        auto m = std::make_unique<M>(this);
        M* raw = m.get();
        ownedModel_ = std::move(m);
        setModel(raw);
        return raw;
    }

  private:
    void RegisterView(ViewDef id, IBaseView* v);

    std::unique_ptr<IBaseView> view_;
    std::unique_ptr<BaseModel> ownedModel_;
};

#pragma once
// The registry of views (one per ViewDef), the list of open views in the order they were
// opened, and the five layer canvases views are drawn under. Screens open and close each other
// only through here, by identifier, with a parameter list. Main thread only: code on another
// thread posts a Callback (PostToMain) that opens or closes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/BaseClass.h"
#include "ui/framework/IBaseView.h"
#include "ui/framework/LayoutUI.h"
#include "ui/framework/ViewDef.h"
#include "ui/framework/ViewParams.h"

class Node;

class ViewManager : public BaseClass<ViewManager> {
  public:
    ViewManager() = default;

    // Creates the (never filled) identifier lists and loads the layer canvases.
    void Init();
    // Loads "UI/Canvas/Canvas<layer>" for Bg, Main, Popup, Message, Tips in that order as
    // persistent scene roots, so each later layer draws above the earlier ones. Stops at the
    // first layer that already has a canvas (a restart reuses them). A missing template is
    // logged ("LoadCanvas error <layer>") and that layer has none.
    void LoadCanvas();
    Node* GetLayout(LayoutUI lay) const;
    // Moves the view's root under that layer's canvas.
    void SetLayout(LayoutUI lay, IBaseView* view);

    // Stores the view and attaches it (hidden) under its canvas; a taken key is ignored.
    // (`register` is a C++ keyword.)
    void Register(ViewDef key, IBaseView* view);
    void unregister(ViewDef key);
    // Forgets `key` only while it still names `view` (a view going away unregisters itself).
    void unregisterIf(ViewDef key, const IBaseView* view);
    void destroy(ViewDef key, IBaseView* newView);
    IBaseView* getView(ViewDef key) const;

    // Opens (or re-opens with new parameters) and raises the view; null when none is registered.
    IBaseView* open(ViewDef key, const ViewParams& param = {});
    IBaseView* open(std::int32_t key, const ViewParams& param = {});
    // Nothing when `key` is not open; a view that closes itself inside its own open is closed
    // once that open returns and does not stay in the open list.
    void close(ViewDef key, const ViewParams& param = {});
    void close(std::int32_t key, const ViewParams& param = {});
    bool isShow(ViewDef key) const;
    bool isShow(std::int32_t key) const;
    // Closes every open view, in the order they were opened.
    void closeAll();
    // closeAll and forget every view.
    void clear();
    void closeView(const IBaseView* view, const ViewParams& param = {});
    int currOpenNum() const { return static_cast<int>(opens.size()); }
    void closeChangeSceneUI();
    void closeEnterFBUI();
    std::string getSkin(const std::string& skinId) const;

    // Hooks kept for the callers that name them; they do nothing.
    void initEnterFBCloseUI() {}
    void initChangeSceneCloseUI() {}
    void openUIPlaySound(ViewDef) {}
    void closeUIPlaySound(ViewDef) {}
    void setViewLoading(bool) {}
    void heroDeathCloseUI() {}
    void closeExclusionUI(ViewDef) {}
    void onLoadingPreloadUI() {}
    void onLoadNeedPreloadUI() {}

    // Open views in the order they were opened.
    const std::vector<ViewDef>& openViews() const { return opens; }
    // Registered identifiers in ascending order.
    std::vector<ViewDef> registeredViews() const;

  private:
    // A view whose open is running and that is not yet in `opens`.
    struct Opening {
        ViewDef key;
        bool closedMeanwhile;
        ViewParams closeParam;
    };

    std::map<ViewDef, IBaseView*> views;  // borrowed: each controller owns its view
    std::vector<ViewDef> opens;
    std::map<LayoutUI, Node*> layDic;  // canvases are persistent scene roots
    std::vector<ViewDef> needPreload;
    std::vector<ViewDef> changeSceneClose;
    std::vector<ViewDef> enterFBClose;
    std::vector<ViewDef> freeResClose;
    std::vector<Opening> opening_;
};

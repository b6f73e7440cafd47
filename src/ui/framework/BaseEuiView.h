#pragma once
// Base of every view: builds the view's root node from its interface template (the interface
// table names it), keeps it under its layer's canvas and shows or hides it. Views are built
// once by their controller with Create and live for the whole run; only ViewManager's open and
// close change the visibility of the root node.
//
// Subclasses override initUI (bind their named nodes, wire buttons), initData, open and close,
// and call the base version first. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "ui/framework/IBaseView.h"
#include "ui/framework/LayoutUI.h"
#include "ui/framework/ViewDef.h"

class BaseController;

class BaseEuiView : public IBaseView {
  public:
    // Builds a view of class V completely: template, hidden, initUI, initData. Returns null when
    // the view cannot be built (no interface table row, or the template is missing); that is
    // logged and the caller leaves the view out.
    template <class V>
    static std::unique_ptr<V> Create(BaseController* controller, LayoutUI lay, ViewDef id) {
        auto view = std::make_unique<V>(controller, lay, id);
        if (!view->Frame()) return nullptr;
        view->Build();
        return view;
    }

    // Use Create: the virtual initUI/initData of the subclass cannot run from this constructor.
    BaseEuiView(BaseController* controller, LayoutUI lay, ViewDef id);
    ~BaseEuiView() override;
    BaseEuiView(const BaseEuiView&) = delete;
    BaseEuiView& operator=(const BaseEuiView&) = delete;

    void setViewTop() override;
    bool isInit() const override { return isInit_; }
    bool isShow() const override;
    void addToParent() override;
    void removeFromParent() override;
    void initUI() override;
    void initData() override {}
    void open(const ViewParams& args) override;
    void close(const ViewParams& args) override;
    void destroy() override;
    void setVisible(bool value) override;
    Node* Frame() const override { return mFrame; }

    // Close this view through the manager (bind back and close buttons to these).
    void OnBackBtnClick();
    void onClose();

    void setResources(std::vector<std::string> res) { resources = std::move(res); }

    // First node of that name under the root, depth first (a direct child wins); null when the
    // root is missing or the name is empty.
    Node* FindChild(std::string_view name) const;
    template <class T>
    T* FindChild(std::string_view name) const {
        Node* n = FindChild(name);
        return n ? n->Get<T>() : nullptr;
    }
    template <class T>
    static T* FindChild(Node* parent, std::string_view name) {
        Node* n = FindChildIn(parent, name);
        return n ? n->Get<T>() : nullptr;
    }
    // The same lookup under any node (ObjUtils::FindChild).
    static Node* FindChildIn(Node* parent, std::string_view name);

    // The caller's parameter list inside the [view, params] pair `open` receives; empty when
    // the pair is malformed.
    static const ViewParams& CallerParams(const ViewParams& args);

    BaseController* controller = nullptr;
    LayoutUI layout = LayoutUI::Main;
    Node* myParent = nullptr;  // the layer's canvas (owned by the scene)
    ViewDef key = ViewDef::Login;
    bool isPreload = false;
    std::vector<std::string> resources;  // settable; not read

  protected:
    // FindChild that logs a node the template lacks, so a template that drifts from its view
    // is seen at start-up rather than at the first tap.
    Node* Need(std::string_view name) const;

  private:
    void Build();

    Node* mFrame = nullptr;             // the root; owned by the canvas once attached
    std::unique_ptr<Node> ownedFrame_;  // the root while it is not attached to a canvas
    bool isInit_ = false;
};
